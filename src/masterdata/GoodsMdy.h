#pragma once

#include "kit/EntryDialog.h"
#include "store/CatalogueRecords.h"

class ClientDataSet;
class LookupField;
class QLineEdit;
class QPushButton;

// "产品详情": adds products one after another (category and model stay for the next one) or
// changes one. Each save goes to the database first and is then mirrored in the list's dataset.
class TfrmGoodsMdy : public TEntryDialog {
    Q_OBJECT
public:
    explicit TfrmGoodsMdy(QWidget* owner = nullptr);

    // "添加产品信息" in the category "[code]name".
    void AppendTo(ClientDataSet* list, const QString& typeCaption);
    // "添加产品信息" starting from another product's values, with no code.
    void CopyFrom(ClientDataSet* list, const TGood& goods);
    // "修改产品信息"; the product is found again by its code as it was.
    void Change(ClientDataSet* list, const TGood& goods);

    QString OldSpno() const { return oldSpno_; }

    void btnSaveClick() { SaveEntry(); }
    void btnCloseClick() { reject(); }
    void edtNameEdited(const QString& name);

protected:
    bool CheckEntry() override;
    void StoreEntry() override;
    void UpdateList() override;

private:
    void fill(const TGood& goods);
    TGood entry() const;

    QString oldSpno_;   // change mode: the code the product had when the dialog opened
    TGood stored_;      // as stored, for the list

    QLineEdit* edtNo = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtSpmodal = nullptr;
    QLineEdit* edtHlpcode = nullptr;
    LookupField* edtType = nullptr;
    QLineEdit* edtMm = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
};
