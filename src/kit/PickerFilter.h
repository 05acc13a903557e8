#pragma once

// A filter box of a list's filter line over a catalogue (product, step, department, employee,
// operator): chosen in the catalogue's picker only, never typed into, showing the chosen name;
// the clear keys empty it again, back to all.

#include "kit/LookupField.h"

LookupField* MakePickerFilter(LookupSource source, const QString& name, QWidget* parent, int minWidth,
                              const QList<int>& clearKeys);
