#pragma once

#include "platform/ClientDataSet.h"
#include "platform/ResultSet.h"
#include "kit/InBase.h"

class DBGrid;
class QDateEdit;
class QPushButton;

// A saved month's wage sheet, read-only ("工资表查询"): shown, printed, printed as wage slips and
// exported as the wage sheet does it. A month is never generated here.
class TfrmQryGzData : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmQryGzData(QWidget* owner = nullptr);
    ~TfrmQryGzData() override;

    void FormCreate() override;
    void FormShow() override;

    int LoadedYear() const { return year_; }
    int LoadedMonth() const { return month_; }

private:
    void btnQueryClick();
    void btnGzBarClick();
    void btnGzRepClick();
    void btnExportClick();

    void loadMonth(bool quiet);

    QDateEdit* edtDt_;
    QPushButton* btnQuery_;
    QPushButton* btnGzBar_;
    QPushButton* btnGzRep_;
    QPushButton* btnExport_;
    DBGrid* grid_;

    ClientDataSet cdsData_;
    ResultSet gzxm_;   // the month's item snapshot (captions)
    int year_ = 0;
    int month_ = 0;
};
