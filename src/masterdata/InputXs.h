#pragma once

#include "kit/ModalBase.h"

class QLineEdit;

// "请输入数量": one worker's share factor and fixed unit price for a step.
class TfrmInputXs : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmInputXs(QWidget* owner = nullptr);

    void SetValues(double xs, double xje);
    // Empty reads as 0.
    double Xs() const;
    double Xje() const;

    // Closes with OK when the share may be stored, else says why and stays open.
    void btnOkClick();

protected:
    // Enter moves from the factor to the price; in the price, the last field, it confirms.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* edtXs = nullptr;
    QLineEdit* edtXje = nullptr;
};
