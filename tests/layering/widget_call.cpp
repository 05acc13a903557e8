// A service-like file that shows a message box itself: the message seam lives in the widgets
// library, which the core does not link.
#include "platform/widgets/Messages.h"

void layeringProbe() { ShowInfo(QStringLiteral("不允许")); }
