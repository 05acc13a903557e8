#pragma once

#include "kit/ListForm.h"

// "计算公式定义": the formulas that compute wage items, with their conditions and the readable
// descriptions of both; formulas are written in TfrmGzgsMdy.
class TfrmGzgs : public TListForm {
    Q_OBJECT
public:
    explicit TfrmGzgs(QWidget* owner = nullptr);

protected:
    ResultSet LoadRows() override;
    void RunEditor(int row) override;
    void DeleteRecord(int row) override;
};
