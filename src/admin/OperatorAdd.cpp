#include "admin/OperatorAdd.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "services/Operators.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmOperatorAdd::TfrmOperatorAdd(QWidget* owner) : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("frmOperatorAdd"));
    StartAdd(nullptr, QStringLiteral("创建操作员"));

    edtNo = MakeEdit(QStringLiteral("edtNo"), this, kOperNoMaxLength);
    edtName = MakeEdit(QStringLiteral("edtName"), this, kOperNameMaxLength);
    edtPwd = MakeEdit(QStringLiteral("edtPwd"), this, kPasswordMaxLength, EchoMode::Password);
    edtPwd1 = MakeEdit(QStringLiteral("edtPwd1"), this, kPasswordMaxLength, EchoMode::Password);
    for (QLineEdit* e : {edtNo, edtName, edtPwd, edtPwd1})
        e->setMinimumWidth(200);
    btnYes = MakeDialogButton(QStringLiteral("btnYes"), QStringLiteral("保存"), this);
    btnCancel = MakeDialogButton(QStringLiteral("btnCancel"), QStringLiteral("取消"), this);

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
    SetClearedFields({edtNo, edtName, edtPwd, edtPwd1});

    connect(btnYes, &QPushButton::clicked, this, &TfrmOperatorAdd::btnYesClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmOperatorAdd::CheckEntry()
{
    // Texts as typed: a code or name of blanks is a code or name.
    TOperator entered;
    entered.operno = edtNo->text();
    entered.opername = edtName->text();
    entered.pwd = edtPwd->text();
    if (const QString refusal = OperatorEntryRefusal(entered); !refusal.isEmpty()) {
        ShowEntryError(refusal);
        return false;
    }
    if (edtPwd->text() != edtPwd1->text()) {
        ShowEntryError(QStringLiteral("两次输入的密码不一致"));
        return false;
    }
    TOperator op;
    op.operno = edtNo->text();
    op.opername = edtName->text();
    bool exists = false;
    if (!Guard([&] { exists = OperatorExists(op); }))
        return false;
    if (exists) {
        ShowEntryError(QStringLiteral("编码或名称已存在！"));
        return false;
    }
    return true;
}

void TfrmOperatorAdd::StoreEntry()
{
    TOperator op;
    op.operno = edtNo->text();
    op.opername = edtName->text();
    op.pwd = edtPwd->text();
    AddOperator(op);
    ++added_;
}
