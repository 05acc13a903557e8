// The .xls half of ReadWorkbook, through FreeXL.

#include "platform/WorkbookReader.h"

#include "platform/AppError.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

namespace {

class XlsHandle {
public:
    explicit XlsHandle(const QString& path)
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &handle_);
        if (rc != FREEXL_OK) {
            close();
            throw AppError(QStringLiteral("无法读取 Excel 97 工作簿%1：%2")
                               .arg(QFileInfo(path).fileName(), reason(rc)));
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

QString cellText(const FreeXL_CellValue& v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return WorkbookNumberText(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    default:
        return QString();
    }
}

} // namespace

WorkbookSheet ReadXlsWorkbook(const QString& path, const WorkbookProgress& progress)
{
    XlsHandle xls(path);
    const QString name = QFileInfo(path).fileName();
    unsigned int sheetCount = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0)
        throw AppError(QStringLiteral("工作簿%1中没有工作表").arg(name));
    unsigned int password = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        throw AppError(QStringLiteral("工作簿%1有密码保护，无法读取").arg(name));
    if (freexl_select_active_worksheet(xls.get(), 0) != FREEXL_OK)
        throw AppError(QStringLiteral("无法读取工作簿%1的第一个工作表").arg(name));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(xls.get(), &rowCount, &columnCount) != FREEXL_OK)
        throw AppError(QStringLiteral("无法读取工作簿%1的第一个工作表").arg(name));

    WorkbookSheet sheet;
    sheet.rows.reserve(rowCount);
    for (unsigned int r = 0; r < rowCount; ++r) {
        if (progress && r % 500 == 0 && !progress(int(r), int(rowCount)))
            throw WorkbookReadStopped{};
        QStringList cells;
        int lastFilled = -1;
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(xls.get(), r, c, &v) != FREEXL_OK)
                throw AppError(QStringLiteral("工作簿%1已损坏：第%2行第%3列无法读取").arg(name).arg(r + 1).arg(c + 1));
            cells.append(cellText(v));
            if (!cells.last().isEmpty())
                lastFilled = c;
        }
        cells.resize(lastFilled + 1);
        sheet.rows.push_back(std::move(cells));
    }
    while (!sheet.rows.empty() && sheet.rows.back().isEmpty())
        sheet.rows.pop_back();
    if (progress)
        progress(int(rowCount), int(rowCount));
    return sheet;
}
