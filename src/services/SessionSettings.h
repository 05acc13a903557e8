#pragma once

// The per-installation settings a run keeps for its whole length, read once the operator is known.

// Empties the identity and the settings: nobody is logged in yet.
void ClearSession();
// Reads the "OTHER" parameter into AllowEditOthers ("1" allows changing other operators' records).
void LoadSessionSettings();
