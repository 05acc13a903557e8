#pragma once

#include <QList>
#include <QString>
#include <utility>

// The system parameters edited together on the parameter form.
using ParamValues = QList<std::pair<QString, QString>>;   // pcode, pvalue

// Stores every value in one transaction, creating a row a parameter lacks, logs it, and then
// brings the run's settings (AllowEditOthers) in line with what was stored. Needs the right to
// the parameter entry. Nothing is stored when any value fails.
void SaveParams(const ParamValues& values);
