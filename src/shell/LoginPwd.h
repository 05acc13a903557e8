#pragma once

#include "kit/ModalBase.h"

class NewPassword;

// "设置密码": asked right after "001" logs in with the empty password he was delivered with. He
// types a new password twice and saves it, or declines ("以后再说") and is asked again at his next
// login while the password stays empty.
class TfrmLoginPwd : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmLoginPwd(QWidget* owner = nullptr);

    void FormShow() override;
    void btnYesClick();

private:
    NewPassword* pwd_ = nullptr;
};
