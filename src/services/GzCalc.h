#pragma once

// The calculation of a month's wage sheet and the checks a formula passes before it is stored.
// No database work: the sheet, the formulas and the month totals come in as loaded.

#include "platform/ResultSet.h"
#include "services/GzTax.h"
#include "services/GzYearData.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Shows a message the user must see during the calculation ("Max函数参数定义有误"); the form
// passes ShowErrorBox.
using GzMessageFn = std::function<void(const QString& text)>;

// Calculates the sheet in place, one pass, row by row and, within a row, item column by item
// column in sheet order. The sheet has a psno column and its item columns (f01, f02, …); formulas
// carry xh, xmcode, gs and con (the formula list); totals carry psno, jje and sje (the month
// totals). Each item uses only its formula with the lowest xh. A condition holds when it gives
// exactly 1 (an empty condition always holds); when it holds the formula's value, rounded to two
// decimals, is written; when it does not the cell keeps its value; a formula that fails (a name
// that is not a column of this sheet, division by zero, text that is not a number, a text that
// does not parse) empties the cell whether the condition holds or not. A cell written earlier in
// the row is seen by the columns after it.
//
// Names: item codes by the row (an empty cell counts 0), "JJe" and "SJe" from the employee's month
// totals (0 without a row), nothing else. Functions: Max and Min (any letter case) round their
// first two arguments half to even and give the larger or smaller whole number; with fewer than
// two arguments they report "Max函数参数定义有误" / "Min函数参数定义有误" through showError and give
// an empty value, and the evaluation goes on. Ytd(f05) is the item's sum over the employee's
// earlier months of the year (yearToDate; 0 without any), YtdMonths() the number of months of the
// year with a row up to and including this one, Tax(x) the cumulative tax on x by taxTable and
// Tax(x, paid) that tax less paid, never below 0. Any other function fails the evaluation.
//
// Returns the cells emptied by a failing formula, in sheet order, each with the evaluator's reason.
struct GzFailedCell {
    int row = -1;
    QString item;     // the item code
    QString reason;   // "除数为零", "工资表中没有项目 f09", …
};
std::vector<GzFailedCell> CalculateGzdata(ResultSet& sheet, const ResultSet& formulas, const ResultSet& totals,
                                          const GzMessageFn& showError, const GzYearToDate& yearToDate = {},
                                          const GzTaxTable& taxTable = DefaultGzTaxTable());

// What the user reads after a save in which formulas failed: how many cells were left empty and
// the first few of them as "张三(P01) 实发工资：除数为零", the employee named from the sheet's psname
// column and the item from items (xmcode, xmname: the month's snapshot). Empty when none failed.
QString GzFailedCellsText(const std::vector<GzFailedCell>& failed, const ResultSet& sheet, const ResultSet& items);

// Why a formula or condition text cannot be stored, or empty when it can: it must parse, name
// only the given item codes, "JJe" and "SJe", and call only Max and Min with two arguments, Ytd
// with one item code, YtdMonths with none and Tax with one or two arguments.
QString GzExpressionProblem(const QString& text, const QStringList& itemCodes);
