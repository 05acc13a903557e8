#pragma once

#include <QString>
#include <exception>
#include <functional>

// Every message box of the program passes through here, so that texts, titles, icons and buttons
// live in one place and tests can answer the boxes.
enum class MsgIcon { Information, Question, Warning, Error };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No, Action };

struct MessageRequest {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::Information;
    MsgButtons buttons = MsgButtons::Ok;
    // A button offering the way out of what the box reports ("从备份恢复…"), beside OK; pressing
    // it answers Action.
    QString action;
};

namespace Messages {
using Handler = std::function<MsgAnswer(const MessageRequest&)>;

MsgAnswer Show(const MessageRequest& request);

// Replaces the box with another answerer (tests); returns the previous one. An empty handler
// restores the real message box.
Handler SetHandler(Handler handler);
} // namespace Messages

// A box with any text, title and icon, OK only.
void ShowMessage(const QString& text, const QString& title, MsgIcon icon);
// The same with one more button, named action; true when that button was pressed.
bool ShowMessageWithAction(const QString& text, const QString& title, MsgIcon icon, const QString& action);
// Notices, refusals and success: titled "提示".
void ShowInfo(const QString& text);
// A failed operation caught by a form: "出现错误(" + message + ")" titled "出现错误".
void ShowError(const std::exception& e);
void ShowError(const QString& message);
// Success of a large operation (data initialisation): titled "成功".
void ShowSuccess(const QString& text);
// Errors found by the program itself: titled "错误".
void ShowErrorBox(const QString& text);
// Yes/No question; the action goes ahead unless the answer is No.
bool Confirm(const QString& text, const QString& title = QStringLiteral("询问"));
