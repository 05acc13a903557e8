#pragma once

// A new password typed twice: "edtPwd" and "edtPwd1", shown as "*", no longer than a stored
// password may be. The dialogs that set a password place the two boxes in their rows and ask
// before they save; a refusal is shown as an entry error with the focus on the box to correct.

#include <QObject>

class QLineEdit;
class QWidget;

class NewPassword : public QObject {
public:
    explicit NewPassword(QWidget* parent);

    QLineEdit* edtPwd = nullptr;
    QLineEdit* edtPwd1 = nullptr;

    QString text() const;
    // False after "两次输入的密码不一致" when the two boxes differ (the second box selected).
    bool Agrees() const;
    // Agrees, and the password keeps the operators' rules (PasswordRefusal); false after its refusal.
    bool Acceptable() const;
};
