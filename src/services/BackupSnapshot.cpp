#include "services/BackupSnapshot.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Transaction.h"
#include "services/BackupArchive.h"
#include "services/BackupCheck.h"
#include "services/BackupFolder.h"
#include "services/WorkFolder.h"

#include <QDateTime>

QString TakeBackupSnapshot(const QString& folder)
{
    if (Transaction::active())
        throw AppError(QStringLiteral("有未完成的保存，不能备份"));
    const QString target = MakeBackupFolder(folder);
    const auto work = MakeWorkFolder(target);
    const QDateTime taken = QDateTime::currentDateTime();

    // VACUUM INTO reads one consistent state, the WAL included, while others go on writing.
    const QString snapshot = work->filePath(kBackupEntry);
    Query(QStringLiteral("vacuum into :file")).bind(QStringLiteral(":file"), snapshot).exec();

    const QString made = work->filePath(QStringLiteral("made.baz"));
    ZipOneFile(made, kBackupEntry, snapshot);
    QTemporaryDir check(work->filePath(QStringLiteral("check-XXXXXX")));
    try {
        ExtractCheckedDatabase(made, check);
    } catch (const AppError&) {
        // The snapshot copies what the file holds, broken indexes too: the fault may be the
        // database's own, which the quick check at start does not see.
        QStringList faults;
        if (SessionDamaged(&faults))
            throw Db::DamagedDatabase(QStringLiteral("当前的数据库已损坏(%1)，不能备份。请用“数据备份”中的“恢复”从最近的备份恢复")
                                          .arg(FaultLine(faults)));
        throw;
    }
    return PlaceArchive(made, target, taken);
}
