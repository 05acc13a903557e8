#pragma once

#include "kit/FormEvents.h"

#include <QWidget>

// A work form hosted in a page of the main window.
class TfrmInBase : public QWidget, public TFormEvents {
    Q_OBJECT
public:
    explicit TfrmInBase(QWidget* owner = nullptr);

    // Asked before the page that hosts the form closes; false keeps the page open.
    virtual bool CanClosePage() { return true; }

    // The menu id the form was opened for; 0 while it is being constructed.
    int Tag() const;

protected:
    // FormShow runs when the form is first shown (after Tag is set).
    void showEvent(QShowEvent* event) override;
    // Enter presses the focused button, or moves to the next control as Tab does. For a form's
    // keyPressEvent: true when the key was Enter and has been used.
    bool EnterMovesOn(const QKeyEvent* event);

private:
    bool shown_ = false;
};
