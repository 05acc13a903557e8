#pragma once

// Reading what a month's calculation needs of its year: the earlier months and the tax table.

#include "platform/ResultSet.h"
#include "services/GzTax.h"
#include "services/GzYearData.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// Reads the months of the year before `month` from the stored sheets (not the one being
// calculated), for the items of `items` (the month's item codes).
GzYearToDate LoadGzYearToDate(int year, int month, const QStringList& items);

// What a calculation of the month needs of the year, read only when a formula calls for it: the
// earlier months when one uses Ytd or YtdMonths, the tax table when one uses Tax.
struct GzYearInputs {
    GzYearToDate yearToDate;
    GzTaxTable taxTable;
};
GzYearInputs LoadGzYearInputs(int year, int month, const ResultSet& sheet, const ResultSet& formulas);

// The tax table the office keeps ("TAXTABLE"); the delivered table when the parameter is missing
// or blank. A stored table that does not parse is refused with its reason.
GzTaxTable ReadGzTaxTable();
// Stores the table (right to the formulas), logged; refused with the reason when it is unusable.
void SaveGzTaxTable(const GzTaxTable& table);

inline const QString kGzTaxTableParam = QStringLiteral("TAXTABLE");
