#pragma once

// Individual income tax by the cumulative method: the annual progressive table the office keeps
// as a parameter, and the tax on a cumulative taxable amount. No database work.

#include <QString>

#include <vector>

// One step of the table: amounts above the previous step's upTo and up to this one pay
// amount × rate% − deduction. The last step has no upper bound (upTo 0).
struct GzTaxBracket {
    double upTo = 0;
    double rate = 0;        // percent
    double deduction = 0;
};
using GzTaxTable = std::vector<GzTaxBracket>;

// The table of comprehensive income in force when the program was written.
const GzTaxTable& DefaultGzTaxTable();

// The cumulative tax on a cumulative taxable amount, to the cent; 0 for an amount not above 0.
double GzCumulativeTax(double amount, const GzTaxTable& table);

// Why the table cannot be used, or empty: at least one step, bounds rising, only the last step
// open, rates from 0 to 100, no negative deduction.
QString GzTaxTableProblem(const GzTaxTable& table);

// The stored form of the parameter: "upTo:rate:deduction" per step, ';' between, the last upTo
// empty ("36000:3:0;…;:45:181920"). Parsing refuses a text GzTaxTableProblem or the format
// refuses, with the reason in `problem`.
QString GzTaxTableText(const GzTaxTable& table);
GzTaxTable ParseGzTaxTable(const QString& text, QString* problem);
