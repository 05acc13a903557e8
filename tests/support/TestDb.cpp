#include "TestDb.h"

#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "store/Schema.h"
#include "store/Session.h"

#include <QtTest>

TestDb::TestDb()
{
    if (!dir_.isValid())
        qFatal("cannot create a temporary folder");
    SetAppDirOverride(dir_.path());
    Schema::CreateDatabaseFile(dbPath());
    // Run as the administrator, who holds every right; a test about rights logs in as another.
    CurrentOperNo = kSuperOperNo;
    CurrentOperName = QStringLiteral("系统管理员");
    AllowEditOthers = false;
}

TestDb::~TestDb()
{
    Db::Close();
    SetAppDirOverride(QString());
    CurrentOperNo.clear();
    CurrentOperName.clear();
    AllowEditOthers = false;
}

QString TestDb::dbPath() const { return dir_.path() + QStringLiteral("/data/tqsl.db"); }

void GrantMenu(const QString& operno, int menuid)
{
    Query q(QStringLiteral("insert into rolelist (operno, menuid) values (:operno, :menuid)"));
    q.bind(QStringLiteral(":operno"), operno).bind(QStringLiteral(":menuid"), menuid).exec();
}

void GrantFunc(const QString& operno, int menuid, int funcid)
{
    Query q(QStringLiteral("insert into rolelist2 (operno, menuid, funcid) values (:operno, :menuid, :funcid)"));
    q.bind(QStringLiteral(":operno"), operno).bind(QStringLiteral(":menuid"), menuid).bind(QStringLiteral(":funcid"), funcid);
    q.exec();
}
