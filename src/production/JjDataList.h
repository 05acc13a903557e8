#pragma once

// The piece-work lists: the records of a date range (whole end day) under the filters, of one
// worker mode (single-worker or shared). Unreviewed rows are red. The editable lists add records
// through the editors (menu "添加" and F2 to F5, each offered by its "JJTYPE_*" parameter),
// change, delete, review and unreview them one at a time or ticked in batches; the read-only
// lists only filter, export, print and show the workers of a shared record.
//
// The rules are the services': a reviewed record, another operator's record and a missing right
// are refused there against the stored row, and the refusal is shown. The list checks its own
// copy first only so that the user is not asked "确定要删除吗？" for a refusal.

#include "kit/ListForm.h"
#include "production/JjdataMdy.h"
#include "store/WorkRecords.h"

class DayRangeFilter;
class LookupField;
class QCheckBox;
class QComboBox;
class QMenu;

enum class JjListKind { Single, Shared };

class TJjDataList : public TListForm {
    Q_OBJECT
public:
    ~TJjDataList() override;

    void FormShow() override;

    JjListKind kind() const { return kind_; }
    bool isReadOnly() const { return readOnly_; }
    const TQryRep& filter() const { return rep_; }

    // Handlers, in the order of the tool bar.
    void Refresh();
    void AddRecord(JjKind kind);
    void btnCheckClick() { reviewCurrent(1); }
    void btnUnCheckClick() { reviewCurrent(0); }
    void btnCheck2Click() { reviewTicked(1); }
    void btnUnCheck2Click() { reviewTicked(0); }
    void btnExportClick();
    void btnPrintClick();
    void chkAllClick(bool ticked);
    // Shared records: the workers of the current record into the worker grid.
    void ShowWorkers() { ShowDetail(); }

protected:
    TJjDataList(QWidget* owner, JjListKind kind, bool readOnly, const QString& titlePanel);

    std::shared_ptr<RowSource> LoadSource() override;
    void RunEditor(int row) override;
    void DeleteRecord(int row) override;
    bool MayDelete(int row) override { return mayChange(row); }
    ResultSet LoadDetailRows(int row) override;
    void CurrentRowChanged(int row) override;

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void buildFilter(const QString& titlePanel);
    void buildGrid();
    void buildWorkerGrid();

    // The editor modes this list offers, and whether "JJTYPE_*" offers one now.
    QList<JjKind> modes() const;
    static bool modeOffered(JjKind kind);
    void readOfferedModes();
    void addKeyPressed(int key);

    bool mayChange(int row);
    void reviewCurrent(int state);
    void reviewTicked(int state);
    void review(const QList<int>& pids, int state, bool batch);
    bool mayReview();
    void updateButtons();
    QString recordText() const;   // the date range and the filters, for the printed page

    const JjListKind kind_;
    const bool readOnly_;
    TQryRep rep_;
    JjKind addKind_ = JjKind::Order;   // the mode the next add opens

    QToolButton* btnNext = nullptr;
    QMenu* popAdd = nullptr;
    QAction* mnuDj = nullptr;
    QAction* mnuSp = nullptr;
    QAction* mnuGx = nullptr;
    QAction* mnuTm = nullptr;
    QToolButton* btnCheck = nullptr;
    QToolButton* btnUnCheck = nullptr;
    QToolButton* btnCheck2 = nullptr;
    QToolButton* btnUnCheck2 = nullptr;
    QToolButton* btnExport = nullptr;
    QToolButton* btnPrint = nullptr;

    QLabel* lblTitle = nullptr;
    DayRangeFilter* days_ = nullptr;
    LookupField* edtOrderNo = nullptr;
    LookupField* edtSp = nullptr;
    LookupField* edtGx = nullptr;
    LookupField* edtBm = nullptr;
    LookupField* edtPs = nullptr;
    QComboBox* cboType = nullptr;
    QComboBox* cboCheck = nullptr;
    QLabel* lblHint = nullptr;
    QCheckBox* chkAll = nullptr;
    QPushButton* btnRef2 = nullptr;
};
