#pragma once

#include "kit/TreeEditor.h"

// "产品类别": the tree of goods categories, edited in place.
class TfrmGoodsType : public TTreeEditor {
    Q_OBJECT
public:
    explicit TfrmGoodsType(QWidget* owner = nullptr);
};
