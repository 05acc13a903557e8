#pragma once

#include "kit/LookupField.h"
#include "kit/PickerBase.h"

#include <QStringList>

// "选择工序": the steps in use, narrowed by category and by code, name or mnemonic.
class TfrmSelGx : public TfrmPickerBase {
    Q_OBJECT
public:
    explicit TfrmSelGx(QWidget* owner = nullptr);

    QString SelectedGxno() const;
    QString SelectedGxname() const;
    QString SelectedUnit() const;
    double SelectedPrice() const;
};

// "选择工序" with a tick per row: the codes of every ticked step.
class TfrmSelGxMulti : public TfrmPickerBase {
    Q_OBJECT
public:
    explicit TfrmSelGxMulti(QWidget* owner = nullptr);

    QStringList SelectedGxnos() const;
};

// A step field over all steps in use: a typed code, name or mnemonic is looked up, the button
// opens TfrmSelGx. The chosen row also carries unit and price.
LookupSource GxLookup();
