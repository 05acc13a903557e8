// The database layer: bound values, result sets with their columns, month ranges as text.
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/LikePattern.h"
#include "platform/ResultSet.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void boundValuesArriveUnchanged();
    void resultSetCarriesColumnsTypesAndRows();
    void emptyTextIsStoredAsEmptyNotNull();
    void nullReadsAsZero();
    void likePatternsMatchLiterally_data();
    void likePatternsMatchLiterally();
    void monthRanges_data();
    void monthRanges();
    void damagedPageIsAnErrorNotAShortList();
    void databaseFailuresSpeakTheOfficesLanguage();
    void serverConnectFailuresLeadWithTheOfficesWords_data();
    void serverConnectFailuresLeadWithTheOfficesWords();
};

namespace {

// A table of many pages, then garbage over one page three quarters into the file.
void damageTheFile(const TestDb& db)
{
    Db::Exec(QStringLiteral("create table filler (id integer primary key, t text)"));
    Db::Exec(QStringLiteral("begin"));
    for (int i = 0; i < 20000; ++i) {
        Query q(QStringLiteral("insert into filler (id, t) values (:id, :t)"));
        q.bind(QStringLiteral(":id"), i).bind(QStringLiteral(":t"), QString(100, QLatin1Char('a' + i % 26))).exec();
    }
    Db::Exec(QStringLiteral("commit"));
    Db::Exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
    Db::Close();
    QFile file(db.dbPath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 page = 4096;
    QVERIFY(file.seek((file.size() * 3 / 4) / page * page));
    QVERIFY(file.write(QByteArray(int(page), char(0x5a))) == page);
    file.close();
    Db::Open(db.dbPath());
}

} // namespace

void TestDatabase::damagedPageIsAnErrorNotAShortList()
{
    TestDb db;
    damageTheFile(db);
    if (QTest::currentTestFailed())
        return;
    // Rows before the damaged page are read, then the read fails: never a shorter list.
    int read = 0;
    QString message;
    try {
        Query q(QStringLiteral("select id, t from filler order by id"));
        q.exec();
        while (q.next())
            ++read;
    } catch (const AppError& e) {
        message = e.text();
    }
    QCOMPARE(message, QStringLiteral("数据库文件已损坏，请用“数据备份”中的“恢复”从备份恢复"));
    QVERIFY2(read > 0 && read < 20000, qPrintable(QString::number(read)));
    Query all(QStringLiteral("select id, t from filler"));
    QVERIFY_THROWS_EXCEPTION(AppError, FetchAll(all));
    // The check at start finds it before anyone works on a damaged file.
    QVERIFY_THROWS_EXCEPTION(AppError, Db::CheckIntegrity());
}

void TestDatabase::databaseFailuresSpeakTheOfficesLanguage()
{
    TestDb db;
    Db::ApplySessionSettings();
    Db::CheckIntegrity();   // a sound file passes

    // Another workstation holds the write lock.
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(db.dbPath());
        QVERIFY(other.open());
        QSqlQuery lock(other);
        QVERIFY(lock.exec(QStringLiteral("begin immediate")));
        Db::Exec(QStringLiteral("pragma busy_timeout=50"));
        QString message;
        try {
            Query q(QStringLiteral("insert into item (itemtype, itemno, itemname) values ('job', '01', '车工')"));
            q.exec();
        } catch (const AppError& e) {
            message = e.text();
        }
        QCOMPARE(message, QStringLiteral("数据库正被其他用户使用，请稍后再试"));
        QVERIFY(lock.exec(QStringLiteral("rollback")));
        lock.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));

    // The disk fills up.
    Query pages(QStringLiteral("pragma page_count"));
    pages.exec();
    QVERIFY(pages.next());
    const int count = pages.value(0).toInt();
    Db::Exec(QStringLiteral("pragma max_page_count=%1").arg(count + 2));
    QString message;
    try {
        for (int i = 0; i < 1000; ++i) {
            Query q(QStringLiteral("insert into item (itemtype, itemno, itemname) values ('job', :no, :name)"));
            q.bind(QStringLiteral(":no"), QString::number(i)).bind(QStringLiteral(":name"), QString(500, QLatin1Char('x'))).exec();
        }
    } catch (const AppError& e) {
        message = e.text();
    }
    QCOMPARE(message, QStringLiteral("磁盘空间已满，数据未能保存"));
}

void TestDatabase::boundValuesArriveUnchanged()
{
    TestDb db;
    const QString name = QStringLiteral("王'小\"二%_\\；--");
    Query insert(QStringLiteral("insert into person (psno, psname, tprice) values (:psno, :psname, :tprice)"));
    insert.bind(QStringLiteral(":psno"), QStringLiteral("p1")).bind(QStringLiteral(":psname"), name).bind(QStringLiteral(":tprice"), 12.345).exec();
    Query q(QStringLiteral("select psname, tprice from person where psname = :n"));
    q.bind(QStringLiteral(":n"), name).exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("psname")), name);
    QCOMPARE(q.toDouble(QStringLiteral("tprice")), 12.345);
}

void TestDatabase::resultSetCarriesColumnsTypesAndRows()
{
    TestDb db;
    for (int i = 1; i <= 3; ++i) {
        Query q(QStringLiteral("insert into jjdata (pid, djno, je) values (:pid, :djno, :je)"));
        q.bind(QStringLiteral(":pid"), i).bind(QStringLiteral(":djno"), QStringLiteral("JG%1").arg(i)).bind(QStringLiteral(":je"), i * 1.5).exec();
    }
    Query q(QStringLiteral("select pid, djno, je from jjdata order by pid"));
    const ResultSet rs = FetchAll(q);
    QCOMPARE(rs.columns, (QStringList{"pid", "djno", "je"}));
    QCOMPARE(rs.rowCount(), 3);
    QCOMPARE(rs.types[0].id(), QMetaType::Int);
    QCOMPARE(rs.types[1].id(), QMetaType::QString);
    QCOMPARE(rs.types[2].id(), QMetaType::Double);
    QCOMPARE(rs.value(2, QStringLiteral("DJNO")).toString(), QStringLiteral("JG3"));
    QCOMPARE(rs.value(1, 2).toDouble(), 3.0);
    QCOMPARE(rs.columnIndex(QStringLiteral("nosuch")), -1);
    QVERIFY_THROWS_EXCEPTION(AppError, rs.value(0, QStringLiteral("nosuch")));
}

void TestDatabase::emptyTextIsStoredAsEmptyNotNull()
{
    TestDb db;
    Query insert(QStringLiteral("insert into person (psno, psname, birthday) values ('p1', :name, :birthday)"));
    insert.bind(QStringLiteral(":name"), QString()).bind(QStringLiteral(":birthday"), QVariant(QMetaType::fromType<QString>())).exec();
    Query q(QStringLiteral("select psname is null, psname = '', birthday is null from person"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(q.value(2).toInt(), 1);
}

void TestDatabase::nullReadsAsZero()
{
    TestDb db;
    Db::Exec(QStringLiteral("insert into goods (spno) values ('s1')"));
    Query q(QStringLiteral("select state, spname from goods"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.toInt(QStringLiteral("state")), 0);
    QCOMPARE(q.text(QStringLiteral("spname")), QString());
    QVERIFY_THROWS_EXCEPTION(AppError, q.value(QStringLiteral("nosuch")));
}

void TestDatabase::likePatternsMatchLiterally_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("matches");
    QTest::newRow("plain") << "王" << "王'小 王_大 王%二 王\\三";
    QTest::newRow("percent") << "%" << "王%二";
    QTest::newRow("underscore") << "_" << "王_大";
    QTest::newRow("backslash") << "\\" << "王\\三";
    QTest::newRow("quote") << "'" << "王'小";
    QTest::newRow("nothing like it") << "李" << "";
}

void TestDatabase::likePatternsMatchLiterally()
{
    QFETCH(QString, typed);
    QFETCH(QString, matches);
    TestDb db;
    const QStringList names = {"王'小", "王_大", "王%二", "王\\三"};
    int i = 0;
    for (const QString& n : names) {
        Query q(QStringLiteral("insert into person (psno, psname) values (:no, :name)"));
        q.bind(QStringLiteral(":no"), QString::number(++i)).bind(QStringLiteral(":name"), n).exec();
    }
    Query q(QStringLiteral("select psname from person where psname like :p") + QLatin1String(kLikeEscape) + QStringLiteral(" order by psno"));
    q.bind(QStringLiteral(":p"), LikeContains(typed)).exec();
    QStringList found;
    while (q.next())
        found << q.value(0).toString();
    QCOMPARE(found.join(QLatin1Char(' ')), matches);

    Query prefix(QStringLiteral("select count(*) from person where psname like :p") + QLatin1String(kLikeEscape));
    prefix.bind(QStringLiteral(":p"), LikePrefix(QStringLiteral("王%"))).exec();
    QVERIFY(prefix.next());
    QCOMPARE(prefix.value(0).toInt(), 1);
}

void TestDatabase::monthRanges_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("May") << 2019 << 5 << "2019-05-01 00:00:00" << "2019-06-01 00:00:00";
    QTest::newRow("December") << 2019 << 12 << "2019-12-01 00:00:00" << "2020-01-01 00:00:00";
    QTest::newRow("leap February") << 2020 << 2 << "2020-02-01 00:00:00" << "2020-03-01 00:00:00";
}

void TestDatabase::monthRanges()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, from);
    QFETCH(QString, to);
    const MonthRange r = MonthOf(year, month);
    QCOMPARE(r.from, from);
    QCOMPARE(r.to, to);
    QVERIFY_THROWS_EXCEPTION(AppError, MonthOf(year, 13));
    QCOMPARE(DayEndText(QDate(year, month, 3)), QStringLiteral("%1-%2-03 23:59:59").arg(year).arg(month, 2, 10, QLatin1Char('0')));
}

void TestDatabase::serverConnectFailuresLeadWithTheOfficesWords_data()
{
    QTest::addColumn<QString>("libpq");
    QTest::addColumn<QString>("lead");
    QTest::newRow("wrong password") << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  password authentication failed for user \"tqsl\""
                                    << "无法连接数据库服务器：用户名或密码不对(";
    QTest::newRow("no password stored") << "connection to server at \"10.0.0.5\", port 5432 failed: fe_sendauth: no password supplied"
                                        << "无法连接数据库服务器：用户名或密码不对(";
    QTest::newRow("nothing listens") << "connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n\tIs the server running on that host and accepting TCP/IP connections?"
                                     << "无法连接数据库服务器：服务器没有运行，或地址、端口不对(";
    QTest::newRow("unknown host") << "could not translate host name \"gongzi-server\" to address: Name or service not known"
                                  << "无法连接数据库服务器：找不到这个服务器地址(";
    QTest::newRow("no answer") << "connection to server at \"10.0.0.5\", port 5432 failed: timeout expired"
                               << "无法连接数据库服务器：服务器没有应答，请检查网络(";
    QTest::newRow("no such database") << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  database \"gongzi\" does not exist"
                                      << "无法连接数据库服务器：服务器上没有这个数据库(";
    QTest::newRow("no such user") << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  role \"kuaiji\" does not exist"
                                  << "无法连接数据库服务器：服务器上没有这个用户(";
    QTest::newRow("not allowed") << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  no pg_hba.conf entry for host \"10.0.0.7\""
                                 << "无法连接数据库服务器：服务器不允许本机或这个用户连接(";
    QTest::newRow("anything else") << "SSL error: certificate verify failed" << "无法连接数据库服务器(SSL error";
}

void TestDatabase::serverConnectFailuresLeadWithTheOfficesWords()
{
    QFETCH(QString, libpq);
    QFETCH(QString, lead);
    const QString text = Db::ServerConnectFailureText(QSqlError(QStringLiteral("Unable to connect"), libpq, QSqlError::ConnectionError));
    QVERIFY2(text.startsWith(lead), qPrintable(text));
    // The driver's own words stay, on one line, for whoever helps the office.
    QVERIFY2(text.endsWith(QLatin1Char(')')) && !text.contains(QLatin1Char('\n')), qPrintable(text));
    QVERIFY2(text.contains(libpq.section(QLatin1Char('\n'), 0, 0).simplified()), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
