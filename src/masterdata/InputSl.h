#pragma once

#include "kit/ModalBase.h"

#include <functional>

class ClientDataSet;
class QLineEdit;

// "请输入数量": the quantity, price and sort number of one route line. The caller stores them.
class TfrmInputSl : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmInputSl(QWidget* owner = nullptr);

    void SetValues(double sl, double price, double xh);
    // A route line's change as both route editors ask it: the row's quantity, price and sort
    // number shown, then asked; a quantity of 0 is refused with "数量不能为0". True when the
    // values are to be stored.
    bool AskLine(const ClientDataSet& lines, int row);
    // AskLine over a dialog of its own, then the values stored through store (a failure is
    // shown). True when the values were to be stored.
    static bool ChangeLine(QWidget* owner, const ClientDataSet& lines, int row,
                           const std::function<void(int xh, double price, double sl)>& store);
    double Sl() const;
    double Price() const;
    // The sort number is whole: empty counts as 0, a fraction is rounded half away from zero.
    int Xh() const;

private:
    QLineEdit* edtSl = nullptr;
    QLineEdit* edtPrice = nullptr;
    QLineEdit* edtXh = nullptr;
};
