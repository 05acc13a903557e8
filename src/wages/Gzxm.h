#pragma once

#include "kit/ListForm.h"

// "工资项目定义": the list of wage items, the columns of the monthly wage sheet, with their
// type, width and order; items are added and changed in TfrmGzxmMdy.
class TfrmGzxm : public TListForm {
    Q_OBJECT
public:
    explicit TfrmGzxm(QWidget* owner = nullptr);

protected:
    ResultSet LoadRows() override;
    void RunEditor(int row) override;
    void DeleteRecord(int row) override;
};
