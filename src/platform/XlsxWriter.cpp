#include "platform/XlsxWriter.h"

#include "platform/AppError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>
#include <memory>
#include <xlsxwriter.h>

namespace {

constexpr size_t kMaxDataRowsPerSheet = LXW_ROW_MAX - 1;

AppError CannotWrite(const QString& path)
{
    return AppError(QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path));
}

struct WorkbookFree {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookFree>;

lxw_error WriteCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const SpreadsheetCell& cell,
                    lxw_format* format)
{
    switch (cell.kind) {
    case SpreadsheetCell::Kind::Empty:
        return LXW_NO_ERROR;
    case SpreadsheetCell::Kind::Text:
        return worksheet_write_string(sheet, row, column, cell.text.toUtf8().constData(), format);
    case SpreadsheetCell::Kind::Number:
        return worksheet_write_number(sheet, row, column, cell.number, format);
    case SpreadsheetCell::Kind::Boolean:
        return worksheet_write_boolean(sheet, row, column, cell.number != 0, format);
    }
    return LXW_NO_ERROR;
}

// Fills the workbook; false when libxlsxwriter refuses a sheet or a cell.
bool Fill(lxw_workbook* workbook, const SpreadsheetTable& table)
{
    lxw_format* bold = workbook_add_format(workbook);
    if (!bold)
        return false;
    format_set_bold(bold);
    for (const SheetSlice& slice : SliceIntoSheets(table, kMaxDataRowsPerSheet)) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, slice.name.toUtf8().constData());
        if (!sheet)
            return false;
        for (qsizetype c = 0; table.titleRow && c < table.titles.size(); ++c) {
            if (WriteCell(sheet, 0, lxw_col_t(c), ToSpreadsheetCell(table.titles.at(c)), bold) != LXW_NO_ERROR)
                return false;
        }
        for (size_t r = slice.firstRow; r < slice.endRow; ++r) {
            const QVariantList values = RowAt(table, r);
            const lxw_row_t row = lxw_row_t(r - slice.firstRow + (table.titleRow ? 1 : 0));
            for (qsizetype c = 0; c < values.size(); ++c) {
                if (WriteCell(sheet, row, lxw_col_t(c), ToSpreadsheetCell(values.at(c)), nullptr) != LXW_NO_ERROR)
                    return false;
            }
        }
    }
    return true;
}

// Copies the finished file over the target through QSaveFile, so that the target is replaced
// in one step and keeps its permissions.
bool SaveCopy(const QString& from, const QString& path)
{
    QFile in(from);
    QSaveFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return !in.error() && out.commit();
}

}  // namespace

void WriteXlsx(const QString& path, const SpreadsheetTable& table)
{
    const qsizetype columns = ColumnCount(table);
    if (columns > LXW_COL_MAX)
        throw AppError(QStringLiteral("表格有 %1 列，.xlsx 文件最多只能保存 %2 列").arg(columns).arg(LXW_COL_MAX));

    // libxlsxwriter writes in place; build the file aside and replace the target only when complete.
    QTemporaryFile scratch;
    if (!scratch.open())
        throw CannotWrite(path);
    scratch.close();

    WorkbookPtr workbook(workbook_new(QFile::encodeName(scratch.fileName()).constData()));
    if (!workbook || !Fill(workbook.get(), table))
        throw CannotWrite(path);
    // workbook_close frees the workbook whatever it returns.
    if (workbook_close(workbook.release()) != LXW_NO_ERROR || !SaveCopy(scratch.fileName(), path))
        throw CannotWrite(path);
}
