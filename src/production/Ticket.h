#pragma once

#include "kit/ListForm.h"
#include "services/Tickets.h"

class DayRangeFilter;
class QComboBox;
class QLineEdit;

// "菲票管理": the stubs cut on the days of a range, filtered by order number and state, with who
// used each and when; export, and "作废本扎" for the bundle of the current stub. Cutting and
// printing start from the order list ("打印菲票").
class TfrmTicket : public TListForm {
    Q_OBJECT
public:
    explicit TfrmTicket(QWidget* owner = nullptr);

    void btnVoidClick();
    void btnExportClick();

protected:
    std::shared_ptr<RowSource> LoadSource() override;
    ResultSet LoadRows() override;
    void RunEditor(int) override {}
    void DeleteRecord(int) override {}

private:
    TicketFilter filter() const;

    DayRangeFilter* days_ = nullptr;
    QLineEdit* edtOrderNo = nullptr;
    QComboBox* cboState = nullptr;
};
