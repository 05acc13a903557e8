#pragma once

// The step pickers of piece-work entry, both titled "选择工序": the steps of one product's route,
// and the lines of one order with their remaining quantity.

#include "kit/PickerBase.h"

class TfrmSelGxOfSp : public TfrmPickerBase {
    Q_OBJECT
public:
    TfrmSelGxOfSp(const QString& spno, QWidget* owner = nullptr);

    QString SelectedGxno() const;
    QString SelectedGxname() const;
    QString SelectedUnit() const;
    double SelectedPrice() const;   // the route's price
};

class TfrmSelGxOfDj : public TfrmPickerBase {
    Q_OBJECT
public:
    TfrmSelGxOfDj(const QString& djno, QWidget* owner = nullptr);

    QString SelectedGxno() const;
    QString SelectedGxname() const;
    QString SelectedUnit() const;
    double SelectedPrice() const;   // the order line's price
    QString SelectedXno() const;
    double SelectedNotsl() const;
};
