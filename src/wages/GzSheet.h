#pragma once

// The pieces of the month's wage sheet that every wage form shows alike: the column layout, the
// sheet print with its month line, and the wage slips.

#include "platform/ResultSet.h"
#include "platform/widgets/GridColumn.h"

#include <QString>

#include <vector>

class ClientDataSet;
class DBGrid;
class GridPrinter;
class QDate;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QWidget;
class ReportEngine;

// A month picker shown as "yyyy年MM月" with up-down buttons; only its year and month count.
QDateEdit* MakeGzMonthPicker(const QString& name, const QDate& month, QWidget* parent);

// The top panel of the wage forms: "工资数据" with "工资月份" and its picker (edtDt, this month).
// The caller makes its buttons on `panel`, adds them to `row` and ends the row.
struct GzMonthPanel {
    QGroupBox* panel = nullptr;
    QDateEdit* picker = nullptr;
    QHBoxLayout* row = nullptr;
};
GzMonthPanel MakeGzMonthPanel(QWidget* owner);

// "工资月份：2019年5月", the line under a wage print's header and over the wage slips.
QString GzMonthLine(int year, int month);

// The caption of an item from the month's snapshot (xmcode, xmname); the code when it has none.
QString GzItemCaption(const ResultSet& items, const QString& code);

// An item column of a wage grid: centred title, width 70, "0.00", the snapshot's caption, and a
// "0.00" sum under it when the item holds numbers.
void SetGzItemColumn(GridColumn& column, const ResultSet& items, bool numeric);

// The sheet's columns (psno, bmname, psname, then the items): the employee code hidden,
// "部门名称" and "员工姓名" at width 100 on the info-tip background with "合计：" under the names,
// the item columns as above. Items that have a formula in `formulas` (a result set with xmcode;
// an empty one marks none) are tinted and read-only. Leavers' rows are red.
void LayOutGzSheetColumns(DBGrid& grid, const ClientDataSet& data, const ResultSet& items, const ResultSet& formulas);

// The grid printed as a list: fitted to the page width, 1.0 mm margins, `header` in the page
// header and the month line before the grid.
void SetUpGzSheetPrint(GridPrinter& prt, const QString& header, int year, int month);

// Wage slips of the grid's rows and visible columns from the slip template beside the program.
// AppError when the template cannot be read.
void SetUpGzWageSlips(ReportEngine& rep, const DBGrid& grid, int year, int month);
