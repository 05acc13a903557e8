#include "admin/OperatorAdd.h"

#include "kit/FieldsDialog.h"
#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "services/Operators.h"

#include <QLineEdit>

TfrmOperatorAdd::TfrmOperatorAdd(QWidget* owner) : TEntryDialog(owner)
{
    StartAdd(nullptr, QStringLiteral("创建操作员"));
    edtNo = MakeEdit(QStringLiteral("edtNo"), this, kOperNoMaxLength);
    edtName = MakeEdit(QStringLiteral("edtName"), this, kOperNameMaxLength);
    edtPwd = MakeEdit(QStringLiteral("edtPwd"), this, kPasswordMaxLength, EchoMode::Password);
    edtPwd1 = MakeEdit(QStringLiteral("edtPwd1"), this, kPasswordMaxLength, EchoMode::Password);
    LayOutFieldsDialog(this, {.name = QStringLiteral("frmOperatorAdd"),
                              .rows = {{QStringLiteral("操作员编码："), edtNo},
                                       {QStringLiteral("操作员名称："), edtName},
                                       {QStringLiteral("密    码："), edtPwd},
                                       {QStringLiteral("确认密码："), edtPwd1}},
                              .okName = QStringLiteral("btnYes"),
                              .okCaption = QStringLiteral("保存"),
                              .onOk = [this] { btnYesClick(); },
                              .look = FieldsLook::Form});
    SetClearedFields({edtNo, edtName, edtPwd, edtPwd1});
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
