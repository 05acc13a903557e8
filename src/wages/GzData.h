#pragma once

#include "platform/ClientDataSet.h"
#include "platform/ResultSet.h"
#include "kit/InBase.h"
#include "kit/RecordHistory.h"

class DBGrid;
class QDateEdit;
class QPushButton;
struct GzMonthSheet;

// The month's wage sheet ("工资表录入"): load a month, type the items without formula, calculate
// the formula items and save, print the sheet and the wage slips, export, or recreate the month.
class TfrmGzData : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmGzData(QWidget* owner = nullptr);
    ~TfrmGzData() override;

    void FormCreate() override;

    // The month last loaded; 0 while nothing is loaded.
    int LoadedYear() const { return year_; }
    int LoadedMonth() const { return month_; }

private:
    void btnQueryClick();
    void btnCalcClick();
    void btnReCreateClick();
    void btnGzRepClick();
    void btnGzBarClick();
    void btnExportClick();
    void btnBankFileClick();
    void btnGzBarPdfClick();

    // The employee's row in the month on screen, for "变更记录".
    HistoryTarget historyTarget() const;
    void loadMonth(int year, int month);
    void showMonth(int year, int month, GzMonthSheet sheet);
    void layOutColumns();
    void commitGridEdit();
    ResultSet sheetRows() const;
    void takeCalculatedValues(const ResultSet& sheet);

    QDateEdit* edtDt_;
    QPushButton* btnQuery_;
    QPushButton* btnCalc_;
    QPushButton* btnReCreate_;
    QPushButton* btnGzRep_;
    QPushButton* btnGzBar_;
    QPushButton* btnExport_;
    QPushButton* btnBankFile_;
    QPushButton* btnGzBarPdf_;
    DBGrid* grid_;

    ClientDataSet cdsData_;
    ResultSet gzxm_;   // the month's item snapshot (captions, types)
    ResultSet gzgs_;   // every formula, in xh order
    int year_ = 0;
    int month_ = 0;
    int version_ = 0;   // the month's change counter when it was loaded
};
