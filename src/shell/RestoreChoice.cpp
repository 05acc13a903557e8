#include "shell/RestoreChoice.h"

#include "kit/FormKit.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/Messages.h"
#include "services/Backup.h"

#include <QDir>

QString ChooseArchiveForDamagedDatabase(const QString& folder, const QString& consequence)
{
    const QString archive = AskOpenFileName(QStringLiteral("选择要恢复的备份文件"), folder, QStringLiteral("备份文件(*.baz)"));
    if (archive.isEmpty())
        return QString();
    BackupFileInfo info;
    try {
        WaitCursor wait;
        info = CheckBackupFile(archive);
    } catch (const std::exception& e) {
        ShowError(e);
        return QString();
    }
    const QString question = QStringLiteral("将用备份文件\n%1\n（备份时间 %2）替换当前已损坏的数据库。\n\n恢复前会先把当前的数据库文件原样另存一份。")
                                 .arg(QDir::toNativeSeparators(archive), info.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                             + consequence + QStringLiteral("\n\n继续吗？");
    return Confirm(question) ? archive : QString();
}
