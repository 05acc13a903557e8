#include "platform/Pinyin.h"

#include "platform/PinyinSyllables.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Row A2 holds numbered symbols (ⅰ, ⒈, ⑴, ①, ㈠, Ⅰ); each trail byte from 0xA1 maps to the
// number it shows, 0 for the gaps between the runs.
constexpr std::array<unsigned char, 94> kA2Numbers = [] {
    struct Run {
        int firstTrail;
        int count;
    };
    constexpr Run runs[] = {{0xA1, 10}, {0xB1, 20}, {0xC5, 20}, {0xD9, 10}, {0xE5, 10}, {0xF1, 12}};
    std::array<unsigned char, 94> numbers{};
    for (const Run& run : runs)
        for (int i = 0; i < run.count; ++i)
            numbers[run.firstTrail - 0xA1 + i] = static_cast<unsigned char>(i + 1);
    return numbers;
}();

// Greek capitals (A6A1..A6B8) and small letters (A6C1..A6D8), in alphabet order.
constexpr std::array<const char*, 24> kGreekLatin = {
    "A", "B", "G", "D", "E", "Z", "E", "TH", "I", "K", "L", "M",
    "N", "X", "O", "P", "R", "S", "T", "U", "PH", "KH", "PS", "O",
};

bool IsAsciiLetterOrDigit(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void AppendSingleByte(QString& out, unsigned char b, int options)
{
    if (b < 0x80) {
        if ((options & kPinyinKeepAll) || IsAsciiLetterOrDigit(b))
            out += QChar(char16_t(b)).toUpper();
    } else if (options & kPinyinKeepAll) {
        // Only 0x80 (the euro sign) stands alone above ASCII in valid GBK.
        QStringDecoder fromGbk("GBK");
        out += fromGbk.decode(QByteArrayView(reinterpret_cast<const char*>(&b), 1));
    }
}

void AppendNumberedSymbol(QString& out, int trail, int options)
{
    if (trail < 0xA1) {
        if (options & kPinyinUnnumberedA2Mark)
            out += QLatin1Char('?');
    } else if (trail <= 0xFE) {
        if (const int number = kA2Numbers[trail - 0xA1])
            out += QString::number(number);
    }
}

void AppendFullWidthAscii(QString& out, int trail, int options)
{
    if (trail < 0xA1 || trail > 0xFE)
        return;  // user-defined codes of the row, not characters
    const int c = trail - 0x80;
    if ((options & kPinyinKeepAll) || IsAsciiLetterOrDigit(c))
        out += QChar(char16_t(c));
}

void AppendGreek(QString& out, int trail)
{
    if (trail >= 0xA1 && trail <= 0xB8)
        out += QLatin1String(kGreekLatin[trail - 0xA1]);
    else if (trail >= 0xC1 && trail <= 0xD8)
        out += QLatin1String(kGreekLatin[trail - 0xC1]);
}

void AppendReading(QString& out, int lead, int trail, int options)
{
    const int index = PinyinTableIndex(lead, trail);
    if (index < 0)
        return;
    const unsigned number = kPinyinReadings[index];
    if (number == 0 || number > kPinyinSyllables.size())
        return;
    const std::string_view syllable = kPinyinSyllables[number - 1];
    if (syllable.empty())
        return;
    const std::string_view piece =
        (options & kPinyinFullSyllables) ? syllable.substr(0, 6) : syllable.substr(0, 1);
    // The syllables are plain lower-case ASCII: upper case is one step, no temporary text.
    for (const char c : piece)
        out += QChar(char16_t(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c));
}

using GbkBytes = QVarLengthArray<char, 256>;

// The GBK bytes of a text through the converter (characters outside GBK come out as '?').
void ConverterBytes(const QString& text, GbkBytes& bytes)
{
    // Opening the converter costs more than converting a name: one per thread, reset per call.
    thread_local QStringEncoder toGbk("GBK");
    toGbk.resetState();
    bytes.resize(toGbk.requiredSpace(text.size()));
    bytes.resize(toGbk.appendToBuffer(bytes.data(), text) - bytes.data());
}

// What the converter writes for each character of the basic plane, made once with one call over
// all of them: one byte (0x00..0xFF), two bytes (lead << 8 | trail), kNothing for the characters
// it drops (soft hyphen, joiners), kNotShort for four bytes and the surrogates. A name then costs
// a table look-up per character instead of a converter call.
constexpr quint16 kNotShort = 0xFFFF;   // 0xFF leads no GBK pair
constexpr quint16 kNothing = 0xFFFE;

const std::vector<quint16>& ShortGbkTable()
{
    static const std::vector<quint16> table = [] {
        // Each character followed by U+0001, which the converter writes as the byte 0x01 and no
        // other character's bytes contain: the bytes between two of them are the character's.
        constexpr char kMark = 0x01;
        std::vector<quint16> codes(0x10000, kNotShort);
        codes[0x01] = kMark;
        QString all;
        all.reserve(2 * 0x10000);
        for (char32_t c = 0; c < 0x10000; ++c)
            if (c != 0x01 && !QChar::isSurrogate(c))
                all.append(QChar(char16_t(c))).append(QChar(char16_t(kMark)));
        GbkBytes bytes;
        ConverterBytes(all, bytes);
        qsizetype at = 0;
        for (qsizetype k = 0; k < all.size(); k += 2) {
            const qsizetype mark = std::find(bytes.begin() + at, bytes.end(), kMark) - bytes.begin();
            if (mark == bytes.size()) {
                std::fill(codes.begin(), codes.end(), kNotShort);   // not as expected: no table
                break;
            }
            const auto byte = [&](qsizetype i) { return quint16(static_cast<unsigned char>(bytes[at + i])); };
            const qsizetype length = mark - at;
            quint16& code = codes[all.at(k).unicode()];
            if (length == 0)
                code = kNothing;
            else if (length == 1)
                code = byte(0);
            else if (length == 2 && byte(0) != 0xFF)
                code = quint16(byte(0) << 8 | byte(1));
            at = mark + 1;
        }
        return codes;
    }();
    return table;
}

// The converter's bytes of a text through the table; false when a character is not in it.
bool TableBytes(const QString& text, GbkBytes& bytes)
{
    const std::vector<quint16>& table = ShortGbkTable();
    bytes.clear();
    for (const QChar c : text) {
        const quint16 code = table[c.unicode()];
        if (code == kNotShort)
            return false;
        if (code == kNothing)
            continue;
        if (code > 0xFF)
            bytes.append(char(code >> 8));
        bytes.append(char(code & 0xFF));
    }
    return true;
}

QString PinyinOfBytes(const GbkBytes& bytes, int options, int maxLen)
{
    QString out;
    const qsizetype size = bytes.size();
    // An initial per character, whole syllables at most six: the text grows in place.
    out.reserve((options & kPinyinFullSyllables) ? size * 3 : size);
    for (qsizetype i = 0; i < size;) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int trail = i + 1 < size ? static_cast<unsigned char>(bytes[i + 1]) : -1;
        if (lead < 0x81 || trail < 0x40) {
            AppendSingleByte(out, lead, options);
            ++i;
            continue;
        }
        i += 2;
        switch (lead) {
        case 0xA2:
            AppendNumberedSymbol(out, trail, options);
            break;
        case 0xA3:
            AppendFullWidthAscii(out, trail, options);
            break;
        case 0xA6:
            AppendGreek(out, trail);
            break;
        default:
            AppendReading(out, lead, trail, options);
            break;
        }
    }
    if (out.size() > maxLen)
        out.truncate(maxLen);
    return out;
}

}  // namespace

QString GbkToPinyin(const QString& text, int options, int maxLen)
{
    if (options < 0 || maxLen <= 0)
        return {};
    GbkBytes bytes;
    if (!TableBytes(text, bytes))
        ConverterBytes(text, bytes);
    return PinyinOfBytes(bytes, options, maxLen);
}

QString GbkToPinyinThroughConverter(const QString& text, int options, int maxLen)
{
    if (options < 0 || maxLen <= 0)
        return {};
    GbkBytes bytes;
    ConverterBytes(text, bytes);
    return PinyinOfBytes(bytes, options, maxLen);
}

QString MakeHlpCode(const QString& name)
{
    return GbkToPinyin(name, kPinyinUnnumberedA2Mark, 255);
}
