#include "services/Backup.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/ConfigFile.h"
#include "platform/Database.h"
#include "platform/PrivateFiles.h"
#include "platform/Transaction.h"
#include "services/BackupArchive.h"
#include "services/GzColumns.h"
#include "services/Rights.h"
#include "store/JjTotals.h"
#include "store/OperationLog.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <signal.h>
#include <sys/stat.h>

namespace {

const QString kEntry = QStringLiteral("tqsl.db");
const QString kPrefix = QStringLiteral("zt001");
const QString kNameTime = QStringLiteral("yyyyMMdd_HHmmss");
const QString kAttached = QStringLiteral("bazsrc");
const QString kDamagedSuffix = QStringLiteral("-damaged");
// A work folder untouched this long belongs to a backup that will never finish.
const qint64 kStaleWorkSeconds = 3600;

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString openDatabaseFile()
{
    Query q(QStringLiteral("select file from pragma_database_list where name = 'main'"));
    q.exec();
    if (!q.next() || q.text(QStringLiteral("file")).isEmpty())
        throw AppError(QStringLiteral("数据库未连接"));
    return q.text(QStringLiteral("file"));
}

QString makeFolder(const QString& folder)
{
    const QString path = QFileInfo(folder).absoluteFilePath();
    if (!MakePrivateFolder(path))
        throw AppError(QStringLiteral("无法创建备份文件夹：") + native(path));
    return path;
}

// The work folder's name says which process on which machine made it: ".zt001-work-HOST-PID-…".
QString thisHost()
{
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_]"));
    return QSysInfo::machineHostName().replace(other, QStringLiteral("_"));
}

bool processAlive(qint64 pid) { return ::kill(pid_t(pid), 0) == 0 || errno == EPERM; }

QDateTime lastTouched(const QString& folder)
{
    QDateTime latest = QFileInfo(folder).lastModified();
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        latest = std::max(latest, entry.lastModified());
        if (entry.isDir())
            latest = std::max(latest, lastTouched(entry.absoluteFilePath()));
    }
    return latest;
}

// A backup or restore killed on its way leaves its work folder (a whole database copy) behind:
// such folders are cleared when the next one starts. A folder is stale when its process on this
// machine is gone, or when nobody touched it for an hour (another machine's, or one made before
// the names said who made them).
void clearStaleWorkFolders(const QString& folder)
{
    static const QRegularExpression owned(QStringLiteral("^\\.zt001-work-([A-Za-z0-9_]*)-(\\d+)-"));
    const QDateTime now = QDateTime::currentDateTime();
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral(".zt001-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = dir.filePath(name);
        const QRegularExpressionMatch m = owned.match(name);
        const bool gone = m.hasMatch() && m.captured(1) == thisHost() && !processAlive(m.captured(2).toLongLong());
        if (gone || lastTouched(path).secsTo(now) > kStaleWorkSeconds)
            QDir(path).removeRecursively();
    }
}

// Work files live in the backup folder, so the finished archive is renamed on the same disk.
std::unique_ptr<QTemporaryDir> workFolder(const QString& folder)
{
    clearStaleWorkFolders(folder);
    auto dir = std::make_unique<QTemporaryDir>(QStringLiteral("%1/.%2-work-%3-%4-XXXXXX")
                                                   .arg(folder, kPrefix, thisHost())
                                                   .arg(QCoreApplication::applicationPid()));
    if (!dir->isValid())
        throw AppError(QStringLiteral("无法在备份文件夹中写入：") + native(folder));
    return dir;
}

// A connection of its own to a file that is not the session's, closed and removed on leaving.
class SideConnection {
public:
    explicit SideConnection(const QString& path)
        : name_(QStringLiteral("tqsl_check_%1").arg(++counter_))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        if (!db.open())
            throw AppError(QStringLiteral("备份中的数据库无法打开(%1)").arg(Db::ErrorText(db.lastError())));
    }
    ~SideConnection()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    SideConnection(const SideConnection&) = delete;
    SideConnection& operator=(const SideConnection&) = delete;

    // The first column of every row; throws with the driver's words on failure.
    QStringList column(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        if (!q.exec(sql))
            throw AppError(QStringLiteral("备份中的数据库已损坏(%1)").arg(Db::ErrorText(q.lastError())));
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        if (q.lastError().isValid())
            throw AppError(QStringLiteral("备份中的数据库已损坏(%1)").arg(Db::ErrorText(q.lastError())));
        return values;
    }

private:
    static inline std::atomic<int> counter_ = 0;
    QString name_;
};

// The database of an archive, once extracted: whole, of this program, at a version it can use.
void checkDatabase(const QString& path)
{
    SideConnection db(path);
    const QStringList integrity = db.column(QStringLiteral("pragma integrity_check"));
    if (integrity != QStringList{QStringLiteral("ok")})
        throw AppError(QStringLiteral("备份中的数据库未通过完整性检查(%1)").arg(integrity.mid(0, 3).join(QStringLiteral("；"))));
    const int version = db.column(QStringLiteral("pragma user_version")).value(0).toInt();
    const QStringList tables = db.column(QStringLiteral("select name from sqlite_master where type = 'table'"));
    for (const char* needed : {"params", "operator", "menus", "modules", "codes"})
        if (version < 1 || !tables.contains(QLatin1String(needed)))
            throw AppError(QStringLiteral("不是本系统的备份文件"));
    if (version > Schema::kVersion)
        throw AppError(QStringLiteral("备份文件的数据库版本(%1)高于本程序支持的版本(%2)，请使用新版程序")
                           .arg(version)
                           .arg(Schema::kVersion));
}

QString extractChecked(const QString& archive, const QTemporaryDir& work)
{
    if (!QFileInfo(archive).isFile())
        throw AppError(QStringLiteral("备份文件不存在：") + native(archive));
    const QString path = work.filePath(kEntry);
    UnzipOneFile(archive, kEntry, path);
    checkDatabase(path);
    return path;
}

// Gives the archive the name of its time; a name already taken (two backups in one second)
// moves on to the next second, so the names keep their pattern and nothing is overwritten.
QString placeArchive(const QString& made, const QString& folder, const QDateTime& taken, const QString& suffix = QString())
{
    // Wages and password hashes: the archive is its owner's alone before it gets its name.
    if (!MakePrivateFile(made))
        throw AppError(QStringLiteral("无法在备份文件夹中写入：") + native(folder));
    for (int second = 0; second < 3600; ++second) {
        const QString target = folder + QLatin1Char('/') + kPrefix + taken.addSecs(second).toString(kNameTime) + suffix
            + QStringLiteral(".baz");
        if (!QFileInfo::exists(target) && QFile::rename(made, target))
            return target;
    }
    throw AppError(QStringLiteral("无法在备份文件夹中写入：") + native(folder));
}

// The open database's own faults as one line for a message, at most the first three.
QString faultLine(const QStringList& faults) { return faults.mid(0, 3).join(QStringLiteral("；")); }

// True when the open database fails SQLite's full check (every index against its table too): a
// list of faults, or a read that stops on a damaged page. A database that is merely busy is not.
bool sessionDamaged(QStringList* faults = nullptr)
{
    try {
        const QStringList found = Db::IntegrityFaults(true);
        if (faults)
            *faults = found;
        return !found.isEmpty();
    } catch (const AppError&) {
        return false;
    }
}

QString takeBackup(const QString& folder)
{
    if (Transaction::active())
        throw AppError(QStringLiteral("有未完成的保存，不能备份"));
    const QString target = makeFolder(folder);
    const auto work = workFolder(target);
    const QDateTime taken = QDateTime::currentDateTime();

    // VACUUM INTO reads one consistent state, the WAL included, while others go on writing.
    const QString snapshot = work->filePath(kEntry);
    Query(QStringLiteral("vacuum into :file")).bind(QStringLiteral(":file"), snapshot).exec();

    const QString made = work->filePath(QStringLiteral("made.baz"));
    ZipOneFile(made, kEntry, snapshot);
    QTemporaryDir check(work->filePath(QStringLiteral("check-XXXXXX")));
    try {
        extractChecked(made, check);
    } catch (const AppError&) {
        // The snapshot copies what the file holds, broken indexes too: the fault may be the
        // database's own, which the quick check at start does not see.
        QStringList faults;
        if (sessionDamaged(&faults))
            throw Db::DamagedDatabase(QStringLiteral("当前的数据库已损坏(%1)，不能备份。请用“数据备份”中的“恢复”从最近的备份恢复")
                                          .arg(faultLine(faults)));
        throw;
    }
    return placeArchive(made, target, taken);
}

// The safety copy of a database too damaged for a snapshot: the file and its journal as they are,
// zipped under their own names as zt001yyyyMMdd_HHmmss-damaged.baz. It is for someone who wants to
// rescue what can be read; it does not pass as a backup to restore. abandon ends what kept the
// journal still while the files were copied.
QString zipRawFiles(const QString& folder, const QString& file, const std::function<void()>& abandon = {})
{
    const QString target = makeFolder(folder);
    const auto work = workFolder(target);
    const QDateTime taken = QDateTime::currentDateTime();
    QList<std::pair<QString, QString>> entries;
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        const QString source = file + suffix;
        if (!QFileInfo::exists(source))
            continue;
        const QString copy = work->filePath(kEntry + suffix);
        if (!QFile::copy(source, copy)) {
            if (abandon)
                abandon();
            throw AppError(QStringLiteral("无法复制 %1 到备份文件夹").arg(native(source)));
        }
        entries.append({kEntry + suffix, copy});
    }
    if (abandon)
        abandon();
    const QString made = work->filePath(QStringLiteral("made.baz"));
    ZipFiles(made, entries);
    return placeArchive(made, target, taken, kDamagedSuffix);
}

QString copyDamaged(const QString& folder)
{
    const QString file = openDatabaseFile();
    // A read transaction keeps the journal from starting over while the two files are copied.
    bool reading = false;
    try {
        Db::Exec(QStringLiteral("begin"));
        reading = true;
        Db::Exec(QStringLiteral("select count(*) from sqlite_master"));
    } catch (const AppError&) {
        // Too damaged even for that: the files are copied as they are.
    }
    return zipRawFiles(folder, file, [reading] {
        if (reading)
            Db::Exec(QStringLiteral("rollback"));
    });
}

struct SafetyCopy {
    QString path;
    bool damaged = false;
};

// The current database, saved before a restore replaces it: a checked backup, or the raw copy of
// a database that cannot be read whole any more.
SafetyCopy takeSafetyCopy(const QString& folder)
{
    try {
        return {takeBackup(folder), false};
    } catch (const AppError&) {
        if (!sessionDamaged())
            throw;
    }
    return {copyDamaged(folder), true};
}

QStringList mainTables()
{
    Query q(QStringLiteral("select name from main.sqlite_master where type = 'table' and name not like 'sqlite%'"));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.text(QStringLiteral("name"));
    return names;
}

QSet<QString> attachedColumns(const QString& table)
{
    Query q(QStringLiteral("select name from pragma_table_info(:t, :schema)"));
    q.bind(QStringLiteral(":t"), table).bind(QStringLiteral(":schema"), kAttached).exec();
    QSet<QString> names;
    while (q.next())
        names.insert(q.text(QStringLiteral("name")).toLower());
    return names;
}

bool attachedHas(const QString& table)
{
    Query q(QStringLiteral("select 1 from ") + kAttached + QStringLiteral(".sqlite_master where type = 'table' and name = :t"));
    q.bind(QStringLiteral(":t"), table).exec();
    return q.next();
}

// An autonumber never goes back: the restored counter is the larger of what the archive kept
// and what the copied rows reached.
void carrySequence(const QString& table)
{
    Query q(QStringLiteral("select max(coalesce((select seq from main.sqlite_sequence where name = :t), 0), "
                           "coalesce((select seq from ") + kAttached + QStringLiteral(".sqlite_sequence where name = :t2), 0))"));
    q.bind(QStringLiteral(":t"), table).bind(QStringLiteral(":t2"), table).exec();
    const qint64 seq = q.next() ? q.value(0).toLongLong() : 0;
    Query(QStringLiteral("delete from main.sqlite_sequence where name = :t")).bind(QStringLiteral(":t"), table).exec();
    if (seq > 0)
        Query(QStringLiteral("insert into main.sqlite_sequence (name, seq) values (:t, :seq)"))
            .bind(QStringLiteral(":t"), table)
            .bind(QStringLiteral(":seq"), seq)
            .exec();
}

// gzdata gains one column per wage item as items are made, so the declaration does not list
// them: the archive's item columns are made again, typed as the items' own columns are.
QStringList addWageItemColumns()
{
    std::vector<std::pair<QString, QString>> found;
    Query q(QStringLiteral("select name, type from pragma_table_info('gzdata', :schema) order by cid"));
    q.bind(QStringLiteral(":schema"), kAttached).exec();
    static const QRegularExpression textType(QStringLiteral("^varchar\\((\\d{1,5})\\)$"), QRegularExpression::CaseInsensitiveOption);
    while (q.next()) {
        const QString name = q.text(QStringLiteral("name"));
        if (!IsGzItemCode(name))
            continue;
        const QRegularExpressionMatch m = textType.match(q.text(QStringLiteral("type")).trimmed());
        found.emplace_back(name, m.hasMatch() ? QStringLiteral("varchar(%1)").arg(m.captured(1)) : QStringLiteral("float default 0"));
    }
    QStringList columns;
    for (const auto& [name, type] : found) {
        Db::Exec(QStringLiteral("alter table main.gzdata add column ") + QuotedGzColumn(name) + QLatin1Char(' ') + type);
        columns << QuotedGzColumn(name);
    }
    return columns;
}

// The structure comes from this program's own declaration, never from the archive's schema
// text; only rows of the declared tables and columns (and the wage item columns) are taken over.
// Dropping a table reads every page it owns, which a damaged table cannot give: the old tables
// leave the schema instead, and a VACUUM after the commit gives their pages back.
void unlinkAllTables()
{
    Query q(QStringLiteral("pragma main.schema_version"));
    q.exec();
    const qint64 version = q.next() ? q.value(0).toLongLong() : 0;
    Db::Exec(QStringLiteral("pragma writable_schema=ON"));
    Db::Exec(QStringLiteral("delete from main.sqlite_master"));
    Db::Exec(QStringLiteral("pragma main.schema_version=%1").arg(version + 1));
    Db::Exec(QStringLiteral("pragma writable_schema=OFF"));
}

enum class OldTables { Drop, Unlink };

void refillFromAttached(const QString& logLine, OldTables old)
{
    Transaction tx;
    if (old == OldTables::Unlink)
        unlinkAllTables();
    else
        for (const QString& table : mainTables())
            Db::Exec(QStringLiteral("drop table main.") + quoted(table));
    for (const QString& statement : Schema::CreateStatements())
        Db::Exec(statement);
    const QStringList itemColumns = attachedHas(QStringLiteral("gzdata")) ? addWageItemColumns() : QStringList();
    const bool hasSequences = attachedHas(QStringLiteral("sqlite_sequence"));
    for (const Schema::Table& table : Schema::Tables()) {
        if (!attachedHas(table.name))
            continue;
        const QSet<QString> available = attachedColumns(table.name);
        QStringList columns;
        bool autoNumber = false;
        for (const Schema::Column& c : table.columns) {
            autoNumber = autoNumber || c.kind == Schema::ColumnKind::AutoNumber;
            if (available.contains(c.name.toLower()))
                columns << quoted(c.name);
        }
        if (table.name == QLatin1String("gzdata"))
            columns << itemColumns;
        if (columns.isEmpty())
            continue;
        const QString list = columns.join(QStringLiteral(", "));
        try {
            Db::Exec(QStringLiteral("insert into main.%1 (%2) select %2 from %3.%1").arg(quoted(table.name), list, kAttached));
        } catch (const AppError& e) {
            // Rows this version's keys refuse (two codes differing only in letter case, say).
            throw AppError(QStringLiteral("备份中数据表 %1 的数据不符合本版本数据库的要求，没有恢复(%2)").arg(table.name, e.text()));
        }
        if (autoNumber && hasSequences)
            carrySequence(table.name);
    }
    // The summaries' totals are counted from the restored records, whatever the archive held.
    JjTotals::Rebuild();
    Db::Exec(QStringLiteral("pragma main.user_version = %1").arg(Schema::kVersion));
    WriteLog(logLine);
    tx.commit();
}

// A restore ends on a database that passes the check the start makes. The old tables of a damaged
// file left the schema with their pages; compacting gives those pages back. A compaction that was
// interrupted (the program killed, another desk's lock) leaves them behind, so a database that
// fails the check is compacted whatever the restore found before.
void finishWhole(bool compact)
{
    if (compact || !Db::IntegrityFaults().isEmpty()) {
        try {
            Db::Exec(QStringLiteral("vacuum"));
        } catch (const AppError& e) {
            throw AppError(QStringLiteral("数据已恢复，但整理数据库文件失败(%1)，请在其他工作站退出程序后再恢复一次").arg(e.text()));
        }
    }
    const QStringList faults = Db::IntegrityFaults();
    if (!faults.isEmpty())
        throw AppError(QStringLiteral("数据已恢复，但数据库文件仍未通过检查(%1)，请再恢复一次").arg(faultLine(faults)));
}

class Attached {
public:
    explicit Attached(const QString& path)
    {
        Query(QStringLiteral("attach database :file as ") + kAttached).bind(QStringLiteral(":file"), path).exec();
    }
    ~Attached()
    {
        try {
            Db::Exec(QStringLiteral("detach database ") + kAttached);
        } catch (const std::exception&) {
            // The connection is left with the file attached until it closes; nothing is lost.
        }
    }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;
};

} // namespace

QString DefaultBackupFolder()
{
    // On a server there is no file of ours to keep the backups beside; the data folder stands in.
    if (Db::IsServer())
        return DataDir() + QStringLiteral("backup");
    // Before a session (a start that found the file damaged): beside the file the program opens.
    if (!Db::IsOpen())
        return DataDir() + QStringLiteral("data/backup");
    return QFileInfo(openDatabaseFile()).absolutePath() + QStringLiteral("/backup");
}

QString BackupFolder()
{
    const QString remembered = ReadConfigString(QStringLiteral("System"), QStringLiteral("BackupDir"), QString()).trimmed();
    return remembered.isEmpty() ? DefaultBackupFolder() : remembered;
}

void RememberBackupFolder(const QString& folder)
{
    WriteConfigString(QStringLiteral("System"), QStringLiteral("BackupDir"), QFileInfo(folder).absoluteFilePath());
}

bool BackupFolderOnDatabaseDisk(const QString& folder)
{
    if (!Db::IsOpen() || Db::IsServer())
        return false;
    QString existing = QFileInfo(folder).absoluteFilePath();
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    struct stat there {};
    struct stat database {};
    return ::stat(QFile::encodeName(existing).constData(), &there) == 0
        && ::stat(QFile::encodeName(openDatabaseFile()).constData(), &database) == 0 && there.st_dev == database.st_dev;
}

namespace {

// The archives hold the local file; a server keeps its own backups.
void requireLocalFile()
{
    if (Db::IsServer())
        throw AppError(QStringLiteral("数据在数据库服务器上，请用服务器自己的备份(pg_dump)；“数据备份”只备份本机的数据库文件"));
}

} // namespace

QString BackupDatabase(const QString& folder, BackupBy by, QString* unlogged)
{
    if (by == BackupBy::Operator)
        RequireRight(kMenuBackup);
    requireLocalFile();
    const QString archive = takeBackup(folder);
    // A backup only reads: a read-only database is backed up too, without the log line. The
    // archive is checked and in place; a desk holding the write lock only costs the log line.
    if (!Db::IsReadOnly()) {
        try {
            WriteLog(QStringLiteral("数据备份：") + native(archive));
        } catch (const AppError& e) {
            if (unlogged)
                *unlogged = e.text();
        }
    }
    return archive;
}

BackupFileInfo CheckBackupFile(const QString& archive)
{
    const QString folder = QDir::tempPath();
    QTemporaryDir work(folder + QStringLiteral("/") + kPrefix + QStringLiteral("-check-XXXXXX"));
    if (!work.isValid())
        throw AppError(QStringLiteral("无法创建临时文件夹：") + native(folder));
    const QString path = extractChecked(archive, work);
    BackupFileInfo info;
    info.size = QFileInfo(path).size();
    static const QRegularExpression named(QStringLiteral("^zt001(\\d{8}_\\d{6})\\.baz$"));
    const auto match = named.match(QFileInfo(archive).fileName());
    info.taken = match.hasMatch() ? QDateTime::fromString(match.captured(1), kNameTime) : QFileInfo(archive).lastModified();
    return info;
}

QString RestoreDatabase(const QString& archive, const QString& folder, BackupBy by)
{
    if (by == BackupBy::Operator)
        RequireRight(kMenuBackup);
    requireLocalFile();
    if (Transaction::active())
        throw AppError(QStringLiteral("有未完成的保存，不能恢复"));
    if (Db::IsReadOnly())
        throw AppError(QStringLiteral("数据库文件或其所在文件夹是只读的，不能保存修改"));
    const Transaction::RestoreScope cure;
    const auto work = workFolder(makeFolder(folder));
    const QString restored = extractChecked(archive, *work);
    const SafetyCopy before = takeSafetyCopy(folder);
    {
        Attached source(restored);
        const QString saved = before.damaged ? QStringLiteral("恢复前已损坏的数据库原样保存在 %1") : QStringLiteral("恢复前的数据已备份到 %1");
        refillFromAttached(QStringLiteral("数据恢复：%1（%2）").arg(native(archive), saved.arg(native(before.path))),
                           before.damaged ? OldTables::Unlink : OldTables::Drop);
    }
    finishWhole(before.damaged);
    return before.path;
}

namespace {

// A new, empty database in place of file; what was there (and its journal) is gone.
void replaceWithEmpty(const QString& file)
{
    const QString fresh = file + QStringLiteral(".restoring-%1").arg(QCoreApplication::applicationPid());
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(fresh + QLatin1String(suffix));
    try {
        Schema::CreateDatabaseFile(fresh);
        // One file to move into place: the journal folded into it.
        Db::Exec(QStringLiteral("pragma journal_mode=DELETE"));
        Db::Close();
    } catch (...) {
        Db::Close();
        QFile::remove(fresh);
        throw;
    }
    for (const char* suffix : {"-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData()) != 0) {
        QFile::remove(fresh);
        throw AppError(QStringLiteral("无法写入 ") + native(file));
    }
}

} // namespace

QString RestoreDatabaseFile(const QString& archive, const QString& file, const QString& folder)
{
    const Transaction::RestoreScope cure;
    Db::Close();
    {
        // The archive is checked before anything of the current file is touched.
        const auto work = workFolder(makeFolder(folder));
        extractChecked(archive, *work);
    }
    try {
        Db::Open(file);
        Db::ApplySessionSettings();
        return RestoreDatabase(archive, folder, BackupBy::CommandLine);
    } catch (const Db::DamagedDatabase&) {
        Db::Close();
    }
    // Not even the file's first page can be read: it is kept as it is, and a new file takes its
    // place to be filled from the archive.
    const QString before = zipRawFiles(folder, file);
    replaceWithEmpty(file);
    Db::Open(file);
    Db::ApplySessionSettings();
    const auto work = workFolder(makeFolder(folder));
    const QString restored = extractChecked(archive, *work);
    {
        Attached source(restored);
        refillFromAttached(QStringLiteral("数据恢复：%1（恢复前已损坏的数据库原样保存在 %2）").arg(native(archive), native(before)),
                           OldTables::Drop);
    }
    finishWhole(false);
    return before;
}
