#include "services/SessionSettings.h"

#include "store/DBFun.h"
#include "store/Session.h"

void ClearSession()
{
    CurrentOperNo.clear();
    CurrentOperName.clear();
    AllowEditOthers = false;
}

void LoadSessionSettings()
{
    AllowEditOthers = GetParam(QStringLiteral("OTHER")).trimmed() == QLatin1String("1");
}
