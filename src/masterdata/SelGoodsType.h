#pragma once

#include "kit/LookupField.h"
#include "kit/TreePicker.h"

// "请选择产品类别": one of the goods categories in use.
class TfrmSelGoodsType : public TTreePicker {
    Q_OBJECT
public:
    explicit TfrmSelGoodsType(QWidget* owner = nullptr);
};

// A goods-category field: takes no typing; the button (or Enter while empty) opens TfrmSelGoodsType, whose leaf
// becomes the entry (typeno, typename).
LookupSource GoodsTypeLookup();
