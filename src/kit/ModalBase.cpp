/*
 * A base for modal dialogs. Its window flags keep only a title, a system menu and a close button.
 * Enter on a focused button clicks it, and Enter anywhere outside a multi-line text box moves the
 * focus on. The form-show handlers run once, on the first show.
 */
#include "kit/ModalBase.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

TfrmModalBase::TfrmModalBase(QWidget* owner) : QDialog(owner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
}

void TfrmModalBase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* focus = focusWidget();
        if (auto* button = qobject_cast<QAbstractButton*>(focus)) {
            button->click();
            return;
        }
        if (!qobject_cast<QTextEdit*>(focus) && !qobject_cast<QPlainTextEdit*>(focus)) {
            focusNextChild();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TfrmModalBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        // shown_ stays true after a hide, so a dialog shown again does not run RunFormShow a
        // second time.
        RunFormShow(this);
    }
}
