#pragma once

#include "kit/EntryDialog.h"
#include "store/CatalogueRecords.h"

class ClientDataSet;
class DateField;
class LookupField;
class QComboBox;
class QLineEdit;
class QPushButton;

// "员工详情": adds employees one after another (department and state stay for the next one) or
// changes one. Each save goes to the database first and is then mirrored in the list's dataset.
class TfrmPersonMdy : public TEntryDialog {
    Q_OBJECT
public:
    explicit TfrmPersonMdy(QWidget* owner = nullptr);

    // "添加员工信息" in the department "[code]name".
    void AppendTo(ClientDataSet* list, const QString& departCaption);
    // "添加员工信息" starting from another employee's values, with no code.
    void CopyFrom(ClientDataSet* list, const TPerson& person);
    // "修改员工信息"; the employee is found again by his code as it was.
    void Change(ClientDataSet* list, const TPerson& person);

    QString OldPsno() const { return oldPsno_; }

    void btnSaveClick() { SaveEntry(); }
    void btnCloseClick() { reject(); }
    void edtNameEdited(const QString& name);
    void edtJobPick();

protected:
    bool CheckEntry() override;
    void StoreEntry() override;
    void UpdateList() override;
    void ClearField(QWidget* field) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(const TPerson& person);
    TPerson entry() const;

    QString oldPsno_;   // change mode: the code the employee had when the dialog opened
    TPerson stored_;    // as stored, for the list

    QLineEdit* edtNo = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtHlpcode = nullptr;
    LookupField* edtBm = nullptr;
    QLineEdit* edtPrice = nullptr;
    QLineEdit* edtJob = nullptr;
    QComboBox* cboSex = nullptr;
    QLineEdit* edtAge = nullptr;
    DateField* edtBirthday = nullptr;
    QLineEdit* edtDegree = nullptr;
    QLineEdit* edtSfz = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtAddr = nullptr;
    QLineEdit* edtMm = nullptr;
    QComboBox* cboState = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
};
