#pragma once

#include "kit/TreeEditor.h"

// "部门信息": the department tree, edited in place.
class TfrmDepart : public TTreeEditor {
    Q_OBJECT
public:
    explicit TfrmDepart(QWidget* owner = nullptr);
};
