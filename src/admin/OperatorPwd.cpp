#include "admin/OperatorPwd.h"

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

TfrmOperatorPwd::TfrmOperatorPwd(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmOperatorPwd"));
    setWindowTitle(QStringLiteral("修改密码"));

    edtName = new QLabel(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtOldPwd = MakeEdit(QStringLiteral("edtOldPwd"), this, kPasswordMaxLength, EchoMode::Password);
    edtPwd = MakeEdit(QStringLiteral("edtPwd"), this, kPasswordMaxLength, EchoMode::Password);
    edtPwd1 = MakeEdit(QStringLiteral("edtPwd1"), this, kPasswordMaxLength, EchoMode::Password);
    for (QLineEdit* e : {edtOldPwd, edtPwd, edtPwd1})
        e->setMinimumWidth(200);
    btnYes = MakeDialogButton(QStringLiteral("btnYes"), QStringLiteral("保存"), this);
    btnCancel = MakeDialogButton(QStringLiteral("btnCancel"), QStringLiteral("退出"), this);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("操作员名称"), edtName);
    form->addRow(QStringLiteral("旧密码"), edtOldPwd);
    form->addRow(QStringLiteral("新密码"), edtPwd);
    form->addRow(QStringLiteral("新密码确认"), edtPwd1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addLayout(form);
    layout->addLayout(buttons);

    setTabOrder(edtOldPwd, edtPwd);
    setTabOrder(edtPwd, edtPwd1);
    setTabOrder(edtPwd1, btnYes);
    setTabOrder(btnYes, btnCancel);

    connect(btnYes, &QPushButton::clicked, this, &TfrmOperatorPwd::btnYesClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmOperatorPwd::FormCreate()
{
    edtName->setText(CurrentOperName);
    edtOldPwd->setFocus();
}

void TfrmOperatorPwd::btnYesClick()
{
    if (edtPwd->text() != edtPwd1->text()) {
        ShowEntryError(QStringLiteral("两次输入的密码不一致"));
        return;
    }
    if (const QString refusal = PasswordRefusal(edtPwd->text()); !refusal.isEmpty()) {
        ShowEntryError(refusal);
        return;
    }
    // The old password is checked where the new one is written; a wrong one comes back as a refusal.
    if (!Guard([&] { ChangeOwnPassword(edtOldPwd->text(), edtPwd->text()); }, Failure::EntryError))
        return;
    ShowInfo(QStringLiteral("密码修改成功"));
}
