// Two workstations saving piece-work into the same month at the same moment: no number is drawn
// twice and no record is lost, on the file and on a server.
#include "SqlHelpers.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "services/Jjdata.h"
#include "store/Session.h"

#include <QProcess>
#include <QtTest>
#include <cstdio>

namespace {

// Checks that two processes saving piece-work into one month never draw the same number twice and
// never lose a record. The parent seeds a workshop, then starts this same executable twice with
// "--copy N path". Each child saves kSavesPerCopy records for its own person, one SaveJjdata call
// at a time. Once both children exit with code 0, the parent counts the rows and the distinct pid,
// djno and (jjtype, xid) values against the total. main picks the role from its arguments.
constexpr int kSavesPerCopy = 1000;

// Seeds the department, the two persons, the process type and the process that the saved records
// refer to. It must run before the children start.
void workshop()
{
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '缝制车间', '', 1)"));
    Db::Exec(QStringLiteral("insert into person (psno, psname, bmno) values ('P001', '张三', '01'), ('P002', '李四', '01')"));
    Db::Exec(QStringLiteral("insert into jjgxtype (typeno, typename, pno, xlevel) values ('01', '缝制', '', 1)"));
    Db::Exec(QStringLiteral("insert into jjgx (gxno, gxname, typeno, price, unit) values ('G01', '上领', '01', 0.5, '件')"));
}

// One copy of the program: its saves, each in its own transaction as the editor makes them.
int runCopy(int copy, const QString& file)
{
    try {
        // Each child opens its own connection, on the server when the test runs there, otherwise
        // on the shared file.
        if (TestOnServer())
            Db::OpenServer(TestServer());
        else
            Db::Open(file);
        Db::ApplySessionSettings();
        CurrentOperNo = kSuperOperNo;
        for (int i = 0; i < kSavesPerCopy; ++i) {
            TJjdata r;
            // Odd i saves in time mode and even i in step mode. Each copy therefore makes 500 of
            // each, and the two copies together make 1000 per mode.
            r.jjtype = i % 2 ? kJjtypeTime : kJjtypeStep;
            r.pstype = kPstypeSingle;
            // The day cycles from 1 to 28 and is zero-padded, so i = 30 gives day 03 and every
            // save stays in the same month.
            r.djdate = QStringLiteral("2026-11-%1 08:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            r.psno = copy == 1 ? QStringLiteral("P001") : QStringLiteral("P002");
            r.bmno = QStringLiteral("01");
            r.gxno = QStringLiteral("G01");
            r.price = 0.5;
            r.sl = 2;
            r.je = 1;
            SaveJjdata(kSaveAdd, r);
        }
        Db::Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "copy %d: %s\n", copy, e.what());
        return 1;
    }
    return 0;
}

} // namespace

class TestConcurrency : public QObject {
    Q_OBJECT
private slots:
    void twoCopiesSaveIntoOneMonth();
};

void TestConcurrency::twoCopiesSaveIntoOneMonth()
{
    TestDb db;
    workshop();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The server schema reaches the children through their environment.
    if (TestOnServer())
        env.insert(QStringLiteral("TQSL_TEST_SCHEMA"), TestServer().schema);
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int copy = 1; copy <= 2; ++copy) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child gets the copy number and the test database path as its arguments.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--copy"), QString::number(copy), db.dbPath()});
        QVERIFY(p->waitForStarted());
        copies.push_back(std::move(p));
    }
    for (auto& p : copies) {
        // Each child is given up to 300000 ms, five minutes, to finish.
        QVERIFY(p->waitForFinished(300000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    // With 1000 saves per copy, this is 2000 in all.
    const int all = 2 * kSavesPerCopy;
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata")), all);
    QCOMPARE(scalar(QStringLiteral("select count(distinct pid) from jjdata")), all);
    QCOMPARE(scalar(QStringLiteral("select count(distinct djno) from jjdata")), all);
    // The xid values may repeat across modes but must be unique within each mode.
    QCOMPARE(scalar(QStringLiteral("select count(*) from (select distinct jjtype, xid from jjdata) t")), all);
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata where psno = 'P001'")), kSavesPerCopy);
    // Each mode numbers its month from 1 without a gap.
    QCOMPARE(scalar(QStringLiteral("select max(xid) from jjdata where jjtype = '203'")), kSavesPerCopy);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Only an exact "--copy N path" call runs as a child; any other command line runs the test.
    if (argc == 4 && qstrcmp(argv[1], "--copy") == 0)
        return runCopy(QByteArray(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]));
    TestConcurrency test;
    // main is written out by hand rather than with QTEST_MAIN, so the source path used by QtTest
    // is set here.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_concurrency.moc"
