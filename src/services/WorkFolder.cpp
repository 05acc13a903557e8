#include "services/WorkFolder.h"

#include "platform/AppError.h"
#include "services/BackupFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <signal.h>

namespace {

// A work folder untouched this long belongs to a backup that will never finish.
const qint64 kStaleWorkSeconds = 3600;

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

// A folder is stale when its process on this machine is gone, or when nobody touched it for an
// hour (another machine's, or one made before the names said who made them).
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

} // namespace

std::unique_ptr<QTemporaryDir> MakeWorkFolder(const QString& backupFolder)
{
    clearStaleWorkFolders(backupFolder);
    auto dir = std::make_unique<QTemporaryDir>(QStringLiteral("%1/.%2-work-%3-%4-XXXXXX")
                                                   .arg(backupFolder, kBackupPrefix, thisHost())
                                                   .arg(QCoreApplication::applicationPid()));
    if (!dir->isValid())
        throw AppError(QStringLiteral("无法在备份文件夹中写入：") + NativePath(backupFolder));
    return dir;
}
