#pragma once

#include "kit/TreePicker.h"

// "请选择工序类别": one of the step categories in use.
class TfrmSelGxType : public TTreePicker {
    Q_OBJECT
public:
    explicit TfrmSelGxType(QWidget* owner = nullptr);
};
