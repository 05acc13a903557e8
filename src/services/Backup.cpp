#include "services/Backup.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "services/BackupFolder.h"
#include "services/BackupSnapshot.h"
#include "services/Rights.h"
#include "store/OperationLog.h"

QString BackupDatabase(const QString& folder, BackupBy by, QString* unlogged)
{
    if (by == BackupBy::Operator)
        RequireRight(kMenuBackup);
    RequireLocalDatabaseFile();
    const QString archive = TakeBackupSnapshot(folder);
    // A backup only reads: a read-only database is backed up too, without the log line. The
    // archive is checked and in place; a desk holding the write lock only costs the log line.
    if (!Db::IsReadOnly()) {
        try {
            WriteLog(QStringLiteral("数据备份：") + NativePath(archive));
        } catch (const AppError& e) {
            if (unlogged)
                *unlogged = e.text();
        }
    }
    return archive;
}
