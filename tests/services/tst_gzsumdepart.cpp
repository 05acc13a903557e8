// The department summary of a month's wages: every level of a two-level tree against sums worked
// out here, the employee level, departments without anyone, and codes that LIKE would misread.
#include "TestDb.h"

#include "platform/Database.h"
#include "services/GzSumDepart.h"
#include "services/Gzdata.h"
#include "services/Gzxm.h"

#include <QtTest>

#include <cmath>
#include <map>

namespace {

struct Wage {
    const char* psno;
    const char* bmno;
    double f01;
    const char* f02;
    double f03;
};

// 01 生产部 with 0101 裁剪组 and 0102 缝纫组, and 02 后勤部 with nobody. P01 is filed under 01
// itself, P02 under 0101, P03 under 0102 and has left since the month was made.
const Wage kWages[] = {
    {"P01", "01", 1000.10, "甲", 1234.57},
    {"P02", "0101", 2000.20, "乙", 0.10},
    {"P03", "0102", 0.70, "丙", 0.20},
};

TQryRep level(const QString& pno, int month = 5)
{
    TQryRep q;
    q.xyear = 2019;
    q.xmonth = month;
    q.bmno_pno = pno;
    return q;
}

void workshop()
{
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '生产部', '', 1), "
                            "('0101', '裁剪组', '01', 2), ('0102', '缝纫组', '01', 2), ('02', '后勤部', null, 1)"));
    Db::Exec(QStringLiteral("insert into person (psno, psname, bmno, state) values ('P01', '张三', '01', 0), "
                            "('P02', '李四', '0101', null), ('P03', '王五', '0102', 0)"));
    for (auto [name, xh, ftype] : {std::tuple{"基本工资", 1, 0}, {"备注", 2, 1}, {"实发工资", 3, 0}}) {
        TGzxm item;
        item.xmname = QString::fromUtf8(name);
        item.xh = xh;
        item.ftype = ftype;
        item.fsize = 10;
        AddGzxm(item);
    }
    GetGzdataList(2019, 5, true);
    for (const Wage& w : kWages) {
        Query q(QStringLiteral("update gzdata set f01 = :f01, f02 = :f02, f03 = :f03 "
                               "where psno = :psno and xyear = 2019 and xmonth = 5"));
        q.bind(QStringLiteral(":f01"), w.f01)
            .bind(QStringLiteral(":f02"), QString::fromUtf8(w.f02))
            .bind(QStringLiteral(":f03"), w.f03)
            .bind(QStringLiteral(":psno"), QString::fromLatin1(w.psno))
            .exec();
    }
    Db::Exec(QStringLiteral("update person set state = 1 where psno = 'P03'"));
}

// The sum in cents of an item over the employees whose department code begins with the prefix.
qint64 expectedCents(const QString& prefix, double Wage::*item)
{
    qint64 cents = 0;
    for (const Wage& w : kWages)
        if (QString::fromLatin1(w.bmno).startsWith(prefix))
            cents += std::llround(w.*item * 100);
    return cents;
}

std::map<QString, int> rowsByCode(const ResultSet& rs)
{
    std::map<QString, int> rows;
    for (int r = 0; r < rs.rowCount(); ++r)
        rows[rs.value(r, QStringLiteral("bmno")).toString()] = r;
    return rows;
}

QStringList codes(const ResultSet& rs)
{
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.value(r, QStringLiteral("bmno")).toString();
    return out;
}

} // namespace

class TestGzSumDepart : public QObject {
    Q_OBJECT
private slots:
    void departmentLevels_data();
    void departmentLevels();
    void employeeLevel();
    void monthWithoutSheet();
    void codesAreComparedExactly();
};

void TestGzSumDepart::departmentLevels_data()
{
    QTest::addColumn<QString>("pno");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QList<int>>("typecounts");
    QTest::addColumn<QList<int>>("xcounts");
    QTest::newRow("top") << QString() << QStringList{"01", "02"} << QList<int>{2, 0} << QList<int>{1, 0};
    QTest::newRow("under 01") << QStringLiteral("01") << QStringList{"0101", "0102"} << QList<int>{0, 0}
                              << QList<int>{1, 1};
    QTest::newRow("under 0101") << QStringLiteral("0101") << QStringList{} << QList<int>{} << QList<int>{};
}

void TestGzSumDepart::departmentLevels()
{
    QFETCH(QString, pno);
    QFETCH(QStringList, codes);
    QFETCH(QList<int>, typecounts);
    QFETCH(QList<int>, xcounts);
    TestDb db;
    workshop();

    const ResultSet rs = GetGzSumDepartList(level(pno));
    QCOMPARE(rs.columns, (QStringList{"bmno", "bmname", "typecount", "xcount", "f01", "f02", "f03"}));
    QCOMPARE(::codes(rs), codes);
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString code = rs.value(r, QStringLiteral("bmno")).toString();
        QCOMPARE(rs.value(r, QStringLiteral("typecount")).toInt(), typecounts[r]);
        QCOMPARE(rs.value(r, QStringLiteral("xcount")).toInt(), xcounts[r]);
        // Nobody's wages: empty sums, not zero.
        for (auto [field, item] : {std::pair{"f01", &Wage::f01}, {"f03", &Wage::f03}}) {
            const QVariant sum = rs.value(r, QString::fromLatin1(field));
            const qint64 cents = expectedCents(code, item);
            if (code == QLatin1String("02"))
                QVERIFY(sum.isNull());
            else
                QCOMPARE(sum.toDouble(), double(cents) / 100);   // to the cent, no binary remainder
        }
        QVERIFY(rs.value(r, QStringLiteral("f02")).isNull());   // a text item is not summed
    }
    QCOMPARE(rs.types[rs.columnIndex(QStringLiteral("f01"))], QMetaType::fromType<double>());
}

void TestGzSumDepart::employeeLevel()
{
    TestDb db;
    workshop();
    // A newcomer has no row in the month; the employee who left still shows with his wages, marked
    // as on the sheet.
    Db::Exec(QStringLiteral("insert into person (psno, psname, bmno, state) values ('P04', '赵六', '0102', 0)"));

    const ResultSet rs = GetGzSumPersonList(level(QStringLiteral("0102")));
    QCOMPARE(rs.columns, (QStringList{"bmno", "bmname", "typecount", "xcount", "f01", "f02", "f03"}));
    QCOMPARE(codes(rs), (QStringList{"P03", "P04"}));
    QCOMPARE(rs.value(0, QStringLiteral("bmname")).toString(), QStringLiteral("王五（离职）"));
    QCOMPARE(rs.value(1, QStringLiteral("bmname")).toString(), QStringLiteral("赵六"));
    QCOMPARE(rs.value(0, QStringLiteral("f01")).toDouble(), 0.70);
    QCOMPARE(rs.value(0, QStringLiteral("f02")).toString(), QStringLiteral("丙"));
    QCOMPARE(rs.value(0, QStringLiteral("typecount")).toInt(), 0);
    QCOMPARE(rs.value(0, QStringLiteral("xcount")).toInt(), 0);
    QVERIFY(rs.value(1, QStringLiteral("f01")).isNull());

    // Only those filed directly under the department: 01 shows P01, not P02 of 0101.
    QCOMPARE(codes(GetGzSumPersonList(level(QStringLiteral("01")))), QStringList{"P01"});
    // The sum of a level's employees is the department's sum one level up.
    const ResultSet under01 = GetGzSumDepartList(level(QStringLiteral("01")));
    double f03 = 0;
    for (int r = 0; r < rs.rowCount(); ++r)
        f03 += rs.value(r, QStringLiteral("f03")).toDouble();
    QCOMPARE(under01.value(rowsByCode(under01)[QStringLiteral("0102")], QStringLiteral("f03")).toDouble(), f03);
}

void TestGzSumDepart::monthWithoutSheet()
{
    TestDb db;
    workshop();
    const ResultSet rs = GetGzSumDepartList(level(QString(), 6));
    QCOMPARE(rs.columns, (QStringList{"bmno", "bmname", "typecount", "xcount"}));
    QCOMPARE(codes(rs), (QStringList{"01", "02"}));
    QCOMPARE(GetGzSumPersonList(level(QStringLiteral("0101"), 6)).columns,
             (QStringList{"bmno", "bmname", "typecount", "xcount"}));
}

// A code with LIKE's wildcards, or a quote, is an ordinary text: "0_" is no prefix of "01".
void TestGzSumDepart::codesAreComparedExactly()
{
    TestDb db;
    workshop();
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('0_', '通配', '', 1), "
                            "('0%', '百分', '', 1), ('0''1', '引号', '', 1)"));
    const ResultSet top = GetGzSumDepartList(level(QString()));
    const auto rows = rowsByCode(top);
    for (const char* code : {"0_", "0%", "0'1"})
        QVERIFY2(top.value(rows.at(QString::fromLatin1(code)), QStringLiteral("f01")).isNull(), code);
    QCOMPARE(top.value(rows.at(QStringLiteral("01")), QStringLiteral("f01")).toDouble(), 3001.00);
    QCOMPARE(GetGzSumDepartList(level(QStringLiteral("0_"))).rowCount(), 0);
    QCOMPARE(GetGzSumPersonList(level(QStringLiteral("0'1"))).rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestGzSumDepart)
#include "tst_gzsumdepart.moc"
