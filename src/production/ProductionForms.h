#pragma once

// Registers the hosted forms of production records. Editors and pickers are created by their callers.
void RegisterProductionForms();
