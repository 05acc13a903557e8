/*
 * Checks that every record type and the report filter come out of default construction with known
 * values, by building each one on a buffer first filled with a fixed non-zero byte and reading its
 * fields back. Numbers are expected to be zero, strings empty and flags false, so a member left
 * without an initialiser keeps the junk and fails. The filter instead starts in a match-everything
 * state, with jjtype "all" and a negative check_state.
 */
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
    // The buffer is aligned for Record so that placement new may build one there.
    alignas(Record) unsigned char buffer[sizeof(Record)];
    std::memset(buffer, 0xA5, sizeof buffer);
    // Plain new without parentheses default-initialises, so members with no initialiser keep the
    // junk bytes; Record() would value-initialise and could zero them, hiding the fault.
    Record* record = new (buffer) Record;
    check(*record);
    // An object built with placement new needs its destructor called by hand; the buffer itself
    // lives on the stack.
    record->~Record();
}

} // namespace

class TstRecords : public QObject {
    Q_OBJECT

private slots:
    void freshRecordsAreZeroFilled();
    void freshFilterFiltersNothing();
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
        // The OR of the six lengths is zero only when every one of them is zero.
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
        // Any negative value passes; zero would fail.
        QVERIFY(q.check_state < 0);
        QCOMPARE(q.xyear, 0); QCOMPARE(q.xmonth, 0);
        QVERIFY(q.djtype.isEmpty()); QVERIFY(q.pstype.isEmpty()); QVERIFY(q.psno.isEmpty());
        QVERIFY(q.djdate.isEmpty()); QVERIFY(q.djdate2.isEmpty());
    });
}

QTEST_GUILESS_MAIN(TstRecords)
#include "tst_records.moc"
