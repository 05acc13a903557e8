#pragma once

#include "kit/ModalBase.h"

class LookupField;

// "请选择产品": copies the route of one product to another that has none yet.
class TfrmGoodsGxCopy : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmGoodsGxCopy(QWidget* owner = nullptr);

    // Checks both products, asks, copies and reports; the dialog closes after an attempt.
    void btnOkClick();

private:
    LookupField* edtSp = nullptr;
    LookupField* edtSp2 = nullptr;
};
