// The long lists read by keys (a windowed dataset) against the same lists read whole, on a
// generated month: the same rows in the same order, the same footer sums, the same order after
// sorting by any title, and the same after changes in place; and that they get there without
// reading every row. The piece-work list in full, the order list and the log as they differ.
#include "TestDb.h"

#include "platform/ClientDataSet.h"
#include "platform/Database.h"
#include "services/Djdata.h"
#include "services/Jjdata.h"
#include "services/Logs.h"
#include "store/JjTotals.h"
#include "store/WorkRecords.h"

#include <QRandomGenerator>

#include <cmath>

class TestListWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sameRowsAndSums_data();
    void sameRowsAndSums();
    void sortsAsTheWholeList();
    void changesInPlaceKeepSums();
    void ticksWithoutReading();
    void listChangedBeforeTheRestIsRead();
    void savedThenAppendedShowsOnce();
    void ordersAsTheWholeList();
    void logAsTheWholeList();

private:
    std::unique_ptr<TestDb> db_;
};

namespace {

// Enough for the single-worker list to open with its first and last screens only.
constexpr int kRecords = 4000;

// March with every kind of row: both worker modes, four entry modes, reviewed, unreviewed and
// NULL review, names in Chinese and missing ones, empty amounts, several records a second.
void seedMonth()
{
    Db::Exec(QStringLiteral("begin"));
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '裁剪车间', '', 1),"
                            " ('02', '缝制车间', '', 1), ('03', '整烫', '', 1)"));
    Db::Exec(QStringLiteral("insert into person (psno, psname, bmno) values ('P1', '张三', '01'), ('P2', '李四', '02'),"
                            " ('P3', '王五', '03'), ('P4', '赵六', '01'), ('p5', 'Alice', '02'), ('P6', '阿明', '03')"));
    Db::Exec(QStringLiteral("insert into goods (spno, spname) values ('SP1', '衬衫'), ('SP2', '裤子'), ('SP3', '')"));
    Db::Exec(QStringLiteral("insert into jjgx (gxno, gxname, price, unit) values ('G1', '上领', 0.5, '件'),"
                            " ('G2', '锁边', 0.2, '件'), ('G3', '钉扣', 0.125, '粒')"));
    Db::Exec(QStringLiteral("insert into operator (operno, opername) values ('002', '小林'), ('003', '老周')"));
    QRandomGenerator rnd(24);
    const QStringList persons{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P4"),
                              QStringLiteral("p5"), QStringLiteral("P6"), QStringLiteral("P9")};
    const QStringList goods{QStringLiteral("SP1"), QStringLiteral("SP2"), QStringLiteral("SP3"), QString()};
    const QStringList steps{QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3"), QString()};
    const QStringList opers{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003")};
    Query q(QStringLiteral("insert into jjdata (pid, xid, jjtype, pstype, djno, operno, djdate, orderno, psno, spno, gxno,"
                           " price, sl, je, check_state, check_operno, check_time, mm)"
                           " values (:pid, :pid, :jjtype, :pstype, :djno, :operno, :djdate, :orderno, :psno, :spno, :gxno,"
                           " :price, :sl, :je, :check, :checker, :time, :mm)"));
    for (int pid = 1; pid <= kRecords; ++pid) {
        // Dates cluster on few seconds, so that equal dates are ordered by pid.
        const QString date = QStringLiteral("2024-03-%1 %2:00:00")
                                 .arg(1 + rnd.bounded(31), 2, 10, QLatin1Char('0'))
                                 .arg(rnd.bounded(3) * 8, 2, 10, QLatin1Char('0'));
        const int check = rnd.bounded(3);   // 2: NULL
        const double sl = rnd.bounded(10000) / 100.0;
        q.bind(QStringLiteral(":pid"), pid)
            .bind(QStringLiteral(":jjtype"), QStringLiteral("20%1").arg(1 + rnd.bounded(4)))
            .bind(QStringLiteral(":pstype"), rnd.bounded(4) == 0 ? QStringLiteral("302") : QStringLiteral("301"))
            .bind(QStringLiteral(":djno"), QStringLiteral("JJ%1").arg(rnd.bounded(900), 4, 10, QLatin1Char('0')))
            .bind(QStringLiteral(":operno"), opers[rnd.bounded(3)])
            .bind(QStringLiteral(":djdate"), date)
            .bind(QStringLiteral(":orderno"), QStringLiteral("A%1").arg(rnd.bounded(20)))
            .bind(QStringLiteral(":psno"), persons[rnd.bounded(persons.size())])
            .bind(QStringLiteral(":spno"), goods[rnd.bounded(goods.size())])
            .bind(QStringLiteral(":gxno"), steps[rnd.bounded(steps.size())])
            .bind(QStringLiteral(":price"), 0.125)
            .bind(QStringLiteral(":sl"), sl)
            .bind(QStringLiteral(":je"), rnd.bounded(20) == 0 ? QVariant() : QVariant(rnd.bounded(100000) / 100.0))
            .bind(QStringLiteral(":check"), check == 2 ? QVariant() : QVariant(check))
            .bind(QStringLiteral(":checker"), check == 1 ? opers[rnd.bounded(3)] : QString())
            .bind(QStringLiteral(":time"), check == 1 ? date : QVariant())
            .bind(QStringLiteral(":mm"), rnd.bounded(5) == 0 ? QStringLiteral("返工") : QString())
            .exec();
    }
    // At the edges of the month, and without a date or worker mode: in the list or not, and
    // counted as the list has them.
    Db::Exec(QStringLiteral("insert into jjdata (pid, xid, jjtype, pstype, djdate, psno, sl, je) values"
                            " (4001, 4001, '201', '301', '2024-02-29 23:59:59', 'P1', 1, 1),"
                            " (4002, 4002, '201', '301', '2024-03-01 00:00:00', 'P1', 1, 2),"
                            " (4003, 4003, '204', '301', '2024-03-31 23:59:59', 'P2', 1, 3),"
                            " (4004, 4004, '201', '301', '2024-04-01 00:00:00', 'P2', 1, 4),"
                            " (4005, 4005, '201', '301', null, 'P3', 1, 5),"
                            " (4006, 4006, '201', null, '2024-03-10 00:00:00', 'P3', 1, 6)"));
    Db::Exec(QStringLiteral("commit"));
    // Written past the services: the list's counts per stamp and worker mode from the records.
    JjTotals::RebuildDayCounts();
}

TQryRep march()
{
    TQryRep qry;
    qry.djdate = QStringLiteral("2024-03-01");
    qry.djdate2 = QStringLiteral("2024-03-31");
    qry.pstype = kPstypeSingle;
    return qry;
}

// A calculated column, as a list form may add one.
void addModeName(ClientDataSet& ds)
{
    ds.addCalcField(QStringLiteral("mode_name"), QMetaType::fromType<QString>(), [](const DataRow& row) {
        return QVariant(row.value(QStringLiteral("jjtype")).toString() == QLatin1String("201") ? QStringLiteral("按订单")
                                                                                               : QStringLiteral("按工序"));
    });
    ds.addField(QStringLiteral("grid_tick"), QMetaType::fromType<bool>(), FieldKind::Extra, false);
}

// Every field of the whole list, by name (a windowed list may carry its key besides).
void compareRows(const ClientDataSet& whole, const ClientDataSet& window)
{
    QCOMPARE(window.rowCount(), whole.rowCount());
    std::vector<int> in;
    for (int c = 0; c < whole.fieldCount(); ++c) {
        in.push_back(window.fieldIndex(whole.fieldName(c)));
        QVERIFY(in.back() >= 0);
        QCOMPARE(window.fieldType(in.back()), whole.fieldType(c));
    }
    for (int r = 0; r < whole.rowCount(); ++r)
        for (int c = 0; c < whole.fieldCount(); ++c)
            if (window.value(r, in[size_t(c)]) != whole.value(r, c))
                QFAIL(qPrintable(QStringLiteral("row %1 %2: %3 against %4")
                                     .arg(r)
                                     .arg(whole.fieldName(c), window.value(r, in[size_t(c)]).toString(), whole.value(r, c).toString())));
}

// To the bit as read. After changes in place the window keeps its totals up to date instead of
// adding the column up again: then to far below any decimal a footer shows.
enum class SumMatch { Exact, Shown };

void compareSums(const ClientDataSet& whole, const ClientDataSet& window,
                 std::initializer_list<const char*> fields = {"sl", "je", "price"}, SumMatch match = SumMatch::Exact)
{
    for (const char* field : fields) {
        const double a = whole.sum(QLatin1String(field)), b = window.sum(QLatin1String(field));
        if (match == SumMatch::Exact ? a != b : std::fabs(a - b) > 1e-7)
            QFAIL(qPrintable(QStringLiteral("sum of %1: %2 against %3").arg(QLatin1String(field)).arg(b, 0, 'g', 17).arg(a, 0, 'g', 17)));
    }
}

QList<qlonglong> pids(const ClientDataSet& ds)
{
    QList<qlonglong> out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.value(r, QStringLiteral("pid")).toLongLong();
    return out;
}

// Orders of March, many on the same day, some reviewed, some with lines.
void seedOrders()
{
    QRandomGenerator rnd(7);
    Db::Exec(QStringLiteral("begin"));
    Query q(QStringLiteral("insert into djdata (pid, xid, djtype, djno, operno, djdate, orderno, buyername, spno, spsl,"
                           " check_state) values (:pid, :pid, '101', :djno, '001', :djdate, :orderno, :buyer, :spno, :spsl, :check)"));
    for (int pid = 1; pid <= 600; ++pid) {
        q.bind(QStringLiteral(":pid"), pid)
            .bind(QStringLiteral(":djno"), QStringLiteral("DD%1").arg(pid, 5, 10, QLatin1Char('0')))
            .bind(QStringLiteral(":djdate"), QStringLiteral("2024-03-%1 00:00:00").arg(1 + rnd.bounded(31), 2, 10, QLatin1Char('0')))
            .bind(QStringLiteral(":orderno"), QStringLiteral("O%1").arg(rnd.bounded(300)))
            .bind(QStringLiteral(":buyer"), rnd.bounded(2) ? QStringLiteral("华美服饰") : QStringLiteral("东方"))
            .bind(QStringLiteral(":spno"), rnd.bounded(2) ? QStringLiteral("SP1") : QStringLiteral("SP2"))
            .bind(QStringLiteral(":spsl"), rnd.bounded(100000) / 100.0)
            .bind(QStringLiteral(":check"), rnd.bounded(3) == 2 ? QVariant() : QVariant(rnd.bounded(2)))
            .exec();
        if (pid % 3 == 0)
            Db::Exec(QStringLiteral("insert into djdata_gx (pid, xh, xid, xno, gxno, sl) values (%1, 1, %1, 'X%1', 'G1', 1)").arg(pid));
    }
    Db::Exec(QStringLiteral("commit"));
}

} // namespace

void TestListWindow::init()
{
    db_ = std::make_unique<TestDb>();
    seedMonth();
}

void TestListWindow::cleanup() { db_.reset(); }

void TestListWindow::sameRowsAndSums_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("month") << QString();
    QTest::newRow("month, both worker modes") << QStringLiteral("modes");
    QTest::newRow("from a day on") << QStringLiteral("from");
    QTest::newRow("unreviewed, NULL among them") << QStringLiteral("check0");
    QTest::newRow("present department (a join in the keys)") << QStringLiteral("bm02");
    QTest::newRow("order number contains") << QStringLiteral("order1");
    QTest::newRow("nothing") << QStringLiteral("none");
}

void TestListWindow::sameRowsAndSums()
{
    QFETCH(QString, filter);
    TQryRep qry = march();
    if (filter == QLatin1String("check0"))
        qry.check_state = 0;
    else if (filter == QLatin1String("bm02"))
        qry.bmno = QStringLiteral("02");
    else if (filter == QLatin1String("order1"))
        qry.orderno = QStringLiteral("1");
    else if (filter == QLatin1String("none"))
        qry.psno = QStringLiteral("nobody");
    else if (filter == QLatin1String("modes"))
        qry.pstype.clear();
    else if (filter == QLatin1String("from")) {
        qry.djdate = QStringLiteral("2024-03-05");
        qry.djdate2.clear();
    }

    ClientDataSet whole, window;
    addModeName(whole);
    addModeName(window);
    whole.load(GetJjdataList(qry));
    window.loadWindowed(OpenJjdataList(qry));
    // The count at once, before the keys past the first screen are read.
    QCOMPARE(window.rowCount(), whole.rowCount());
    QVERIFY(window.fetchedRowCount() <= 200);
    compareSums(whole, window);
    // Footers come without reading the rows.
    QVERIFY(window.fetchedRowCount() <= 200);
    compareRows(whole, window);
}

void TestListWindow::sortsAsTheWholeList()
{
    ClientDataSet whole, window;
    addModeName(whole);
    addModeName(window);
    whole.load(GetJjdataList(march()));
    window.loadWindowed(OpenJjdataList(march()));
    QVERIFY(whole.rowCount() > 1000);
    // Chinese names with equal and missing values, codes without case, numbers with NULLs, dates.
    for (const char* field : {"psname", "psno", "je", "sl", "check_time", "djno", "check_state_desc", "spname", "jjtype_desc"}) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            whole.sortBy(QLatin1String(field), order);
            window.sortBy(QLatin1String(field), order);
            if (pids(window) != pids(whole))
                QFAIL(field);
        }
    }
    QVERIFY2(window.fetchedRowCount() <= 200, "sorting by a column of the list reads no rows");
    // The first screen after sorting shows the right rows; a calculated column reads them all.
    window.sortBy(QStringLiteral("mode_name"));
    whole.sortBy(QStringLiteral("mode_name"));
    QCOMPARE(pids(window), pids(whole));
    compareRows(whole, window);
    compareSums(whole, window);
}

void TestListWindow::changesInPlaceKeepSums()
{
    ClientDataSet whole, window;
    whole.load(GetJjdataList(march()));
    window.loadWindowed(OpenJjdataList(march()));
    whole.setKeyFields({QStringLiteral("pid")});
    window.setKeyFields({QStringLiteral("pid")});
    const int far = whole.rowCount() / 2;
    for (ClientDataSet* ds : {&whole, &window}) {
        ds->editRow(far, {{QStringLiteral("je"), 12.34}, {QStringLiteral("sl"), 3}});
        ds->deleteRow(far + 500);
        ds->appendRow({{QStringLiteral("pid"), 99999}, {QStringLiteral("je"), 0.01}, {QStringLiteral("sl"), 1.5},
                       {QStringLiteral("djdate"), QStringLiteral("2024-03-31 12:00:00")}});
    }
    compareSums(whole, window, {"sl", "je", "price"}, SumMatch::Shown);
    QCOMPARE(window.changes().rows.size(), whole.changes().rows.size());
    whole.acceptChanges();
    window.acceptChanges();
    compareSums(whole, window, {"sl", "je", "price"}, SumMatch::Shown);
    // A later change, after the accepted ones, and the key of a row far off found without reading.
    for (ClientDataSet* ds : {&whole, &window})
        ds->deleteRow(10);
    compareSums(whole, window, {"sl", "je", "price"}, SumMatch::Shown);
    const int fetched = window.fetchedRowCount();
    const qlonglong last = whole.value(whole.rowCount() - 2, QStringLiteral("pid")).toLongLong();
    QCOMPARE(window.locate(QStringLiteral("pid"), last), whole.rowCount() - 2);
    QCOMPARE(window.locate(QStringLiteral("pid"), 99999), whole.locate(QStringLiteral("pid"), 99999));
    QCOMPARE(window.fetchedRowCount(), fetched);
    compareRows(whole, window);
}

void TestListWindow::ticksWithoutReading()
{
    ClientDataSet window;
    addModeName(window);
    window.loadWindowed(OpenJjdataList(march()));
    const int tick = window.field(QStringLiteral("grid_tick"));
    window.fillColumn(tick, true);
    window.setValue(5, tick, false);
    int ticked = 0;
    for (int r = 0; r < window.rowCount(); ++r)
        ticked += window.value(r, tick).toBool() ? 1 : 0;
    QCOMPARE(ticked, window.rowCount() - 1);
    QVERIFY(window.fetchedRowCount() <= 200);
    // A row read after the ticks were set shows them.
    const int far = window.rowCount() - 1;
    QVERIFY(window.value(far, tick).toBool());
    QVERIFY(!window.value(far, QStringLiteral("djdate")).toString().isEmpty());
    QVERIFY(window.value(far, tick).toBool());
    window.fillColumn(tick, false);
    QVERIFY(!window.value(far, tick).toBool());
    QVERIFY(!window.value(window.rowCount() / 2, tick).toBool());
}

// Records saved and deleted on another desk after the list opened, between its first and last
// screens: the rest of the list, read later, shows them as a fresh read does, and the totals
// agree; the last row, where the list opens, was there at once.
void TestListWindow::listChangedBeforeTheRestIsRead()
{
    for (const int added : {2, 0}) {
        ClientDataSet window;
        window.loadWindowed(OpenJjdataList(march()));
        const int opened = window.rowCount();
        QVERIFY(opened > 2000);
        const qlonglong last = window.value(opened - 1, QStringLiteral("pid")).toLongLong();
        QVERIFY(window.fetchedRowCount() <= 400);
        if (added) {
            Db::Exec(QStringLiteral("insert into jjdata (pid, xid, jjtype, pstype, djdate, psno, sl, je)"
                                    " values (90001, 90001, '201', '301', '2024-03-15 23:00:00', 'P1', 2, 7.5),"
                                    " (90002, 90002, '201', '301', '2024-03-14 23:00:00', 'P2', 1, 0.25)"));
        }
        Db::Exec(QStringLiteral("delete from jjdata where pid in (select pid from jjdata where pstype = '301'"
                                " and djdate >= '2024-03-16' order by djdate, pid limit 3)"));
        // The other desk's saves keep the stored counts; these writes went past them.
        JjTotals::RebuildDayCounts();
        ClientDataSet whole;
        whole.load(GetJjdataList(march()));
        QCOMPARE(whole.rowCount(), opened + added - 3);
        compareSums(whole, window, {"sl", "je"});
        compareRows(whole, window);
        QCOMPARE(window.value(window.rowCount() - 1, QStringLiteral("pid")).toLongLong(), last);
    }
}

// An editor saves the record, then appends it to the list it came from; the rest of the keys,
// read at that moment, already hold the record: it must show once, not twice.
void TestListWindow::savedThenAppendedShowsOnce()
{
    ClientDataSet window;
    window.loadWindowed(OpenJjdataList(march()));
    window.setKeyFields({QStringLiteral("pid")});
    const int opened = window.rowCount();
    QVERIFY(opened > 2000);
    Db::Exec(QStringLiteral("insert into jjdata (pid, xid, jjtype, pstype, djdate, psno, sl, je)"
                            " values (90001, 90001, '201', '301', '2024-03-15 23:00:00', 'P1', 2, 7.5)"));
    window.appendRow({{QStringLiteral("pid"), 90001}, {QStringLiteral("xid"), 90001}, {QStringLiteral("jjtype"), QStringLiteral("201")},
                      {QStringLiteral("pstype"), QStringLiteral("301")}, {QStringLiteral("djdate"), QStringLiteral("2024-03-15 23:00:00")},
                      {QStringLiteral("psno"), QStringLiteral("P1")}, {QStringLiteral("sl"), 2}, {QStringLiteral("je"), 7.5}});
    QCOMPARE(window.rowCount(), opened + 1);
    int shown = 0;
    for (int r = 0; r < window.rowCount(); ++r)
        shown += window.value(r, QStringLiteral("pid")).toLongLong() == 90001 ? 1 : 0;
    QCOMPARE(shown, 1);
    ClientDataSet whole;
    whole.load(GetJjdataList(march()));
    QCOMPARE(whole.rowCount(), window.rowCount());
    compareSums(whole, window, {"sl", "je"}, SumMatch::Shown);
}

void TestListWindow::ordersAsTheWholeList()
{
    seedOrders();
    TQryRep qry;
    qry.djdate = QStringLiteral("2024-03-01");
    qry.djdate2 = QStringLiteral("2024-03-31");
    for (const int check : {-1, 0}) {
        qry.check_state = check;
        ClientDataSet whole, window;
        whole.load(GetDjdataList(qry));
        window.loadWindowed(OpenDjdataList(qry));
        QVERIFY(whole.rowCount() > 300);
        compareSums(whole, window, {"spsl"});
        QVERIFY(window.fetchedRowCount() <= 200);
        for (const char* field : {"buyername", "spsl", "gxcount", "orderno"}) {
            whole.sortBy(QLatin1String(field), Qt::DescendingOrder);
            window.sortBy(QLatin1String(field), Qt::DescendingOrder);
            if (pids(window) != pids(whole))
                QFAIL(field);
        }
        QVERIFY(window.fetchedRowCount() <= 200);
        compareRows(whole, window);
    }
}

// Log lines of the same second keep the order they were written in, in both reads.
void TestListWindow::logAsTheWholeList()
{
    Db::Exec(QStringLiteral("begin"));
    Query q(QStringLiteral("insert into xlogs (dt, operno, opername, mm) values (:dt, :operno, :name, :mm)"));
    for (int i = 0; i < 900; ++i) {
        q.bind(QStringLiteral(":dt"), QStringLiteral("2024-03-05 10:%1:00").arg(59 - i / 20, 2, 10, QLatin1Char('0')))
            .bind(QStringLiteral(":operno"), i % 3 ? QStringLiteral("001") : QStringLiteral("002"))
            .bind(QStringLiteral(":name"), i % 3 ? QStringLiteral("系统管理员") : QStringLiteral("小林"))
            .bind(QStringLiteral(":mm"), QStringLiteral("保存计件数据 %1").arg(i))
            .exec();
    }
    Db::Exec(QStringLiteral("commit"));
    TQryRep rep;
    rep.djdate = QStringLiteral("2024-03-05 00:00:00");
    rep.djdate2 = QStringLiteral("2024-03-05 23:59:59");
    for (const QString& oper : {QString(), QStringLiteral("002")}) {
        rep.operno = oper;
        ClientDataSet whole, window;
        whole.load(GetLogList(rep));
        window.loadWindowed(OpenLogList(rep));
        QVERIFY(whole.rowCount() >= 300);
        QVERIFY(window.fetchedRowCount() <= 200);
        compareRows(whole, window);
        whole.sortBy(QStringLiteral("opername"));
        window.sortBy(QStringLiteral("opername"));
        compareRows(whole, window);
    }
}

QTEST_GUILESS_MAIN(TestListWindow)
#include "tst_listwindow.moc"
