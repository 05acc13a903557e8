// Writes the pinyin reading table: for every double-byte GBK code the number of its syllable in
// kPinyinSyllables, taken from ICU's Han-Latin transliteration. Usage: gen_pinyin <output.cpp>

#include "../../src/platform/PinyinSyllables.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/uscript.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Characters whose ICU reading is not the one we want, or not a syllable of our list.
struct FixedReading {
    char32_t character;
    std::string_view syllable;
};
constexpr FixedReading kFixedReadings[] = {
    {U'行', "hang"},  // ICU: xing; the workshop sense (车间, 行业) wins
    {U'谁', "shui"},  // ICU: shei, which the list lacks
};

// The rows A1..A9 hold punctuation, kana, Greek, Cyrillic, pinyin letters and box drawing;
// a few of their code points (〇, 々, Hangzhou numerals) count as Han script but are symbols here.
bool IsSymbolRow(int lead)
{
    return lead >= 0xA1 && lead <= 0xA9;
}

struct Icu {
    UConverter* gbk = nullptr;
    std::unique_ptr<icu::Transliterator> hanLatin;
    const icu::Normalizer2* nfd = nullptr;

    ~Icu()
    {
        if (gbk)
            ucnv_close(gbk);
    }
};

// The single code point that a GBK code stands for, or -1.
UChar32 DecodeGbk(UConverter* gbk, int lead, int trail)
{
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    UChar units[4];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(gbk, units, 4, bytes, 2, &status);
    if (U_FAILURE(status) || length < 1)
        return -1;
    int32_t offset = 0;
    UChar32 c;
    U16_NEXT(units, offset, length, c);
    return offset == length ? c : -1;
}

// The first reading in lower-case ASCII without tone marks, ü written as v; empty when the
// transliteration is not made of Latin letters.
std::string PlainReading(const Icu& icu, UChar32 c)
{
    icu::UnicodeString text(c);
    icu.hanLatin->transliterate(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString decomposed = icu.nfd->normalize(text, status);
    if (U_FAILURE(status))
        return {};
    std::string reading;
    for (int32_t i = 0; i < decomposed.length(); ++i) {
        const UChar unit = decomposed[i];
        if (unit == 0x0308 && !reading.empty() && reading.back() == 'u') {
            reading.back() = 'v';
        } else if (u_getCombiningClass(unit) != 0 || u_charType(unit) == U_NON_SPACING_MARK) {
            continue;
        } else if ((unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z')) {
            reading += static_cast<char>(unit | 0x20);
        } else if (!reading.empty() && (unit == ' ' || unit == ',' || unit == '/')) {
            break;  // several readings: keep the first
        } else {
            return {};
        }
    }
    return reading;
}

std::string ToUtf8(UChar32 c)
{
    std::string out;
    icu::UnicodeString(c).toUTF8String(out);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: gen_pinyin <output.cpp>\n";
        return 2;
    }

    Icu icu;
    UErrorCode status = U_ZERO_ERROR;
    icu.gbk = ucnv_open("GBK", &status);
    icu.hanLatin.reset(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
    icu.nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || !icu.gbk || !icu.hanLatin || !icu.nfd) {
        std::cerr << "gen_pinyin: ICU set-up failed: " << u_errorName(status) << "\n";
        return 1;
    }

    std::map<std::string_view, unsigned short> numberOf;
    for (std::size_t i = 0; i < kPinyinSyllables.size(); ++i)
        if (!kPinyinSyllables[i].empty())
            numberOf.emplace(kPinyinSyllables[i], static_cast<unsigned short>(i + 1));

    std::map<UChar32, std::string_view> fixed;
    for (const FixedReading& f : kFixedReadings) {
        if (!numberOf.count(f.syllable)) {
            std::cerr << "gen_pinyin: fixed reading " << f.syllable << " is not in the list\n";
            return 1;
        }
        fixed.emplace(static_cast<UChar32>(f.character), f.syllable);
    }

    std::vector<unsigned short> table(kPinyinTableSize, 0);
    int hanCount = 0;
    std::map<std::string, std::string> unlisted;  // reading -> characters that have it
    for (int lead = kPinyinLeadFirst; lead <= kPinyinLeadLast; ++lead) {
        if (IsSymbolRow(lead))
            continue;
        for (int trail = kPinyinTrailFirst; trail <= kPinyinTrailLast; ++trail) {
            const UChar32 c = DecodeGbk(icu.gbk, lead, trail);
            UErrorCode scriptStatus = U_ZERO_ERROR;
            if (c < 0 || uscript_getScript(c, &scriptStatus) != USCRIPT_HAN)
                continue;
            ++hanCount;
            const auto fixedIt = fixed.find(c);
            const std::string reading =
                fixedIt != fixed.end() ? std::string(fixedIt->second) : PlainReading(icu, c);
            auto numberIt = numberOf.find(reading);
            // A reading the list lacks (lve, nve, chua, ...) takes its longest listed beginning,
            // so that at least the initial of the name survives in mnemonic codes.
            for (std::size_t len = reading.size(); numberIt == numberOf.end() && len > 1; --len)
                numberIt = numberOf.find(std::string_view(reading).substr(0, len - 1));
            if (numberIt == numberOf.end()) {
                unlisted[reading.empty() ? "(none)" : reading] += ToUtf8(c);
                continue;
            }
            table[PinyinTableIndex(lead, trail)] = numberIt->second;
        }
    }

    std::ostringstream out;
    out << "// Generated by tools/pinyin/gen_pinyin from ICU " << U_ICU_VERSION
        << " (Han-Latin). Do not edit.\n\n"
        << "#include \"platform/PinyinSyllables.h\"\n\n"
        << "const unsigned short kPinyinReadings[kPinyinTableSize] = {\n";
    for (int lead = kPinyinLeadFirst; lead <= kPinyinLeadLast; ++lead) {
        char label[32];
        std::snprintf(label, sizeof label, "    // lead byte 0x%02X\n", lead);
        out << label;
        for (int trail = kPinyinTrailFirst; trail <= kPinyinTrailLast; ++trail) {
            const int column = trail - kPinyinTrailFirst;
            out << (column % 16 == 0 ? "    " : " ") << table[PinyinTableIndex(lead, trail)] << ',';
            if (column % 16 == 15 || trail == kPinyinTrailLast)
                out << '\n';
        }
    }
    out << "};\n";

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file) {
        std::cerr << "gen_pinyin: cannot write " << argv[1] << "\n";
        return 1;
    }

    int filled = 0;
    for (unsigned short n : table)
        filled += n != 0;
    std::cout << "gen_pinyin: " << filled << " of " << kPinyinTableSize
              << " entries have a reading (" << hanCount << " Han characters)\n";
    for (const auto& [reading, characters] : unlisted)
        std::cout << "gen_pinyin: no syllable for " << reading << ": " << characters << "\n";
    return 0;
}
