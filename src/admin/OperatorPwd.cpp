#include "admin/OperatorPwd.h"

#include "admin/AdminWidgets.h"
#include "platform/widgets/Messages.h"
#include "services/Logs.h"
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
    edtOldPwd = MakeAdminEdit(QStringLiteral("edtOldPwd"), kPasswordMaxLength, true, this);
    edtPwd = MakeAdminEdit(QStringLiteral("edtPwd"), kPasswordMaxLength, true, this);
    edtPwd1 = MakeAdminEdit(QStringLiteral("edtPwd1"), kPasswordMaxLength, true, this);
    for (QLineEdit* e : {edtOldPwd, edtPwd, edtPwd1})
        e->setMinimumWidth(200);
    btnYes = MakeAdminButton(QStringLiteral("btnYes"), QStringLiteral("保存"), this);
    btnCancel = MakeAdminButton(QStringLiteral("btnCancel"), QStringLiteral("退出"), this);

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
    try {
        if (!VerifyOperatorPassword(CurrentOperNo, edtOldPwd->text())) {
            ShowEntryError(QStringLiteral("输入的旧密码不正确"));
            return;
        }
        // Throws when the operator's row is gone, so success is never reported for no change.
        const QString operno = CurrentOperNo;
        const QString password = edtPwd->text();
        RunLogged(QStringLiteral("修改密码"), [&] { UpdateOperatorPwd(operno, password); });
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    ShowInfo(QStringLiteral("密码修改成功"));
}
