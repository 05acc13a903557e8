#pragma once

#include "kit/LookupField.h"
#include "kit/PickerBase.h"

// "选择员工": the employed staff, narrowed by department and by code, name or mnemonic.
class TfrmSelPerson : public TfrmPickerBase {
    Q_OBJECT
public:
    explicit TfrmSelPerson(QWidget* owner = nullptr);

    QString SelectedPsno() const;
    QString SelectedPsname() const;
    QString SelectedBmno() const;
    QString SelectedBmname() const;
    double SelectedTprice() const;
};

// An employee field: a typed code, name or mnemonic is looked up among the employed staff, the
// button opens TfrmSelPerson. The chosen row also carries bmno, bmname and tprice.
LookupSource PersonLookup();
