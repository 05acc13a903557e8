/*
 * Decides the folders the program reads its own files from and keeps its data, config and
 * documents in. A folder set by SetAppDirOverride wins for all four. Otherwise DataHomeFor judges
 * the executable's folder: an installed layout or a read-only folder means user folders, and
 * anything else means beside the program. AppDir is separate: it uses <prefix>/share/tqsl whenever
 * that layout exists, whether or not the folder is writable.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString& overrideDir()
{
    // One function-local static shared by every call. It stays empty until SetAppDirOverride sets
    // it.
    static QString dir;
    return dir;
}

QString withSlash(QString dir)
{
    // Every folder returned ends with '/', so AppFile can simply append. For example, "/opt/x/bin"
    // becomes "/opt/x/bin/".
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString exeDir() { return withSlash(QCoreApplication::applicationDirPath()); }

// <prefix>/share/tqsl for an executable in <prefix>/bin; empty when the layout is not that.
QString installedShareDir(const QString& dir)
{
    const QDir bin(dir);
    if (bin.dirName() != QLatin1String("bin"))
        return {};
    // cleanPath resolves the "..". An executable in /usr/bin gives /usr/share/tqsl, which is used
    // only if it exists as a directory.
    const QString share = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../share/tqsl")));
    return QFileInfo(share).isDir() ? withSlash(share) : QString();
}

QString standardDir(QStandardPaths::StandardLocation location)
{
    return withSlash(QStandardPaths::writableLocation(location));
}
} // namespace

DataHome DataHomeFor(const QString& dir)
{
    // Either condition alone is enough. A writable bin folder next to share/tqsl still counts as
    // installed.
    if (!installedShareDir(dir).isEmpty() || !QFileInfo(dir).isWritable())
        return DataHome::UserFolders;
    return DataHome::BesideProgram;
}

DataHome CurrentDataHome()
{
    // An override always counts as beside the program.
    return overrideDir().isEmpty() ? DataHomeFor(exeDir()) : DataHome::BesideProgram;
}

QString AppDir()
{
    if (!overrideDir().isEmpty())
        return withSlash(overrideDir());
    const QString share = installedShareDir(exeDir());
    // Without the installed layout, the program's own files are read from the executable's folder,
    // even when that folder is not writable.
    return share.isEmpty() ? exeDir() : share;
}

QString AppFile(const QString& relativePath) { return AppDir() + relativePath; }

QString DataDir()
{
    if (!overrideDir().isEmpty())
        return withSlash(overrideDir());
    return CurrentDataHome() == DataHome::UserFolders ? standardDir(QStandardPaths::AppDataLocation) : exeDir();
}

QString DocumentDir()
{
    if (!overrideDir().isEmpty())
        return withSlash(overrideDir());
    if (CurrentDataHome() == DataHome::BesideProgram)
        return exeDir();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // If no documents location is known, the home folder is used instead.
    return withSlash(documents.isEmpty() ? QDir::homePath() : documents);
}

QString ConfigDir()
{
    if (!overrideDir().isEmpty())
        return withSlash(overrideDir());
    return CurrentDataHome() == DataHome::UserFolders ? standardDir(QStandardPaths::AppConfigLocation) : exeDir();
}

// Setting an empty string makes every function above use the executable's folder again.
void SetAppDirOverride(const QString& dir) { overrideDir() = dir; }
