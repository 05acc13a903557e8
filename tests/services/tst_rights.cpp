// Rights checked by the services themselves: which menu entry guards which change, and that a
// refused change leaves the data and the log as they were.
#include "CatalogueFixtures.h"
#include "TestDb.h"

#include "services/Departs.h"
#include "services/Djdata.h"
#include "services/Goods.h"
#include "services/GoodsTypes.h"
#include "services/Gx.h"
#include "services/GxTypes.h"
#include "services/Gzdata.h"
#include "services/Gzxm.h"
#include "services/Items.h"
#include "services/Jjdata.h"
#include "services/Operators.h"
#include "services/Persons.h"
#include "store/Session.h"

#include <QtTest>

#include <functional>

using namespace fixtures;

namespace {

// A guarded change: the row name, the menu id an operator must hold for it, and the call that
// makes it.
struct Change {
    const char* name;
    int menuid;
    std::function<void()> run;
};

TDepart depart(const QString& code, const QString& name)
{
    TDepart d;
    d.bmno = code;
    d.bmname = name;
    return d;
}

// The employee belongs to department "01", which seed() creates first.
TPerson person(const QString& psno, const QString& name)
{
    TPerson p;
    p.psno = psno;
    p.psname = name;
    p.bmno = QStringLiteral("01");
    return p;
}

TGoodType goodType(const QString& code, const QString& name)
{
    TGoodType t;
    t.typeno = code;
    t.typename_ = name;
    return t;
}

TGxType gxType(const QString& code, const QString& name)
{
    TGxType t;
    t.typeno = code;
    t.typename_ = name;
    return t;
}

TGzxm wageItem(const QString& name)
{
    TGzxm item;
    item.xmname = name;
    return item;
}

TItem item(const QString& no, const QString& name)
{
    TItem i;
    i.itemtype = QStringLiteral("job");
    i.itemno = no;
    i.itemname = name;
    return i;
}

// A piece-rate record for step G1; a single-worker record names P1 directly, while a shared one
// leaves the employee empty and gets its workers from a change set such as oneWorker().
TJjdata workRecord(const QString& pstype)
{
    TJjdata r;
    r.jjtype = kJjtypeStep;
    r.pstype = pstype;
    r.djdate = QStringLiteral("2019-05-30");
    r.gxno = QStringLiteral("G1");
    r.sl = 1;
    if (pstype == kPstypeSingle)
        r.psno = QStringLiteral("P1");
    return r;
}

// A single share, for P1 with an amount of zero, is enough for the multi-worker record to be
// saved.
ChangeSet oneWorker()
{
    ChangeSet shares;
    shares.insert({{QStringLiteral("psno"), QStringLiteral("P1")}, {QStringLiteral("je"), 0.0}});
    return shares;
}

// One change per guarded menu entry; each succeeds for an operator holding the entry.
const std::vector<Change>& changes()
{
    // Static, so the data function and the test function see the same list in the same order and
    // the index in each row stays valid; every call refers to something seed() creates, such as
    // S1, G1, step category 02, operator 003 or month 2019-05.
    static const std::vector<Change> all = {
        {"department", 1005, [] { AddDepart(depart(QStringLiteral("02"), QStringLiteral("二车间"))); }},
        {"employee", 1010, [] { AddPerson(person(QStringLiteral("P2"), QStringLiteral("李四"))); }},
        {"goods category", 1015, [] { AddGoodType(goodType(QStringLiteral("02"), QStringLiteral("半成品"))); }},
        {"goods", 1020, [] { SetGoodsState(QStringLiteral("S1"), 1); }},
        {"step category", 1025, [] { DeleteGxType(QStringLiteral("02")); }},
        {"step", 1030, [] { SetGxState(QStringLiteral("G1"), 1); }},
        {"dictionary item", 1035, [] { AddItem(item(QStringLiteral("01"), QStringLiteral("组长"))); }},
        {"employee import", 1040, [] { ImportPersons({person(QStringLiteral("P3"), QStringLiteral("王五"))}); }},
        {"order", 2003, [] { TDjdata d; d.djdate = QStringLiteral("2019-05-30"); d.orderno = QStringLiteral("A"); d.spno = QStringLiteral("S1"); d.spsl = 1; SaveDjdata(kSaveAdd, d); }},
        {"single-worker record", 2005, [] { TJjdata r = workRecord(kPstypeSingle); SaveJjdata(kSaveAdd, r); }},
        {"multi-worker record", 2006, [] { TJjdata r = workRecord(kPstypeShared); SaveJjdata(kSaveAdd, r, oneWorker()); }},
        {"wage item", 4001, [] { AddGzxm(wageItem(QStringLiteral("奖金"))); }},
        {"wage formula", 4003, [] { TGzgs f; f.xmcode = QStringLiteral("f01"); f.gs = QStringLiteral("1"); AddGzgs(f); }},
        {"wage sheet", 4005, [] { GenerateGzdataMonth(2019, 6); }},
        {"carry-over", 4020, [] { CopyGzdataMonth(2019, 5, 2019, 7); }},
        {"operator", 5005, [] { UpdateOperatorState(QStringLiteral("003"), 1); }},
        {"rights", 5010, [] {
             // Grants operator 003 menu 1005, so the saved rights change the rolelist row count.
             TMenu m;
             m.menuid = 1005;
             m.checknew = true;
             SaveRoleList(QStringLiteral("003"), {m});
         }},
    };
    return all;
}

// Runs before the operator is switched to 002, so it sets up the data under the operator each test
// starts with.
void seed()
{
    AddDepart(depart(QStringLiteral("01"), QStringLiteral("车间")));
    AddPerson(person(QStringLiteral("P1"), QStringLiteral("张三")));
    AddGoodType(goodType(QStringLiteral("01"), QStringLiteral("成品")));
    TGood g;
    g.spno = QStringLiteral("S1");
    g.spname = QStringLiteral("衬衫");
    g.typeno = QStringLiteral("01");
    AddGoods(g);
    AddGxType(gxType(QStringLiteral("01"), QStringLiteral("缝制")));
    // Category 02 exists only so the step-category change has something to delete.
    AddGxType(gxType(QStringLiteral("02"), QStringLiteral("包装")));
    TGx gx;
    gx.gxno = QStringLiteral("G1");
    gx.gxname = QStringLiteral("上领");
    gx.typeno = QStringLiteral("01");
    AddGx(gx);
    AddGzxm(wageItem(QStringLiteral("基本工资")));
    // May 2019 is generated so the carry-over has a source month, while June is left for the
    // wage-sheet change to generate.
    GenerateGzdataMonth(2019, 5);
    // 002 is the operator under test; 003 is the target of the operator and rights changes.
    Db::Exec(QStringLiteral("insert into operator (operno, opername) values ('002', '李会计'), ('003', '王会计')"));
}

// Row counts of every table a change above writes, and the log.
QString fingerprint()
{
    // Row counts catch additions and deletions; xlogs is included so that a refused change that
    // still writes a log entry is caught.
    QStringList counts;
    for (const char* table : {"depart", "person", "goodstype", "goods", "jjgxtype", "jjgx", "item", "djdata", "jjdata",
                              "gzxm", "gzgs", "gzxm_m", "gzdata", "rolelist", "xlogs"})
        counts << QString::number(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))));
    // The state counts catch the changes that only set a state flag, which leave every row count
    // as it was.
    counts << QString::number(count(QStringLiteral("select count(*) from goods where state = 1")))
           << QString::number(count(QStringLiteral("select count(*) from jjgx where state = 1")))
           << QString::number(count(QStringLiteral("select count(*) from operator where state = 1")));
    return counts.join(QLatin1Char(','));
}

} // namespace

class TestRights : public QObject {
    Q_OBJECT
private slots:
    void changesNeedTheirMenuEntry_data();
    void changesNeedTheirMenuEntry();
    void ownPasswordNeedsNoRightOthersDo();
    void nobodyLoggedInHoldsNothing();
};

void TestRights::changesNeedTheirMenuEntry_data()
{
    QTest::addColumn<int>("index");
    // One row per change, named after it, carrying the change's index into the list.
    for (size_t i = 0; i < changes().size(); ++i)
        QTest::newRow(changes()[i].name) << int(i);
}

void TestRights::changesNeedTheirMenuEntry()
{
    QFETCH(int, index);
    const Change& change = changes()[size_t(index)];
    // Each row gets its own TestDb and seed, so changes never see each other's effects.
    TestDb db;
    seed();
    CurrentOperNo = QStringLiteral("002");
    // Any other entry, and the entry's functions, are not enough.
    GrantMenu(CurrentOperNo, change.menuid == 1005 ? 1010 : 1005);
    // Function 2 under the tested menu is granted without the menu itself, so functions alone must
    // not grant the change.
    GrantFunc(CurrentOperNo, change.menuid, 2);
    const QString before = fingerprint();
    QCOMPARE(failure(change.run), QStringLiteral("无操作权限"));
    // The refused change altered no table, no state flag and the log.
    QCOMPARE(fingerprint(), before);

    GrantMenu(CurrentOperNo, change.menuid);
    const int logs = logCount();
    QCOMPARE(failure(change.run), QString());
    QVERIFY(fingerprint() != before);
    // Once the entry is held, the same change succeeds, alters something, and writes exactly one
    // log entry.
    QCOMPARE(logCount(), logs + 1);
}

void TestRights::ownPasswordNeedsNoRightOthersDo()
{
    TestDb db;
    seed();
    CurrentOperNo = QStringLiteral("002");
    // An operator may change their own password without holding any right, and the change is
    // logged.
    UpdateOperatorPwd(QStringLiteral("002"), QStringLiteral("new"));
    QVERIFY(VerifyOperatorPassword(QStringLiteral("002"), QStringLiteral("new")));
    QCOMPARE(lastLog(), QStringLiteral("修改密码"));
    const int logs = logCount();
    // Changing another operator's password, or clearing one's own, needs a right 002 lacks; the
    // password stays as set and no log entry is written.
    QCOMPARE(failure([] { UpdateOperatorPwd(QStringLiteral("003"), QStringLiteral("x")); }), QStringLiteral("无操作权限"));
    QCOMPARE(failure([] { ClearOperatorPwd(QStringLiteral("002")); }), QStringLiteral("无操作权限"));
    QVERIFY(VerifyOperatorPassword(QStringLiteral("002"), QStringLiteral("new")));
    QCOMPARE(logCount(), logs);
}

void TestRights::nobodyLoggedInHoldsNothing()
{
    TestDb db;
    // With no operator logged in even a plain department addition is refused, and no seed is run,
    // so the table stays empty.
    CurrentOperNo.clear();
    QCOMPARE(failure([] { AddDepart(depart(QStringLiteral("01"), QStringLiteral("车间"))); }), QStringLiteral("无操作权限"));
    QCOMPARE(count(QStringLiteral("select count(*) from depart")), 0);
}

QTEST_GUILESS_MAIN(TestRights)
#include "tst_rights.moc"
