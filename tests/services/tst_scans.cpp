// Scanning stubs into by-order piece-work: what a scan stores, what it refuses, undo, and two
// copies of the program scanning the same stubs at once.
#include "TicketFixtures.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "services/Scans.h"
#include "services/Tickets.h"
#include "store/DBFun.h"
#include "store/MenuIds.h"
#include "store/Session.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>

using namespace tickets;

namespace {

// The day passed to every scan here; the expected record text in scanTable gets it back as the
// record's djdate with a zero time.
const QString kDay = QStringLiteral("2026-11-05");

// Runs the action and returns the text of the AppError it throws, or an empty string when it
// returns normally, so an empty result means accepted; any other exception passes through to the
// test.
QString failure(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

// The stub's state, the record it made and that record's figures.
QString stubAndRecord(const QString& code)
{
    // The left join keeps a stub without a record as a row with blank record fields; the case
    // column is 1 only when the record was booked on the stub's own line (dj_xno equal to the
    // stub's xno), and value(0) keeps the first row as one "|"-joined line.
    return dump(QStringLiteral("select t.state, j.psno, j.jjtype, j.gxno, j.sl, j.price, j.je,"
                               " case when j.dj_xno = t.xno then 1 else 0 end, j.djdate"
                               " from jjticket t left join jjdata j on j.pid = t.jjpid where t.code = '%1'").arg(code))
        .value(0);
}

// addOrder(kStubs / 2) cut with a bundle size of 1 gives one bundle per piece, and the test checks
// that this makes kStubs stubs in all before the two copies start.
constexpr int kStubs = 120;

// The body of a child process started with --copy: it opens the same database as the parent, scans
// every stub for psno and prints how many scans were accepted. A Refusal only means the other copy
// took that stub first, so it is skipped; any other std::exception prints to stderr and returns
// exit code 1, which the parent test fails on.
int runCopy(const QString& psno, const QString& file)
{
    try {
        if (TestOnServer())
            Db::OpenServer(TestServer());
        else
            Db::Open(file);
        // The child's own connection needs the session settings before its first query, as the
        // parent's has.
        Db::ApplySessionSettings();
        // Running as the super operator lets the scan's rights check pass, so refusals come only
        // from the stubs' state.
        CurrentOperNo = kSuperOperNo;
        // Both copies read the whole list in the same tid order before scanning, so they compete
        // for every stub from the first one.
        Query q(QStringLiteral("select code from jjticket order by tid"));
        q.exec();
        QStringList codes;
        while (q.next())
            codes << q.value(0).toString();
        int accepted = 0;
        for (const QString& code : codes) {
            try {
                ScanTicket(psno, code, kDay);
                ++accepted;
            } catch (const Refusal&) {
            }
        }
        Db::Close();
        // Standard output carries only this count; the parent trims it, reads it as an integer and
        // adds the two copies' counts.
        std::printf("%d\n", accepted);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "copy %s: %s\n", qPrintable(psno), e.what());
        return 1;
    }
    return 0;
}

} // namespace

class TestScans : public QObject {
    Q_OBJECT
private slots:
    void scanTable_data();
    void scanTable();
    void undoDeletesTheRecordAndReopensTheStub();
    void dayTotalFollowsTheScans();
    void twoCopiesNeverUseOneStubTwice();
};

void TestScans::scanTable_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");   // empty: accepted; a trailing "*" matches the start
    QTest::newRow("good") << "good" << "";
    // The refusal goes on with details of the first scan after the comma, so only the text up to
    // the "*" is compared.
    QTest::newRow("used twice") << "twice" << "菲票已使用：%1（P001 张三，*";
    QTest::newRow("void") << "void" << "菲票已作废：%1";
    QTest::newRow("unknown") << "unknown" << "菲票不存在：T999999999";
    QTest::newRow("line generated again") << "otherline" << "菲票的工序不是订单现有的工序：%1";
    QTest::newRow("over the remaining quantity") << "over" << "计件数量或变更数量超出剩余数量";
    QTest::newRow("employee left") << "left" << "员工已离职：王五";
    QTest::newRow("no employee") << "noemployee" << "请先扫描员工工牌";
    QTest::newRow("no scanning right") << "noright" << "无操作权限";
}

// With 25 pieces in bundles of 10, bundle 1's G02 stub holds 20 (two per piece), so an accepted
// scan stores 20 at 0.125, which comes to 2.5.
void TestScans::scanTable()
{
    QFETCH(QString, what);
    QFETCH(QString, message);
    TestDb db;
    seedWorkshop();
    const int order = addOrder(25);
    CutBundles(order, 10);
    QString code = codeOf(order, 1, QStringLiteral("G02"));
    QString psno = QStringLiteral("P001");
    if (what == "twice")
        ScanTicket(psno, code, kDay);
    if (what == "void")
        VoidBundle(order, 1);
    if (what == "unknown")
        code = QStringLiteral("T999999999");
    if (what == "otherline")
        GenerateDjdataGx(order);   // new lines, new serial codes
    // At two per piece the G02 line holds 50; the 35 keyed here leave 15, below the stub's 20. The
    // je 4.38 is 35 × 0.125 = 4.375 rounded.
    if (what == "over") {
        // Work keyed by hand against the line leaves less than the stub's 20.
        TJjdata r;
        r.jjtype = kJjtypeOrder;
        r.pstype = kPstypeSingle;
        r.djdate = kDay;
        r.psno = QStringLiteral("P002");
        r.bmno = QStringLiteral("01");
        r.spno = QStringLiteral("SP01");
        r.gxno = QStringLiteral("G02");
        r.price = 0.125;
        r.sl = 35;
        r.je = 4.38;
        // The order's djno and the G02 line's xno put the keyed record on the same line as the
        // stub.
        r.dj_djno = dump(QStringLiteral("select djno from djdata where pid = %1").arg(order)).value(0);
        r.dj_xno = dump(QStringLiteral("select xno from djdata_gx where gxno = 'G02'")).value(0);
        SaveJjdata(kSaveAdd, r);
    }
    // P009 is the employee the refusal names as having left.
    if (what == "left")
        psno = QStringLiteral("P009");
    if (what == "noemployee")
        psno.clear();
    // Operator 002 gets the piece-work menu but no function right under it, and the scan is
    // refused for lack of a right.
    if (what == "noright") {
        sql(QStringLiteral("insert into operator (operno, opername) values ('002', '李会计')"));
        GrantMenu(QStringLiteral("002"), kMenuJjdata);
        CurrentOperNo = QStringLiteral("002");
    }
    // Counted after setup, so the keyed record of "over" and the first scan of "twice" are part of
    // the base.
    const int records = count(QStringLiteral("select count(*) from jjdata"));
    const QString got = failure([&] { ScanTicket(psno, code, kDay); });
    if (message.isEmpty()) {
        QCOMPARE(got, QString());
        QCOMPARE(stubAndRecord(code), QStringLiteral("1|P001|201|G02|20|0.125|2.5|1|2026-11-05 00:00:00"));
        QCOMPARE(count(QStringLiteral("select count(*) from jjdata")), records + 1);
        return;
    }
    const QString expected = message.contains(QLatin1String("%1")) ? message.arg(code) : message;
    if (expected.endsWith(QLatin1Char('*')))
        QVERIFY2(got.startsWith(expected.chopped(1)), qPrintable(got));
    else
        QCOMPARE(got, expected);
    // A refused scan stores nothing and leaves the stub as it was.
    QCOMPARE(count(QStringLiteral("select count(*) from jjdata")), records);
    // Only "twice" has a used stub, from its first scan; in every other refused case no stub is
    // used.
    QCOMPARE(count(QStringLiteral("select count(*) from jjticket where state = 1")), what == "twice" ? 1 : 0);
}

// Bundle 2's G01 stub holds 10 pieces, one per piece, and its record comes to 5.0, which is 0.5 a
// piece.
void TestScans::undoDeletesTheRecordAndReopensTheStub()
{
    TestDb db;
    seedWorkshop();
    const int order = addOrder(25);
    CutBundles(order, 10);
    const QString code = codeOf(order, 2, QStringLiteral("G01"));
    const ScanResult scan = ScanTicket(QStringLiteral("P001"), code, kDay);
    QCOMPARE(scan.record.je, 5.0);
    QCOMPARE(scan.bundle, 2);
    // Reviewed: the record stays, and so does the stub's use.
    CheckJjdata(scan.record.pid, 1, kSuperOperNo);
    QCOMPARE(failure([&] { UndoScan(code); }), QStringLiteral("已审核，不允许操作"));
    QCOMPARE(stubAndRecord(code).left(6), QStringLiteral("1|P001"));
    // Undoing the review (state 0) lets the same undo go through.
    CheckJjdata(scan.record.pid, 0, kSuperOperNo);
    UndoScan(code);
    QCOMPARE(count(QStringLiteral("select count(*) from jjdata")), 0);
    // The undo deletes the record and clears the stub's record link, employee and use time, with
    // state back to 0.
    QCOMPARE(dump(QStringLiteral("select state, jjpid, psno, usetime from jjticket where code = '%1'").arg(code)),
             QStringList{"0|-|-|-"});
    // A second undo finds the stub open again and is refused, naming its code.
    QCOMPARE(failure([&] { UndoScan(code); }), QStringLiteral("菲票未使用，无需撤销：") + code);
    // Open again: the stub can be scanned for someone else.
    ScanTicket(QStringLiteral("P002"), code, kDay);
    QCOMPARE(stubAndRecord(code).left(6), QStringLiteral("1|P002"));
}

// P001's three G02 scans on kDay hold 20 + 20 + 10 = 50 pieces at 0.125, giving 3 scans and 6.25;
// the G01 scan on the next day is left out. P002 has one G01 scan of 10 at 0.5, giving 5.
void TestScans::dayTotalFollowsTheScans()
{
    TestDb db;
    seedWorkshop();
    const int order = addOrder(25);
    CutBundles(order, 10);
    for (int bundle = 1; bundle <= 3; ++bundle)
        ScanTicket(QStringLiteral("P001"), codeOf(order, bundle, QStringLiteral("G02")), kDay);
    ScanTicket(QStringLiteral("P002"), codeOf(order, 1, QStringLiteral("G01")), kDay);
    ScanTicket(QStringLiteral("P001"), codeOf(order, 2, QStringLiteral("G01")), QStringLiteral("2026-11-06"));
    QCOMPARE(GetScanDayTotal(QStringLiteral("P001"), kDay), (ScanDayTotal{3, 6.25}));
    QCOMPARE(GetScanDayTotal(QStringLiteral("P002"), kDay), (ScanDayTotal{1, 5}));
    // The line's completed quantity counts the scans as it counts keyed records.
    const ResultSet lines = GetDjdataGxList(order);
    // Row 0 is the G02 line, which was scanned for 50 in all; row 1 is G01, whose 20 adds both of
    // its scans even though they fall on different days.
    QCOMPARE(lines.value(0, QStringLiteral("oksl")).toDouble(), 50.0);
    QCOMPARE(lines.value(1, QStringLiteral("oksl")).toDouble(), 20.0);
}

// Two child processes of this same program scan all kStubs stubs at once, for P001 and P002; every
// stub must end with exactly one record, from one of the two copies.
void TestScans::twoCopiesNeverUseOneStubTwice()
{
    TestDb db;
    seedWorkshop();
    const int order = addOrder(kStubs / 2);
    CutBundles(order, 1);
    QCOMPARE(count(QStringLiteral("select count(*) from jjticket")), kStubs);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // On a server run, this run's schema is handed to the children through their environment.
    if (TestOnServer())
        env.insert(QStringLiteral("TQSL_TEST_SCHEMA"), TestServer().schema);
    std::vector<std::unique_ptr<QProcess>> copies;
    for (const char* psno : {"P001", "P002"}) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // Forwarding stderr leaves stdout free for the single count the parent reads.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--copy"), QLatin1String(psno), db.dbPath()});
        QVERIFY(p->waitForStarted());
        copies.push_back(std::move(p));
    }
    int accepted = 0;
    for (auto& p : copies) {
        // The wait is up to 300000 ms, five minutes, for each copy.
        QVERIFY(p->waitForFinished(300000));
        QCOMPARE(p->exitCode(), 0);
        accepted += p->readAllStandardOutput().trimmed().toInt();
    }
    // The accepted counts add up to the number of stubs, so no stub was dropped by both copies or
    // scanned by both.
    QCOMPARE(accepted, kStubs);
    QCOMPARE(count(QStringLiteral("select count(*) from jjdata")), kStubs);
    QCOMPARE(count(QStringLiteral("select count(*) from jjticket where state = 1")), kStubs);
    // Each used stub points to a different record.
    QCOMPARE(count(QStringLiteral("select count(distinct jjpid) from jjticket")), kStubs);
    // Each stub's record is its own employee's: the mark and the record came from one copy.
    QCOMPARE(count(QStringLiteral("select count(*) from jjticket t inner join jjdata j on j.pid = t.jjpid"
                                  " where j.psno = t.psno and j.dj_xno = t.xno")),
             kStubs);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Exactly three arguments with --copy as the first mean a child started by
    // twoCopiesNeverUseOneStubTwice; any other call runs the tests.
    if (argc == 4 && qstrcmp(argv[1], "--copy") == 0)
        return runCopy(QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestScans test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_scans.moc"
