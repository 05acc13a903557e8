#pragma once

#include "platform/SpreadsheetTable.h"

class DBGrid;

// The "导出" of every list: asks for a file in the program's folder and writes the grid to it.
// Nothing happens when the grid has no open dataset or the user cancels. The .xls type (Excel 97)
// is offered first, .xlsx beside it; a name that does not end in ".xls" (exactly, in lower case)
// gets ".xls" appended for the .xls type (".xlsx" likewise for the other). An existing file is
// replaced. Failures reach the caller as AppError.
void ExportGridToXls(DBGrid* grid);

// What the export writes: every row of the dataset, filtered-out ones included, in the grid's
// order; the grid's visible columns in their on-screen order with their titles; values as they
// are held (numbers stay numbers). The tick column is screen state and stays out.
SpreadsheetTable GridToSpreadsheetTable(const DBGrid& grid);
