#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The first worksheet of a workbook, every cell as the text a person reads in it: whole numbers
// without a decimal point or exponent ("1001"), other numbers with up to 15 significant digits as
// Excel shows them ("12.5"), date cells as "yyyy-MM-dd" (with " HH:mm:ss" when the format shows
// a time), formula cells as their cached result, empty cells as "".
struct WorkbookSheet {
    std::vector<QStringList> rows;   // rows[0] is the sheet's row 1; a row may stop at its last cell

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
WorkbookSheet ReadWorkbook(const QString& path, const WorkbookProgress& progress = {});

// ---- shared by the two formats
// A number as Excel shows it in a General cell, without an exponent.
QString WorkbookNumberText(double value);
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

// The per-format readers behind ReadWorkbook.
WorkbookSheet ReadXlsWorkbook(const QString& path, const WorkbookProgress& progress);
WorkbookSheet ReadXlsxWorkbook(const QString& path, const WorkbookProgress& progress);
