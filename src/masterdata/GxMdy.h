#pragma once

#include "kit/EntryDialog.h"
#include "store/CatalogueRecords.h"

class ClientDataSet;
class LookupField;
class QLineEdit;
class QPushButton;

// "工序详情": adds steps one after another (the category stays for the next one) or changes one.
// Each save goes to the database first and is then mirrored in the step list.
class TfrmGxMdy : public TEntryDialog {
    Q_OBJECT
public:
    explicit TfrmGxMdy(QWidget* owner = nullptr);

    // "添加工序信息" in the category "[code]name".
    void AppendTo(ClientDataSet* list, const QString& typeCaption);
    // "添加工序信息" starting from another step's values, with no code.
    void CopyFrom(ClientDataSet* list, const TGx& gx);
    // "修改工序信息"; the step is found again by its code as it was.
    void Change(ClientDataSet* list, const TGx& gx);

    QString OldGxno() const { return oldGxno_; }

    void btnSaveClick() { SaveEntry(); }
    void btnCloseClick() { reject(); }
    void edtNameEdited(const QString& name);

protected:
    bool CheckEntry() override;
    void StoreEntry() override;
    void UpdateList() override;
    void ClearField(QWidget* field) override;

private:
    void fill(const TGx& gx);
    TGx entry() const;

    QString oldGxno_;   // change mode: the code the step had when the dialog opened
    TGx stored_;        // as stored, for the list

    QLineEdit* edtNo = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtHlpcode = nullptr;
    LookupField* edtType = nullptr;
    QLineEdit* edtUnit = nullptr;
    QLineEdit* edtPrice = nullptr;
    LookupField* edtPs = nullptr;
    QLineEdit* edtMm = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
};
