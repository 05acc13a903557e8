#pragma once

#include "kit/FormEvents.h"

#include <QDialog>

// A modal dialog: fixed border, centred over the main window, Enter moving to the next control.
class TfrmModalBase : public QDialog, public TFormEvents {
    Q_OBJECT
public:
    explicit TfrmModalBase(QWidget* owner = nullptr);

protected:
    // Enter in an entry field moves on as Tab does; on a button it presses it.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool shown_ = false;
};
