#pragma once

#include "kit/ListForm.h"

// "员工信息": the employees of the department chosen in the tree and every department below it,
// employed and left (left ones in red); employees are added and changed in TfrmPersonMdy.
class TfrmPerson : public TListForm {
    Q_OBJECT
public:
    explicit TfrmPerson(QWidget* owner = nullptr);

    void btnAdd2Click() { CopyAdd(); }
    void btnImportClick();
    void btnExportClick();

protected:
    ResultSet LoadRows() override;
    void RunEditor(int row) override;
    void DeleteRecord(int row) override;
    bool MayDelete(int row) override;

private:
    void runBlankAdd();


    QToolButton* btnAdd = nullptr;
    QToolButton* btnAdd2 = nullptr;
    QToolButton* btnImport = nullptr;
    QToolButton* btnExport = nullptr;
};
