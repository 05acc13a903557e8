// A kit-like file that reaches up into the shell: the kit does not link the shell and refuses
// undefined symbols.
#include "shell/ShellArt.h"

#include <QIcon>

bool layeringProbe() { return AboutIcon().isNull(); }
