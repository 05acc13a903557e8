#pragma once

#include <QList>
#include <QString>
#include <utility>

// The system parameters edited together on the parameter form.
using ParamValues = QList<std::pair<QString, QString>>;   // pcode, pvalue

// Stores every value in one transaction, creating a row a parameter lacks, and logs it. Needs the
// right to the parameter entry. Nothing is stored when any value fails. SaveOfficeSettings
// (services/Settings.h) saves through here and brings the run's settings in line.
void SaveParams(const ParamValues& values);
