#pragma once

#include "kit/LookupField.h"
#include "kit/TreePicker.h"

// "请选择部门": one of the departments in use.
class TfrmSelDepart : public TTreePicker {
    Q_OBJECT
public:
    explicit TfrmSelDepart(QWidget* owner = nullptr);
};

// A department field: takes no typing; the button (or Enter while empty) opens TfrmSelDepart, whose leaf
// becomes the entry (bmno, bmname).
LookupSource DepartLookup();
