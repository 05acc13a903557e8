#include "kit/PickerFilter.h"

// Clears the source's search before building a lookup field that shows only the name, with the
// given object name, clear keys and minimum width.
LookupField* MakePickerFilter(LookupSource source, const QString& name, QWidget* parent, int minWidth,
                              const QList<int>& clearKeys)
{
    source.search = {};
    auto* box = new LookupField(std::move(source), parent);
    box->setObjectName(name);
    box->setDisplay(LookupDisplay::NameOnly);
    box->setClearKeys(clearKeys);
    box->setMinimumWidth(minWidth);
    return box;
}
