#pragma once

#include "kit/ModalBase.h"

class NewPassword;
class QLabel;
class QLineEdit;

// "修改密码": the logged-in operator changes his own password; it takes effect at the next login.
class TfrmOperatorPwd : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmOperatorPwd(QWidget* owner = nullptr);

    void FormCreate() override;
    void btnYesClick();

private:
    QLabel* edtName = nullptr;
    QLineEdit* edtOldPwd = nullptr;
    NewPassword* pwd_ = nullptr;
};
