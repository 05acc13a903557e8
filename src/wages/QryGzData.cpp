/*
 * Shows one saved month of the wage sheet, read-only, in a grid, and lets it be printed as a
 * sheet, previewed as wage slips or exported. loadMonth is the single loading path: it copies the
 * picker's year and month into year_/month_, fetches the month's rows and item snapshot, and lays
 * out the grid columns from that snapshot. The print, slip and export handlers use year_/month_ as
 * last loaded, not the picker's current value. Changes to wage, person or department records
 * reload the month quietly.
 */
#include "wages/QryGzData.h"

#include "kit/ChangeWatch.h"
#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridPrinter.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/ReportEngine.h"
#include "services/Gzdata.h"
#include "wages/GzSheet.h"

#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmQryGzData::TfrmQryGzData(QWidget* owner) : TfrmInBase(owner)
{
    setWindowTitle(QStringLiteral("工资表查询"));

    const GzMonthPanel top = MakeGzMonthPanel(this);
    QGroupBox* panel = top.panel;
    edtDt_ = top.picker;
    btnQuery_ = MakeButton(QStringLiteral("btnQuery"), QStringLiteral("调出"), panel);
    btnGzBar_ = MakeButton(QStringLiteral("btnGzBar"), QStringLiteral("工资条"), panel);
    btnGzRep_ = MakeButton(QStringLiteral("btnGzRep"), QStringLiteral("工资表"), panel);
    btnExport_ = MakeButton(QStringLiteral("btnExport"), QStringLiteral("导出"), panel);

    QHBoxLayout* row = top.row;
    for (QPushButton* b : {btnQuery_, btnGzBar_, btnGzRep_, btnExport_})
        row->addWidget(b);
    row->addStretch(1);

    grid_ = new DBGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setReadOnly(true);
    grid_->setDataSet(&cdsData_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(grid_, 1);

    connect(btnQuery_, &QPushButton::clicked, this, &TfrmQryGzData::btnQueryClick);
    connect(btnGzBar_, &QPushButton::clicked, this, &TfrmQryGzData::btnGzBarClick);
    connect(btnGzRep_, &QPushButton::clicked, this, &TfrmQryGzData::btnGzRepClick);
    connect(btnExport_, &QPushButton::clicked, this, &TfrmQryGzData::btnExportClick);
    // The callback reloads quietly, so a change elsewhere never pops up the empty-month notice.
    WatchGrid(this, {RecordKind::Gzdata, RecordKind::Persons, RecordKind::Departs}, grid_, QStringLiteral("psno"),
              [this] { loadMonth(true); return true; });
}

TfrmQryGzData::~TfrmQryGzData()
{
    // The grid refers to the dataset, which is destroyed before the child widgets.
    grid_->setDataSet(nullptr);
}

// The latest month with wages is the one people come to look at.
void TfrmQryGzData::FormCreate()
{
    GzMonth last;
    if (Guard([&] { last = GetLastGzdataMonth(); }))
        edtDt_->setDate(QDate(last.year, last.month, 1));
}

void TfrmQryGzData::FormShow() { loadMonth(true); }

// ---- handlers

void TfrmQryGzData::btnQueryClick() { loadMonth(false); }

void TfrmQryGzData::btnGzBarClick()
{
    // Nothing to preview until a month has loaded; a failed load leaves the dataset closed.
    if (!cdsData_.isOpen())
        return;
    ReportEngine rep;
    if (Guard([&] { SetUpGzWageSlips(rep, *grid_, year_, month_); }))
        rep.preview(this);
}

void TfrmQryGzData::btnGzRepClick()
{
    if (!cdsData_.isOpen())
        return;
    GridPrinter prt(grid_);
    SetUpGzSheetPrint(prt, QStringLiteral("工资表查询"), year_, month_);
    prt.preview(this);
}

void TfrmQryGzData::btnExportClick()
{
    // The file name comes from the loaded month, which may differ from the picker if it was
    // changed without 调出.
    Guard([this] { ExportGridToXls(grid_, ExportNameOfMonth(QStringLiteral("工资表"), year_, month_)); });
}

// ---- helpers

// Quiet: the opening look at the latest month, which says nothing when there is no sheet yet.
void TfrmQryGzData::loadMonth(bool quiet)
{
    // Stored before loading, so the output is labelled with the month being shown even when the
    // picker changes afterwards.
    year_ = edtDt_->date().year();
    month_ = edtDt_->date().month();
    ResultSet rows;
    ResultSet items;
    const bool loaded = Guard([&] {
        WaitCursor wait;
        rows = GetGzdataList(year_, month_, false);
        items = GetGzxmMonthList(year_, month_);
    });
    // If the guarded step fails, items stays as constructed, so the old month's captions are
    // dropped along with its rows.
    gzxm_ = std::move(items);
    if (loaded)
        cdsData_.load(std::move(rows));
    else
        cdsData_.close();
    // Runs after both branches, so the column layout always follows the new snapshot, whether or
    // not the rows loaded.
    LayOutGzSheetColumns(*grid_, cdsData_, gzxm_, ResultSet());
    // Only a successful load that found no rows, on an explicit 调出, shows the notice; quiet loads
    // stay silent.
    if (loaded && cdsData_.rowCount() == 0 && !quiet)
        ShowInfo(QStringLiteral("当月工资数据不存在"));
}
