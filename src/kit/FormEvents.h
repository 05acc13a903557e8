#pragma once

class QWidget;

// The creation and show handlers of the program's forms. Whoever opens a form runs them through
// RunFormCreate/RunFormShow, which show a failure through the application-wide display and let
// the form open with whatever its handler completed.
class TFormEvents {
public:
    virtual ~TFormEvents() = default;
    virtual void FormCreate() {}
    virtual void FormShow() {}
};

// Runs the form's creation handler when it has one (right after construction, before Tag is set).
void RunFormCreate(QWidget* form);
void RunFormShow(TFormEvents* form);
