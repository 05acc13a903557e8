/*
 * A base for work forms hosted in the main window. It exposes the menu id kept by the form
 * registry, runs FormShow once on the first show, and offers forms a helper that makes Enter act
 * on a focused button or move focus.
 */
#include "kit/InBase.h"

#include "kit/FormRegistry.h"

#include <QAbstractButton>
#include <QKeyEvent>

TfrmInBase::TfrmInBase(QWidget* owner) : QWidget(owner) {}

int TfrmInBase::Tag() const { return FormTag(this); }

void TfrmInBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag limits FormShow to the first show; showing the form again after hiding it does not
    // rerun the handler.
    if (!shown_) {
        shown_ = true;
        RunFormShow(this);
    }
}

bool TfrmInBase::EnterMovesOn(const QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // When a button has focus, Enter clicks it instead of moving the focus on.
    if (auto* button = qobject_cast<QAbstractButton*>(focusWidget()))
        button->click();
    else
        focusNextChild();
    return true;
}
