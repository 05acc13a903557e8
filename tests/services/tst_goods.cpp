// Goods, process routes, process steps, step workers and the step pickers.
#include "CatalogueFixtures.h"
#include "TestDb.h"

#include "services/CatalogueUse.h"
#include "services/Goods.h"
#include "services/GoodsGx.h"
#include "services/Gx.h"
#include "services/GxPickers.h"
#include "services/GxPs.h"

#include <QtTest>

using namespace fixtures;

namespace {

// Fills only code, name, category and mnemonic; every other field keeps its default.
TGood goods(const QString& spno, const QString& spname, const QString& typeno, const QString& hlpcode = QString())
{
    TGood g;
    g.spno = spno;
    g.spname = spname;
    g.typeno = typeno;
    g.hlpcode = hlpcode;
    return g;
}

// Unit is always 件 and the category defaults to "01", which seedCatalogue creates.
TGx step(const QString& gxno, const QString& gxname, double price, const QString& typeno = QStringLiteral("01"))
{
    TGx gx;
    gx.gxno = gxno;
    gx.gxname = gxname;
    gx.price = price;
    gx.typeno = typeno;
    gx.xunit = QStringLiteral("件");
    return gx;
}

// Category rows as they may lie in the table: the prefix cases use codes no code scheme accepts.
void addGoodType(const QString& typeno, int tstate = 0)
{
    // Writes straight to the table, without the services' checks, so codes such as "1%" or a
    // backslash can be stored. tstate lets a test create a stopped category.
    Query q(QStringLiteral("insert into goodstype (typeno, typename, pno, xlevel, tstate) values (:no, :name, '', 1, :t)"));
    q.bind(QStringLiteral(":no"), typeno).bind(QStringLiteral(":name"), QStringLiteral("类别") + typeno);
    q.bind(QStringLiteral(":t"), tstate).exec();
}

void addGxType(const QString& typeno)
{
    // Step categories are always created active.
    Query q(QStringLiteral("insert into jjgxtype (typeno, typename, pno, xlevel, tstate) values (:no, :name, '', 1, 0)"));
    q.bind(QStringLiteral(":no"), typeno).bind(QStringLiteral(":name"), QStringLiteral("工序类别") + typeno).exec();
}

// One category each, steps G1 (0.33333), G2 (0.5), G3 (1.25) and products S1, S2.
void seedCatalogue()
{
    addGoodType(QStringLiteral("01"));
    addGxType(QStringLiteral("01"));
    AddGx(step(QStringLiteral("G1"), QStringLiteral("裁剪"), 0.33333));
    AddGx(step(QStringLiteral("G2"), QStringLiteral("缝制"), 0.5));
    AddGx(step(QStringLiteral("G3"), QStringLiteral("包装"), 1.25));
    AddGoods(goods(QStringLiteral("S1"), QStringLiteral("衬衫"), QStringLiteral("01")));
    AddGoods(goods(QStringLiteral("S2"), QStringLiteral("裤子"), QStringLiteral("01")));
}

// The four stored columns of one route line. All four are null QVariants when the line does not
// exist.
struct Line {
    QVariant sl;
    QVariant price;
    QVariant je;
    QVariant pxh;
};

Line line(const QString& spno, const QString& gxno)
{
    // Returns a default Line when there is no row, so a null price means either a missing line or
    // a line stored without a price.
    Query q(QStringLiteral("select sl, price, je, pxh from goods_gx where spno = :spno and gxno = :gxno"));
    q.bind(QStringLiteral(":spno"), spno).bind(QStringLiteral(":gxno"), gxno).exec();
    if (!q.next())
        return {};
    return {q.value(0), q.value(1), q.value(2), q.value(3)};
}

int routeSize(const QString& spno)
{
    Query q(QStringLiteral("select count(*) from goods_gx where spno = :spno"));
    q.bind(QStringLiteral(":spno"), spno).exec();
    // Yields -1 only if the count query returns no row at all.
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestGoods : public QObject {
    Q_OBJECT
private slots:
    void goodsListColumnsAndPrefix_data();
    void goodsListColumnsAndPrefix();
    void goodsStateFilters();
    void goodsSearchMatchesLiterally_data();
    void goodsSearchMatchesLiterally();
    void goodsAddUpdateDelete();
    void goodsInUseRefusesDeleteAndRename_data();
    void goodsInUseRefusesDeleteAndRename();
    void routeAddNumbersLinesByTensAndSkipsStepsAlreadyThere();
    void routeUpdateRoundsTheAmount();
    void routeRepriceTakesCurrentStepPrices();
    void routeCopyAndItsRefusals();
    void routeListsAndExport();
    void importGoodsAndRoutes();
    void importsAreAllOrNothing();
    void stepListAndState();
    void stepInUseRefusesDeleteAndRename_data();
    void stepInUseRefusesDeleteAndRename();
    void stepRenameMovesWorkersAndDeleteKeepsThem();
    void stepWorkers();
    void stepPickers();
    void orderLinePickerShowsDoneAndLeft();
};

void TestGoods::goodsListColumnsAndPrefix_data()
{
    QTest::addColumn<QString>("typeno");
    QTest::addColumn<QStringList>("goods");
    // Category "1" is a prefix of "10", "101" and "1%", so all four products match. "1_" matches
    // nothing because no code starts with a literal underscore.
    QTest::newRow("prefix 1 takes 10 and 101") << "1" << QStringList{"A1", "A1%", "A10", "A101"};
    QTest::newRow("percent is literal") << "1%" << QStringList{"A1%"};
    QTest::newRow("underscore is literal") << "1_" << QStringList{};
    QTest::newRow("backslash") << "\\" << QStringList{"A\\"};
    // An empty category lists every product whose category row exists. The order is by code: "%"
    // sorts before "0" and the backslash after "2", giving A1, A1%, A10, A101, A2, A\.
    QTest::newRow("all") << "" << QStringList{"A1", "A1%", "A10", "A101", "A2", "A\\"};
}

void TestGoods::goodsListColumnsAndPrefix()
{
    QFETCH(QString, typeno);
    QFETCH(QStringList, goods);
    TestDb db;
    // One category and one product "A"+code each; A3 points at category 3, which has no row, so no
    // case lists it.
    for (const QString& code : QStringList{"1", "10", "101", "1%", "2", "\\"}) {
        addGoodType(code);
        AddGoods(::goods(QStringLiteral("A") + code, QStringLiteral("产品"), code));
    }
    AddGoods(::goods(QStringLiteral("A3"), QStringLiteral("无类别"), QStringLiteral("3")));
    QCOMPARE(column(GetGoodsList(typeno, -1), QStringLiteral("spno")), goods);
}

void TestGoods::goodsStateFilters()
{
    TestDb db;
    addGoodType(QStringLiteral("01"));
    addGoodType(QStringLiteral("02"), 1);
    // S1 has a null state, which must read as active. Category 02 is stopped, so S3 is active in a
    // stopped category and S4 is stopped in one.
    Db::Exec(QStringLiteral("insert into goods (spno, spname, typeno, state) values ('S1', 'a', '01', null), "
                            "('S2', 'b', '01', 1), ('S3', 'c', '02', 0), ('S4', 'd', '02', 1)"));
    // Route rows are inserted directly with steps that do not exist in jjgx, and gxsl still counts
    // them: S1 has 2, S3 has 1.
    Db::Exec(QStringLiteral("insert into goods_gx (spno, gxno) values ('S1', 'G1'), ('S1', 'G2'), ('S3', 'G1')"));
    const ResultSet all = GetGoodsList(QString(), -1);
    QCOMPARE(column(all, QStringLiteral("state_desc")), (QStringList{"正常", "停用", "正常", "停用"}));
    QCOMPARE(column(all, QStringLiteral("state")), (QStringList{"0", "1", "0", "1"}));
    QCOMPARE(column(all, QStringLiteral("gxsl")), (QStringList{"2", "0", "1", "0"}));
    QCOMPARE(column(all, QStringLiteral("typename")).first(), QStringLiteral("类别01"));
    // The list ignores the category's state; the search wants both in that state.
    QCOMPARE(column(GetGoodsList(QString(), 0), QStringLiteral("spno")), (QStringList{"S1", "S3"}));
    // Active search returns only S1, since S3's category is stopped. Stopped search returns only
    // S4, since S2's category is active.
    QCOMPARE(column(SearchGoods(QString(), 0), QStringLiteral("spno")), QStringList{"S1"});
    QCOMPARE(column(SearchGoods(QString(), 1), QStringLiteral("spno")), QStringList{"S4"});
    QCOMPARE(column(SearchGoods(QString(), -1), QStringLiteral("spno")), (QStringList{"S1", "S2", "S3", "S4"}));
}

void TestGoods::goodsSearchMatchesLiterally_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("goods");
    QTest::newRow("code") << "S0" << QStringList{"S01", "S02", "S03"};
    QTest::newRow("name") << "衬" << QStringList{"S01"};
    // "ks" matches the second word of the mnemonic "KZ KS" regardless of case.
    QTest::newRow("mnemonic any case") << "ks" << QStringList{"S02"};
    QTest::newRow("quote") << "'" << QStringList{"S03"};
    QTest::newRow("percent") << "%" << QStringList{"S03"};
    // An underscore matches only a literal underscore; as a wildcard it would match every product.
    QTest::newRow("underscore") << "_" << QStringList{"X_1"};
    QTest::newRow("backslash") << "\\" << QStringList{"X_1"};
}

void TestGoods::goodsSearchMatchesLiterally()
{
    QFETCH(QString, text);
    QFETCH(QStringList, goods);
    TestDb db;
    addGoodType(QStringLiteral("02"));
    addGoodType(QStringLiteral("01"));
    AddGoods(::goods(QStringLiteral("S01"), QStringLiteral("衬衫"), QStringLiteral("01"), QStringLiteral("CS")));
    AddGoods(::goods(QStringLiteral("S02"), QStringLiteral("裤子"), QStringLiteral("01"), QStringLiteral("KZ KS")));
    AddGoods(::goods(QStringLiteral("S03"), QStringLiteral("O'Neil 100%"), QStringLiteral("01")));
    AddGoods(::goods(QStringLiteral("X_1"), QStringLiteral("反\\斜"), QStringLiteral("02")));
    QCOMPARE(column(SearchGoods(text, -1), QStringLiteral("spno")), goods);
}

void TestGoods::goodsAddUpdateDelete()
{
    TestDb db;
    seedCatalogue();
    // The duplicate check ignores case: "s1" collides with S1.
    QCOMPARE(failure([] { AddGoods(goods(QStringLiteral("s1"), QStringLiteral("重复"), QStringLiteral("01"))); }),
             QStringLiteral("产品编码已存在，不能重复"));
    // A product added without a state is stored with state null.
    QVERIFY(scalar(QStringLiteral("select state from goods where spno = 'S1'")).isNull());
    AddGoodsGx(QStringLiteral("S1"), {QStringLiteral("G1"), QStringLiteral("G2")});

    // A new code takes the route along, in the same step as the rename.
    TGood g = goods(QStringLiteral("S9"), QStringLiteral("新衬衫"), QStringLiteral("01"));
    g.spno2 = QStringLiteral("S1");
    g.spmodal = QStringLiteral("XL");
    // The quote in the note checks that values are bound rather than spliced into SQL.
    g.mm = QStringLiteral("改'名");
    const int logs = logCount();
    UpdateGoods(g);
    QCOMPARE(lastLog(), QStringLiteral("修改产品 S1 改为 S9"));
    QCOMPARE(logCount(), logs + 1);
    QCOMPARE(routeSize(QStringLiteral("S1")), 0);
    QCOMPARE(routeSize(QStringLiteral("S9")), 2);
    QCOMPARE(column(GetGoodsList(QString(), -1), QStringLiteral("spno")), (QStringList{"S2", "S9"}));
    QCOMPARE(column(GetGoodsList(QString(), -1), QStringLiteral("gxsl")), (QStringList{"0", "2"}));

    // spno2 is the code being changed and spno the new one. Renaming S9 to the existing S2 is
    // refused, and a missing S7 reports that the object does not exist.
    g.spno2 = QStringLiteral("S9");
    g.spno = QStringLiteral("S2");
    QCOMPARE(failure([&] { UpdateGoods(g); }), QStringLiteral("产品编码已存在，不能重复"));
    g.spno2 = QStringLiteral("S7");
    g.spno = QStringLiteral("S7");
    QCOMPARE(failure([&] { UpdateGoods(g); }), QStringLiteral("对象不存在"));

    SetGoodsState(QStringLiteral("S9"), 1);
    QCOMPARE(lastLog(), QStringLiteral("停用产品 S9"));
    QCOMPARE(column(GetGoodsList(QString(), 1), QStringLiteral("spno")), QStringList{"S9"});
    QCOMPARE(failure([] { SetGoodsState(QStringLiteral("S7"), 1); }), QStringLiteral("对象不存在"));
    // Only states 0 and 1 are accepted; 2 is refused.
    QCOMPARE(failure([] { SetGoodsState(QStringLiteral("S9"), 2); }), QStringLiteral("状态值无效"));

    DeleteGoods(QStringLiteral("S9"));
    QCOMPARE(lastLog(), QStringLiteral("删除产品 S9"));
    // Deleting a product also removes its route lines.
    QCOMPARE(routeSize(QStringLiteral("S9")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from goods")), 1);
    QCOMPARE(failure([] { DeleteGoods(QStringLiteral("S9")); }), QStringLiteral("对象不存在"));
}

void TestGoods::goodsInUseRefusesDeleteAndRename_data()
{
    QTest::addColumn<QString>("reference");
    QTest::newRow("piece-work") << "insert into jjdata (pid, spno) values (1, 'S1')";
    // The order row names 's1' in lower case and still counts, so the in-use check on orders
    // ignores case.
    QTest::newRow("order") << "insert into djdata (pid, spno) values (1, 's1')";
}

void TestGoods::goodsInUseRefusesDeleteAndRename()
{
    QFETCH(QString, reference);
    TestDb db;
    seedCatalogue();
    AddGoodsGx(QStringLiteral("S1"), {QStringLiteral("G1")});
    QVERIFY(!GoodsInUse(QStringLiteral("S1")));
    Db::Exec(reference);
    QVERIFY(GoodsInUse(QStringLiteral("S1")));
    // "S_" does not match S1, so the underscore is literal here too.
    QVERIFY(!GoodsInUse(QStringLiteral("S_")));
    const int logs = logCount();
    QCOMPARE(failure([] { DeleteGoods(QStringLiteral("S1")); }), QStringLiteral("产品正在使用，不能删除"));
    TGood g = goods(QStringLiteral("S8"), QStringLiteral("衬衫"), QStringLiteral("01"));
    g.spno2 = QStringLiteral("S1");
    QCOMPARE(failure([&] { UpdateGoods(g); }), QStringLiteral("正在使用，不允许修改编码！"));
    QCOMPARE(routeSize(QStringLiteral("S1")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from goods where spno = 'S1'")), 1);
    // Both refusals leave the product, its route and the log unchanged.
    QCOMPARE(logCount(), logs);
}

void TestGoods::routeAddNumbersLinesByTensAndSkipsStepsAlreadyThere()
{
    TestDb db;
    seedCatalogue();
    const int logs = logCount();
    // The first lines are numbered 10 and 20; both codes appear in one log entry.
    QCOMPARE(AddGoodsGx(QStringLiteral("S1"), {QStringLiteral("G1"), QStringLiteral("G2")}), 2);
    QCOMPARE(lastLog(), QStringLiteral("新增产品工序 S1 G1,G2"));
    // The arguments after the step are sort number, price and quantity: pxh 25, price 0.5,
    // quantity 4.
    UpdateGoodsGx(QStringLiteral("S1"), QStringLiteral("G2"), 25, 0.5, 4);
    // G2 is already there (in any letter case) and stays as edited; G9 is no step and gets price 0.
    // The new lines follow the largest sort number (25) at the next tens.
    QCOMPARE(AddGoodsGx(QStringLiteral("S1"), {QStringLiteral("g2"), QStringLiteral("G3"), QStringLiteral("G9"),
                                              QStringLiteral("G3")}),
             2);
    // Three log entries: the first add, the edit and the second add. The duplicate G3 in the list
    // is added once.
    QCOMPARE(logCount(), logs + 3);
    QCOMPARE(routeSize(QStringLiteral("S1")), 4);

    const Line g1 = line(QStringLiteral("S1"), QStringLiteral("G1"));
    QCOMPARE(g1.sl.toDouble(), 1.0);
    QCOMPARE(g1.price.toDouble(), 0.33333);
    QCOMPARE(g1.je.toDouble(), 0.33);   // a new line: one unit of the step, its amount to the cent
    QCOMPARE(line(QStringLiteral("S1"), QStringLiteral("G2")).sl.toDouble(), 4.0);
    QCOMPARE(line(QStringLiteral("S1"), QStringLiteral("G9")).price.toDouble(), 0.0);
    QStringList sortNumbers;
    for (const char* gxno : {"G1", "G2", "G3", "G9"})
        sortNumbers << line(QStringLiteral("S1"), QString::fromLatin1(gxno)).pxh.toString();
    // The largest sort number is 25, so the next tens are 30 for G3 and 40 for G9.
    QCOMPARE(sortNumbers, (QStringList{"10", "25", "30", "40"}));

    QCOMPARE(AddGoodsGx(QStringLiteral("S1"), {QStringLiteral("G1")}), 0);
    QCOMPARE(logCount(), logs + 3);   // nothing added, nothing logged
    // A missing product is refused and no lines are left for it.
    QCOMPARE(failure([] { AddGoodsGx(QStringLiteral("S7"), {QStringLiteral("G1")}); }), QStringLiteral("对象不存在"));
    QCOMPARE(routeSize(QStringLiteral("S7")), 0);
}

void TestGoods::routeUpdateRoundsTheAmount()
{
    TestDb db;
    seedCatalogue();
    AddGoodsGx(QStringLiteral("S1"), {QStringLiteral("G1")});
    // The amount is 0.3333 × 3 = 0.9999, rounded to the cent as 1.00.
    UpdateGoodsGx(QStringLiteral("S1"), QStringLiteral("G1"), 3, 0.3333, 3);
    const Line l = line(QStringLiteral("S1"), QStringLiteral("G1"));
    QCOMPARE(l.je.toDouble(), 1.0);
    QCOMPARE(l.price.toDouble(), 0.3333);
    QCOMPARE(l.sl.toDouble(), 3.0);
    QCOMPARE(l.pxh.toInt(), 3);
    QCOMPARE(lastLog(), QStringLiteral("修改产品工序 S1/G1"));
    UpdateGoodsGx(QStringLiteral("S1"), QStringLiteral("G1"), 3, 0.125, 1);   // half a cent rounds up
    // 0.125 is exact in binary, so this is a true half cent and rounds up to 0.13.
    QCOMPARE(line(QStringLiteral("S1"), QStringLiteral("G1")).je.toDouble(), 0.13);
    // Editing a line that is not on the route reports a missing object and adds nothing.
    QCOMPARE(failure([] { UpdateGoodsGx(QStringLiteral("S1"), QStringLiteral("G2"), 0, 1, 1); }),
             QStringLiteral("对象不存在"));
    QCOMPARE(routeSize(QStringLiteral("S1")), 1);

    DeleteGoodsGx(QStringLiteral("S1"), QStringLiteral("G1"));
    QCOMPARE(lastLog(), QStringLiteral("删除产品工序 S1/G1"));
    QCOMPARE(routeSize(QStringLiteral("S1")), 0);
    QCOMPARE(failure([] { DeleteGoodsGx(QStringLiteral("S1"), QStringLiteral("G1")); }), QStringLiteral("对象不存在"));
}

void TestGoods::routeRepriceTakesCurrentStepPrices()
{
    TestDb db;
    seedCatalogue();
    AddGoodsGx(QStringLiteral("S1"), {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")});
    // Line G1 gets sort number 7, price 0.1 and quantity 3. The direct updates then remove G3's
    // quantity, change G1's step price and delete step G2.
    UpdateGoodsGx(QStringLiteral("S1"), QStringLiteral("G1"), 7, 0.1, 3);
    Db::Exec(QStringLiteral("update goods_gx set sl = null where gxno = 'G3'"));
    Db::Exec(QStringLiteral("update jjgx set price = 0.3333 where gxno = 'G1'"));
    Db::Exec(QStringLiteral("delete from jjgx where gxno = 'G2'"));
    // All three lines count as repriced, including the one whose step no longer exists.
    QCOMPARE(RepriceGoodsGx(QStringLiteral("S1")), 3);
    QCOMPARE(lastLog(), QStringLiteral("更新产品工序单价 S1"));

    const Line g1 = line(QStringLiteral("S1"), QStringLiteral("G1"));
    QCOMPARE(g1.price.toDouble(), 0.3333);
    // The new price times the kept quantity: 0.3333 × 3 = 0.9999, which rounds to 1.00.
    QCOMPARE(g1.je.toDouble(), 1.0);
    QCOMPARE(g1.sl.toDouble(), 3.0);   // quantity and order stay
    QCOMPARE(g1.pxh.toInt(), 7);
    const Line g2 = line(QStringLiteral("S1"), QStringLiteral("G2"));   // its step is gone
    QCOMPARE(g2.price.toDouble(), 0.0);
    QCOMPARE(g2.je.toDouble(), 0.0);
    QCOMPARE(line(QStringLiteral("S1"), QStringLiteral("G3")).je.toDouble(), 0.0);   // no quantity reads as 0

    const int logs = logCount();
    // A product with no route reprices nothing and writes no log.
    QCOMPARE(RepriceGoodsGx(QStringLiteral("S2")), 0);
    QCOMPARE(logCount(), logs);
    QCOMPARE(failure([] { RepriceGoodsGx(QStringLiteral("S7")); }), QStringLiteral("对象不存在"));
}

void TestGoods::routeCopyAndItsRefusals()
{
    TestDb db;
    seedCatalogue();
    AddGoods(goods(QStringLiteral("S3"), QStringLiteral("外套"), QStringLiteral("01")));
    AddGoodsGx(QStringLiteral("S1"), {QStringLiteral("G1"), QStringLiteral("G2")});
    UpdateGoodsGx(QStringLiteral("S1"), QStringLiteral("G2"), 4, 0.5, 2);
    AddGoodsGx(QStringLiteral("S3"), {QStringLiteral("G3")});
    const int logs = logCount();

    // Each refusal happens before anything is written; the counts below confirm that neither route
    // changed.
    QCOMPARE(failure([] { CopyGoodsGx(QStringLiteral("S1"), QStringLiteral("S3")); }),
             QStringLiteral("目标产品已包含工序，不能操作"));
    // "s1" is the same product as "S1", since the comparison ignores case.
    QCOMPARE(failure([] { CopyGoodsGx(QStringLiteral("S1"), QStringLiteral("s1")); }), QStringLiteral("产品不能相同"));
    QCOMPARE(failure([] { CopyGoodsGx(QStringLiteral("S1"), QString()); }), QStringLiteral("产品不能为空"));
    // A missing source is reported as having no route, while a missing target is reported as a
    // missing object.
    QCOMPARE(failure([] { CopyGoodsGx(QStringLiteral("S7"), QStringLiteral("S2")); }),
             QStringLiteral("来源产品未包含工序，不能操作"));
    QCOMPARE(failure([] { CopyGoodsGx(QStringLiteral("S1"), QStringLiteral("S7")); }), QStringLiteral("对象不存在"));
    QCOMPARE(logCount(), logs);
    QCOMPARE(routeSize(QStringLiteral("S2")), 0);
    QCOMPARE(routeSize(QStringLiteral("S3")), 1);

    QCOMPARE(CopyGoodsGx(QStringLiteral("S1"), QStringLiteral("S2")), 2);
    QCOMPARE(lastLog(), QStringLiteral("复制产品工序 S1 到 S2"));
    const Line copied = line(QStringLiteral("S2"), QStringLiteral("G2"));
    QCOMPARE(copied.sl.toDouble(), 2.0);
    // The copy keeps the source line's quantity 2 and sort number 4.
    QCOMPARE(copied.pxh.toInt(), 4);
    QVERIFY(copied.price.isNull());   // no price and no amount until repriced
    QVERIFY(copied.je.isNull());
    const ResultSet shown = GetGoodsGxList(QStringLiteral("S2"));
    QVERIFY(shown.value(0, QStringLiteral("price")).isNull());
    RepriceGoodsGx(QStringLiteral("S2"));
    // Repricing fills in the step price: 0.5 × 2 = 1.00.
    QCOMPARE(line(QStringLiteral("S2"), QStringLiteral("G2")).je.toDouble(), 1.0);
}

void TestGoods::routeListsAndExport()
{
    TestDb db;
    seedCatalogue();
    addGoodType(QStringLiteral("00"));
    AddGoods(goods(QStringLiteral("S0"), QStringLiteral("帽子"), QStringLiteral("00")));
    // Lines get 10, 20 and 30 in list order; G3 and G1 then get sort numbers 1 and 2, so the route
    // reads G3, G1, G2.
    AddGoodsGx(QStringLiteral("S1"), {QStringLiteral("G3"), QStringLiteral("G1"), QStringLiteral("G2")});
    AddGoodsGx(QStringLiteral("S0"), {QStringLiteral("G2")});
    AddGoodsGx(QStringLiteral("S2"), {QStringLiteral("G1")});
    UpdateGoodsGx(QStringLiteral("S1"), QStringLiteral("G1"), 2, 0.33333, 1);
    UpdateGoodsGx(QStringLiteral("S1"), QStringLiteral("G3"), 1, 1.25, 1);
    // A line whose step does not exist; although its sort number 0 would come first, neither list
    // shows it.
    Db::Exec(QStringLiteral("insert into goods_gx (spno, gxno, pxh) values ('S1', 'G8', 0)"));   // no such step
    const ResultSet route = GetGoodsGxList(QStringLiteral("S1"));
    QCOMPARE(column(route, QStringLiteral("gxno")), (QStringList{"G3", "G1", "G2"}));
    QCOMPARE(column(route, QStringLiteral("gxname")), (QStringList{"包装", "裁剪", "缝制"}));
    QCOMPARE(route.value(0, QStringLiteral("typename")).toString(), QStringLiteral("工序类别01"));
    QCOMPARE(route.value(0, QStringLiteral("unit")).toString(), QStringLiteral("件"));
    // The code is bound as a value, so the quoted text matches no product.
    QCOMPARE(GetGoodsGxList(QStringLiteral("S1' or '1'='1")).rowCount(), 0);

    SetGoodsState(QStringLiteral("S2"), 1);
    const ResultSet all = GetAllGoodsGxList();
    // Stopped S2 drops out of the full list. Rows are ordered by product code and then step code,
    // not by sort number.
    QCOMPARE(column(all, QStringLiteral("spno")), (QStringList{"S0", "S1", "S1", "S1"}));
    QCOMPARE(column(all, QStringLiteral("gxno")), (QStringList{"G2", "G1", "G2", "G3"}));
    QCOMPARE(all.value(0, QStringLiteral("spname")).toString(), QStringLiteral("帽子"));
}

void TestGoods::importGoodsAndRoutes()
{
    TestDb db;
    seedCatalogue();
    TGood a = goods(QStringLiteral("S3"), QStringLiteral("外'套"), QStringLiteral("01"), QStringLiteral("WT"));
    a.spmodal = QStringLiteral("XL");
    a.mm = QStringLiteral("100%");
    // "s1" already exists regardless of case and is skipped without changing S1's name, so one
    // product is added.
    QCOMPARE(ImportGoods({goods(QStringLiteral("s1"), QStringLiteral("已存在"), QStringLiteral("01")), a}), 1);
    QCOMPARE(lastLog(), QStringLiteral("导入产品 1 条"));
    QCOMPARE(scalar(QStringLiteral("select spname from goods where spno = 'S1'")).toString(), QStringLiteral("衬衫"));
    QCOMPARE(scalar(QStringLiteral("select spmodal || mm || hlpcode from goods where spno = 'S3'")).toString(),
             QStringLiteral("XL100%WT"));
    QVERIFY(scalar(QStringLiteral("select state from goods where spno = 'S3'")).isNull());

    TGx gx = step(QStringLiteral("G4"), QStringLiteral("熨烫"), 0.25);
    gx.mm = QStringLiteral("备注");
    // Existing step "g1" is skipped and its price stays 0.33333.
    QCOMPARE(ImportGx({step(QStringLiteral("g1"), QStringLiteral("已存在"), 9), gx}), 1);
    QCOMPARE(lastLog(), QStringLiteral("导入工序 1 条"));
    QCOMPARE(scalar(QStringLiteral("select price from jjgx where gxno = 'G1'")).toDouble(), 0.33333);
    QCOMPARE(scalar(QStringLiteral("select unit || price || mm from jjgx where gxno = 'G4'")).toString(),
             QStringLiteral("件0.25备注"));

    AddGoodsGx(QStringLiteral("S2"), {QStringLiteral("G2")});
    // S2/G2 gets quantity 6; the import below must not overwrite it.
    UpdateGoodsGx(QStringLiteral("S2"), QStringLiteral("G2"), 9, 0.5, 6);
    const std::vector<TGoodsGxLine> lines{
        {QStringLiteral("S1"), QStringLiteral("G1"), 0, 2},   // quantity 0 is stored as 1
        {QStringLiteral("S1"), QStringLiteral("G2"), 2.5, 1},
        {QStringLiteral("S2"), QStringLiteral("G2"), 3, 1},   // already there: counted, not changed
        {QStringLiteral("S9"), QStringLiteral("G1"), 1, 1},   // no such product
        {QStringLiteral("S1"), QStringLiteral("G9"), 1, 1},   // no such step
    };
    // Three lines are counted: two new plus the existing S2/G2. The log counts only the two added,
    // and the lines with an unknown product or step are skipped silently.
    QCOMPARE(ImportGoodsGx(lines), 3);
    QCOMPARE(lastLog(), QStringLiteral("导入产品工序 2 条"));
    const Line g1 = line(QStringLiteral("S1"), QStringLiteral("G1"));
    QCOMPARE(g1.sl.toDouble(), 1.0);
    QCOMPARE(g1.pxh.toInt(), 2);
    // Imported lines carry no price or amount until they are repriced.
    QVERIFY(g1.price.isNull());
    QVERIFY(g1.je.isNull());
    QCOMPARE(line(QStringLiteral("S2"), QStringLiteral("G2")).sl.toDouble(), 6.0);
    QCOMPARE(routeSize(QStringLiteral("S9")), 0);
    // S2/G2 plus the two new S1 lines.
    QCOMPARE(count(QStringLiteral("select count(*) from goods_gx")), 3);
}

void TestGoods::importsAreAllOrNothing()
{
    TestDb db;
    seedCatalogue();
    const int goodsBefore = count(QStringLiteral("select count(*) from goods"));
    const int stepsBefore = count(QStringLiteral("select count(*) from jjgx"));
    const int logs = logCount();
    QCOMPARE(failure([] {
                 // One line without a code fails the whole import; the message gives its 1-based
                 // position.
                 ImportGoods({goods(QStringLiteral("S5"), QStringLiteral("a"), QStringLiteral("01")),
                              goods(QString(), QStringLiteral("b"), QStringLiteral("01"))});
             }),
             QStringLiteral("第2行无编码"));
    QCOMPARE(failure([] { ImportGx({step(QStringLiteral("G5"), QStringLiteral("a"), 1), step(QString(), QString(), 1)}); }),
             QStringLiteral("第2行无编码"));
    QCOMPARE(failure([] {
                 ImportGoodsGx({{QStringLiteral("S1"), QStringLiteral("G1"), 1, 0},
                                {QStringLiteral("S1"), QStringLiteral("G2"), 1, 0},
                                {QStringLiteral("S1"), QString(), 1, 0}});
             }),
             QStringLiteral("第3行无编码"));
    // The valid lines before the blank one were not stored either, and nothing was logged.
    QCOMPARE(count(QStringLiteral("select count(*) from goods")), goodsBefore);
    QCOMPARE(count(QStringLiteral("select count(*) from jjgx")), stepsBefore);
    QCOMPARE(count(QStringLiteral("select count(*) from goods_gx")), 0);
    QCOMPARE(logCount(), logs);
}

void TestGoods::stepListAndState()
{
    TestDb db;
    addGxType(QStringLiteral("1"));
    addGxType(QStringLiteral("10"));
    addGxType(QStringLiteral("2"));
    Db::Exec(QStringLiteral("insert into person (psno, psname) values ('P1', '张三')"));
    TGx a = step(QStringLiteral("G1"), QStringLiteral("裁剪"), 0.12345, QStringLiteral("1"));
    a.psno = QStringLiteral("P1");
    AddGx(a);
    AddGx(step(QStringLiteral("G2"), QStringLiteral("缝制"), 0.5, QStringLiteral("10")));
    AddGx(step(QStringLiteral("G3"), QStringLiteral("包装"), 1, QStringLiteral("2")));
    // Category 3 has no row, so G4 never appears in the lists below.
    AddGx(step(QStringLiteral("G4"), QStringLiteral("无类别"), 1, QStringLiteral("3")));
    QCOMPARE(failure([] { AddGx(step(QStringLiteral("g1"), QStringLiteral("重复"), 1)); }), QStringLiteral("工序编码已存在，不能重复"));
    QVERIFY(scalar(QStringLiteral("select state from jjgx where gxno = 'G1'")).isNull());

    // Prefix "1" takes categories 1 and 10 but not 2.
    const ResultSet rs = GetGxList(QStringLiteral("1"), -1);
    QCOMPARE(column(rs, QStringLiteral("gxno")), (QStringList{"G1", "G2"}));
    // G2 names no employee and shows an empty name, not a missing row.
    QCOMPARE(column(rs, QStringLiteral("psname")), (QStringList{"张三", ""}));
    QCOMPARE(column(rs, QStringLiteral("typename")), (QStringList{"工序类别1", "工序类别10"}));
    QCOMPARE(rs.value(0, QStringLiteral("price")).toDouble(), 0.12345);
    QCOMPARE(rs.value(0, QStringLiteral("unit")).toString(), QStringLiteral("件"));
    // The "%" is literal, so no category matches.
    QCOMPARE(column(GetGxList(QStringLiteral("1%"), -1), QStringLiteral("gxno")), QStringList{});
    QCOMPARE(column(GetGxList(QString(), -1), QStringLiteral("gxno")), (QStringList{"G1", "G2", "G3"}));

    SetGxState(QStringLiteral("G2"), 1);
    QCOMPARE(lastLog(), QStringLiteral("停用工序 G2"));
    QCOMPARE(column(GetGxList(QString(), -1), QStringLiteral("state_desc")), (QStringList{"正常", "停用", "正常"}));
    QCOMPARE(column(GetGxList(QString(), 0), QStringLiteral("gxno")), (QStringList{"G1", "G3"}));
    QCOMPARE(column(GetGxList(QString(), 1), QStringLiteral("gxno")), QStringList{"G2"});
    SetGxState(QStringLiteral("G2"), 0);
    QCOMPARE(lastLog(), QStringLiteral("启用工序 G2"));
    QCOMPARE(failure([] { SetGxState(QStringLiteral("G9"), 1); }), QStringLiteral("对象不存在"));
    // A state of -1 is refused like any value other than 0 and 1.
    QCOMPARE(failure([] { SetGxState(QStringLiteral("G1"), -1); }), QStringLiteral("状态值无效"));
}

void TestGoods::stepInUseRefusesDeleteAndRename_data()
{
    QTest::addColumn<QString>("reference");
    QTest::newRow("piece-work") << "insert into jjdata (pid, gxno) values (1, 'G1')";
    // The order line names 'g1' in lower case and still counts.
    QTest::newRow("order line") << "insert into djdata_gx (pid, xh, xid, xno, gxno) values (1, 1, 1, '1', 'g1')";
    QTest::newRow("route") << "insert into goods_gx (spno, gxno) values ('S1', 'G1')";
}

void TestGoods::stepInUseRefusesDeleteAndRename()
{
    QFETCH(QString, reference);
    TestDb db;
    AddGx(step(QStringLiteral("G1"), QStringLiteral("裁剪"), 1));
    // A worker assignment alone does not make the step in use.
    Db::Exec(QStringLiteral("insert into jjgx_ps (gxno, psno) values ('G1', 'P1')"));   // assignments do not count
    QVERIFY(!GxInUse(QStringLiteral("G1")));
    Db::Exec(reference);
    QVERIFY(GxInUse(QStringLiteral("G1")));
    // "G_" does not match G1; the underscore is literal.
    QVERIFY(!GxInUse(QStringLiteral("G_")));
    const int logs = logCount();
    QCOMPARE(failure([] { DeleteGx(QStringLiteral("G1")); }), QStringLiteral("工序正在使用，不能删除"));
    TGx gx = step(QStringLiteral("G2"), QStringLiteral("裁剪"), 1);
    gx.gxno2 = QStringLiteral("G1");
    QCOMPARE(failure([&] { UpdateGx(gx); }), QStringLiteral("正在使用，不允许修改编码！"));
    QCOMPARE(count(QStringLiteral("select count(*) from jjgx_ps where gxno = 'G1'")), 1);
    QCOMPARE(logCount(), logs);

    // The price of a step in use may still change.
    gx.gxno = QStringLiteral("G1");
    gx.price = 2.5;
    UpdateGx(gx);
    QCOMPARE(scalar(QStringLiteral("select price from jjgx where gxno = 'G1'")).toDouble(), 2.5);
    QCOMPARE(lastLog(), QStringLiteral("修改工序 G1"));
}

void TestGoods::stepRenameMovesWorkersAndDeleteKeepsThem()
{
    TestDb db;
    addGxType(QStringLiteral("01"));
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname) values ('01', '车间')"));
    Db::Exec(QStringLiteral("insert into person (psno, psname, bmno) values ('P1', '张三', '01'), ('P2', '李四', '01')"));
    AddGx(step(QStringLiteral("G1"), QStringLiteral("裁剪"), 1));
    AddGxPs(QStringLiteral("G1"), QStringLiteral("P1"));
    AddGxPs(QStringLiteral("G1"), QStringLiteral("P2"));
    // The two numbers are xje 0.8 and xs 0.6, read back below.
    UpdateGxPs(QStringLiteral("G1"), QStringLiteral("P1"), 0.8, 0.6);
    // Left under G5 by a deleted step: P1's collides with G1's own and gives way.
    Db::Exec(QStringLiteral("insert into jjgx_ps (gxno, psno, xs) values ('G5', 'P1', 0.1)"));

    TGx gx = step(QStringLiteral("G5"), QStringLiteral("裁剪新"), 1);
    gx.gxno2 = QStringLiteral("G1");
    gx.psno = QStringLiteral("P2");
    // The rename moves G1's workers to G5. P1's own row, with xs 0.6, replaces the leftover one
    // with 0.1, and the step's employee becomes P2.
    UpdateGx(gx);
    QCOMPARE(lastLog(), QStringLiteral("修改工序 G1 改为 G5"));
    QCOMPARE(count(QStringLiteral("select count(*) from jjgx_ps where gxno = 'G1'")), 0);
    const ResultSet workers = GetGxPsList(QStringLiteral("G5"));
    QCOMPARE(column(workers, QStringLiteral("psno")), (QStringList{"P1", "P2"}));
    QCOMPARE(workers.value(0, QStringLiteral("xs")).toDouble(), 0.6);
    QCOMPARE(workers.value(0, QStringLiteral("xje")).toDouble(), 0.8);
    QCOMPARE(GetGxList(QString(), -1).value(0, QStringLiteral("psname")).toString(), QStringLiteral("李四"));

    // A deleted step leaves its workers; a new step with the same code finds them again.
    DeleteGx(QStringLiteral("G5"));
    QCOMPARE(lastLog(), QStringLiteral("删除工序 G5"));
    // Both worker rows remain under G5 after the step itself is deleted.
    QCOMPARE(count(QStringLiteral("select count(*) from jjgx_ps where gxno = 'G5'")), 2);
    QCOMPARE(failure([] { DeleteGx(QStringLiteral("G5")); }), QStringLiteral("对象不存在"));
    AddGx(step(QStringLiteral("G5"), QStringLiteral("又一个"), 1));
    QCOMPARE(GetGxPsList(QStringLiteral("G5")).rowCount(), 2);

    gx.gxno2 = QStringLiteral("G7");
    gx.gxno = QStringLiteral("G7");
    // Renaming a missing G7 reports a missing object.
    QCOMPARE(failure([&] { UpdateGx(gx); }), QStringLiteral("对象不存在"));
    AddGx(step(QStringLiteral("G6"), QStringLiteral("另一个"), 1));
    gx.gxno2 = QStringLiteral("G6");
    // "g5" collides with G5 regardless of case, so renaming G6 to it is refused.
    gx.gxno = QStringLiteral("g5");
    QCOMPARE(failure([&] { UpdateGx(gx); }), QStringLiteral("工序编码已存在，不能重复"));
}

void TestGoods::stepWorkers()
{
    TestDb db;
    addGxType(QStringLiteral("01"));
    AddGx(step(QStringLiteral("G1"), QStringLiteral("裁剪"), 1));
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname) values ('01', '车间')"));
    // P3's department 99 has no row, and "P%" checks that worker codes are matched literally.
    Db::Exec(QStringLiteral("insert into person (psno, psname, bmno, job) values ('P2', '李四', '01', '组长'), "
                            "('P1', '张三', '01', ''), ('P3', '王五', '99', ''), ('P%', '百分', '01', '')"));
    const int logs = logCount();
    for (const QString& psno : QStringList{"P2", "P1", "P3", "P%"})
        AddGxPs(QStringLiteral("G1"), psno);
    Db::Exec(QStringLiteral("insert into jjgx_ps (gxno, psno) values ('G1', 'P9')"));   // employee gone
    // Four log entries, one per AddGxPs call; the direct insert of P9 writes none.
    QCOMPARE(logCount(), logs + 4);
    QCOMPARE(lastLog(), QStringLiteral("新增工序员工 G1/P%"));
    // "p1" is refused as already assigned, so the check ignores case. An unknown employee or step
    // reports a missing object.
    QCOMPARE(failure([] { AddGxPs(QStringLiteral("G1"), QStringLiteral("p1")); }), QStringLiteral("员工已存在"));
    QCOMPARE(failure([] { AddGxPs(QStringLiteral("G1"), QStringLiteral("P8")); }), QStringLiteral("对象不存在"));
    QCOMPARE(failure([] { AddGxPs(QStringLiteral("G8"), QStringLiteral("P1")); }), QStringLiteral("对象不存在"));

    // Workers without an employee or department row are left out; factors not yet set read as 0.
    const ResultSet rs = GetGxPsList(QStringLiteral("G1"));
    // P3 and P9 are left out. The rest sort by code, and "%" sorts before "1", so P% comes first.
    QCOMPARE(column(rs, QStringLiteral("psno")), (QStringList{"P%", "P1", "P2"}));
    QCOMPARE(column(rs, QStringLiteral("bmname")), (QStringList{"车间", "车间", "车间"}));
    QCOMPARE(rs.value(2, QStringLiteral("job")).toString(), QStringLiteral("组长"));
    QCOMPARE(rs.value(0, QStringLiteral("xs")), QVariant(0));
    QVERIFY(scalar(QStringLiteral("select xs from jjgx_ps where psno = 'P1'")).isNull());

    UpdateGxPs(QStringLiteral("G1"), QStringLiteral("P1"), 1.5, 0.25);
    QCOMPARE(lastLog(), QStringLiteral("修改工序员工 G1/P1"));
    QCOMPARE(scalar(QStringLiteral("select xs from jjgx_ps where psno = 'P1'")).toDouble(), 0.25);
    QCOMPARE(scalar(QStringLiteral("select xje from jjgx_ps where psno = 'P1'")).toDouble(), 1.5);
    QCOMPARE(failure([] { UpdateGxPs(QStringLiteral("G1"), QStringLiteral("P7"), 1, 1); }), QStringLiteral("对象不存在"));

    // Deleting P% removes only that row; P1, P2, P3 and P9 remain.
    DeleteGxPs(QStringLiteral("G1"), QStringLiteral("P%"));
    QCOMPARE(lastLog(), QStringLiteral("删除工序员工 G1/P%"));
    QCOMPARE(count(QStringLiteral("select count(*) from jjgx_ps where gxno = 'G1'")), 4);
    QCOMPARE(failure([] { DeleteGxPs(QStringLiteral("G1"), QStringLiteral("P%")); }), QStringLiteral("对象不存在"));
}

void TestGoods::stepPickers()
{
    TestDb db;
    seedCatalogue();
    // The code holds both wildcard characters and the name holds a quote and a backslash, so each
    // search below must match literally.
    TGx odd = step(QStringLiteral("G_%"), QStringLiteral("O'Neil\\"), 2);
    odd.hlpcode = QStringLiteral("ONL");
    AddGx(odd);
    SetGxState(QStringLiteral("G3"), 1);
    QCOMPARE(column(SearchGx(QString()), QStringLiteral("gxno")), (QStringList{"G1", "G2", "G_%"}));
    QCOMPARE(column(SearchGx(QStringLiteral("_")), QStringLiteral("gxno")), QStringList{"G_%"});
    QCOMPARE(column(SearchGx(QStringLiteral("'")), QStringLiteral("gxno")), QStringList{"G_%"});
    QCOMPARE(column(SearchGx(QStringLiteral("\\")), QStringLiteral("gxno")), QStringList{"G_%"});
    QCOMPARE(column(SearchGx(QStringLiteral("onl")), QStringLiteral("gxno")), QStringList{"G_%"});
    QCOMPARE(column(SearchGx(QStringLiteral("缝")), QStringLiteral("gxno")), QStringList{"G2"});
    // G3 is stopped, so even its exact name finds nothing.
    QCOMPARE(column(SearchGx(QStringLiteral("包装")), QStringLiteral("gxno")), QStringList{});   // stopped

    // Sort numbers become 10, 20, 30, 40; G1 then moves to 50. Stopped G3 is left out, so the
    // order is G2 (20), G_% (40), G1 (50).
    AddGoodsGx(QStringLiteral("S1"), {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3"), QStringLiteral("G_%")});
    UpdateGoodsGx(QStringLiteral("S1"), QStringLiteral("G1"), 50, 0.33333, 1);
    QCOMPARE(column(SearchGoodsGx(QStringLiteral("S1"), QString()), QStringLiteral("gxno")),
             (QStringList{"G2", "G_%", "G1"}));
    QCOMPARE(column(SearchGoodsGx(QStringLiteral("S1"), QStringLiteral("%")), QStringLiteral("gxno")), QStringList{"G_%"});
    QCOMPARE(column(SearchGoodsGx(QStringLiteral("S1"), QStringLiteral("裁")), QStringLiteral("typename")),
             QStringList{"工序类别01"});
    // A product without a route gives an empty result.
    QCOMPARE(SearchGoodsGx(QStringLiteral("S2"), QString()).rowCount(), 0);
}

void TestGoods::orderLinePickerShowsDoneAndLeft()
{
    TestDb db;
    seedCatalogue();
    Db::Exec(QStringLiteral("insert into djdata (pid, djno, spno) values (1, 'DD001', 'S1'), (2, 'DD002', 'S1')"));
    // DD001 has G2 (100 units, sort 1), G1 (40, sort 2) and G3 (no quantity, sort 0), so the lines
    // list as G3, G2, G1.
    Db::Exec(QStringLiteral("insert into djdata_gx (pid, xh, xid, xno, gxno, sl, pxh) values "
                            "(1, 1, 1, '00000001', 'G2', 100, 1), (1, 2, 2, '00000002', 'G1', 40, 2), "
                            "(1, 3, 3, '00000003', 'G3', null, 0), (2, 1, 4, '00000004', 'G1', 10, 0)"));
    // Reviewed or not, every record that names the line counts.
    Db::Exec(QStringLiteral("insert into jjdata (pid, dj_xno, sl, check_state) values (1, '00000001', 30, 1), "
                            "(2, '00000001', 45, null), (3, '00000003', 5, 0), (4, '00000004', 10, 0)"));
    const ResultSet rs = SearchDjdataGx(QStringLiteral("DD001"), QString());
    QCOMPARE(column(rs, QStringLiteral("gxno")), (QStringList{"G3", "G2", "G1"}));
    QCOMPARE(column(rs, QStringLiteral("oksl")), (QStringList{"5", "75", "0"}));
    // Left is the quantity minus done, with a missing quantity read as 0: 0 − 5 = −5, 100 − 75 =
    // 25, 40 − 0 = 40.
    QCOMPARE(column(rs, QStringLiteral("notsl")), (QStringList{"-5", "25", "40"}));
    QCOMPARE(rs.value(1, QStringLiteral("gxname")).toString(), QStringLiteral("缝制"));
    QCOMPARE(column(SearchDjdataGx(QStringLiteral("DD001"), QStringLiteral("裁")), QStringLiteral("xno")),
             QStringList{"00000002"});

    // "DD%" is literal and matches no order. The empty result still carries its columns.
    const ResultSet unknown = SearchDjdataGx(QStringLiteral("DD%"), QString());
    QCOMPARE(unknown.rowCount(), 0);
    QVERIFY(unknown.columns.contains(QStringLiteral("notsl")));
    SetGxState(QStringLiteral("G2"), 1);
    // Stopping step G2 removes its line, leaving G3 and G1.
    QCOMPARE(SearchDjdataGx(QStringLiteral("DD001"), QString()).rowCount(), 2);
}

QTEST_GUILESS_MAIN(TestGoods)
#include "tst_goods.moc"
