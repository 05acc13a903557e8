#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/ConfigFile.h"
#include "platform/Numbers.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

QString exact(double v) { return QString::number(v, 'g', 17) + (std::signbit(v) ? " (negative)" : ""); }

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString thrownText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& e) {
        return e.text();
    }
    return QString();
}

} // namespace

class TstMyFun : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundDecimals_data();
    void roundDecimals();
    void roundDecimalsIgnoresLocale();
    void roundDecimalsAgreesWithText();

    void strToIntOrZero_data();
    void strToIntOrZero();
    void strToFloatOrZero_data();
    void strToFloatOrZero();
    void variantConversions();
    void floatToVarNull();

    void zeroPadInt_data();
    void zeroPadInt();

    void configMissingGivesDefaults();
    void configRoundTrip_data();
    void configRoundTrip();
    void configIntRoundTripAndBadText();
    void configGarbageFile();
    void configWriteFailureThrows();
    void configWriteFailureKeepsOldValue();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString configPath() const { return dir_->filePath("config.ini"); }
};

void TstMyFun::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    SetAppDirOverride(dir_->path());
}

void TstMyFun::cleanup()
{
    QLocale::setDefault(QLocale::c());
    SetAppDirOverride(QString());
    dir_.reset();
}

void TstMyFun::roundDecimals_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");

    QTest::newRow("2.5 to 0") << 2.5 << 0 << 3.0;
    QTest::newRow("-2.5 to 0") << -2.5 << 0 << -3.0;
    QTest::newRow("0.125 to 2") << 0.125 << 2 << 0.13;
    QTest::newRow("-0.125 to 2") << -0.125 << 2 << -0.13;
    // Stored just below the tie: 1.00499999999999989..., 2.67499999999999982..., 0.284999999999999976...
    QTest::newRow("1.005 to 2") << 1.005 << 2 << 1.0;
    QTest::newRow("1.0049999999999999 to 2") << 1.0049999999999999 << 2 << 1.0;
    QTest::newRow("2.675 to 2") << 2.675 << 2 << 2.67;
    QTest::newRow("0.285 to 2") << 0.285 << 2 << 0.28;
    QTest::newRow("9.995 to 2") << 9.995 << 2 << 9.99;
    // Stored 1234567.89500000001862...: above the tie.
    QTest::newRow("1234567.895 to 2") << 1234567.895 << 2 << 1234567.9;
    // Stored 1000.00499999999999545...: only the cut to 18 digits (1000.00500000000000) lifts it.
    QTest::newRow("1000.005 to 2") << 1000.005 << 2 << 1000.01;
    QTest::newRow("-1000.005 to 2") << -1000.005 << 2 << -1000.01;
    QTest::newRow("1000.255 to 2") << 1000.255 << 2 << 1000.26;
    QTest::newRow("0.49999999999999994 to 0") << 0.49999999999999994 << 0 << 0.0;
    QTest::newRow("123.456 to 0") << 123.456 << 0 << 123.0;
    QTest::newRow("carry 99.995 to 2") << 99.995 << 2 << 100.0;
    QTest::newRow("carry 999.9999 to 2") << 999.9999 << 2 << 1000.0;
    QTest::newRow("first digit decides 0.0005 to 3") << 0.0005 << 3 << 0.001;
    QTest::newRow("below first digit 0.0004 to 2") << 0.0004 << 2 << 0.0;
    QTest::newRow("10 decimals up") << 5e-11 << 10 << 1e-10;
    QTest::newRow("10 decimals down") << 4.9e-11 << 10 << 0.0;
    QTest::newRow("10 decimals") << 1.23456789012345e-5 << 10 << 1.23457e-5;
    QTest::newRow("negative to zero") << -0.004 << 2 << 0.0;
    QTest::newRow("negative zero") << -0.0 << 2 << 0.0;
    QTest::newRow("zero") << 0.0 << 0 << 0.0;
    QTest::newRow("1e17 + 16 keeps all") << 1e17 + 16 << 2 << 1e17 + 16;
    QTest::newRow("1.5e20") << 1.5e20 << 3 << 1.5e20;
    QTest::newRow("large with fraction") << 12345678901.23456 << 3 << 12345678901.235;
    QTest::newRow("sum artefact") << 0.1 + 0.2 << 2 << 0.3;
    QTest::newRow("negative decimals as 0") << 2.5 << -1 << 3.0;
}

void TstMyFun::roundDecimals()
{
    QFETCH(double, x);
    QFETCH(int, decimals);
    QFETCH(double, expected);

    const double actual = RoundDecimals(x, decimals);
    QVERIFY2(actual == expected && std::signbit(actual) == std::signbit(expected),
             qPrintable(exact(actual) + " != " + exact(expected)));
}

void TstMyFun::roundDecimalsIgnoresLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(RoundDecimals(0.125, 2), 0.13);
    QCOMPARE(RoundDecimals(1000.005, 2), 1000.01);
    QVERIFY(std::isnan(RoundDecimals(std::numeric_limits<double>::quiet_NaN(), 2)));
    QCOMPARE(RoundDecimals(-std::numeric_limits<double>::infinity(), 2), -std::numeric_limits<double>::infinity());
}

// The integer rounding against the text rounding it replaces, bit for bit, over every thousandth
// in a range, the doubles either side of each half, large values with binary fractions (whose
// decimal expansion ties at the 18th digit) and random doubles of every magnitude.
void TstMyFun::roundDecimalsAgreesWithText()
{
    std::vector<double> values;
    for (int k = -50000; k <= 50000; ++k)
        values.push_back(k / 1000.0);
    for (int k = 0; k < 20000; ++k) {
        const double half = (k + 0.5) / 100.0;
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e300));
        values.push_back(-half);
    }
    std::mt19937_64 random(20260313);
    for (int k = 0; k < 20000; ++k) {
        const auto whole = double(random() % (1ULL << 47));
        values.push_back(whole + double(random() % 16) / 16.0);
        values.push_back(-(whole / 1024 + double(random() % 128) / 128.0));
    }
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> power(-16, 18);
    for (int k = 0; k < 50000; ++k)
        values.push_back(unit(random) * std::pow(10.0, power(random)));
    for (int k = 0; k < 20000; ++k) {
        const std::uint64_t bits = random();
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }

    int mismatches = 0;
    QString first;
    for (const double x : values) {
        for (int decimals = 0; decimals <= 6; ++decimals) {
            const double actual = RoundDecimals(x, decimals);
            const double expected = RoundDecimalsThroughText(x, decimals);
            const bool same = (std::isnan(actual) && std::isnan(expected))
                              || (actual == expected && std::signbit(actual) == std::signbit(expected));
            if (!same && mismatches++ == 0)
                first = exact(x) + " to " + QString::number(decimals) + ": " + exact(actual) + " != " + exact(expected);
        }
    }
    QVERIFY2(mismatches == 0, qPrintable(QString::number(mismatches) + " differ, first " + first));
}

void TstMyFun::strToIntOrZero_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("blanks") << "   " << 0 << "";
    QTest::newRow("tabs and ideographic space") << QString("\t\n\u3000") << 0 << "";
    QTest::newRow("padded") << " 42 " << 42 << "";
    QTest::newRow("negative") << "-7" << -7 << "";
    QTest::newRow("plus") << "+5" << 5 << "";
    QTest::newRow("leading zeros") << "007" << 7 << "";
    QTest::newRow("max") << "2147483647" << INT_MAX << "";
    QTest::newRow("min") << "-2147483648" << INT_MIN << "";
    QTest::newRow("12a") << "12a" << 0 << "'12a' 不是有效的整数";
    QTest::newRow("padded 12a") << " 12a " << 0 << "'12a' 不是有效的整数";
    QTest::newRow("over max") << "2147483648" << 0 << "'2147483648' 不是有效的整数";
    QTest::newRow("under min") << "-2147483649" << 0 << "'-2147483649' 不是有效的整数";
    QTest::newRow("beyond 64 bits") << "99999999999999999999999" << 0 << "'99999999999999999999999' 不是有效的整数";
    QTest::newRow("decimal") << "1.5" << 0 << "'1.5' 不是有效的整数";
    QTest::newRow("hex") << "0x1F" << 0 << "'0x1F' 不是有效的整数";
    QTest::newRow("inner blank") << "1 2" << 0 << "'1 2' 不是有效的整数";
    QTest::newRow("sign only") << "-" << 0 << "'-' 不是有效的整数";
    QTest::newRow("full-width digits") << QString("１２") << 0 << QString("'１２' 不是有效的整数");
}

void TstMyFun::strToIntOrZero()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QFETCH(QString, error);

    if (error.isEmpty())
        QCOMPARE(StrToIntOrZero(text), expected);
    else
        QCOMPARE(thrownText([&] { StrToIntOrZero(text); }), error);
}

void TstMyFun::strToFloatOrZero_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("valid");

    QTest::newRow("blank") << " " << 0.0 << true;
    QTest::newRow("1.5") << "1.5" << 1.5 << true;
    QTest::newRow("padded negative") << " -2.25 " << -2.25 << true;
    QTest::newRow("plus integer") << "+3" << 3.0 << true;
    QTest::newRow("leading point") << ".5" << 0.5 << true;
    QTest::newRow("trailing point") << "5." << 5.0 << true;
    QTest::newRow("exponent") << "1.5E-2" << 0.015 << true;
    QTest::newRow("exponent plus") << "2e+3" << 2000.0 << true;
    QTest::newRow("0.1") << "0.1" << 0.1 << true;
    QTest::newRow("comma") << "1,5" << 0.0 << false;
    QTest::newRow("thousands") << "1,000.5" << 0.0 << false;
    QTest::newRow("nan") << "nan" << 0.0 << false;
    QTest::newRow("inf") << "inf" << 0.0 << false;
    QTest::newRow("hex") << "0x1p3" << 0.0 << false;
    QTest::newRow("two points") << "1.2.3" << 0.0 << false;
    QTest::newRow("point only") << "." << 0.0 << false;
    QTest::newRow("exponent only") << "e5" << 0.0 << false;
    QTest::newRow("bare exponent") << "1e" << 0.0 << false;
    QTest::newRow("signed bare exponent") << "1e+" << 0.0 << false;
    QTest::newRow("double sign") << "--1" << 0.0 << false;
    QTest::newRow("overflow") << "1e999" << 0.0 << false;
}

void TstMyFun::strToFloatOrZero()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(bool, valid);

    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        if (valid) {
            QCOMPARE(StrToFloatOrZero(text), expected);
        } else {
            QCOMPARE(thrownText([&] { StrToFloatOrZero(text); }),
                     QStringLiteral("'%1' 不是有效的数值").arg(text.trimmed()));
        }
    }
}

void TstMyFun::variantConversions()
{
    // A NULL column arrives as a typed variant without a value.
    const QVariant sqlNull(QMetaType::fromType<int>());
    QCOMPARE(VarToIntOrZero(QVariant()), 0);
    QCOMPARE(VarToIntOrZero(sqlNull), 0);
    QCOMPARE(VarToIntOrZero(QVariant(QString())), 0);
    QCOMPARE(VarToIntOrZero(QVariant(" 12 ")), 12);
    QCOMPARE(VarToIntOrZero(QVariant(qlonglong(-5))), -5);
    QCOMPARE(VarToIntOrZero(QVariant(3.0)), 3);
    QCOMPARE(VarToIntOrZero(QVariant(2.5)), 3);
    QCOMPARE(VarToIntOrZero(QVariant(-2.5)), -3);
    QCOMPARE(VarToIntOrZero(QVariant(true)), 1);
    QCOMPARE(thrownText([] { VarToIntOrZero(QVariant("abc")); }), QStringLiteral("'abc' 不是有效的整数"));
    QVERIFY_THROWS_EXCEPTION(AppError, VarToIntOrZero(QVariant(1e10)));
    QVERIFY_THROWS_EXCEPTION(AppError, VarToIntOrZero(QVariant(std::numeric_limits<double>::quiet_NaN())));
    QVERIFY_THROWS_EXCEPTION(AppError, VarToIntOrZero(QVariant(std::numeric_limits<qulonglong>::max())));
    QVERIFY_THROWS_EXCEPTION(AppError, VarToIntOrZero(QVariant(QDate(2024, 1, 1))));

    QCOMPARE(VarToFloatOrZero(QVariant()), 0.0);
    QCOMPARE(VarToFloatOrZero(QVariant(QMetaType::fromType<double>())), 0.0);
    QCOMPARE(VarToFloatOrZero(QVariant("")), 0.0);
    QCOMPARE(VarToFloatOrZero(QVariant("1.25")), 1.25);
    QCOMPARE(VarToFloatOrZero(QVariant(7)), 7.0);
    QCOMPARE(VarToFloatOrZero(QVariant(0.3)), 0.3);
    QCOMPARE(thrownText([] { VarToFloatOrZero(QVariant("1,5")); }), QStringLiteral("'1,5' 不是有效的数值"));
    QVERIFY_THROWS_EXCEPTION(AppError, VarToFloatOrZero(QVariant(QDate(2024, 1, 1))));
}

void TstMyFun::floatToVarNull()
{
    QVERIFY(!FloatToVarNull(0.0).isValid());
    QVERIFY(!FloatToVarNull(-0.0).isValid());
    const QVariant v = FloatToVarNull(-1.5);
    QCOMPARE(v.typeId(), int(QMetaType::Double));
    QCOMPARE(v.toDouble(), -1.5);
    QCOMPARE(VarToFloatOrZero(FloatToVarNull(0.0)), 0.0);
}

void TstMyFun::zeroPadInt_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    QTest::newRow("7,3") << 7 << 3 << "007";
    QTest::newRow("1234,3") << 1234 << 3 << "1234";
    QTest::newRow("exact width") << 123 << 3 << "123";
    QTest::newRow("zero") << 0 << 4 << "0000";
    QTest::newRow("width 0") << 5 << 0 << "5";
    QTest::newRow("negative width") << 5 << -2 << "5";
    QTest::newRow("negative, sign first") << -7 << 3 << "-07";
    QTest::newRow("negative, too long") << -1234 << 3 << "-1234";
    QTest::newRow("INT_MIN") << INT_MIN << 12 << "-02147483648";
}

void TstMyFun::zeroPadInt()
{
    QFETCH(int, n);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(ZeroPadInt(n, width), expected);
}

void TstMyFun::configMissingGivesDefaults()
{
    QCOMPARE(ReadConfigString("Login", "OperNo", "默认"), QStringLiteral("默认"));
    QCOMPARE(ReadConfigInt("System", "GroupIndex", 1), 1);
    QVERIFY(!QFile::exists(configPath()));

    WriteConfigInt("System", "GroupIndex", 3);
    QCOMPARE(ReadConfigString("Login", "OperNo", "x"), QStringLiteral("x"));
    QCOMPARE(ReadConfigInt("System", "Port", 8098), 8098);
}

void TstMyFun::configRoundTrip_data()
{
    QTest::addColumn<QString>("value");

    QTest::newRow("chinese") << QString("张三");
    QTest::newRow("code") << QString("001");
    QTest::newRow("commas") << QString("甲,乙, 丙");
    QTest::newRow("outer blanks") << QString("  两边空格 ");
    QTest::newRow("quotes and semicolon") << QString("a \"b\"; c=d");
    QTest::newRow("url") << QString("http://127.0.0.1:8098/bin");
    QTest::newRow("empty") << QString("");
}

void TstMyFun::configRoundTrip()
{
    QFETCH(QString, value);

    WriteConfigInt("System", "GroupIndex", 2);
    WriteConfigString("Login", "OperNo", "先写的值");
    WriteConfigString("Login", "OperNo", value);
    QCOMPARE(ReadConfigString("Login", "OperNo", "默认"), value);
    QCOMPARE(ReadConfigInt("System", "GroupIndex", 1), 2);

    // The file is UTF-8 text that people can read and edit.
    const QByteArray bytes = readFile(configPath());
    QVERIFY(bytes.contains("[Login]"));
    if (value == QStringLiteral("张三"))
        QVERIFY(bytes.contains("OperNo=" + value.toUtf8()));
}

void TstMyFun::configIntRoundTripAndBadText()
{
    WriteConfigInt("System", "Port", -8098);
    QCOMPARE(ReadConfigInt("System", "Port", 1), -8098);
    WriteConfigInt("System", "Port", INT_MAX);
    QCOMPARE(ReadConfigInt("System", "Port", 1), INT_MAX);
    QCOMPARE(ReadConfigString("System", "Port", ""), QString::number(INT_MAX));

    writeFile(configPath(),
              "[System]\nGroupIndex=abc\nPort=12a\nA=1.5\nB=99999999999\nC=\nD= 7 \nE=0x10\n"
              "[Login]\nOperNo=张三\n");
    QCOMPARE(ReadConfigInt("System", "GroupIndex", 1), 1);
    QCOMPARE(ReadConfigInt("System", "Port", 8098), 8098);
    QCOMPARE(ReadConfigInt("System", "A", 4), 4);
    QCOMPARE(ReadConfigInt("System", "B", 4), 4);
    QCOMPARE(ReadConfigInt("System", "C", 4), 4);
    QCOMPARE(ReadConfigInt("System", "D", 4), 7);
    QCOMPARE(ReadConfigInt("System", "E", 4), 4);
    QCOMPARE(ReadConfigString("Login", "OperNo", ""), QStringLiteral("张三"));
}

void TstMyFun::configGarbageFile()
{
    static const char raw[] = "\xff\xfe\x00\x01junk\n[System\nGroupIndex\n=oops\n[[]]\n"
                              "\\\\\\\nOperNo=@Variant(\\0\\0\\0\\x7f)\nPort=\"unterminated\n";
    const QByteArray garbage = QByteArray(raw, sizeof raw - 1) + QByteArray(200, '\x80');
    writeFile(configPath(), garbage);

    QCOMPARE(ReadConfigInt("System", "GroupIndex", 1), 1);
    QCOMPARE(ReadConfigInt("System", "Port", 8098), 8098);
    QCOMPARE(ReadConfigString("Login", "OperNo", "默认"), QStringLiteral("默认"));

    // Writing replaces what cannot be read, and the value is really saved.
    WriteConfigInt("System", "GroupIndex", 4);
    QCOMPARE(ReadConfigInt("System", "GroupIndex", 1), 4);
    QVERIFY(readFile(configPath()).contains("GroupIndex=4"));
}

void TstMyFun::configWriteFailureThrows()
{
    // A folder in place of the file: nobody, not even root, can write it.
    QVERIFY(QDir(dir_->path()).mkdir("config.ini"));
    const QString expected = QStringLiteral("无法写入配置文件 ") + QDir::toNativeSeparators(configPath());
    QCOMPARE(thrownText([] { WriteConfigString("Login", "OperNo", "张三"); }), expected);
    QCOMPARE(thrownText([] { WriteConfigInt("System", "GroupIndex", 2); }), expected);
    QCOMPARE(ReadConfigString("Login", "OperNo", "默认"), QStringLiteral("默认"));

    // A program folder that cannot exist because a file stands in its path.
    writeFile(dir_->filePath("plain"), "x");
    SetAppDirOverride(dir_->filePath("plain/sub"));
    QVERIFY(thrownText([] { WriteConfigInt("System", "GroupIndex", 2); }).startsWith("无法写入配置文件 "));
}

void TstMyFun::configWriteFailureKeepsOldValue()
{
    WriteConfigInt("System", "GroupIndex", 2);
    WriteConfigString("Login", "OperNo", "张三");
    if (geteuid() == 0)
        QSKIP("root writes into read-only folders");

    QFile::Permissions before = QFile::permissions(dir_->path());
    QVERIFY(QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::ExeOwner));
    const QString error = thrownText([] { WriteConfigInt("System", "GroupIndex", 5); });
    const QString error2 = thrownText([] { WriteConfigString("System", "URL", "新地址"); });
    const int groupIndex = ReadConfigInt("System", "GroupIndex", 1);
    const QString url = ReadConfigString("System", "URL", "默认");
    QFile::setPermissions(dir_->path(), before);

    QVERIFY(error.startsWith("无法写入配置文件 "));
    QVERIFY(error2.startsWith("无法写入配置文件 "));
    // The failed writes must not show up in later reads of this run.
    QCOMPARE(groupIndex, 2);
    QCOMPARE(url, QStringLiteral("默认"));
    QCOMPARE(ReadConfigString("Login", "OperNo", ""), QStringLiteral("张三"));
}

QTEST_GUILESS_MAIN(TstMyFun)
#include "tst_myfun.moc"
