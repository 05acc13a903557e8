#include "platform/XlsWriter.h"

#include "platform/AppError.h"
#include "platform/CompoundFile.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>
#include <bit>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr qsizetype kMaxRecordData = 8224;
constexpr size_t kMaxDataRowsPerSheet = 65535;  // 65,536 rows with the title row
constexpr qsizetype kMaxColumns = 256;

constexpr quint16 kCellXf = 15;   // XFs 0 to 14 are the style XFs Excel expects
constexpr quint16 kTitleXf = 16;
constexpr quint16 kBoldFont = 5;  // font index 4 is never used in BIFF, so the fifth font is 5

namespace rec {
constexpr quint16 Bof = 0x0809;
constexpr quint16 Eof = 0x000A;
constexpr quint16 Codepage = 0x0042;
constexpr quint16 Window1 = 0x003D;
constexpr quint16 Font = 0x0031;
constexpr quint16 Xf = 0x00E0;
constexpr quint16 Style = 0x0293;
constexpr quint16 BoundSheet = 0x0085;
constexpr quint16 Sst = 0x00FC;
constexpr quint16 ExtSst = 0x00FF;
constexpr quint16 Continue = 0x003C;
constexpr quint16 Dimensions = 0x0200;
constexpr quint16 Window2 = 0x023E;
constexpr quint16 LabelSst = 0x00FD;
constexpr quint16 Number = 0x0203;
constexpr quint16 Rk = 0x027E;
constexpr quint16 BoolErr = 0x0205;
}  // namespace rec

// Little-endian byte builder for BIFF records.
class Biff {
public:
    QByteArray bytes;

    qsizetype size() const { return bytes.size(); }
    void u8(quint8 v) { bytes.append(char(v)); }
    void u16(quint16 v)
    {
        const char b[2] = {char(v), char(v >> 8)};
        bytes.append(b, 2);
    }
    void u32(quint32 v)
    {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        bytes.append(b, 4);
    }
    void f64(double v)
    {
        const quint64 bits = std::bit_cast<quint64>(v);
        u32(quint32(bits));
        u32(quint32(bits >> 32));
    }
    void patch32(qsizetype at, quint32 v) { qToLittleEndian(v, bytes.data() + at); }

    // Starts a record whose length close() fills in.
    qsizetype open(quint16 type)
    {
        const qsizetype start = size();
        u16(type);
        u16(0);
        return start;
    }
    void close(qsizetype start) { qToLittleEndian(quint16(size() - start - 4), bytes.data() + start + 2); }
    qsizetype room(qsizetype start) const { return kMaxRecordData - (size() - start - 4); }

    // UTF-16 units [from, from + count) of text: two bytes each, or one when the string is
    // stored compressed (every unit below 0x100).
    void chars(const QString& text, qsizetype from, qsizetype count, bool wide)
    {
        const ushort* units = text.utf16() + from;
        if (wide) {
            for (qsizetype i = 0; i < count; ++i)
                u16(units[i]);
        } else {
            for (qsizetype i = 0; i < count; ++i)
                u8(quint8(units[i]));
        }
    }
};

bool NeedsWideChars(const QString& text)
{
    for (QChar ch : text) {
        if (ch.unicode() >= 0x100)
            return true;
    }
    return false;
}

// Length in one byte, option byte, characters: font and sheet names.
void ShortString(Biff& b, const QString& text)
{
    const bool wide = NeedsWideChars(text);
    b.u8(quint8(text.size()));
    b.u8(wide ? 1 : 0);
    b.chars(text, 0, text.size(), wide);
}

// Every distinct cell text once; cells refer to it by index.
class SharedStrings {
public:
    quint32 add(const QString& text)
    {
        ++references_;
        const auto found = index_.constFind(text);
        if (found != index_.cend())
            return found.value();
        const quint32 next = quint32(strings_.size());
        index_.insert(text, next);
        strings_.push_back(text);
        return next;
    }
    const std::vector<QString>& strings() const { return strings_; }
    quint32 references() const { return references_; }

private:
    std::vector<QString> strings_;
    QHash<QString, quint32> index_;
    quint32 references_ = 0;
};

void Bof(Biff& b, quint16 substreamType)
{
    b.u16(rec::Bof);
    b.u16(16);
    b.u16(0x0600);  // BIFF8
    b.u16(substreamType);
    b.u16(0x0DBB);  // build
    b.u16(0x07CC);  // year
    b.u32(0);       // file history
    b.u32(0x0006);  // lowest BIFF version that can read the file
}

void Eof(Biff& b)
{
    b.u16(rec::Eof);
    b.u16(0);
}

void Font(Biff& b, bool bold)
{
    const qsizetype start = b.open(rec::Font);
    b.u16(240);     // 12 points, in twips
    b.u16(0);       // not italic, not struck out
    b.u16(0x7FFF);  // automatic colour
    b.u16(bold ? 700 : 400);
    b.u16(0);       // no super- or subscript
    b.u8(0);        // no underline
    b.u8(0);        // family
    b.u8(134);      // GB2312 character set
    b.u8(0);
    ShortString(b, QStringLiteral("宋体"));
    b.close(start);
}

// usedAttributes: in a style XF a set bit means "ignore this group"; in a cell XF it means
// "this XF's own value, not the parent style's".
void Xf(Biff& b, quint16 font, bool style, quint8 usedAttributes)
{
    b.u16(rec::Xf);
    b.u16(20);
    b.u16(font);
    b.u16(0);                          // number format "General"
    b.u16(style ? 0xFFF5 : 0x0001);    // locked; style XFs have no parent, cell XFs use style 0
    b.u8(0x20);                        // general horizontal, bottom vertical alignment
    b.u8(0);                           // no rotation
    b.u8(0);                           // no indent
    b.u8(usedAttributes);
    b.u32(0);                          // no borders
    b.u32(0);
    b.u16(0x20C0);                     // default pattern colours
}

void Window1(Biff& b)
{
    b.u16(rec::Window1);
    b.u16(18);
    b.u16(0);       // window position and size in twips
    b.u16(0);
    b.u16(0x25BC);
    b.u16(0x1572);
    b.u16(0x0038);  // scroll bars and sheet tabs shown
    b.u16(0);       // active sheet
    b.u16(0);       // first visible tab
    b.u16(1);       // selected sheets
    b.u16(0x0258);  // width of the tab bar, in 1/1000 of the window
}

void BuiltInNormalStyle(Biff& b)
{
    b.u16(rec::Style);
    b.u16(4);
    b.u16(0x8000);  // built-in, XF 0
    b.u8(0);        // "Normal"
    b.u8(0xFF);
}

// Returns where the sheet's stream offset goes, to be filled in once the offset is known.
qsizetype BoundSheet(Biff& b, const QString& name)
{
    const qsizetype start = b.open(rec::BoundSheet);
    const qsizetype offsetField = b.size();
    b.u32(0);
    b.u8(0);  // visible
    b.u8(0);  // worksheet
    ShortString(b, name);
    b.close(start);
    return offsetField;
}

// The shared string table, split into CONTINUE records where it outgrows one record, followed by
// EXTSST, the index Excel uses to find every dsst-th string. A string's length and option bytes
// are never split from its first character; a string split across records repeats its option
// byte at the start of the CONTINUE record. Surrogate pairs are kept together.
void SharedStringTable(Biff& b, const SharedStrings& sst)
{
    const std::vector<QString>& strings = sst.strings();
    const quint32 perBucket = std::max<quint32>(8, quint32((strings.size() + 127) / 128));
    struct Bucket {
        quint32 streamPos;
        quint16 recordOffset;
    };
    std::vector<Bucket> buckets;

    qsizetype record = b.open(rec::Sst);
    b.u32(sst.references());
    b.u32(quint32(strings.size()));
    const auto nextRecord = [&] {
        b.close(record);
        record = b.open(rec::Continue);
    };

    for (size_t i = 0; i < strings.size(); ++i) {
        const QString& text = strings[i];
        const bool wide = NeedsWideChars(text);
        const qsizetype unit = wide ? 2 : 1;
        if (b.room(record) < 3 + 2 * unit)
            nextRecord();
        if (i % perBucket == 0)
            buckets.push_back({quint32(b.size()), quint16(b.size() - record)});
        b.u16(quint16(text.size()));
        b.u8(wide ? 1 : 0);
        qsizetype done = 0;
        for (;;) {
            qsizetype take = std::min(text.size() - done, b.room(record) / unit);
            if (done + take < text.size() && take > 1 && text.at(done + take - 1).isHighSurrogate())
                --take;
            b.chars(text, done, take, wide);
            done += take;
            if (done == text.size())
                break;
            nextRecord();
            b.u8(wide ? 1 : 0);
        }
    }
    b.close(record);

    b.u16(rec::ExtSst);
    b.u16(quint16(2 + 8 * buckets.size()));
    b.u16(quint16(perBucket));
    for (const Bucket& bucket : buckets) {
        b.u32(bucket.streamPos);
        b.u16(bucket.recordOffset);
        b.u16(0);
    }
}

// The four RK forms: a 30-bit integer, or a double that keeps only its upper 30 bits, either of
// them optionally divided by 100. Only values that come back bit for bit are encoded.
std::optional<quint32> ToRk(double value)
{
    constexpr double kLimit = 536870912.0;  // 2^29
    if (value == std::floor(value) && value >= -kLimit && value < kLimit)
        return (quint32(qint32(value)) << 2) | 2;
    if (std::fabs(value) < kLimit / 100) {
        const double hundredths = std::round(value * 100);
        if (std::fabs(hundredths) < kLimit && hundredths / 100 == value)
            return (quint32(qint32(hundredths)) << 2) | 3;
    }
    const quint64 bits = std::bit_cast<quint64>(value);
    if ((bits & 0x3FFFFFFFFull) == 0)
        return quint32(bits >> 32);
    return std::nullopt;
}

void Cell(Biff& b, quint16 row, quint16 column, quint16 xf, const SpreadsheetCell& cell, SharedStrings& sst)
{
    switch (cell.kind) {
    case SpreadsheetCell::Kind::Empty:
        return;
    case SpreadsheetCell::Kind::Text:
        b.u16(rec::LabelSst);
        b.u16(10);
        b.u16(row);
        b.u16(column);
        b.u16(xf);
        b.u32(sst.add(cell.text));
        return;
    case SpreadsheetCell::Kind::Number:
        if (const auto rk = ToRk(cell.number)) {
            b.u16(rec::Rk);
            b.u16(10);
            b.u16(row);
            b.u16(column);
            b.u16(xf);
            b.u32(*rk);
        } else {
            b.u16(rec::Number);
            b.u16(14);
            b.u16(row);
            b.u16(column);
            b.u16(xf);
            b.f64(cell.number);
        }
        return;
    case SpreadsheetCell::Kind::Boolean:
        b.u16(rec::BoolErr);
        b.u16(8);
        b.u16(row);
        b.u16(column);
        b.u16(xf);
        b.u8(cell.number != 0 ? 1 : 0);
        b.u8(0);  // a boolean, not an error code
        return;
    }
}

void Dimensions(Biff& b, quint32 rows, quint16 columns)
{
    b.u16(rec::Dimensions);
    b.u16(14);
    b.u32(0);
    b.u32(rows);  // one past the last row
    b.u16(0);
    b.u16(columns);  // one past the last column
    b.u16(0);
}

void Window2(Biff& b, bool activeSheet)
{
    b.u16(rec::Window2);
    b.u16(18);
    // Grid lines, headers, zeros, outline symbols; the active sheet is also selected and shown.
    b.u16(activeSheet ? 0x06B6 : 0x00B6);
    b.u16(0);     // top row
    b.u16(0);     // left column
    b.u16(0x40);  // default grid line colour
    b.u16(0);
    b.u16(0);     // default zoom levels
    b.u16(0);
    b.u32(0);
}

QByteArray Worksheet(const SpreadsheetTable& table, const SheetSlice& slice, quint16 columns,
                     bool activeSheet, SharedStrings& sst)
{
    Biff b;
    const size_t dataRows = slice.endRow - slice.firstRow;
    b.bytes.reserve(qsizetype(64 + (dataRows + 1) * columns * 14));
    Bof(b, 0x0010);
    const size_t first = table.titleRow ? 1 : 0;
    Dimensions(b, columns ? quint32(dataRows + first) : 0, columns);
    for (qsizetype c = 0; table.titleRow && c < table.titles.size(); ++c)
        Cell(b, 0, quint16(c), kTitleXf, ToSpreadsheetCell(table.titles.at(c)), sst);
    for (size_t r = slice.firstRow; r < slice.endRow; ++r) {
        const QVariantList values = RowAt(table, r);
        const quint16 row = quint16(r - slice.firstRow + first);
        for (qsizetype c = 0; c < values.size(); ++c)
            Cell(b, row, quint16(c), kCellXf, ToSpreadsheetCell(values.at(c)), sst);
    }
    Window2(b, activeSheet);
    Eof(b);
    return b.bytes;
}

// Workbook globals; offsetFields receives, per sheet, where its stream offset is to be patched.
Biff Globals(const std::vector<SheetSlice>& slices, const SharedStrings& sst,
             std::vector<qsizetype>& offsetFields)
{
    Biff b;
    Bof(b, 0x0005);
    b.u16(rec::Codepage);
    b.u16(2);
    b.u16(1200);  // UTF-16
    Window1(b);
    for (int i = 0; i < 4; ++i)
        Font(b, false);
    Font(b, true);
    Xf(b, 0, true, 0x00);
    for (int i = 1; i < 15; ++i)
        Xf(b, 0, true, 0xF4);
    Xf(b, 0, false, 0xF8);
    Xf(b, kBoldFont, false, 0xF8);
    BuiltInNormalStyle(b);
    for (const SheetSlice& slice : slices)
        offsetFields.push_back(BoundSheet(b, slice.name));
    SharedStringTable(b, sst);
    Eof(b);
    return b;
}

void Save(const QString& path, const QByteArray& stream)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !WriteCompoundFile(file, QStringLiteral("Workbook"), stream)
        || !file.commit()) {
        file.cancelWriting();
        throw AppError(QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path));
    }
}

}  // namespace

void WriteXls(const QString& path, const SpreadsheetTable& table)
{
    const qsizetype columns = ColumnCount(table);
    if (columns > kMaxColumns)
        throw AppError(QStringLiteral("表格有 %1 列，.xls 文件最多只能保存 %2 列，请改存为 .xlsx 文件")
                           .arg(columns)
                           .arg(kMaxColumns));

    const std::vector<SheetSlice> slices = SliceIntoSheets(table, kMaxDataRowsPerSheet);
    SharedStrings sst;
    std::vector<QByteArray> sheets;
    for (size_t i = 0; i < slices.size(); ++i)
        sheets.push_back(Worksheet(table, slices[i], quint16(columns), i == 0, sst));

    std::vector<qsizetype> offsetFields;
    Biff globals = Globals(slices, sst, offsetFields);
    qsizetype total = globals.size();
    for (size_t i = 0; i < sheets.size(); ++i) {
        globals.patch32(offsetFields[i], quint32(total));
        total += sheets[i].size();
    }

    QByteArray stream = std::move(globals.bytes);
    stream.reserve(total);
    for (QByteArray& sheet : sheets) {
        stream.append(sheet);
        sheet = QByteArray();
    }
    Save(path, stream);
}
