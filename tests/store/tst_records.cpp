#include "platform/AppError.h"
#include "store/AdminRecords.h"
#include "store/CatalogueRecords.h"
#include "store/WageRecords.h"
#include "store/WorkRecords.h"

#include <QtTest>

#include <cstring>
#include <new>

namespace {

// Builds a record on memory full of junk, so a member without an initialiser shows up.
template <typename Record, typename Check>
void onDirtyMemory(Check check)
{
    alignas(Record) unsigned char buffer[sizeof(Record)];
    std::memset(buffer, 0xA5, sizeof buffer);
    Record* record = new (buffer) Record;
    check(*record);
    record->~Record();
}

TJjdata filledJjdata()
{
    TJjdata r;
    r.pid = 11; r.xid = 12; r.jjtype = "201"; r.pstype = "302"; r.djdate = "2024-03-05 08:30:00";
    r.djno = "JJ2403001"; r.orderno = "PO-9"; r.spno = "SP1"; r.spname = "外套"; r.gxno = "GX1";
    r.gxname = "裁剪"; r.psno = "P1"; r.psname = "张三"; r.bmno = "0101"; r.bmname = "一车间";
    r.price = 0.125; r.sl = 40; r.je = 5; r.operno = "001"; r.opername = "管理员";
    r.check_state = 1; r.check_state_desc = "已审核"; r.check_operno = "002"; r.check_opername = "李四";
    r.check_time = "2024-03-06 09:00:00"; r.dj_djno = "DD2403001"; r.dj_xno = "000017"; r.mm = "备注";
    return r;
}

TMenu menu(int id, const QString& name)
{
    TMenu m;
    m.menuid = id;
    m.menuname = name;
    m.check = true;
    return m;
}

QStringList names(const TMenuAry& ary)
{
    QStringList out;
    for (const TMenu& m : ary)
        out << m.menuname;
    return out;
}

} // namespace

class TstRecords : public QObject {
    Q_OBJECT

private slots:
    void freshRecordsAreZeroFilled();
    void freshFilterFiltersNothing();
    void copyIsFullAndIndependent();
    void arrayIndexErrors_data();
    void arrayIndexErrors();
    void arrayAddSetAndRemove();
    void arrayResize();
    void arrayCopyIsByValue();
};

void TstRecords::freshRecordsAreZeroFilled()
{
    onDirtyMemory<TJjdata>([](const TJjdata& r) {
        QCOMPARE(r.pid, 0); QCOMPARE(r.xid, 0); QCOMPARE(r.check_state, 0);
        QCOMPARE(r.price, 0.0); QCOMPARE(r.sl, 0.0); QCOMPARE(r.je, 0.0);
        QVERIFY(r.djdate.isEmpty()); QVERIFY(r.check_time.isEmpty()); QVERIFY(r.mm.isEmpty());
    });
    onDirtyMemory<TDjdata>([](const TDjdata& r) {
        QCOMPARE(r.pid, 0); QCOMPARE(r.xid, 0); QCOMPARE(r.spsl, 0.0); QCOMPARE(r.check_state, 0);
        QVERIFY(r.djdate.isEmpty());
    });
    onDirtyMemory<TPerson>([](const TPerson& r) {
        QCOMPARE(r.tprice, 0.0); QCOMPARE(r.age, 0); QCOMPARE(r.xstate, 0); QVERIFY(r.birthday.isEmpty());
    });
    onDirtyMemory<TDepart>([](const TDepart& r) { QCOMPARE(r.xlevel, 0); QCOMPARE(r.tstate, 0); });
    onDirtyMemory<TGoodType>([](const TGoodType& r) { QCOMPARE(r.xlevel, 0); QCOMPARE(r.tstate, 0); });
    onDirtyMemory<TGxType>([](const TGxType& r) { QCOMPARE(r.xlevel, 0); QCOMPARE(r.tstate, 0); });
    onDirtyMemory<TGx>([](const TGx& r) { QCOMPARE(r.price, 0.0); });
    onDirtyMemory<TGzxm>([](const TGzxm& r) { QCOMPARE(r.ftype, 0); QCOMPARE(r.fsize, 0); QCOMPARE(r.xh, 0); });
    onDirtyMemory<TGzgs>([](const TGzgs& r) { QCOMPARE(r.xh, 0); });
    onDirtyMemory<TOperator>([](const TOperator& r) { QCOMPARE(r.xstate, 0); });
    onDirtyMemory<TCode>([](const TCode& r) {
        QCOMPARE(r.codeid, 0); QCOMPARE(r.maxstep, 0);
        QCOMPARE(r.len1 | r.len2 | r.len3 | r.len4 | r.len5 | r.len6, 0);
    });
    onDirtyMemory<TMenu>([](const TMenu& r) {
        QCOMPARE(r.menuid, 0); QCOMPARE(r.moduleid, 0); QVERIFY(!r.check); QVERIFY(!r.checknew);
    });
    onDirtyMemory<TMenu2>([](const TMenu2& r) {
        QCOMPARE(r.funcid, 0); QCOMPARE(r.menuid, 0); QCOMPARE(r.moduleid, 0); QVERIFY(!r.check); QVERIFY(!r.checknew);
    });
    onDirtyMemory<TInitItem>([](const TInitItem& r) {
        const bool any = r.depart || r.person || r.goodstype || r.goods || r.gxtype || r.gx || r.operator_
            || r.gzxm || r.djdata || r.jjdata || r.gzdata || r.item || r.log;
        QVERIFY(!any);
    });
}

void TstRecords::freshFilterFiltersNothing()
{
    onDirtyMemory<TQryRep>([](const TQryRep& q) {
        QCOMPARE(q.jjtype, QStringLiteral("all"));
        QVERIFY(q.check_state < 0);
        QCOMPARE(q.xyear, 0); QCOMPARE(q.xmonth, 0);
        QVERIFY(q.djtype.isEmpty()); QVERIFY(q.pstype.isEmpty()); QVERIFY(q.psno.isEmpty());
        QVERIFY(q.djdate.isEmpty()); QVERIFY(q.djdate2.isEmpty());
    });
}

void TstRecords::copyIsFullAndIndependent()
{
    TJjdata source = filledJjdata();
    QVERIFY(!(source == TJjdata()));

    TJjdata target;
    target = source;
    QVERIFY(target == source);
    QCOMPARE(target.check_time, QStringLiteral("2024-03-06 09:00:00"));
    QCOMPARE(target.je, 5.0);

    source.psname = "王五";
    source.sl = 1;
    QCOMPARE(target.psname, QStringLiteral("张三"));
    QCOMPARE(target.sl, 40.0);

    // Each field takes part in the comparison that editors use to spot changes.
    TJjdata changed = target;
    changed.dj_xno = "000018";
    QVERIFY(!(changed == target));
}

void TstRecords::arrayIndexErrors_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("message");

    QTest::newRow("get -1") << "get" << -1 << "Array index out of bounds (-1).";
    QTest::newRow("get count") << "get" << 3 << "Array index out of bounds (3).";
    QTest::newRow("set count") << "set" << 3 << "Array index out of bounds (3).";
    QTest::newRow("set far") << "set" << 1000 << "Array index out of bounds (1000).";
    QTest::newRow("remove -1") << "remove" << -1 << "Invalid index -1";
    QTest::newRow("remove count") << "remove" << 3 << "Invalid index 3";
}

void TstRecords::arrayIndexErrors()
{
    QFETCH(QString, operation);
    QFETCH(int, index);
    QFETCH(QString, message);

    TMenuAry ary;
    ary.add(menu(1, "部门"));
    ary.add(menu(2, "员工"));
    ary.add(menu(3, "产品"));
    const TMenuAry before = ary;

    try {
        if (operation == "get")
            (void)std::as_const(ary).get(index);
        else if (operation == "set")
            ary.set(index, menu(9, "x"));
        else
            ary.remove(index);
        QFAIL("no error raised");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), message);
    }
    QVERIFY(ary == before);

    TMenu2Ary empty;
    QVERIFY_THROWS_EXCEPTION(AppError, empty.get(0));
}

void TstRecords::arrayAddSetAndRemove()
{
    TMenuAry ary;
    QCOMPARE(ary.add(menu(1, "a")), 0);
    QCOMPARE(ary.add(menu(2, "b")), 1);
    QCOMPARE(ary.add(menu(3, "c")), 2);
    QCOMPARE(ary.add(menu(4, "d")), 3);

    ary.set(1, menu(20, "B"));
    ary.get(2).checknew = true;
    QCOMPARE(ary.get(1).menuid, 20);
    QVERIFY(ary.get(2).checknew);

    ary.remove(1);
    QCOMPARE(ary.count(), 3);
    QCOMPARE(names(ary), (QStringList{"a", "c", "d"}));
    QVERIFY(ary.get(1).checknew);
    ary.remove(2);
    ary.remove(0);
    QCOMPARE(names(ary), QStringList{"c"});

    ary.clear();
    QCOMPARE(ary.count(), 0);
    QCOMPARE(ary.add(menu(5, "e")), 0);
}

void TstRecords::arrayResize()
{
    TMenuAry ary;
    for (int i = 0; i < 5; ++i)
        ary.add(menu(i + 1, QString::number(i + 1)));

    ary.resize(2);
    QCOMPARE(names(ary), (QStringList{"1", "2"}));

    // Slots that come back after a shrink are fresh, not the dropped records.
    ary.resize(4);
    QCOMPARE(ary.count(), 4);
    QCOMPARE(ary.get(1).menuid, 2);
    QVERIFY(ary.get(2) == TMenu());
    QVERIFY(ary.get(3) == TMenu());

    ary.resize(0);
    QCOMPARE(ary.count(), 0);
    QVERIFY_THROWS_EXCEPTION(AppError, ary.resize(-1));
}

void TstRecords::arrayCopyIsByValue()
{
    TMenu2Ary source;
    TMenu2 f;
    f.funcid = 7;
    f.funcname = "审核";
    source.add(f);

    TMenu2Ary copy;
    copy.add(TMenu2());
    copy.add(TMenu2());
    copy = source;
    QCOMPARE(copy.count(), 1);

    source.get(0).checknew = true;
    source.add(TMenu2());
    QCOMPARE(copy.count(), 1);
    QVERIFY(!copy.get(0).checknew);
    QCOMPARE(copy.get(0).funcname, QStringLiteral("审核"));
}

QTEST_GUILESS_MAIN(TstRecords)
#include "tst_records.moc"
