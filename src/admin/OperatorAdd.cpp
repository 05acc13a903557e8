/*
 * Dialog for creating operators on top of TEntryDialog: a code, a name and a NewPassword pair. The
 * save button calls the base's SaveEntry, and this class supplies the checks in CheckEntry and the
 * write in StoreEntry. addedCount reports how many writes succeeded.
 */
#include "admin/OperatorAdd.h"

#include "kit/FieldsDialog.h"
#include "kit/FormKit.h"
#include "kit/NewPassword.h"
#include "kit/Guard.h"
#include "services/Operators.h"

#include <QLineEdit>

TfrmOperatorAdd::TfrmOperatorAdd(QWidget* owner) : TEntryDialog(owner)
{
    StartAdd(nullptr, QStringLiteral("创建操作员"));
    edtNo = MakeEdit(QStringLiteral("edtNo"), this, kOperNoMaxLength);
    edtName = MakeEdit(QStringLiteral("edtName"), this, kOperNameMaxLength);
    pwd_ = new NewPassword(this);
    LayOutFieldsDialog(this, {.name = QStringLiteral("frmOperatorAdd"),
                              .rows = {{QStringLiteral("操作员编码："), edtNo},
                                       {QStringLiteral("操作员名称："), edtName},
                                       {QStringLiteral("密    码："), pwd_->edtPwd},
                                       {QStringLiteral("确认密码："), pwd_->edtPwd1}},
                              .okName = QStringLiteral("btnYes"),
                              .okCaption = QStringLiteral("保存"),
                              .onOk = [this] { btnYesClick(); },
                              .look = FieldsLook::Form});
    SetClearedFields({edtNo, edtName, pwd_->edtPwd, pwd_->edtPwd1});
}

bool TfrmOperatorAdd::CheckEntry()
{
    // Texts as typed: a code or name of blanks is a code or name.
    TOperator entered;
    entered.operno = edtNo->text();
    entered.opername = edtName->text();
    entered.pwd = pwd_->text();
    // The cheapest checks come first: the text rules, then the two passwords agreeing, then a
    // database lookup.
    if (const QString refusal = OperatorEntryRefusal(entered); !refusal.isEmpty()) {
        ShowEntryError(refusal);
        return false;
    }
    if (!pwd_->Agrees())
        return false;
    TOperator op;
    op.operno = edtNo->text();
    op.opername = edtName->text();
    bool exists = false;
    // A failed lookup refuses the entry just like a duplicate.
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
    op.pwd = pwd_->text();
    // Not wrapped in Guard here; added_ grows only when AddOperator returns normally.
    AddOperator(op);
    ++added_;
}
