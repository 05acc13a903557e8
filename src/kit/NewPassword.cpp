/*
 * Two password boxes made by MakeEdit under the parent widget. Acceptable checks first that they
 * match, through Agrees, and then asks PasswordRefusal. Each failure shows an entry error and
 * moves the focus to the box that needs correcting.
 */
#include "kit/NewPassword.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "services/Operators.h"

#include <QLineEdit>

NewPassword::NewPassword(QWidget* parent)
    : QObject(parent),
      edtPwd(MakeEdit(QStringLiteral("edtPwd"), parent, kPasswordMaxLength, EchoMode::Password)),
      edtPwd1(MakeEdit(QStringLiteral("edtPwd1"), parent, kPasswordMaxLength, EchoMode::Password))
{
}

QString NewPassword::text() const { return edtPwd->text(); }

bool NewPassword::Agrees() const
{
    if (edtPwd->text() == edtPwd1->text())
        return true;
    ShowEntryError(QStringLiteral("两次输入的密码不一致"));
    edtPwd1->setFocus();
    edtPwd1->selectAll();
    return false;
}

bool NewPassword::Acceptable() const
{
    if (!Agrees())
        return false;
    // An empty refusal means the password passes; any other text is shown to the user as it
    // stands.
    if (const QString refusal = PasswordRefusal(edtPwd->text()); !refusal.isEmpty()) {
        ShowEntryError(refusal);
        edtPwd->setFocus();
        return false;
    }
    return true;
}
