#pragma once

#include "kit/EntryDialog.h"
#include "store/WorkRecords.h"

class ClientDataSet;
class LookupField;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// "订单数据": adds orders one after another (order number and customer stay while their boxes are
// ticked) or changes one. Each save goes to the database first and is then mirrored in the list.
class TfrmDjdataMdy : public TEntryDialog {
    Q_OBJECT
public:
    explicit TfrmDjdataMdy(QWidget* owner = nullptr);

    // "添加订单".
    void AppendTo(ClientDataSet* list);
    // "修改订单" for the list's row; the order number of an order in use and the product and
    // quantity of an order with lines stay as they are.
    void Change(ClientDataSet* list, int row, bool ordernoEditable, bool productEditable);

    void btnSaveClick();
    void btnCloseClick() { reject(); }
    void edtSpNoChanged();

protected:
    bool CheckEntry() override;
    void StoreEntry() override;
    void UpdateList() override;
    void ClearField(QWidget* field) override;

private:
    TDjdata entry() const;

    TDjdata rec_;   // the order as loaded (change mode), then as stored
    int lines_ = 0;  // lines made for a new order when it was saved

    QDateEdit* edtDt = nullptr;
    QLineEdit* edtOrderNo = nullptr;
    QCheckBox* chkOrderNo = nullptr;
    QLineEdit* edtBuyerName = nullptr;
    QCheckBox* chkBuyer = nullptr;
    LookupField* edtSpNo = nullptr;
    QLineEdit* edtSpName = nullptr;
    QLineEdit* edtSl = nullptr;
    QLineEdit* edtMm = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
};
