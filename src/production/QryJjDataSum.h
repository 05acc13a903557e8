#pragma once

#include "platform/ClientDataSet.h"
#include "kit/InBase.h"
#include "store/WorkRecords.h"

class DBGrid;
class LookupField;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class TSummaryChart;

// "计件数据汇总表": the piece-work of a date range totalled by date, order, order and step,
// product, product and step, step, department or employee, with a chart of the amounts beside the
// grid; printed (the chart on the last page), exported, and the chart saved as a picture.
class TfrmQryJjDataSum : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmQryJjDataSum(QWidget* owner = nullptr);
    ~TfrmQryJjDataSum() override;

    // The query record as the last query set it, with the pickers' choices since.
    const TQryRep& QueryRecord() const { return qry_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cboTypeChange();
    void btnQueryClick();
    void btnPrintClick();
    void btnExportClick();
    void btnSaveChartClick();

    void filterChanged();
    void showTypeColumns();
    void drawChart();
    QString dateRangeLine() const;

    QDateEdit* edtSDT;
    QDateEdit* edtEDT;
    LookupField* edtOrderNo;
    LookupField* edtSp;
    LookupField* edtGx;
    LookupField* edtBm;
    LookupField* edtPs;
    QComboBox* cboType;
    QPushButton* btnQuery;
    QPushButton* btnPrint;
    QPushButton* btnExport;
    QPushButton* btnSaveChart;
    QLabel* lblHint;
    DBGrid* grid;
    TSummaryChart* chart;

    ClientDataSet cds;
    TQryRep qry_;
};
