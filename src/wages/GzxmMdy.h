#pragma once

#include "shell/ModalBase.h"
#include "store/WageRecords.h"

class ClientDataSet;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "工资项目": adds wage items (the dialog stays open for the next one until "关闭(&E)") or changes
// one. Each save goes to the database first and is then mirrored in the list's dataset.
class TfrmGzxmMdy : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmGzxmMdy(QWidget* owner = nullptr);

    // Add mode: "添加工资项目"; saved items are appended to the list.
    void AppendTo(ClientDataSet* list);
    // Change mode: "修改工资项目", filled from the item, whose code stays. The type cannot change
    // any more: the item's sheet column was created with it.
    void Change(ClientDataSet* list, const TGzxm& item);

    bool IsAddMode() const { return addMode_; }

    void btnSaveClick();
    void btnCloseClick();

private:
    void mirrorInList(const TGzxm& item);

    bool addMode_ = true;
    QString xmcode_;   // change mode: the item's key
    ClientDataSet* list_ = nullptr;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* edtName = nullptr;
    QComboBox* cboType = nullptr;
    QLineEdit* edtSize = nullptr;
    QLineEdit* edtXh = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
};
