#include "shell/Startup.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "services/Backup.h"
#include "services/DataCheck.h"
#include "services/DbConnection.h"
#include "services/NewDatabase.h"
#include "services/Operators.h"
#include "shell/Application.h"
#include "shell/DataCheckRunner.h"
#include "shell/MainDM.h"
#include "shell/MainFrm.h"
#include "store/Schema.h"
#include "store/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

int RunProgram(TApplication& app)
{
    app.setUp();
    TdmMain dm;
    if (!dm.DataModuleCreate())
        return Db::IsOpen() ? 0 : 1;   // a cancelled login ends normally, a failed connection does not
    TfrmMain mainForm;
    mainForm.showMaximized();
    // A server checks its own pages. On a file, the whole check runs beside the work unless the
    // start has just made it.
    std::unique_ptr<TDataCheckRunner> check;
    if (!Db::IsServer()) {
        check = std::make_unique<TDataCheckRunner>(TdmMain::DatabasePath());
        mainForm.SetDataCheckStatus(check->StatusText());
        QObject::connect(check.get(), &TDataCheckRunner::StatusChanged, &mainForm, &TfrmMain::SetDataCheckStatus);
        if (!dm.CheckedWholeFile())
            check->Start();
    }
    return app.exec();
}

namespace {

int fail(const QString& what, const std::exception& e)
{
    QString text = what + QStringLiteral("(") + ErrorText(e) + QStringLiteral(")");
    if (dynamic_cast<const Db::DamagedDatabase*>(&e))
        text += QStringLiteral("\n从备份恢复：tqsl --restore 备份文件");
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

// The command line works on the machine, not as an operator; its log lines say so.
void actAsCommandLine()
{
    CurrentOperNo.clear();
    CurrentOperName = QStringLiteral("命令行");
}

// The database as the window opens it, with the check every start makes.
void openForCommand()
{
    TdmMain::OpenSessionDatabase();
    Db::CheckTables(TdmMain::LoginTables());
    actAsCommandLine();
}

} // namespace

int CreateDatabaseCommand()
{
    const QString path = TdmMain::DatabasePath();
    try {
        CreateNewDatabase(path);
    } catch (const std::exception& e) {
        return fail(QStringLiteral("创建数据库失败"), e);
    }
    std::printf("%s\n", qPrintable(QStringLiteral("已创建数据库 ") + QDir::toNativeSeparators(path)));
    return 0;
}

int BackupCommand(const QString& folder)
{
    QString archive;
    QString unlogged;
    try {
        openForCommand();
        archive = BackupDatabase(folder.isEmpty() ? BackupFolder() : folder, BackupBy::CommandLine, &unlogged);
        Db::Close();
    } catch (const std::exception& e) {
        Db::Close();
        return fail(QStringLiteral("备份失败"), e);
    }
    std::printf("%s\n", qPrintable(QStringLiteral("已备份到 ") + QDir::toNativeSeparators(archive)));
    // The archive is whole and checked: a scheduled backup has succeeded, the log line only is missing.
    if (!unlogged.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("警告：备份已完成，但未能写入操作日志(") + unlogged + QLatin1Char(')')));
    return 0;
}

int RestoreCommand(const QString& archive)
{
    QString before;
    try {
        if (archive.isEmpty())
            throw AppError(QStringLiteral("请给出要恢复的备份文件"));
        actAsCommandLine();
        if (LoadDbConnSettings().server) {
            TdmMain::OpenSessionDatabase();
            before = RestoreDatabase(archive, BackupFolder(), BackupBy::CommandLine);
        } else {
            // Restore is the cure of a damaged file: no check before, and a file that cannot be
            // opened at all is replaced.
            before = RestoreDatabaseFile(archive, TdmMain::DatabasePath(), BackupFolder());
        }
        Db::Close();
    } catch (const std::exception& e) {
        Db::Close();
        return fail(QStringLiteral("恢复失败"), e);
    }
    std::printf("%s\n", qPrintable(QStringLiteral("已从 %1 恢复，恢复前的数据已备份到 %2")
                                        .arg(QDir::toNativeSeparators(archive), QDir::toNativeSeparators(before))));
    return 0;
}

int ResetPasswordCommand(const QString& operno)
{
    try {
        if (operno.isEmpty())
            throw AppError(QStringLiteral("请给出操作员编码"));
        openForCommand();
        ResetOperatorPwd(operno);
        Db::Close();
    } catch (const std::exception& e) {
        Db::Close();
        return fail(QStringLiteral("重置密码失败"), e);
    }
    std::printf("%s\n", qPrintable(QStringLiteral("操作员 %1 的密码已清空，请登录后设置新密码").arg(operno)));
    return 0;
}

namespace {

const char* const kUsage =
    "用法：tqsl [选项]\n"
    "  （不带选项）          打开程序窗口\n"
    "  --create-database     新建空数据库\n"
    "  --backup [文件夹]     备份数据库，不给文件夹时用上次选定的备份文件夹\n"
    "  --restore 备份文件    从备份恢复数据库，恢复前先备份当前的数据库\n"
    "  --reset-password 编码 清空操作员的密码（忘记密码时在本机使用）\n"
    "  --create-database --server\n"
    "                        在“连接设置”所指的数据库服务器上新建空数据库\n"
    "  --copy-database 目标  把本机数据库复制到空的服务器数据库，\n"
    "                        目标如 postgresql://tqsl@192.168.1.10:5432/tqsl\n"
    "  --version             显示版本\n"
    "  --help, -h            显示本说明\n";

// Qt's own options, which the window run understands; the first ones take a value.
bool isQtOption(const char* arg, bool* takesValue)
{
    const std::string name = std::string(arg).substr(0, std::string(arg).find('='));
    for (const char* option : {"-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
                               "-qwindowicon", "-qwindowtitle", "-display", "-geometry", "-style", "-stylesheet",
                               "-session"})
        if (name == option) {
            *takesValue = name.size() == std::strlen(arg);
            return true;
        }
    *takesValue = false;
    return name == "-reverse";
}

} // namespace

int AnswerCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool valueFollows = i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0;
        bool takesValue = false;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("%s %s\n", qPrintable(QStringLiteral("澄溪工资")), TQSL_VERSION);
            return 0;
        }
        if (std::strcmp(arg, "--create-database") == 0 || std::strcmp(arg, "--server") == 0)
            continue;
        if (std::strcmp(arg, "--backup") == 0 || std::strcmp(arg, "--restore") == 0
            || std::strcmp(arg, "--reset-password") == 0 || std::strcmp(arg, "--copy-database") == 0
            || isQtOption(arg, &takesValue)) {
            if ((takesValue || arg[1] == '-') && valueFollows)
                ++i;
            continue;
        }
        std::fprintf(stderr, "%s\n%s", qPrintable(QStringLiteral("未知的选项：") + QString::fromLocal8Bit(arg)), kUsage);
        return 2;
    }
    return -1;
}
