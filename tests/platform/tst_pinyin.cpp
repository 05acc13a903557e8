/*
 * Tests the GBK-to-pinyin conversion. GbkToPinyin turns text into letters under option bits and a
 * length cap. MakeHlpCode gives the upper-case initials code, and tellingRows and
 * commonNameCharacters check that it equals the first letter of the full syllable. Each
 * data-driven slot has a *_data fixture that QtTest runs first, and the GBK helpers let fixtures
 * name characters by code and confirm those codes. The table checks read the syllable list and
 * kPinyinReadings, which PinyinTableIndex indexes from lead and trail bytes; each entry is a
 * 1-based syllable number, or 0 for no reading. The last test compares GbkToPinyin with
 * GbkToPinyinThroughConverter over the whole basic plane and over mixed texts.
 */
#include "platform/Pinyin.h"
#include "platform/PinyinSyllables.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

// Encodes with Qt's GBK encoder, so tests can see a character's byte code; for example 啊 gives
// b0a1.
QByteArray ToGbk(const QString& text)
{
    QStringEncoder toGbk("GBK");
    return toGbk.encode(text);
}

// Turns hex pairs into bytes and decodes them as GBK, so a fixture can name a character by code;
// for example "a2e2" gives the symbol at A2E2.
QString FromGbkHex(const QByteArray& hex)
{
    QStringDecoder fromGbk("GBK");
    return fromGbk.decode(QByteArray::fromHex(hex));
}

// Does no range check, so callers keep the lead byte within 0x81..0xFE and the trail byte within
// 0x40..0xFE, the range where PinyinTableIndex returns a real slot.
unsigned short ReadingAt(int lead, int trail)
{
    return kPinyinReadings[PinyinTableIndex(lead, trail)];
}

// Returns the 1-based position found by a linear scan, or 0 when the syllable is absent, so the
// result compares directly with a kPinyinReadings entry.
int SyllableNumber(std::string_view syllable)
{
    for (std::size_t i = 0; i < kPinyinSyllables.size(); ++i)
        if (kPinyinSyllables[i] == syllable)
            return int(i + 1);
    return 0;
}

}  // namespace

class TestPinyin : public QObject {
    Q_OBJECT

private slots:
    void tellingRows_data();
    void tellingRows();
    void commonNameCharacters_data();
    void commonNameCharacters();
    void mnemonicCodes_data();
    void mnemonicCodes();
    void numberedSymbolsRowA2_data();
    void numberedSymbolsRowA2();
    void fullWidthAsciiRowA3_data();
    void fullWidthAsciiRowA3();
    void greekRowA6_data();
    void greekRowA6();
    void fullSyllablesAndKeepAll_data();
    void fullSyllablesAndKeepAll();
    void negativeOptionsGiveNothing();
    void cutToMaxLen_data();
    void cutToMaxLen();
    void syllableList();
    void readingTable();
    void sameAsThroughTheConverter();
};

// Several of these characters have more than one common reading, for example 长 and 行, so these
// rows fix which reading the converter gives.
void TestPinyin::tellingRows_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("syllable");
    QTest::newRow("啊") << QStringLiteral("啊") << QStringLiteral("A");
    QTest::newRow("计") << QStringLiteral("计") << QStringLiteral("JI");
    QTest::newRow("件") << QStringLiteral("件") << QStringLiteral("JIAN");
    QTest::newRow("工") << QStringLiteral("工") << QStringLiteral("GONG");
    QTest::newRow("资") << QStringLiteral("资") << QStringLiteral("ZI");
    QTest::newRow("长") << QStringLiteral("长") << QStringLiteral("ZHANG");
    QTest::newRow("行") << QStringLiteral("行") << QStringLiteral("HANG");
    QTest::newRow("重") << QStringLiteral("重") << QStringLiteral("ZHONG");
    QTest::newRow("乐") << QStringLiteral("乐") << QStringLiteral("LE");
    QTest::newRow("单") << QStringLiteral("单") << QStringLiteral("DAN");
}

void TestPinyin::tellingRows()
{
    QFETCH(QString, character);
    QFETCH(QString, syllable);
    // A cap of 255 never cuts these short results, and the full syllable and the initials code
    // come from the same reading; for example 长 gives ZHANG and Z.
    QCOMPARE(GbkToPinyin(character, kPinyinFullSyllables, 255), syllable);
    QCOMPARE(MakeHlpCode(character), syllable.left(1));
}

void TestPinyin::commonNameCharacters_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("syllable");
    // Most rows are common surnames, but 女 and 吕 come out as NV and LV, with v in place of ü, and
    // 嗯 and 岑 read N and CEN, which come from the extra part of the syllable list.
    const char* rows[][2] = {
        {"王", "WANG"}, {"李", "LI"},   {"刘", "LIU"},  {"陈", "CHEN"},  {"杨", "YANG"},
        {"黄", "HUANG"}, {"赵", "ZHAO"}, {"周", "ZHOU"}, {"吴", "WU"},    {"徐", "XU"},
        {"孙", "SUN"},  {"马", "MA"},   {"朱", "ZHU"},  {"胡", "HU"},    {"郭", "GUO"},
        {"何", "HE"},   {"林", "LIN"},  {"高", "GAO"},  {"罗", "LUO"},   {"郑", "ZHENG"},
        {"谁", "SHUI"}, {"女", "NV"},   {"吕", "LV"},   {"嗯", "N"},     {"岑", "CEN"},
    };
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromLatin1(row[1]);
}

void TestPinyin::commonNameCharacters()
{
    QFETCH(QString, character);
    QFETCH(QString, syllable);
    QCOMPARE(GbkToPinyin(character, kPinyinFullSyllables, 255), syllable);
    QCOMPARE(MakeHlpCode(character), syllable.left(1));
}

void TestPinyin::mnemonicCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    // Han characters become initials, ASCII letters are upper-cased and digits kept, and
    // everything else is dropped; for example 二 reads ER, so 李（二） contributes L and E.
    QTest::newRow("Han initials") << QStringLiteral("计件工资") << QStringLiteral("JJGZ");
    QTest::newRow("letters and digits mixed in") << QStringLiteral("张3b") << QStringLiteral("Z3B");
    QTest::newRow("ASCII upper-cased") << QStringLiteral("abcXYZ09") << QStringLiteral("ABCXYZ09");
    QTest::newRow("blanks and ASCII punctuation dropped")
        << QStringLiteral(" 王 小-明_(2). ") << QStringLiteral("WXM2");
    QTest::newRow("Chinese punctuation dropped")
        << QStringLiteral("李（二）、张三。“车间”") << QStringLiteral("LEZSCJ");
    QTest::newRow("outside GBK dropped") << QStringLiteral("😀张€") << QStringLiteral("Z");
    QTest::newRow("empty") << QString() << QString();
    // ⑩ is a numbered symbol of row A2 and writes its whole number, so the code is D, 10, H.
    QTest::newRow("numbered symbol") << QStringLiteral("第⑩号") << QStringLiteral("D10H");
}

void TestPinyin::mnemonicCodes()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(MakeHlpCode(name), code);
}

void TestPinyin::numberedSymbolsRowA2_data()
{
    QTest::addColumn<QByteArray>("gbkHex");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("expected");
    // Each pair gives the first and last code of one run of numbered symbols in row A2, with the
    // number each one writes. The codes in the last two lines fall between runs and give nothing.
    const struct {
        const char* hex;
        const char* expected;
    } runs[] = {
        {"a2a1", "1"}, {"a2aa", "10"},  // ⅰ..ⅹ
        {"a2b1", "1"}, {"a2c4", "20"},  // ⒈..⒛
        {"a2c5", "1"}, {"a2d8", "20"},  // ⑴..⒇
        {"a2d9", "1"}, {"a2e2", "10"},  // ①..⑩
        {"a2e5", "1"}, {"a2ee", "10"},  // ㈠..㈩
        {"a2f1", "1"}, {"a2fc", "12"},  // Ⅰ..Ⅻ
        {"a2ab", ""},  {"a2b0", ""},  {"a2e3", ""}, {"a2e4", ""},
        {"a2ef", ""},  {"a2f0", ""},  {"a2fd", ""}, {"a2fe", ""},
    };
    for (const auto& run : runs)
        QTest::newRow(run.hex) << QByteArray(run.hex) << 0 << QString::fromLatin1(run.expected);
    // Each code is counted from the start of its run: a2b5 is the 5th after a2b1, and a2c6 is the
    // 2nd after a2c5. Likewise a2db, a2e7 and a2f3 are each the 3rd of their runs, which gives 5,
    // 2, 3, 3, 3.
    QTest::newRow("sequence") << QByteArray("a2b5a2c6a2dba2e7a2f3") << 0 << QStringLiteral("52333");
    // Codes of row A2 below a1 give nothing by default. kPinyinUnnumberedA2Mark turns them into
    // "?", kPinyinKeepAll alone still drops them, and a symbol that has a number ignores the mark.
    QTest::newRow("below a1 plain") << QByteArray("a240") << 0 << QString();
    QTest::newRow("below a1 marked") << QByteArray("a240") << kPinyinUnnumberedA2Mark
                                     << QStringLiteral("?");
    QTest::newRow("a0 marked") << QByteArray("a2a0") << kPinyinUnnumberedA2Mark
                               << QStringLiteral("?");
    QTest::newRow("below a1 keep all") << QByteArray("a240") << kPinyinKeepAll << QString();
    QTest::newRow("number with mark option") << QByteArray("a2e2") << kPinyinUnnumberedA2Mark
                                             << QStringLiteral("10");
}

void TestPinyin::numberedSymbolsRowA2()
{
    QFETCH(QByteArray, gbkHex);
    QFETCH(int, options);
    QFETCH(QString, expected);
    const QString text = FromGbkHex(gbkHex);
    // Checks that the decoded character re-encodes to the same bytes, so that a code GBK cannot
    // round-trip fails here rather than testing a different character.
    QCOMPARE(ToGbk(text).toHex(), gbkHex);  // the fixture really is that code
    QCOMPARE(GbkToPinyin(text, options, 255), expected);
}

void TestPinyin::fullWidthAsciiRowA3_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("expected");
    // Full-width letters and digits of row A3 become ASCII with their case kept, unlike Han
    // initials, and full-width symbols appear only under kPinyinKeepAll. The user-defined code
    // a340 gives nothing even then.
    QTest::newRow("case kept") << QStringLiteral("ＡｂＣ１ｚ９") << 0 << QStringLiteral("AbC1z9");
    QTest::newRow("symbols dropped") << QStringLiteral("（＃ａ＋１）") << 0 << QStringLiteral("a1");
    QTest::newRow("symbols kept") << QStringLiteral("（＃ａ＋１）") << kPinyinKeepAll
                                  << QStringLiteral("(#a+1)");
    QTest::newRow("user-defined code") << FromGbkHex("a340") << kPinyinKeepAll << QString();
}

void TestPinyin::fullWidthAsciiRowA3()
{
    QFETCH(QString, text);
    QFETCH(int, options);
    QFETCH(QString, expected);
    QCOMPARE(GbkToPinyin(text, options, 255), expected);
}

void TestPinyin::greekRowA6_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("expected");
    // Capital and small Greek letters give the same case-less Latin spelling, for example Θ gives
    // TH and Ψ gives PS, so one expected string serves both rows. kPinyinFullSyllables changes
    // nothing, and the row's other codes give nothing.
    const QString latin = QStringLiteral("ABGDEZETHIKLMNXOPRSTUPHKHPSO");
    QTest::newRow("capitals") << QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ") << 0 << latin;
    QTest::newRow("small letters") << QStringLiteral("αβγδεζηθικλμνξοπρστυφχψω") << 0 << latin;
    QTest::newRow("full syllables alike") << QStringLiteral("Θψ") << kPinyinFullSyllables
                                          << QStringLiteral("THPS");
    QTest::newRow("other codes of the row") << FromGbkHex("a6b9a6c0a6d9a6e0") << kPinyinKeepAll
                                            << QString();
}

void TestPinyin::greekRowA6()
{
    QFETCH(QString, text);
    QFETCH(int, options);
    QFETCH(QString, expected);
    QCOMPARE(GbkToPinyin(text, options, 255), expected);
}

void TestPinyin::fullSyllablesAndKeepAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("expected");
    // Under full syllables each reading is written whole, even at six letters. Keep-all adds
    // blanks and ASCII punctuation, with letters upper-cased, but still drops Chinese punctuation;
    // it writes "?" for a character outside GBK and keeps €.
    QTest::newRow("full") << QStringLiteral("计件工资") << kPinyinFullSyllables
                          << QStringLiteral("JIJIANGONGZI");
    QTest::newRow("six-letter syllables") << QStringLiteral("庄双创") << kPinyinFullSyllables
                                          << QStringLiteral("ZHUANGSHUANGCHUANG");
    QTest::newRow("full with digits") << QStringLiteral("张3b") << kPinyinFullSyllables
                                      << QStringLiteral("ZHANG3B");
    QTest::newRow("keep all") << QStringLiteral("张 三-a!") << kPinyinKeepAll
                              << QStringLiteral("Z S-A!");
    QTest::newRow("keep all, full") << QStringLiteral("张 三-a!")
                                    << (kPinyinFullSyllables | kPinyinKeepAll)
                                    << QStringLiteral("ZHANG SAN-A!");
    QTest::newRow("keep all drops symbol rows") << QStringLiteral("张。三、") << kPinyinKeepAll
                                                << QStringLiteral("ZS");
    QTest::newRow("keep all, outside GBK") << QStringLiteral("😀€") << kPinyinKeepAll
                                           << QStringLiteral("?€");
}

void TestPinyin::fullSyllablesAndKeepAll()
{
    QFETCH(QString, text);
    QFETCH(int, options);
    QFETCH(QString, expected);
    QCOMPARE(GbkToPinyin(text, options, 255), expected);
}

void TestPinyin::negativeOptionsGiveNothing()
{
    // Every negative value gives an empty result, INT_MIN included, whatever the text.
    for (int options : {-1, -2, -4, -7, INT_MIN})
        QCOMPARE(GbkToPinyin(QStringLiteral("计件abc"), options, 255), QString());
}

void TestPinyin::cutToMaxLen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<QString>("expected");
    // The result is cut at maxLen characters, even in the middle of a syllable or a number. For
    // example 计件 in full is JIJIAN, which is cut at 3 to JIJ, and ⑩ writes 10, which is cut at 1
    // to 1. A cap of zero or below gives an empty string.
    QTest::newRow("ASCII over 255") << QString(300, QLatin1Char('a')) << 2 << 255
                                    << QString(255, QLatin1Char('A'));
    QTest::newRow("Han over 255") << QString(300, QChar(u'张')) << 2 << 255
                                  << QString(255, QLatin1Char('Z'));
    QTest::newRow("exactly 255") << QString(255, QChar(u'张')) << 2 << 255
                                 << QString(255, QLatin1Char('Z'));
    QTest::newRow("inside a syllable") << QStringLiteral("计件") << kPinyinFullSyllables << 3
                                       << QStringLiteral("JIJ");
    QTest::newRow("inside a number") << QStringLiteral("⑩") << 0 << 1 << QStringLiteral("1");
    QTest::newRow("zero") << QStringLiteral("计件") << 0 << 0 << QString();
    QTest::newRow("negative") << QStringLiteral("计件") << 0 << -1 << QString();
}

void TestPinyin::cutToMaxLen()
{
    QFETCH(QString, text);
    QFETCH(int, options);
    QFETCH(int, maxLen);
    QFETCH(QString, expected);
    QCOMPARE(GbkToPinyin(text, options, maxLen), expected);
}

void TestPinyin::syllableList()
{
    // The list holds 405 syllables: 393 standard ones ending at zuo, one entry set apart at index
    // 393 (number 394), and eleven extras after it.
    QCOMPARE(kPinyinSyllables.size(), std::size_t(405));
    QCOMPARE(kStandardSyllableCount, std::size_t(393));
    QCOMPARE(kPinyinSyllables.front(), std::string_view("a"));
    QCOMPARE(kPinyinSyllables[392], std::string_view("zuo"));
    QCOMPARE(SyllableNumber(""), 394);
    const std::string_view tail[] = {"ei", "m", "n", "dia", "cen", "nou", "jv", "qv", "xv", "lv", "nv"};
    QVERIFY(std::equal(std::begin(tail), std::end(tail), kPinyinSyllables.begin() + 394,
                       kPinyinSyllables.end()));
    // The standard part uses only letters a to z, never v, and shares no entry with the extras, so
    // every number names exactly one spelling.
    for (std::size_t i = 0; i < kStandardSyllableCount; ++i) {
        const std::string_view s = kPinyinSyllables[i];
        QVERIFY2(s.find('v') == std::string_view::npos, s.data());
        QVERIFY2(std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; }),
                 s.data());
        QVERIFY2(std::find(std::begin(tail), std::end(tail), s) == std::end(tail), s.data());
    }
}

void TestPinyin::readingTable()
{
    // The table covers every double-byte GBK code: 126 lead bytes (0x81..0xFE) by 191 trail bytes
    // (0x40..0xFE), which is 24066. For example B0A1 is at 47 × 191 + 97 = 9074, and a byte of
    // 0xFF gives -1.
    QCOMPARE(std::size(kPinyinReadings), std::size_t(24066));
    QCOMPARE(PinyinTableIndex(0x81, 0x40), 0);
    QCOMPARE(PinyinTableIndex(0xFE, 0xFE), 24065);
    QCOMPARE(PinyinTableIndex(0xB0, 0xA1), (0xB0 - 0x81) * 191 + (0xA1 - 0x40));
    QCOMPARE(PinyinTableIndex(0x81, 0xFF), -1);
    QCOMPARE(PinyinTableIndex(0xFF, 0x40), -1);
    QCOMPARE(ToGbk(QStringLiteral("啊")).toHex(), QByteArray("b0a1"));
    QCOMPARE(int(ReadingAt(0xB0, 0xA1)), SyllableNumber("a"));

    // Every entry is 0 or a valid syllable number, never the set-apart number 394, and more than
    // 20000 codes have a reading.
    int filled = 0;
    for (unsigned short n : kPinyinReadings) {
        QVERIFY(n <= kPinyinSyllables.size());
        QVERIFY(n != 394);
        filled += n != 0;
    }
    QVERIFY2(filled > 20000, qPrintable(QString::number(filled)));

    // Symbol rows A1 to A9 carry no reading in the table at all, so the letters and numbers
    // checked above for rows A2, A3 and A6 do not come from it.
    for (int lead = 0xA1; lead <= 0xA9; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            QVERIFY2(ReadingAt(lead, trail) == 0, qPrintable(QString::number(lead * 256 + trail, 16)));

    // Every GB2312 character has a reading; those read lüe/nüe, which the list lacks, keep their
    // initial through lv/nv.
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        // Walks the GB2312 Han area, leads B0..F7 with trails A1..FE, where every code must have a
        // reading.
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail > 0xF9)
                break;  // the end of level 1 is unassigned
            const QString character = FromGbkHex(QByteArray::number(lead * 256 + trail, 16));
            QVERIFY2(ReadingAt(lead, trail) != 0, qPrintable(character));
        }
    }
    // The options value 1 gives LVNV here, and MakeHlpCode gives L for 略, so both forms keep that
    // initial.
    QCOMPARE(GbkToPinyin(QStringLiteral("略虐"), 1, 255), QStringLiteral("LVNV"));
    QCOMPARE(MakeHlpCode(QStringLiteral("李略")), QStringLiteral("LL"));
}

QTEST_GUILESS_MAIN(TestPinyin)
// Every character of the basic plane alone, and texts mixing them with characters beyond it and
// with unpaired surrogates: the same codes as the converter's bytes give, with every option.
void TestPinyin::sameAsThroughTheConverter()
{
    // Tests each of the 63488 non-surrogate characters of the basic plane alone, with no options
    // and with all three bits; the mixed texts then try every combination of options from 0 to
    // allOptions.
    const int allOptions = kPinyinFullSyllables | kPinyinUnnumberedA2Mark | kPinyinKeepAll;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        // A single surrogate is not a whole character on its own; the third mixed text covers an
        // unpaired one inside text.
        const QString one{QChar(char16_t(c))};
        for (const int options : {0, allOptions})
            if (GbkToPinyin(one, options, 255) != GbkToPinyinThroughConverter(one, options, 255))
                QFAIL(qPrintable(QStringLiteral("U+%1, options %2: %3 against %4")
                                     .arg(uint(c), 4, 16, QLatin1Char('0'))
                                     .arg(options)
                                     .arg(GbkToPinyin(one, options, 255), GbkToPinyinThroughConverter(one, options, 255))));
    }
    // The texts mix a name with blanks, punctuation and symbols, a character beyond the basic
    // plane, an unpaired high surrogate and an empty string.
    const QString texts[] = {
        QStringLiteral("王小明 A-1 ①€"),
        QStringLiteral("张") + QString::fromUcs4(U"\U00020000") + QStringLiteral("三"),
        QStringLiteral("李") + QChar(char16_t(0xD800)) + QStringLiteral("四"),
        QString(),
    };
    for (const QString& text : texts)
        for (int options = 0; options <= allOptions; ++options)
            QCOMPARE(GbkToPinyin(text, options, 255), GbkToPinyinThroughConverter(text, options, 255));
}

#include "tst_pinyin.moc"
