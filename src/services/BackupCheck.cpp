/*
 * Checks that an archive holds a database this program can use: ExtractCheckedDatabase unzips the
 * entry into the caller's temporary folder, and checkDatabase opens it on a side connection to
 * test integrity, schema version and the base tables. CheckBackupFile wraps that in its own
 * temporary folder, removed when work leaves scope, and reports the size and the time taken.
 * SessionDamaged runs the integrity check on the open database.
 */
#include "services/BackupCheck.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "services/BackupArchive.h"
#include "services/BackupFolder.h"
#include "services/SideConnection.h"
#include "store/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

void checkDatabase(const QString& path)
{
    SideConnection db(path);
    const QStringList integrity = db.column(QStringLiteral("pragma integrity_check"));
    if (integrity != QStringList{QStringLiteral("ok")})
        throw AppError(QStringLiteral("备份中的数据库未通过完整性检查(%1)").arg(FaultLine(integrity)));
    // A missing row reads as 0, so a database whose user_version was never set fails the test
    // below.
    const int version = db.column(QStringLiteral("pragma user_version")).value(0).toInt();
    const QStringList tables = db.column(QStringLiteral("select name from sqlite_master where type = 'table'"));
    // A version below 1 or any of the five base tables missing refuses the file; version 3 without
    // menus is refused too.
    for (const char* needed : {"params", "operator", "menus", "modules", "codes"})
        if (version < 1 || !tables.contains(QLatin1String(needed)))
            throw AppError(QStringLiteral("不是本系统的备份文件"));
    // Newer than this program: version 7 against a Schema::kVersion of 5 gives the message asking
    // for a newer program.
    if (version > Schema::kVersion)
        throw AppError(QStringLiteral("备份文件的数据库版本(%1)高于本程序支持的版本(%2)，请使用新版程序")
                           .arg(version)
                           .arg(Schema::kVersion));
}

} // namespace

// At most the first three faults, joined by "；"; mid(0, 3) returns a shorter list whole.
QString FaultLine(const QStringList& faults) { return faults.mid(0, 3).join(QStringLiteral("；")); }

QString ExtractCheckedDatabase(const QString& archive, const QTemporaryDir& work)
{
    if (!QFileInfo(archive).isFile())
        throw AppError(QStringLiteral("备份文件不存在：") + NativePath(archive));
    const QString path = work.filePath(kBackupEntry);
    UnzipOneFile(archive, kBackupEntry, path);
    checkDatabase(path);
    return path;
}

bool SessionDamaged(QStringList* faults)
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

BackupFileInfo CheckBackupFile(const QString& archive)
{
    const QString folder = QDir::tempPath();
    QTemporaryDir work(folder + QStringLiteral("/") + kBackupPrefix + QStringLiteral("-check-XXXXXX"));
    if (!work.isValid())
        throw AppError(QStringLiteral("无法创建临时文件夹：") + NativePath(folder));
    const QString path = ExtractCheckedDatabase(archive, work);
    BackupFileInfo info;
    info.size = QFileInfo(path).size();
    // Only names of the form zt001yyyyMMdd_HHmmss.baz give their time; a renamed copy falls back
    // to the file's modification time.
    static const QRegularExpression named(QStringLiteral("^zt001(\\d{8}_\\d{6})\\.baz$"));
    const auto match = named.match(QFileInfo(archive).fileName());
    info.taken = match.hasMatch() ? QDateTime::fromString(match.captured(1), kBackupNameTime) : QFileInfo(archive).lastModified();
    return info;
}
