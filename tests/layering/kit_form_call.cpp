// A kit-like file that reaches up into a form folder: the kit does not link the forms and refuses
// undefined symbols.
#include "masterdata/MasterdataForms.h"

void layeringProbe() { RegisterMasterdataForms(); }
