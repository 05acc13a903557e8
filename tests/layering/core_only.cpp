// A service-like file that uses only the core: it must build.
#include "platform/AppError.h"
#include "services/CodeScheme.h"

QString layeringProbe() { return CodeCaption(QStringLiteral("01"), QStringLiteral("总厂")); }
