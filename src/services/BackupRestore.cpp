#include "services/Backup.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Transaction.h"
#include "services/BackupCheck.h"
#include "services/BackupFolder.h"
#include "services/BackupSnapshot.h"
#include "services/DamagedCopies.h"
#include "services/RefillTables.h"
#include "services/Rights.h"
#include "services/WorkFolder.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

// An archive's database taken out into a work folder and checked; it lives as long as this does.
struct CheckedArchive {
    std::unique_ptr<QTemporaryDir> work;
    QString database;
};

CheckedArchive extractChecked(const QString& archive, const QString& folder)
{
    CheckedArchive checked{MakeWorkFolder(MakeBackupFolder(folder)), QString()};
    checked.database = ExtractCheckedDatabase(archive, *checked.work);
    return checked;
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
        return {TakeBackupSnapshot(folder), false};
    } catch (const AppError&) {
        if (!SessionDamaged())
            throw;
    }
    return {CopyDamagedSession(folder), true};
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
        throw AppError(QStringLiteral("数据已恢复，但数据库文件仍未通过检查(%1)，请再恢复一次").arg(FaultLine(faults)));
}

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
        throw AppError(QStringLiteral("无法写入 ") + NativePath(file));
    }
}

QString restoreLine(const QString& archive, const QString& before, bool damaged)
{
    const QString saved = damaged ? QStringLiteral("恢复前已损坏的数据库原样保存在 %1") : QStringLiteral("恢复前的数据已备份到 %1");
    return QStringLiteral("数据恢复：%1（%2）").arg(NativePath(archive), saved.arg(NativePath(before)));
}

} // namespace

QString RestoreDatabase(const QString& archive, const QString& folder, BackupBy by)
{
    if (by == BackupBy::Operator)
        RequireRight(kMenuBackup);
    RequireLocalDatabaseFile();
    if (Transaction::active())
        throw AppError(QStringLiteral("有未完成的保存，不能恢复"));
    if (Db::IsReadOnly())
        throw AppError(QStringLiteral("数据库文件或其所在文件夹是只读的，不能保存修改"));
    const Transaction::RestoreScope cure;
    const CheckedArchive restored = extractChecked(archive, folder);
    const SafetyCopy before = takeSafetyCopy(folder);
    RefillTablesFrom(restored.database, restoreLine(archive, before.path, before.damaged),
                     before.damaged ? OldTables::Unlink : OldTables::Drop);
    finishWhole(before.damaged);
    return before.path;
}

QString RestoreDatabaseFile(const QString& archive, const QString& file, const QString& folder)
{
    const Transaction::RestoreScope cure;
    Db::Close();
    // The archive is checked before anything of the current file is touched.
    extractChecked(archive, folder);
    try {
        Db::Open(file);
        Db::ApplySessionSettings();
        return RestoreDatabase(archive, folder, BackupBy::CommandLine);
    } catch (const Db::DamagedDatabase&) {
        Db::Close();
    }
    // Not even the file's first page can be read: it is kept as it is, and a new file takes its
    // place to be filled from the archive.
    const QString before = CopyDamagedFile(folder, file);
    replaceWithEmpty(file);
    Db::Open(file);
    Db::ApplySessionSettings();
    const CheckedArchive restored = extractChecked(archive, folder);
    RefillTablesFrom(restored.database, restoreLine(archive, before, true), OldTables::Drop);
    finishWhole(false);
    return before;
}
