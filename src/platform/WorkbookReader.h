#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

// One row of a sheet: only the cells that hold text, in column order, so that a row with one cell
// far to the right costs one cell and not the thousands of empty ones before it.
class WorkbookRow {
public:
    WorkbookRow() = default;
    // Column 1, 2, ... as listed (sheets built by hand, tests).
    WorkbookRow(std::initializer_list<QString> cells);
    WorkbookRow(const QStringList& cells);

    // Counted from 1; "" where nothing is.
    QString cell(int column) const;
    // Empty text is not kept; columns are best given in rising order (an earlier one is inserted).
    void set(int column, const QString& text);
    // Room for this many cells before the row grows.
    void reserve(int cells) { cells_.reserve(size_t(cells > 0 ? cells : 0)); }
    int lastColumn() const { return cells_.empty() ? 0 : cells_.back().first; }
    bool isEmpty() const { return cells_.empty(); }
    // Nothing but blanks in every cell.
    bool isBlank() const;
    // Columns 1 to lastColumn(), gaps as "".
    QStringList toList() const;
    // The cells that hold text, (column, text) in rising column order.
    const std::vector<std::pair<int, QString>>& cells() const { return cells_; }

    friend bool operator==(const WorkbookRow& a, const WorkbookRow& b) { return a.cells_ == b.cells_; }
    friend bool operator==(const WorkbookRow& a, const QStringList& b) { return a.toList() == b; }

private:
    std::vector<std::pair<int, QString>> cells_;
};

// The first worksheet of a workbook, every cell as the text a person reads in it: whole numbers
// without a decimal point or exponent ("1001"), other numbers with up to 15 significant digits as
// Excel shows them ("12.5"), date cells as "yyyy-MM-dd" (with " HH:mm:ss" when the format shows
// a time), formula cells as their cached result, empty cells as "".
struct WorkbookSheet {
    std::vector<WorkbookRow> rows;   // rows[0] is the sheet's row 1

    int rowCount() const { return int(rows.size()); }
    // Row and column counted from 1, as on the sheet; "" beyond the data.
    QString cell(int row, int column) const;
};

// Called now and then while the cells are turned into text, from the thread that reads; false
// stops the reading (ReadWorkbook then throws WorkbookReadStopped).
using WorkbookProgress = std::function<bool(int rowsDone, int rowCount)>;

struct WorkbookReadStopped {};

// Reads the first worksheet of an Excel 97 (.xls) or Office Open XML (.xlsx) workbook; the kind
// is told by the file's content, not its name. Touches neither the database nor any widget, so it
// may run on a worker thread. A file that cannot be read (missing, damaged, encrypted, another
// kind) raises AppError saying so; nothing is returned in part.
//
// columnsRead > 0: the caller reads columns 1 to columnsRead only. A cell beyond them that holds
// something (not blanks only) raises AppError naming the workbook, its row and its column: taken by
// position, a value there most likely means the columns are shifted, and nothing is to be dropped
// without a word. Empty or formatted-only cells beyond are no matter.
WorkbookSheet ReadWorkbook(const QString& path, const WorkbookProgress& progress = {}, int columnsRead = 0);

// ---- shared by the two formats
// A number as Excel shows it in a General cell, without an exponent.
QString WorkbookNumberText(double value);
// The same for the cells of one sheet: small whole numbers (ages, quantities), which a sheet
// repeats in many cells, are made once and shared.
class WorkbookNumberTexts {
public:
    QString text(double value);

private:
    std::vector<QString> small_ = std::vector<QString>(1000);
};
// An Excel serial day number (1900 system) as "yyyy-MM-dd", or "yyyy-MM-dd HH:mm:ss" with time.
QString WorkbookDateText(double serial, bool withTime);
QString WorkbookTimeText(double serial);
// How a number format shows a number: by a built-in format id (the Chinese locale's included) or
// by a custom format code.
enum class WorkbookNumberShape { Plain, Date, DateTime, Time };
WorkbookNumberShape WorkbookBuiltinFormatShape(size_t id);
WorkbookNumberShape WorkbookFormatCodeShape(const QString& code);
QString WorkbookShapedNumberText(double value, WorkbookNumberShape shape);

// What a workbook file holds, by its first bytes.
enum class WorkbookKind { Xls, Xlsx, Unknown };
WorkbookKind DetectWorkbookKind(const QString& path);

// Column letters as a sheet shows them: 1 "A", 27 "AA", 16384 "XFD".
QString WorkbookColumnName(int column);
// The refusal of a value beyond the columns read (row and column counted from 1).
[[noreturn]] void ThrowBeyondColumnsRead(const QString& workbookName, int row, int column, int columnsRead);
// True when a cell's text counts as a value (beyond the columns read, or in a blank row).
inline bool WorkbookCellHoldsValue(const QString& text) { return !text.trimmed().isEmpty(); }

// The per-format readers behind ReadWorkbook.
WorkbookSheet ReadXlsWorkbook(const QString& path, const WorkbookProgress& progress, int columnsRead = 0);
WorkbookSheet ReadXlsxWorkbook(const QString& path, const WorkbookProgress& progress, int columnsRead = 0);
