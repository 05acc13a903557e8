// The .xls half of ReadWorkbook, through FreeXL. FreeXL leaves formula cells empty, so their
// cached results come from our own pass over the records; where FreeXL gives nothing for a file
// Excel opens (it gives up on an empty shared string, as Perl's Spreadsheet::WriteExcel writes
// one), that pass reads the whole sheet.

#include "platform/WorkbookReader.h"

#include "platform/AppError.h"
#include "platform/CompoundFileReader.h"
#include "platform/WorkbookReaderBiff.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <freexl.h>

namespace {

QString failedText(const QString& name, const QString& reason)
{
    return QStringLiteral("无法读取 Excel 97 工作簿%1：%2").arg(name, reason);
}

QString noSheetText(const QString& name) { return QStringLiteral("工作簿%1中没有工作表").arg(name); }

class XlsHandle {
public:
    // Leaves the handle empty when FreeXL reports success without one.
    explicit XlsHandle(const QString& path)
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &handle_);
        if (rc != FREEXL_OK) {
            close();
            throw AppError(failedText(QFileInfo(path).fileName(), reason(rc)));
        }
    }
    ~XlsHandle() { close(); }
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;

    const void* get() const { return handle_; }

    static QString reason(int rc)
    {
        switch (rc) {
        case FREEXL_INSUFFICIENT_MEMORY:
            return QStringLiteral("内存不足");
        case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
            return QStringLiteral("文件中没有 Excel 工作簿");
        case FREEXL_FILE_NOT_FOUND:
            return QStringLiteral("文件不存在");
        default:
            return QStringLiteral("文件已损坏或不是 Excel 工作簿(%1)").arg(rc);
        }
    }

private:
    void close()
    {
        if (handle_)
            freexl_close(handle_);
        handle_ = nullptr;
    }

    const void* handle_ = nullptr;
};

// A sheet repeats few texts (departments, jobs, names) and small numbers (ages, quantities) in many
// cells: each is turned into a QString once and the cells share it. Keys are FreeXL's own bytes,
// which stay as they are until the handle closes; the texts live only while one sheet is read.
struct SharedTexts {
    std::unordered_map<std::string_view, QString> strings;
    WorkbookNumberTexts numbers;

    QString string(const char* text)
    {
        const std::string_view bytes(text);
        const auto [at, added] = strings.try_emplace(bytes);
        if (added)
            at->second = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        return at->second;
    }
};

QString cellText(const FreeXL_CellValue& v, SharedTexts& shared)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        return shared.numbers.text(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return shared.numbers.text(v.value.double_value);
    case FREEXL_CELL_SST_TEXT:
        return v.value.text_value ? shared.string(v.value.text_value) : QString();
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    default:
        return QString();
    }
}

QByteArray workbookStream(const QString& path, const QString& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取文件：") + path);
    const auto stream = ReadCompoundStream(file.readAll(), {QStringLiteral("Workbook"), QStringLiteral("Book")});
    if (!stream)
        throw AppError(failedText(name, QStringLiteral("文件已损坏")));
    return *stream;
}

// Trailing empty rows dropped; a value beyond the columns read refused.
void finish(WorkbookSheet& sheet, const QString& name, int columnsRead)
{
    while (!sheet.rows.empty() && sheet.rows.back().isEmpty())
        sheet.rows.pop_back();
    if (columnsRead <= 0)
        return;
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const QStringList cells = sheet.rows[r].lastColumn() > columnsRead ? sheet.rows[r].toList() : QStringList();
        for (qsizetype c = columnsRead; c < cells.size(); ++c)
            if (WorkbookCellHoldsValue(cells.at(c)))
                ThrowBeyondColumnsRead(name, int(r) + 1, int(c) + 1, columnsRead);
    }
}

WorkbookSheet readWithFreeXl(const XlsHandle& xls, const BiffFirstSheet& own, const QString& name,
                             const WorkbookProgress& progress)
{
    unsigned int sheetCount = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
        throw AppError(QStringLiteral("无法读取工作簿%1的工作表目录").arg(name));
    if (sheetCount == 0)
        throw AppError(own.biff8 && own.sheetCount > 0 ? QStringLiteral("无法读取工作簿%1的第一个工作表").arg(name)
                                                       : noSheetText(name));
    unsigned int password = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        throw AppError(QStringLiteral("工作簿%1有密码保护，无法读取").arg(name));
    if (freexl_select_active_worksheet(xls.get(), 0) != FREEXL_OK)
        throw AppError(QStringLiteral("无法读取工作簿%1的第一个工作表").arg(name));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(xls.get(), &rowCount, &columnCount) != FREEXL_OK)
        throw AppError(QStringLiteral("无法读取工作簿%1的第一个工作表").arg(name));
    // An Excel 97 sheet has at most 65536 rows and 256 columns; more is a damaged size record,
    // which would otherwise have us walk billions of empty cells.
    if (rowCount > 65536 || columnCount > 256)
        throw AppError(QStringLiteral("工作簿%1已损坏：第一个工作表的大小不对").arg(name));

    WorkbookSheet sheet;
    sheet.rows.resize(rowCount);
    SharedTexts shared;
    for (unsigned int r = 0; r < rowCount; ++r) {
        if (progress && r % 500 == 0 && !progress(int(r), int(rowCount)))
            throw WorkbookReadStopped{};
        WorkbookRow& cells = sheet.rows[r];
        // A table's rows are mostly full; a wide sheet's rows grow as they need.
        cells.reserve(std::min<int>(columnCount, 16));
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(xls.get(), r, c, &v) != FREEXL_OK)
                throw AppError(QStringLiteral("工作簿%1已损坏：第%2行第%3列无法读取").arg(name).arg(r + 1).arg(c + 1));
            QString text = cellText(v, shared);
            if (text.isEmpty())
                text = own.formulas.value(BiffCellKey(r, c));
            cells.set(c + 1, text);
        }
    }
    if (progress)
        progress(int(rowCount), int(rowCount));
    return sheet;
}

} // namespace

WorkbookSheet ReadXlsWorkbook(const QString& path, const WorkbookProgress& progress, int columnsRead)
{
    const QString name = QFileInfo(path).fileName();
    // Our own pass goes first: its checks turn away much of the damage before FreeXL sees it.
    const QByteArray stream = workbookStream(path, name);
    const BiffFirstSheet own = ReadBiffFirstSheet(stream, name, false);
    XlsHandle xls(path);
    WorkbookSheet sheet;
    if (xls.get()) {
        sheet = readWithFreeXl(xls, own, name, progress);
    } else {
        if (!own.biff8)
            throw AppError(failedText(name, QStringLiteral("无法识别的文件版本")));
        if (own.encrypted)
            throw AppError(QStringLiteral("工作簿%1有密码保护，无法读取").arg(name));
        if (own.sheetCount == 0)
            throw AppError(noSheetText(name));
        if (!own.sheetFound)
            throw AppError(QStringLiteral("无法读取工作簿%1的第一个工作表：文件已损坏").arg(name));
        sheet.rows = ReadBiffFirstSheet(stream, name, true).rows;
        if (progress)
            progress(sheet.rowCount(), sheet.rowCount());
    }
    finish(sheet, name, columnsRead);
    return sheet;
}
