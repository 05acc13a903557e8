#include "platform/WorkbookReaderBiff.h"

#include "platform/AppError.h"

#include <QByteArrayView>
#include <QtEndian>

#include <cstring>
#include <map>
#include <optional>

namespace {

quint16 U16(QByteArrayView bytes, qsizetype at) { return qFromLittleEndian<quint16>(bytes.data() + at); }
quint32 U32(QByteArrayView bytes, qsizetype at) { return qFromLittleEndian<quint32>(bytes.data() + at); }

double F64(QByteArrayView bytes, qsizetype at)
{
    double value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return qFromLittleEndian(value);
}

enum : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kDimension = 0x0200,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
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

    // The type of the record next() would give, without moving; 0 at the end.
    quint16 peekType() const
    {
        return next_ >= 0 && next_ + 4 <= stream_.size() ? U16(stream_, next_) : 0;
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
    if (at >= bytes.size())
        return QString();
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

// An RK number: a 30-bit integer or the upper 30 bits of a double, either possibly divided by 100.
double RkValue(quint32 rk)
{
    double value;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 1 ? value / 100 : value;
}

// The shared string table: the SST record and its CONTINUE records read as one run of bytes,
// except that characters carried over into a CONTINUE record start with a flags byte of their own
// (one byte or two per character may change there).
class SstReader {
public:
    explicit SstReader(std::vector<QByteArrayView> pieces) : pieces_(std::move(pieces)) {}

    // Every string the table holds, or as many as the bytes hold when it is cut short.
    std::vector<QString> read()
    {
        std::vector<QString> strings;
        const auto header = bytes(8);
        if (!header)
            return strings;
        const quint32 unique = U32(*header, 4);
        for (quint32 i = 0; i < unique; ++i) {
            std::optional<QString> s = string();
            if (!s)
                break;
            strings.push_back(std::move(*s));
        }
        return strings;
    }

private:
    std::optional<QString> string()
    {
        const auto head = bytes(3);
        if (!head)
            return std::nullopt;
        const quint16 count = U16(*head, 0);
        const quint8 flags = quint8((*head)[2]);
        quint32 runs = 0;
        quint32 extra = 0;
        if (flags & 0x08) {
            const auto r = bytes(2);
            if (!r)
                return std::nullopt;
            runs = U16(*r, 0);
        }
        if (flags & 0x04) {
            const auto e = bytes(4);
            if (!e)
                return std::nullopt;
            extra = U32(*e, 0);
        }
        QString text;
        text.reserve(count);
        bool wide = flags & 0x01;
        qsizetype left = count;
        while (left > 0) {
            if (at_ == current().size()) {
                if (!nextPiece() || current().isEmpty())
                    return std::nullopt;
                wide = quint8(current()[0]) & 0x01;
                at_ = 1;
            }
            const qsizetype width = wide ? 2 : 1;
            const qsizetype here = qMin(left, (current().size() - at_) / width);
            if (here == 0)
                return std::nullopt;   // half a character
            text += Chars(current(), at_, here, wide);
            at_ += here * width;
            left -= here;
        }
        if (!skip(quint64(runs) * 4 + extra))
            return std::nullopt;
        return text;
    }

    QByteArrayView current() const { return piece_ < pieces_.size() ? pieces_[piece_] : QByteArrayView(); }

    bool nextPiece()
    {
        if (piece_ + 1 >= pieces_.size())
            return false;
        ++piece_;
        at_ = 0;
        return true;
    }

    // n bytes read on across record bounds (headers, runs and extra data carry no flags byte).
    std::optional<QByteArray> bytes(qsizetype n)
    {
        QByteArray out;
        while (out.size() < n) {
            if (at_ == current().size() && !nextPiece())
                return std::nullopt;
            const qsizetype here = qMin(n - out.size(), current().size() - at_);
            out.append(current().data() + at_, here);
            at_ += here;
        }
        return out;
    }

    bool skip(quint64 n)
    {
        while (n > 0) {
            if (at_ == current().size() && !nextPiece())
                return false;
            const qsizetype here = qsizetype(qMin<quint64>(n, quint64(current().size() - at_)));
            at_ += here;
            n -= quint64(here);
        }
        return true;
    }

    std::vector<QByteArrayView> pieces_;
    size_t piece_ = 0;
    qsizetype at_ = 0;
};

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

// Where the first sheet's cells go: rows made as they are met, cells kept by column.
class Cells {
public:
    void put(quint16 row, quint16 column, const QString& text)
    {
        if (text.isEmpty())
            return;
        if (row >= rows.size())
            rows.resize(size_t(row) + 1);
        rows[row].set(int(column) + 1, text);
    }

    std::vector<WorkbookRow> rows;
};

} // namespace

BiffFirstSheet ReadBiffFirstSheet(const QByteArray& stream, const QString& workbookName, bool allCells)
{
    RequireSoundDimensions(stream, workbookName);
    BiffFirstSheet result;
    Records globals(stream, 0);
    if (!globals.next() || globals.type != kBof || globals.data.size() < 2 || U16(globals.data, 0) != 0x0600)
        return result;
    result.biff8 = true;

    std::vector<quint16> xfFormats;
    std::map<quint16, QString> formatCodes;
    std::vector<QString> sst;
    qint64 sheetAt = -1;
    while (globals.next() && globals.type != kEof) {
        const QByteArrayView d = globals.data;
        if (globals.type == kXf && d.size() >= 4) {
            xfFormats.push_back(U16(d, 2));
        } else if (globals.type == kFormat && d.size() >= 5) {
            formatCodes[U16(d, 0)] = Chars(d, 5, U16(d, 2), d[4] & 1);
        } else if (globals.type == kBoundSheet && d.size() >= 4) {
            if (++result.sheetCount == 1)
                sheetAt = U32(d, 0);
        } else if (globals.type == kFilePass) {
            result.encrypted = true;
        } else if (globals.type == kSst && allCells) {
            std::vector<QByteArrayView> pieces{d};
            while (globals.peekType() == kContinue && globals.next())
                pieces.push_back(globals.data);
            sst = SstReader(std::move(pieces)).read();
        }
    }
    if (result.encrypted)
        return result;
    auto shapeOf = [&](quint16 xf) {
        if (xf >= xfFormats.size())
            return WorkbookNumberShape::Plain;
        const auto code = formatCodes.find(xfFormats[xf]);
        return code != formatCodes.end() ? WorkbookFormatCodeShape(code->second)
                                         : WorkbookBuiltinFormatShape(xfFormats[xf]);
    };
    auto number = [&](quint16 xf, double value) { return WorkbookShapedNumberText(value, shapeOf(xf)); };

    Records sheet(stream, sheetAt);
    if (!sheet.next() || sheet.type != kBof)
        return result;
    result.sheetFound = true;
    Cells cells;
    int depth = 1;   // charts and the like nest their own BOF ... EOF inside the sheet
    quint32 stringFor = 0;   // the formula cell whose text comes next, while stringPending
    bool stringPending = false;
    qsizetype stringLeft = 0;   // characters of a STRING record still to come in CONTINUE records
    auto formulaText = [&](quint32 key, const QString& text) {
        result.formulas.insert(key, text);
        if (allCells)
            cells.put(quint16(key >> 16), quint16(key & 0xFFFF), text);
    };
    while (depth > 0 && sheet.next()) {
        const QByteArrayView d = sheet.data;
        if (sheet.type == kBof) {
            ++depth;
        } else if (sheet.type == kEof) {
            --depth;
        } else if (depth > 1) {
            continue;
        } else if (sheet.type == kFormula && d.size() >= 20) {
            const quint32 key = BiffCellKey(U16(d, 0), U16(d, 2));
            stringLeft = 0;
            stringPending = false;
            if (U16(d, 12) != 0xFFFF) {
                formulaText(key, number(U16(d, 4), F64(d, 6)));
            } else if (d[6] == 0) {
                stringFor = key;   // the text follows in a STRING record
                stringPending = true;
            } else if (d[6] == 1) {
                formulaText(key, d[8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            } else if (d[6] == 2) {
                formulaText(key, ErrorText(quint8(d[8])));
            }
        } else if (sheet.type == kString && stringPending && d.size() >= 3) {
            const qsizetype count = U16(d, 0);
            const QString text = Chars(d, 3, count, d[2] & 1);
            formulaText(stringFor, text);
            stringLeft = count - text.size();
            if (stringLeft == 0)
                stringPending = false;
        } else if (sheet.type == kContinue && stringPending && stringLeft > 0 && d.size() >= 1) {
            const QString more = Chars(d, 1, stringLeft, d[0] & 1);
            formulaText(stringFor, result.formulas.value(stringFor) + more);
            stringLeft -= more.size();
            if (more.isEmpty() || stringLeft == 0) {
                stringLeft = 0;
                stringPending = false;
            }
        } else if (!allCells) {
            continue;
        } else if (sheet.type == kLabelSst && d.size() >= 10) {
            const quint32 index = U32(d, 6);
            if (index < sst.size())
                cells.put(U16(d, 0), U16(d, 2), sst[index]);
        } else if (sheet.type == kNumber && d.size() >= 14) {
            cells.put(U16(d, 0), U16(d, 2), number(U16(d, 4), F64(d, 6)));
        } else if (sheet.type == kRk && d.size() >= 10) {
            cells.put(U16(d, 0), U16(d, 2), number(U16(d, 4), RkValue(U32(d, 6))));
        } else if (sheet.type == kMulRk && d.size() >= 12) {
            const quint16 row = U16(d, 0);
            const quint16 first = U16(d, 2);
            const qsizetype count = (d.size() - 6) / 6;
            for (qsizetype i = 0; i < count && first + i <= 0xFFFF; ++i)
                cells.put(row, quint16(first + i), number(U16(d, 4 + 6 * i), RkValue(U32(d, 6 + 6 * i))));
        } else if ((sheet.type == kLabel || sheet.type == kRString) && d.size() >= 9) {
            cells.put(U16(d, 0), U16(d, 2), Chars(d, 9, U16(d, 6), d[8] & 1));
        } else if (sheet.type == kBoolErr && d.size() >= 8) {
            const QString text = d[7] ? ErrorText(quint8(d[6])) : (d[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            cells.put(U16(d, 0), U16(d, 2), text);
        }
    }
    if (allCells)
        result.rows = std::move(cells.rows);
    return result;
}
