#include "shell/Startup.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "shell/AllForms.h"
#include "shell/Application.h"
#include "shell/MainDM.h"
#include "shell/MainFrm.h"
#include "store/Schema.h"

#include <QDir>
#include <cstdio>

int RunProgram(TApplication& app)
{
    app.setUp();
    RegisterAllForms();
    TdmMain dm;
    if (!dm.DataModuleCreate())
        return Db::IsOpen() ? 0 : 1;   // a cancelled login ends normally, a failed connection does not
    TfrmMain mainForm;
    mainForm.showMaximized();
    return app.exec();
}

int CreateDatabaseCommand()
{
    const QString path = QDir::toNativeSeparators(TdmMain::DatabasePath());
    try {
        Schema::CreateDatabaseFile(TdmMain::DatabasePath());
        Db::Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("创建数据库失败(") + ErrorText(e) + QStringLiteral(")")));
        return 1;
    }
    std::printf("%s\n", qPrintable(QStringLiteral("已创建数据库 ") + path));
    return 0;
}
