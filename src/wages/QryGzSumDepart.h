#pragma once

#include "platform/ClientDataSet.h"
#include "platform/ResultSet.h"
#include "services/CodeScheme.h"
#include "kit/InBase.h"

class DBGrid;
class QComboBox;
class QDateEdit;
class QPushButton;
class TSummaryChart;

// A month's wages summed by department ("部门工资分级汇总表"), one level of the department tree at
// a time: "查看" opens a department on its sub-departments, or on its employees when it has none;
// "返回" goes up a level. Beside the grid a bar chart shows one item per row of the level.
class TfrmQryGzSumDepart : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmQryGzSumDepart(QWidget* owner = nullptr);
    ~TfrmQryGzSumDepart() override;

    void FormCreate() override;
    void FormShow() override;

    // The department whose level is shown (empty: the top level) and whether it shows employees.
    QString CurrentCode() const { return currentCode_; }
    bool PersonLevel() const { return personLevel_; }
    // The item code the chart shows; empty when the month has no numeric item.
    QString ChartItem() const;

private:
    void btnQueryClick();
    void btnGzRepClick();
    void btnExportClick();
    void btnBrowClick();
    void btnBackClick();
    void btnSaveChartClick();

    void query(bool quiet);
    void layOutColumns();
    void fillChartItems();
    void drawChart();

    QDateEdit* edtDt_;
    QPushButton* btnQuery_;
    QPushButton* btnGzRep_;
    QPushButton* btnExport_;
    QPushButton* btnBrow_;
    QPushButton* btnBack_;
    QComboBox* cboItem_;
    QPushButton* btnSaveChart_;
    DBGrid* grid_;
    TSummaryChart* chart_;

    ClientDataSet cdsData_;
    ResultSet gzxm_;   // the month's item snapshot (captions, types)
    CodeSteps steps_{};
    QString currentCode_;
    bool personLevel_ = false;
    int year_ = 0;
    int month_ = 0;
};
