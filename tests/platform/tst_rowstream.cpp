/*
 * Tests how arrays pass between the program and the database server. ServerArrayValues parses the
 * server's array text into QVariants, reading numbers as doubles when asked to, and refuses
 * malformed text with an AppError carrying a fixed message. ServerArrayLiteral writes the literal
 * that a server round trip reads back. The shown helpers print values so that NULL, empty text and
 * exact doubles can be told apart. A last test checks that ScanKeys sees bound values just as the
 * server did when Query bound them.
 */
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/KeyScan.h"
#include "platform/RowStream.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// A value as a test reads it: NULL apart from an empty text, numbers exactly.
QString shown(const QVariant& v)
{
    // Invalid and null variants both print as <null>, so "t:" alone means an empty text. A double
    // prints with 17 significant digits, so 0.1 shows as 0.10000000000000001 and any change in its
    // bits shows.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::Double)
        return QStringLiteral("d:") + QString::number(v.toDouble(), 'g', 17);
    return QStringLiteral("t:") + v.toString();
}

QStringList shownAll(const std::vector<QVariant>& values)
{
    QStringList out;
    for (const QVariant& v : values)
        out << shown(v);
    return out;
}

} // namespace

class TestRowStream : public QObject {
    Q_OBJECT
private slots:
    void serverArraysAreRead_data();
    void serverArraysAreRead();
    void malformedArraysAreRefused();
    void arraysTravelToTheServerAndBack();
    void keysAreFoundWithValuesBoundAsQueryBindsThem();
};

void TestRowStream::serverArraysAreRead_data()
{
    QTest::addColumn<QString>("literal");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<QStringList>("values");
    // An empty string, which is what array_agg over no rows comes back as, reads the same as {},
    // giving no values.
    QTest::newRow("no rows (array_agg of nothing)") << QString() << true << QStringList();
    QTest::newRow("empty array") << QStringLiteral("{}") << false << QStringList();
    QTest::newRow("numbers exactly, NULL apart")
        << QStringLiteral("{1.5,NULL,-0.01,0.1,1e+20,123456789.12}") << true
        << QStringList{"d:1.5", "<null>", "d:-0.01", "d:0.10000000000000001", "d:1e+20", "d:123456789.12"};
    QTest::newRow("the server's words for infinity")
        << QStringLiteral("{Infinity,-Infinity}") << true << QStringList{"d:inf", "d:-inf"};
    // Quoted elements may hold blanks, commas and braces, and a backslash escapes a quote or a
    // backslash. An unquoted NULL is null, while a quoted "NULL" is the text.
    QTest::newRow("texts: quoted, escaped, the word NULL, empty")
        << QStringLiteral("{abc,\"a b\",\"\",NULL,\"NULL\",\"x\\\"y\",\"a\\\\b\",\"{,}\",张三}") << false
        << QStringList{"t:abc", "t:a b", "t:", "<null>", "t:NULL", "t:x\"y", "t:a\\b", "t:{,}", "t:张三"};
    QTest::newRow("one element") << QStringLiteral("{P01}") << false << QStringList{"t:P01"};
}

void TestRowStream::serverArraysAreRead()
{
    QFETCH(QString, literal);
    QFETCH(bool, numeric);
    QFETCH(QStringList, values);
    QCOMPARE(shownAll(ServerArrayValues(literal, numeric)), values);
}

void TestRowStream::malformedArraysAreRefused()
{
    // Covers missing or unclosed braces, empty elements, an unterminated quote, text after a
    // closing quote, and words or garbage where numbers are expected. Any other exception
    // propagates and fails the test, and an AppError with other text leaves refused false.
    const std::vector<std::pair<QString, bool>> cases{
        {QStringLiteral("1,2"), true},         {QStringLiteral("{1,2"), true},    {QStringLiteral("{1,,2}"), true},
        {QStringLiteral("{1,}"), true},        {QStringLiteral("{\"ab}"), false}, {QStringLiteral("{\"a\"b}"), false},
        {QStringLiteral("{1.5x}"), true},      {QStringLiteral("{abc}"), true},   {QStringLiteral("{"), false},
    };
    for (const auto& [literal, numeric] : cases) {
        bool refused = false;
        try {
            ServerArrayValues(literal, numeric);
        } catch (const AppError& e) {
            refused = e.text() == QStringLiteral("数据库服务器返回的数组格式不正确");
        }
        QVERIFY2(refused, qPrintable(literal));
    }
}

// What ServerArrayLiteral writes, the server unnests and aggregates again, and ServerArrayValues
// reads back unchanged: texts with every character the array syntax uses, NULL and the word
// NULL, numbers to the last bit.
void TestRowStream::arraysTravelToTheServerAndBack()
{
    if (!TestOnServer())
        QSKIP("needs a PostgreSQL server (TQSL_TEST_PG)");
    TestDb db;
    const std::vector<QVariant> texts{QStringLiteral("a b"), QStringLiteral(""), QVariant(QMetaType::fromType<QString>()),
                                      QStringLiteral("NULL"), QStringLiteral("x\"y\\z"), QStringLiteral("{,}"),
                                      QStringLiteral(" 前后 "), QStringLiteral("P01")};
    const std::vector<QVariant> numbers{1.5, QVariant(QMetaType::fromType<double>()), 0.1 + 0.2, -1234567.89,
                                        std::numeric_limits<double>::max(), 2.5e-10, 0.0};
    for (const auto& [values, type] : {std::pair{texts, QStringLiteral("text")}, std::pair{numbers, QStringLiteral("float8")}}) {
        // WITH ORDINALITY numbers each element, and array_agg orders by that number, so the array
        // comes back in the order it was sent. The positional ? receives the literal, cast to
        // text[] or float8[].
        Query q(QStringLiteral("select array_agg(v order by n) from unnest(?::%1[]) with ordinality as u(v, n)").arg(type));
        q.raw().bindValue(0, ServerArrayLiteral(values, 1, 0));
        q.exec();
        QVERIFY(q.next());
        // Only the float8 round trip is read back as numbers; the expected side goes through
        // shownAll too, so a null text must stay null and a double must keep every bit.
        QCOMPARE(shownAll(ServerArrayValues(q.value(0).toString(), type == QLatin1String("float8"))), shownAll(values));
    }
}

// A list's keys, read beneath the driver on the file, are found with the values bound as Query
// binds them for the list's rows: a null text as '' (nothing typed), no value as NULL.
void TestRowStream::keysAreFoundWithValuesBoundAsQueryBindsThem()
{
    TestDb db;
    // Each column probes one bind: :a for NULL, :b coalesced to N, and :c compared with the empty
    // text. The where clause needs the X1 row inserted next, so exactly one row comes back.
    const QString sql = QStringLiteral("select 1, cast(:a as text) is null, coalesce(cast(:b as text), 'N'), cast(:c as text) = ''"
                                       " from person where psno = 'X1'");
    Db::Exec(QStringLiteral("insert into person (psno, psname) values ('X1', 'x')"));
    const std::vector<std::pair<QString, QVariant>> values{{QStringLiteral("null text"), QVariant(QString())},
                                                           {QStringLiteral("empty text"), QVariant(QStringLiteral(""))},
                                                           {QStringLiteral("no value"), QVariant()},
                                                           {QStringLiteral("number"), QVariant(5)}};
    for (const auto& [what, value] : values) {
        Query q(sql);
        q.bind(QStringLiteral(":a"), value).bind(QStringLiteral(":b"), value).bind(QStringLiteral(":c"), value).exec();
        QVERIFY(q.next());
        // The driver lambda prints what the server returned, and shown prints what ScanKeys saw,
        // and the two are compared case-insensitively.
        const auto driver = [&](int c) { return q.value(c).isNull() ? QStringLiteral("<null>") : q.value(c).toString(); };
        const auto shown = [](const QVariant& v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); };
        const std::vector<std::pair<QString, QVariant>> binds{
            {QStringLiteral(":a"), value}, {QStringLiteral(":b"), value}, {QStringLiteral(":c"), value}};
        // With one matching row, ScanKeys must find one key. Query columns 1 to 3 correspond to
        // values indices 0 to 2, and index [0] is that key's entry.
        const KeyScan keys = ScanKeys(sql, binds);
        QCOMPARE(keys.keys.size(), size_t(1));
        for (int c = 1; c < 4; ++c) {
            QVERIFY2(shown(keys.values[size_t(c - 1)][0]).toLower() == driver(c).toLower(), qPrintable(what));
        }
    }
}

QTEST_GUILESS_MAIN(TestRowStream)
#include "tst_rowstream.moc"
