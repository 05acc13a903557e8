// Dictionary items, the three category tables and employees.
#include "CatalogueFixtures.h"
#include "TestDb.h"

#include "platform/CodeCase.h"
#include "services/CatalogueUse.h"
#include "services/Departs.h"
#include "services/GoodsTypes.h"
#include "services/GxTypes.h"
#include "services/Items.h"
#include "services/Persons.h"

#include <QtTest>

using namespace fixtures;

namespace {

// Adds a department through AddDepart with only code, name and state set. The name defaults to a
// placeholder and the state to 0.
void addDepart(const QString& bmno, const QString& bmname = QStringLiteral("部门"), int tstate = 0)
{
    TDepart d;
    d.bmno = bmno;
    d.bmname = bmname;
    d.tstate = tstate;
    AddDepart(d);
}

// Builds a TPerson with only code, name and department filled, so every other field keeps its
// default.
TPerson person(const QString& psno, const QString& psname, const QString& bmno)
{
    TPerson p;
    p.psno = psno;
    p.psname = psname;
    p.bmno = bmno;
    return p;
}

// Goes through AddPerson, so the service's checks and its log line apply, unlike rows inserted as
// plain SQL.
void addPerson(const QString& psno, const QString& psname, const QString& bmno, const QString& hlpcode = QString())
{
    TPerson p = person(psno, psname, bmno);
    p.hlpcode = hlpcode;
    AddPerson(p);
}

// Counts rows whose code equals the bound parameter exactly. It returns -1 only when the query
// yields no row at all.
int personCount(const QString& psno)
{
    Query q(QStringLiteral("select count(*) from person where psno = :psno"));
    q.bind(QStringLiteral(":psno"), psno).exec();
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void items();
    void categoriesAddGetUpdate();
    void categoryListCountsNullStateAsInUse();
    void categoryDeletesAreRefusedWhileReferenced_data();
    void categoryDeletesAreRefusedWhileReferenced();
    void codesCompareAsTheDatabaseCompares_data();
    void codesCompareAsTheDatabaseCompares();
    void categoryAddFollowsTheCodeScheme_data();
    void categoryAddFollowsTheCodeScheme();
    void categoryUpdateRechecksTheTree_data();
    void categoryUpdateRechecksTheTree();
    void personListFollowsTheDepartmentPrefix_data();
    void personListFollowsTheDepartmentPrefix();
    void personStateFilter();
    void personSearchMatchesLiterally_data();
    void personSearchMatchesLiterally();
    void personAddAndUpdate();
    void personBirthday();
    void personInUseRefusesDeleteAndRename_data();
    void personInUseRefusesDeleteAndRename();
    void personRenameMovesStepReferences();
    void importPersons();
    void importPersonsIsAllOrNothing();
};

void TestCatalogue::items()
{
    TestDb db;
    // Each successful add writes one log line, four in all here.
    const int logs = logCount();
    const QString job = QStringLiteral("job");
    // The third code holds a quote, a percent sign, an underscore and a backslash. Storing,
    // sorting and lookup must all treat them as plain characters.
    for (const auto& [no, name] : QList<QPair<QString, QString>>{{"02", "组长"}, {"01", "主任"}, {"1'%_\\", "怪码"}})
        AddItem(TItem{job, no, QString(), name});
    AddItem(TItem{QStringLiteral("other"), QStringLiteral("01"), QString(), QStringLiteral("别类")});
    QCOMPARE(logCount(), logs + 4);
    QCOMPARE(lastLog(), QStringLiteral("新增字典项 01 别类"));
    // The list is ordered by code, not by insertion order, and holds only items of the job type.
    QCOMPARE(column(GetItemList(job), QStringLiteral("itemno")), (QStringList{"01", "02", "1'%_\\"}));
    QVERIFY(ItemExists(job, QStringLiteral("1'%_\\")));
    // '1%' finds nothing, although '%' is a wildcard in a LIKE pattern.
    QVERIFY(!ItemExists(job, QStringLiteral("1%")));

    QCOMPARE(failure([&] { AddItem(TItem{job, QStringLiteral("01"), QString(), QStringLiteral("重复")}); }),
             QStringLiteral("编码已存在"));
    // A code made only of blanks counts as empty.
    QCOMPARE(failure([&] { AddItem(TItem{job, QStringLiteral(" "), QString(), QStringLiteral("空")}); }),
             QStringLiteral("编码不能为空"));

    // The second value is the new code and the third names the code being changed, as the log line
    // shows: 02 becomes 03.
    UpdateItem(TItem{job, QStringLiteral("03"), QStringLiteral("02"), QStringLiteral("班长")});
    QCOMPARE(lastLog(), QStringLiteral("修改字典项 02 改为 03"));
    // Names follow the list's code order: 01, 03, then the odd code.
    QCOMPARE(column(GetItemList(job), QStringLiteral("itemname")), (QStringList{"主任", "班长", "怪码"}));
    // A rename onto another item's code is refused rather than failing on the key.
    QCOMPARE(failure([&] { UpdateItem(TItem{job, QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("班长")}); }),
             QStringLiteral("编码已存在！"));
    QCOMPARE(failure([&] { UpdateItem(TItem{job, QStringLiteral("03"), QString(), QStringLiteral("  ")}); }),
             QStringLiteral("名称不能为空"));
    // The code being changed, 08, does not exist.
    QCOMPARE(failure([&] { UpdateItem(TItem{job, QStringLiteral("09"), QStringLiteral("08"), QStringLiteral("无")}); }),
             QStringLiteral("对象不存在"));
    UpdateItem(TItem{job, QStringLiteral("01"), QString(), QStringLiteral("车间主任")});   // same code: name only

    const int before = logCount();
    DeleteItem(job, QStringLiteral("01"));
    QCOMPARE(failure([&] { DeleteItem(job, QStringLiteral("01")); }), QStringLiteral("对象不存在"));
    // The refused second delete writes no log line. Only the first delete adds one.
    QCOMPARE(logCount(), before + 1);
    QCOMPARE(column(GetItemList(job), QStringLiteral("itemno")), (QStringList{"03", "1'%_\\"}));
    // Deleting from the job type leaves the other type's item in place.
    QCOMPARE(GetItemList(QStringLiteral("other")).rowCount(), 1);
}

void TestCatalogue::categoriesAddGetUpdate()
{
    TestDb db;
    TDepart d;
    d.bmno = QStringLiteral("01");
    // The quote in the name is stored as given.
    d.bmname = QStringLiteral("总厂'");
    d.pno = QString();
    d.xlevel = 1;
    AddDepart(d);
    d.bmno = QStringLiteral("0101");
    d.bmname = QStringLiteral("车间");
    d.pno = QStringLiteral("01");
    d.xlevel = 2;
    AddDepart(d);
    QCOMPARE(lastLog(), QStringLiteral("新增部门 0101"));
    QCOMPARE(failure([&] { AddDepart(d); }), QStringLiteral("编码已存在，不能重复"));
    QCOMPARE(count(QStringLiteral("select count(*) from depart where bmno = '0101' and pno = '01' and xlevel = 2")), 1);
    // Empty text is stored as '' so that "no parent" compares equal.
    QCOMPARE(count(QStringLiteral("select count(*) from depart where bmno = '01' and pno = ''")), 1);

    // A single read fills code, name and state only.
    const TDepart read = GetDepart(QStringLiteral("0101"));
    QCOMPARE(read.bmname, QStringLiteral("车间"));
    QVERIFY(read.pno.isEmpty());
    QCOMPARE(read.xlevel, 0);
    // An unknown code and a code shaped like an added SQL condition both return a
    // default-constructed TDepart.
    QCOMPARE(GetDepart(QStringLiteral("09")), TDepart{});
    QCOMPARE(GetDepart(QStringLiteral("01' or '1'='1")), TDepart{});

    d.bmname = QStringLiteral("二车间");
    d.tstate = 1;
    d.pno = QStringLiteral("99");   // parent and level never change
    d.xlevel = 5;
    UpdateDepart(d);
    QCOMPARE(count(QStringLiteral("select count(*) from depart where bmno = '0101' and bmname = '二车间' "
                                  "and tstate = 1 and pno = '01' and xlevel = 2")),
             1);
    d.bmno = QStringLiteral("0199");
    // Updating a code that is not stored is refused.
    QCOMPARE(failure([&] { UpdateDepart(d); }), QStringLiteral("对象不存在"));

    // The goods and step categories are the same shape on their own tables.
    TGoodType gt;
    gt.typeno = QStringLiteral("01");
    gt.typename_ = QStringLiteral("成品");
    AddGoodType(gt);
    TGxType xt;
    xt.typeno = QStringLiteral("01");
    xt.typename_ = QStringLiteral("缝制");
    xt.tstate = 1;
    AddGxType(xt);
    QCOMPARE(GetGoodType(QStringLiteral("01")).typename_, QStringLiteral("成品"));
    QCOMPARE(GetGxType(QStringLiteral("01")).tstate, 1);
    gt.typename_ = QStringLiteral("半成品");
    UpdateGoodType(gt);
    // -1 lists rows of every state.
    QCOMPARE(column(GetGoodTypeList(-1), QStringLiteral("typename")), QStringList{"半成品"});
    // The only step category was added with tstate 1, so the list for state 0 is empty.
    QCOMPARE(GetGxTypeList(0).rowCount(), 0);
    QCOMPARE(lastLog(), QStringLiteral("修改产品类别 01"));
}

void TestCatalogue::categoryListCountsNullStateAsInUse()
{
    TestDb db;
    // These rows are inserted as plain SQL with a null tstate, which the add services would not
    // store.
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname, tstate) values ('02', 'b', null), ('01', 'a', 0), "
                            "('03', 'c', 1)"));
    Db::Exec(QStringLiteral("insert into goodstype (typeno, typename, tstate) values ('01', 'a', null), ('02', 'b', 1)"));
    Db::Exec(QStringLiteral("insert into jjgxtype (typeno, typename, tstate) values ('01', 'a', null)"));
    QCOMPARE(column(GetDepartList(-1), QStringLiteral("bmno")), (QStringList{"01", "02", "03"}));
    // Department 02, with a null state, is listed with the in-use rows and reads back as "0", not
    // as empty.
    QCOMPARE(column(GetDepartList(0), QStringLiteral("bmno")), (QStringList{"01", "02"}));
    QCOMPARE(column(GetDepartList(1), QStringLiteral("bmno")), QStringList{"03"});
    QCOMPARE(column(GetDepartList(-1), QStringLiteral("tstate")), (QStringList{"0", "0", "1"}));
    QCOMPARE(column(GetGoodTypeList(0), QStringLiteral("typeno")), QStringList{"01"});
    QCOMPARE(column(GetGxTypeList(0), QStringLiteral("typeno")), QStringList{"01"});
    QCOMPARE(GetDepart(QStringLiteral("02")).tstate, 0);
}

void TestCatalogue::categoryDeletesAreRefusedWhileReferenced_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("memberInsert");
    QTest::addColumn<QString>("membersMessage");
    QTest::addColumn<QString>("childrenMessage");
    // Each row gives the table, an insert that puts one member into category 0101, and the two
    // messages expected: one for a category with members, one for a category with children.
    QTest::newRow("departments") << "depart" << "insert into person (psno, bmno) values ('P1', '0101')"
                                 << "包含职员，不允许删除" << "包含下级编码，不允许删除";
    QTest::newRow("goods categories") << "goodstype" << "insert into goods (spno, typeno) values ('S1', '0101')"
                                      << "包含产品，不允许删除" << "包含下级编码，不允许删除";
    QTest::newRow("step categories") << "jjgxtype" << "insert into jjgx (gxno, typeno) values ('G1', '0101')"
                                     << "包含商品，不允许删除" << "包含下级编码，不允许删除";
}

void TestCatalogue::categoryDeletesAreRefusedWhileReferenced()
{
    QFETCH(QString, table);
    QFETCH(QString, memberInsert);
    QFETCH(QString, membersMessage);
    QFETCH(QString, childrenMessage);
    TestDb db;
    // Sends a delete to the service of the table under test.
    const std::function<void(const QString&)> remove = [&](const QString& code) {
        if (table == QLatin1String("depart"))
            DeleteDepart(code);
        else if (table == QLatin1String("goodstype"))
            DeleteGoodType(code);
        else
            DeleteGxType(code);
    };
    // Asked before the user is: the same answer the delete gives.
    const std::function<QString(const QString&)> refusal = [&](const QString& code) {
        if (table == QLatin1String("depart"))
            return DepartDeleteRefusal(code);
        if (table == QLatin1String("goodstype"))
            return GoodTypeDeleteRefusal(code);
        return GxTypeDeleteRefusal(code);
    };
    const QString codeColumn = table == QLatin1String("depart") ? QStringLiteral("bmno") : QStringLiteral("typeno");
    // Seeds parent 01 and child 0101 on that table, with its own code column.
    Db::Exec(QStringLiteral("insert into %1 (%2, pno, xlevel) values ('01', '', 1), ('0101', '01', 2)").arg(table, codeColumn));
    Db::Exec(memberInsert);
    const int logs = logCount();

    // 01 is refused for its child, 0101 for its member.
    QCOMPARE(refusal(QStringLiteral("01")), childrenMessage);
    QCOMPARE(refusal(QStringLiteral("0101")), membersMessage);
    QCOMPARE(failure([&] { remove(QStringLiteral("01")); }), childrenMessage);
    QCOMPARE(failure([&] { remove(QStringLiteral("0101")); }), membersMessage);
    QCOMPARE(failure([&] { remove(QStringLiteral("0102")); }), QStringLiteral("对象不存在"));
    // A child is found by its code even when its stored parent is wrong.
    Db::Exec(QStringLiteral("insert into %1 (%2, pno, xlevel) values ('010101', '', 0)").arg(table, codeColumn));
    // 0101 now has both a member and a child, and the children message is the one given. The child
    // check therefore comes before the member check.
    QCOMPARE(failure([&] { remove(QStringLiteral("0101")); }), QStringLiteral("包含下级编码，不允许删除"));
    Db::Exec(QStringLiteral("delete from %1 where %2 = '010101'").arg(table, codeColumn));
    QCOMPARE(count(QStringLiteral("select count(*) from %1").arg(table)), 2);
    // Refused deletes write no log line.
    QCOMPARE(logCount(), logs);

    // All three member tables are cleared, so the delete can go ahead whichever table the row
    // uses.
    Db::Exec(QStringLiteral("delete from person"));
    Db::Exec(QStringLiteral("delete from goods"));
    Db::Exec(QStringLiteral("delete from jjgx"));
    QCOMPARE(refusal(QStringLiteral("0101")), QString());
    // The child goes first, because 01 is refused while 0101 still exists.
    remove(QStringLiteral("0101"));
    remove(QStringLiteral("01"));
    QCOMPARE(count(QStringLiteral("select count(*) from %1").arg(table)), 0);
    // One log line per delete.
    QCOMPARE(logCount(), logs + 2);
    QVERIFY(lastLog().startsWith(QStringLiteral("删除")));
    QVERIFY(lastLog().endsWith(QStringLiteral(" 01")));
}

namespace {

// The three category kinds through their public services, by table name.
struct CategoryApi {
    // The category table's name, used in the SQL built by treeRows and the test bodies.
    QString table;
    QString codeColumn;
    QString memberInsert;   // a member of category '02'
    // add sets code and name, and for departments and goods categories also a parent or level that
    // the stored rows show replaced. update sets only code and name, so its other fields stay at
    // their defaults.
    std::function<void(const QString&, const QString&)> add;
    std::function<void(const QString&, const QString&)> update;
};

// Builds the api for depart and goodstype. Any other table name gets the jjgxtype services.
CategoryApi categoryApi(const QString& table)
{
    if (table == QLatin1String("depart"))
        return {table, QStringLiteral("bmno"), QStringLiteral("insert into person (psno, bmno) values ('M1', '02')"),
                [](const QString& code, const QString& name) {
                    TDepart d;
                    d.bmno = code;
                    d.bmname = name;
                    // The department add also gets a wrong parent, 99, and level 7.
                    d.pno = QStringLiteral("99");   // what the caller says about the tree does not count
                    d.xlevel = 7;
                    AddDepart(d);
                },
                [](const QString& code, const QString& name) {
                    TDepart d;
                    d.bmno = code;
                    d.bmname = name;
                    UpdateDepart(d);
                }};
    if (table == QLatin1String("goodstype"))
        return {table, QStringLiteral("typeno"), QStringLiteral("insert into goods (spno, typeno) values ('M1', '02')"),
                [](const QString& code, const QString& name) {
                    TGoodType t;
                    t.typeno = code;
                    t.typename_ = name;
                    // The goods and step category adds get level 7.
                    t.xlevel = 7;
                    AddGoodType(t);
                },
                [](const QString& code, const QString& name) {
                    TGoodType t;
                    t.typeno = code;
                    t.typename_ = name;
                    UpdateGoodType(t);
                }};
    return {table, QStringLiteral("typeno"), QStringLiteral("insert into jjgx (gxno, typeno) values ('M1', '02')"),
            [](const QString& code, const QString& name) {
                TGxType t;
                t.typeno = code;
                t.typename_ = name;
                t.xlevel = 7;
                AddGxType(t);
            },
            [](const QString& code, const QString& name) {
                TGxType t;
                t.typeno = code;
                t.typename_ = name;
                UpdateGxType(t);
            }};
}

// 01 > 0101, 02 holding a member; widths 2, 2, 2.
void seedTree(const CategoryApi& api)
{
    // Added through the service, so 0101 is stored with pno 01 and xlevel 2 taken from its code.
    api.add(QStringLiteral("01"), QStringLiteral("一"));
    api.add(QStringLiteral("0101"), QStringLiteral("一一"));
    api.add(QStringLiteral("02"), QStringLiteral("二"));
    // The member is inserted after the adds, so seeding 02 itself is not refused.
    Db::Exec(api.memberInsert);
}

// Every stored row as "code:pno:xlevel:name:tstate", by code.
QStringList treeRows(const CategoryApi& api)
{
    // coalesce turns a null state into 0. The rows are ordered by code so that two reads can be
    // compared as lists.
    Query q(QStringLiteral("select %1, pno, xlevel, %2, coalesce(tstate, 0) from %3 order by %1")
                .arg(api.codeColumn, api.table == QLatin1String("depart") ? QStringLiteral("bmname") : QStringLiteral("typename"),
                     api.table));
    q.exec();
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1:%2:%3:%4:%5").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                    q.value(3).toString(), q.value(4).toString());
    return rows;
}

// Two rows per category kind. Adding 0201 under 02, which holds a member, is refused with that
// kind's own message. Adding 010101 under 0101 is stored with parent 0101 and level 3.
void addKindRows(const char* kind, const char* table, const char* parentHasMembers)
{
    // Returns the QTestData so that the chain of << continues after newRow.
    const auto row = [&](const char* name) -> QTestData& {
        return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(kind), QLatin1String(name))));
    };
    row("parent holds members") << table << "0201" << "成员下" << parentHasMembers << "";
    row("level 3 under 0101") << table << "010101" << "三级" << "" << "010101:0101:3";
}

} // namespace

void TestCatalogue::codesCompareAsTheDatabaseCompares_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("looked");
    QTest::addColumn<bool>("same");
    // Only ASCII letters compare without regard to case.
    QTest::newRow("ASCII letters") << "Ab01" << "aB01" << true;
    QTest::newRow("exactly") << "车间01" << "车间01" << true;
    // Letters outside ASCII keep their case, and no character is taken as another: the Kelvin sign
    // is not k, dotless i is not I, and ß is not ss.
    QTest::newRow("Latin-1 letters") << "Ä1" << "ä1" << false;
    QTest::newRow("Greek letters") << "Σ1" << "σ1" << false;
    QTest::newRow("full-width letters") << "Ａ1" << "ａ1" << false;
    QTest::newRow("Kelvin sign is no k") << "\u212A1" << "k1" << false;
    QTest::newRow("dotless i is no I") << "\u01311" << "I1" << false;
    QTest::newRow("sharp s is no ss") << "ß" << "ss" << false;
}

void TestCatalogue::codesCompareAsTheDatabaseCompares()
{
    QFETCH(QString, stored);
    QFETCH(QString, looked);
    QFETCH(bool, same);
    TestDb db;
    // The code is stored through a bound parameter, not through AddDepart, so no code scheme
    // applies.
    Query(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values (:code, '部门', '', 1)"))
        .bind(QStringLiteral(":code"), stored)
        .exec();
    Query q(QStringLiteral("select count(*) from depart where bmno = :code"));
    q.bind(QStringLiteral(":code"), looked).exec();
    QVERIFY(q.next());
    // The engine's own comparison of a code column, and the program's rule, say the same.
    QCOMPARE(q.value(0).toInt() == 1, same);
    // SameCode and equal CodeKey values must agree with the count the database gave for the same
    // pair.
    QCOMPARE(SameCode(stored, looked), same);
    QCOMPARE(CodeKey(stored) == CodeKey(looked), same);
}

void TestCatalogue::categoryAddFollowsTheCodeScheme_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    // An empty message means the add succeeds. stored then gives code:pno:xlevel of the new row.
    QTest::addColumn<QString>("message");   // empty: stored
    QTest::addColumn<QString>("stored");    // code:pno:xlevel of the new row
    QTest::newRow("empty code") << "depart" << "" << "空" << "编码不能为空" << "";
    QTest::newRow("blank name") << "depart" << "03" << " " << "名称不能为空" << "";
    QTest::newRow("code taken") << "depart" << "0101" << "重复" << "编码已存在，不能重复" << "";
    QTest::newRow("taken outranks the scheme") << "depart" << "01" << "重复" << "编码已存在，不能重复" << "";
    // With level widths 2, 2 and 2, codes may be 2, 4 or 6 characters long. A 3-character code
    // lies between levels, and 8 characters is beyond the last level.
    QTest::newRow("between levels") << "depart" << "010" << "三位" << "编码不符合规则" << "";
    QTest::newRow("longer than every level") << "depart" << "01010101" << "八位" << "编码不符合规则" << "";
    // The parent is the code without its last level. 0301 needs 03, and 010201 needs 0102, which
    // is missing even though 01 exists.
    QTest::newRow("parent missing") << "depart" << "0301" << "孤儿" << "上级编码不存在" << "";
    QTest::newRow("grandparent is not enough") << "depart" << "010201" << "孤儿" << "上级编码不存在" << "";
    // A level-1 code is stored with an empty pno, hence the empty middle field.
    QTest::newRow("level 1") << "depart" << "03" << "三" << "" << "03::1";
    QTest::newRow("level 2") << "depart" << "0102" << "一二" << "" << "0102:01:2";
    addKindRows("departments", "depart", "上级编码已包含职员");
    addKindRows("goods categories", "goodstype", "上级编码已包含产品");
    addKindRows("step categories", "jjgxtype", "上级编码已包含工序");
}

void TestCatalogue::categoryAddFollowsTheCodeScheme()
{
    QFETCH(QString, table);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    TestDb db;
    const CategoryApi api = categoryApi(table);
    seedTree(api);
    const QStringList before = treeRows(api);
    const int logs = logCount();
    const QString refusal = failure([&] { api.add(code, name); });
    QCOMPARE(refusal, message);
    // A refused add leaves every row and the log count as they were.
    if (!message.isEmpty()) {
        QCOMPARE(treeRows(api), before);
        QCOMPARE(logCount(), logs);
        return;
    }
    QStringList expected = before;
    // The expected new row adds the given name and state 0. Both lists are sorted before they are
    // compared.
    expected << stored + QLatin1Char(':') + name + QStringLiteral(":0");
    expected.sort();
    QStringList actual = treeRows(api);
    actual.sort();
    QCOMPARE(actual, expected);
    // The log line of a successful add ends with the new code.
    QVERIFY(lastLog().endsWith(QLatin1Char(' ') + code));
}

void TestCatalogue::categoryUpdateRechecksTheTree_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    // Each change inserts a row that the add checks would refuse, so any refusal here comes from
    // the update checking the tree again.
    QTest::newRow("parent received members meanwhile") << "members under 01" << "0101" << "上级编码已包含职员";
    QTest::newRow("parent vanished") << "orphan" << "0501" << "上级编码不存在";
    QTest::newRow("stored code off the scheme") << "odd code" << "010" << "编码不符合规则";
    QTest::newRow("unknown code") << "" << "0109" << "对象不存在";
    QTest::newRow("name only") << "" << "0101" << "";
}

void TestCatalogue::categoryUpdateRechecksTheTree()
{
    QFETCH(QString, change);
    QFETCH(QString, code);
    QFETCH(QString, message);
    TestDb db;
    const CategoryApi api = categoryApi(QStringLiteral("depart"));
    seedTree(api);
    if (change == QLatin1String("members under 01"))
        Db::Exec(QStringLiteral("insert into person (psno, bmno) values ('M2', '01')"));
    if (change == QLatin1String("orphan"))
        Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('0501', '孤儿', '05', 2)"));
    if (change == QLatin1String("odd code"))
        Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('010', '三位', '', 0)"));
    const QStringList before = treeRows(api);
    const int logs = logCount();
    QCOMPARE(failure([&] { api.update(code, QStringLiteral("新名")); }), message);
    if (!message.isEmpty()) {
        QCOMPARE(treeRows(api), before);
        QCOMPARE(logCount(), logs);
    } else {
        // A name-only update keeps parent 01, level 2 and state 0.
        QVERIFY(treeRows(api).contains(QStringLiteral("0101:01:2:新名:0")));
        QCOMPARE(lastLog(), QStringLiteral("修改部门 0101"));
    }
}

void TestCatalogue::personListFollowsTheDepartmentPrefix_data()
{
    QTest::addColumn<QString>("bmno");
    QTest::addColumn<QStringList>("persons");
    // The department code is used as a prefix, so 1 takes 10, 101, and the literal codes 1% and
    // 1_. The expected order is code order, in which % sorts before digits and _ after them.
    QTest::newRow("prefix 1 takes 10 and 101") << "1" << QStringList{"A1", "A1%", "A10", "A101", "A1_"};
    QTest::newRow("prefix 10") << "10" << QStringList{"A10", "A101"};
    QTest::newRow("percent is literal") << "1%" << QStringList{"A1%"};
    QTest::newRow("underscore is literal") << "1_" << QStringList{"A1_"};
    QTest::newRow("quote") << "1'" << QStringList{};
    // A3 is left out because its department 3 has no row.
    QTest::newRow("empty takes all with a department") << "" << QStringList{"A1", "A1%", "A10", "A101", "A1_", "A2"};
    QTest::newRow("unknown") << "9" << QStringList{};
}

void TestCatalogue::personListFollowsTheDepartmentPrefix()
{
    QFETCH(QString, bmno);
    QFETCH(QStringList, persons);
    TestDb db;
    for (const QString& code : QStringList{"1", "10", "101", "1%", "1_", "2"}) {
        // Codes no scheme accepts: the prefix filter must hold for any stored code.
        Query q(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values (:no, '部门', '', 1)"));
        q.bind(QStringLiteral(":no"), code).exec();
        // Each department gets one employee, coded A followed by the department code.
        addPerson(QStringLiteral("A") + code, QStringLiteral("员工"), code);
    }
    addPerson(QStringLiteral("A3"), QStringLiteral("无部门"), QStringLiteral("3"));   // department row missing
    const ResultSet rs = GetPersonList(bmno, -1);
    QCOMPARE(column(rs, QStringLiteral("psno")), persons);
    if (!persons.isEmpty())
        QCOMPARE(rs.value(0, QStringLiteral("bmname")).toString(), QStringLiteral("部门"));
}

void TestCatalogue::personStateFilter()
{
    TestDb db;
    addDepart(QStringLiteral("01"));
    Db::Exec(QStringLiteral("insert into person (psno, psname, bmno, state) values ('P1', 'a', '01', null), "
                            "('P2', 'b', '01', 0), ('P3', 'c', '01', 1)"));
    QCOMPARE(column(GetPersonList(QString(), -1), QStringLiteral("psno")), (QStringList{"P1", "P2", "P3"}));
    QCOMPARE(column(GetPersonList(QString(), 0), QStringLiteral("psno")), (QStringList{"P1", "P2"}));
    QCOMPARE(column(GetPersonList(QString(), 1), QStringLiteral("psno")), QStringList{"P3"});
    // A null state is listed as 0.
    QCOMPARE(column(GetPersonList(QString(), -1), QStringLiteral("state")), (QStringList{"0", "0", "1"}));
    // SearchPerson with empty text applies the same state rule.
    QCOMPARE(column(SearchPerson(QString(), 0), QStringLiteral("psno")), (QStringList{"P1", "P2"}));
    QCOMPARE(column(SearchPerson(QString(), 1), QStringLiteral("psno")), QStringList{"P3"});
}

void TestCatalogue::personSearchMatchesLiterally_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("persons");
    // Text matches anywhere in the code, so 2 finds P02 and P12.
    QTest::newRow("one character anywhere") << "2" << QStringList{"P02", "P12"};
    QTest::newRow("name") << "张" << QStringList{"P01", "P12"};
    // The lowercase zs finds P01 through its help code ZS.
    QTest::newRow("mnemonic any case") << "zs" << QStringList{"P01"};
    QTest::newRow("quote") << "O'" << QStringList{"P02"};
    QTest::newRow("percent") << "%" << QStringList{"P03"};
    QTest::newRow("underscore") << "_" << QStringList{"P04"};
    QTest::newRow("backslash") << "\\" << QStringList{"P05"};
    // P12's department 99 has no row, yet the search finds P12 by name, unlike GetPersonList's
    // prefix list.
    QTest::newRow("no department") << "无部门" << QStringList{"P12"};
    QTest::newRow("empty matches all") << "" << QStringList{"P01", "P02", "P03", "P04", "P05", "P12"};
}

void TestCatalogue::personSearchMatchesLiterally()
{
    QFETCH(QString, text);
    QFETCH(QStringList, persons);
    TestDb db;
    addDepart(QStringLiteral("01"), QStringLiteral("车间"));
    addPerson(QStringLiteral("P01"), QStringLiteral("张三"), QStringLiteral("01"), QStringLiteral("ZS"));
    addPerson(QStringLiteral("P02"), QStringLiteral("O'Brien"), QStringLiteral("01"));
    addPerson(QStringLiteral("P03"), QStringLiteral("百分之百%"), QStringLiteral("01"));
    addPerson(QStringLiteral("P04"), QStringLiteral("下_划线"), QStringLiteral("01"));
    addPerson(QStringLiteral("P05"), QStringLiteral("反\\斜线"), QStringLiteral("01"));
    addPerson(QStringLiteral("P12"), QStringLiteral("张无部门"), QStringLiteral("99"));
    const ResultSet rs = SearchPerson(text, -1);
    QCOMPARE(column(rs, QStringLiteral("psno")), persons);
    // bmname is empty for P12 only. Every other match shows the 车间 department.
    for (int r = 0; r < rs.rowCount(); ++r)
        QCOMPARE(rs.value(r, QStringLiteral("bmname")).toString(),
                 rs.value(r, QStringLiteral("psno")) == QLatin1String("P12") ? QString() : QStringLiteral("车间"));
}

void TestCatalogue::personAddAndUpdate()
{
    TestDb db;
    addDepart(QStringLiteral("01"));
    TPerson p = person(QStringLiteral("P1"), QStringLiteral("张三"), QStringLiteral("01"));
    p.tprice = 12.5;
    p.job = QStringLiteral("组长");
    p.sex = QStringLiteral("男");
    p.age = 30;
    p.degree = QStringLiteral("大专");
    p.sfz = QStringLiteral("11010519491231002x");
    p.addr = QStringLiteral("路'1号");
    p.phone = QStringLiteral("139");
    p.mm = QStringLiteral("备注");
    // xstate is what the list shows as state, read back as 1 below.
    p.xstate = 1;
    const int logs = logCount();
    AddPerson(p);
    QCOMPARE(lastLog(), QStringLiteral("新增员工 P1"));
    QCOMPARE(failure([&] { AddPerson(p); }), QStringLiteral("员工编码已存在，不能重复"));
    // The lowercase p1 collides with P1, so codes compare without regard to ASCII case.
    QCOMPARE(failure([&] { AddPerson(person(QStringLiteral("p1"), QStringLiteral("李四"), QStringLiteral("01"))); }),
             QStringLiteral("员工编码已存在，不能重复"));

    // Blanks around what was typed go, as the dialog drops them.
    AddPerson(person(QStringLiteral(" P5 "), QStringLiteral(" 王 五 "), QStringLiteral(" 01 ")));
    // Outer blanks are dropped while the inner blank of the name is kept.
    QCOMPARE(RowText(QStringLiteral("select psname, bmno from person where psno = 'P5'"), QStringLiteral("|")),
             QStringLiteral("王 五|01"));
    DeletePerson(QStringLiteral("P5"));

    const ResultSet rs = GetPersonList(QString(), -1);
    QCOMPARE(rs.rowCount(), 1);
    QCOMPARE(rs.value(0, QStringLiteral("tprice")).toDouble(), 12.5);
    QCOMPARE(rs.value(0, QStringLiteral("addr")).toString(), QStringLiteral("路'1号"));
    QCOMPARE(rs.value(0, QStringLiteral("state")).toInt(), 1);

    // Every column is written, the code too.
    p.psno2 = QStringLiteral("P1");
    // psno2 holds the current code and psno the new one, as the log line shows.
    p.psno = QStringLiteral("P9");
    p.psname = QStringLiteral("张叁");
    p.xstate = 0;
    UpdatePerson(p);
    QCOMPARE(lastLog(), QStringLiteral("修改员工 P1 改为 P9"));
    QCOMPARE(personCount(QStringLiteral("P1")), 0);
    QCOMPARE(column(GetPersonList(QString(), 0), QStringLiteral("psname")), QStringList{"张叁"});
    // Four log lines: add P1, add P5, delete P5, update. The refused adds write none.
    QCOMPARE(logCount(), logs + 4);

    addPerson(QStringLiteral("P2"), QStringLiteral("李四"), QStringLiteral("01"));
    p.psno2 = QStringLiteral("P9");
    p.psno = QStringLiteral("P2");
    // Renaming onto an existing code is refused.
    QCOMPARE(failure([&] { UpdatePerson(p); }), QStringLiteral("员工编码已存在，不能重复"));
    p.psno2 = QStringLiteral("P7");
    p.psno = QStringLiteral("P7");
    // The current code P7 is unknown, so the update is refused.
    QCOMPARE(failure([&] { UpdatePerson(p); }), QStringLiteral("对象不存在"));
    QCOMPARE(failure([] { DeletePerson(QStringLiteral("P7")); }), QStringLiteral("对象不存在"));
    DeletePerson(QStringLiteral("P2"));
    QCOMPARE(lastLog(), QStringLiteral("删除员工 P2"));
    QCOMPARE(personCount(QStringLiteral("P2")), 0);
}

void TestCatalogue::personBirthday()
{
    TestDb db;
    // Reads the stored birthday column of P1.
    const auto stored = [] { return scalar(QStringLiteral("select birthday from person where psno = 'P1'")); };
    TPerson p = person(QStringLiteral("P1"), QStringLiteral("张三"), QStringLiteral("01"));
    AddPerson(p);
    // An empty birthday is stored as null.
    QVERIFY(stored().isNull());
    p.birthday = QStringLiteral("1990-02-03");
    UpdatePerson(p);
    QCOMPARE(stored().toString(), QStringLiteral("1990-02-03"));
    p.birthday = QStringLiteral("1990-02-30");
    // An impossible calendar date is refused and the earlier value stays.
    QCOMPARE(failure([&] { UpdatePerson(p); }), QStringLiteral("出生日期无效：1990-02-30"));
    QCOMPARE(stored().toString(), QStringLiteral("1990-02-03"));
    p.birthday.clear();
    UpdatePerson(p);
    QVERIFY(stored().isNull());
}

void TestCatalogue::personInUseRefusesDeleteAndRename_data()
{
    QTest::addColumn<QString>("reference");
    QTest::newRow("piece-work") << "insert into jjdata (pid, psno) values (1, 'P1')";
    // The share row uses lowercase p1 and still counts as a reference to P1.
    QTest::newRow("wage share") << "insert into jjdata_ps (pid, psno) values (1, 'p1')";
    QTest::newRow("wage sheet") << "insert into gzdata (xyear, xmonth, psno) values (2024, 5, 'P1')";
}

void TestCatalogue::personInUseRefusesDeleteAndRename()
{
    QFETCH(QString, reference);
    TestDb db;
    AddPerson(person(QStringLiteral("P1"), QStringLiteral("张三"), QStringLiteral("01")));
    QVERIFY(!PersonInUse(QStringLiteral("P1")));
    Db::Exec(QStringLiteral("insert into jjgx_ps (gxno, psno) values ('G1', 'P1')"));   // assignments do not count
    QVERIFY(!PersonInUse(QStringLiteral("P1")));
    Db::Exec(reference);
    QVERIFY(PersonInUse(QStringLiteral("P1")));
    // P% is taken literally and matches no stored code.
    QVERIFY(!PersonInUse(QStringLiteral("P%")));
    const int logs = logCount();

    QCOMPARE(failure([] { DeletePerson(QStringLiteral("P1")); }), QStringLiteral("员工正在使用，不能删除"));
    TPerson p = person(QStringLiteral("P2"), QStringLiteral("张三"), QStringLiteral("01"));
    p.psno2 = QStringLiteral("P1");
    // While in use, the code cannot change, and a change of letter case only is refused too.
    QCOMPARE(failure([&] { UpdatePerson(p); }), QStringLiteral("正在使用，不允许修改编码！"));
    p.psno = QStringLiteral("p1");   // a change of letter case is a change of the code too
    QCOMPARE(failure([&] { UpdatePerson(p); }), QStringLiteral("正在使用，不允许修改编码！"));
    QCOMPARE(personCount(QStringLiteral("P1")), 1);
    // The refusals write no log line.
    QCOMPARE(logCount(), logs);

    // Other columns of an employee in use can still change.
    p.psno = QStringLiteral("P1");
    p.psname = QStringLiteral("张三丰");
    UpdatePerson(p);
    QCOMPARE(scalar(QStringLiteral("select psname from person where psno = 'P1'")).toString(), QStringLiteral("张三丰"));
}

void TestCatalogue::personRenameMovesStepReferences()
{
    TestDb db;
    AddPerson(person(QStringLiteral("P1"), QStringLiteral("张三"), QStringLiteral("01")));
    AddPerson(person(QStringLiteral("P3"), QStringLiteral("王五"), QStringLiteral("01")));
    Db::Exec(QStringLiteral("insert into jjgx (gxno, psno) values ('G1', 'P1'), ('G2', 'P3')"));
    Db::Exec(QStringLiteral("insert into jjgx_ps (gxno, psno, xs) values ('G1', 'P1', 0.6), ('G2', 'P1', 0.4), "
                            "('G3', 'P3', 1)"));
    // Left behind by a deleted employee P2: the one on G1 collides with P1's own and gives way.
    Db::Exec(QStringLiteral("insert into jjgx_ps (gxno, psno, xs) values ('G1', 'P2', 0.1), ('G9', 'P2', 0.9)"));

    TPerson p = person(QStringLiteral("P2"), QStringLiteral("张三"), QStringLiteral("01"));
    p.psno2 = QStringLiteral("P1");
    const int logs = logCount();
    // P1 becomes P2. Rows in jjgx and jjgx_ps move from P1 to P2. On G1 the stale P2 row with 0.1
    // gives way to P1's 0.6, and G9 stays, so P2 ends with G1, G2 and G9. P3 is untouched and the
    // rename logs one line.
    UpdatePerson(p);
    QCOMPARE(logCount(), logs + 1);
    QCOMPARE(count(QStringLiteral("select count(*) from jjgx where psno = 'P2' and gxno = 'G1'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from jjgx where psno = 'P1'")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from jjgx_ps where psno = 'P1'")), 0);
    QCOMPARE(scalar(QStringLiteral("select xs from jjgx_ps where gxno = 'G1' and psno = 'P2'")).toDouble(), 0.6);
    QCOMPARE(count(QStringLiteral("select count(*) from jjgx_ps where psno = 'P2'")), 3);
    QCOMPARE(count(QStringLiteral("select count(*) from jjgx_ps where psno = 'P3'")), 1);

    // A change of letter case only is the same code: nothing to move, nothing refused.
    p = person(QStringLiteral("p3"), QStringLiteral("王五"), QStringLiteral("01"));
    p.psno2 = QStringLiteral("P3");
    UpdatePerson(p);
    // The stored code now has the new letter case.
    QCOMPARE(scalar(QStringLiteral("select psno from person where psname = '王五'")).toString(), QStringLiteral("p3"));
}

void TestCatalogue::importPersons()
{
    TestDb db;
    AddPerson(person(QStringLiteral("P1"), QStringLiteral("老员工"), QStringLiteral("01")));
    const int logs = logCount();
    // An empty import returns 0 and logs nothing.
    QCOMPARE(ImportPersons({}), 0);
    QCOMPARE(logCount(), logs);

    TPerson a = person(QStringLiteral("P2"), QStringLiteral("张'三"), QStringLiteral("01"));
    a.hlpcode = QStringLiteral("ZS");
    a.sex = QStringLiteral("男");
    a.age = 41;
    a.job = QStringLiteral("组长");
    a.tprice = 99;   // not an import column
    TPerson again = a;
    again.psname = QStringLiteral("第二次出现");
    // p1 collides with the stored P1 without regard to case, and again repeats P2 within the same
    // batch. Both are skipped, so 2 rows are added.
    const std::vector<TPerson> rows{person(QStringLiteral("p1"), QStringLiteral("已存在"), QStringLiteral("01")), a,
                                    person(QStringLiteral("P3%_"), QStringLiteral("王五"), QStringLiteral("02")), again};
    QCOMPARE(ImportPersons(rows), 2);
    // The whole import writes one log line.
    QCOMPARE(logCount(), logs + 1);
    QCOMPARE(lastLog(), QStringLiteral("导入员工 2 条"));
    QCOMPARE(scalar(QStringLiteral("select psname from person where psno = 'P1'")).toString(), QStringLiteral("老员工"));
    Query q(QStringLiteral("select psname, hlpcode, bmno, sex, age, job, tprice, state from person where psno = 'P2'"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("psname")), QStringLiteral("张'三"));
    QCOMPARE(q.text(QStringLiteral("hlpcode")), QStringLiteral("ZS"));
    QCOMPARE(q.toInt(QStringLiteral("age")), 41);
    QCOMPARE(q.text(QStringLiteral("job")), QStringLiteral("组长"));
    // Neither tprice nor state is imported, so both stay null.
    QVERIFY(q.value(QStringLiteral("tprice")).isNull());
    QVERIFY(q.value(QStringLiteral("state")).isNull());
    // A code holding % and _ is stored literally.
    QCOMPARE(personCount(QStringLiteral("P3%_")), 1);
}

void TestCatalogue::importPersonsIsAllOrNothing()
{
    TestDb db;
    const int logs = logCount();
    const std::vector<TPerson> rows{person(QStringLiteral("P1"), QStringLiteral("张三"), QStringLiteral("01")),
                                    person(QStringLiteral("P2"), QStringLiteral("李四"), QStringLiteral("01")),
                                    person(QString(), QStringLiteral("无编码"), QStringLiteral("01"))};
    // Rows are counted from 1, and the third has no code. The two rows before it are not kept and
    // no log line is written.
    QCOMPARE(failure([&] { ImportPersons(rows); }), QStringLiteral("第3行无编码"));
    QCOMPARE(count(QStringLiteral("select count(*) from person")), 0);
    QCOMPARE(logCount(), logs);
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
