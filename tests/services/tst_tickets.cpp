// Bundle tickets: cutting an order into bundles with one stub per line, reprinting, voiding, the list.
#include "TicketFixtures.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/ClientDataSet.h"
#include "services/Tickets.h"
#include "store/MenuIds.h"
#include "store/Session.h"

#include <QtTest>

using namespace tickets;

namespace {

QString failure(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

} // namespace

class TestTickets : public QObject {
    Q_OBJECT
private slots:
    void cutGivesBundlesAndRemainder_data();
    void cutGivesBundlesAndRemainder();
    void stubsOfALineNeverExceedIt();
    void refusals_data();
    void refusals();
    void reprintGivesTheSameCodes();
    void voidingABundleVoidsItsOpenStubsAndFreesThemForCutting();
    void listFiltersByOrderStateAndDay();
};

void TestTickets::cutGivesBundlesAndRemainder_data()
{
    QTest::addColumn<double>("pieces");
    QTest::addColumn<double>("size");
    QTest::addColumn<QStringList>("expected");
    // G02 takes two per piece, G01 one.
    QTest::newRow("remainder bundle") << 25.0 << 10.0
                                      << QStringList{"1|G02|20", "1|G01|10", "2|G02|20", "2|G01|10", "3|G02|10", "3|G01|5"};
    QTest::newRow("below the bundle size") << 7.0 << 10.0 << QStringList{"1|G02|14", "1|G01|7"};
    QTest::newRow("exact bundles") << 20.0 << 10.0 << QStringList{"1|G02|20", "1|G01|10", "2|G02|20", "2|G01|10"};
    QTest::newRow("fractional pieces") << 2.5 << 1.0
                                       << QStringList{"1|G02|2", "1|G01|1", "2|G02|2", "2|G01|1", "3|G02|1", "3|G01|0.5"};
}

void TestTickets::cutGivesBundlesAndRemainder()
{
    QFETCH(double, pieces);
    QFETCH(double, size);
    QFETCH(QStringList, expected);
    TestDb db;
    seedWorkshop();
    const int order = addOrder(pieces);
    const QList<int> made = CutBundles(order, size);
    QCOMPARE(made.size(), expected.size() / 2);
    QCOMPARE(stubs(order), expected);
    // Every stub has a code of its own that reads as a ticket code.
    QCOMPARE(count(QStringLiteral("select count(distinct code) from jjticket")), expected.size());
    const QStringList codes = dump(QStringLiteral("select code from jjticket"));
    for (const QString& code : codes)
        QVERIFY2(LooksLikeTicketCode(code), qPrintable(code));
}

void TestTickets::stubsOfALineNeverExceedIt()
{
    TestDb db;
    seedWorkshop();
    const int order = addOrder(25);
    // A line changed by hand no longer follows the route: 7 of G01 for 25 shirts.
    const int xh = scalar(QStringLiteral("select xh from djdata_gx where gxno = 'G01'"));
    UpdateDjdataGx(order, xh, 2, 0.5, 7);
    CutBundles(order, 10);
    QCOMPARE(dump(QStringLiteral("select bundle, sl from jjticket where gxno = 'G01' order by bundle")),
             (QStringList{"1|2.8", "2|2.8", "3|1.4"}));
    QCOMPARE(dump(QStringLiteral("select sum(sl) from jjticket where gxno = 'G01'")), QStringList{"7"});
    // Thirds do not add up in binary: the last bundle still closes the line exactly.
    const int order2 = addOrder(10, QStringLiteral("A2"));
    CutBundles(order2, 3);
    QCOMPARE(dump(QStringLiteral("select sum(sl) from jjticket where djpid = %1 and gxno = 'G01'").arg(order2)),
             QStringList{"10"});
}

void TestTickets::refusals_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    QTest::newRow("size 0") << "size0" << "每扎数量必须大于0";
    QTest::newRow("size below the quantities' precision") << "sizetiny" << "每扎数量必须大于0";
    QTest::newRow("too many bundles at once") << "sizesmall" << "一次最多分5000扎，请加大每扎数量";
    QTest::newRow("no such order") << "noorder" << "订单不存在";
    QTest::newRow("order without lines") << "nolines" << "订单没有工序，请先分解工序";
    QTest::newRow("all cut already") << "twice" << "订单数量已全部分扎";
    QTest::newRow("no printing right") << "noright" << "无操作权限";
    QTest::newRow("void without open stubs") << "voidtwice" << "该扎没有未使用的菲票";
}

void TestTickets::refusals()
{
    QFETCH(QString, what);
    QFETCH(QString, message);
    TestDb db;
    seedWorkshop();
    int order = addOrder(20);
    if (what == "nolines")
        sql(QStringLiteral("delete from djdata_gx"));
    if (what == "twice")
        CutBundles(order, 10);
    if (what == "noorder")
        order = 999;
    if (what == "noright") {
        sql(QStringLiteral("insert into operator (operno, opername) values ('002', '李会计')"));
        GrantMenu(QStringLiteral("002"), kMenuTickets);
        GrantFunc(QStringLiteral("002"), kMenuTickets, kFuncTicketVoid);
        CurrentOperNo = QStringLiteral("002");
    }
    const int before = count(QStringLiteral("select count(*) from jjticket"));
    if (what == "voidtwice") {
        CutBundles(order, 10);
        VoidBundle(order, 1);
        QCOMPARE(failure([&] { VoidBundle(order, 1); }), message);
        QCOMPARE(failure([&] { VoidBundle(order, 7); }), message);
        return;
    }
    const double size = what == "size0" ? 0 : what == "sizetiny" ? 0.00004 : what == "sizesmall" ? 0.0001 : 10;
    QCOMPARE(failure([&] { CutBundles(order, size); }), message);
    if (what == "noright")   // nor a reprint of what was cut
        QCOMPARE(failure([&] { GetTicketStubs(order); }), message);
    QCOMPARE(count(QStringLiteral("select count(*) from jjticket")), before);
}

void TestTickets::reprintGivesTheSameCodes()
{
    TestDb db;
    seedWorkshop();
    const int order = addOrder(25);
    CutBundles(order, 10);
    const std::vector<TicketStub> first = GetTicketStubs(order);
    QCOMPARE(int(first.size()), 6);
    const std::vector<TicketStub> again = GetTicketStubs(order);
    for (size_t i = 0; i < first.size(); ++i)
        QCOMPARE(again[i].code, first[i].code);
    // Print order: by bundle, then the lines' sort order; the texts the stub shows come along.
    QCOMPARE(first[0].gxname, QStringLiteral("锁边"));
    QCOMPARE(first[1].gxname, QStringLiteral("上领"));
    QCOMPARE(first[0].spname, QStringLiteral("衬衫"));
    QCOMPARE(first[0].orderno, QStringLiteral("A1"));
    QCOMPARE(first[4].bsl, 5.0);
    const std::vector<TicketStub> second = GetTicketStubs(order, {2});
    QCOMPARE(int(second.size()), 2);
    QCOMPARE(second[0].code, first[2].code);
}

void TestTickets::voidingABundleVoidsItsOpenStubsAndFreesThemForCutting()
{
    TestDb db;
    seedWorkshop();
    const int order = addOrder(25);
    CutBundles(order, 10);
    // One stub of bundle 3 is used already: it stays used, and its bundle stays live.
    sql(QStringLiteral("update jjticket set state = 1 where bundle = 3 and gxno = 'G02'"));
    VoidBundle(order, 2);
    VoidBundle(order, 3);
    QCOMPARE(dump(QStringLiteral("select bundle, gxno, state from jjticket where bundle in (2, 3) order by bundle, gxno")),
             (QStringList{"2|G01|2", "2|G02|2", "3|G01|2", "3|G02|1"}));
    QCOMPARE(GetTicketStubs(order).size(), size_t(3));
    // Bundle 2 is wholly void: its ten shirts are cut again under a new number with new codes; the
    // last new bundle also takes what the void stub of the live bundle 3 left on its line.
    const QList<int> made = CutBundles(order, 10);
    QCOMPARE(made, QList<int>{4});
    QCOMPARE(stubs(order).mid(3), (QStringList{"4|G02|20", "4|G01|15"}));
    QCOMPARE(count(QStringLiteral("select count(distinct code) from jjticket")),
             count(QStringLiteral("select count(*) from jjticket")));
    // What is not void never holds more than a line.
    QCOMPARE(dump(QStringLiteral("select l.gxno, l.sl - (select sum(t.sl) from jjticket t where t.xno = l.xno"
                                 " and t.state <> 2) from djdata_gx l order by l.gxno")),
             (QStringList{"G01|0", "G02|0"}));
    QVERIFY(logs().last().startsWith(QStringLiteral("分扎菲票 ")));
}

namespace {

// Stubs listed, after checking that the list as the form opens it (by keys, rows as reached)
// shows the whole read's stubs in its order with its total.
int listed(const TicketFilter& f)
{
    ClientDataSet whole, window;
    whole.load(GetTicketList(f));
    window.loadWindowed(OpenTicketList(f));
    if (window.rowCount() != whole.rowCount() || window.sum(QStringLiteral("sl")) != whole.sum(QStringLiteral("sl")))
        return -1;
    for (int r = 0; r < whole.rowCount(); ++r) {
        for (const QString& field : {QStringLiteral("code"), QStringLiteral("orderno"), QStringLiteral("state_desc")})
            if (window.value(r, field) != whole.value(r, field))
                return -1;
    }
    return whole.rowCount();
}

} // namespace

void TestTickets::listFiltersByOrderStateAndDay()
{
    TestDb db;
    seedWorkshop();
    const int a = addOrder(10, QStringLiteral("A1"));
    const int b = addOrder(10, QStringLiteral("B7"));
    CutBundles(a, 10);
    CutBundles(b, 5);
    VoidBundle(b, 2);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    TicketFilter f;
    QCOMPARE(listed(f), 6);
    f.orderno = QStringLiteral("b7");
    QCOMPARE(listed(f), 4);
    f.state = kTicketVoid;
    const ResultSet voided = GetTicketList(f);
    QCOMPARE(voided.rowCount(), 2);
    QCOMPARE(voided.value(0, QStringLiteral("state_desc")).toString(), QStringLiteral("已作废"));
    f = {};
    f.djdate = today;
    f.djdate2 = today;
    QCOMPARE(listed(f), 6);
    f.djdate = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    f.djdate2 = f.djdate;
    QCOMPARE(listed(f), 0);
    // A typed quote or wildcard is just text.
    f = {};
    f.orderno = QStringLiteral("%'");
    QCOMPARE(listed(f), 0);
}

QTEST_GUILESS_MAIN(TestTickets)
#include "tst_tickets.moc"
