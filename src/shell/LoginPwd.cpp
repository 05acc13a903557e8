#include "shell/LoginPwd.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/widgets/Messages.h"
#include "services/Operators.h"
#include "store/Session.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLoginPwd::TfrmLoginPwd(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmLoginPwd"));
    setWindowTitle(QStringLiteral("设置密码"));

    lblNote = new QLabel(QStringLiteral("系统管理员的密码还是空的，任何人都能以 001 登录。\n"
                                        "为安全起见，请现在设置密码；也可以以后在“修改密码”中设置。"),
                         this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    edtPwd = MakeEdit(QStringLiteral("edtPwd"), this, kPasswordMaxLength, EchoMode::Password);
    edtPwd1 = MakeEdit(QStringLiteral("edtPwd1"), this, kPasswordMaxLength, EchoMode::Password);
    for (QLineEdit* e : {edtPwd, edtPwd1})
        e->setMinimumWidth(200);
    btnYes = MakeDialogButton(QStringLiteral("btnYes"), QStringLiteral("保存"), this);
    btnCancel = MakeDialogButton(QStringLiteral("btnCancel"), QStringLiteral("以后再说"), this);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("新密码"), edtPwd);
    form->addRow(QStringLiteral("新密码确认"), edtPwd1);
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(form);
    centred->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(lblNote);
    layout->addLayout(centred);
    layout->addLayout(buttons);

    setTabOrder(edtPwd, edtPwd1);
    setTabOrder(edtPwd1, btnYes);
    setTabOrder(btnYes, btnCancel);

    connect(btnYes, &QPushButton::clicked, this, &TfrmLoginPwd::btnYesClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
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
