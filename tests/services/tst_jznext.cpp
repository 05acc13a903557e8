// The month carry-over: the target month replaced by the source's sheet of the employees in
// service, all or nothing, and only for those who hold the right.
#include "SqlHelpers.h"
#include "TestDb.h"
#include "TestHelpers.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "services/Gzdata.h"
#include "services/Gzxm.h"
#include "services/Rights.h"
#include "store/Session.h"

#include <QSqlRecord>
#include <QtTest>

#include <functional>

namespace {

QStringList sheet(int month)
{
    return dump(QStringLiteral("select psno, f01, f02 from gzdata where xyear = 2019 and xmonth = %1 order by psno")
                    .arg(month));
}

QStringList snapshot(int month)
{
    return dump(QStringLiteral("select xmcode, xmname, xh, shown from gzxm_m where xyear = 2019 and xmonth = %1 "
                               "order by xmcode")
                    .arg(month));
}

// April: P01, P02, P03 with values to the cent; P03 has left since. May: an older sheet of P01
// and P09 under a snapshot of its own.
void months()
{
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '生产部', '', 1)"));
    Db::Exec(QStringLiteral("insert into person (psno, psname, bmno, state) values ('P01', '张三', '01', 0), "
                            "('P02', '李四', '01', null), ('P03', '王五', '01', 0), ('P09', '钱九', '01', 0)"));
    for (const char* name : {"基本工资", "实发工资"}) {
        TGzxm item;
        item.xmname = QString::fromUtf8(name);
        item.xh = 1;
        AddGzxm(item);
    }
    Db::Exec(QStringLiteral("update person set state = 1 where psno = 'P09'"));
    GetGzdataList(2019, 4, true);
    const QString n = QStringLiteral("(select count(*) from person p where p.psno <= gzdata.psno)");
    Db::Exec(QStringLiteral("update gzdata set f01 = 1000.10 + %1, f02 = 0.01 * %1 where xmonth = 4").arg(n));
    Db::Exec(QStringLiteral("update gzxm_m set shown = 1, xmname = '底薪' where xmonth = 4 and xmcode = 'f01'"));
    Db::Exec(QStringLiteral("update person set state = 1 where psno = 'P03'"));
    Db::Exec(QStringLiteral("insert into gzxm_m (xyear, xmonth, xmcode, xmname, xh) values (2019, 5, 'f01', '旧', 9)"));
    Db::Exec(QStringLiteral("insert into gzdata (xyear, xmonth, psno, f01, f02) values (2019, 5, 'P01', 1, 2), "
                            "(2019, 5, 'P09', 3, 4)"));
}

} // namespace

class TestJzNext : public QObject {
    Q_OBJECT
private slots:
    void carriesTheEmployeesInService();
    void failureHalfwayLeavesTheTarget();
    void refusals();
    void needsTheRight();
};

void TestJzNext::carriesTheEmployeesInService()
{
    TestDb db;
    months();
    const QStringList april = sheet(4);
    QCOMPARE(april.size(), 3);

    QCOMPARE(CarryOverGzdataMonth(2019, 4, 2019, 5), 2);
    // P03 left: his April row stays behind; P09's old May row is gone with the rest of May.
    QCOMPARE(sheet(5), april.mid(0, 2));
    QCOMPARE(snapshot(5), snapshot(4));
    QCOMPARE(sheet(4), april);

    // A target before the source is just another month.
    QCOMPARE(CarryOverGzdataMonth(2019, 5, 2019, 1), 2);
    QCOMPARE(sheet(1), april.mid(0, 2));
    Query log(QStringLiteral("select mm from xlogs order by ") + RowOrder() + QStringLiteral(" desc limit 1"));
    log.exec();
    QVERIFY(log.next());
    QCOMPARE(log.value(0).toString(), QStringLiteral("结转工资表 2019年5月 到 2019年1月"));
}

void TestJzNext::failureHalfwayLeavesTheTarget()
{
    TestDb db;
    months();
    const QStringList may = sheet(5);
    const QStringList maySnapshot = snapshot(5);
    // The second row of the copy fails, after the first went in.
    FailWrites(QStringLiteral("stop_p02"), QStringLiteral("before insert"), QStringLiteral("gzdata"),
               QStringLiteral("new.xmonth = 5 and new.psno = 'P02'"), QStringLiteral("写入失败"));

    QVERIFY(failure([] { CarryOverGzdataMonth(2019, 4, 2019, 5); }).contains(QStringLiteral("写入失败")));
    QCOMPARE(sheet(5), may);
    QCOMPARE(snapshot(5), maySnapshot);
}

void TestJzNext::refusals()
{
    TestDb db;
    months();
    const QStringList may = sheet(5);
    QCOMPARE(failure([] { CarryOverGzdataMonth(2019, 4, 2019, 4); }), QStringLiteral("目标月份与源月份相同"));
    QCOMPARE(failure([] { CarryOverGzdataMonth(2019, 3, 2019, 5); }), QStringLiteral("转出月份没有工资数据"));
    QCOMPARE(failure([] { CarryOverGzdataMonth(2019, 4, 2019, 13); }), QStringLiteral("无效的月份：2019年13月"));
    QCOMPARE(sheet(5), may);
}

void TestJzNext::needsTheRight()
{
    TestDb db;
    months();
    CurrentOperNo = QStringLiteral("002");
    GrantMenu(CurrentOperNo, kMenuGzdata);
    QCOMPARE(failure([] { CarryOverGzdataMonth(2019, 4, 2019, 5); }), QStringLiteral("无操作权限"));
    GrantMenu(CurrentOperNo, kMenuJzNext);
    QCOMPARE(CarryOverGzdataMonth(2019, 4, 2019, 5), 2);
}

QTEST_GUILESS_MAIN(TestJzNext)
#include "tst_jznext.moc"
