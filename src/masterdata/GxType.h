#pragma once

#include "kit/TreeEditor.h"

// "工序类别": the tree of process-step categories, edited in place.
class TfrmGxType : public TTreeEditor {
    Q_OBJECT
public:
    explicit TfrmGxType(QWidget* owner = nullptr);
};
