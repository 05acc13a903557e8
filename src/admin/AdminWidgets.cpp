#include "admin/AdminWidgets.h"

#include "platform/widgets/Messages.h"

#include <QLineEdit>
#include <QPushButton>

QLineEdit* MakeAdminEdit(const QString& name, int maxLength, bool masked, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    if (masked) {
        edit->setEchoMode(QLineEdit::Password);
        // Shown as "*", as everywhere in the program, rather than the style's dot.
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    return edit;
}

QPushButton* MakeAdminButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumSize(90, 28);
    button->setAutoDefault(false);
    return button;
}

void ShowEntryError(const QString& text) { ShowMessage(text, QStringLiteral("提示"), MsgIcon::Error); }
