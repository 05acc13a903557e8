#include "platform/Database.h"

#include "platform/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

namespace Db {

QString ErrorText(const QSqlError& error)
{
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

QSqlDatabase addConnection()
{
    readOnly = false;
    if (QSqlDatabase::contains(kConnectionName)) {
        QSqlDatabase::database(kConnectionName, false).close();
        QSqlDatabase::removeDatabase(kConnectionName);
    }
    return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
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
    QSqlDatabase db = addConnection();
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

void ApplySessionSettings()
{
    if (readOnly) {
        Exec(QStringLiteral("pragma busy_timeout=5000"));
        Exec(QStringLiteral("pragma cache_size=-65536"));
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
