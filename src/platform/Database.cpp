#include "platform/Database.h"

#include "platform/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

namespace Db {

namespace {

// The engine of the connection being opened or open; errors are read by its codes.
Engine g_engine = Engine::Sqlite;
ServerSettings g_server;

// PostgreSQL reports SQLSTATE codes: the classes an office can act on get the office's words.
QString serverErrorText(const QSqlError& error)
{
    const QString state = error.nativeErrorCode();
    if (state == QLatin1String("40P01") || state == QLatin1String("55P03") || state == QLatin1String("40001"))
        return QStringLiteral("数据库正被其他用户使用，请稍后再试");
    if (state == QLatin1String("53100"))
        return QStringLiteral("数据库服务器的磁盘空间已满，数据未能保存");
    if (state == QLatin1String("25006"))
        return QStringLiteral("数据库服务器是只读的，不能保存修改");
    if (state == QLatin1String("42501"))
        return QStringLiteral("数据库用户没有所需的权限(") + error.databaseText().trimmed() + QLatin1Char(')');
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return QStringLiteral("与数据库服务器的连接已断开，请检查网络后重新启动程序");
    // The server's text is "ERROR:  message", then context lines and the code: the message is the part to show.
    QString db = error.databaseText().trimmed();
    db = db.section(QLatin1Char('\n'), 0, 0).trimmed();
    for (const char* severity : {"ERROR:", "FATAL:", "PANIC:"})
        if (db.startsWith(QLatin1String(severity)))
            db = db.mid(qsizetype(qstrlen(severity))).trimmed();
    return db.isEmpty() ? error.driverText().trimmed() : db;
}

} // namespace

QString ErrorText(const QSqlError& error)
{
    if (g_engine == Engine::Postgres)
        return serverErrorText(error);
    // The database's own failures in the office's words; SQLite's English helps nobody there.
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;
    if (numeric) {
        switch (code) {
        case 5:    // SQLITE_BUSY
        case 6:    // SQLITE_LOCKED
            return QStringLiteral("数据库正被其他用户使用，请稍后再试");
        case 13:   // SQLITE_FULL
            return QStringLiteral("磁盘空间已满，数据未能保存");
        case 8:    // SQLITE_READONLY
            return QStringLiteral("数据库文件或其所在文件夹是只读的，不能保存修改");
        case 11:   // SQLITE_CORRUPT
        case 26:   // SQLITE_NOTADB
            return QStringLiteral("数据库文件已损坏，请用“数据备份”中的“恢复”从备份恢复");
        case 10:   // SQLITE_IOERR
            return QStringLiteral("读写数据库文件出错，请检查磁盘");
        default:
            break;
        }
    }
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.driverText().trimmed() : db;
}

namespace {

// Set by OpenReadOnly for the session it opens; every other open clears it.
bool readOnly = false;

QSqlDatabase addConnection(Engine engine)
{
    readOnly = false;
    if (QSqlDatabase::contains(kConnectionName)) {
        QSqlDatabase::database(kConnectionName, false).close();
        QSqlDatabase::removeDatabase(kConnectionName);
    }
    g_engine = engine;
    return QSqlDatabase::addDatabase(engine == Engine::Postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                     kConnectionName);
}

QString quotedIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// SQLite opens lazily: reading the catalogue is what tells a database from any other file.
void probe()
{
    QSqlQuery q(Connection());
    if (!q.exec(QStringLiteral("select count(*) from sqlite_master")))
        throw AppError(ErrorText(q.lastError()));
}

void openWith(const QString& path, const QString& mode)
{
    QSqlDatabase db = addConnection(Engine::Sqlite);
    // A URI with an explicit mode keeps SQLite from creating a missing file behind our back.
    const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
        + QStringLiteral("?mode=") + mode;
    db.setDatabaseName(uri);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const QString message = ErrorText(db.lastError());
        Close();
        throw AppError(message);
    }
    try {
        probe();
    } catch (...) {
        Close();
        throw;
    }
}

void requireFile(const QFileInfo& info)
{
    if (!info.exists())
        throw AppError(QStringLiteral("数据库文件不存在：") + QDir::toNativeSeparators(info.absoluteFilePath()));
    if (!info.isFile())
        throw AppError(QStringLiteral("不是数据库文件：") + QDir::toNativeSeparators(info.absoluteFilePath()));
}

} // namespace

void Open(const QString& path)
{
    requireFile(QFileInfo(path));
    openWith(path, QStringLiteral("rw"));
}

void OpenReadOnly(const QString& path)
{
    requireFile(QFileInfo(path));
    // A WAL database is read through its -shm file, which SQLite would create (read-only, for
    // good) beside a read-only file and cannot create in a read-only folder. With neither journal
    // file present nobody has the file open for writing and it holds everything: read it as it is.
    const bool journalBeside = QFileInfo::exists(path + QStringLiteral("-wal")) || QFileInfo::exists(path + QStringLiteral("-shm"));
    openWith(path, journalBeside ? QStringLiteral("ro") : QStringLiteral("ro&immutable=1"));
    readOnly = true;
}

bool IsReadOnly() { return IsOpen() && readOnly; }

void OpenNew(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        throw AppError(QStringLiteral("数据库文件已存在：") + QDir::toNativeSeparators(info.absoluteFilePath()));
    if (!QDir().mkpath(info.absolutePath()))
        throw AppError(QStringLiteral("无法创建文件夹：") + QDir::toNativeSeparators(info.absolutePath()));
    openWith(path, QStringLiteral("rwc"));
}

ServerSettings ServerSettings::FromConnInfo(const QString& text)
{
    ServerSettings s;
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = part.left(eq);
        const QString value = part.mid(eq + 1);
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("dbname"))
            s.database = value;
        else if (key == QLatin1String("user"))
            s.user = value;
        else if (key == QLatin1String("password"))
            s.password = value;
        else if (key == QLatin1String("schema"))
            s.schema = value;
    }
    return s;
}

void ConfigureServerConnection(QSqlDatabase& db, const ServerSettings& settings)
{
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setDatabaseName(settings.database);
    db.setUserName(settings.user);
    if (!settings.password.isEmpty())
        db.setPassword(settings.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=tqsl"));
}

void OpenServer(const ServerSettings& settings)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw AppError(QStringLiteral("缺少 PostgreSQL 数据库驱动(请安装 libqt6sql6-psql)"));
    QSqlDatabase db = addConnection(Engine::Postgres);
    g_server = settings;
    ConfigureServerConnection(db, settings);
    if (!db.open()) {
        const QString reason = db.lastError().databaseText().trimmed().isEmpty() ? db.lastError().driverText().trimmed()
                                                                                 : db.lastError().databaseText().trimmed();
        Close();
        throw AppError(QStringLiteral("无法连接数据库服务器(") + reason + QLatin1Char(')'));
    }
}

Engine CurrentEngine() { return IsOpen() ? g_engine : Engine::Sqlite; }

namespace {

void applyServerSettings()
{
    // A workstation that waits longer than this for another's save is told so instead of hanging.
    Exec(QStringLiteral("set lock_timeout = '10s'"));
    Exec(QStringLiteral("set client_min_messages = warning"));
    if (!g_server.schema.isEmpty())
        Exec(QStringLiteral("set search_path to ") + quotedIdentifier(g_server.schema) + QStringLiteral(", public"));
}

} // namespace

void ApplySessionSettings()
{
    if (readOnly) {
        Exec(QStringLiteral("pragma busy_timeout=5000"));
        Exec(QStringLiteral("pragma cache_size=-65536"));
        return;
    }
    if (CurrentEngine() == Engine::Postgres) {
        applyServerSettings();
        return;
    }
    // Two workstations or a backup running beside the program need WAL; a folder where it cannot
    // work (some network shares) quietly falls back to another mode, so the answer is checked.
    QSqlQuery mode(Connection());
    if (!mode.exec(QStringLiteral("pragma journal_mode=WAL")))
        throw AppError(ErrorText(mode.lastError()));
    if (!mode.next() || mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw AppError(QStringLiteral("数据库所在的文件夹不支持预写日志(WAL)，请把数据库放在本机磁盘上"));
    mode.finish();
    Exec(QStringLiteral("pragma synchronous=FULL"));
    Exec(QStringLiteral("pragma busy_timeout=5000"));
    Exec(QStringLiteral("pragma foreign_keys=OFF"));
    // Month totals and big lists read a lot of pages; 64 MB of cache keeps them in memory.
    Exec(QStringLiteral("pragma cache_size=-65536"));
}

void CheckIntegrity()
{
    // A server checks its own pages; there is no quick check to ask it for.
    if (CurrentEngine() == Engine::Postgres)
        return;
    QSqlQuery q(Connection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("pragma quick_check")))
        throw AppError(ErrorText(q.lastError()));
    QString first;
    if (q.next())
        first = q.value(0).toString();
    if (q.lastError().isValid())
        throw AppError(ErrorText(q.lastError()));
    if (first != QLatin1String("ok"))
        throw AppError(QStringLiteral("数据库文件已损坏，请用“数据备份”中的“恢复”从备份恢复"));
}

int UserVersion()
{
    QSqlQuery q(Connection());
    q.setForwardOnly(true);
    if (CurrentEngine() == Engine::Postgres) {
        // Asked first, so that a database without our table is no error inside a transaction.
        if (!q.exec(QStringLiteral("select to_regclass('tqsl_version') is not null")))
            throw AppError(ErrorText(q.lastError()));
        if (!q.next() || !q.value(0).toBool())
            return 0;
        if (!q.exec(QStringLiteral("select max(version) from tqsl_version")))
            throw AppError(ErrorText(q.lastError()));
    } else if (!q.exec(QStringLiteral("pragma user_version"))) {
        throw AppError(ErrorText(q.lastError()));
    }
    return q.next() ? q.value(0).toInt() : 0;
}

void SetUserVersion(int version)
{
    if (CurrentEngine() == Engine::Postgres) {
        Exec(QStringLiteral("create table if not exists tqsl_version (version integer not null)"));
        Exec(QStringLiteral("delete from tqsl_version"));
        Exec(QStringLiteral("insert into tqsl_version (version) values (%1)").arg(version));
        return;
    }
    Exec(QStringLiteral("pragma user_version=%1").arg(version));
}

QStringList BeginWriteStatements()
{
    if (CurrentEngine() == Engine::Postgres)
        // One advisory lock for every write unit: saves from several workstations queue as they do
        // on one file, and a number drawn as max()+1 cannot be drawn twice. The lock is the
        // schema's, so that databases in other schemas of the same server database do not wait.
        return {QStringLiteral("begin"),
                QStringLiteral("select pg_advisory_xact_lock(1953723756, hashtext(current_schema()))")};
    return {QStringLiteral("begin immediate")};
}

QString BeginReadStatement()
{
    return CurrentEngine() == Engine::Postgres ? QStringLiteral("begin isolation level repeatable read read only")
                                               : QStringLiteral("begin");
}

void Close()
{
    if (!QSqlDatabase::contains(kConnectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnectionName);
    readOnly = false;
}

bool IsOpen()
{
    return QSqlDatabase::contains(kConnectionName) && QSqlDatabase::database(kConnectionName, false).isOpen();
}

QSqlDatabase Connection()
{
    if (!IsOpen())
        throw AppError(QStringLiteral("数据库未连接"));
    return QSqlDatabase::database(kConnectionName, false);
}

void Exec(const QString& sql)
{
    QSqlQuery q(Connection());
    if (!q.exec(sql))
        throw AppError(ErrorText(q.lastError()));
}

} // namespace Db

Query::Query(const QString& sql) : q_(Db::Connection()), sql_(sql)
{
    q_.setForwardOnly(true);
    if (!q_.prepare(sql))
        throw AppError(Db::ErrorText(q_.lastError()));
}

Query& Query::bind(const QString& placeholder, const QVariant& value)
{
    // Text columns hold '' for "nothing typed"; only a null QVariant (for example
    // QVariant(QMetaType::fromType<QString>())) stores NULL.
    if (value.typeId() == QMetaType::QString && !value.isNull() && value.toString().isNull())
        q_.bindValue(placeholder, QStringLiteral(""));
    else
        q_.bindValue(placeholder, value);
    return *this;
}

Query& Query::exec()
{
    if (!q_.exec())
        throw AppError(Db::ErrorText(q_.lastError()));
    return *this;
}

bool Query::next()
{
    if (q_.next())
        return true;
    // A read that stops on a damaged page must not pass for the end of the rows.
    if (q_.lastError().isValid())
        throw AppError(Db::ErrorText(q_.lastError()));
    return false;
}

QVariant Query::value(const QString& column) const
{
    const int index = q_.record().indexOf(column);
    if (index < 0)
        throw AppError(QStringLiteral("查询结果中没有列 ") + column);
    return q_.value(index);
}

QString Query::text(const QString& column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

int Query::toInt(const QString& column) const
{
    const QVariant v = value(column);
    return v.isNull() ? 0 : v.toInt();
}

double Query::toDouble(const QString& column) const
{
    const QVariant v = value(column);
    return v.isNull() ? 0.0 : v.toDouble();
}
