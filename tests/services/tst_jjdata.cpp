// Piece-work records: numbering, saving with worker shares, the list and its filters, review, delete.
#include "SqlHelpers.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "services/Jjdata.h"
#include "store/Session.h"

#include <QSqlRecord>
#include <QtTest>

// Tests the piece-work record service against a fresh database per test: each test builds a
// TestDb, seeds the same catalogue, calls the save, list, review and delete functions, then reads
// the tables and the operation log back with plain SQL. The helpers build a default record and
// share rows, so each test states only what differs. init and cleanup set and clear the logged-in
// operator globals the service reads; a test that needs another operator overwrites them inside
// its body. TQryRep goes through QTest data columns, which is why its metatype is declared here.
Q_DECLARE_METATYPE(TQryRep)

namespace {

// Two departments, three employees, one product, two steps, a second operator.
void seedCatalogue()
{
    // Department codes 01 and 02 are what the list filters and share rows refer to. The names are
    // what the joined display columns are compared against.
    sql(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '裁剪车间', '', 1), ('02', '缝制车间', '', 1)"));
    // P001 starts in department 01 and the other two in 02. listColumns later moves P001 to show
    // that the list reports the present department.
    sql(QStringLiteral("insert into person (psno, psname, bmno) values ('P001', '张三', '01'), ('P002', '李四', '02'),"
                       " ('P003', '王五', '02')"));
    // SP01 is the only product. Step-mode records never carry it, so their product name comes back
    // NULL in the list.
    sql(QStringLiteral("insert into goods (spno, spname) values ('SP01', '衬衫')"));
    sql(QStringLiteral("insert into jjgxtype (typeno, typename, pno, xlevel) values ('01', '缝制', '', 1)"));
    // G01 costs 0.5 per piece, which is where record()'s price and its amount 5 = 0.5 × 10 come
    // from.
    sql(QStringLiteral("insert into jjgx (gxno, gxname, typeno, price, unit) values ('G01', '上领', '01', 0.5, '件'),"
                       " ('G02', '锁边', '01', 0.2, '件')"));
    // Operator 002 serves as a second reviewer and as the owner of "another's" records in the
    // change-rule tests.
    sql(QStringLiteral("insert into operator (operno, opername) values ('002', '李会计')"));
    // The product's route and an order of it with one line, for records by product and by order.
    sql(QStringLiteral("insert into goods_gx (spno, gxno, sl, price, je, pxh) values ('SP01', 'G01', 1, 0.5, 0.5, 1)"));
    sql(QStringLiteral("insert into djdata (pid, xid, djtype, djno, operno, djdate, orderno, spno, spsl)"
                       " values (1, 1, '101', 'DD1', '001', '2019-05-01 00:00:00', 'A1', 'SP01', 1000)"));
    sql(QStringLiteral("insert into djdata_gx (pid, xh, xid, xno, gxno, sl, price, je, pxh)"
                       " values (1, 1, 1, '00000001', 'G01', 1000, 0.5, 500, 1)"));
}

// Builds an unsaved single-worker record for department 01 and step G01, with quantity 10 and
// amount 5. Only order and product modes get the product, and only order mode gets the order line,
// so each mode has just the links its checks need.
TJjdata record(const QString& jjtype, const QString& date, const QString& psno = QStringLiteral("P001"))
{
    TJjdata r;
    r.jjtype = jjtype;
    r.pstype = kPstypeSingle;
    r.djdate = date;
    r.psno = psno;
    r.bmno = QStringLiteral("01");
    r.gxno = QStringLiteral("G01");
    r.price = 0.5;
    r.sl = 10;
    r.je = 5;
    if (jjtype == kJjtypeOrder || jjtype == kJjtypeProduct)
        r.spno = QStringLiteral("SP01");
    if (jjtype == kJjtypeOrder) {
        r.dj_djno = QStringLiteral("DD1");
        r.dj_xno = QStringLiteral("00000001");
    }
    return r;
}

// A multi-worker record has no worker or department of its own. Both are cleared so that the
// workers come only from the share rows passed with it.
TJjdata sharedRecord(const QString& date)
{
    TJjdata r = record(kJjtypeStep, date, QString());
    r.pstype = kPstypeShared;
    r.bmno.clear();
    return r;
}

// Takes the record by value, so the pid, xid and number that SaveJjdata writes back stay in this
// copy. Callers get only the returned pid.
int add(TJjdata r, const ChangeSet& shares = {})
{
    return SaveJjdata(kSaveAdd, r, shares);
}

// A share row as an editor would send it. psname and bmname are display-only columns that the save
// must ignore, and xje is an empty QVariant so that the test can check it is stored as NULL.
QVariantMap share(int pid, const QString& psno, double xs, double je)
{
    return {{QStringLiteral("pid"), pid},        {QStringLiteral("psno"), psno},
            {QStringLiteral("psname"), QStringLiteral("显示用")}, {QStringLiteral("bmno"), QStringLiteral("02")},
            {QStringLiteral("bmname"), QStringLiteral("显示用")}, {QStringLiteral("xs"), xs},
            {QStringLiteral("xje"), QVariant()}, {QStringLiteral("je"), je}};
}

// A multi-worker record of 5.00 wholly P002's.
int addShared(const QString& date)
{
    // pid 0 stands for "record not yet saved"; the save gives the share the new record's pid.
    ChangeSet one;
    one.insert(share(0, QStringLiteral("P002"), 1, 5));
    TJjdata r = sharedRecord(date);
    return SaveJjdata(kSaveAdd, r, one);
}

// The identifying columns a modified or removed share row is matched by.
QVariantMap key(int pid, const QString& psno) { return {{QStringLiteral("pid"), pid}, {QStringLiteral("psno"), psno}}; }

// "psno:xs:je" of a record's shares, by psno.
QStringList shares(int pid)
{
    // The service's share list for the record. The rows come back in the order the strings are
    // compared in, so no sorting is done here.
    const ResultSet rs = GetJjdataPsList(pid);
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << QStringLiteral("%1:%2:%3")
                   .arg(rs.value(r, QStringLiteral("psno")).toString())
                   .arg(rs.value(r, QStringLiteral("xs")).toDouble())
                   .arg(rs.value(r, QStringLiteral("je")).toDouble());
    // For example, a share of 0.6 and 3 for P002 reads "P002:0.6:3", because QString::arg on a
    // double drops trailing zeros.
    return out;
}

// Everything stored about one record, to prove a refused call changed nothing.
QString snapshot(int pid)
{
    // Every column is read with select *, so a change to any stored field, including ones the test
    // does not name, alters the snapshot.
    Query q(QStringLiteral("select * from jjdata where pid = :pid"));
    q.bind(QStringLiteral(":pid"), pid).exec();
    QStringList cells;
    if (q.next())
        for (int i = 0; i < q.raw().record().count(); ++i)
            cells << q.value(i).toString();
    // With no row, as for pid 0, only " / " and an empty share list remain, so comparing snapshots
    // of a pid that does not exist still works.
    return cells.join(QLatin1Char('|')) + QStringLiteral(" / ") + shares(pid).join(QLatin1Char(','));
}

} // namespace

// Each slot below is one QtTest case. The ones with a _data partner run once per row of that
// partner's table.
class TestJjdata : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void numberingPerModeAndMonth();
    void modifyKeepsIdentity();
    void sharesTakeTheNewPidAndOnlyRealColumns();
    void sharesChangedWhileModifying();
    void refusedShareChangesLeaveEverything_data();
    void refusedShareChangesLeaveEverything();
    void refusedSavesLeaveNoRow_data();
    void refusedSavesLeaveNoRow();
    void listColumns();
    void listFilters_data();
    void listFilters();
    void reviewAndUnreview();
    void batchReviewIsAllOrNothing();
    void batchReviewLogsOneLineAndChecksEachForm();
    void deleteRemovesShares();
    void changeRulesReadTheStoredRecord_data();
    void changeRulesReadTheStoredRecord();
};

// The service stamps records with this operator and checks its rights, so every test starts as
// operator 001.
void TestJjdata::init()
{
    CurrentOperNo = QStringLiteral("001");
    CurrentOperName = QStringLiteral("系统管理员");
}

// Clears the operator globals so that no test inherits a switch made by the one before it.
void TestJjdata::cleanup()
{
    CurrentOperNo.clear();
    CurrentOperName.clear();
}

void TestJjdata::numberingPerModeAndMonth()
{
    TestDb db;
    seedCatalogue();
    // One add per row: mode, entry date, then the pid, per-mode monthly sequence and document
    // number that are expected after the save.
    struct Case {
        const char* jjtype;
        const char* date;
        int pid;
        int xid;
        const char* djno;
    };
    // pid counts over all records, while xid and the four-digit counter in djno restart for each
    // mode and month. The last row is the third mode-203 record in May, so it gets 3 even though
    // it is entered after June records. Its djno still shows its own day, 20190501.
    const Case cases[] = {
        {"203", "2019-05-30", 1, 1, "JG201905300001"},
        {"203", "2019-05-31 08:30:00", 2, 2, "JG201905310002"},   // the day counts, not the time
        {"202", "2019-05-30", 3, 1, "JS201905300001"},            // another mode starts at 1
        {"203", "2019-06-01", 4, 1, "JG201906010001"},            // the next month starts at 1
        {"201", "2019-06-01", 5, 1, "JD201906010001"},
        {"204", "2019-06-02", 6, 1, "JT201906020001"},
        {"203", "2019-05-01", 7, 3, "JG201905010003"},            // back in May, after the others
    };
    // The rows run in order against one database, so each expectation depends on the rows above
    // it.
    for (const Case& c : cases) {
        TJjdata r = record(QString::fromLatin1(c.jjtype), QString::fromLatin1(c.date));
        r.operno = QStringLiteral("999");   // the logged-in operator counts, not what the caller says
        // The returned pid and the fields written back into r must agree.
        QCOMPARE(SaveJjdata(kSaveAdd, r), c.pid);
        QCOMPARE(r.pid, c.pid);
        QCOMPARE(r.xid, c.xid);
        QCOMPARE(r.djno, QString::fromLatin1(c.djno));
        QCOMPARE(r.operno, QStringLiteral("001"));
    }
    // Row 2 was given a time of 08:30, yet the stored date is midnight of that day.
    Query q(QStringLiteral("select djdate, operno, check_state from jjdata where pid = 2"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("djdate")), QStringLiteral("2019-05-31 00:00:00"));
    QCOMPARE(q.text(QStringLiteral("operno")), QStringLiteral("001"));
    QVERIFY(q.value(QStringLiteral("check_state")).isNull());   // created unreviewed
    // Each add writes exactly one log line, and the first one names the new document number.
    QCOMPARE(logTexts().size(), 7);
    QCOMPARE(logTexts().first(), QStringLiteral("新增计件单 JG201905300001"));
}

void TestJjdata::modifyKeepsIdentity()
{
    TestDb db;
    seedCatalogue();
    TJjdata r = record(kJjtypeStep, QStringLiteral("2019-05-30"));
    const int pid = add(r);
    // A second record in the same month makes sure the modify below touches only the pid it names.
    add(record(kJjtypeStep, QStringLiteral("2019-05-30")));

    // Switching to operator 002, granting it a right and allowing edits of others' records lets
    // 002 change a record that 001 entered.
    CurrentOperNo = QStringLiteral("002");
    GrantMenu(CurrentOperNo, 2005);
    AllowEditOthers = true;
    // The mode, xid, worker mode, number and operator set below are all ignored, because they make
    // up the record's identity. Date, worker, department, quantities, order fields and remark are
    // stored as given.
    TJjdata changed = record(kJjtypeOrder, QStringLiteral("2019-06-15"), QStringLiteral("P002"));
    changed.pid = pid;
    changed.xid = 99;
    changed.pstype = kPstypeShared;
    changed.djno = QStringLiteral("X");
    changed.operno = QStringLiteral("002");
    changed.bmno = QStringLiteral("02");
    changed.sl = 12;
    changed.je = 6;
    changed.orderno = QStringLiteral("A-1");
    changed.dj_djno = QStringLiteral("DD1");
    changed.dj_xno = QStringLiteral("00000007");
    changed.mm = QStringLiteral("返工");
    QCOMPARE(SaveJjdata(kSaveModify, changed), pid);

    Query q(QStringLiteral("select * from jjdata where pid = :pid"));
    q.bind(QStringLiteral(":pid"), pid).exec();
    QVERIFY(q.next());
    // The first record keeps xid 1 and its original number, even though the edit moves it into
    // June and into another mode.
    QCOMPARE(q.toInt(QStringLiteral("xid")), 1);
    QCOMPARE(q.text(QStringLiteral("jjtype")), QStringLiteral("203"));
    // The worker mode stays single (301), even though the caller asked for shared.
    QCOMPARE(q.text(QStringLiteral("pstype")), QStringLiteral("301"));
    QCOMPARE(q.text(QStringLiteral("djno")), QStringLiteral("JG201905300001"));
    QCOMPARE(q.text(QStringLiteral("operno")), QStringLiteral("001"));
    QCOMPARE(q.text(QStringLiteral("djdate")), QStringLiteral("2019-06-15 00:00:00"));
    QCOMPARE(q.text(QStringLiteral("psno")), QStringLiteral("P002"));
    QCOMPARE(q.text(QStringLiteral("bmno")), QStringLiteral("02"));
    QCOMPARE(q.toDouble(QStringLiteral("sl")), 12.0);
    QCOMPARE(q.toDouble(QStringLiteral("je")), 6.0);
    QCOMPARE(q.text(QStringLiteral("orderno")), QStringLiteral("A-1"));
    QCOMPARE(q.text(QStringLiteral("dj_djno")), QStringLiteral("DD1"));
    QCOMPARE(q.text(QStringLiteral("dj_xno")), QStringLiteral("00000007"));
    QCOMPARE(q.text(QStringLiteral("mm")), QStringLiteral("返工"));
    // The caller gets back what is stored.
    QCOMPARE(changed.xid, 1);
    QCOMPARE(changed.jjtype, QStringLiteral("203"));
    QCOMPARE(changed.pstype, QStringLiteral("301"));
    QCOMPARE(changed.djno, QStringLiteral("JG201905300001"));
    QCOMPARE(changed.operno, QStringLiteral("001"));
    QCOMPARE(logTexts().last(), QStringLiteral("修改计件单 JG201905300001"));

    // pid 77 does not exist. A modify of a missing record throws instead of inserting one, and the
    // count stays at the two added earlier.
    TJjdata gone = record(kJjtypeStep, QStringLiteral("2019-05-30"));
    gone.pid = 77;
    QVERIFY_THROWS_EXCEPTION(AppError, SaveJjdata(kSaveModify, gone));
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata")), 2);
}

void TestJjdata::sharesTakeTheNewPidAndOnlyRealColumns()
{
    TestDb db;
    seedCatalogue();
    // Taking pid 1 first means the shared record gets pid 2, so a share stored with its own
    // placeholder 0 would show up.
    add(record(kJjtypeStep, QStringLiteral("2019-05-30")));

    ChangeSet set;
    set.insert(share(0, QStringLiteral("P002"), 0.6, 3));
    QVariantMap odd = share(0, QStringLiteral("P003"), 0.4, 2);
    // A key that is not a column name is dropped rather than placed into the statement. If it were
    // used as statement text, the table would be gone or the insert would fail.
    odd.insert(QStringLiteral("je) values (1,1); drop table jjdata; --"), 1);   // a field name is never statement text
    odd.remove(QStringLiteral("psno"));
    odd.insert(QStringLiteral("PSNO"), QStringLiteral("P003"));                   // names match without regard to case
    set.insert(odd);
    TJjdata r = sharedRecord(QStringLiteral("2019-05-30"));
    // The record is saved as pid 2 with both shares, although one of them carried an extra key and
    // an upper-case column name.
    QCOMPARE(SaveJjdata(kSaveAdd, r, set), 2);

    QCOMPARE(shares(2), (QStringList{QStringLiteral("P002:0.6:3"), QStringLiteral("P003:0.4:2")}));
    // No share row keeps the placeholder pid 0.
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata_ps where pid = 0")), 0);
    QVERIFY(scalar(QStringLiteral("select count(*) from jjdata_ps where xje is null")) == 2);   // empty stays NULL

    const ResultSet list = GetJjdataPsList(2);
    // Names come from the person and department tables, not from the display text the share rows
    // carried.
    QCOMPARE(list.value(0, QStringLiteral("psname")).toString(), QStringLiteral("李四"));
    QCOMPARE(list.value(0, QStringLiteral("bmname")).toString(), QStringLiteral("缝制车间"));
    // One log row for the record with its shares.
    QCOMPARE(logTexts().size(), 2);

    // The empty layout an editor starts from.
    const ResultSet empty = GetJjdataPsList(0);
    // pid 0 matches no shares but still gives the full column layout: stored columns first, then
    // the joined names.
    QCOMPARE(empty.rowCount(), 0);
    QCOMPARE(empty.columns, (QStringList{"pid", "psno", "bmno", "xs", "xje", "je", "psname", "bmname"}));
}

void TestJjdata::sharesChangedWhileModifying()
{
    TestDb db;
    seedCatalogue();
    ChangeSet first;
    first.insert(share(0, QStringLiteral("P001"), 0.5, 2.5));
    first.insert(share(0, QStringLiteral("P002"), 0.5, 2.5));
    TJjdata r = sharedRecord(QStringLiteral("2019-05-30"));
    // r is passed by reference, so after this save it carries its pid and identity, and the modify
    // below can reuse it.
    const int pid = SaveJjdata(kSaveAdd, r, first);

    ChangeSet changes;
    changes.modify(key(pid, QStringLiteral("P001")), {{QStringLiteral("xs"), 0.7}, {QStringLiteral("je"), 4.2},
                                                      {QStringLiteral("psname"), QStringLiteral("改名")}});
    changes.remove(key(pid, QStringLiteral("P002")));
    changes.insert(share(pid, QStringLiteral("P003"), 0.3, 1.8));
    r.sl = 12;
    r.je = 6;
    // Record and share changes go in one call: P001 is changed, P002 removed and P003 added,
    // giving shares 0.7 and 0.3 with amounts 4.2 and 1.8 for the new total of 6.
    SaveJjdata(kSaveModify, r, changes);

    QCOMPARE(shares(pid), (QStringList{QStringLiteral("P001:0.7:4.2"), QStringLiteral("P003:0.3:1.8")}));
    QCOMPARE(scalar(QStringLiteral("select count(*) from person where psname = '改名'")), 0);
    // pid is 1 here, because this is the only record, and its stored amount follows the edit.
    QCOMPARE(scalar(QStringLiteral("select je from jjdata where pid = 1")), 6);
}

void TestJjdata::refusedShareChangesLeaveEverything_data()
{
    // The kind is stored as int so that the column type stays a plain QVariant type.
    QTest::addColumn<int>("kind");        // ChangeRow::Kind of the failing row
    QTest::addColumn<QString>("psno");
    QTest::addColumn<int>("keyPid");
    QTest::addColumn<QString>("message");
    // P002's share of pid 1 is deleted by hand before the save, so modifying or removing it finds
    // no row.
    QTest::newRow("modify a removed worker") << int(ChangeRow::Kind::Modified) << "P002" << 1
                                             << "员工 P002 的分配记录已不存在，可能已被修改或删除";
    QTest::newRow("delete a removed worker") << int(ChangeRow::Kind::Deleted) << "P002" << 1
                                             << "员工 P002 的分配记录已不存在，可能已被修改或删除";
    // P001 already has a share in pid 1, so inserting it again is a duplicate.
    QTest::newRow("worker twice") << int(ChangeRow::Kind::Inserted) << "P001" << 1 << "员工已存在：P001";
    QTest::newRow("worker without code") << int(ChangeRow::Kind::Inserted) << "" << 1 << "员工不能为空";
    // The key names pid 2 while pid 1 is the record being saved, so the row belongs to another
    // record.
    QTest::newRow("share of another record") << int(ChangeRow::Kind::Modified) << "P001" << 2
                                             << "员工分配记录不属于本计件数据";
}

void TestJjdata::refusedShareChangesLeaveEverything()
{
    QFETCH(int, kind);
    QFETCH(QString, psno);
    QFETCH(int, keyPid);
    QFETCH(QString, message);

    TestDb db;
    seedCatalogue();
    ChangeSet first;
    first.insert(share(0, QStringLiteral("P001"), 0.5, 2.5));
    first.insert(share(0, QStringLiteral("P002"), 0.5, 2.5));
    TJjdata r = sharedRecord(QStringLiteral("2019-05-30"));
    // Both records get P001 and P002 at 0.5 each, as pids 1 and 2, so that a stray write to either
    // one would show in the snapshots.
    SaveJjdata(kSaveAdd, r, first);
    TJjdata other = sharedRecord(QStringLiteral("2019-05-30"));
    SaveJjdata(kSaveAdd, other, first);
    // Meanwhile another copy of the program removed one worker.
    sql(QStringLiteral("delete from jjdata_ps where pid = 1 and psno = 'P002'"));
    // Taken after the out-of-band delete, so that this state is what the refused save must leave
    // in place.
    const QString before = snapshot(1) + snapshot(2);
    const int logs = logTexts().size();

    // Two valid changes come before the failing one, which proves the whole batch is rolled back
    // and not only the bad row.
    ChangeSet changes;
    changes.modify(key(1, QStringLiteral("P001")), {{QStringLiteral("xs"), 0.9}});   // fine on its own
    changes.insert(share(1, QStringLiteral("P003"), 0.1, 0.5));                      // fine on its own
    switch (ChangeRow::Kind(kind)) {
    case ChangeRow::Kind::Modified: changes.modify(key(keyPid, psno), {{QStringLiteral("xs"), 0.2}}); break;
    case ChangeRow::Kind::Deleted: changes.remove(key(keyPid, psno)); break;
    case ChangeRow::Kind::Inserted: changes.insert(share(keyPid, psno, 0.2, 1)); break;
    }
    TJjdata edit = r;
    edit.mm = QStringLiteral("改过");
    try {
        // The record's remark is changed too, so that a partial write of the record would also
        // show.
        SaveJjdata(kSaveModify, edit, changes);
        QFAIL("the save went through");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), message);
    }
    // Neither record nor any share changed, and no log line was written.
    QCOMPARE(snapshot(1) + snapshot(2), before);
    QCOMPARE(logTexts().size(), logs);
    QCOMPARE(edit.mm, QStringLiteral("改过"));   // the caller's record is left as it was
}

void TestJjdata::refusedSavesLeaveNoRow_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("jjtype");
    QTest::addColumn<QString>("pstype");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message");
    // Each row fails a single check. An empty date and 30 February are both refused as invalid
    // dates.
    QTest::newRow("no date") << 1 << "203" << "301" << "" << "日期无效";
    QTest::newRow("not a date") << 1 << "203" << "301" << "2019-02-30" << "日期无效";
    QTest::newRow("unknown mode") << 1 << "205" << "301" << "2019-05-30" << "计件类型无效";
    QTest::newRow("unknown worker mode") << 1 << "203" << "303" << "2019-05-30" << "人员类型无效";
    // Save mode 3 is outside the known modes. The other rows use 1 with a valid save mode and fail
    // on the record itself.
    QTest::newRow("unknown save mode") << 3 << "203" << "301" << "2019-05-30" << "保存方式无效";
    // Shared mode gets the share set, whose second row has no worker.
    QTest::newRow("share without worker") << 1 << "203" << "302" << "2019-05-30" << "员工不能为空";
}

void TestJjdata::refusedSavesLeaveNoRow()
{
    QFETCH(int, mode);
    QFETCH(QString, jjtype);
    QFETCH(QString, pstype);
    QFETCH(QString, date);
    QFETCH(QString, message);

    TestDb db;
    seedCatalogue();
    TJjdata r = record(jjtype, date);
    r.pstype = pstype;
    ChangeSet set;
    set.insert(share(0, QStringLiteral("P001"), 0.5, 2.5));
    // A worker-less share; it reaches the service only for the shared-mode row.
    set.insert(share(0, QString(), 0.5, 2.5));
    // A copy used to prove that a refused save writes nothing back into the caller's record.
    const TJjdata before = r;
    try {
        SaveJjdata(mode, r, pstype == kPstypeShared ? set : ChangeSet{});
        QFAIL("the save went through");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), message);
    }
    // Comparing the whole struct shows that pid, xid, number and operator were left untouched.
    QVERIFY(r == before);
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata")), 0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata_ps")), 0);
    QCOMPARE(logTexts().size(), 0);
    // Nothing was drawn: the next record still starts at 1.
    QCOMPARE(add(record(kJjtypeStep, QStringLiteral("2019-05-30"))), 1);
}

void TestJjdata::listColumns()
{
    TestDb db;
    seedCatalogue();
    // A step-mode record by operator 001, so its product name is NULL and its operator name is
    // joined from operator 001.
    const int pid = add(record(kJjtypeStep, QStringLiteral("2019-05-30")));
    // Reviewed by 002, so that the reviewer's name column shows 002's name and not the creator's.
    CheckJjdata(pid, 1, QStringLiteral("002"));
    // The employee moved to another department after the record was entered.
    sql(QStringLiteral("update person set bmno = '02' where psno = 'P001'"));
    TQryRep qry;
    // A default query sets no filter.
    const ResultSet rs = GetJjdataList(qry);
    QCOMPARE(rs.rowCount(), 1);
    // The joined and derived display columns come first, followed by every stored column of the
    // record.
    const QStringList expected = {"psname", "bmname", "spname", "gxname", "unit", "opername", "check_state_desc",
                                  "check_opername", "jjtype_desc", "pid", "xid", "jjtype", "pstype", "djno", "operno", "djdate",
                                  "orderno", "psno", "bmno", "spno", "gxno", "price", "sl", "je", "dj_djno",
                                  "dj_xno", "mm", "check_state", "check_operno", "check_time", "sitename", "xver"};
    QCOMPARE(rs.columns, expected);
    QCOMPARE(rs.value(0, QStringLiteral("psname")).toString(), QStringLiteral("张三"));
    QCOMPARE(rs.value(0, QStringLiteral("bmname")).toString(), QStringLiteral("缝制车间"));   // present department
    QCOMPARE(rs.value(0, QStringLiteral("bmno")).toString(), QStringLiteral("01"));          // as entered
    QCOMPARE(rs.value(0, QStringLiteral("gxname")).toString(), QStringLiteral("上领"));
    QCOMPARE(rs.value(0, QStringLiteral("unit")).toString(), QStringLiteral("件"));
    QCOMPARE(rs.value(0, QStringLiteral("opername")).toString(), QStringLiteral("系统管理员"));
    QCOMPARE(rs.value(0, QStringLiteral("check_state_desc")).toString(), QStringLiteral("已审核"));
    QCOMPARE(rs.value(0, QStringLiteral("check_opername")).toString(), QStringLiteral("李会计"));
    QVERIFY(rs.value(0, QStringLiteral("spname")).isNull());
}

void TestJjdata::listFilters_data()
{
    // Fixture (pid: date, mode, worker mode, worker, step, order number, review):
    // 1: 05-01 203 301 P001 G01 "A'1"    unreviewed (NULL)
    // 2: 05-15 202 301 P002 G02 "50%off" reviewed
    // 3: 05-31 201 301 P001 G01 "a_b\c" unreviewed again (0)
    // 4: 05-31 203 302 -    G01 "C\D"
    // 5: 06-01 204 301 P003 G02 "订单甲"
    // 6: 04-30 203 301 P001 G01 "ab"
    QTest::addColumn<TQryRep>("qry");
    QTest::addColumn<QList<int>>("expected");
    // Every row starts from all of May with single-worker records only. Each row then changes one
    // filter.
    auto base = [] {
        TQryRep q;
        q.djdate = QStringLiteral("2019-05-01");
        q.djdate2 = QStringLiteral("2019-05-31");
        q.pstype = QStringLiteral("301");
        return q;
    };
    // Applies the row's change to a fresh copy of the base query, so rows never share state.
    auto with = [&](auto change) {
        TQryRep q = base();
        change(q);
        return q;
    };
    // pid 3 is stored at 18:00 on the end day and still matches. pid 4 is multi-worker, and pids 5
    // and 6 fall outside May.
    QTest::newRow("month, whole end day") << base() << QList<int>{1, 2, 3};
    QTest::newRow("one day") << with([](TQryRep& q) { q.djdate = q.djdate2 = QStringLiteral("2019-05-31"); })
                             << QList<int>{3};
    // An end date given with midnight time must behave like the bare date, which still includes
    // pid 3.
    QTest::newRow("end given with time") << with([](TQryRep& q) { q.djdate2 = QStringLiteral("2019-05-31 00:00:00"); })
                                         << QList<int>{1, 2, 3};
    // Only pid 4 is multi-worker.
    QTest::newRow("several workers") << with([](TQryRep& q) { q.pstype = QStringLiteral("302"); }) << QList<int>{4};
    // "all" drops the mode filter. The wider end date brings in pid 5, the only other
    // single-worker record in range.
    QTest::newRow("mode all") << with([](TQryRep& q) {
        q.jjtype = QStringLiteral("all");
        q.djdate2 = QStringLiteral("2019-06-30");
    }) << QList<int>{1, 2, 3, 5};
    // An empty mode also drops the filter, giving the same rows as the base.
    QTest::newRow("mode empty") << with([](TQryRep& q) { q.jjtype.clear(); }) << QList<int>{1, 2, 3};
    QTest::newRow("by order") << with([](TQryRep& q) { q.jjtype = QStringLiteral("201"); }) << QList<int>{3};
    // Check state 0 matches the never-reviewed pid 1 (NULL) as well as pid 3, which was reviewed
    // and then unreviewed.
    QTest::newRow("unreviewed, NULL too") << with([](TQryRep& q) { q.check_state = 0; }) << QList<int>{1, 3};
    QTest::newRow("reviewed") << with([](TQryRep& q) { q.check_state = 1; }) << QList<int>{2};
    // The lower-case code still finds P001, so worker matching ignores case.
    QTest::newRow("worker") << with([](TQryRep& q) { q.psno = QStringLiteral("p001"); }) << QList<int>{1, 3};
    // Every record was entered with department 01. Only P002, who belongs to 02 now, matches,
    // which proves that the filter reads the person's present department.
    QTest::newRow("present department") << with([](TQryRep& q) { q.bmno = QStringLiteral("02"); }) << QList<int>{2};
    QTest::newRow("step") << with([](TQryRep& q) { q.gxno = QStringLiteral("G02"); }) << QList<int>{2};
    // record() gives the product only to modes 201 and 202, which are pids 3 and 2.
    QTest::newRow("product") << with([](TQryRep& q) { q.spno = QStringLiteral("SP01"); }) << QList<int>{2, 3};
    // Quote, percent, underscore and backslash must match only themselves: "%" finds only
    // "50%off", "_" only "a_b\c", and "\" finds "a_b\c" and "C\D", of which only the first is
    // single-worker.
    QTest::newRow("quote") << with([](TQryRep& q) { q.orderno = QStringLiteral("'"); }) << QList<int>{1};
    QTest::newRow("percent") << with([](TQryRep& q) { q.orderno = QStringLiteral("%"); }) << QList<int>{2};
    QTest::newRow("underscore") << with([](TQryRep& q) { q.orderno = QStringLiteral("_"); }) << QList<int>{3};
    QTest::newRow("backslash") << with([](TQryRep& q) { q.orderno = QStringLiteral("\\"); }) << QList<int>{3};
    QTest::newRow("chinese") << with([](TQryRep& q) {
        q.orderno = QStringLiteral("甲");
        q.djdate2 = QStringLiteral("2019-06-01");
    }) << QList<int>{5};
    // A substring match that ignores case: "A" finds "A'1" and "a_b\c", while "ab" (pid 6) is
    // outside May.
    QTest::newRow("contains") << with([](TQryRep& q) { q.orderno = QStringLiteral("A"); }) << QList<int>{1, 3};
    // Without a date filter every record appears. pid 4 (05-31 midnight) comes before pid 3 (05-31
    // 18:00).
    QTest::newRow("no filter at all") << TQryRep{} << QList<int>{6, 1, 2, 4, 3, 5};   // by date and time, then pid
}

void TestJjdata::listFilters()
{
    QFETCH(TQryRep, qry);
    QFETCH(QList<int>, expected);

    TestDb db;
    seedCatalogue();
    struct Row {
        const char* date;
        const char* jjtype;
        const char* pstype;
        const char* psno;
        const char* gxno;
        const char* orderno;
    };
    const Row rows[] = {
        {"2019-05-01", "203", "301", "P001", "G01", "A'1"},   {"2019-05-15", "202", "301", "P002", "G02", "50%off"},
        {"2019-05-31", "201", "301", "P001", "G01", "a_b\\c"}, {"2019-05-31", "203", "302", "", "G01", "C\\D"},
        {"2019-06-01", "204", "301", "P003", "G02", "订单甲"}, {"2019-04-30", "203", "301", "P001", "G01", "ab"},
    };
    for (const Row& row : rows) {
        // Row 4 has an empty worker, which sharedRecord's rules require of a multi-worker record.
        TJjdata r = record(QString::fromLatin1(row.jjtype), QString::fromLatin1(row.date), QString::fromLatin1(row.psno));
        r.pstype = QString::fromLatin1(row.pstype);
        r.gxno = QString::fromLatin1(row.gxno);
        r.orderno = QString::fromUtf8(row.orderno);
        ChangeSet one;
        // A multi-worker record is refused without a worker share, so row 4 gets one for P002.
        if (r.pstype == kPstypeShared)
            one.insert(share(0, QStringLiteral("P002"), 1, 5));
        // Added in array order, so the rows get pids 1 to 6 as in the fixture table.
        add(r, one);
    }
    // Written by hand with a time of day: the end day still counts whole.
    sql(QStringLiteral("update jjdata set djdate = '2019-05-31 18:00:00' where pid = 3"));
    // pid 2 ends up reviewed, pid 3 reviewed and then unreviewed (state 0), and pid 1 is never
    // reviewed (NULL).
    CheckJjdata(2, 1, QStringLiteral("001"));
    CheckJjdata(3, 1, QStringLiteral("001"));
    CheckJjdata(3, 0, QStringLiteral("001"));

    QCOMPARE(pids(GetJjdataList(qry)), expected);
}

void TestJjdata::reviewAndUnreview()
{
    TestDb db;
    seedCatalogue();
    const int pid = add(record(kJjtypeStep, QStringLiteral("2019-05-30")));
    // One second is taken off because the stored time has whole seconds only.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    CheckJjdata(pid, 1, QStringLiteral("002"));
    Query q(QStringLiteral("select check_state, check_operno, check_time from jjdata where pid = :pid"));
    q.bind(QStringLiteral(":pid"), pid).exec();
    QVERIFY(q.next());
    QCOMPARE(q.toInt(QStringLiteral("check_state")), 1);
    QCOMPARE(q.text(QStringLiteral("check_operno")), QStringLiteral("002"));
    // The review time is stored as text in this format, and it must fall between the call and now.
    const QDateTime stamped = QDateTime::fromString(q.text(QStringLiteral("check_time")), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY(stamped.isValid());
    QVERIFY(stamped >= before.addSecs(-1) && stamped <= QDateTime::currentDateTime());

    CheckJjdata(pid, 0, QStringLiteral("002"));
    Query q2(QStringLiteral("select check_state, check_operno, check_time from jjdata where pid = :pid"));
    q2.bind(QStringLiteral(":pid"), pid).exec();
    QVERIFY(q2.next());
    // Unreviewing sets the state to 0, empties the reviewer (to an empty string, not NULL) and
    // sets the time to NULL.
    QCOMPARE(q2.value(QStringLiteral("check_state")).toInt(), 0);
    QVERIFY(!q2.value(QStringLiteral("check_operno")).isNull());
    QCOMPARE(q2.text(QStringLiteral("check_operno")), QString());
    QVERIFY(q2.value(QStringLiteral("check_time")).isNull());
    // The first log line is the add, followed by one line for the review and one for the unreview.
    QCOMPARE(logTexts().mid(1), (QStringList{"审核计件单 JG201905300001", "弃审计件单 JG201905300001"}));

    // An unknown pid and a state other than 0 or 1 are both refused, and neither writes a log
    // line.
    QVERIFY_THROWS_EXCEPTION(AppError, CheckJjdata(99, 1, QStringLiteral("001")));
    QVERIFY_THROWS_EXCEPTION(AppError, CheckJjdata(pid, 2, QStringLiteral("001")));
    QCOMPARE(logTexts().size(), 3);
}

void TestJjdata::batchReviewIsAllOrNothing()
{
    TestDb db;
    seedCatalogue();
    for (int i = 0; i < 3; ++i)
        add(record(kJjtypeStep, QStringLiteral("2019-05-30")));
    // pid 3 is marked reviewed by hand, with another reviewer and an old time, so the batch below
    // has to overwrite an already reviewed record.
    sql(QStringLiteral("update jjdata set check_state = 1, check_operno = '002', check_time = '2019-01-01 00:00:00'"
                       " where pid = 3"));

    // pid 42 does not exist, so the whole batch is refused and pid 1 stays unreviewed.
    QVERIFY_THROWS_EXCEPTION(AppError, CheckJjdataBatch({1, 42, 3}, 1, QStringLiteral("001")));
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata where check_state = 1")), 1);
    // An empty list is refused rather than treated as nothing to do.
    QVERIFY_THROWS_EXCEPTION(AppError, CheckJjdataBatch({}, 1, QStringLiteral("001")));

    CheckJjdataBatch({1, 2, 3}, 1, QStringLiteral("001"));
    // Every listed record, the one reviewed before included, now carries this reviewer and time.
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata where check_state = 1 and check_operno = '001'"
                                   " and check_time > '2019-01-01 00:00:00'")),
             3);
    // Unreviewing clears the time of both records named, leaving only pid 2 reviewed.
    CheckJjdataBatch({1, 3}, 0, QStringLiteral("001"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata where check_state = 0 and check_time is null")), 2);
    // The three add lines are skipped. Each batch writes one line with its count.
    QCOMPARE(logTexts().mid(3), (QStringList{"批审计件单 3 条", "批弃计件单 2 条"}));
}

void TestJjdata::batchReviewLogsOneLineAndChecksEachForm()
{
    TestDb db;
    seedCatalogue();
    QList<int> pids;
    // 41 records make the batch large enough to show that it still writes a single log line.
    for (int i = 0; i < 40; ++i)
        pids << add(record(kJjtypeStep, QStringLiteral("2019-05-30")));
    pids << addShared(QStringLiteral("2019-05-31"));
    const int logs = int(logTexts().size());

    CheckJjdataBatch(pids, 1, QStringLiteral("001"));
    QCOMPARE(logTexts().mid(logs), QStringList{QStringLiteral("批审计件单 41 条")});
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata where check_state = 1 and check_operno = '001'")), 41);

    // Review of single-worker records only: the multi-worker record at the end is still refused.
    sql(QStringLiteral("insert into operator (operno, opername) values ('003', '王会计')"));
    CurrentOperNo = QStringLiteral("003");
    GrantMenu(CurrentOperNo, 2005);
    // These grants give operator 003 the rights of the "single-worker right" rows in
    // changeRulesReadTheStoredRecord.
    GrantFunc(CurrentOperNo, 2005, 2);
    // The one multi-worker record at the end makes the whole unreview fail, and all 41 stay
    // reviewed.
    QVERIFY_THROWS_EXCEPTION(Refusal, CheckJjdataBatch(pids, 0, CurrentOperNo));
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata where check_state = 1")), 41);
    // Without that record the same operator may unreview the 40 single-worker records.
    CheckJjdataBatch(pids.mid(0, 40), 0, CurrentOperNo);
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata where check_state = 0 and check_time is null")), 40);
    QCOMPARE(logTexts().mid(logs), (QStringList{"批审计件单 41 条", "批弃计件单 40 条"}));
}

void TestJjdata::deleteRemovesShares()
{
    TestDb db;
    seedCatalogue();
    // A first record, so that the shared one becomes pid 2 with number JG201905300002.
    add(record(kJjtypeStep, QStringLiteral("2019-05-30")));
    ChangeSet set;
    set.insert(share(0, QStringLiteral("P001"), 0.5, 2.5));
    set.insert(share(0, QStringLiteral("P002"), 0.5, 2.5));
    TJjdata r = sharedRecord(QStringLiteral("2019-05-30"));
    const int pid = SaveJjdata(kSaveAdd, r, set);
    QCOMPARE(pid, 2);

    // The record and both its share rows go, and the log names the deleted number.
    DeleteJjdata(pid, 0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata where pid = 2")), 0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata_ps")), 0);
    QCOMPARE(logTexts().last(), QStringLiteral("删除计件单 JG201905300002"));
    // Deleting a pid that no longer exists throws.
    QVERIFY_THROWS_EXCEPTION(AppError, DeleteJjdata(pid, 0));

    // The next record takes the freed pid and has only its own shares.
    ChangeSet own;
    own.insert(share(0, QStringLiteral("P003"), 1, 5));
    TJjdata next = sharedRecord(QStringLiteral("2019-05-30"));
    // If the old shares had been left behind, the new pid 2 would show P001 and P002 alongside
    // P003.
    QCOMPARE(SaveJjdata(kSaveAdd, next, own), 2);
    QCOMPARE(shares(2), QStringList{QStringLiteral("P003:1:5")});
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata where pid = 1")), 1);
}

void TestJjdata::changeRulesReadTheStoredRecord_data()
{
    // setup is the state the stored record is put in after the caller's copy was loaded. action is
    // what the caller then tries to do.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");   // empty: allowed
    const QString reviewed = QStringLiteral("已审核，不允许操作");
    const QString others = QStringLiteral("不允许修改他人数据");
    const QString noRight = QStringLiteral("无操作权限");
    QTest::newRow("reviewed after loading: modify") << "reviewed" << "modify" << reviewed;
    QTest::newRow("reviewed after loading: delete") << "reviewed" << "delete" << reviewed;
    QTest::newRow("reviewed after loading: shares") << "reviewed" << "shares" << reviewed;
    // Unreviewing is checked against the stored review state and is allowed.
    QTest::newRow("reviewed: unreview is no change") << "reviewed" << "unreview" << "";
    QTest::newRow("reviewed: a share moved into it") << "reviewed" << "move in" << reviewed;
    // With edits of others' records disallowed, the caller 001 may not change the record now owned
    // by 002, even though its copy still shows 001.
    QTest::newRow("another's, also for 001: modify") << "others" << "modify" << others;
    QTest::newRow("another's: a share moved into it") << "others" << "move in" << others;
    QTest::newRow("another's: delete") << "others" << "delete" << others;
    QTest::newRow("another's: shares") << "others" << "shares" << others;
    // Reviewing another operator's record is allowed even when editing it is not.
    QTest::newRow("another's: review is no change") << "others" << "review" << "";
    QTest::newRow("another's when allowed: modify") << "others allowed" << "modify" << "";
    QTest::newRow("another's when allowed: delete") << "others allowed" << "delete" << "";
    QTest::newRow("no right: add") << "no right" << "add" << noRight;
    QTest::newRow("no right: modify") << "no right" << "modify" << noRight;
    QTest::newRow("no right: delete") << "no right" << "delete" << noRight;
    QTest::newRow("no right: review") << "no right" << "review" << noRight;
    QTest::newRow("no right: batch review") << "no right" << "batch" << noRight;
    // Operator 003 with the single-worker right is refused on the multi-worker record for add,
    // modify and review alike.
    QTest::newRow("single-worker right: shared record") << "single-worker right" << "modify" << noRight;
    QTest::newRow("single-worker right: shared add") << "single-worker right" << "add" << noRight;
    QTest::newRow("single-worker review: shared record") << "single-worker right" << "review" << noRight;
    // Operator 003 with entry right can add and modify multi-worker records, but may review them
    // only when also granted the review function.
    QTest::newRow("entry right: modify") << "entry right" << "modify" << "";
    QTest::newRow("entry right: add") << "entry right" << "add" << "";
    QTest::newRow("entry right without review") << "entry right" << "review" << noRight;
    QTest::newRow("entry right without batch review") << "entry right" << "batch" << noRight;
    QTest::newRow("review right") << "review right" << "batch" << "";
    // Another desk's change since loading is never overwritten by the stale copy.
    const QString changed = QStringLiteral("计件单已被其他用户修改，请重新调出");
    QTest::newRow("changed after loading: modify") << "changed" << "modify" << changed;
    QTest::newRow("changed after loading: delete") << "changed" << "delete" << changed;
    // The review state matches the copy again, yet the record has changed since it was loaded.
    QTest::newRow("reviewed and unreviewed after loading: modify") << "review undone" << "modify" << changed;
}

void TestJjdata::changeRulesReadTheStoredRecord()
{
    QFETCH(QString, setup);
    QFETCH(QString, action);
    QFETCH(QString, message);
    TestDb db;
    seedCatalogue();
    ChangeSet first;
    first.insert(share(0, QStringLiteral("P002"), 1, 5));
    // A multi-worker record of 001, entered while 001 is logged in, with one share for P002.
    const int pid = add(sharedRecord(QStringLiteral("2019-05-30")), first);
    // The list's copy, loaded before anything below happened: unreviewed and the caller's own.
    TJjdata copy = sharedRecord(QStringLiteral("2019-05-30"));
    copy.pid = pid;
    copy.operno = CurrentOperNo;
    copy.check_state = 0;
    // A changed remark makes an allowed modify visible in the snapshot.
    copy.mm = QStringLiteral("改过");

    sql(QStringLiteral("insert into operator (operno, opername) values ('003', '王会计')"));
    // Both review setups review the record as 001. "review undone" then unreviews it, so its state
    // is 0 again but it has still been changed.
    if (setup == QLatin1String("reviewed") || setup == QLatin1String("review undone"))
        CheckJjdata(pid, 1, QStringLiteral("001"));
    if (setup == QLatin1String("review undone"))
        CheckJjdata(pid, 0, QStringLiteral("001"));
    if (setup == QLatin1String("changed")) {
        TJjdata elsewhere = copy;
        elsewhere.mm = QStringLiteral("别处改过");
        // Saved as the logged-in operator, this changes the stored record behind the copy's back.
        SaveJjdata(kSaveModify, elsewhere);
    }
    // Every record, the one the copy points to included, now belongs to 002. The copy still says
    // 001.
    if (setup.startsWith(QLatin1String("others")))
        sql(QStringLiteral("update jjdata set operno = '002'"));
    // Editing others is allowed in every setup except "others". The other setups keep the record
    // as the caller's own, so the switch does not decide them.
    AllowEditOthers = setup != QLatin1String("others");
    // Operator 003 exists but has no rights granted at all.
    if (setup == QLatin1String("no right"))
        CurrentOperNo = QStringLiteral("003");
    if (setup == QLatin1String("single-worker right")) {
        CurrentOperNo = QStringLiteral("003");
        GrantMenu(CurrentOperNo, 2005);
        GrantFunc(CurrentOperNo, 2005, 2);
    }
    if (setup == QLatin1String("entry right") || setup == QLatin1String("review right")) {
        CurrentOperNo = QStringLiteral("003");
        GrantMenu(CurrentOperNo, 2006);
        if (setup == QLatin1String("review right"))
            GrantFunc(CurrentOperNo, 2006, 2);
    }

    // An open record of the caller's own, whose second worker is moved into the one above.
    int source = 0;
    // The source record is created after the setup and with the logged-in operator, so it stays
    // open whatever is done to the target.
    if (action == QLatin1String("move in")) {
        ChangeSet two;
        two.insert(share(0, QStringLiteral("P001"), 1, 5));
        // A share stored without xs, as a row entered by hand might be.
        QVariantMap byHand = share(0, QStringLiteral("P003"), 0, 0);
        byHand.remove(QStringLiteral("xs"));
        two.insert(byHand);
        TJjdata r = sharedRecord(QStringLiteral("2019-05-31"));
        source = SaveJjdata(kSaveAdd, r, two);
    }
    // source is 0 unless the action is "move in", and snapshot(0) is constant, so the sum still
    // guards only what exists.
    const QString before = snapshot(pid) + snapshot(source);
    const int records = scalar(QStringLiteral("select count(*) from jjdata"));
    const int logs = int(logTexts().size());
    QString refusal;
    try {
        if (action == QLatin1String("add")) {
            addShared(QStringLiteral("2019-05-31"));
        } else if (action == QLatin1String("modify")) {
            SaveJjdata(kSaveModify, copy);
        } else if (action == QLatin1String("delete")) {
            DeleteJjdata(pid, 0);
        } else if (action == QLatin1String("shares")) {
            ChangeSet changed;
            changed.modify(key(pid, QStringLiteral("P002")), {{QStringLiteral("je"), 7}});
            SaveJjdataPs(changed, pid);
        } else if (action == QLatin1String("move in")) {
            ChangeSet move;
            move.modify(key(source, QStringLiteral("P003")), {{QStringLiteral("pid"), pid}});
            // Moving a share means changing its pid. The record argument is 0, so the rules must
            // be read from the record the share moves into.
            SaveJjdataPs(move, 0);
        } else if (action == QLatin1String("batch")) {
            CheckJjdataBatch({pid}, 1, CurrentOperNo);
        } else {
            // "review" reviews the record and "unreview" unreviews it.
            CheckJjdata(pid, action == QLatin1String("review") ? 1 : 0, CurrentOperNo);
        }
    } catch (const Refusal& e) {
        refusal = e.text();
    }
    QCOMPARE(refusal, message);
    // A refused action leaves both records, the record count and the log as they were.
    if (!message.isEmpty()) {
        QCOMPARE(snapshot(pid) + snapshot(source), before);
        QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata")), records);
        QCOMPARE(int(logTexts().size()), logs);
    } else {
        // An allowed action changes the target record, except an add, which makes a new record,
        // and it writes exactly one log line.
        QVERIFY(snapshot(pid) != before || action == QLatin1String("add"));
        QCOMPARE(int(logTexts().size()), logs + 1);
    }
}

QTEST_GUILESS_MAIN(TestJjdata)
#include "tst_jjdata.moc"
