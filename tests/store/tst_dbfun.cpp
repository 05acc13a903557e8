// Existence tests, parameters and the numbers new records are given.
#include "SqlHelpers.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Transaction.h"
#include "store/DBFun.h"

#include <QtTest>

namespace {

// Seeds jjdata with bound values only in the four columns that the pid and xid counters read.
void addJjdata(int pid, int xid, const QString& jjtype, const QString& djdate)
{
    Query q(QStringLiteral("insert into jjdata (pid, xid, jjtype, djdate) values (:pid, :xid, :jjtype, :djdate)"));
    q.bind(QStringLiteral(":pid"), pid)
        .bind(QStringLiteral(":xid"), xid)
        .bind(QStringLiteral(":jjtype"), jjtype)
        .bind(QStringLiteral(":djdate"), djdate)
        .exec();
}

// The kind is fixed to '101', the one that NewDjdataXid is asked about below.
void addDjdata(int pid, int xid, const QString& djdate)
{
    Query q(QStringLiteral("insert into djdata (pid, xid, djtype, djdate) values (:pid, :xid, '101', :djdate)"));
    q.bind(QStringLiteral(":pid"), pid).bind(QStringLiteral(":xid"), xid).bind(QStringLiteral(":djdate"), djdate).exec();
}

} // namespace

class TestDbFun : public QObject {
    Q_OBJECT
private slots:
    void recordExists_data();
    void recordExists();
    void recordExistsRefusesUnknownNames();
    void params();
    void pidsStartAtOneAndFollowTheMaximum();
    void xidRestartsEveryMonthPerKind();
    void docNumbers_data();
    void docNumbers();
    void xno_data();
    void xno();
    void xnoWithBadWidthFails();
    void transactionRollsBackAndKeepsMessage();
    void nestedTransactionRollsBackOnlyItsPart();
};

// The stored psno holds a quote and a percent sign, so these rows check a case-blind match, that %
// is not a wildcard, and that a quoted condition finds nothing.
void TestDbFun::recordExists_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("found");
    QTest::newRow("same") << "p'1%" << true;
    QTest::newRow("other case") << "P'1%" << true;
    QTest::newRow("percent is literal") << "p'%" << false;
    QTest::newRow("quote injection") << "x' or '1'='1" << false;
    QTest::newRow("empty") << "" << false;
}

void TestDbFun::recordExists()
{
    QFETCH(QString, value);
    QFETCH(bool, found);
    TestDb db;
    // The doubled quote stores the value p'1%.
    Db::Exec(QStringLiteral("insert into person (psno, psname) values ('p''1%', 'a')"));
    QCOMPARE(RecordExists(QStringLiteral("person"), QStringLiteral("psno"), value), found);
    QCOMPARE(RecordExistsIn(QStringLiteral("person"), QStringLiteral("psno"), value), found);
}

void TestDbFun::recordExistsRefusesUnknownNames()
{
    TestDb db;
    // A table name carrying a second statement and the pwd column of operator must both be
    // refused; the count afterwards also shows that person is still there and empty.
    QVERIFY_THROWS_EXCEPTION(AppError, RecordExists(QStringLiteral("person; drop table person"), QStringLiteral("psno"), "1"));
    QVERIFY_THROWS_EXCEPTION(AppError, RecordExists(QStringLiteral("operator"), QStringLiteral("pwd"), "1"));
    QCOMPARE(countRows(QStringLiteral("select count(*) from person")), 0);
}

void TestDbFun::params()
{
    TestDb db;
    // An unknown code reads as a null string, and SetParam on it adds no row.
    QCOMPARE(GetParam(QStringLiteral("NOSUCH")), QString());
    SetParam(QStringLiteral("NOSUCH"), QStringLiteral("1"));
    QCOMPARE(countRows(QStringLiteral("select count(*) from params where pcode = 'NOSUCH'")), 0);

    const QString name = QStringLiteral("澄溪'五金%厂");
    SetParam(QStringLiteral("DW"), name);
    QCOMPARE(GetParam(QStringLiteral("DW")), name);
    QCOMPARE(GetParam(QStringLiteral("dw")), name);   // codes compare without case
    QCOMPARE(countRows(QStringLiteral("select count(*) from params")), 11);   // the delivered ten and the tax table
}

void TestDbFun::pidsStartAtOneAndFollowTheMaximum()
{
    TestDb db;
    // Each counter gives 1 on an empty table.
    QCOMPARE(NewJjdataPid(), 1);
    QCOMPARE(NewDjdataPid(), 1);
    QCOMPARE(NewDjdataGxXid(), 1);
    addJjdata(1, 1, QStringLiteral("203"), QStringLiteral("2019-05-30 00:00:00"));
    addJjdata(7, 2, QStringLiteral("203"), QStringLiteral("2019-05-30 00:00:00"));
    // The next pid is the maximum plus one (7 + 1 = 8), not the row count plus one.
    QCOMPARE(NewJjdataPid(), 8);
    Db::Exec(QStringLiteral("delete from jjdata where pid = 7"));
    QCOMPARE(NewJjdataPid(), 2);   // the highest id deleted is drawn again
    addDjdata(4, 1, QStringLiteral("2019-05-30 00:00:00"));
    QCOMPARE(NewDjdataPid(), 5);
    // The detail counter follows the highest xid in djdata_gx, so 41 gives 42.
    Db::Exec(QStringLiteral("insert into djdata_gx (pid, xh, xid, xno) values (4, 1, 41, '41')"));
    QCOMPARE(NewDjdataGxXid(), 42);
}

void TestDbFun::xidRestartsEveryMonthPerKind()
{
    TestDb db;
    const QDate may(2019, 5, 30);
    QCOMPARE(NewJjdataXid(QStringLiteral("203"), may), 1);
    addJjdata(1, 1, QStringLiteral("203"), QStringLiteral("2019-05-01 00:00:00"));     // first moment of May
    addJjdata(2, 6, QStringLiteral("203"), QStringLiteral("2019-05-31 23:59:59"));     // last moment of May
    addJjdata(3, 9, QStringLiteral("203"), QStringLiteral("2019-06-01 00:00:00"));
    addJjdata(4, 12, QStringLiteral("203"), QStringLiteral("2019-04-30 23:59:59"));
    addJjdata(5, 20, QStringLiteral("202"), QStringLiteral("2019-05-15 00:00:00"));
    addJjdata(6, 30, QStringLiteral("203"), QStringLiteral("2018-05-15 00:00:00"));
    // Only kind 203 rows inside May 2019 count here, xids 1 and 6, giving 7; the June 1, April 30
    // 23:59:59, kind 202 and 2018 rows are ignored. The later checks give 20 + 1 for kind 202, 1
    // for a kind with no rows, 9 + 1 for June and 1 for July.
    QCOMPARE(NewJjdataXid(QStringLiteral("203"), may), 7);
    QCOMPARE(NewJjdataXid(QStringLiteral("203"), QDate(2019, 5, 1)), 7);
    QCOMPARE(NewJjdataXid(QStringLiteral("202"), may), 21);
    QCOMPARE(NewJjdataXid(QStringLiteral("201"), may), 1);
    QCOMPARE(NewJjdataXid(QStringLiteral("203"), QDate(2019, 6, 1)), 10);
    QCOMPARE(NewJjdataXid(QStringLiteral("203"), QDate(2019, 7, 1)), 1);

    // A row stamped late on December 31 counts for December 2019 only, so January 2020 starts
    // again at 1.
    addDjdata(1, 3, QStringLiteral("2019-12-31 10:00:00"));
    QCOMPARE(NewDjdataXid(QStringLiteral("101"), QDate(2019, 12, 1)), 4);
    QCOMPARE(NewDjdataXid(QStringLiteral("101"), QDate(2020, 1, 1)), 1);
}

void TestDbFun::docNumbers_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("djtype");
    QTest::addColumn<int>("xid");
    QTest::addColumn<QString>("expected");
    // The expected numbers are prefix, then the date as yyyyMMdd, then the xid padded to xlen, so
    // 7 becomes 0007. A value wider than xlen keeps all its digits, and with no rule or no xlen
    // and prefix the xid follows the date unpadded.
    QTest::newRow("delivered rule") << "" << "203" << 7 << "JG201905300007";
    QTest::newRow("order") << "" << "101" << 1 << "DD201905300001";
    QTest::newRow("wider than xlen") << "update djparams set xlen = 2 where djtype = '203'" << "203" << 100
                                     << "JG20190530100";
    QTest::newRow("no rule") << "delete from djparams where djtype = '203'" << "203" << 7 << "201905307";
    QTest::newRow("null xlen") << "update djparams set xlen = null, prefix = null where djtype = '203'" << "203" << 7
                               << "201905307";
}

void TestDbFun::docNumbers()
{
    QFETCH(QString, setup);
    QFETCH(QString, djtype);
    QFETCH(int, xid);
    QFETCH(QString, expected);
    TestDb db;
    if (!setup.isEmpty())
        Db::Exec(setup);
    QCOMPARE(MakeDocNo(djtype, xid, QDate(2019, 5, 30)), expected);
}

void TestDbFun::xno_data()
{
    QTest::addColumn<QString>("flen");
    QTest::addColumn<int>("xid");
    QTest::addColumn<QString>("expected");
    // FLEN sets the zero-padded width of MakeXno. Blanks around it are trimmed, an empty value
    // means no padding, and a width below the digit count does not cut the number.
    QTest::newRow("delivered width") << "8" << 1 << "00000001";
    QTest::newRow("blanks around") << " 4 " << 12 << "0012";
    QTest::newRow("empty") << "" << 12 << "12";
    QTest::newRow("narrower") << "2" << 12345 << "12345";
}

void TestDbFun::xno()
{
    QFETCH(QString, flen);
    QFETCH(int, xid);
    QFETCH(QString, expected);
    TestDb db;
    SetParam(QStringLiteral("FLEN"), flen);
    QCOMPARE(MakeXno(xid), expected);
}

void TestDbFun::xnoWithBadWidthFails()
{
    TestDb db;
    // A width with a trailing letter must raise an AppError whose text names FLEN.
    SetParam(QStringLiteral("FLEN"), QStringLiteral("8a"));
    try {
        MakeXno(1);
        QFAIL("a width that is not a number must fail");
    } catch (const AppError& e) {
        QVERIFY2(e.text().contains(QLatin1String("FLEN")), qPrintable(e.text()));
    }
}

void TestDbFun::transactionRollsBackAndKeepsMessage()
{
    TestDb db;
    try {
        // The throw leaves this scope before commit, so the transaction rolls back. The database's
        // UNIQUE message must survive in the error, and the checks after the catch show that no
        // transaction is left active and that the first insert is gone too.
        Transaction tx;
        addJjdata(NewJjdataPid(), 1, QStringLiteral("203"), QStringLiteral("2019-05-30 00:00:00"));
        addJjdata(1, 1, QStringLiteral("203"), QStringLiteral("2019-05-30 00:00:00"));   // duplicate key
        tx.commit();
        QFAIL("the duplicate must fail");
    } catch (const AppError& e) {
        QVERIFY(e.text().contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive));
    }
    QVERIFY(!Transaction::active());
    QCOMPARE(countRows(QStringLiteral("select count(*) from jjdata")), 0);

    {
        // A fresh transaction works after the rollback, and NewJjdataPid gives 1 again because the
        // table is empty.
        Transaction tx;
        addJjdata(NewJjdataPid(), 1, QStringLiteral("203"), QStringLiteral("2019-05-30 00:00:00"));
        tx.commit();
    }
    QCOMPARE(countRows(QStringLiteral("select count(*) from jjdata")), 1);
}

void TestDbFun::nestedTransactionRollsBackOnlyItsPart()
{
    TestDb db;
    {
        Transaction outer;
        addJjdata(1, 1, QStringLiteral("203"), QStringLiteral("2019-05-30 00:00:00"));
        try {
            // The inner transaction is destroyed by the throw without a commit and undoes only pid
            // 2; the outer commit still keeps pid 1.
            Transaction inner;
            addJjdata(2, 2, QStringLiteral("203"), QStringLiteral("2019-05-30 00:00:00"));
            throw AppError(QStringLiteral("中止"));
        } catch (const AppError&) {
        }
        outer.commit();
    }
    QCOMPARE(countRows(QStringLiteral("select count(*) from jjdata")), 1);
    // countRows reads the first column, here the highest pid, which must be 1.
    QCOMPARE(countRows(QStringLiteral("select max(pid) from jjdata")), 1);
}

QTEST_GUILESS_MAIN(TestDbFun)
#include "tst_dbfun.moc"
