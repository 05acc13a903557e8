#pragma once

#include "kit/EntryDialog.h"
#include "store/WageRecords.h"

class ClientDataSet;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "工资项目": adds wage items (the dialog stays open for the next one until "关闭(&E)") or changes
// one. Each save goes to the database first and is then mirrored in the list's dataset.
class TfrmGzxmMdy : public TEntryDialog {
    Q_OBJECT
public:
    explicit TfrmGzxmMdy(QWidget* owner = nullptr);

    // Add mode: "添加工资项目"; saved items are appended to the list.
    void AppendTo(ClientDataSet* list);
    // Change mode: "修改工资项目", filled from the item, whose code stays. The type cannot change
    // any more: the item's sheet column was created with it.
    void Change(ClientDataSet* list, const TGzxm& item);

    void btnSaveClick() { SaveEntry(); }
    void btnCloseClick() { reject(); }

protected:
    bool CheckEntry() override;
    void StoreEntry() override;
    void UpdateList() override;
    void ClearField(QWidget* field) override;

private:
    TGzxm entry() const;
    void proposeNextXh();

    int largestXh_ = 0;   // add mode: the largest order number stored, listed or saved here
    QString xmcode_;   // change mode: the item's key; add mode: the code the last save drew
    TGzxm stored_;     // as stored, for the list

    QLabel* lblName = nullptr;
    QLabel* lblType = nullptr;
    QLabel* lblSize = nullptr;
    QLabel* lblXh = nullptr;
    QLineEdit* edtName = nullptr;
    QComboBox* cboType = nullptr;
    QLineEdit* edtSize = nullptr;
    QLineEdit* edtXh = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
};
