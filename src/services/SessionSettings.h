#pragma once

// The run's session: who is logged in (store/Session.h) and the settings a run keeps for its
// whole length, read once the operator is known and again when the parameters are saved.

// Empties the identity and the settings: nobody is logged in yet.
void ClearSession();
// Reads the stored parameters into the run: whether operators may change other operators' records.
void LoadSessionSettings();
// Whether this run lets an operator change records other operators entered.
bool SessionAllowsEditingOthers();
