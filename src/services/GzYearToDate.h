#pragma once

// What the formulas of a month may know of the earlier months of the same year: for each
// employee, the stored months before this one in which he has a row and his item sums over them.

#include "platform/ResultSet.h"
#include "services/GzTax.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

struct GzPersonYear {
    unsigned monthMask = 0;       // bit m-1 for each earlier month with a row
    int months = 0;               // how many such months
    std::vector<double> sums;     // per GzYearToDate::items, rounded to the cent
    std::vector<unsigned> unusable; // per item: mask of months whose stored cell is not a number
};

struct GzYearToDate {
    int year = 0;
    int month = 0;
    QStringList items;                        // the item codes summed, in the order of sums
    QHash<QString, unsigned> lacking;         // item key (CodeKey) → mask of earlier months whose sheet lacks it
    QHash<QString, GzPersonYear> byPerson;    // by CodeKey(psno)
};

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
