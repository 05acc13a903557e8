// A service-like file that reaches a widget through the module path: it compiles, but the core
// does not link Qt Widgets and refuses undefined symbols.
#include <QtWidgets/QWidget>

void layeringProbe() { QWidget().show(); }
