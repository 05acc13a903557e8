#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/StatementCache.h"
#include "platform/Transaction.h"

#include <QtTest>

namespace {

const QString kPair = QStringLiteral("select :a, :b, :a");

void run(const QString& sql)
{
    Query q(sql);
    q.exec();
}

// How many statements the engine holds prepared for this session whose text contains fragment
// (SQLite lists them in sqlite_stmt, a server in pg_prepared_statements).
int prepared(const QString& fragment = QString())
{
    Query q(TestOnServer() ? QStringLiteral("select count(*) from pg_prepared_statements where strpos(statement, :f) > 0")
                           : QStringLiteral("select count(*) from sqlite_stmt where instr(sql, :f) > 0"));
    q.bind(QStringLiteral(":f"), fragment.isEmpty() ? QStringLiteral(" ") : fragment).exec();
    q.next();
    return q.value(0).toInt();
}

} // namespace

class TestStatementCache : public QObject {
    Q_OBJECT
private slots:
    void init();
    void aStatementIsPreparedOncePerConnection();
    void aKeptStatementHoldsNothingOpen();
    void unboundValuesAreNullForTheNextUser();
    void nothingKeptOutlivesTheSchema();
    void aNewSessionPreparesItsOwn();
    void aFailedRunIsNotKept();
    void aBoundedNumberIsKept();
    void aFailedUnitFreesItsStatementsAfterwards();
    void aDroppedConnectionTakesItsStatementsAlong();
};

void TestStatementCache::init()
{
    // Freeing a statement inside a failed unit or on a dead session is refused by the server.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Unable to free statement")));
}

void TestStatementCache::aStatementIsPreparedOncePerConnection()
{
    TestDb db;
    const QString sql = QStringLiteral("select count(*) as probe_once from xlogs where operno = :o");
    for (int i = 0; i < 3; ++i)
        run(sql);
    QCOMPARE(prepared(QStringLiteral("probe_once")), 1);
    {
        // Two at once: each has its own, and each reads its own rows.
        Query outer(sql);
        outer.bind(QStringLiteral(":o"), QStringLiteral("001")).exec();
        Query inner(sql);
        inner.bind(QStringLiteral(":o"), QStringLiteral("nobody")).exec();
        QCOMPARE(prepared(QStringLiteral("probe_once")), 2);
        QVERIFY(inner.next());
        QCOMPARE(inner.value(0).toInt(), 0);
        QVERIFY(outer.next());
    }
    QCOMPARE(prepared(QStringLiteral("probe_once")), 1);
}

// A kept statement read only part way holds neither rows nor the file's read snapshot: a reader
// left open would see the data as it was and keep the journal from being folded back.
void TestStatementCache::aKeptStatementHoldsNothingOpen()
{
    SKIP_ON_SERVER("SQLite's own list of statements");
    TestDb db;
    const auto reading = [] {
        Query busy(QStringLiteral("select count(*) from sqlite_stmt where instr(sql, :f) > 0 and busy"));
        busy.bind(QStringLiteral(":f"), QStringLiteral("probe_busy")).exec();
        busy.next();
        return busy.value(0).toInt();
    };
    {
        Query q(QStringLiteral("select menuid as probe_busy from menus"));
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(reading(), 1);
    }
    QCOMPARE(reading(), 0);
    QCOMPARE(prepared(QStringLiteral("probe_busy")), 1);
}

void TestStatementCache::unboundValuesAreNullForTheNextUser()
{
    TestDb db;
    {
        Query q(kPair);
        q.bind(QStringLiteral(":a"), 5).bind(QStringLiteral(":b"), QStringLiteral("x")).exec();
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QStringLiteral("x"));
    }
    {
        Query q(kPair);
        q.bind(QStringLiteral(":a"), 6).exec();
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 6);
        QVERIFY(q.value(1).isNull());
    }
    // Bound by name again, every placeholder as often as it appears.
    for (int run = 0; run < 2; ++run) {
        Query q(kPair);
        q.bind(QStringLiteral(":b"), QStringLiteral("y")).bind(QStringLiteral(":a"), 7).exec();
        QVERIFY(q.next());
        QCOMPARE(q.value(2).toInt(), 7);
        QCOMPARE(q.value(1).toString(), QStringLiteral("y"));
    }
}

void TestStatementCache::nothingKeptOutlivesTheSchema()
{
    TestDb db;
    const QString sql = QStringLiteral("select count(*) as probe_schema from gzdata");
    run(sql);
    QCOMPARE(prepared(QStringLiteral("probe_schema")), 1);
    Db::Exec(QStringLiteral("create table tst_kept (a integer)"));
    QCOMPARE(prepared(QStringLiteral("probe_schema")), 0);

    // A statement taken before the change is not kept when it is given back.
    {
        Query taken(sql);
        Db::Exec(QStringLiteral("drop table tst_kept"));
        taken.exec();
    }
    QCOMPARE(prepared(QStringLiteral("probe_schema")), 0);

    // Statements that only move data, and units, leave what is kept.
    run(sql);
    Db::Exec(QStringLiteral("delete from xlogs where 1 = 0"));
    {
        Transaction tx;
        tx.commit();
    }
    QCOMPARE(prepared(QStringLiteral("probe_schema")), 1);
    QVERIFY(Db::Statements::ChangesSchema(QStringLiteral("  ALTER table gzdata add column f99 text")));
    QVERIFY(Db::Statements::ChangesSchema(QStringLiteral("pragma user_version=3")));
    QVERIFY(!Db::Statements::ChangesSchema(QStringLiteral("select pg_advisory_xact_lock(1)")));
    QVERIFY(!Db::Statements::ChangesSchema(QStringLiteral("settle")));

}

void TestStatementCache::aNewSessionPreparesItsOwn()
{
    const QString sql = QStringLiteral("select count(*) as probe_session from gzdata");
    {
        TestDb db;
        run(sql);
        QCOMPARE(prepared(QStringLiteral("probe_session")), 1);
    }
    // What was kept for the closed session went with it: a statement of its driver would fail here.
    TestDb db;
    run(sql);
    QCOMPARE(prepared(QStringLiteral("probe_session")), 1);
}

void TestStatementCache::aFailedRunIsNotKept()
{
    TestDb db;
    const QString sql = QStringLiteral("insert into gzdata_ver (xyear, xmonth, xver) values (:y, 1, 1)");
    const QString fragment = QStringLiteral("gzdata_ver (xyear, xmonth, xver)");
    Query(sql).bind(QStringLiteral(":y"), 2019).exec();
    QCOMPARE(prepared(fragment), 1);
    bool refused = false;
    try {
        Query(sql).bind(QStringLiteral(":y"), 2019).exec();   // the key is taken
    } catch (const AppError&) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(prepared(fragment), 0);
    Query(sql).bind(QStringLiteral(":y"), 2020).exec();
    QCOMPARE(prepared(fragment), 1);
}

void TestStatementCache::aBoundedNumberIsKept()
{
    TestDb db;
    for (int i = 0; i < Db::Statements::kKeptStatements * 2; ++i)
        run(QStringLiteral("select %1 as probe_many").arg(i));
    QCOMPARE(prepared(QStringLiteral("probe_many")), Db::Statements::kKeptStatements);
}

void TestStatementCache::aFailedUnitFreesItsStatementsAfterwards()
{
    TestDb db;
    for (int i = 0; i < 5; ++i)
        run(QStringLiteral("select %1 as probe_unit").arg(i));
    QCOMPARE(prepared(QStringLiteral("probe_unit")), 5);
    try {
        Transaction tx;
        try {
            Query(QStringLiteral("select * from no_such_table")).exec();
        } catch (const AppError&) {
        }
        // Everything kept is dropped while a server refuses every statement.
        Db::Exec(QStringLiteral("create table tst_never (a integer)"));
        tx.commit();
    } catch (const AppError&) {
    }
    // After the unit they are freed, not left behind.
    QCOMPARE(prepared(QStringLiteral("probe_unit")), 0);
}

void TestStatementCache::aDroppedConnectionTakesItsStatementsAlong()
{
    if (!TestOnServer())
        QSKIP("needs a PostgreSQL server (TQSL_TEST_PG)");
    TestDb db;
    const QString sql = QStringLiteral("select pg_backend_pid() as probe_pid");
    int pid = 0;
    {
        Query q(sql);
        q.exec();
        QVERIFY(q.next());
        pid = q.value(0).toInt();
    }
    {
        QSqlDatabase other = OpenOtherCopy(db, QStringLiteral("killer"));
        QVERIFY(other.isOpen());
        QSqlQuery kill(other);
        QVERIFY(kill.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)));
        kill.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("killer"));
    bool lost = false;
    try {
        run(sql);
    } catch (const AppError& e) {
        lost = e.text() == Db::ConnectionLostText();
    }
    QVERIFY(lost);
    // The next statement connects again and prepares anew on the new session.
    Query q(sql);
    q.exec();
    QVERIFY(q.next());
    QVERIFY(q.value(0).toInt() != pid);
}

QTEST_GUILESS_MAIN(TestStatementCache)
#include "tst_statementcache.moc"
