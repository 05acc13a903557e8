#include "kit/InBase.h"

#include "kit/FormRegistry.h"

TfrmInBase::TfrmInBase(QWidget* owner) : QWidget(owner) {}

int TfrmInBase::Tag() const { return FormTag(this); }

void TfrmInBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        RunFormShow(this);
    }
}
