#pragma once

#include "platform/SpreadsheetTable.h"

class DBGrid;

// The "导出" of every list: asks for a file and writes the grid to it. The dialog offers `name` +
// ".xls" (the title of the form holding the grid when no name is given) in the folder of the
// last export, or the documents folder while there is none. Nothing happens when the grid has no
// open dataset or the user cancels. The .xls type (Excel 97) is offered first, .xlsx beside it; a
// name that does not end in ".xls" (exactly, in lower case) gets ".xls" appended for the .xls
// type, and ".xlsx" likewise for the other (a name ending in ".xls" just gains the "x"). An
// existing file is replaced. A written file is announced with its path and row count; failures
// reach the caller as AppError.
void ExportGridToXls(DBGrid* grid, const QString& name = QString());

// Names of what a list holds, for ExportGridToXls: "工资表2026年12月" and
// "计件数据2026-12-01至2026-12-31" (the dates as given, "yyyy-MM-dd"). A month of year 0 or an
// empty range adds nothing to the title.
QString ExportNameOfMonth(const QString& title, int year, int month);
QString ExportNameOfRange(const QString& title, const QString& from, const QString& to);

// What the export writes: every row of the dataset, filtered-out ones included, in the grid's
// order; the grid's visible columns in their on-screen order with their titles; values as they
// are held (numbers stay numbers). The tick column is screen state and stays out.
SpreadsheetTable GridToSpreadsheetTable(const DBGrid& grid);
// The same written to a file (.xlsx or .xls) as it is read: a long windowed list is read a
// batch at a time and not held afterwards. AppError when the file cannot be written.
void WriteGridTo(const DBGrid& grid, const QString& path, bool xlsx);
