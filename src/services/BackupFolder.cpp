/*
 * Decides where backup archives go and gives each finished archive its final name. The folder is
 * the one remembered for the workstation, or else a default that depends on whether the data is on
 * a server, not yet opened, or in a local file. Backup code calls MakeBackupFolder before
 * PlaceArchive: the folder is made private first, then the finished archive is made private and
 * renamed into it. OpenDatabaseFile asks SQLite which file the main connection uses, and
 * BackupFolderOnDatabaseDisk compares device numbers to tell whether the backups would share the
 * database's disk.
 */
#include "services/BackupFolder.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/PrivateFiles.h"
#include "services/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QString NativePath(const QString& path) { return QDir::toNativeSeparators(path); }

QString OpenDatabaseFile()
{
    // Of all the databases on the connection, 'main' is the session's own file. No row, or an
    // empty file name, counts as no connection.
    Query q(QStringLiteral("select file from pragma_database_list where name = 'main'"));
    q.exec();
    if (!q.next() || q.text(QStringLiteral("file")).isEmpty())
        throw AppError(QStringLiteral("数据库未连接"));
    return q.text(QStringLiteral("file"));
}

void RequireLocalDatabaseFile()
{
    if (Db::IsServer())
        throw AppError(QStringLiteral("数据在数据库服务器上，请用服务器自己的备份(pg_dump)；“数据备份”只备份本机的数据库文件"));
}

QString MakeBackupFolder(const QString& folder)
{
    const QString path = QFileInfo(folder).absoluteFilePath();
    if (!MakePrivateFolder(path))
        throw AppError(QStringLiteral("无法创建备份文件夹：") + NativePath(path));
    return path;
}

QString PlaceArchive(const QString& made, const QString& folder, const QDateTime& taken, const QString& suffix)
{
    // Wages and password hashes: the archive is its owner's alone before it gets its name.
    if (!MakePrivateFile(made))
        throw AppError(QStringLiteral("无法在备份文件夹中写入：") + NativePath(folder));
    // One try per second after taken, for at most an hour. For example, if the name for 10:00:00
    // exists, the next try is 10:00:01. After 3600 taken names it throws.
    for (int second = 0; second < 3600; ++second) {
        const QString target = folder + QLatin1Char('/') + kBackupPrefix + taken.addSecs(second).toString(kBackupNameTime)
            + suffix + QStringLiteral(".baz");
        if (!QFileInfo::exists(target) && QFile::rename(made, target))
            return target;
    }
    throw AppError(QStringLiteral("无法在备份文件夹中写入：") + NativePath(folder));
}

QString DefaultBackupFolder()
{
    // On a server there is no file of ours to keep the backups beside; the data folder stands in.
    if (Db::IsServer())
        return DataDir() + QStringLiteral("backup");
    // Before a session (a start that found the file damaged): beside the file the program opens.
    if (!Db::IsOpen())
        return DataDir() + QStringLiteral("data/backup");
    return QFileInfo(OpenDatabaseFile()).absolutePath() + QStringLiteral("/backup");
}

QString BackupFolder()
{
    const QString remembered = Workstation::BackupFolder();
    return remembered.isEmpty() ? DefaultBackupFolder() : remembered;
}

void RememberBackupFolder(const QString& folder) { Workstation::SetBackupFolder(QFileInfo(folder).absoluteFilePath()); }

bool BackupFolderOnDatabaseDisk(const QString& folder)
{
    if (!Db::IsOpen() || Db::IsServer())
        return false;
    QString existing = QFileInfo(folder).absoluteFilePath();
    // Walks up to the nearest folder that exists, stopping at the root, whose parent is itself.
    // For example, a missing /mnt/usb/a/b is tested as /mnt/usb when only that exists.
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    struct stat there {};
    struct stat database {};
    // Equal st_dev values mean both paths lie on the same device. If either stat fails, the answer
    // is false.
    return ::stat(QFile::encodeName(existing).constData(), &there) == 0
        && ::stat(QFile::encodeName(OpenDatabaseFile()).constData(), &database) == 0 && there.st_dev == database.st_dev;
}
