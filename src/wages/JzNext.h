#pragma once

#include "kit/ModalBase.h"

class QDateEdit;
class QPushButton;

// The month carry-over ("结转下月"): the source month's wages become the target month's, so that
// a month starts from the values of the last one. Stays open after a carry-over.
class TfrmJzNext : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmJzNext(QWidget* owner = nullptr);

    void FormCreate() override;

private:
    void btnOkClick();

    QDateEdit* edtSource_;
    QDateEdit* edtTarget_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
};
