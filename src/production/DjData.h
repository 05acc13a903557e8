#pragma once

#include "kit/ListForm.h"
#include "store/WorkRecords.h"

class DayRangeFilter;
class LookupField;
class QComboBox;
class QLineEdit;

// "订单录入": the orders of a date range, unreviewed ones in red, with review and export, and
// under them the lines of the current order (again on double click, Space or "刷新"): steps with quantity,
// price, amount, completed and remaining quantity. Orders are edited in TfrmDjdataMdy, lines in
// TfrmInputSl; the services refuse what a stale list would get wrong.
class TfrmDjData : public TListForm {
    Q_OBJECT
public:
    explicit TfrmDjData(QWidget* owner = nullptr);

    void FormShow() override;
    void btnCheckClick() { setReview(1); }
    void btnUnCheckClick() { setReview(0); }
    void btnExportClick();
    // A move to an order, double click or Space on it, and "刷新" of the line panel.
    void ShowLines();
    void btnAddGxClick();
    void btnDelGxClick();
    void btnMdyGxClick();
    void btnAutoGxClick();
    void btnPrintTicketClick();

    bool LinesShown() const;

protected:
    // The query variant shows the same lists and changes nothing.
    enum class Access { Entry, Query };
    TfrmDjData(QWidget* owner, Access access);

    std::shared_ptr<RowSource> LoadSource() override;
    void RunEditor(int row) override;
    void DeleteRecord(int row) override;
    bool MayDelete(int row) override;
    void CurrentRowChanged(int row) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reload();
    void setReview(int state);
    int linesPid() const;   // the order whose lines are shown; 0 while closed
    bool refuseReviewed(int row);
    int currentPid() const;

    Access access_;
    TQryRep qry_;
    TDetailLines* lines_ = nullptr;

    QToolButton* btnAdd = nullptr;
    QToolButton* btnCheck = nullptr;
    QToolButton* btnUnCheck = nullptr;
    QToolButton* btnExport = nullptr;
    DayRangeFilter* days_ = nullptr;
    LookupField* edtSp = nullptr;
    QComboBox* cboCheck = nullptr;
    QLineEdit* edtOrderNo = nullptr;
    QLabel* lblHint = nullptr;
};
