// The .xls half of ReadWorkbook, through FreeXL. FreeXL leaves formula cells empty, so their
// cached results are read from the first sheet's FORMULA records in a pass of our own.

#include "platform/WorkbookReader.h"

#include "platform/AppError.h"
#include "platform/CompoundFileReader.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <cstring>
#include <map>
#include <optional>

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

// ---- formula results, from the BIFF8 records of the workbook stream

quint16 U16(QByteArrayView bytes, qsizetype at) { return qFromLittleEndian<quint16>(bytes.data() + at); }
quint32 U32(QByteArrayView bytes, qsizetype at) { return qFromLittleEndian<quint32>(bytes.data() + at); }

enum : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kContinue = 0x003C,
    kDimension = 0x0200,
    kBoundSheet = 0x0085,
    kXf = 0x00E0,
    kString = 0x0207,
    kFormat = 0x041E,
    kBof = 0x0809,
};

// The records of a stream from a given offset; a record that runs past the end ends the walk.
class Records {
public:
    Records(const QByteArray& stream, qint64 at) : stream_(stream), next_(at) {}

    bool next()
    {
        if (next_ < 0 || next_ + 4 > stream_.size())
            return false;
        type = U16(stream_, next_);
        const quint16 size = U16(stream_, next_ + 2);
        if (next_ + 4 + size > stream_.size())
            return false;
        data = QByteArrayView(stream_.constData() + next_ + 4, size);
        next_ += 4 + size;
        return true;
    }

    quint16 type = 0;
    QByteArrayView data;

private:
    const QByteArray& stream_;
    qint64 next_;
};

// Characters of an unformatted BIFF8 string: one byte each (the high byte zero) or UTF-16.
QString Chars(QByteArrayView bytes, qsizetype at, qsizetype count, bool wide)
{
    count = qMax<qsizetype>(0, qMin(count, (bytes.size() - at) / (wide ? 2 : 1)));
    QString text;
    text.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        text.append(QChar(wide ? U16(bytes, at + 2 * i) : quint8(bytes[at + i])));
    return text;
}

QString ErrorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

quint32 CellKey(quint32 row, quint32 column) { return row << 16 | column; }

// FreeXL sizes a sheet's cell table by its DIMENSION record and trusts there is one: a second one
// in a sheet, or one of a length neither Excel 95 nor 97 writes, has it free memory it does not own
// (found by the fuzz run). Such a stream is refused before FreeXL sees it.
void RequireSoundDimensions(const QByteArray& stream, const QString& name)
{
    Records records(stream, 0);
    std::vector<int> dimensions;   // per BOF ... EOF substream, nested ones included
    while (records.next()) {
        if (records.type == kBof) {
            dimensions.push_back(0);
        } else if (records.type == kEof) {
            if (!dimensions.empty())
                dimensions.pop_back();
        } else if (records.type == kDimension) {
            const bool sound = !dimensions.empty() && ++dimensions.back() == 1
                               && (records.data.size() == 10 || records.data.size() == 14);
            if (!sound)
                throw AppError(QStringLiteral("无法读取 Excel 97 工作簿%1：文件已损坏").arg(name));
        }
    }
}

// The cached result of each formula cell of the first sheet, by CellKey. A file that is not BIFF8
// (Excel 95 and older) gives none; one whose structure cannot be followed is damaged.
QHash<quint32, QString> ReadFormulaResults(const QString& path, const QString& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取文件：") + path);
    const auto stream = ReadCompoundStream(file.readAll(), {QStringLiteral("Workbook"), QStringLiteral("Book")});
    if (!stream)
        throw AppError(QStringLiteral("无法读取 Excel 97 工作簿%1：文件已损坏").arg(name));
    RequireSoundDimensions(*stream, name);

    Records globals(*stream, 0);
    if (!globals.next() || globals.type != kBof || globals.data.size() < 2 || U16(globals.data, 0) != 0x0600)
        return {};
    std::vector<quint16> xfFormats;
    std::map<quint16, QString> formatCodes;
    qint64 sheetAt = -1;
    while (globals.next() && globals.type != kEof) {
        if (globals.type == kXf && globals.data.size() >= 4)
            xfFormats.push_back(U16(globals.data, 2));
        else if (globals.type == kFormat && globals.data.size() >= 5)
            formatCodes[U16(globals.data, 0)] = Chars(globals.data, 5, U16(globals.data, 2), globals.data[4] & 1);
        else if (globals.type == kBoundSheet && globals.data.size() >= 4 && sheetAt < 0)
            sheetAt = U32(globals.data, 0);
    }
    auto shapeOf = [&](quint16 xf) {
        if (xf >= xfFormats.size())
            return WorkbookNumberShape::Plain;
        const auto code = formatCodes.find(xfFormats[xf]);
        return code != formatCodes.end() ? WorkbookFormatCodeShape(code->second)
                                         : WorkbookBuiltinFormatShape(xfFormats[xf]);
    };

    QHash<quint32, QString> results;
    Records sheet(*stream, sheetAt);
    if (!sheet.next() || sheet.type != kBof)
        return results;
    int depth = 1;   // charts and the like nest their own BOF ... EOF inside the sheet
    std::optional<quint32> stringFor;   // the formula cell whose text comes next
    qsizetype stringLeft = 0;   // characters of a STRING record still to come in CONTINUE records
    while (depth > 0 && sheet.next()) {
        const QByteArrayView d = sheet.data;
        if (sheet.type == kBof) {
            ++depth;
        } else if (sheet.type == kEof) {
            --depth;
        } else if (depth > 1) {
            continue;
        } else if (sheet.type == kFormula && d.size() >= 20) {
            const quint32 key = CellKey(U16(d, 0), U16(d, 2));
            stringLeft = 0;
            stringFor.reset();
            if (U16(d, 12) != 0xFFFF) {
                double value;
                std::memcpy(&value, d.data() + 6, sizeof value);
                value = qFromLittleEndian(value);
                results.insert(key, WorkbookShapedNumberText(value, shapeOf(U16(d, 4))));
            } else if (d[6] == 0) {
                stringFor = key;   // the text follows in a STRING record
            } else if (d[6] == 1) {
                results.insert(key, d[8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            } else if (d[6] == 2) {
                results.insert(key, ErrorText(quint8(d[8])));
            }
        } else if (sheet.type == kString && stringFor && d.size() >= 3) {
            const qsizetype count = U16(d, 0);
            const QString text = Chars(d, 3, count, d[2] & 1);
            results.insert(*stringFor, text);
            stringLeft = count - text.size();
            if (stringLeft == 0)
                stringFor.reset();
        } else if (sheet.type == kContinue && stringLeft > 0 && d.size() >= 1) {
            const QString more = Chars(d, 1, stringLeft, d[0] & 1);
            results[*stringFor] += more;
            stringLeft -= more.size();
            if (more.isEmpty() || stringLeft == 0) {
                stringLeft = 0;
                stringFor.reset();
            }
        }
    }
    return results;
}

} // namespace

WorkbookSheet ReadXlsWorkbook(const QString& path, const WorkbookProgress& progress)
{
    const QString name = QFileInfo(path).fileName();
    // Our own pass goes first: its checks turn away much of the damage before FreeXL sees it.
    const QHash<quint32, QString> formulas = ReadFormulaResults(path, name);
    XlsHandle xls(path);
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
    // An Excel 97 sheet has at most 65536 rows and 256 columns; more is a damaged size record,
    // which would otherwise have us walk billions of empty cells.
    if (rowCount > 65536 || columnCount > 256)
        throw AppError(QStringLiteral("工作簿%1已损坏：第一个工作表的大小不对").arg(name));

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
            if (cells.last().isEmpty() && !formulas.isEmpty())
                cells.last() = formulas.value(CellKey(r, c));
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
