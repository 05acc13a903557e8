// Monthly wage sheets: generation, reading, saving, deleting, copying, month totals, and the
// load-calculate-save road of the wage sheet form.
#include "SqlHelpers.h"
#include "TestDb.h"
#include "TestHelpers.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Transaction.h"
#include "services/GzCalc.h"
#include "services/Gzdata.h"
#include "services/Gzjj.h"
#include "services/Gzxm.h"
#include "store/JjTotals.h"
#include "store/Session.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <functional>

namespace {

// Rows of a query as "a|b|c" texts, NULL written as "-".
QStringList column(const ResultSet& rs, const QString& name)
{
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << (rs.value(r, name).isNull() ? QStringLiteral("-") : rs.value(r, name).toString());
    return out;
}

// Codes compare exactly here, letter case included; the result is -1 when no row has the code.
int rowOf(const ResultSet& rs, const QString& psno)
{
    for (int r = 0; r < rs.rowCount(); ++r)
        if (rs.value(r, QStringLiteral("psno")).toString() == psno)
            return r;
    return -1;
}

// The code must be on the sheet: a missing one would turn rowOf's -1 into an index.
void set(ResultSet& rs, const QString& psno, const QString& name, const QVariant& value)
{
    rs.rows[size_t(rowOf(rs, psno))][rs.columnIndex(name)] = value;
}

// Two departments; P01 in 02, P02 (state never written) and P03 in 01, P04 has left, P05's
// department is gone.
void workshop()
{
    // Both departments are top level with no parent; state 0 is in service and 1 has left, and
    // P02's NULL state is expected to count as in service.
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '生产部', '', 1), "
                            "('02', '后勤部', '', 1)"));
    Db::Exec(QStringLiteral("insert into person (psno, psname, bmno, state) values ('P01', '张三', '02', 0), "
                            "('P02', '李四', '01', null), ('P03', '王五', '01', 0), ('P04', '赵六', '01', 1), "
                            "('P05', '孙七', '99', 0)"));
}

// Type and size default to 0; items() passes type 1 and size 10 for the text item.
TGzxm item(const QString& name, int xh, int ftype = 0, int fsize = 0)
{
    TGzxm i;
    i.xmname = name;
    i.xh = xh;
    i.ftype = ftype;
    i.fsize = fsize;
    return i;
}

// f01 基本工资, f02 奖金, f03 备注 (text); the snapshot orders them f03, f01, f02.
void items()
{
    // Codes follow the order of adding (f01, f02, f03), while the xh values 2, 3 and 1 set the
    // column order.
    AddGzxm(item(QStringLiteral("基本工资"), 2));
    AddGzxm(item(QStringLiteral("奖金"), 3));
    AddGzxm(item(QStringLiteral("备注"), 1, 1, 10));
}

// Every injected failure carries the same text, which the tests then look for in the error.
void failOn(const QString& name, const QString& timing, const QString& table, const QString& when)
{
    FailWrites(name, timing, table, when, QStringLiteral("写入失败"));
}

// check_state defaults to 0; monthTotals passes 1 to show that a reviewed record counts as well.
void addRecord(int pid, const char* jjtype, const char* pstype, const char* djdate, const char* psno, double je,
               int checkState = 0)
{
    Query q(QStringLiteral("insert into jjdata (pid, jjtype, pstype, djdate, psno, je, check_state) "
                           "values (:pid, :jjtype, :pstype, :djdate, :psno, :je, :cs)"));
    q.bind(QStringLiteral(":pid"), pid)
        .bind(QStringLiteral(":jjtype"), QString::fromLatin1(jjtype))
        .bind(QStringLiteral(":pstype"), QString::fromLatin1(pstype))
        .bind(QStringLiteral(":djdate"), QString::fromLatin1(djdate))
        .bind(QStringLiteral(":psno"), QString::fromLatin1(psno))
        .bind(QStringLiteral(":je"), je)
        .bind(QStringLiteral(":cs"), checkState)
        .exec();
    // Written past the services: the stored totals are counted again, as a restore does.
    JjTotals::Rebuild();
}

// A share is tied to its record by pid; the tests pair shares with records that have an empty
// employee code.
void addShare(int pid, const char* psno, double je)
{
    Query q(QStringLiteral("insert into jjdata_ps (pid, psno, je) values (:pid, :psno, :je)"));
    q.bind(QStringLiteral(":pid"), pid).bind(QStringLiteral(":psno"), QString::fromLatin1(psno)).bind(QStringLiteral(":je"), je).exec();
    JjTotals::Rebuild();
}

// Ordered by code, so comparisons do not depend on the order rows were inserted.
const QString kMonth5Totals = QStringLiteral("select psno, jje, sje from gzjj where xyear = 2019 and xmonth = 5 order by psno");

} // namespace

class TestGzdata : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so every test starts with the same operator.
    void init()
    {
        CurrentOperNo = QStringLiteral("001");
        // A save that fails on a server must not leave its statements behind there.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Unable to free statement")));
    }
    void generationOnFirstRead();
    void savingTouchesOnlyTheGivenEmployees();
    void failedSavesLeaveTheMonth();
    void aLargeSheetIsSavedWhole();
    void unchangedRowsAreNotWritten();
    void deletingAndRecreatingAMonth();
    void copyingAMonth();
    void latestMonthAndExistence();
    void columnTextsAreCheckedAndQuoted();
    void monthTotals();
    void failedTotalsLeaveTheOldOnes();
    void monthsAreChecked();
    void loadCalculateSave();
    void failedLoadGeneratesNothing();
    void existingMonthIsReadWithoutTheWriteLock();
    void aMonthSavedElsewhereIsNotOverwritten();
    void regeneratingAMonth();
    void failingFormulasAreReported();
};

void TestGzdata::generationOnFirstRead()
{
    TestDb db;
    workshop();
    items();
    // With false, a missing month is only read: no rows come back and no snapshot is written.
    QCOMPARE(GetGzdataList(2019, 5, false).rowCount(), 0);
    QVERIFY(!GzdataMonthExists(2019, 5));
    QCOMPARE(count(QStringLiteral("select count(*) from gzxm_m")), 0);

    // With true, the month is generated first, rows and snapshot together.
    const ResultSet sheet = GetGzdataList(2019, 5, true);
    // Columns follow the snapshot's xh: f03 (1), f01 (2), f02 (3).
    QCOMPARE(sheet.columns, (QStringList{"psno", "bmname", "psname", "f03", "f01", "f02"}));
    // In service and with a department; by department, then code.
    QCOMPARE(column(sheet, QStringLiteral("psno")), (QStringList{"P02", "P03", "P01"}));
    QCOMPARE(column(sheet, QStringLiteral("bmname")), (QStringList{"生产部", "生产部", "后勤部"}));
    QCOMPARE(column(sheet, QStringLiteral("psname")), (QStringList{"李四", "王五", "张三"}));
    // Numeric items start at 0, the text item at NULL.
    QCOMPARE(column(sheet, QStringLiteral("f01")), (QStringList{"0", "0", "0"}));
    QCOMPARE(column(sheet, QStringLiteral("f03")), (QStringList{"-", "-", "-"}));
    // P05's row is there although the sheet cannot show it; P04 has left and gets none.
    QCOMPARE(dump(QStringLiteral("select psno from gzdata where xyear = 2019 and xmonth = 5 order by psno")),
             (QStringList{"P01", "P02", "P03", "P05"}));
    QVERIFY(GzdataMonthExists(2019, 5));

    const ResultSet snapshot = GetGzxmMonthList(2019, 5);
    QCOMPARE(snapshot.columns, (QStringList{"xyear", "xmonth", "xmcode", "xmname", "ftype", "fsize", "xh", "shown"}));
    QCOMPARE(column(snapshot, QStringLiteral("xmcode")), (QStringList{"f03", "f01", "f02"}));
    QCOMPARE(column(snapshot, QStringLiteral("fsize")), (QStringList{"10", "0", "0"}));
    // The first three log entries come from adding the items; generation adds one more.
    QCOMPARE(logs().mid(3), QStringList{"生成工资表 2019年5月"});

    // A generated month stays as it is: later items and employees do not join it.
    AddGzxm(item(QStringLiteral("津贴"), 4));
    Db::Exec(QStringLiteral("insert into person (psno, psname, bmno) values ('P06', '周八', '01')"));
    // The month exists now, so true does not generate again: still three rows and the old columns.
    const ResultSet again = GetGzdataList(2019, 5, true);
    QCOMPARE(again.columns, sheet.columns);
    QCOMPARE(again.rowCount(), 3);
    // 3 item entries + generation + the fourth item = 5, so the second read logged nothing.
    QCOMPARE(logs().size(), 5);
}

void TestGzdata::savingTouchesOnlyTheGivenEmployees()
{
    TestDb db;
    workshop();
    items();
    GetGzdataList(2019, 5, true);
    GetGzdataList(2019, 6, true);
    Db::Exec(QStringLiteral("update gzdata set f01 = 77, f03 = '旧' where psno = 'P01' and xmonth = 5"));
    Db::Exec(QStringLiteral("update person set state = 1 where psno = 'P01'"));   // left after generation

    // He keeps his row and is on the sheet, marked; June is not saved and is not given here.
    ResultSet sheet = GetGzdataList(2019, 5, false);
    QCOMPARE(column(sheet, QStringLiteral("psno")), (QStringList{"P02", "P03", "P01"}));
    // An employee who has left but still has a row is shown with a suffix after the name.
    QCOMPARE(column(sheet, QStringLiteral("psname")), (QStringList{"李四", "王五", "张三（离职）"}));
    set(sheet, QStringLiteral("P02"), QStringLiteral("f01"), 1000.5);
    set(sheet, QStringLiteral("P02"), QStringLiteral("f02"), QStringLiteral("12.5"));   // typed text
    set(sheet, QStringLiteral("P02"), QStringLiteral("f03"), QStringLiteral("夜班"));
    set(sheet, QStringLiteral("P03"), QStringLiteral("f01"), QVariant());
    set(sheet, QStringLiteral("P03"), QStringLiteral("f02"), QStringLiteral(" "));
    // Columns that are no item column of gzdata are not written.
    sheet.columns << QStringLiteral("f77") << QStringLiteral("fx");
    // Each row gets values for the two extra columns, 5 and 6.
    for (QVariantList& row : sheet.rows)
        row << 5 << 6;
    // The department name is changed on the sheet only; depart must keep its name, as checked
    // below.
    sheet.rows[0][1] = QStringLiteral("改过的部门");

    // The result counts the rows given, three here, including P01's row that still holds what was
    // read.
    QCOMPARE(SaveGzdata(2019, 5, sheet), 3);
    // A number stays a number (never text that reads like one), and an untouched row stays empty.
    const QString f02Kind = Db::IsServer() ? QStringLiteral("case when f02 is null then 'null' else 'real' end")
                                           : QStringLiteral("typeof(f02)");
    // P03's NULL and its blank text both store NULL; P01 keeps 77 and its text, and P05, absent
    // from the sheet, keeps its defaults.
    QCOMPARE(dump(QStringLiteral("select psno, f01, f02, f03, %1 from gzdata where xyear = 2019 and "
                                 "xmonth = 5 order by psno").arg(f02Kind)),
             (QStringList{"P01|77|0|旧|real", "P02|1000.5|12.5|夜班|real", "P03|-|-|-|null", "P05|0|0|-|real"}));
    // June keeps all four rows at 0.
    QCOMPARE(dump(QStringLiteral("select count(*), sum(f01) from gzdata where xmonth = 6")), QStringList{"4|0"});
    QCOMPARE(dump(QStringLiteral("select bmname from depart where bmno = '01'")), QStringList{"生产部"});
    QCOMPARE(logs().last(), QStringLiteral("保存工资表 2019年5月"));

    // An employee the month does not hold yet gets a row.
    ResultSet extra;
    extra.columns = QStringList{"psno", "f01"};
    extra.rows.push_back({QStringLiteral("P04"), 3.25});
    QCOMPARE(SaveGzdata(2019, 5, extra), 1);
    QCOMPARE(dump(QStringLiteral("select f01, f02 from gzdata where psno = 'P04'")), QStringList{"3.25|0"});

    // Nothing given, nothing done.
    QCOMPARE(SaveGzdata(2019, 5, ResultSet()), 0);
    // P01, P02, P03, P05 and the new P04.
    QCOMPARE(count(QStringLiteral("select count(*) from gzdata where xmonth = 5")), 5);
}

void TestGzdata::failedSavesLeaveTheMonth()
{
    TestDb db;
    workshop();
    items();
    ResultSet sheet = GetGzdataList(2019, 5, true);
    set(sheet, QStringLiteral("P02"), QStringLiteral("f01"), 500);
    SaveGzdata(2019, 5, sheet);
    const QString month = QStringLiteral("select psno, f01, f02, f03 from gzdata where xyear = 2019 and xmonth = 5 order by psno");
    const QStringList before = dump(month);
    // Taken so the test can show that failed saves log nothing.
    const int logged = int(logs().size());

    // P02 comes first and is changed; P03's bad value must take P02's change back with it.
    set(sheet, QStringLiteral("P02"), QStringLiteral("f01"), 600);
    set(sheet, QStringLiteral("P03"), QStringLiteral("f01"), QStringLiteral("abc"));
    // The error names the employee, the item and the text, and P02's 600 is rolled back with it.
    QCOMPARE(failure([&] { SaveGzdata(2019, 5, sheet); }), QStringLiteral("员工 P03 的项目 f01：'abc' 不是有效的数值"));
    QCOMPARE(dump(month), before);

    set(sheet, QStringLiteral("P03"), QStringLiteral("f01"), 1.0);
    // A trigger that stops only P03's update makes the database fail after P02 has been written.
    failOn(QStringLiteral("stop_p03"), QStringLiteral("before update"), QStringLiteral("gzdata"),
           QStringLiteral("new.psno = 'P03'"));
    QVERIFY(failure([&] { SaveGzdata(2019, 5, sheet); }).contains(QStringLiteral("写入失败")));
    QCOMPARE(dump(month), before);

    // A sheet without a code column is refused before anything is written.
    ResultSet noCode;
    noCode.columns = QStringList{"f01"};
    noCode.rows.push_back({1});
    QCOMPARE(failure([&] { SaveGzdata(2019, 5, noCode); }), QStringLiteral("工资数据缺少员工编码列"));
    // The row number in the message counts from 1.
    ResultSet emptyCode;
    emptyCode.columns = QStringList{"psno", "f01"};
    emptyCode.rows.push_back({QStringLiteral(""), 1});
    QCOMPARE(failure([&] { SaveGzdata(2019, 5, emptyCode); }), QStringLiteral("第1行没有员工编码"));
    QCOMPARE(dump(month), before);
    QCOMPARE(int(logs().size()), logged);
}

// More rows than one statement takes, an employee given twice (in other letter case) and text
// with quotes, commas and braces: every row arrives to the last bit, the later of two rows wins.
void TestGzdata::aLargeSheetIsSavedWhole()
{
    TestDb db;
    workshop();
    items();
    GetGzdataList(2019, 5, true);
    ResultSet sheet;
    sheet.columns = QStringList{"psno", "f01", "f03"};
    // Codes Q001 to Q450, zero-padded to three digits, with f01 = i + 0.25.
    for (int i = 1; i <= 450; ++i)
        sheet.rows.push_back({QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0')), i + 0.25, QStringLiteral("备注%1").arg(i)});
    // rows[10] is Q011 and rows[11] is Q012; text with quotes, commas, braces and a backslash must
    // arrive unchanged.
    sheet.rows[10][2] = QStringLiteral("a\"b,{c}\\");
    sheet.rows[11][1] = QVariant();
    // A lower-case q005 placed after Q005's row matches Q005 and, coming later, wins with 0.1 +
    // 0.2 = 0.30000000000000004 in doubles.
    sheet.rows.insert(sheet.rows.begin() + 20, {QStringLiteral("q005"), 0.1 + 0.2, QStringLiteral("后写")});
    // The 450 rows plus the duplicate are counted: 451.
    QCOMPARE(SaveGzdata(2019, 5, sheet), 451);
    // The sum over 1..450 is 101475, and adding 450 * 0.25 gives 101587.5; Q005's 5.25 becomes 0.3
    // and Q012's 12.25 becomes NULL, so 101587.5 - 17.5 + 0.3 = 101570.3 over 450 distinct rows.
    QCOMPARE(dump(QStringLiteral("select count(*), round(sum(f01), 2) from gzdata where xmonth = 5 and psno like 'Q%'")),
             QStringList{"450|101570.3"});
    QCOMPARE(dump(QStringLiteral("select psno, f01, f03 from gzdata where psno in ('Q005', 'Q011', 'Q012') order by psno")),
             (QStringList{"Q005|0.30000000000000004|后写", "Q011|11.25|a\"b,{c}\\", "Q012|-|备注12"}));
}

// A row that holds exactly the given values is not written again (a stored NULL is not 0, nor ''
// an empty text); an employee given twice is written twice, the later row winning.
void TestGzdata::unchangedRowsAreNotWritten()
{
    TestDb db;
    workshop();
    items();
    ResultSet sheet = GetGzdataList(2019, 5, true);
    set(sheet, QStringLiteral("P02"), QStringLiteral("f01"), 10.5);
    set(sheet, QStringLiteral("P02"), QStringLiteral("f03"), QStringLiteral("夜班"));
    set(sheet, QStringLiteral("P03"), QStringLiteral("f01"), QVariant());
    SaveGzdata(2019, 5, sheet);
    // Both triggers refuse any update of these employees, so saving the sheet as read succeeds
    // only if neither row is written.
    failOn(QStringLiteral("stop_p02"), QStringLiteral("before update"), QStringLiteral("gzdata"), QStringLiteral("new.psno = 'P02'"));
    failOn(QStringLiteral("stop_p03"), QStringLiteral("before update"), QStringLiteral("gzdata"), QStringLiteral("new.psno = 'P03'"));
    // Three rows are given and counted, yet none is written.
    QCOMPARE(SaveGzdata(2019, 5, GetGzdataList(2019, 5, false)), 3);

    ResultSet again = GetGzdataList(2019, 5, false);
    set(again, QStringLiteral("P03"), QStringLiteral("f01"), 0.0);
    QVERIFY(failure([&] { SaveGzdata(2019, 5, again); }).contains(QStringLiteral("写入失败")));
    again = GetGzdataList(2019, 5, false);
    set(again, QStringLiteral("P02"), QStringLiteral("f03"), QStringLiteral(""));
    QVERIFY(failure([&] { SaveGzdata(2019, 5, again); }).contains(QStringLiteral("写入失败")));

    // P03's trigger stays, but P03 is not among the rows given below.
    DropFailWrites(QStringLiteral("stop_p02"), QStringLiteral("gzdata"));
    ResultSet twice;
    twice.columns = QStringList{"psno", "f01"};
    twice.rows.push_back({QStringLiteral("P02"), 99.0});
    // The same employee in lower case comes later, so 10.5 is what stays.
    twice.rows.push_back({QStringLiteral("p02"), 10.5});
    QCOMPARE(SaveGzdata(2019, 5, twice), 2);
    // f03 is not among the given columns, so P02's text is kept.
    QCOMPARE(dump(QStringLiteral("select f01, f03 from gzdata where psno = 'P02' and xmonth = 5")), QStringList{"10.5|夜班"});
}

void TestGzdata::deletingAndRecreatingAMonth()
{
    TestDb db;
    workshop();
    items();
    ResultSet sheet = GetGzdataList(2019, 5, true);
    GetGzdataList(2019, 6, true);
    set(sheet, QStringLiteral("P02"), QStringLiteral("f01"), 1200);
    SaveGzdata(2019, 5, sheet);

    // Condition 1 makes every snapshot delete fail; the month's rows must stay too, so rows and
    // snapshot go together or not at all.
    failOn(QStringLiteral("keep_snapshot"), QStringLiteral("before delete"), QStringLiteral("gzxm_m"), QStringLiteral("1"));
    QVERIFY(failure([] { DeleteGzdataMonth(2019, 5); }).contains(QStringLiteral("写入失败")));
    QCOMPARE(count(QStringLiteral("select count(*) from gzdata where xmonth = 5")), 4);
    // count returns the single value, here P02's f01.
    QCOMPARE(count(QStringLiteral("select f01 from gzdata where xmonth = 5 and psno = 'P02'")), 1200);
    DropFailWrites(QStringLiteral("keep_snapshot"), QStringLiteral("gzxm_m"));

    DeleteGzdataMonth(2019, 5);
    QCOMPARE(count(QStringLiteral("select count(*) from gzdata where xmonth = 5")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from gzxm_m where xmonth = 5")), 0);
    // June keeps its four rows and three snapshot items.
    QCOMPARE(count(QStringLiteral("select count(*) from gzdata where xmonth = 6")), 4);
    QCOMPARE(count(QStringLiteral("select count(*) from gzxm_m where xmonth = 6")), 3);
    QCOMPARE(logs().last(), QStringLiteral("删除工资表 2019年5月"));

    // Recreated: typed values are back at their defaults, and today's items make the snapshot.
    AddGzxm(item(QStringLiteral("津贴"), 9));
    const ResultSet fresh = GetGzdataList(2019, 5, true);
    QCOMPARE(fresh.columns, (QStringList{"psno", "bmname", "psname", "f03", "f01", "f02", "f04"}));
    QCOMPARE(column(fresh, QStringLiteral("f01")), (QStringList{"0", "0", "0"}));
}

void TestGzdata::copyingAMonth()
{
    TestDb db;
    workshop();
    // Q1 to Q8 join department 01, in service.
    for (int i = 1; i <= 8; ++i)
        Db::Exec(QStringLiteral("insert into person (psno, psname, bmno) values ('Q%1', '员工%1', '01')").arg(i));
    items();
    GetGzdataList(2019, 4, true);
    // Column f04 exists in gzdata, but April's snapshot does not list it.
    AddGzxm(item(QStringLiteral("津贴"), 4));   // not in April's snapshot
    // Counts the codes up to each row's own, giving every row a distinct number n for distinct
    // values.
    const QString n = QStringLiteral("(select count(*) from person p where p.psno <= gzdata.psno)");
    Db::Exec(QStringLiteral("update gzdata set f01 = %1 * 10.5, f02 = %1, f03 = '备' || psno, f04 = 5 "
                            "where xmonth = 4").arg(n));
    // A changed shown flag must be copied as it stands.
    Db::Exec(QStringLiteral("update gzxm_m set shown = 1 where xmcode = 'f02'"));
    // Q1 keeps his April row, and the copy still takes it.
    Db::Exec(QStringLiteral("update person set state = 1 where psno = 'Q1'"));   // left since
    // 4 rows (P01, P02, P03, P05) + 8 = 12 April rows.
    QCOMPARE(count(QStringLiteral("select count(*) from gzdata where xmonth = 4")), 12);

    QCOMPARE(CopyGzdataMonth(2019, 4, 2019, 5), 12);
    const QString rows = QStringLiteral("select psno, f01, f02, f03 from gzdata where xyear = 2019 and xmonth = %1 "
                                        "order by psno");
    QCOMPARE(dump(rows.arg(5)), dump(rows.arg(4)));
    const QString snapshot = QStringLiteral("select xmcode, xmname, ftype, fsize, xh, shown from gzxm_m "
                                            "where xyear = 2019 and xmonth = %1 order by xmcode");
    QCOMPARE(dump(snapshot.arg(5)), dump(snapshot.arg(4)));
    // f04, outside April's snapshot, is not copied and stays at its default 0.
    QCOMPARE(count(QStringLiteral("select count(*) from gzdata where xmonth = 5 and f04 = 0")), 12);
    QCOMPARE(logs().last(), QStringLiteral("复制工资表 2019年4月 到 2019年5月"));

    // Copying onto a month that already has data is refused.
    QCOMPARE(failure([] { CopyGzdataMonth(2019, 4, 2019, 5); }), QStringLiteral("2019年5月已有工资数据，请先删除"));
    QCOMPARE(failure([] { CopyGzdataMonth(2019, 4, 2019, 4); }), QStringLiteral("目标月份与源月份相同"));

    // A copy that fails halfway leaves the target with the snapshot it had and no rows.
    Db::Exec(QStringLiteral("insert into gzxm_m (xyear, xmonth, xmcode, xmname) values (2019, 7, 'f01', '旧')"));
    failOn(QStringLiteral("stop_q5"), QStringLiteral("before insert"), QStringLiteral("gzdata"),
           QStringLiteral("new.xmonth = 7 and new.psno = 'Q5'"));
    QVERIFY(failure([] { CopyGzdataMonth(2019, 4, 2019, 7); }).contains(QStringLiteral("写入失败")));
    QCOMPARE(dump(snapshot.arg(7)), QStringList{"f01|旧|-|-|-|-"});
    QCOMPARE(count(QStringLiteral("select count(*) from gzdata where xmonth = 7")), 0);
}

void TestGzdata::latestMonthAndExistence()
{
    TestDb db;
    workshop();
    const QDate today = QDate::currentDate();
    // With no month generated, the latest month is today's.
    QCOMPARE(GetLastGzdataMonth(), (GzMonth{today.year(), today.month()}));
    GetGzdataList(2018, 12, true);
    GetGzdataList(2019, 3, true);
    GetGzdataList(2018, 11, true);
    // Latest by year, then month: 2019/3 beats 2018/12 and 2018/11, whatever the order of
    // generation.
    QCOMPARE(GetLastGzdataMonth(), (GzMonth{2019, 3}));
    QVERIFY(GzdataMonthExists(2018, 12));
    QVERIFY(!GzdataMonthExists(2018, 10));
}

void TestGzdata::columnTextsAreCheckedAndQuoted()
{
    TestDb db;
    workshop();
    items();
    GetGzdataList(2019, 5, true);
    QCOMPARE(GetGzdataItemCodes(2019, 5), (QStringList{"f03", "f01", "f02"}));
    // A leading comma and double-quoted codes in snapshot order, so the text can follow a select
    // list.
    QCOMPARE(GetGzdataColumns(2019, 5), QStringLiteral(",\"f03\",\"f01\",\"f02\""));
    // On the server the text item f03 is not summed and yields NULL under its name; on SQLite it
    // is summed.
    QCOMPARE(GetGzdataSumColumns(2019, 5),
             TestOnServer() ? QStringLiteral(",null as \"f03\",sum(\"f01\") as \"f01\",sum(\"f02\") as \"f02\"")
                            : QStringLiteral(",sum(\"f03\") as \"f03\",sum(\"f01\") as \"f01\",sum(\"f02\") as \"f02\""));
    // A month without a snapshot gives an empty text.
    QCOMPARE(GetGzdataColumns(2019, 6), QString());
    // The texts are meant for queries; the sum of a column keeps the column's name.
    Query q(QStringLiteral("select count(*)") + GetGzdataSumColumns(2019, 5) + QStringLiteral(" from gzdata"));
    // Column 0 is the count.
    QCOMPARE(FetchAll(q).columns.mid(1), (QStringList{"f03", "f01", "f02"}));

    // A snapshot row that names no real column, or anything but a code, never reaches SQL.
    Db::Exec(QStringLiteral("insert into gzxm_m (xyear, xmonth, xmcode) values (2019, 7, 'f88')"));
    QCOMPARE(failure([] { GetGzdataList(2019, 7, false); }), QStringLiteral("工资表中没有项目列 f88"));
    // Bound as a value, this text lands in gzxm_m as a code; the column text builder must refuse
    // it.
    Query evil(QStringLiteral("insert into gzxm_m (xyear, xmonth, xmcode) values (2019, 8, :code)"));
    evil.bind(QStringLiteral(":code"), QStringLiteral("f01 from gzdata; drop table person; --")).exec();
    QCOMPARE(failure([] { GetGzdataColumns(2019, 8); }),
             QStringLiteral("无效的工资项目编码：f01 from gzdata; drop table person; --"));
    // All five persons are still there.
    QCOMPARE(count(QStringLiteral("select count(*) from person")), 5);
}

void TestGzdata::monthTotals()
{
    TestDb db;
    workshop();
    // P01: own piece-work 100 and a 100 share of a shared record are two equal amounts, counted
    // twice: 200; own time wage 50.
    addRecord(1, "203", "301", "2019-05-10 00:00:00", "P01", 100);
    addRecord(2, "203", "302", "2019-05-11 00:00:00", "", 140.5);
    addShare(2, "P01", 100);
    addShare(2, "P02", 40.5);
    // In these rows only the employee's own 204 record lands in SJe; every other record here
    // counts as JJe.
    addRecord(3, "204", "301", "2019-05-12 00:00:00", "P01", 50);
    // P02: the first and last second of the month count, reviewed or not, and sum to whole cents.
    addRecord(5, "202", "301", "2019-05-31 23:59:59", "P02", 0.1);
    // P02: 40.5 share + 0.1 + 0.2 = 40.8.
    addRecord(6, "201", "301", "2019-05-01 00:00:00", "P02", 0.2, 1);
    // P03: a shared time-wage record counts as piece-work; neighbouring months do not count.
    addRecord(7, "204", "302", "2019-05-20 00:00:00", "", 30);
    addShare(7, "P03", 30);
    // P03: 30 share + 1 = 31; the three 999 amounts fall outside May.
    addRecord(4, "202", "301", "2019-05-13 00:00:00", "p03", 1);   // codes compare without case
    addRecord(8, "203", "301", "2019-06-01 00:00:00", "P03", 999);
    addRecord(9, "203", "301", "2019-04-30 23:59:59", "P03", 999);
    addRecord(10, "203", "302", "2019-04-30 12:00:00", "", 999);
    addShare(10, "P03", 999);
    // Totals of a month are rebuilt, those of other months stay.
    Db::Exec(QStringLiteral("insert into gzjj (xyear, xmonth, psno, jje, sje) values (2019, 5, 'P05', 1, 1), "
                            "(2019, 4, 'P01', 7, 7)"));

    const ResultSet totals = CalcGzjj(2019, 5);
    QCOMPARE(totals.columns, (QStringList{"xyear", "xmonth", "psno", "jje", "sje"}));
    QCOMPARE(column(totals, QStringLiteral("psno")), (QStringList{"P01", "P02", "P03"}));
    // P01 200, P02 40.8, P03 31, matching the worked amounts above.
    QCOMPARE(column(totals, QStringLiteral("jje")), (QStringList{"200", "40.8", "31"}));
    QCOMPARE(column(totals, QStringLiteral("sje")), (QStringList{"50", "0", "0"}));
    QCOMPARE(dump(kMonth5Totals), (QStringList{"P01|200|50", "P02|40.8|0", "P03|31|0"}));
    QCOMPARE(dump(QStringLiteral("select psno, jje from gzjj where xmonth = 4")), QStringList{"P01|7"});
    // A month without records gives no rows.
    QCOMPARE(CalcGzjj(2019, 7).rowCount(), 0);
}

void TestGzdata::failedTotalsLeaveTheOldOnes()
{
    TestDb db;
    workshop();
    addRecord(1, "203", "301", "2019-05-10 00:00:00", "P01", 100);
    addRecord(2, "203", "301", "2019-05-10 00:00:00", "P03", 300);
    CalcGzjj(2019, 5);
    // P01 100 and P03 300.
    const QStringList before = dump(kMonth5Totals);
    addRecord(3, "203", "301", "2019-05-11 00:00:00", "P01", 20);
    addRecord(4, "203", "301", "2019-05-11 00:00:00", "P02", 20);
    // The trigger stops the P02 row during the rebuild; the old totals must survive whole.
    failOn(QStringLiteral("stop_p02"), QStringLiteral("before insert"), QStringLiteral("gzjj"),
           QStringLiteral("new.psno = 'P02'"));
    QVERIFY(failure([] { CalcGzjj(2019, 5); }).contains(QStringLiteral("写入失败")));
    QCOMPARE(dump(kMonth5Totals), before);
}

void TestGzdata::monthsAreChecked()
{
    TestDb db;
    // One call for each entry point that takes a month.
    const std::vector<std::function<void()>> actions = {
        [] { GetGzdataList(2019, 13, true); },
        [] { GenerateGzdataMonth(2019, 13); },
        [] { GetGzxmMonthList(2019, 13); },
        [] { SaveGzdata(2019, 13, ResultSet()); },
        [] { DeleteGzdataMonth(2019, 13); },
        [] { GzdataMonthExists(2019, 13); },
        [] { CopyGzdataMonth(2019, 13, 2019, 1); },
        [] { CopyGzdataMonth(2019, 1, 2019, 13); },
        [] { CalcGzjj(2019, 13); },
        [] { LoadGzdataMonth(2019, 13); },
        [] { RegenerateGzdataMonth(2019, 13); },
        [] {
            ResultSet sheet;
            int version = 0;
            // The version is passed by reference.
            CalculateAndSaveGzdata(2019, 13, sheet, ResultSet(), {}, version);
        },
    };
    for (const auto& action : actions)
        QCOMPARE(failure(action), QStringLiteral("无效的月份：2019年13月"));
    // Year 0 is refused as well.
    QCOMPARE(failure([] { GetGzdataList(0, 5, true); }), QStringLiteral("无效的月份：0年5月"));
    // None of them left a snapshot behind.
    QCOMPARE(count(QStringLiteral("select count(*) from gzxm_m")), 0);
}

void TestGzdata::loadCalculateSave()
{
    TestDb db;
    workshop();
    // xh 1, 2 and 3 give f01, f02 and f03 in that column order.
    AddGzxm(item(QStringLiteral("基本工资"), 1));
    AddGzxm(item(QStringLiteral("奖金"), 2));
    AddGzxm(item(QStringLiteral("实发"), 3));
    TGzgs pay;
    pay.xmcode = QStringLiteral("f03");
    pay.gs = QStringLiteral("f01+f02+JJe");
    // f03 = f01 + f02 + JJe.
    AddGzgs(pay);
    addRecord(1, "203", "301", "2019-05-10 00:00:00", "P02", 100.1);

    GzMonthSheet month = LoadGzdataMonth(2019, 5);
    // Loading generated the month: three rows on the sheet.
    QCOMPARE(month.data.rowCount(), 3);
    QCOMPARE(column(month.items, QStringLiteral("xmcode")), (QStringList{"f01", "f02", "f03"}));
    QCOMPARE(month.formulas.rowCount(), 1);

    // Records entered after the sheet was loaded are paid: P03's own, and P02's share.
    addRecord(2, "203", "301", "2019-05-20 00:00:00", "P03", 12.34);
    addRecord(3, "203", "302", "2019-05-21 00:00:00", "", 5);
    addShare(3, "P02", 5);
    set(month.data, QStringLiteral("P02"), QStringLiteral("f01"), 1000);
    set(month.data, QStringLiteral("P02"), QStringLiteral("f02"), 234.567);
    set(month.data, QStringLiteral("P03"), QStringLiteral("f01"), 3000);
    QVERIFY(CalculateAndSaveGzdata(2019, 5, month.data, month.formulas, {}, month.version).empty());
    // P02: 1000 + 234.567 + (100.1 + 5) = 1339.667, rounded to 1339.67; P03: 3000 + 12.34 =
    // 3012.34; P01 stays 0.
    QCOMPARE(column(month.data, QStringLiteral("f03")), (QStringList{"1339.67", "3012.34", "0"}));
    QCOMPARE(dump(QStringLiteral("select psno, f01, f02, f03 from gzdata where xyear = 2019 and xmonth = 5 order by psno")),
             (QStringList{"P01|0|0|0", "P02|1000|234.567|1339.67", "P03|3000|0|3012.34", "P05|0|0|0"}));
    // The rebuilt totals are stored together with the save.
    QCOMPARE(dump(kMonth5Totals), (QStringList{"P02|105.1|0", "P03|12.34|0"}));
    // The first four entries come from the setup.
    QCOMPARE(logs().mid(4), (QStringList{"生成工资表 2019年5月", "保存工资表 2019年5月"}));

    // A save that fails keeps neither the sheet nor the rebuilt totals, and the sheet given keeps
    // what was calculated.
    addRecord(4, "203", "301", "2019-05-22 00:00:00", "P03", 1);
    // Condition 1 makes every gzdata update fail.
    failOn(QStringLiteral("stop_save"), QStringLiteral("before update"), QStringLiteral("gzdata"), QStringLiteral("1"));
    const int beforeFailure = month.version;
    QVERIFY(failure([&] { CalculateAndSaveGzdata(2019, 5, month.data, month.formulas, {}, month.version); })
                .contains(QStringLiteral("写入失败")));
    // The version is kept on failure, so the same sheet can be saved again later.
    QCOMPARE(month.version, beforeFailure);
    // The sheet shows the new calculation, while the database and the totals keep the last save's
    // values.
    QCOMPARE(column(month.data, QStringLiteral("f03")), (QStringList{"1339.67", "3013.34", "0"}));
    QCOMPARE(dump(kMonth5Totals), (QStringList{"P02|105.1|0", "P03|12.34|0"}));
    QCOMPARE(dump(QStringLiteral("select f03 from gzdata where xmonth = 5 and psno = 'P03'")), QStringList{"3012.34"});
    DropFailWrites(QStringLiteral("stop_save"), QStringLiteral("gzdata"));

    // Loading again reads what was saved; recreating the month brings the defaults back.
    QCOMPARE(column(LoadGzdataMonth(2019, 5).data, QStringLiteral("f03")), (QStringList{"1339.67", "3012.34", "0"}));
    DeleteGzdataMonth(2019, 5);
    // The month is generated again on load, with its defaults.
    QCOMPARE(column(LoadGzdataMonth(2019, 5).data, QStringLiteral("f03")), (QStringList{"0", "0", "0"}));
}

void TestGzdata::failedLoadGeneratesNothing()
{
    TestDb db;
    workshop();
    items();
    addRecord(1, "203", "301", "2019-05-10 00:00:00", "P02", 100);
    // Loading a missing month generates it; this trigger stops the generation midway.
    failOn(QStringLiteral("stop_rows"), QStringLiteral("before insert"), QStringLiteral("gzdata"), QStringLiteral("new.psno = 'P03'"));
    QVERIFY(failure([] { LoadGzdataMonth(2019, 5); }).contains(QStringLiteral("写入失败")));
    // Neither rows nor snapshot remain, and the generation is not logged.
    QCOMPARE(count(QStringLiteral("select count(*) from gzdata")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from gzxm_m")), 0);
    QVERIFY(!logs().contains(QStringLiteral("生成工资表 2019年5月")));
}

void TestGzdata::existingMonthIsReadWithoutTheWriteLock()
{
    TestDb db;
    workshop();
    items();
    TGzgs pay;
    pay.xmcode = QStringLiteral("f02");
    pay.gs = QStringLiteral("f01*2");
    AddGzgs(pay);
    GetGzdataList(2019, 5, true);
    Db::Exec(QStringLiteral("update gzdata set f01 = 7 where psno = 'P02' and xmonth = 5"));

    // Another copy of the program is in the middle of a write.
    const QString name = QStringLiteral("other_copy");
    {
        // A second connection to the same database, named so it can be removed afterwards.
        QSqlDatabase other = OpenOtherCopy(db, name);
        QVERIFY(other.isOpen());
        // It holds a write transaction for the whole block.
        QVERIFY(BeginWriteOn(other));
        QSqlQuery lock(other);

        // Reading an existing month must not wait for that lock.
        const GzMonthSheet month = LoadGzdataMonth(2019, 5);
        QCOMPARE(column(month.data, QStringLiteral("f01")), (QStringList{"7", "0", "0"}));
        QCOMPARE(column(month.items, QStringLiteral("xmcode")), (QStringList{"f03", "f01", "f02"}));
        QCOMPARE(month.formulas.rowCount(), 1);
        // The month exists, so true reads without writing.
        QCOMPARE(GetGzdataList(2019, 5, true).rowCount(), 3);
        // The reads left no transaction open behind them.
        QVERIFY(!Transaction::active());
        // Ends the other connection's write, so the session can write again.
        QVERIFY(lock.exec(QStringLiteral("rollback")));
        other.close();
    }
    // Done after the block, once the QSqlDatabase handles are gone, because Qt warns when a
    // connection still in use is removed.
    QSqlDatabase::removeDatabase(name);
    // The session can still write.
    GetGzdataList(2019, 6, true);
    QVERIFY(GzdataMonthExists(2019, 6));
}

void TestGzdata::aMonthSavedElsewhereIsNotOverwritten()
{
    TestDb db;
    workshop();
    items();
    // Two desks load the same month.
    GzMonthSheet mine = LoadGzdataMonth(2019, 5);
    GzMonthSheet theirs = LoadGzdataMonth(2019, 5);
    QCOMPARE(mine.version, theirs.version);
    set(theirs.data, QStringLiteral("P02"), QStringLiteral("f01"), 500);
    // A successful save raises the version it is given.
    QVERIFY(CalculateAndSaveGzdata(2019, 5, theirs.data, theirs.formulas, {}, theirs.version).empty());
    QVERIFY(theirs.version > mine.version);

    // The other desk's save stays; this desk is told to load again.
    set(mine.data, QStringLiteral("P02"), QStringLiteral("f01"), 1);
    const int stale = mine.version;
    // The stale version is refused: nothing is written and the version stays.
    QCOMPARE(failure([&] { CalculateAndSaveGzdata(2019, 5, mine.data, mine.formulas, {}, mine.version); }),
             QStringLiteral("工资表已被其他用户修改，请重新调出"));
    QCOMPARE(mine.version, stale);
    QCOMPARE(dump(QStringLiteral("select f01 from gzdata where xmonth = 5 and psno = 'P02'")), QStringList{"500"});

    // Loaded again, it saves; so does a desk after a regeneration, but not one from before it.
    mine = LoadGzdataMonth(2019, 5);
    set(mine.data, QStringLiteral("P02"), QStringLiteral("f01"), 7);
    // Each save updates mine.version, so a second save right after also passes.
    QVERIFY(CalculateAndSaveGzdata(2019, 5, mine.data, mine.formulas, {}, mine.version).empty());
    QVERIFY(CalculateAndSaveGzdata(2019, 5, mine.data, mine.formulas, {}, mine.version).empty());
    // Regeneration raises the version past that of any loaded sheet.
    const GzMonthSheet regenerated = RegenerateGzdataMonth(2019, 5);
    QVERIFY(regenerated.version > mine.version);
    QCOMPARE(failure([&] { CalculateAndSaveGzdata(2019, 5, mine.data, mine.formulas, {}, mine.version); }),
             QStringLiteral("工资表已被其他用户修改，请重新调出"));
}

void TestGzdata::regeneratingAMonth()
{
    TestDb db;
    workshop();
    items();
    GetGzdataList(2019, 5, true);
    GetGzdataList(2019, 6, true);
    // These values must be lost on regeneration, while June's 600s must not.
    Db::Exec(QStringLiteral("update gzdata set f01 = 1200, f03 = '夜班' where psno = 'P02' and xmonth = 5"));
    Db::Exec(QStringLiteral("update gzdata set f01 = 600 where xmonth = 6"));
    AddGzxm(item(QStringLiteral("津贴"), 9));
    Db::Exec(QStringLiteral("insert into person (psno, psname, bmno) values ('P06', '周八', '01')"));
    // P03 left, P06 joined and f04 was added; all three must show after regeneration.
    Db::Exec(QStringLiteral("update person set state = 1 where psno = 'P03'"));

    const QString rows = QStringLiteral("select psno, f01, f03 from gzdata where xyear = 2019 and xmonth = 5 order by psno");
    const QString snapshot = QStringLiteral("select xmcode from gzxm_m where xyear = 2019 and xmonth = 5 order by xh");
    const QStringList rowsBefore = dump(rows);
    const QStringList snapshotBefore = dump(snapshot);
    const int logged = int(logs().size());

    // A failure while generating, after the month was deleted, leaves the month as it was.
    failOn(QStringLiteral("stop_p06"), QStringLiteral("before insert"), QStringLiteral("gzdata"), QStringLiteral("new.psno = 'P06'"));
    // The trigger fires during the new generation, after the deletion; month, snapshot and log
    // must be as before.
    QVERIFY(failure([] { RegenerateGzdataMonth(2019, 5); }).contains(QStringLiteral("写入失败")));
    QCOMPARE(dump(rows), rowsBefore);
    QCOMPARE(dump(snapshot), snapshotBefore);
    QCOMPARE(int(logs().size()), logged);
    DropFailWrites(QStringLiteral("stop_p06"), QStringLiteral("gzdata"));

    // Today's items and employees in service, every value at its default; June is not touched.
    const GzMonthSheet month = RegenerateGzdataMonth(2019, 5);
    // The columns now hold today's items, with f04 last.
    QCOMPARE(month.data.columns, (QStringList{"psno", "bmname", "psname", "f03", "f01", "f02", "f04"}));
    // The sheet shows P02 and P06 in 01, then P01 in 02; P05's row exists but is not shown.
    QCOMPARE(column(month.data, QStringLiteral("psno")), (QStringList{"P02", "P06", "P01"}));
    QCOMPARE(column(month.items, QStringLiteral("xmcode")), (QStringList{"f03", "f01", "f02", "f04"}));
    // P03 has left and loses his row; every value is back at 0 or NULL.
    QCOMPARE(dump(rows), (QStringList{"P01|0|-", "P02|0|-", "P05|0|-", "P06|0|-"}));
    // 4 * 600 = 2400.
    QCOMPARE(count(QStringLiteral("select sum(f01) from gzdata where xmonth = 6")), 2400);
    // Regeneration logs a delete, then a generation.
    QCOMPARE(logs().mid(logged), (QStringList{"删除工资表 2019年5月", "生成工资表 2019年5月"}));
}

void TestGzdata::failingFormulasAreReported()
{
    TestDb db;
    workshop();
    AddGzxm(item(QStringLiteral("基本工资"), 1));
    AddGzxm(item(QStringLiteral("天数"), 2));
    AddGzxm(item(QStringLiteral("日薪"), 3));
    AddGzxm(item(QStringLiteral("实发"), 4));
    for (int i = 1; i <= 4; ++i)
        Db::Exec(QStringLiteral("insert into person (psno, psname, bmno) values ('Q%1', '员工%1', '02')").arg(i));
    // Seven rows: P02 and P03 in department 01, then P01 and Q1 to Q4 in 02, so row 0 is P02.
    GzMonthSheet month = LoadGzdataMonth(2019, 5);
    // Formulas are checked when stored; these come from an older database.
    Db::Exec(QStringLiteral("insert into gzgs (xmcode, gs, con) values ('f03', 'f01/f02', ''), ('f04', 'f03+f09', 'f01>0')"));
    month.formulas = GetGzgsList();
    for (int r = 0; r < month.data.rowCount(); ++r) {
        month.data.rows[size_t(r)][month.data.columnIndex(QStringLiteral("f01"))] = 3000;
        // Only row 0 gets 0 days, so only its f03 divides by zero; the others get 3000 / 30 = 100.
        month.data.rows[size_t(r)][month.data.columnIndex(QStringLiteral("f02"))] = r == 0 ? 0 : 30;
        // f04 starts at 99 to show that a failing cell is emptied rather than kept.
        month.data.rows[size_t(r)][month.data.columnIndex(QStringLiteral("f04"))] = 99;
    }

    const std::vector<GzFailedCell> failed = CalculateAndSaveGzdata(2019, 5, month.data, month.formulas, {}, month.version);
    // Row by row: P02 divides by zero and so its f04 fails too; every f04 names a missing item.
    QCOMPARE(int(failed.size()), 1 + 7);
    // Failures are listed row by row, and in column order within a row.
    QCOMPARE(failed[0].row, 0);
    QCOMPARE(failed[0].item, QStringLiteral("f03"));
    QCOMPARE(failed[0].reason, QStringLiteral("除数为零"));
    QCOMPARE(failed[1].item, QStringLiteral("f04"));
    QCOMPARE(failed[2].row, 1);
    QCOMPARE(failed[2].item, QStringLiteral("f04"));
    // The cells stay empty, also in the database; the cells that were calculated are saved.
    QCOMPARE(column(month.data, QStringLiteral("f03")), (QStringList{"-", "100", "100", "100", "100", "100", "100"}));
    QCOMPARE(count(QStringLiteral("select count(*) from gzdata where xmonth = 5 and f04 is null")), 7);
    QCOMPARE(count(QStringLiteral("select count(*) from gzdata where xmonth = 5 and f03 is null")), 1);

    // The text takes employee names from the sheet and item names from the snapshot.
    const QString text = GzFailedCellsText(failed, month.data, month.items);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A header, the first five failures and a closing count line.
    QCOMPARE(lines.size(), 1 + 5 + 1);
    QCOMPARE(lines[0], QStringLiteral("已保存，但有8个单元格的公式计算失败，已置为空："));
    QCOMPARE(lines[1], QStringLiteral("李四(P02) 日薪：除数为零"));
    QCOMPARE(lines[2], QStringLiteral("李四(P02) 实发：工资表中没有项目 f09"));
    QCOMPARE(lines[3], QStringLiteral("王五(P03) 实发：工资表中没有项目 f09"));
    QCOMPARE(lines.last(), QStringLiteral("……等8处"));
    // Without failures there is no text.
    QVERIFY(GzFailedCellsText({}, month.data, month.items).isEmpty());
}

QTEST_GUILESS_MAIN(TestGzdata)
#include "tst_gzdata.moc"
