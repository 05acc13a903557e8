#include "shell/MainDM.h"

#include "kit/FormKit.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/widgets/Messages.h"
#include "services/Backup.h"
#include "services/DataCheck.h"
#include "services/DbConnection.h"
#include "services/NewDatabase.h"
#include "services/Settings.h"
#include "shell/DataCheckRunner.h"
#include "shell/Login.h"
#include "shell/RestoreChoice.h"
#include "shell/RoConn.h"
#include "store/Schema.h"
#include "store/Session.h"

#include <QDir>
#include <QFileInfo>

TdmMain::TdmMain(QObject* parent) : QObject(parent) {}

TdmMain::~TdmMain() { Db::Close(); }

QString TdmMain::DatabasePath() { return DataDir() + QStringLiteral("data/tqsl.db"); }

bool TdmMain::OfferNewDatabase()
{
    const QString path = DatabasePath();
    if (!Confirm(QStringLiteral("还没有数据库。是否现在创建？\n数据库将保存在：") + QDir::toNativeSeparators(path)))
        return false;
    const bool sample = Confirm(QStringLiteral("是否填入一个示例车间的数据，先熟悉程序？\n选“否”则创建空数据库。"));
    try {
        CreateNewDatabase(path, sample);
        return true;
    } catch (const std::exception& e) {
        ShowMessage(QStringLiteral("创建数据库失败(") + ErrorText(e) + QStringLiteral(")"), QStringLiteral("提示"),
                    MsgIcon::Error);
        return false;
    }
}

bool TdmMain::DatabaseWritable(const QString& path)
{
    const QFileInfo file(path);
    return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
}

void TdmMain::OpenSessionDatabase()
{
    if (LoadDbConnSettings().server) {
        Db::OpenServer(SessionServerSettings());
        Schema::CheckVersion();
        Db::ApplySessionSettings();
        return;
    }
    const QString path = DatabasePath();
    OpenDatabaseFile(path, !DatabaseWritable(path));
}

void TdmMain::OpenDatabaseFile(const QString& path, bool readOnly)
{
    if (readOnly)
        Db::OpenReadOnly(path);
    else
        Db::Open(path);
    Schema::CheckVersion();
    Db::ApplySessionSettings();
}

bool TdmMain::ConnectDatabase()
{
    // A server that does not answer may be a wrong setting or a password not stored: the settings
    // dialog is offered, and the connection tried again with what it says.
    while (!TryConnectDatabase()) {
        if (!LoadDbConnSettings().server || !Confirm(QStringLiteral("是否打开“连接设置”检查数据库服务器的设置？")))
            return false;
        TfrmRoConn settings;
        if (settings.exec() != QDialog::Accepted)
            return false;
    }
    return true;
}

bool TdmMain::RestoreAtStart()
{
    const QString folder = BackupFolder();
    const QString archive = ChooseArchiveForDamagedDatabase(folder);
    if (archive.isEmpty())
        return false;
    QString before;
    try {
        WaitCursor wait;
        // Nobody is logged in yet: the restore is the machine's, as on the command line.
        CurrentOperNo.clear();
        CurrentOperName = QStringLiteral("启动时恢复");
        before = RestoreDatabaseFile(archive, DatabasePath(), folder);
        Db::Close();
    } catch (const std::exception& e) {
        Db::Close();
        ShowError(e);
        return false;
    }
    try {
        // A restore ends only on a file that passes the whole check.
        DataCheck::RecordCleanCheck(DatabasePath(), QDateTime::currentDateTime());
    } catch (const AppError&) {
        // Unrecorded, the next start checks the whole file again: nothing is lost.
    }
    ShowInfo(QStringLiteral("数据已恢复。恢复前的数据库已另存为：\n%1").arg(QDir::toNativeSeparators(before)));
    return true;
}

bool TdmMain::OfferRestore(const QString& reason)
{
    const QString text = QStringLiteral("连接数据库库失败(") + reason
        + QStringLiteral(")\n\n按“从备份恢复…”选择一个备份文件(.baz)恢复数据，恢复前会先把当前的数据库文件另存一份。"
                         "\n也可以在命令行运行：tqsl --restore 备份文件");
    while (ShowMessageWithAction(text, QStringLiteral("提示"), MsgIcon::Error, QStringLiteral("从备份恢复…")))
        if (RestoreAtStart())
            return true;
    return false;
}

const QStringList& TdmMain::LoginTables()
{
    static const QStringList tables{QStringLiteral("operator"), QStringLiteral("params"), QStringLiteral("modules"),
                                    QStringLiteral("menus"), QStringLiteral("menus2"), QStringLiteral("rolelist"),
                                    QStringLiteral("rolelist2")};
    return tables;
}

void TdmMain::CheckAtStart()
{
    checkedWhole_ = false;
    Db::CheckTables(LoginTables());
    if (Db::IsServer())
        return;
    const QString path = DatabasePath();
    if (!DataCheck::CheckDue(path, QDateTime::currentDateTime()))
        return;
    QStringList faults;
    switch (CheckBeforeLogin(path, &faults)) {
    case CheckOutcome::Damaged:
        throw Db::DamagedDatabase(Db::DamagedText());
    case CheckOutcome::Clean:
        checkedWhole_ = true;
        break;
    case CheckOutcome::Skipped:
        break;
    }
}

bool TdmMain::TryConnectDatabase()
{
    try {
        Db::Close();
        OpenSessionDatabase();
        CheckAtStart();
        try {
            Schema::Upgrade();   // a current file needs no write, so a read-only one passes
        } catch (const AppError& e) {
            if (!Db::IsReadOnly())
                throw;
            throw AppError(QStringLiteral("数据库文件需要升级为本版本的格式，但不能写入：") + e.text());
        }
        return true;
    } catch (const Db::DamagedDatabase& e) {
        Db::Close();
        // A restored file is opened and checked as any other.
        return OfferRestore(e.text()) && TryConnectDatabase();
    } catch (const std::exception& e) {
        Db::Close();
        ShowMessage(QStringLiteral("连接数据库库失败(") + ErrorText(e) + QStringLiteral(")"), QStringLiteral("提示"),
                    MsgIcon::Error);
        return false;
    }
}

bool TdmMain::DataModuleCreate()
{
    const bool offer = CurrentDataHome() == DataHome::UserFolders && !LoadDbConnSettings().server
        && !QFileInfo::exists(DatabasePath());
    if ((offer && !OfferNewDatabase()) || !ConnectDatabase()) {
        LoginCancelled = true;
        return false;
    }
    // Nobody is logged in until the dialog says so.
    ClearSession();
    TfrmLogin login;
    if (login.exec() != QDialog::Accepted) {
        LoginCancelled = true;
        return false;
    }
    LoginCancelled = false;
    return true;
}
