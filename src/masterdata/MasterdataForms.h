#pragma once

// Registers the hosted forms of the catalogues. The pickers are created by their callers.
void RegisterMasterdataForms();
