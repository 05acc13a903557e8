#pragma once

// The small pieces every form is built from, so that a form holds its layout and its handlers
// and nothing else. Every maker names the widget (objectName) so tests and readers find it.

#include <QString>
#include <QStyle>

#include <functional>

class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;

// A tool button with its caption beside a standard icon, added to the end of the bar or in front
// of the bar's action `before`.
QToolButton* MakeToolButton(QToolBar* bar, const QString& name, const QString& caption, QStyle::StandardPixmap icon,
                            QAction* before = nullptr);

// The tool bar of a form: named "ToolBar1", 20-pixel icons; the caller adds it to its layout.
QToolBar* MakeToolBar(QWidget* parent);

// "选中(Enter)" (the default button) and "取消(Esc)" of a picker, in a row that keeps them right.
struct PickerButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QHBoxLayout* row = nullptr;
};
PickerButtons MakePickerButtons(QWidget* dialog);

// A push button that Enter in a neighbouring field does not press by accident (no auto-default).
QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent);
// The same, sized for a row or column of dialog buttons (90 x 28 at least).
QPushButton* MakeDialogButton(const QString& name, const QString& caption, QWidget* parent);

enum class EchoMode { Plain, Password };
// A line edit; maxLength 0 keeps Qt's default. Passwords show "*" as everywhere in the program.
QLineEdit* MakeEdit(const QString& name, QWidget* parent, int maxLength = 0, EchoMode echo = EchoMode::Plain);
// A line edit that takes whole numbers of at most maxDigits digits; empty reads as 0.
QLineEdit* MakeWholeNumberEdit(const QString& name, QWidget* parent, int maxDigits);
// A line edit that takes numbers of no sign with at most `decimals` places (prices, quantities,
// factors); empty reads as 0 through StrToFloatOrZero.
QLineEdit* MakeDecimalEdit(const QString& name, QWidget* parent, int decimals);

// A label; name may be empty for a caption nobody looks up.
QLabel* MakeLabel(const QString& caption, QWidget* parent, const QString& name = QString());
// The title panel under a form's tool bar ("lblTitle"): the caption in a larger bold font.
QLabel* MakeTitlePanel(const QString& caption, QWidget* parent);

// The wait cursor while a long step runs; restored when the guard goes, also on an exception.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Runs showBox (a message box in the middle of the work) with the normal cursor, then puts
    // the wait cursor back, also when showBox throws.
    static void Lifted(const std::function<void()>& showBox);
};
