/*
 * Every message box goes through Show, which hands the request to an installed handler when there
 * is one and otherwise to showBox. showBox builds a modal QMessageBox over the active window, maps
 * the request's icon and buttons onto it, widens it so the title stays readable, and turns the
 * clicked button back into a MsgAnswer. The free functions below only fix titles, icons and
 * buttons and build the request.
 */
#include "platform/widgets/Messages.h"

#include "platform/AppError.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>

namespace {

// A function-local static, so it exists on first use; it is empty until SetHandler installs one,
// which means the real box.
Messages::Handler& handler()
{
    static Messages::Handler h;
    return h;
}

// A short text ("操作成功") makes a box so narrow that the window manager cuts its title to "…":
// every box is at least wide enough for its title and the frame's buttons.
void keepTitleReadable(QMessageBox& box, const QString& title)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // At least 260 pixels, or the title's width plus 160 for the frame's buttons: a title 200
    // pixels wide gives 360.
    const int width = std::max(260, box.fontMetrics().horizontalAdvance(title) + 160);
    // A zero-height spacer in a new bottom row spanning all columns widens the box without making
    // it taller.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

MsgAnswer showBox(const MessageRequest& r)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (r.icon) {
    case MsgIcon::Information: icon = QMessageBox::Information; break;
    case MsgIcon::Question: icon = QMessageBox::Question; break;
    case MsgIcon::Warning: icon = QMessageBox::Warning; break;
    case MsgIcon::Error: icon = QMessageBox::Critical; break;
    }
    const auto buttons = r.buttons == MsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    QMessageBox box(icon, r.title, r.text, buttons, QApplication::activeWindow());
    if (r.buttons == MsgButtons::YesNo)
        box.setDefaultButton(QMessageBox::Yes);
    keepTitleReadable(box, r.title);
    QAbstractButton* action = r.action.isEmpty() ? nullptr : box.addButton(r.action, QMessageBox::ActionRole);
    if (action) {
        // Enter presses the offered button.
        box.setDefaultButton(qobject_cast<QPushButton*>(action));
        // Escape and the close button say OK, as they do on a box without the offer.
        box.setEscapeButton(QMessageBox::Ok);
    }
    // For an added button the return value is not a standard button, so the clicked button is
    // checked first.
    const int answer = box.exec();
    if (action && box.clickedButton() == action)
        return MsgAnswer::Action;
    // An OK box answers Ok however it was closed.
    if (r.buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    // Any result other than No counts as Yes.
    return answer == QMessageBox::No ? MsgAnswer::No : MsgAnswer::Yes;
}

} // namespace

namespace Messages {

MsgAnswer Show(const MessageRequest& request)
{
    // With a handler installed, no box is shown at all.
    if (handler())
        return handler()(request);
    return showBox(request);
}

Handler SetHandler(Handler h)
{
    // The old handler is moved out before the new one goes in, so the caller can put it back
    // later.
    Handler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace Messages

void ShowMessage(const QString& text, const QString& title, MsgIcon icon)
{
    Messages::Show({text, title, icon, MsgButtons::Ok, {}});
}

bool ShowMessageWithAction(const QString& text, const QString& title, MsgIcon icon, const QString& action)
{
    return Messages::Show({text, title, icon, MsgButtons::Ok, action}) == MsgAnswer::Action;
}

void ShowInfo(const QString& text) { ShowMessage(text, QStringLiteral("提示"), MsgIcon::Information); }

void ShowError(const QString& message)
{
    ShowMessage(QStringLiteral("出现错误(") + message + QStringLiteral(")"), QStringLiteral("出现错误"), MsgIcon::Error);
}

void ShowError(const std::exception& e) { ShowError(ErrorText(e)); }

void ShowSuccess(const QString& text) { ShowMessage(text, QStringLiteral("成功"), MsgIcon::Information); }

void ShowErrorBox(const QString& text) { ShowMessage(text, QStringLiteral("错误"), MsgIcon::Error); }

bool Confirm(const QString& text, const QString& title)
{
    // Ok or Action from a handler also count as going ahead.
    return Messages::Show({text, title, MsgIcon::Question, MsgButtons::YesNo, {}}) != MsgAnswer::No;
}
