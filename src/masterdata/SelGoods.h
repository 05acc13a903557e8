#pragma once

#include "kit/LookupField.h"
#include "kit/PickerBase.h"

// "选择产品": the products in use, narrowed by category and by code, name or mnemonic.
class TfrmSelGoods : public TfrmPickerBase {
    Q_OBJECT
public:
    explicit TfrmSelGoods(QWidget* owner = nullptr);

    QString SelectedSpno() const;
    QString SelectedSpname() const;
};

// A product field: a typed code, name or mnemonic is looked up among the products in use, the
// button opens TfrmSelGoods.
LookupSource GoodsLookup();
