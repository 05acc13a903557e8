#pragma once

#include "kit/ModalBase.h"

class QCheckBox;
class QPushButton;

// "数据初始化": empties the chosen groups of tables. Order, piece-work and wage data are always
// emptied; a category can go only together with the records that use it.
class TfrmInit : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmInit(QWidget* owner = nullptr);

    void chkBmClick();
    void chkPersonClick();
    void chkGoodsTypeClick();
    void chkGoodsClick();
    void chkGxTypeClick();
    void chkGxClick();
    void btnDelClick();

private:
    QCheckBox* chkBm = nullptr;
    QCheckBox* chkPerson = nullptr;
    QCheckBox* chkGoodsType = nullptr;
    QCheckBox* chkGoods = nullptr;
    QCheckBox* chkGxType = nullptr;
    QCheckBox* chkGx = nullptr;
    QCheckBox* chkGzxm = nullptr;
    QCheckBox* chkOper = nullptr;
    QCheckBox* chkItem = nullptr;
    QCheckBox* chkLog = nullptr;
    QCheckBox* chkDjdata = nullptr;
    QCheckBox* chkJjdata = nullptr;
    QCheckBox* chkGzdata = nullptr;
    QCheckBox* chkHistory = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnClose = nullptr;
};
