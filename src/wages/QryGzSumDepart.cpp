/*
 * Shows one level of the department tree with the month's wage sums per row, beside a bar chart of
 * one chosen numeric item. currentCode_ and personLevel_ select the level. query reads the month
 * from the picker and fetches either department sums or person sums under currentCode_, plus the
 * month's item snapshot. It then rebuilds the grid columns, the chart's item list and the chart,
 * in that order. 查看 or a double-click steps down through btnBrowClick. 返回 steps up by the parent
 * code from steps_, which FormCreate loads.
 */
#include "wages/QryGzSumDepart.h"

#include "kit/ChangeWatch.h"
#include "kit/CodeTree.h"
#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "kit/SummaryChart.h"
#include "platform/AppPaths.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridPrinter.h"
#include "platform/widgets/Messages.h"
#include "services/Gzdata.h"
#include "services/GzSumDepart.h"
#include "wages/GzSheet.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr int kFirstItemColumn = 4;   // bmno, bmname, typecount, xcount, then the items

// A row can be opened when it has sub-departments (typecount) or employees (xcount); the grid
// tints such rows, and btnBrowClick applies the same test.
bool canOpen(const DataRow& row)
{
    return row.value(QStringLiteral("typecount")).toInt() > 0 || row.value(QStringLiteral("xcount")).toInt() > 0;
}

} // namespace

TfrmQryGzSumDepart::TfrmQryGzSumDepart(QWidget* owner) : TfrmInBase(owner)
{
    setWindowTitle(QStringLiteral("部门工资分级汇总表"));

    const GzMonthPanel top = MakeGzMonthPanel(this);
    QGroupBox* panel = top.panel;
    edtDt_ = top.picker;
    btnQuery_ = MakeButton(QStringLiteral("btnQuery"), QStringLiteral("查询"), panel);
    btnGzRep_ = MakeButton(QStringLiteral("btnGzRep"), QStringLiteral("打印"), panel);
    btnExport_ = MakeButton(QStringLiteral("btnExport"), QStringLiteral("导出"), panel);
    btnBrow_ = MakeButton(QStringLiteral("btnBrow"), QStringLiteral("查看"), panel);
    btnBack_ = MakeButton(QStringLiteral("btnBack"), QStringLiteral("返回"), panel);
    // Off at the top level; query enables it whenever currentCode_ is not empty.
    btnBack_->setEnabled(false);
    auto* itemLabel = new QLabel(QStringLiteral("图表项目"), panel);
    cboItem_ = new QComboBox(panel);
    cboItem_->setObjectName(QStringLiteral("cboItem"));
    cboItem_->setMinimumContentsLength(8);
    itemLabel->setBuddy(cboItem_);
    btnSaveChart_ = MakeButton(QStringLiteral("btnSaveChart"), QStringLiteral("保存图表"), panel);
    // Enabled only once drawChart has drawn bars.
    btnSaveChart_->setEnabled(false);

    QHBoxLayout* row = top.row;
    for (QPushButton* b : {btnQuery_, btnGzRep_, btnExport_, btnBrow_, btnBack_})
        row->addWidget(b);
    row->addSpacing(24);
    row->addWidget(itemLabel);
    row->addWidget(cboItem_);
    row->addWidget(btnSaveChart_);
    row->addStretch(1);

    grid_ = new DBGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setReadOnly(true);
    grid_->setRowSelect(true);
    grid_->setDataSet(&cdsData_);
    // The rows that can be opened.
    grid_->setTintedRows(canOpen);
    // Rows whose bmname satisfies IsGzLeaverName are shown red.
    grid_->setRedRows([](const DataRow& row) { return IsGzLeaverName(row.value(QStringLiteral("bmname")).toString()); });

    auto* pictures = new QGroupBox(QStringLiteral("图表"), this);
    pictures->setObjectName(QStringLiteral("grpChart"));
    chart_ = new TSummaryChart(pictures);
    (new QVBoxLayout(pictures))->addWidget(chart_);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splitter"));
    split->addWidget(grid_);
    split->addWidget(pictures);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(split, 1);

    connect(btnQuery_, &QPushButton::clicked, this, &TfrmQryGzSumDepart::btnQueryClick);
    connect(btnGzRep_, &QPushButton::clicked, this, &TfrmQryGzSumDepart::btnGzRepClick);
    connect(btnExport_, &QPushButton::clicked, this, &TfrmQryGzSumDepart::btnExportClick);
    connect(btnBrow_, &QPushButton::clicked, this, &TfrmQryGzSumDepart::btnBrowClick);
    connect(btnBack_, &QPushButton::clicked, this, &TfrmQryGzSumDepart::btnBackClick);
    connect(btnSaveChart_, &QPushButton::clicked, this, &TfrmQryGzSumDepart::btnSaveChartClick);
    WatchGrid(this, {RecordKind::Gzdata, RecordKind::Persons, RecordKind::Departs}, grid_, QString(),
              [this] { query(true); return true; });
    // The double-clicked row is made current first, because btnBrowClick reads the current row.
    connect(grid_, &DBGrid::rowDoubleClicked, this, [this](int row) {
        grid_->setCurrentRow(row);
        btnBrowClick();
    });
    // activated fires only on a user's choice; the index changes made by fillChartItems are
    // followed by query's own drawChart call.
    connect(cboItem_, &QComboBox::activated, this, &TfrmQryGzSumDepart::drawChart);
}

TfrmQryGzSumDepart::~TfrmQryGzSumDepart()
{
    // The grid refers to the dataset, which is destroyed before the child widgets.
    grid_->setDataSet(nullptr);
}

// The latest month with wages is the one people come to look at.
void TfrmQryGzSumDepart::FormCreate()
{
    // steps_ must be loaded before 返回 can compute a parent code.
    LoadCodeSteps(QStringLiteral("DEPART"), steps_);
    GzMonth last;
    if (Guard([&] { last = GetLastGzdataMonth(); }))
        edtDt_->setDate(QDate(last.year, last.month, 1));
}

void TfrmQryGzSumDepart::FormShow() { query(true); }

// The combo keeps the item code as item data and shows the caption as text.
QString TfrmQryGzSumDepart::ChartItem() const { return cboItem_->currentData().toString(); }

// ---- handlers

void TfrmQryGzSumDepart::btnQueryClick() { query(false); }

void TfrmQryGzSumDepart::btnGzRepClick()
{
    if (!cdsData_.isOpen())
        return;
    GridPrinter prt(grid_);
    SetUpGzSheetPrint(prt, QStringLiteral("部门工资分级汇总表"), year_, month_);
    // The chart on screen goes after the grid pages, so it shows the same month and level as the
    // printed grid.
    chart_->PrintAsLastPage(prt);
    prt.preview(this);
}

void TfrmQryGzSumDepart::btnExportClick()
{
    // The name is built from the window title and the loaded month.
    Guard([this] { ExportGridToXls(grid_, ExportNameOfMonth(windowTitle(), year_, month_)); });
}

void TfrmQryGzSumDepart::btnBrowClick()
{
    const int row = grid_->currentRow();
    if (!cdsData_.isOpen() || row < 0)
        return;
    const int typecount = cdsData_.value(row, QStringLiteral("typecount")).toInt();
    const int xcount = cdsData_.value(row, QStringLiteral("xcount")).toInt();
    if (typecount == 0 && xcount == 0)
        return;
    // A department with sub-departments opens on them (its own employees then show only in its
    // sums); one without opens on its employees.
    personLevel_ = typecount < 1;
    currentCode_ = cdsData_.value(row, QStringLiteral("bmno")).toString();
    query(false);
}

void TfrmQryGzSumDepart::btnBackClick()
{
    personLevel_ = false;
    // From an employee level this lists the department and its siblings, because currentCode_
    // itself moves up, not only the level.
    currentCode_ = ParentCode(currentCode_, steps_);
    query(false);
}

void TfrmQryGzSumDepart::btnSaveChartClick()
{
    chart_->AskAndSavePng();
}

// ---- helpers

// Quiet: the opening look at the latest month, which says nothing when there is nothing to show.
void TfrmQryGzSumDepart::query(bool quiet)
{
    year_ = edtDt_->date().year();
    month_ = edtDt_->date().month();
    // Set before loading, so the button follows the level even when the load fails.
    btnBack_->setEnabled(!currentCode_.isEmpty());
    TQryRep qry;
    qry.xyear = year_;
    qry.xmonth = month_;
    qry.bmno_pno = currentCode_;
    ResultSet rows;
    ResultSet items;
    const bool loaded = Guard([&] {
        WaitCursor wait;
        // personLevel_ chooses the service; both receive currentCode_ through bmno_pno.
        rows = personLevel_ ? GetGzSumPersonList(qry) : GetGzSumDepartList(qry);
        items = GetGzxmMonthList(year_, month_);
    });
    gzxm_ = std::move(items);
    if (loaded)
        cdsData_.load(std::move(rows));
    else
        cdsData_.close();
    // Order matters: columns and chart items read cdsData_ and gzxm_ as just loaded, and drawChart
    // reads the item that fillChartItems chose.
    layOutColumns();
    fillChartItems();
    drawChart();
    if (loaded && cdsData_.rowCount() == 0 && !quiet)
        ShowInfo(QStringLiteral("当月工资数据不存在"));
}

void TfrmQryGzSumDepart::layOutColumns()
{
    std::vector<GridColumn> columns = grid_->columnsFromFields();
    for (size_t i = 0; i < columns.size(); ++i) {
        GridColumn& c = columns[i];
        // Column 0 (bmno) and columns 2 and 3 (typecount, xcount) are hidden, column 1 gets the
        // name title, and each column from kFirstItemColumn on becomes an item column; with six
        // fields, columns 4 and 5 are items.
        if (i == 0 || (i > 1 && int(i) < kFirstItemColumn)) {
            c.visible = false;
        } else if (i == 1) {
            c.title = personLevel_ ? QStringLiteral("人员姓名") : QStringLiteral("部门名称");
            c.width = 100;
        } else {
            // Whether the column is numeric comes from the dataset's field, found by the column's
            // field name.
            SetGzItemColumn(c, gzxm_, cdsData_.isNumeric(cdsData_.fieldIndex(c.field)));
        }
    }
    grid_->setColumns(std::move(columns));
}

// The numeric items of the month; the chosen one stays chosen while the month has it, otherwise
// the last item of the sheet (the net pay, as sheets are usually laid out).
void TfrmQryGzSumDepart::fillChartItems()
{
    // The choice is saved by code before clear() discards the selection.
    const QString chosen = cboItem_->currentData().toString();
    cboItem_->clear();
    // A closed dataset leaves the list empty.
    for (int c = kFirstItemColumn; cdsData_.isOpen() && c < cdsData_.fieldCount(); ++c) {
        if (!cdsData_.isNumeric(c))
            continue;
        const QString code = cdsData_.fieldName(c);
        cboItem_->addItem(GzItemCaption(gzxm_, code), code);
    }
    const int keep = cboItem_->findData(chosen);
    // Falls back to the last entry; with an empty list count()-1 is -1, which selects nothing, so
    // ChartItem returns an empty code.
    cboItem_->setCurrentIndex(keep >= 0 ? keep : cboItem_->count() - 1);
}

void TfrmQryGzSumDepart::drawChart()
{
    const QString code = ChartItem();
    // A closed or empty month, or no numeric item, clears the chart and disables saving, so a
    // stale chart cannot be saved.
    if (!cdsData_.isOpen() || code.isEmpty() || cdsData_.rowCount() == 0) {
        chart_->Clear();
        btnSaveChart_->setEnabled(false);
        return;
    }
    std::vector<ChartValue> values;
    values.reserve(size_t(cdsData_.rowCount()));
    // One bar per row of the level, in grid order, labelled by the row's bmname.
    for (int r = 0; r < cdsData_.rowCount(); ++r)
        values.push_back({cdsData_.value(r, QStringLiteral("bmname")).toString(),
                          cdsData_.value(r, code).toDouble()});
    // The title is the item caption followed by the month text in full-width brackets.
    chart_->ShowBars(cboItem_->currentText() + QStringLiteral("（") + GzMonthText(year_, month_) + QStringLiteral("）"),
                     values);
    btnSaveChart_->setEnabled(true);
}
