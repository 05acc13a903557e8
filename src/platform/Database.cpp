#include "platform/Database.h"

#include "platform/AppError.h"
#include "platform/PrivateFiles.h"
#include "platform/StatementCache.h"
#include "platform/Transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLibrary>
#include <QSet>
#include <QSqlDriver>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace Db {

QString DamagedText() { return QStringLiteral("数据库文件已损坏，请用“数据备份”中的“恢复”从备份恢复"); }

QString ConnectionLostText() { return QStringLiteral("与数据库服务器的连接已断开，请检查网络和服务器后再试"); }

namespace {

// The engine of the connection being opened or open; errors are read by its codes.
Engine g_engine = Engine::Sqlite;
ServerSettings g_server;
// A server session was made; once its connection drops, the next action connects again.
bool g_serverSession = false;
bool g_connectionLost = false;
QElapsedTimer g_lastReconnect;
// Within one action (a save, a list load) every statement hears the answer of one try.
constexpr qint64 kReconnectPauseMs = 3000;

// libpq reports a dropped connection without a SQLSTATE when the socket is gone.
bool connectionGone(const QSqlError& error)
{
    const QString state = error.nativeErrorCode();
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return true;
    const QString text = error.databaseText() + error.driverText();
    for (const char* sign : {"server closed the connection", "no connection to the server", "terminating connection",
                             "connection to server was lost"})
        if (text.contains(QLatin1String(sign)))
            return true;
    return QSqlDatabase::contains(kConnectionName) && !QSqlDatabase::database(kConnectionName, false).isOpen();
}

// PostgreSQL reports SQLSTATE codes: the classes an office can act on get the office's words.
QString serverErrorText(const QSqlError& error)
{
    Statements::ServerStatementFailed();
    const QString state = error.nativeErrorCode();
    if (state == QLatin1String("40P01") || state == QLatin1String("55P03") || state == QLatin1String("40001"))
        return QStringLiteral("数据库正被其他用户使用，请稍后再试");
    if (state == QLatin1String("53100"))
        return QStringLiteral("数据库服务器的磁盘空间已满，数据未能保存");
    if (state == QLatin1String("25006"))
        return QStringLiteral("数据库服务器是只读的，不能保存修改");
    if (state == QLatin1String("42501"))
        return QStringLiteral("数据库用户没有所需的权限(") + error.databaseText().trimmed() + QLatin1Char(')');
    if (g_serverSession && connectionGone(error)) {
        g_connectionLost = true;
        Statements::ServerConnectionLost();
        return ConnectionLostText();
    }
    // The server's text is "ERROR:  message", then context lines and the code: the message is the part to show.
    QString db = error.databaseText().trimmed();
    db = db.section(QLatin1Char('\n'), 0, 0).trimmed();
    for (const char* severity : {"ERROR:", "FATAL:", "PANIC:"})
        if (db.startsWith(QLatin1String(severity)))
            db = db.mid(qsizetype(qstrlen(severity))).trimmed();
    return db.isEmpty() ? error.driverText().trimmed() : db;
}

bool damagedCode(const QSqlError& error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;
    return g_engine == Engine::Sqlite && numeric && (code == 11 || code == 26);   // SQLITE_CORRUPT, SQLITE_NOTADB
}

} // namespace

// A driver's failure as the exception the user reads; a damaged file as DamagedDatabase.
[[noreturn]] static void throwError(const QSqlError& error)
{
    if (damagedCode(error))
        throw DamagedDatabase(DamagedText());
    throw AppError(ErrorText(error));
}

namespace {

int sqliteCode(const QSqlError& error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;
    return numeric ? code : -1;
}

// The database's own failures in the office's words; SQLite's English helps nobody there. Touches
// no session state, so a worker's connection may use it too.
QString sqliteErrorText(const QSqlError& error)
{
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
            return DamagedText();
        case 10:   // SQLITE_IOERR
            return QStringLiteral("读写数据库文件出错，请检查磁盘");
        default:
            break;
        }
    }
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.driverText().trimmed() : db;
}

} // namespace

QString ErrorText(const QSqlError& error)
{
    return g_engine == Engine::Postgres ? serverErrorText(error) : sqliteErrorText(error);
}

namespace {

// Set by OpenReadOnly for the session it opens; every other open clears it.
bool readOnly = false;

// Ends the session connection and the statements kept on it. The file's are finalized before the
// file closes; a server's are dropped after their driver has gone, so that freeing them asks
// nothing of the server (they end with its session anyway).
void closeSession()
{
    Statements::SetServerSession(false);
    if (!QSqlDatabase::contains(kConnectionName)) {
        Statements::DropAll();
        return;
    }
    if (g_engine == Engine::Sqlite)
        Statements::DropAll();
    {
        QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnectionName);
    Statements::DropAll();
}

QSqlDatabase addConnection(Engine engine)
{
    readOnly = false;
    g_serverSession = false;
    g_connectionLost = false;
    closeSession();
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
        throwError(q.lastError());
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
        const QSqlError error = db.lastError();
        Close();
        throwError(error);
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
    if (!MakePrivateFolder(info.absolutePath()))
        throw AppError(QStringLiteral("无法创建文件夹：") + QDir::toNativeSeparators(info.absolutePath()));
    // An empty file is an empty database. Made here, it is the owner's alone from the start, and
    // SQLite gives its journal files the same mode.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw AppError((QFileInfo::exists(path) ? QStringLiteral("数据库文件已存在：") : QStringLiteral("无法写入 "))
                       + QDir::toNativeSeparators(info.absoluteFilePath()));
    const bool own = file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.close();
    if (!own) {
        QFile::remove(path);
        throw AppError(QStringLiteral("无法写入 ") + QDir::toNativeSeparators(info.absoluteFilePath()));
    }
    openWith(path, QStringLiteral("rw"));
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

QString ServerConnectFailureText(const QSqlError& error)
{
    QString detail = error.databaseText().trimmed();
    if (detail.isEmpty())
        detail = error.driverText().trimmed();
    detail = detail.simplified();
    const auto has = [&](const char* sign) { return detail.contains(QLatin1String(sign), Qt::CaseInsensitive); };
    QString why;
    if (has("password authentication failed") || has("no password supplied") || has("authentication failed"))
        why = QStringLiteral("用户名或密码不对");
    else if (has("connection refused"))
        why = QStringLiteral("服务器没有运行，或地址、端口不对");
    else if (has("could not translate host name") || has("name or service not known")
             || has("temporary failure in name resolution"))
        why = QStringLiteral("找不到这个服务器地址");
    else if (has("timeout expired") || has("timed out") || has("no route to host") || has("network is unreachable"))
        why = QStringLiteral("服务器没有应答，请检查网络");
    else if (has("database") && has("does not exist"))
        why = QStringLiteral("服务器上没有这个数据库");
    else if (has("role") && has("does not exist"))
        why = QStringLiteral("服务器上没有这个用户");
    else if (has("no pg_hba.conf entry") || has("permission denied"))
        why = QStringLiteral("服务器不允许本机或这个用户连接");
    else if (has("too many connections") || has("the database system is starting up") || has("shutting down"))
        why = QStringLiteral("服务器暂时不接受连接，请稍后再试");
    QString text = QStringLiteral("无法连接数据库服务器");
    if (!why.isEmpty())
        text += QStringLiteral("：") + why;
    return detail.isEmpty() ? text : text + QLatin1Char('(') + detail + QLatin1Char(')');
}

void OpenServer(const ServerSettings& settings)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw AppError(QStringLiteral("缺少 PostgreSQL 数据库驱动(请安装 libqt6sql6-psql)"));
    QSqlDatabase db = addConnection(Engine::Postgres);
    g_server = settings;
    ConfigureServerConnection(db, settings);
    if (!db.open()) {
        const QString message = ServerConnectFailureText(db.lastError());
        Close();
        throw AppError(message);
    }
    Statements::SetServerSession(true);
    g_serverSession = true;
    g_connectionLost = false;
    g_lastReconnect.invalidate();
}

// A server session whose connection dropped is still a server session: its statements stay its own.
Engine CurrentEngine() { return QSqlDatabase::contains(kConnectionName) ? g_engine : Engine::Sqlite; }

namespace {

// int sqlite3_busy_handler(sqlite3*, int (*)(void*, int), void*), found as sqlite3_interrupt is
// below: from the library Qt's driver has loaded.
using BusyHandlerFn = int (*)(void*, int (*)(void*, int), void*);

BusyHandlerFn busyHandlerFunction()
{
    static const BusyHandlerFn fn = [] {
        QLibrary library(QStringLiteral("sqlite3"), 0);
        return reinterpret_cast<BusyHandlerFn>(library.resolve("sqlite3_busy_handler"));
    }();
    return fn;
}

constexpr qint64 kBusyWaitMs = 5000;

// Tries again every half millisecond for up to kBusyWaitMs. SQLite's own wait tries at growing
// steps of up to 100 ms; a desk saving one record after another frees the write lock only for a
// moment between its saves, which those steps keep missing until the wait runs out and the other
// desk is told the database is busy.
int waitBriefly(void*, int count)
{
    thread_local QElapsedTimer waited;
    if (count == 0)
        waited.start();
    if (waited.elapsed() >= kBusyWaitMs)
        return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    return 1;
}

void waitBrieflyWhenBusy()
{
    const QVariant handle = Connection().driver()->handle();
    if (!busyHandlerFunction() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;   // SQLite's own wait, set by busy_timeout, stays
    busyHandlerFunction()(*static_cast<void* const*>(handle.constData()), &waitBriefly, nullptr);
}

void applyServerSettings()
{
    // A workstation that waits longer than this for another's save is told so instead of hanging.
    Exec(QStringLiteral("set lock_timeout = '10s'"));
    Exec(QStringLiteral("set client_min_messages = warning"));
    // Statements are kept prepared for the session: each run is still planned for its own values,
    // as when every statement was prepared anew (a plan for any value can be far worse for some).
    QSqlQuery planning(Connection());
    if (!planning.exec(QStringLiteral("select set_config('plan_cache_mode', 'force_custom_plan', false) "
                                      "where current_setting('server_version_num')::integer >= 120000")))
        throwError(planning.lastError());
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
        throwError(mode.lastError());
    if (!mode.next() || mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw AppError(QStringLiteral("数据库所在的文件夹不支持预写日志(WAL)，请把数据库放在本机磁盘上"));
    mode.finish();
    Exec(QStringLiteral("pragma synchronous=FULL"));
    Exec(QStringLiteral("pragma busy_timeout=5000"));
    waitBrieflyWhenBusy();
    Exec(QStringLiteral("pragma foreign_keys=OFF"));
    // Month totals and big lists read a lot of pages; 64 MB of cache keeps them in memory.
    Exec(QStringLiteral("pragma cache_size=-65536"));
}

QStringList IntegrityFaults(bool full)
{
    // A server checks its own pages; there is no such check to ask it for.
    if (CurrentEngine() == Engine::Postgres)
        return {};
    QSqlQuery q(Connection());
    q.setForwardOnly(true);
    QStringList faults;
    if (q.exec(full ? QStringLiteral("pragma integrity_check") : QStringLiteral("pragma quick_check"))) {
        while (q.next())
            faults << q.value(0).toString();
        if (!q.lastError().isValid())
            return faults == QStringList{QStringLiteral("ok")} ? QStringList() : faults;
    }
    if (damagedCode(q.lastError()))
        return {ErrorText(q.lastError())};
    throwError(q.lastError());
}

void CheckIntegrity()
{
    if (!IntegrityFaults().isEmpty())
        throw DamagedDatabase(DamagedText());
}

void CheckTables(const QStringList& tables)
{
    if (CurrentEngine() == Engine::Postgres)
        return;
    // The catalogue first: a table name it does not know would make the check of that table fail
    // as "no such table" rather than as damage.
    QStringList checked{QStringLiteral("sqlite_schema")};
    {
        QSqlQuery q(Connection());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select name from sqlite_schema where type = 'table'")))
            throwError(q.lastError());
        QSet<QString> known;
        while (q.next())
            known.insert(q.value(0).toString().toLower());
        if (q.lastError().isValid())
            throwError(q.lastError());
        for (const QString& table : tables)
            if (known.contains(table.toLower()))
                checked << table;
    }
    for (const QString& table : checked) {
        QSqlQuery q(Connection());
        q.setForwardOnly(true);
        // Names come from the program's own list and the catalogue, never from input.
        if (!q.exec(QStringLiteral("pragma quick_check(") + quotedIdentifier(table) + QLatin1Char(')')))
            throwError(q.lastError());
        QStringList faults;
        while (q.next())
            faults << q.value(0).toString();
        if (q.lastError().isValid())
            throwError(q.lastError());
        if (faults != QStringList{QStringLiteral("ok")})
            throw DamagedDatabase(DamagedText());
    }
}

namespace {

// void sqlite3_interrupt(sqlite3*); the handle is kept as the driver hands it over.
using InterruptFn = void (*)(void*);

// sqlite3_interrupt of the library Qt's driver has loaded (the same instance: the same soname),
// found at run time so that building needs no SQLite headers. Null when it cannot be found; a
// cancelled check then ends when its statement does.
InterruptFn interruptFunction()
{
    static const InterruptFn fn = [] {
        QLibrary library(QStringLiteral("sqlite3"), 0);
        return reinterpret_cast<InterruptFn>(library.resolve("sqlite3_interrupt"));
    }();
    return fn;
}

} // namespace

struct FileCheck::State {
    std::mutex lock;
    void* handle = nullptr;   // the check connection's sqlite3*, while its statement may run
    std::atomic<bool> cancelled{false};
};

FileCheck::FileCheck(const QString& path)
    : path_(QFileInfo(path).absoluteFilePath()),
      connection_(QStringLiteral("tqsl-check-%1").arg(quintptr(this), 0, 16)),
      state_(std::make_unique<State>())
{
    // A session opened for looking reads a file nobody writes as it is (see OpenReadOnly); its
    // check must, too, since no -shm can be made beside it.
    immutable_ = IsReadOnly() && !QFileInfo::exists(path_ + QStringLiteral("-wal"))
        && !QFileInfo::exists(path_ + QStringLiteral("-shm"));
}

FileCheck::~FileCheck() = default;

void FileCheck::cancel()
{
    const std::lock_guard<std::mutex> guard(state_->lock);
    state_->cancelled = true;
    if (state_->handle && interruptFunction())
        interruptFunction()(state_->handle);
}

bool FileCheck::cancelled() const { return state_->cancelled; }

QStringList FileCheck::run()
{
    if (state_->cancelled)
        return {};
    QStringList faults;
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        // Read-only, and never created: the session's writer keeps the journal; this connection
        // reads the same committed state it would.
        db.setDatabaseName(QUrl::fromLocalFile(path_).toString(QUrl::FullyEncoded)
                           + (immutable_ ? QStringLiteral("?mode=ro&immutable=1") : QStringLiteral("?mode=ro")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            failure = sqliteErrorText(db.lastError());
        } else {
            {
                interruptFunction();   // resolved before it is needed from another thread
                const QVariant handle = db.driver()->handle();
                const std::lock_guard<std::mutex> guard(state_->lock);
                if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
                    state_->handle = *static_cast<void* const*>(handle.constData());
            }
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!state_->cancelled && q.exec(QStringLiteral("pragma quick_check"))) {
                while (q.next())
                    faults << q.value(0).toString();
            }
            const QSqlError error = q.lastError();
            {
                const std::lock_guard<std::mutex> guard(state_->lock);
                state_->handle = nullptr;
            }
            if (state_->cancelled)
                faults.clear();
            else if (error.isValid()) {
                const int code = sqliteCode(error);
                // A read that stops on a broken page is a finding like any listed one.
                if (code == 11 || code == 26)
                    faults = QStringList{sqliteErrorText(error)};
                else
                    failure = sqliteErrorText(error);
            } else if (faults == QStringList{QStringLiteral("ok")})
                faults.clear();
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
    if (!failure.isEmpty())
        throw AppError(failure);
    return faults;
}

int UserVersion()
{
    QSqlQuery q(Connection());
    q.setForwardOnly(true);
    if (CurrentEngine() == Engine::Postgres) {
        // Asked first, so that a database without our table is no error inside a transaction.
        if (!q.exec(QStringLiteral("select to_regclass('tqsl_version') is not null")))
            throwError(q.lastError());
        if (!q.next() || !q.value(0).toBool())
            return 0;
        if (!q.exec(QStringLiteral("select max(version) from tqsl_version")))
            throwError(q.lastError());
    } else if (!q.exec(QStringLiteral("pragma user_version"))) {
        throwError(q.lastError());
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
    g_serverSession = false;
    g_connectionLost = false;
    const bool open = QSqlDatabase::contains(kConnectionName);
    closeSession();
    if (open)
        readOnly = false;
}

bool IsOpen()
{
    return QSqlDatabase::contains(kConnectionName) && QSqlDatabase::database(kConnectionName, false).isOpen();
}

bool ConnectionLost()
{
    return g_serverSession && (g_connectionLost || !IsOpen());
}

namespace {

// The server session's connection, made again after it dropped. A save that was under way when
// it dropped was rolled back by the server; inside a write unit nothing is tried, so that unit
// ends with the message instead of going on in a new session. The connection is made anew, with
// the same settings, under a new driver: the statements kept for the session that dropped go with
// the old one, and freeing them asks nothing of the new session.
void reconnect()
{
    if (Transaction::active() || (g_lastReconnect.isValid() && g_lastReconnect.elapsed() < kReconnectPauseMs))
        throw AppError(ConnectionLostText());
    g_lastReconnect.start();
    const QString spare = QStringLiteral("tqsl-reconnect");
    QSqlDatabase::cloneDatabase(kConnectionName, spare);
    closeSession();
    QSqlDatabase::cloneDatabase(spare, kConnectionName);
    QSqlDatabase::removeDatabase(spare);
    QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
    if (!db.open())
        throw AppError(ConnectionLostText());
    Statements::SetServerSession(true);
    g_connectionLost = false;
    try {
        applyServerSettings();
    } catch (const AppError&) {
        Statements::SetServerSession(false);
        db.close();
        throw AppError(ConnectionLostText());
    }
    g_lastReconnect.invalidate();
}

} // namespace

QSqlDatabase Connection()
{
    if (!QSqlDatabase::contains(kConnectionName))
        throw AppError(QStringLiteral("数据库未连接"));
    if (g_engine == Engine::Postgres && g_serverSession
        && (g_connectionLost || !QSqlDatabase::database(kConnectionName, false).isOpen()))
        reconnect();
    QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
    if (!db.isOpen())
        throw AppError(QStringLiteral("数据库未连接"));
    return db;
}

namespace {

// What a transaction-control statement does to the server session's unit; nothing for the rest.
std::optional<Statements::UnitStep> unitStep(const QString& sql)
{
    const auto starts = [&](const char* word) { return sql.startsWith(QLatin1String(word), Qt::CaseInsensitive); };
    if (starts("begin"))
        return Statements::UnitStep::Begin;
    if (starts("rollback to"))
        return Statements::UnitStep::Restored;
    if (starts("commit") || starts("rollback"))
        return Statements::UnitStep::End;
    return std::nullopt;
}

} // namespace

void Exec(const QString& sql)
{
    QSqlDatabase db = Connection();
    // Kept statements were prepared against the schema as it was.
    if (Statements::ChangesSchema(sql))
        Statements::DropAll();
    QSqlQuery q(db);
    if (!q.exec(sql))
        throwError(q.lastError());
    if (g_engine == Engine::Postgres)
        if (const auto step = unitStep(sql))
            Statements::ServerUnit(*step);
}

} // namespace Db

namespace {

struct KeptQuery : Db::Statements::Kept {
    explicit KeptQuery(const QSqlDatabase& db) : query(db) {}
    QSqlQuery query;
    std::vector<QString> named;   // placeholders bound through Query::bind
};

} // namespace

Query::Query(const QString& sql) : sql_(sql)
{
    // First the connection: connecting again drops what was kept for the old one.
    const QSqlDatabase db = Db::Connection();
    generation_ = Db::Statements::Generation();
    kept_ = Db::Statements::Take(Db::Statements::Kind::Driver, sql);
    if (!kept_) {
        auto fresh = std::make_unique<KeptQuery>(db);
        fresh->query.setForwardOnly(true);
        if (!fresh->query.prepare(sql)) {
            const QSqlError error = fresh->query.lastError();
            Db::Statements::Release(std::move(fresh));
            Db::throwError(error);
        }
        kept_ = std::move(fresh);
    }
    q_ = &static_cast<KeptQuery&>(*kept_).query;
}

Query::~Query()
{
    // A statement whose run failed may be what failed (a plan the schema has outgrown): not kept.
    const bool failed = q_->lastError().isValid();
    // Lets go of its rows (and on the file of its read snapshot) before it is kept.
    q_->finish();
    if (failed) {
        Db::Statements::Release(std::move(kept_));
        return;
    }
    // The next user starts as with a new statement: what it does not bind is NULL. Values go in by
    // name here (binding by position would turn the statement's names into numbers), and the
    // callers of raw() bind every value of their statements each time.
    auto& kept = static_cast<KeptQuery&>(*kept_);
    for (const QString& name : kept.named)
        q_->bindValue(name, QVariant());
    kept.named.clear();
    Db::Statements::Give(Db::Statements::Kind::Driver, sql_, std::move(kept_), generation_);
}

Query& Query::bind(const QString& placeholder, const QVariant& value)
{
    // Text columns hold '' for "nothing typed"; only a null QVariant (for example
    // QVariant(QMetaType::fromType<QString>())) stores NULL.
    static_cast<KeptQuery&>(*kept_).named.push_back(placeholder);
    if (value.typeId() == QMetaType::QString && !value.isNull() && value.toString().isNull())
        q_->bindValue(placeholder, QStringLiteral(""));
    else
        q_->bindValue(placeholder, value);
    return *this;
}

Query& Query::exec()
{
    if (!q_->exec())
        Db::throwError(q_->lastError());
    return *this;
}

bool Query::next()
{
    if (q_->next())
        return true;
    // A read that stops on a damaged page must not pass for the end of the rows.
    if (q_->lastError().isValid())
        Db::throwError(q_->lastError());
    return false;
}

QVariant Query::value(const QString& column) const
{
    const int index = q_->record().indexOf(column);
    if (index < 0)
        throw AppError(QStringLiteral("查询结果中没有列 ") + column);
    return q_->value(index);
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
