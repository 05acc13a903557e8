#include "services/DamagedCopies.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "services/BackupArchive.h"
#include "services/BackupFolder.h"
#include "services/WorkFolder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

QString CopyDamagedFile(const QString& folder, const QString& file, const std::function<void()>& abandon)
{
    QString target;
    std::unique_ptr<QTemporaryDir> work;
    QDateTime taken;
    QList<std::pair<QString, QString>> entries;
    try {
        target = MakeBackupFolder(folder);
        work = MakeWorkFolder(target);
        taken = QDateTime::currentDateTime();
        for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
            const QString source = file + suffix;
            if (!QFileInfo::exists(source))
                continue;
            const QString copy = work->filePath(kBackupEntry + suffix);
            if (!QFile::copy(source, copy))
                throw AppError(QStringLiteral("无法复制 %1 到备份文件夹").arg(NativePath(source)));
            entries.append({kBackupEntry + suffix, copy});
        }
    } catch (...) {
        // A session's read transaction must not outlive a copy that failed on its way.
        if (abandon)
            abandon();
        throw;
    }
    if (abandon)
        abandon();
    const QString made = work->filePath(QStringLiteral("made.baz"));
    ZipFiles(made, entries);
    return PlaceArchive(made, target, taken, QStringLiteral("-damaged"));
}

QString CopyDamagedSession(const QString& folder)
{
    const QString file = OpenDatabaseFile();
    bool reading = false;
    try {
        Db::Exec(QStringLiteral("begin"));
        reading = true;
        Db::Exec(QStringLiteral("select count(*) from sqlite_master"));
    } catch (const AppError&) {
        // Too damaged even for that: the files are copied as they are.
    }
    return CopyDamagedFile(folder, file, [reading] {
        if (reading)
            Db::Exec(QStringLiteral("rollback"));
    });
}
