// Orders and their lines: numbering, lists, review, line operations, completed and remaining quantities.
#include "SqlHelpers.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Numbers.h"
#include "services/Djdata.h"
#include "services/Jjdata.h"
#include "store/DBFun.h"
#include "store/Session.h"

#include <QSqlRecord>
#include <QtTest>

#include <functional>

// Registers TQryRep as a Qt metatype so that listFilters_data can put whole filter structs in a
// data column and listFilters can fetch them back.
Q_DECLARE_METATYPE(TQryRep)

namespace {

// Two products; SP01's route: G02 (pxh 1, 2 per piece at 0.125), G01 (pxh 2), G03 (pxh 2, after G01 by code).
void seedCatalogue()
{
    // SP01 is the product the route below belongs to; SP02 gets no goods_gx rows, and later tests
    // use it as a product without a route.
    sql(QStringLiteral("insert into goods (spno, spname, spmodal) values ('SP01', '衬衫', 'XL'), ('SP02', '裤子', 'M')"));
    sql(QStringLiteral("insert into jjgxtype (typeno, typename, pno, xlevel) values ('01', '缝制', '', 1)"));
    sql(QStringLiteral("insert into jjgx (gxno, gxname, typeno, price, unit) values ('G01', '上领', '01', 0.5, '件'),"
                       " ('G02', '锁边', '01', 0.125, '件'), ('G03', '钉扣', '01', 0.3333, '粒')"));
    // Route quantities are per piece of the order. With the default order of 10 pieces, the G02
    // line generates 2 × 10 = 20 at 0.125. G03 and G01 share pxh 2, so generatedLines can show
    // that ties are broken by step code.
    sql(QStringLiteral("insert into goods_gx (spno, gxno, sl, price, je, pxh) values ('SP01', 'G02', 2, 0.125, 0.25, 1),"
                       " ('SP01', 'G03', 1, 0.3333, 0.33, 2), ('SP01', 'G01', 1, 0.5, 0.5, 2)"));
    // P001 is the worker whom addWork credits, either directly for single records or through the
    // share row for shared ones.
    sql(QStringLiteral("insert into person (psno, psname, bmno) values ('P001', '张三', '01')"));
    // Operator 002 is the reviewer whose name shows in the list, and the second desk in the
    // permission tests.
    sql(QStringLiteral("insert into operator (operno, opername) values ('002', '李会计')"));
}

// Builds an unsaved order header. pid, xid and djno are left for SaveDjdata to fill, and
// saveNumbersAndModifyKeepsIdentity shows that it writes them back into the struct.
TDjdata order(const QString& date, const QString& orderno = QStringLiteral("A1"), const QString& spno = QStringLiteral("SP01"),
              double spsl = 10)
{
    TDjdata d;
    d.djdate = date;
    d.orderno = orderno;
    d.buyername = QStringLiteral("华联商厦");
    d.spno = spno;
    d.spsl = spsl;
    return d;
}

// Takes the order by value, so the numbers that SaveDjdata writes back are dropped and only the
// returned pid is kept.
int addOrder(TDjdata d) { return SaveDjdata(kSaveAdd, d); }

// A piece-work record of `sl` against an order line.
void addWork(const QString& djno, const QString& xno, double sl, const QString& pstype = kPstypeSingle)
{
    TJjdata r;
    // An empty line number makes a plain step record, which completedAndRemaining uses as work
    // that no order counts.
    r.jjtype = xno.isEmpty() ? kJjtypeStep : kJjtypeOrder;
    r.pstype = pstype;
    r.djdate = QStringLiteral("2019-05-30");
    // Shared records carry no worker of their own; P001 is named in the share row instead.
    r.psno = pstype == kPstypeSingle ? QStringLiteral("P001") : QString();
    r.gxno = QStringLiteral("G01");
    r.price = 0.5;
    r.dj_djno = djno;
    r.dj_xno = xno;
    // Work against a line names the line's product and step and takes its price.
    Query line(QStringLiteral("select d.spno, l.gxno, coalesce(l.price, 0) from djdata_gx l"
                              " inner join djdata d on d.pid = l.pid where l.xno = :xno"));
    // When no line matches, as with an empty xno, the record keeps G01 at 0.5 and an empty
    // product.
    line.bind(QStringLiteral(":xno"), xno).exec();
    if (line.next()) {
        r.spno = line.value(0).toString();
        r.gxno = line.value(1).toString();
        r.price = line.value(2).toDouble();
    }
    r.sl = sl;
    // Amount is price × quantity to the cent, e.g. 30 × 0.5 = 15.00.
    r.je = RoundDecimals(r.price * sl, 2);
    ChangeSet shares;
    if (pstype == kPstypeShared)
        shares.insert({{QStringLiteral("psno"), QStringLiteral("P001")}, {QStringLiteral("je"), r.je}});
    // These records count against lines whatever their quantity.
    SetParam(QStringLiteral("OVERGO"), QStringLiteral("1"));
    // OVERGO is set just before saving, so work beyond a line's remaining quantity is still
    // stored, which the -3 remainder in completedAndRemaining relies on.
    SaveJjdata(kSaveAdd, r, shares);
}

// "xh:xid:xno:gxno:sl:price:je:pxh" of an order's lines, in list order.
QStringList lines(int pid)
{
    // Each row becomes one colon-joined string, so whole line lists can be compared in a single
    // QCOMPARE.
    const ResultSet rs = GetDjdataGxList(pid);
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList f;
        // Numbers come out through toString, so 0.50 reads "0.5" and 1.00 reads "1" in the
        // expected strings.
        for (const char* c : {"xh", "xid", "xno", "gxno", "sl", "price", "je", "pxh"})
            f << rs.value(r, QString::fromLatin1(c)).toString();
        out << f.join(QLatin1Char(':'));
    }
    return out;
}

} // namespace

// Every data-free slot builds its own TestDb, and data-driven slots build one per row, so no test
// sees another's orders, lines or log.
class TestDjdata : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void saveNumbersAndModifyKeepsIdentity();
    void listColumnsAndReview();
    void listFilters_data();
    void listFilters();
    void search_data();
    void search();
    void addUpdateDeleteLines();
    void generatedLines_data();
    void generatedLines();
    void generateAgainReplacesLines();
    void failedGenerationKeepsOldLines_data();
    void failedGenerationKeepsOldLines();
    void completedAndRemaining();
    void inUseOrdersAndLinesStay();
    void changeRulesReadTheStoredOrder_data();
    void changeRulesReadTheStoredOrder();
};

void TestDjdata::init()
{
    // Saved orders record this operator as operno, and saveNumbersAndModifyKeepsIdentity checks
    // for "001".
    CurrentOperNo = QStringLiteral("001");
    CurrentOperName = QStringLiteral("系统管理员");
}

void TestDjdata::cleanup()
{
    // Clears the signed-in operator so no later test inherits one.
    CurrentOperNo.clear();
    CurrentOperName.clear();
}

void TestDjdata::saveNumbersAndModifyKeepsIdentity()
{
    TestDb db;
    seedCatalogue();
    struct Case {
        const char* date;
        int pid;
        int xid;
        const char* djno;
    };
    // xid counts orders within a month: 05-30 and 05-31 get 1 and 2, and 06-01 starts again at 1.
    // pid keeps counting across months. djno is "DD", the date and xid padded to four digits, e.g.
    // 2019-05-31 with xid 2 gives DD201905310002.
    const Case cases[] = {{"2019-05-30", 1, 1, "DD201905300001"},
                          {"2019-05-31", 2, 2, "DD201905310002"},
                          {"2019-06-01", 3, 1, "DD201906010001"}};
    for (const Case& c : cases) {
        TDjdata d = order(QString::fromLatin1(c.date));
        // A wrong type is given on purpose, and the save replaces it.
        d.djtype = QStringLiteral("999");   // orders are always "101"
        QCOMPARE(SaveDjdata(kSaveAdd, d), c.pid);
        QCOMPARE(d.xid, c.xid);
        QCOMPARE(d.djno, QString::fromLatin1(c.djno));
        QCOMPARE(d.djtype, QStringLiteral("101"));
        QCOMPARE(d.operno, QStringLiteral("001"));
    }

    // Another operator with the order menu right and leave to edit others' data, so modifying
    // 001's order is allowed.
    CurrentOperNo = QStringLiteral("002");
    GrantMenu(CurrentOperNo, 2003);
    AllowEditOthers = true;
    // The quote in the order number shows the value is stored as given rather than breaking the
    // statement.
    TDjdata moved = order(QStringLiteral("2019-07-02"), QStringLiteral("B'2"), QStringLiteral("SP02"), 5);
    moved.pid = 1;
    // The xid and djno passed in are ignored. Identity fields come from the stored row, as the
    // reads below show.
    moved.xid = 50;
    moved.djno = QStringLiteral("X");
    moved.mm = QStringLiteral("加急");
    QCOMPARE(SaveDjdata(kSaveModify, moved), 1);
    Query q(QStringLiteral("select xid, djtype, djno, operno, djdate, orderno, spno, spsl, mm from djdata where pid = 1"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.toInt(QStringLiteral("xid")), 1);
    QCOMPARE(q.text(QStringLiteral("djtype")), QStringLiteral("101"));
    QCOMPARE(q.text(QStringLiteral("djno")), QStringLiteral("DD201905300001"));
    QCOMPARE(q.text(QStringLiteral("operno")), QStringLiteral("001"));
    // A date-only value is stored with a midnight time.
    QCOMPARE(q.text(QStringLiteral("djdate")), QStringLiteral("2019-07-02 00:00:00"));
    QCOMPARE(q.text(QStringLiteral("orderno")), QStringLiteral("B'2"));
    QCOMPARE(q.text(QStringLiteral("spno")), QStringLiteral("SP02"));
    QCOMPARE(q.toDouble(QStringLiteral("spsl")), 5.0);
    QCOMPARE(q.text(QStringLiteral("mm")), QStringLiteral("加急"));
    // On modify, the stored number is written back into the caller's struct in place of "X".
    QCOMPARE(moved.djno, QStringLiteral("DD201905300001"));
    QCOMPARE(logTexts(), (QStringList{"新增订单 DD201905300001", "新增订单 DD201905310002", "新增订单 DD201906010001",
                                      "修改订单 DD201905300001"}));

    // No order has pid 9, and an order with an empty date is refused; neither adds a row or a log
    // entry.
    moved.pid = 9;
    QVERIFY_THROWS_EXCEPTION(AppError, SaveDjdata(kSaveModify, moved));
    TDjdata bad = order(QString());
    QVERIFY_THROWS_EXCEPTION(AppError, SaveDjdata(kSaveAdd, bad));
    QCOMPARE(scalar(QStringLiteral("select count(*) from djdata")), 3);
    QCOMPARE(logTexts().size(), 4);
}

void TestDjdata::listColumnsAndReview()
{
    TestDb db;
    seedCatalogue();
    const int pid = addOrder(order(QStringLiteral("2019-05-30")));
    AddDjdataGx(pid, QStringLiteral("G01"));
    AddDjdataGx(pid, QStringLiteral("G02"));
    // Reviews as operator 002 with state 1. The list then shows that operator's name and a review
    // time.
    CheckDjdata(pid, 1, QStringLiteral("002"));

    TQryRep qry;
    ResultSet rs = GetDjdataList(qry);
    QCOMPARE(rs.rowCount(), 1);
    for (const char* c : {"pid", "djno", "sitename", "spname", "spmodal", "opername", "check_state_desc",
                          "check_opername", "gxcount"})
        QVERIFY2(rs.columnIndex(QString::fromLatin1(c)) >= 0, c);
    QCOMPARE(rs.value(0, QStringLiteral("spname")).toString(), QStringLiteral("衬衫"));
    QCOMPARE(rs.value(0, QStringLiteral("spmodal")).toString(), QStringLiteral("XL"));
    QCOMPARE(rs.value(0, QStringLiteral("opername")).toString(), QStringLiteral("系统管理员"));
    QCOMPARE(rs.value(0, QStringLiteral("check_state_desc")).toString(), QStringLiteral("已审核"));
    QCOMPARE(rs.value(0, QStringLiteral("check_opername")).toString(), QStringLiteral("李会计"));
    // gxcount counts the order's two lines.
    QCOMPARE(rs.value(0, QStringLiteral("gxcount")).toInt(), 2);
    QVERIFY(!rs.value(0, QStringLiteral("check_time")).toString().isEmpty());

    // Undoing the review leaves check_operno an empty string rather than NULL, but sets check_time
    // back to NULL.
    CheckDjdata(pid, 0, QStringLiteral("002"));
    rs = GetDjdataList(qry);
    QCOMPARE(rs.value(0, QStringLiteral("check_state_desc")).toString(), QStringLiteral("未审核"));
    QCOMPARE(rs.value(0, QStringLiteral("check_operno")).toString(), QString());
    QVERIFY(!rs.value(0, QStringLiteral("check_operno")).isNull());
    QVERIFY(rs.value(0, QStringLiteral("check_time")).isNull());
    // Skips the three entries from adding the order and its two lines.
    QCOMPARE(logTexts().mid(3), (QStringList{"审核订单 DD201905300001", "弃审订单 DD201905300001"}));
    // Reviewing an order that does not exist is an error.
    QVERIFY_THROWS_EXCEPTION(AppError, CheckDjdata(7, 1, QStringLiteral("001")));
}

void TestDjdata::listFilters_data()
{
    // Orders (pid: date, order number, product, review): 1: 05-01 "A'1" SP01 NULL; 2: 05-15 "50%" SP02 reviewed;
    // 3: 05-31 "a_b\c" SP01 unreviewed (0); 4: 06-01 "订单甲" SP01; and one document of another type.
    QTest::addColumn<TQryRep>("qry");
    QTest::addColumn<QList<int>>("expected");
    // Every row starts from May 1 to May 31 and changes one thing.
    auto with = [](auto change) {
        TQryRep q;
        q.djdate = QStringLiteral("2019-05-01");
        q.djdate2 = QStringLiteral("2019-05-31");
        change(q);
        return q;
    };
    // pid 3 is stored at 18:00 on May 31 and still falls inside an end date of May 31, so the end
    // day counts whole.
    QTest::newRow("month, whole end day") << with([](TQryRep&) {}) << QList<int>{1, 2, 3};
    QTest::newRow("end day only") << with([](TQryRep& q) { q.djdate = QStringLiteral("2019-05-31"); }) << QList<int>{3};
    // Unreviewed matches both a NULL state (pid 1) and an explicit 0 (pid 3). pid 4 is outside the
    // dates.
    QTest::newRow("unreviewed, NULL too") << with([](TQryRep& q) { q.check_state = 0; }) << QList<int>{1, 3};
    QTest::newRow("reviewed") << with([](TQryRep& q) { q.check_state = 1; }) << QList<int>{2};
    // The product code matches regardless of case.
    QTest::newRow("product") << with([](TQryRep& q) { q.spno = QStringLiteral("sp01"); }) << QList<int>{1, 3};
    // These four rows show that quote, percent, underscore and backslash are matched as literal
    // characters in the order number, not as wildcards.
    QTest::newRow("quote") << with([](TQryRep& q) { q.orderno = QStringLiteral("'"); }) << QList<int>{1};
    QTest::newRow("percent") << with([](TQryRep& q) { q.orderno = QStringLiteral("%"); }) << QList<int>{2};
    QTest::newRow("underscore") << with([](TQryRep& q) { q.orderno = QStringLiteral("_"); }) << QList<int>{3};
    QTest::newRow("backslash") << with([](TQryRep& q) { q.orderno = QStringLiteral("\\"); }) << QList<int>{3};
    // The end date is widened to take in pid 4 on June 1.
    QTest::newRow("chinese") << with([](TQryRep& q) {
        q.orderno = QStringLiteral("甲");
        q.djdate2 = QStringLiteral("2019-06-30");
    }) << QList<int>{4};
    // With no dates set every order is listed, but never the two type-102 documents.
    QTest::newRow("every date") << TQryRep{} << QList<int>{1, 2, 3, 4};
}

void TestDjdata::listFilters()
{
    QFETCH(TQryRep, qry);
    QFETCH(QList<int>, expected);
    TestDb db;
    seedCatalogue();
    addOrder(order(QStringLiteral("2019-05-01"), QStringLiteral("A'1")));
    addOrder(order(QStringLiteral("2019-05-15"), QStringLiteral("50%"), QStringLiteral("SP02")));
    addOrder(order(QStringLiteral("2019-05-31"), QStringLiteral("a_b\\c")));
    addOrder(order(QStringLiteral("2019-06-01"), QStringLiteral("订单甲")));
    // Gives pid 3 a time of day so the end-of-day rows are meaningful.
    sql(QStringLiteral("update djdata set djdate = '2019-05-31 18:00:00' where pid = 3"));
    // Documents of another type, dated and numbered to match the filters, must never appear.
    sql(QStringLiteral("insert into djdata (pid, xid, djtype, djno, djdate, orderno) values (5, 1, '102', 'X1', '2019-05-02 00:00:00', 'A'),"
                       " (6, 1, '102', 'X2', '2019-05-02 00:00:00', 'A')"));
    // pid 2 ends reviewed. pid 3 is reviewed and then unreviewed, leaving state 0. pid 1 and pid 4
    // are never reviewed.
    CheckDjdata(2, 1, QStringLiteral("001"));
    CheckDjdata(3, 1, QStringLiteral("001"));
    CheckDjdata(3, 0, QStringLiteral("001"));
    QCOMPARE(pids(GetDjdataList(qry)), expected);
}

void TestDjdata::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");
    // Empty text lists all orders by ascending date: pid 3 on 05-01, pid 1 on 05-10, pid 2 on
    // 05-20.
    QTest::newRow("empty lists every order by date") << "" << QList<int>{3, 1, 2};
    QTest::newRow("order number") << "A1" << QList<int>{1};
    QTest::newRow("product code") << "sp02" << QList<int>{2};
    // "1" hits SP01 on pids 3 and 1 (and A1 on pid 1). pid 2 has SP02 and "50%", so it is left
    // out.
    QTest::newRow("either") << "1" << QList<int>{3, 1};   // SP01, or A1
    QTest::newRow("percent literally") << "%" << QList<int>{2};
    // Only pid 3's order number 甲' holds a quote.
    QTest::newRow("quote literally") << "'" << QList<int>{3};
    QTest::newRow("chinese") << "甲" << QList<int>{3};
    QTest::newRow("nothing") << "Z" << QList<int>{};
}

void TestDjdata::search()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    TestDb db;
    seedCatalogue();
    addOrder(order(QStringLiteral("2019-05-10"), QStringLiteral("A1")));
    addOrder(order(QStringLiteral("2019-05-20"), QStringLiteral("50%"), QStringLiteral("SP02")));
    addOrder(order(QStringLiteral("2019-05-01"), QStringLiteral("甲'")));
    CheckDjdata(1, 1, QStringLiteral("001"));   // reviewed orders are offered too
    // A type-102 document with a matching number and product is never returned.
    sql(QStringLiteral("insert into djdata (pid, xid, djtype, djno, djdate, orderno, spno) values (9, 1, '102', 'X', '2019-05-02', 'A1', 'SP01')"));
    const ResultSet rs = SearchDjdata(text);
    QCOMPARE(pids(rs), expected);
    if (rs.rowCount() > 0)
        QVERIFY(rs.columnIndex(QStringLiteral("spname")) >= 0 && rs.columnIndex(QStringLiteral("opername")) >= 0);
}

void TestDjdata::addUpdateDeleteLines()
{
    TestDb db;
    seedCatalogue();
    const int pid = addOrder(order(QStringLiteral("2019-05-30")));
    AddDjdataGx(pid, QStringLiteral("G01"));
    AddDjdataGx(pid, QStringLiteral("G02"));
    // The step code is matched without regard to case and stored as G03.
    AddDjdataGx(pid, QStringLiteral("g03"));
    // One piece at the step's price; the amount in cents like every other line.
    QCOMPARE(lines(pid), (QStringList{"1:1:00000001:G01:1:0.5:0.5:0", "2:2:00000002:G02:1:0.125:0.13:0",
                                      "3:3:00000003:G03:1:0.3333:0.33:0"}));
    QCOMPARE(GetDjdataGxCount(pid), 3);

    DeleteDjdataGx(pid, 2);
    AddDjdataGx(pid, QStringLiteral("G02"));   // continues after the largest line number
    QCOMPARE(scalar(QStringLiteral("select max(xh) from djdata_gx")), 4);
    QCOMPARE(scalar(QStringLiteral("select max(xid) from djdata_gx")), 4);

    // The arguments after pid and xh are pxh, price and quantity.
    UpdateDjdataGx(pid, 3, -1, 0.3333, 3);   // 3 x 0.3333 = 0.9999 -> 1.00; sort number moves it first
    // The list is ordered by pxh, so the -1 line comes first.
    QCOMPARE(lines(pid).first(), QStringLiteral("3:3:00000003:G03:3:0.3333:1:-1"));
    QCOMPARE(GetDjdataGxCount(pid), 3);
    QCOMPARE(GetDjdataGxCount(42), 0);

    QVERIFY_THROWS_EXCEPTION(AppError, UpdateDjdataGx(pid, 2, 0, 1, 1));
    QVERIFY_THROWS_EXCEPTION(AppError, DeleteDjdataGx(pid, 2));
    QVERIFY_THROWS_EXCEPTION(AppError, AddDjdataGx(pid, QStringLiteral("G99")));
    QVERIFY_THROWS_EXCEPTION(AppError, AddDjdataGx(42, QStringLiteral("G01")));
    // What the line dialog refuses, the service refuses in the same words.
    const auto refusalOf = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const Refusal& r) {
            return r.text();
        }
        return QString();
    };
    // A step already on the order is refused even when its code differs only in case.
    QCOMPARE(refusalOf([&] { AddDjdataGx(pid, QStringLiteral("g01")); }), QStringLiteral("工序已存在"));
    QCOMPARE(refusalOf([&] { UpdateDjdataGx(pid, 1, 0, 0.5, 0); }), QStringLiteral("数量不能为0"));
    QCOMPARE(refusalOf([&] { UpdateDjdataGx(pid, 1, 0, 0.5, -2); }), QStringLiteral("数量不能为负数"));
    QCOMPARE(refusalOf([&] { UpdateDjdataGx(pid, 1, 0, -0.5, 2); }), QStringLiteral("单价不能为负数"));
    // None of the refused calls added or removed a line.
    QCOMPARE(lines(pid).size(), 3);
    // Skips the order's own entry. Each add, delete and change of a line logs the order number and
    // the line's xno.
    QCOMPARE(logTexts().mid(1), (QStringList{"添加订单工序 DD201905300001 00000001", "添加订单工序 DD201905300001 00000002",
                                             "添加订单工序 DD201905300001 00000003", "删除订单工序 DD201905300001 00000002",
                                             "添加订单工序 DD201905300001 00000004", "修改订单工序 DD201905300001 00000003"}));
}

void TestDjdata::generatedLines_data()
{
    QTest::addColumn<QString>("flen");
    QTest::addColumn<QStringList>("xnos");
    // FLEN sets the width of the zero-padded xno. Empty means no padding. A width narrower than
    // the number, like " 1 ", leaves it whole.
    QTest::newRow("delivered 8") << "8" << QStringList{"00000041", "00000042", "00000043"};
    QTest::newRow("6") << "6" << QStringList{"000041", "000042", "000043"};
    QTest::newRow("empty, no padding") << "" << QStringList{"41", "42", "43"};
    QTest::newRow("narrower than the id") << " 1 " << QStringList{"41", "42", "43"};
}

void TestDjdata::generatedLines()
{
    QFETCH(QString, flen);
    QFETCH(QStringList, xnos);
    TestDb db;
    seedCatalogue();
    SetParam(QStringLiteral("FLEN"), flen);
    // Another order's line already holds id 40.
    sql(QStringLiteral("insert into djdata_gx (pid, xh, xid, xno, gxno, sl, price, je) values (77, 1, 40, 'L40', 'G01', 1, 1, 1)"));
    const int pid = addOrder(order(QStringLiteral("2019-05-30")));
    GenerateDjdataGx(pid);

    // Route order: pxh, then step code; sl = 10 x route quantity; je to the cent.
    QCOMPARE(lines(pid), (QStringList{"1:41:" + xnos[0] + ":G02:20:0.125:2.5:1", "2:42:" + xnos[1] + ":G01:10:0.5:5:2",
                                      "3:43:" + xnos[2] + ":G03:10:0.3333:3.33:2"}));
    QCOMPARE(logTexts().last(), QStringLiteral("生成订单工序 DD201905300001"));
}

void TestDjdata::generateAgainReplacesLines()
{
    TestDb db;
    seedCatalogue();
    const int pid = addOrder(order(QStringLiteral("2019-05-30")));
    AddDjdataGx(pid, QStringLiteral("G01"));
    GenerateDjdataGx(pid);
    QCOMPARE(scalar(QStringLiteral("select min(xid) from djdata_gx")), 2);   // new ids, not the old line's
    // Generating again replaces all three lines. New ids 5 to 7 are taken, and xh numbering
    // restarts at 1.
    GenerateDjdataGx(pid);
    QCOMPARE(scalar(QStringLiteral("select count(*) from djdata_gx")), 3);
    QCOMPARE(scalar(QStringLiteral("select min(xid) from djdata_gx")), 5);
    QCOMPARE(scalar(QStringLiteral("select min(xh) from djdata_gx")), 1);

    // A product without a route is refused and the order keeps its lines.
    TDjdata other = order(QStringLiteral("2019-05-30"), QStringLiteral("A2"), QStringLiteral("SP02"));
    const int empty = SaveDjdata(kSaveAdd, other);
    AddDjdataGx(empty, QStringLiteral("G01"));
    // SP02 has no route. Generation is refused and the existing manual line stays.
    QVERIFY_THROWS_EXCEPTION(Refusal, GenerateDjdataGx(empty));
    QCOMPARE(GetDjdataGxCount(empty), 1);
    // Generating for an order that does not exist is an error.
    QVERIFY_THROWS_EXCEPTION(AppError, GenerateDjdataGx(42));
}

void TestDjdata::failedGenerationKeepsOldLines_data()
{
    QTest::addColumn<QString>("flen");
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<bool>("refuseThirdLine");
    QTest::addColumn<QString>("message");
    // Three ways generation can fail: a non-numeric FLEN, a line that work already counts against,
    // and a database error after part of the new lines are written.
    QTest::newRow("FLEN not a number") << "6a" << false << false << "流水码位数参数(FLEN)设置有误：'6a' 不是有效的整数";
    QTest::newRow("lines already counted") << "8" << true << false << "工序已引用，不允许操作";
    QTest::newRow("insert fails halfway") << "8" << false << true << "磁盘已满";
}

void TestDjdata::failedGenerationKeepsOldLines()
{
    QFETCH(QString, flen);
    QFETCH(bool, inUse);
    QFETCH(bool, refuseThirdLine);
    QFETCH(QString, message);
    TestDb db;
    seedCatalogue();
    const int pid = addOrder(order(QStringLiteral("2019-05-30")));
    AddDjdataGx(pid, QStringLiteral("G01"));
    AddDjdataGx(pid, QStringLiteral("G02"));
    if (inUse)
        addWork(QStringLiteral("DD201905300001"), QStringLiteral("00000002"), 3);
    // The database refuses the last route line, after the old lines are gone and two new ones are in.
    if (refuseThirdLine)
        FailWrites(QStringLiteral("refuse_third"), QStringLiteral("before insert"), QStringLiteral("djdata_gx"),
                   QStringLiteral("new.xh = 3"), QStringLiteral("磁盘已满"));
    const QStringList before = lines(pid);
    const int logs = logTexts().size();
    // FLEN is set only after the old lines exist, so it affects generation alone.
    SetParam(QStringLiteral("FLEN"), flen);
    try {
        GenerateDjdataGx(pid);
        QFAIL("generation went through");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), message);
    }
    // The order ends with the exact lines it had and no new log entry, so the failed generation
    // left no trace.
    QCOMPARE(lines(pid), before);
    QCOMPARE(logTexts().size(), logs);
}

void TestDjdata::completedAndRemaining()
{
    TestDb db;
    seedCatalogue();
    const int pid = addOrder(order(QStringLiteral("2019-05-30")));
    AddDjdataGx(pid, QStringLiteral("G01"));
    AddDjdataGx(pid, QStringLiteral("G02"));
    UpdateDjdataGx(pid, 1, 0, 0.5, 100);
    addWork(QStringLiteral("DD201905300001"), QStringLiteral("00000001"), 30);
    addWork(QStringLiteral("DD201905300001"), QStringLiteral("00000001"), 45, kPstypeShared);
    CheckJjdata(1, 1, QStringLiteral("001"));   // reviewed or not, both count
    // A plain step record with no order line is left out of every figure below.
    addWork(QString(), QString(), 7);           // not against an order

    const ResultSet rs = GetDjdataGxList(pid);
    QCOMPARE(rs.rowCount(), 2);
    // Remaining is quantity minus done: 100 - 75 = 25.
    QCOMPARE(rs.value(0, QStringLiteral("oksl")).toDouble(), 75.0);
    QCOMPARE(rs.value(0, QStringLiteral("notsl")).toDouble(), 25.0);
    QCOMPARE(rs.value(0, QStringLiteral("gxname")).toString(), QStringLiteral("上领"));
    QCOMPARE(rs.value(0, QStringLiteral("unit")).toString(), QStringLiteral("件"));
    QCOMPARE(rs.value(0, QStringLiteral("typename")).toString(), QStringLiteral("缝制"));
    // A line with no work shows NULL done, yet its remaining equals its quantity of 1.
    QVERIFY(rs.value(1, QStringLiteral("oksl")).isNull());
    QCOMPARE(rs.value(1, QStringLiteral("notsl")).toDouble(), 1.0);

    // The three figures are quantity, done and remaining. An unknown or empty line number gives
    // all zeros.
    QCOMPARE(GetDjdataGxRemain(QStringLiteral("00000001")), (DjdataGxRemain{100, 75, 25}));
    QCOMPARE(GetDjdataGxRemain(QStringLiteral("00000002")), (DjdataGxRemain{1, 0, 1}));
    QCOMPARE(GetDjdataGxRemain(QStringLiteral("99999999")), (DjdataGxRemain{0, 0, 0}));
    QCOMPARE(GetDjdataGxRemain(QString()), (DjdataGxRemain{0, 0, 0}));
    addWork(QStringLiteral("DD201905300001"), QStringLiteral("00000002"), 4);
    // Work beyond the line's quantity is not capped: 1 - 4 = -3.
    QCOMPARE(GetDjdataGxRemain(QStringLiteral("00000002")), (DjdataGxRemain{1, 4, -3}));

    // A line whose step is gone is not listed, but still counted.
    sql(QStringLiteral("delete from jjgx where gxno = 'G02'"));
    // Listing needs the step's row, but the count does not.
    QCOMPARE(GetDjdataGxList(pid).rowCount(), 1);
    QCOMPARE(GetDjdataGxCount(pid), 2);
}

void TestDjdata::inUseOrdersAndLinesStay()
{
    TestDb db;
    seedCatalogue();
    const int used = addOrder(order(QStringLiteral("2019-05-30")));
    const int unused = addOrder(order(QStringLiteral("2019-05-30"), QStringLiteral("A2")));
    // Both orders get three generated lines with xnos 00000001 to 00000006, and the first order's
    // G02 line is 00000001.
    GenerateDjdataGx(used);
    GenerateDjdataGx(unused);

    // A record that only carries the order number text does not use the order.
    TJjdata loose;
    loose.jjtype = kJjtypeStep;
    loose.pstype = kPstypeSingle;
    loose.djdate = QStringLiteral("2019-05-30");
    loose.orderno = QStringLiteral("A1");
    loose.psno = QStringLiteral("P001");
    loose.gxno = QStringLiteral("G01");
    loose.price = 0.5;
    loose.sl = 1;
    loose.je = 0.5;
    SaveJjdata(kSaveAdd, loose);
    QVERIFY(!DjdataInUse(QStringLiteral("DD201905300001")));
    QVERIFY(!DjdataInUse(QString()));

    addWork(QStringLiteral("DD201905300001"), QStringLiteral("00000001"), 5);
    // The order number is matched regardless of case.
    QVERIFY(DjdataInUse(QStringLiteral("dd201905300001")));
    const int logs = logTexts().size();
    try {
        // Both refusals leave the order, its three lines and the log as they were.
        DeleteDjdata(used, 0);
        QFAIL("an order in use was deleted");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), QStringLiteral("订单已引用，不允许删除"));
    }
    try {
        DeleteDjdataGx(used, 1);
        QFAIL("a line in use was deleted");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), QStringLiteral("工序已引用，不能操作"));
    }
    QCOMPARE(GetDjdataGxCount(used), 3);
    QCOMPARE(logTexts().size(), logs);
    DeleteDjdataGx(used, 2);   // a line nothing counts against may go

    // Deleting an unused order also removes its lines.
    DeleteDjdata(unused, 0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from djdata where pid = 2")), 0);
    QCOMPARE(GetDjdataGxCount(unused), 0);
    QCOMPARE(GetDjdataGxCount(used), 2);
    QCOMPARE(logTexts().last(), QStringLiteral("删除订单 DD201905300002"));
    // Deleting the same order twice is an error.
    QVERIFY_THROWS_EXCEPTION(AppError, DeleteDjdata(unused, 0));
}

// Everything stored about an order and its lines, to prove a refused call changed nothing.
QString orderSnapshot(int pid)
{
    // Every column of the order row plus its formatted lines, so any stored change makes the
    // snapshot differ.
    Query q(QStringLiteral("select * from djdata where pid = :pid"));
    q.bind(QStringLiteral(":pid"), pid).exec();
    QStringList cells;
    if (q.next())
        for (int i = 0; i < q.raw().record().count(); ++i)
            cells << q.value(i).toString();
    return cells.join(QLatin1Char('|')) + QStringLiteral(" / ") + lines(pid).join(QLatin1Char(','));
}

void TestDjdata::changeRulesReadTheStoredOrder_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");   // empty: allowed
    const QString reviewed = QStringLiteral("已审核，不允许操作");
    const QString others = QStringLiteral("不允许修改他人数据");
    const QString noRight = QStringLiteral("无操作权限");
    // In each reviewed row the loaded copy still says unreviewed. Refusal shows the check reads
    // the stored order.
    QTest::newRow("reviewed after loading: modify") << "reviewed" << "modify" << reviewed;
    QTest::newRow("reviewed after loading: delete") << "reviewed" << "delete" << reviewed;
    QTest::newRow("reviewed: add line") << "reviewed" << "line" << reviewed;
    QTest::newRow("reviewed: generate lines") << "reviewed" << "generate" << reviewed;
    QTest::newRow("another's: modify") << "others" << "modify" << others;
    QTest::newRow("another's: delete") << "others" << "delete" << others;
    // The lines are the order's: another operator's lines are his too.
    QTest::newRow("another's: add line") << "others" << "line" << others;
    QTest::newRow("another's: change line") << "others" << "change line" << others;
    QTest::newRow("another's: delete line") << "others" << "delete line" << others;
    QTest::newRow("another's: generate lines") << "others" << "generate" << others;
    // Only the setup named exactly "others" turns off AllowEditOthers, so "others allowed" passes.
    QTest::newRow("another's when allowed: change line") << "others allowed" << "change line" << "";
    QTest::newRow("another's when allowed: modify") << "others allowed" << "modify" << "";
    // Operator 002 with no menu right for 2003 may not add, change, delete or generate.
    QTest::newRow("no right: add") << "no right" << "add" << noRight;
    QTest::newRow("no right: modify") << "no right" << "modify" << noRight;
    QTest::newRow("no right: delete") << "no right" << "delete" << noRight;
    QTest::newRow("no right: line") << "no right" << "line" << noRight;
    QTest::newRow("no right: generate") << "no right" << "generate" << noRight;
    // The menu right alone allows changes, but reviewing needs function 2 on menu 2003 as well.
    QTest::newRow("entry right without review") << "entry right" << "review" << noRight;
    QTest::newRow("entry right: modify") << "entry right" << "modify" << "";
    QTest::newRow("review right") << "review right" << "review" << "";
    // Another desk's change since loading is never overwritten by the stale copy.
    const QString changed = QStringLiteral("订单已被其他用户修改，请重新调出");
    // The order was saved from another copy after this one was loaded.
    QTest::newRow("changed after loading: modify") << "changed" << "modify" << changed;
    QTest::newRow("changed after loading: delete") << "changed" << "delete" << changed;
    // Reviewing and then unreviewing leaves check_state at 0 as in the copy, yet it still counts
    // as a change since loading.
    QTest::newRow("reviewed and unreviewed after loading: modify") << "review undone" << "modify" << changed;
}

void TestDjdata::changeRulesReadTheStoredOrder()
{
    QFETCH(QString, setup);
    QFETCH(QString, action);
    QFETCH(QString, message);
    TestDb db;
    seedCatalogue();
    const int pid = addOrder(order(QStringLiteral("2019-07-01")));
    AddDjdataGx(pid, QStringLiteral("G02"));
    // The list's copy, loaded before anything below happened.
    TDjdata copy = order(QStringLiteral("2019-07-01"), QStringLiteral("A2"));
    copy.pid = pid;
    copy.operno = CurrentOperNo;
    copy.check_state = 0;

    if (setup == QLatin1String("reviewed") || setup == QLatin1String("review undone"))
        CheckDjdata(pid, 1, QStringLiteral("001"));
    if (setup == QLatin1String("review undone"))
        CheckDjdata(pid, 0, QStringLiteral("001"));
    if (setup == QLatin1String("changed")) {
        // Saves from the same stale copy, as another desk would, leaving this copy out of date.
        TDjdata elsewhere = copy;
        elsewhere.mm = QStringLiteral("另一台电脑改的");
        SaveDjdata(kSaveModify, elsewhere);
    }
    // Hands the order to operator 002 while 001 stays signed in.
    if (setup.startsWith(QLatin1String("others")))
        sql(QStringLiteral("update djdata set operno = '002'"));
    AllowEditOthers = setup != QLatin1String("others");
    if (setup == QLatin1String("no right") || setup == QLatin1String("entry right")
        || setup == QLatin1String("review right")) {
        // Switches to 002, who does not own the order, and grants rights as far as the setup
        // names.
        CurrentOperNo = QStringLiteral("002");
        if (setup != QLatin1String("no right"))
            GrantMenu(CurrentOperNo, 2003);
        if (setup == QLatin1String("review right"))
            GrantFunc(CurrentOperNo, 2003, 2);
    }

    // Taken after the setup, so only the action itself is judged.
    const QString before = orderSnapshot(pid);
    const int orders = scalar(QStringLiteral("select count(*) from djdata"));
    const int logs = int(logTexts().size());
    QString refusal;
    // Any action not named above reviews the order as the current operator.
    try {
        if (action == QLatin1String("add"))
            addOrder(order(QStringLiteral("2019-07-02")));
        else if (action == QLatin1String("modify"))
            SaveDjdata(kSaveModify, copy);
        else if (action == QLatin1String("delete"))
            DeleteDjdata(pid, copy.xver);
        else if (action == QLatin1String("line"))
            AddDjdataGx(pid, QStringLiteral("G01"));
        else if (action == QLatin1String("change line"))
            UpdateDjdataGx(pid, 1, 5, 0.5, 3);
        else if (action == QLatin1String("delete line"))
            DeleteDjdataGx(pid, 1);
        else if (action == QLatin1String("generate"))
            GenerateDjdataGx(pid);
        else
            CheckDjdata(pid, 1, CurrentOperNo);
    } catch (const Refusal& e) {
        // Only refusals are caught; any other error escapes and fails the row.
        refusal = e.text();
    }
    QCOMPARE(refusal, message);
    // A refused action must change neither the order, its lines, the order count nor the log.
    if (!message.isEmpty()) {
        QCOMPARE(orderSnapshot(pid), before);
        QCOMPARE(scalar(QStringLiteral("select count(*) from djdata")), orders);
        QCOMPARE(int(logTexts().size()), logs);
    } else {
        // An allowed action must change what is stored and log exactly one entry.
        QVERIFY(orderSnapshot(pid) != before);
        QCOMPARE(int(logTexts().size()), logs + 1);
    }
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestDjdata)
#include "tst_djdata.moc"
