// A service-like file that includes a widget header: the core has no widget include path.
#include <QWidget>

int layeringProbe() { return 0; }
