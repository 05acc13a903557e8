#include "shell/LoginPwd.h"

#include "kit/FieldsDialog.h"
#include "kit/FormKit.h"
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
    edtPwd = MakeEdit(QStringLiteral("edtPwd"), this, kPasswordMaxLength, EchoMode::Password);
    edtPwd1 = MakeEdit(QStringLiteral("edtPwd1"), this, kPasswordMaxLength, EchoMode::Password);
    LayOutFieldsDialog(this, {.name = QStringLiteral("frmLoginPwd"),
                              .title = QStringLiteral("设置密码"),
                              .rows = {{QStringLiteral("新密码"), edtPwd}, {QStringLiteral("新密码确认"), edtPwd1}},
                              .note = lblNote,
                              .okName = QStringLiteral("btnYes"),
                              .okCaption = QStringLiteral("保存"),
                              .cancelCaption = QStringLiteral("以后再说"),
                              .onOk = [this] { btnYesClick(); },
                              .look = FieldsLook::Form});
}

void TfrmLoginPwd::FormShow() { edtPwd->setFocus(); }

void TfrmLoginPwd::btnYesClick()
{
    // Saving the empty password again would only be declining in other words.
    if (edtPwd->text().isEmpty()) {
        ShowEntryError(QStringLiteral("请输入新密码"));
        edtPwd->setFocus();
        return;
    }
    if (edtPwd->text() != edtPwd1->text()) {
        ShowEntryError(QStringLiteral("两次输入的密码不一致"));
        edtPwd1->setFocus();
        edtPwd1->selectAll();
        return;
    }
    if (const QString refusal = PasswordRefusal(edtPwd->text()); !refusal.isEmpty()) {
        ShowEntryError(refusal);
        edtPwd->setFocus();
        return;
    }
    if (!Guard([&] { UpdateOperatorPwd(CurrentOperNo, edtPwd->text()); }))
        return;
    ShowInfo(QStringLiteral("密码修改成功"));
    accept();
}
