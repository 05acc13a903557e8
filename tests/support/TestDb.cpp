#include "TestDb.h"

#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "store/Schema.h"
#include "store/Session.h"

#include <QSqlRecord>
#include <QtTest>

Db::ServerSettings TestServer()
{
    Db::ServerSettings s = Db::ServerSettings::FromConnInfo(qEnvironmentVariable("TQSL_TEST_PG"));
    // A child process of a test works in its parent's schema.
    s.schema = qEnvironmentVariableIsEmpty("TQSL_TEST_SCHEMA")
        ? QStringLiteral("tqsl_test_%1").arg(QCoreApplication::applicationPid())
        : qEnvironmentVariable("TQSL_TEST_SCHEMA");
    return s;
}

namespace {

// A schema of our own, emptied: the tests of two processes never see each other's rows.
void freshServerSchema(const Db::ServerSettings& server)
{
    Db::ServerSettings admin = server;
    admin.schema.clear();
    Db::OpenServer(admin);
    Db::ApplySessionSettings();
    Db::Exec(QStringLiteral("drop schema if exists \"%1\" cascade").arg(server.schema));
    Db::Exec(QStringLiteral("create schema \"%1\"").arg(server.schema));
    Db::Close();
}

} // namespace

void ResetServerSchema() { freshServerSchema(TestServer()); }

void DropServerSchema()
{
    Db::ServerSettings admin = TestServer();
    const QString schema = admin.schema;
    admin.schema.clear();
    Db::OpenServer(admin);
    Db::ApplySessionSettings();
    Db::Exec(QStringLiteral("drop schema if exists \"%1\" cascade").arg(schema));
    Db::Close();
}

bool TestOnServer() { return !qEnvironmentVariableIsEmpty("TQSL_TEST_PG"); }

TestDb::TestDb()
{
    if (!dir_.isValid())
        qFatal("cannot create a temporary folder");
    SetAppDirOverride(dir_.path());
    if (TestOnServer()) {
        const Db::ServerSettings server = TestServer();
        freshServerSchema(server);
        Db::OpenServer(server);
        Db::ApplySessionSettings();
        Schema::CreateAll();
    } else {
        Schema::CreateDatabaseFile(dbPath());
    }
    // Run as the administrator, who holds every right; a test about rights logs in as another.
    CurrentOperNo = kSuperOperNo;
    CurrentOperName = QStringLiteral("系统管理员");
    AllowEditOthers = false;
}

TestDb::~TestDb()
{
    Db::Close();
    if (TestOnServer()) {
        try {
            DropServerSchema();
        } catch (const std::exception&) {
            Db::Close();
        }
    }
    SetAppDirOverride(QString());
    CurrentOperNo.clear();
    CurrentOperName.clear();
    AllowEditOthers = false;
}

QString TestDb::dbPath() const { return dir_.path() + QStringLiteral("/data/tqsl.db"); }

QString RowText(const QString& sql, const QString& separator)
{
    Query q(sql);
    q.exec();
    if (!q.next())
        return QStringLiteral("(none)");
    QStringList cells;
    for (int i = 0; i < q.raw().record().count(); ++i) {
        const QVariant v = q.value(i);
        const int type = v.typeId();
        if (v.isNull())
            cells << QString();
        else if (type == QMetaType::Double || type == QMetaType::Float)
            cells << QString::number(v.toDouble(), 'g', 15);
        else
            cells << v.toString();
    }
    return cells.join(separator);
}

QString RowOrder() { return Db::IsServer() ? QStringLiteral("ctid") : QStringLiteral("rowid"); }

void FailWrites(const QString& name, const QString& timing, const QString& table, const QString& condition,
                const QString& message)
{
    if (!Db::IsServer()) {
        Db::Exec(QStringLiteral("create trigger %1 %2 on %3 %4 begin select raise(abort, '%5'); end")
                     .arg(name, timing, table, condition.isEmpty() ? QString() : QStringLiteral("when ") + condition,
                          message));
        return;
    }
    const bool always = condition.isEmpty() || condition == QLatin1String("1");
    Db::Exec(QStringLiteral("create function %1() returns trigger language plpgsql as $f$ begin "
                            "if %2 then raise exception '%3'; end if; "
                            "if tg_op = 'DELETE' then return old; end if; return new; end $f$")
                 .arg(name, always ? QStringLiteral("true") : condition, message));
    Db::Exec(QStringLiteral("create trigger %1 %2 on %3 for each row execute function %1()").arg(name, timing, table));
}

void DropFailWrites(const QString& name, const QString& table)
{
    if (!Db::IsServer()) {
        Db::Exec(QStringLiteral("drop trigger ") + name);
        return;
    }
    Db::Exec(QStringLiteral("drop trigger %1 on %2").arg(name, table));
    Db::Exec(QStringLiteral("drop function %1()").arg(name));
}

QSqlDatabase OpenOtherCopy(const TestDb& db, const QString& connectionName)
{
    if (!TestOnServer()) {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        other.setDatabaseName(db.dbPath());
        other.open();
        return other;
    }
    const Db::ServerSettings s = TestServer();
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    Db::ConfigureServerConnection(other, s);
    if (other.open())
        QSqlQuery(other).exec(QStringLiteral("set search_path to \"%1\", public").arg(s.schema));
    return other;
}

bool BeginWriteOn(QSqlDatabase& other)
{
    QSqlQuery q(other);
    for (const QString& statement : Db::BeginWriteStatements())
        if (!q.exec(statement))
            return false;
    return true;
}

void GrantMenu(const QString& operno, int menuid)
{
    Query q(QStringLiteral("insert into rolelist (operno, menuid) values (:operno, :menuid)"));
    q.bind(QStringLiteral(":operno"), operno).bind(QStringLiteral(":menuid"), menuid).exec();
}

void GrantFunc(const QString& operno, int menuid, int funcid)
{
    Query q(QStringLiteral("insert into rolelist2 (operno, menuid, funcid) values (:operno, :menuid, :funcid)"));
    q.bind(QStringLiteral(":operno"), operno).bind(QStringLiteral(":menuid"), menuid).bind(QStringLiteral(":funcid"), funcid);
    q.exec();
}
