#include "admin/OperatorAdd.h"

#include "admin/AdminWidgets.h"
#include "platform/widgets/Messages.h"
#include "services/Logs.h"
#include "services/Operators.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmOperatorAdd::TfrmOperatorAdd(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmOperatorAdd"));
    setWindowTitle(QStringLiteral("创建操作员"));

    edtNo = MakeAdminEdit(QStringLiteral("edtNo"), kOperNoMaxLength, false, this);
    edtName = MakeAdminEdit(QStringLiteral("edtName"), kOperNameMaxLength, false, this);
    edtPwd = MakeAdminEdit(QStringLiteral("edtPwd"), kPasswordMaxLength, true, this);
    edtPwd1 = MakeAdminEdit(QStringLiteral("edtPwd1"), kPasswordMaxLength, true, this);
    for (QLineEdit* e : {edtNo, edtName, edtPwd, edtPwd1})
        e->setMinimumWidth(200);
    btnYes = MakeAdminButton(QStringLiteral("btnYes"), QStringLiteral("保存"), this);
    btnCancel = MakeAdminButton(QStringLiteral("btnCancel"), QStringLiteral("取消"), this);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("操作员编码："), edtNo);
    form->addRow(QStringLiteral("操作员名称："), edtName);
    form->addRow(QStringLiteral("密    码："), edtPwd);
    form->addRow(QStringLiteral("确认密码："), edtPwd1);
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

    setTabOrder(edtNo, edtName);
    setTabOrder(edtName, edtPwd);
    setTabOrder(edtPwd, edtPwd1);
    setTabOrder(edtPwd1, btnYes);
    setTabOrder(btnYes, btnCancel);

    connect(btnYes, &QPushButton::clicked, this, &TfrmOperatorAdd::btnYesClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmOperatorAdd::btnYesClick()
{
    // Texts as typed: a code or name of blanks is a code or name.
    if (edtNo->text().isEmpty()) {
        ShowEntryError(QStringLiteral("请输入操作员编码"));
        return;
    }
    if (edtName->text().isEmpty()) {
        ShowEntryError(QStringLiteral("请输入操作员名称"));
        return;
    }
    if (edtPwd->text() != edtPwd1->text()) {
        ShowEntryError(QStringLiteral("两次输入的密码不一致"));
        return;
    }
    TOperator op;
    op.operno = edtNo->text();
    op.opername = edtName->text();
    op.pwd = edtPwd->text();
    try {
        if (OperatorExists(op)) {
            ShowEntryError(QStringLiteral("编码或名称已存在！"));
            return;
        }
        RunLogged(QStringLiteral("创建操作员 ") + op.operno, [&op] { AddOperator(op); });
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    ++added_;
    for (QLineEdit* e : {edtNo, edtName, edtPwd, edtPwd1})
        e->clear();
    edtNo->setFocus();
}
