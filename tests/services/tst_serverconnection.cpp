// A workstation whose server connection drops: the save under way says that the connection is
// lost, the next action connects again, and a server that stays away gives that same message every
// time instead of "数据库未连接".
#include "SqlHelpers.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

void save(int k)
{
    Transaction tx;
    Query q(QStringLiteral("insert into depart (bmno, bmname) values (:no, :name)"));
    q.bind(QStringLiteral(":no"), QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')))
        .bind(QStringLiteral(":name"), QStringLiteral("部门%1").arg(k))
        .exec();
    tx.commit();
}

// What a save says; empty when it was saved.
QString saveAnswer(int k)
{
    try {
        save(k);
        return {};
    } catch (const AppError& e) {
        return e.text();
    }
}

// The server ends the session's connection, as a restarted server or a broken network would.
void dropTheConnection(QSqlDatabase& admin)
{
    const int pid = scalar(QStringLiteral("select pg_backend_pid()"));
    QSqlQuery q(admin);
    QVERIFY2(q.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)), qPrintable(q.lastError().text()));
}

} // namespace

class TestServerConnection : public QObject {
    Q_OBJECT
private slots:
    void aDroppedConnectionIsMadeAgainOnTheNextAction();
};

void TestServerConnection::aDroppedConnectionIsMadeAgainOnTheNextAction()
{
    if (!TestOnServer())
        QSKIP("needs a PostgreSQL server (TQSL_TEST_PG)");
    TestDb db;
    QSqlDatabase admin = OpenOtherCopy(db, QStringLiteral("admin"));
    QVERIFY(admin.isOpen());
    QCOMPARE(saveAnswer(1), QString());

    dropTheConnection(admin);
    QCOMPARE(saveAnswer(2), Db::ConnectionLostText());
    // The next action: a new connection in the same schema with the session's settings, the save whole.
    QCOMPARE(saveAnswer(3), QString());
    QCOMPARE(scalar(QStringLiteral("select count(*) from depart where bmno in ('01', '02', '03')")), 2);

    // A server that stays away: the same clear message, action after action. Each new connection
    // takes the settings of the one before, so the port is set on the session's current one.
    const int port = Db::Connection().port();
    dropTheConnection(admin);
    QSqlDatabase::database(Db::kConnectionName, false).setPort(1);
    QCOMPARE(saveAnswer(4), Db::ConnectionLostText());
    QCOMPARE(saveAnswer(5), Db::ConnectionLostText());
    QTest::qWait(3200);   // past the pause between two tries
    QCOMPARE(saveAnswer(6), Db::ConnectionLostText());
    try {
        scalar(QStringLiteral("select count(*) from depart"));
        QFAIL("a read went through without a connection");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), Db::ConnectionLostText());
    }

    // Back again: the next action after the pause works.
    QSqlDatabase::database(Db::kConnectionName, false).setPort(port);
    QTest::qWait(3200);
    QCOMPARE(saveAnswer(7), QString());
    QCOMPARE(scalar(QStringLiteral("select count(*) from depart where bmno in ('01', '03', '07')")), 3);
    admin.close();
}

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_serverconnection.moc"
