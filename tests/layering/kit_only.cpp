// A kit-like file that uses only the kit: it must build.
#include "kit/FormRegistry.h"

bool layeringProbe() { return IsFormClassRegistered(QStringLiteral("TfrmMain")); }
