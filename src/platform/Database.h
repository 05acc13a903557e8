#pragma once

#include "platform/AppError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// The one database connection of the run. Services run their statements through Query on it.
namespace Db {

inline constexpr const char* kConnectionName = "tqsl";

// The file beside the program (one machine) or a PostgreSQL server (several workstations).
enum class Engine { Sqlite, Postgres };

// The file is damaged (a broken page, or no database where one should be): restoring from a
// backup is the cure, which the start offers on this failure.
class DamagedDatabase : public AppError {
public:
    using AppError::AppError;
};

// What the user reads when a damaged file is found.
QString DamagedText();
// What the user reads when the server connection is gone and cannot be made again.
QString ConnectionLostText();

struct ServerSettings {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    // Empty: libpq looks in the user's password file (~/.pgpass). Never written to config.ini.
    QString password;
    // Tests run each process in a schema of its own; empty for the database's default schema.
    QString schema;

    // "host=… port=… dbname=… user=… schema=…" (libpq's key=value form, plus schema).
    static ServerSettings FromConnInfo(const QString& text);
};

// Opens an existing SQLite file read-write; never creates one. Throws AppError with a message
// the user can read when the file is missing, unreadable or not a database.
void Open(const QString& path);

// Opens an existing file for reading only, for a file, folder or disk that cannot be written: no
// statement can change it, and nothing is created beside it. Throws as Open does.
void OpenReadOnly(const QString& path);
// True while the session was opened by OpenReadOnly.
bool IsReadOnly();

// Creates a new, empty database file (the folder is made when missing). Throws when it exists.
void OpenNew(const QString& path);

// A QPSQL connection's address, database, user, password (when one is given) and options.
void ConfigureServerConnection(QSqlDatabase& db, const ServerSettings& settings);

// Connects to a PostgreSQL server. Throws AppError with the server's reason on failure.
void OpenServer(const ServerSettings& settings);
// Why a server connection could not be made, in the office's words with the driver's in parentheses.
QString ServerConnectFailureText(const QSqlError& error);

// The engine of the open connection (Sqlite when none is open).
Engine CurrentEngine();
inline bool IsServer() { return CurrentEngine() == Engine::Postgres; }

// The settings every session runs with: WAL journal, full sync, busy timeout, no foreign keys.
// Throws when the folder cannot hold a WAL journal; a read-only session writes no journal and keeps
// the file's own mode.
void ApplySessionSettings();

// SQLite: PRAGMA quick_check of the whole file (backups, the crash tool, a start long after the last
// clean check); throws DamagedDatabase, whose message points to restore, when the file is damaged.
void CheckIntegrity();
// SQLite: the check every start makes, which costs the same for any number of records kept: the
// catalogue reads and the named tables (the small ones the login and the main window read) pass
// SQLite's check with their indexes. Throws DamagedDatabase as CheckIntegrity does. Nothing on a server.
void CheckTables(const QStringList& tables);
// The findings of SQLite's own check of the open file, empty when it is whole: quick_check, or with
// full set integrity_check, which also compares every index with its table. A read that stops on a
// damaged page is a finding; any other failure (a busy file) throws AppError. Empty on a server.
QStringList IntegrityFaults(bool full = false);

// The whole-file check of a database file on a read-only connection of its own, made, used and
// closed in the thread that calls run() (a worker's), so the session goes on working meanwhile.
class FileCheck {
public:
    explicit FileCheck(const QString& path);
    ~FileCheck();
    FileCheck(const FileCheck&) = delete;
    FileCheck& operator=(const FileCheck&) = delete;

    // The findings of PRAGMA quick_check, empty when the file is whole (or the check was
    // cancelled: see cancelled()). A file that cannot be opened or read for another reason than
    // damage throws AppError.
    QStringList run();
    // From any thread: a running check stops soon, one not yet started does not start.
    void cancel();
    bool cancelled() const;

private:
    QString path_;
    QString connection_;
    bool immutable_ = false;
    struct State;
    std::unique_ptr<State> state_;
};

// The schema version stamped into the database (0 when none).
int UserVersion();
void SetUserVersion(int version);

// The statement that starts a write unit: one writer at a time on either engine, so numbers drawn
// as max()+1 inside it stay unique.
QStringList BeginWriteStatements();
// A read unit: one consistent view of the data, no write lock.
QString BeginReadStatement();

void Close();
bool IsOpen();
// True while a server session's connection is down (until the next statement connects again).
bool ConnectionLost();
// The open connection. A server connection that dropped is made again, at most once every few
// seconds and never inside a write unit; when that fails ConnectionLostText() is thrown, each time.
// Without a session at all it throws "数据库未连接".
QSqlDatabase Connection();

// Runs a statement that takes no values (DDL, pragmas). Throws AppError on failure.
void Exec(const QString& sql);

// The user-facing text of a driver error.
QString ErrorText(const class QSqlError& error);

} // namespace Db

namespace Db::Statements {
class Kept;
}

// A prepared statement on the session connection. Every value goes in through bind().
// Failures throw AppError carrying the driver's message. The statement is prepared once per
// connection: it comes from the session's kept statements (platform/StatementCache.h) and goes
// back there, reset and without values, when the Query ends; one whose last run failed is freed.
class Query {
public:
    explicit Query(const QString& sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(const QString& placeholder, const QVariant& value);
    Query& exec();
    // False at the end of the rows; a read error on the way throws, never ends the list early.
    bool next();

    QVariant value(int column) const { return q_->value(column); }
    QVariant value(const QString& column) const;
    // NULL reads as empty text or zero, as every status, amount and factor should.
    QString text(const QString& column) const;
    int toInt(const QString& column) const;
    double toDouble(const QString& column) const;

    int numRowsAffected() const { return q_->numRowsAffected(); }
    QVariant lastInsertId() const { return q_->lastInsertId(); }
    QSqlQuery& raw() { return *q_; }

private:
    std::unique_ptr<Db::Statements::Kept> kept_;
    QSqlQuery* q_ = nullptr;
    QString sql_;
    quint64 generation_ = 0;
};
