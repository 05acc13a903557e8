#include "shell/LoginPwd.h"

#include "kit/FieldsDialog.h"
#include "kit/FormKit.h"
#include "kit/NewPassword.h"
#include "kit/Guard.h"
#include "platform/widgets/Messages.h"
#include "services/Operators.h"
#include "store/Session.h"

#include <QLabel>
#include <QLineEdit>

TfrmLoginPwd::TfrmLoginPwd(QWidget* owner) : TfrmModalBase(owner)
{
    QLabel* lblNote = MakeLabel(QStringLiteral("系统管理员的密码还是空的，任何人都能以 001 登录。\n"
                                               "为安全起见，请现在设置密码；也可以以后在“修改密码”中设置。"),
                                this, QStringLiteral("lblNote"));
    pwd_ = new NewPassword(this);
    LayOutFieldsDialog(this, {.name = QStringLiteral("frmLoginPwd"),
                              .title = QStringLiteral("设置密码"),
                              .rows = {{QStringLiteral("新密码"), pwd_->edtPwd}, {QStringLiteral("新密码确认"), pwd_->edtPwd1}},
                              .note = lblNote,
                              .okName = QStringLiteral("btnYes"),
                              .okCaption = QStringLiteral("保存"),
                              .cancelCaption = QStringLiteral("以后再说"),
                              .onOk = [this] { btnYesClick(); },
                              .look = FieldsLook::Form});
}

void TfrmLoginPwd::FormShow() { pwd_->edtPwd->setFocus(); }

void TfrmLoginPwd::btnYesClick()
{
    // Saving the empty password again would only be declining in other words.
    if (pwd_->text().isEmpty()) {
        ShowEntryError(QStringLiteral("请输入新密码"));
        pwd_->edtPwd->setFocus();
        return;
    }
    if (!pwd_->Acceptable())
        return;
    if (!Guard([&] { UpdateOperatorPwd(CurrentOperNo, pwd_->text()); }))
        return;
    ShowInfo(QStringLiteral("密码修改成功"));
    accept();
}
