/*
 * Dialog where the logged-in operator changes his own password. FormCreate puts the session's
 * operator name in a label and focuses the old-password box. On save, NewPassword first judges the
 * new pair; then ChangeOwnPassword gets old and new under Guard, with failures shown as entry
 * errors.
 */
#include "admin/OperatorPwd.h"

#include "kit/FieldsDialog.h"
#include "kit/FormKit.h"
#include "kit/NewPassword.h"
#include "kit/Guard.h"
#include "platform/widgets/Messages.h"
#include "services/Operators.h"
#include "store/Session.h"

#include <QLabel>
#include <QLineEdit>

TfrmOperatorPwd::TfrmOperatorPwd(QWidget* owner) : TfrmModalBase(owner)
{
    // A label: the name is shown, not edited.
    edtName = new QLabel(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtOldPwd = MakeEdit(QStringLiteral("edtOldPwd"), this, kPasswordMaxLength, EchoMode::Password);
    pwd_ = new NewPassword(this);
    LayOutFieldsDialog(this, {.name = QStringLiteral("frmOperatorPwd"),
                              .title = QStringLiteral("修改密码"),
                              .rows = {{QStringLiteral("操作员名称"), edtName},
                                       {QStringLiteral("旧密码"), edtOldPwd},
                                       {QStringLiteral("新密码"), pwd_->edtPwd},
                                       {QStringLiteral("新密码确认"), pwd_->edtPwd1}},
                              .okName = QStringLiteral("btnYes"),
                              .okCaption = QStringLiteral("保存"),
                              .cancelCaption = QStringLiteral("退出"),
                              .onOk = [this] { btnYesClick(); },
                              .look = FieldsLook::Form});
}

void TfrmOperatorPwd::FormCreate()
{
    edtName->setText(CurrentOperName);
    edtOldPwd->setFocus();
}

void TfrmOperatorPwd::btnYesClick()
{
    // A new password NewPassword does not accept stops before any service call; the old one is not
    // checked here.
    if (!pwd_->Acceptable())
        return;
    // The old password is checked where the new one is written; a wrong one comes back as a refusal.
    if (!Guard([&] { ChangeOwnPassword(edtOldPwd->text(), pwd_->text()); }, Failure::EntryError))
        return;
    // The dialog stays open after success; only "退出" closes it.
    ShowInfo(QStringLiteral("密码修改成功"));
}
