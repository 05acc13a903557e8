#include "admin/AdminForms.h"

#include "admin/Backup.h"
#include "admin/Init.h"
#include "admin/Log.h"
#include "admin/Operator.h"
#include "admin/OperatorPwd.h"
#include "admin/Params.h"
#include "admin/RoleList.h"
#include "kit/FormRegistry.h"

void RegisterAdminForms()
{
    RegisterForm<TfrmOperator>("TfrmOperator");
    RegisterForm<TfrmOperatorPwd>("TfrmOperatorPwd");
    RegisterForm<TfrmRoleList>("TfrmRoleList");
    RegisterForm<TfrmLog>("TfrmLog");
    RegisterForm<TfrmParams>("TfrmParams");
    RegisterForm<TfrmBackup>("TfrmBackup");
    RegisterForm<TfrmInit>("TfrmInit");
}
