/*
 * Keeps the server connection settings and the password used to reach the server. Connection
 * settings pass straight through to the Workstation settings store. A saved password becomes a
 * host:port:database:user:password line in the libpq password file, replacing any line with the
 * same key. ProbeServer opens a throwaway connection to see whether the server answers and holds
 * this program's version table. A password typed for the current run is kept in a function-local
 * static, and SessionServerSettings lays it over the stored settings, so it counts only after
 * SetSessionPassword has been called.
 */
#include "services/DbConnection.h"

#include "platform/AppError.h"
#include "services/Settings.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// A field of a .pgpass line: ':' and '\' are escaped with a backslash.
QString pgPassField(const QString& value)
{
    // Backslashes are doubled before colons are escaped; in the other order, the backslash added
    // in front of each colon would itself be doubled. Example: "a:b\c" becomes "a\:b\\c".
    QString out = value;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return out;
}

QString pgPassKey(const Db::ServerSettings& s)
{
    // The key ends with the colon that comes before the password, so matching by prefix cannot
    // confuse user "ab" with a line for user "abc".
    return pgPassField(s.host) + QLatin1Char(':') + QString::number(s.port) + QLatin1Char(':') + pgPassField(s.database)
        + QLatin1Char(':') + pgPassField(s.user) + QLatin1Char(':');
}

} // namespace

TDbConnSettings LoadDbConnSettings() { return Workstation::DatabaseConnection(); }

void SaveDbConnSettings(const TDbConnSettings& settings) { Workstation::SetDatabaseConnection(settings); }

QString PgPassFilePath()
{
    // An empty PGPASSFILE is treated the same as an unset one.
    const QString set = qEnvironmentVariable("PGPASSFILE");
    return set.isEmpty() ? QDir::homePath() + QStringLiteral("/.pgpass") : set;
}

void SavePgPassword(const Db::ServerSettings& settings, const QString& password)
{
    const QString path = PgPassFilePath();
    QStringList lines;
    QFile old(path);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("无法读取密码文件 ") + QDir::toNativeSeparators(path));
        lines = QString::fromUtf8(old.readAll()).split(QLatin1Char('\n'));
        old.close();
    }
    const QString key = pgPassKey(settings);
    // Drops the old line for the same host, port, database and user. It also drops blank lines,
    // including the empty string that split leaves after the file's final newline, so blank lines
    // do not pile up.
    lines.removeIf([&](const QString& line) { return line.startsWith(key) || line.isEmpty(); });
    lines << key + pgPassField(password);
    // QSaveFile writes to a temporary file and replaces the real one only on commit, so a failed
    // write leaves the previous password file in place.
    QSaveFile file(path);
    // libpq ignores a password file that others can read.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw AppError(QStringLiteral("无法写入密码文件 ") + QDir::toNativeSeparators(path));
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!file.commit())
        throw AppError(QStringLiteral("无法写入密码文件 ") + QDir::toNativeSeparators(path));
}

TServerProbe ProbeServer(const Db::ServerSettings& settings)
{
    const QString name = QStringLiteral("tqsl_probe");
    TServerProbe probe;
    QString failure;
    {
        // The handle lives only inside this block, so no copy of it is alive when removeDatabase
        // runs below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        Db::ConfigureServerConnection(db, settings);
        if (!db.open()) {
            failure = Db::ServerConnectFailureText(db.lastError());
        } else {
            QSqlQuery q(db);
            // When the tqsl_version table is missing, version stays 0, which marks an empty
            // database. A failure is recorded only if one of the queries actually reported an
            // error.
            if (q.exec(QStringLiteral("select to_regclass('tqsl_version') is not null")) && q.next() && q.value(0).toBool()
                && q.exec(QStringLiteral("select max(version) from tqsl_version")) && q.next())
                probe.version = q.value(0).toInt();
            else if (q.lastError().isValid())
                failure = QStringLiteral("无法连接数据库服务器(") + q.lastError().databaseText().trimmed() + QLatin1Char(')');
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // The error is thrown only after the connection is removed, so the fixed probe name is free
    // for the next probe.
    if (!failure.isEmpty())
        throw AppError(failure);
    return probe;
}

namespace {
QString& sessionPassword()
{
    static QString password;
    return password;
}
} // namespace

void SetSessionPassword(const QString& password) { sessionPassword() = password; }

Db::ServerSettings SessionServerSettings()
{
    Db::ServerSettings s = LoadDbConnSettings().serverSettings;
    s.password = sessionPassword();
    return s;
}
