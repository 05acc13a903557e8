#include "shell/MainDM.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/widgets/Messages.h"
#include "services/SessionSettings.h"
#include "shell/Login.h"
#include "store/Schema.h"
#include "store/Session.h"

TdmMain::TdmMain(QObject* parent) : QObject(parent) {}

TdmMain::~TdmMain() { Db::Close(); }

QString TdmMain::DatabasePath() { return AppFile(QStringLiteral("data/tqsl.db")); }

bool TdmMain::ConnectDatabase()
{
    try {
        Db::Close();
        Db::Open(DatabasePath());
        Schema::CheckVersion();
        Db::ApplySessionSettings();
        Db::CheckIntegrity();
        Schema::Upgrade();
        return true;
    } catch (const std::exception& e) {
        Db::Close();
        ShowMessage(QStringLiteral("连接数据库库失败(") + ErrorText(e) + QStringLiteral(")"), QStringLiteral("提示"),
                    MsgIcon::Error);
        return false;
    }
}

bool TdmMain::DataModuleCreate()
{
    if (!ConnectDatabase()) {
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
