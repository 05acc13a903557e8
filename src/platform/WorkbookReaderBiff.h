#pragma once

// Our own reading of the Excel 97 (BIFF8) records of a workbook stream: the first sheet's cells
// (shared and inline strings, numbers, booleans and errors, formula results), with dates told by
// the cell formats. FreeXL reads the cells of most files; this pass gives the formula results it
// leaves out, and the whole sheet where FreeXL gives up on a file Excel opens.

#include "platform/WorkbookReader.h"

#include <QByteArray>
#include <QHash>

struct BiffFirstSheet {
    bool biff8 = false;        // false: an older version, none of the rest is filled
    bool encrypted = false;    // a password protects the workbook
    int sheetCount = 0;        // sheets the workbook lists
    bool sheetFound = false;   // the first sheet's records were where the list says
    QHash<quint32, QString> formulas;   // cached results by BiffCellKey
    std::vector<WorkbookRow> rows;      // every cell, when asked for
};

inline quint32 BiffCellKey(quint32 row, quint32 column) { return row << 16 | column; }

// Reads the globals and the first sheet of a workbook stream; with allCells the cells too, not
// only the formula results. Raises AppError (naming `workbookName`) for a stream FreeXL must not
// see: a sheet whose size records contradict each other.
BiffFirstSheet ReadBiffFirstSheet(const QByteArray& stream, const QString& workbookName, bool allCells);
