#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

// A grid as it goes into a spreadsheet file: one row of column titles, then the rows.
// Values are numbers, texts, dates and times; a null or invalid value is an empty cell.
struct SpreadsheetTable {
    QStringList titles;
    std::vector<QVariantList> rows;
    // A list too long to hold twice: with `streamedRow` set, `rows` stays empty and the writers
    // ask for each of the `streamedRows` rows once, front to back; `streamedColumns` is the
    // widest of them.
    size_t streamedRows = 0;
    qsizetype streamedColumns = 0;
    std::function<QVariantList(size_t row)> streamedRow;
    QString sheetName = QStringLiteral("Sheet1");
    bool titleRow = true;   // false: the rows start on row 1 (a bank's import file without titles)
};

// What one value becomes in a cell; shared by the .xls and the .xlsx writer so both files agree.
struct SpreadsheetCell {
    enum class Kind { Empty, Number, Text, Boolean };
    Kind kind = Kind::Empty;
    double number = 0;  // also 1 or 0 for Boolean
    QString text;
};

// Both formats refuse longer cell texts.
inline constexpr qsizetype kMaxCellTextLength = 32767;

// Numbers stay numbers while a double holds them exactly; larger integers become their digits
// as text. Dates become "yyyy-MM-dd", date-times "yyyy-MM-dd HH:mm:ss", times "HH:mm:ss".
// Empty texts, invalid dates and non-finite numbers give an empty cell. Overlong texts are cut.
SpreadsheetCell ToSpreadsheetCell(const QVariant& value);

// The columns a table needs: its titles or its widest row, whichever is wider.
qsizetype ColumnCount(const SpreadsheetTable& table);
// Its rows, held or streamed; a streamed row can be asked for once only, in order.
size_t RowCount(const SpreadsheetTable& table);
QVariantList RowAt(const SpreadsheetTable& table, size_t row);

// One worksheet's share of the rows, [firstRow, endRow).
struct SheetSlice {
    QString name;
    size_t firstRow = 0;
    size_t endRow = 0;
};

// Splits the rows over as many worksheets as the format's row limit needs; every sheet repeats
// the title row. The first sheet carries the table's sheet name made valid for Excel, the
// others the same name followed by " (2)", " (3)", ...
std::vector<SheetSlice> SliceIntoSheets(const SpreadsheetTable& table, size_t maxDataRowsPerSheet);
