#pragma once

#include "kit/ListForm.h"
#include "store/WorkRecords.h"

class DayRangeFilter;
class LookupField;
class QPushButton;

// "查看日志": the operation log of whole days, of every operator or of one, in time order. A
// read-only list without the list tools: "查询" in the filter group loads it, nothing else does.
class TfrmLog : public TListForm {
    Q_OBJECT
public:
    explicit TfrmLog(QWidget* owner = nullptr);

    void FormCreate() override;
    // Nothing is read before the first "查询".
    void FormShow() override {}

    void btnQueryClick();
    // The operator filter: Enter in the empty box opens the picker too; Backspace or Delete goes
    // back to all operators.
    void edtOperButtonClick();

protected:
    std::shared_ptr<RowSource> LoadSource() override;
    ResultSet LoadRows() override;
    // The log is only read.
    void RunEditor(int) override {}
    void DeleteRecord(int) override {}

    // Enter moves to the next control.
    void keyPressEvent(QKeyEvent* event) override;

private:
    TQryRep filter() const;

    DayRangeFilter* days_ = nullptr;
    LookupField* edtOper = nullptr;
    QPushButton* btnQuery = nullptr;
};
