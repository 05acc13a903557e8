/*
 * Creates a database file by building it under a temporary name beside the target and renaming it
 * into place only once it is complete. CreateNewDatabase either runs the external sample tool on
 * the temporary path and opens the result, or has the schema create an empty file there. It then
 * sets the journal mode to DELETE, closes the connection and renames the file. Any failure closes
 * the connection and deletes the temporary file and its side files before rethrowing the original
 * error.
 */
#include "services/NewDatabase.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/PrivateFiles.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Deletes the database file along with any WAL, shared-memory or rollback journal file beside it;
// a file that is not there is ignored.
void removeDatabaseFiles(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// The sample-workshop tool: beside the executable in a build, renamed for /usr/bin when installed.
QString sampleTool()
{
    const QDir dir(QCoreApplication::applicationDirPath());
    for (const char* name : {"sample_workshop", "tqsl-sample-workshop"})
        if (QFileInfo(dir.filePath(QLatin1String(name))).isExecutable())
            return dir.filePath(QLatin1String(name));
    throw AppError(QStringLiteral("找不到示例数据程序 tqsl-sample-workshop"));
}

// Runs the tool with the path as its only argument and waits without a time limit. A crash or a
// nonzero exit throws, with the tool's merged standard output and error text in the message.
void writeSample(const QString& path)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(sampleTool(), {path});
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        throw AppError(QStringLiteral("生成示例数据失败(") + QString::fromUtf8(tool.readAll()).trimmed()
                       + QStringLiteral(")"));
}

} // namespace

void CreateNewDatabase(const QString& path, bool sample)
{
    // The process id keeps two running copies from building into the same file; for example, path
    // db.sqlite and pid 4242 give db.sqlite.creating-4242.
    const QString temporary = path + QStringLiteral(".creating-%1").arg(QCoreApplication::applicationPid());
    const QString exists = QStringLiteral("数据库文件已存在：") + QDir::toNativeSeparators(path);
    try {
        if (QFileInfo::exists(path))
            throw AppError(exists);
        // Removes leftovers of an earlier failed attempt under the same temporary name before
        // anything is written.
        removeDatabaseFiles(temporary);
        if (!MakePrivateFolder(QFileInfo(path).absolutePath()))
            throw AppError(QStringLiteral("无法创建文件夹：") + QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        if (sample) {
            writeSample(temporary);
            Db::Open(temporary);
        } else {
            Schema::CreateDatabaseFile(temporary);
        }
        // Folds the WAL into the file, so the one file that is renamed holds everything.
        Db::Exec(QStringLiteral("pragma journal_mode=DELETE"));
        Db::Close();
        // QFile::rename does not overwrite, so when path has appeared meanwhile, the message
        // reports the existing file rather than a write failure.
        if (!QFile::rename(temporary, path))
            throw AppError(QFileInfo::exists(path) ? exists : QStringLiteral("无法写入 ") + QDir::toNativeSeparators(path));
    } catch (...) {
        // Closes any connection opened above before the temporary files are deleted, then rethrows
        // whatever was caught.
        Db::Close();
        removeDatabaseFiles(temporary);
        throw;
    }
}
