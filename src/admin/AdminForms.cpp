#include "admin/AdminForms.h"

#include "admin/Backup.h"
#include "admin/History.h"
#include "admin/Init.h"
#include "admin/Log.h"
#include "admin/Operator.h"
#include "admin/OperatorPwd.h"
#include "admin/Params.h"
#include "admin/RoleList.h"
#include "kit/FormRegistry.h"
#include "kit/RecordHistory.h"
#include "shell/PageHost.h"
#include "store/MenuIds.h"

#include <QApplication>

void RegisterAdminForms()
{
    RegisterForm<TfrmOperator>("TfrmOperator");
    RegisterForm<TfrmOperatorPwd>("TfrmOperatorPwd");
    RegisterForm<TfrmRoleList>("TfrmRoleList");
    RegisterForm<TfrmLog>("TfrmLog");
    RegisterForm<TfrmHistory>("TfrmHistory");
    // A list's "变更记录" opens a page of the viewer, under the viewer's own right. A dialog's
    // opens it as a window above the dialog: a page behind it could not be reached.
    SetRecordHistoryOpener([](const QString& kind, const QString& key, const QString& label) {
        const QString viewer = QStringLiteral("TfrmHistory");
        if (QApplication::activeModalWidget()) {
            OpenFormModal(viewer, kMenuHistory, [&](QWidget* form) {
                form->setWindowTitle(QStringLiteral("变更记录"));
                form->resize(1100, 560);
                if (auto* history = qobject_cast<TfrmHistory*>(form))
                    history->ShowRecord(kind, key, label);
            });
            return;
        }
        if (auto* form = qobject_cast<TfrmHistory*>(OpenFormInPage(viewer, QStringLiteral("变更记录"), kMenuHistory)))
            form->ShowRecord(kind, key, label);
    });
    RegisterForm<TfrmParams>("TfrmParams");
    RegisterForm<TfrmBackup>("TfrmBackup");
    RegisterForm<TfrmInit>("TfrmInit");
}
