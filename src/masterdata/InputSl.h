#pragma once

#include "shell/ModalBase.h"

class QLineEdit;
class QPushButton;

// "请输入数量": the quantity, price and sort number of one route line. The caller stores them.
class TfrmInputSl : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmInputSl(QWidget* owner = nullptr);

    void SetValues(double sl, double price, double xh);
    double Sl() const;
    double Price() const;
    // The sort number is whole: empty counts as 0, a fraction is rounded half away from zero.
    int Xh() const;

private:
    QLineEdit* edtSl = nullptr;
    QLineEdit* edtPrice = nullptr;
    QLineEdit* edtXh = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
