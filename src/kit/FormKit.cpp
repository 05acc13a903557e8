/*
 * Makes the standard widgets the forms are built from. Each maker names and configures one widget
 * or button row and returns it for the caller to place. WaitCursor pairs pushing and popping the
 * application override cursor through construction and destruction. Lifted lets a box appear
 * mid-work with the normal cursor.
 */
#include "kit/FormKit.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QToolButton>

QToolBar* MakeToolBar(QWidget* parent)
{
    auto* bar = new QToolBar(parent);
    // Every form's bar has this same name.
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setIconSize(QSize(20, 20));
    return bar;
}

PickerButtons MakePickerButtons(QWidget* dialog)
{
    PickerButtons b;
    b.ok = new QPushButton(QStringLiteral("选中(Enter)"), dialog);
    b.ok->setObjectName(QStringLiteral("btnOk"));
    // As the default button, "选中" is pressed by Enter anywhere in the picker.
    b.ok->setDefault(true);
    b.cancel = new QPushButton(QStringLiteral("取消(Esc)"), dialog);
    b.cancel->setObjectName(QStringLiteral("btnCancel"));
    b.row = new QHBoxLayout;
    b.row->addStretch();
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    return b;
}

QToolButton* MakeToolButton(QToolBar* bar, const QString& name, const QString& caption, QStyle::StandardPixmap icon,
                            QAction* before)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    // The icon comes from the bar's own style, so it matches the bar's look.
    button->setIcon(bar->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // insertWidget places the button in front of the given action; without one the button goes at
    // the end.
    if (before)
        bar->insertWidget(before, button);
    else
        bar->addWidget(button);
    return button;
}

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Without auto-default, Enter in a field of a dialog does not press this button.
    button->setAutoDefault(false);
    return button;
}

QPushButton* MakeDialogButton(const QString& name, const QString& caption, QWidget* parent)
{
    QPushButton* button = MakeButton(name, caption, parent);
    button->setMinimumSize(90, 28);
    return button;
}

QLineEdit* MakeEdit(const QString& name, QWidget* parent, int maxLength, EchoMode echo)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Zero or a negative length leaves Qt's default maximum in place.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (echo == EchoMode::Password) {
        edit->setEchoMode(QLineEdit::Password);
        // "*" rather than the style's dot.
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    return edit;
}

QLineEdit* MakeWholeNumberEdit(const QString& name, QWidget* parent, int maxDigits)
{
    QLineEdit* edit = MakeEdit(name, parent);
    // The validator must match the whole text. With maxDigits 4, it accepts "" and "0123" and
    // rejects "12345" and "-1". The validator is parented to the edit and goes with it.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(maxDigits)), edit));
    return edit;
}

QLineEdit* MakeDecimalEdit(const QString& name, QWidget* parent, int decimals)
{
    QLineEdit* edit = MakeEdit(name, parent);
    // With decimals 2, this accepts "", "12", "12." and "12.34", and rejects ".5", "1.234" and a
    // 13-digit whole part.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("([0-9]{1,12}(\\.[0-9]{0,%1})?)?").arg(decimals)), edit));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

QLabel* MakeLabel(const QString& caption, QWidget* parent, const QString& name)
{
    auto* label = new QLabel(caption, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QLabel* MakeTitlePanel(const QString& caption, QWidget* parent)
{
    auto* title = new QLabel(caption, parent);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont font = title->font();
    font.setBold(true);
    // The program's font is sized in pixels; a font from elsewhere may be sized in points.
    if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * 3 / 2);
    else
        font.setPointSizeF(font.pointSizeF() * 1.5);
    title->setFont(font);
    title->setFrameShape(QFrame::StyledPanel);
    title->setContentsMargins(8, 6, 8, 6);
    return title;
}

// Each guard pushes one override cursor and its destructor pops it, so nested guards unwind in
// order.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }
// This pops the current override cursor so the box shows the normal one. SetBack's destructor
// pushes the wait cursor again, even when showBox throws, so an enclosing WaitCursor's pop stays
// balanced.
void WaitCursor::Lifted(const std::function<void()>& showBox)
{
    struct SetBack {
        ~SetBack() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    };
    QApplication::restoreOverrideCursor();
    const SetBack setBack;
    showBox();
}
