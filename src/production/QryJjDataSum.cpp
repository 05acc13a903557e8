/*
 * Totals piece-work records over a date range in the way chosen in the combo box, then shows the
 * totals in a read-only grid beside a chart of the amounts. The sumTypes table drives everything
 * type-specific: the combo items, the service that is run, the grid columns shown and how chart
 * bars are labelled. btnQueryClick copies the date and picker fields into qry_, runs the chosen
 * service, loads cds, re-applies the columns and draws the chart. filterChanged keeps qry_ and the
 * hint label current between queries. Print, export and the date line all read qry_, so they
 * describe the last query.
 */
#include "production/QryJjDataSum.h"

#include "kit/ChangeWatch.h"
#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "kit/LookupField.h"
#include "kit/SummaryChart.h"
#include "masterdata/SelDepart.h"
#include "masterdata/SelGoods.h"
#include "masterdata/SelGx.h"
#include "masterdata/SelPerson.h"
#include "platform/AppPaths.h"
#include "platform/DateText.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridPrinter.h"
#include "production/SelDj.h"
#include "services/JjSummary.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// One way of totalling: its choice, the service and the grid columns it fills. The chart names a
// row by its name columns, or by the code where a name is empty (a deleted entry).
struct SumType {
    // Key of the type; "dt" is the only one drawChart draws as a line.
    QString value;
    // Combo box text, also placed inside the chart title.
    QString caption;
    // Service run by btnQueryClick with the query record; its rows are loaded into cds.
    ResultSet (*run)(const TQryRep&);
    // Fields shown for this type; "je" is shown for every type whether listed or not.
    QStringList columns;
    std::vector<std::pair<QString, QString>> labelParts;   // code field, name field ("" for none)
    bool byRecord;   // a multi-worker record counts whole, under its own (empty) worker
};

// Entry order must match the combo box items, because every lookup indexes this vector by the
// combo's current index, clamped to 0 when it is -1.
const std::vector<SumType>& sumTypes()
{
    // Built once on first call and shared by all forms.
    static const std::vector<SumType> types{
        {"dt", "按日期", GetJjdataSumByDate, {"djdate", "sl", "je"}, {{"djdate", ""}}, true},
        {"dj", "按订单", GetJjdataSumByOrder, {"orderno", "sl", "je"}, {{"orderno", ""}}, true},
        {"dj_gx", "按订单+工序", GetJjdataSumByOrderGx, {"orderno", "gxno", "gxname", "sl", "je"},
         {{"orderno", ""}, {"gxno", "gxname"}}, true},
        {"sp", "按产品", GetJjdataSumByGoods, {"spno", "spname", "sl", "je"}, {{"spno", "spname"}}, true},
        {"sp_gx", "按产品+工序", GetJjdataSumByGoodsGx, {"spno", "spname", "gxno", "gxname", "sl", "je"},
         {{"spno", "spname"}, {"gxno", "gxname"}}, true},
        {"gx", "按工序", GetJjdataSumByGx, {"gxno", "gxname", "sl", "je"}, {{"gxno", "gxname"}}, true},
        {"bm", "按部门", GetJjdataSumByDepart, {"bmno", "bmname", "je"}, {{"bmno", "bmname"}}, false},
        {"ps", "按员工", GetJjdataSumByPerson, {"bmno", "bmname", "psno", "psname", "je"}, {{"psno", "psname"}},
         false},
    };
    return types;
}

// The grid takes these columns in this order at construction, and showTypeColumns maps grid column
// c to entry c of this list, so the list and the grid must keep the same order. Only "sl" and "je"
// carry a sum footer here; any other footer is set by showTypeColumns.
std::vector<GridColumn> resultColumns()
{
    return {
        {.field = "djdate", .title = "日期", .width = 90, .format = "yyyy-MM-dd"},
        {.field = "orderno", .title = "订单号", .width = 100},
        {.field = "spno", .title = "产品编码"},
        {.field = "spname", .title = "产品名称", .width = 120},
        {.field = "gxno", .title = "工序编码"},
        {.field = "gxname", .title = "工序名称", .width = 120},
        {.field = "bmno", .title = "部门编码"},
        {.field = "bmname", .title = "部门名称", .width = 110},
        {.field = "psno", .title = "员工编码"},
        {.field = "psname", .title = "员工名称"},
        {.field = "sl", .title = "数量", .footer = FooterKind::Sum},
        {.field = "je", .title = "金额", .width = 100, .format = "0.00", .footer = FooterKind::Sum,
         .footerFormat = "0.00"},
    };
}

// The catalogue fields take no typing: the picker chooses, Backspace or Delete empties.
LookupField* makePickField(const QString& name, LookupSource source, QWidget* parent)
{
    source.search = {};
    auto* field = new LookupField(std::move(source), parent);
    field->setObjectName(name);
    field->setDisplay(LookupDisplay::NameOnly);
    field->setMinimumWidth(110);
    return field;
}

QDateEdit* makeDayPicker(const QString& name, QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setCalendarPopup(true);
    picker->setMinimumWidth(110);
    return picker;
}

QGroupBox* makeGroup(const QString& caption, QWidget* parent)
{
    auto* group = new QGroupBox(caption, parent);
    return group;
}

} // namespace

// Builds the tool group above a splitter that holds the grid and the chart, sets the opening
// state, and only then connects the signals.
TfrmQryJjDataSum::TfrmQryJjDataSum(QWidget* owner) : TfrmInBase(owner)
{
    setObjectName(QStringLiteral("frmQryJjDataSum"));
    setWindowTitle(QStringLiteral("计件数据汇总表"));

    auto* tools = makeGroup(QStringLiteral("操作区"), this);
    tools->setObjectName(QStringLiteral("grpTools"));
    edtSDT = makeDayPicker(QStringLiteral("edtSDT"), tools);
    edtEDT = makeDayPicker(QStringLiteral("edtEDT"), tools);
    // The order field is not built through makePickField, so it keeps its search and can be typed
    // into.
    edtOrderNo = new LookupField(DjTextLookup(), tools);
    edtOrderNo->setObjectName(QStringLiteral("edtOrderNo"));
    edtOrderNo->setMinimumWidth(110);
    edtSp = makePickField(QStringLiteral("edtSp"), GoodsLookup(), tools);
    edtGx = makePickField(QStringLiteral("edtGx"), GxLookup(), tools);
    edtBm = makePickField(QStringLiteral("edtBm"), DepartLookup(), tools);
    edtPs = makePickField(QStringLiteral("edtPs"), PersonLookup(), tools);
    cboType = new QComboBox(tools);
    cboType->setObjectName(QStringLiteral("cboType"));
    // Filling the combo moves its index from -1 to 0; cboTypeChange is connected later, so it does
    // not run during construction.
    for (const SumType& type : sumTypes())
        cboType->addItem(type.caption, type.value);
    btnQuery = MakeButton(QStringLiteral("btnQuery"), QStringLiteral("查询"), tools);
    btnPrint = MakeButton(QStringLiteral("btnPrint"), QStringLiteral("打印"), tools);
    btnExport = MakeButton(QStringLiteral("btnExport"), QStringLiteral("导出"), tools);
    btnSaveChart = MakeButton(QStringLiteral("btnSaveChart"), QStringLiteral("保存图表"), tools);
    lblHint = MakeLabel(QStringLiteral("多人计件按记录汇总，不按员工筛选"), tools, QStringLiteral("lblHint"));
    lblHint->setStyleSheet(QStringLiteral("color: #b05000;"));

    // The label gets the field's parent, so it sits in the same group box as its field.
    auto addPair = [](QHBoxLayout* row, const QString& caption, QWidget* field) {
        row->addWidget(MakeLabel(caption, field->parentWidget()));
        row->addWidget(field);
        row->addSpacing(10);
    };
    auto* dates = new QHBoxLayout;
    addPair(dates, QStringLiteral("起始日期："), edtSDT);
    addPair(dates, QStringLiteral("终止日期："), edtEDT);
    addPair(dates, QStringLiteral("汇总方式"), cboType);
    for (QPushButton* b : {btnQuery, btnPrint, btnExport, btnSaveChart})
        dates->addWidget(b);
    dates->addStretch(1);
    auto* filters = new QHBoxLayout;
    addPair(filters, QStringLiteral("订单"), edtOrderNo);
    addPair(filters, QStringLiteral("产品"), edtSp);
    addPair(filters, QStringLiteral("工序"), edtGx);
    addPair(filters, QStringLiteral("部门"), edtBm);
    addPair(filters, QStringLiteral("员工"), edtPs);
    filters->addStretch(1);
    auto* toolRows = new QVBoxLayout(tools);
    toolRows->addLayout(dates);
    toolRows->addLayout(filters);
    toolRows->addWidget(lblHint);

    auto* list = makeGroup(QStringLiteral("数据列表"), this);
    list->setObjectName(QStringLiteral("grpList"));
    grid = new DBGrid(list);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setColumns(resultColumns());
    // The grid reads the member dataset directly; the destructor detaches it.
    grid->setDataSet(&cds);
    (new QVBoxLayout(list))->addWidget(grid);

    auto* pictures = makeGroup(QStringLiteral("图表"), this);
    pictures->setObjectName(QStringLiteral("grpChart"));
    chart = new TSummaryChart(pictures);
    (new QVBoxLayout(pictures))->addWidget(chart);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splitter"));
    split->addWidget(list);
    split->addWidget(pictures);
    // The grid gets three parts of the width and the chart two.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(split, 1);

    // Opening: this month up to today, no filter, the columns of "按日期", nothing to look at yet.
    const QDate today = QDate::currentDate();
    edtSDT->setDate(QDate(today.year(), today.month(), 1));
    edtEDT->setDate(today);
    // The combo is at index 0 here, so the grid shows the "按日期" columns; it stays disabled until
    // the first query loads rows.
    showTypeColumns();
    grid->setEnabled(false);
    btnSaveChart->setEnabled(false);
    lblHint->hide();

    connect(cboType, &QComboBox::currentIndexChanged, this, &TfrmQryJjDataSum::cboTypeChange);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmQryJjDataSum::btnQueryClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmQryJjDataSum::btnPrintClick);
    connect(btnExport, &QPushButton::clicked, this, &TfrmQryJjDataSum::btnExportClick);
    connect(btnSaveChart, &QPushButton::clicked, this, &TfrmQryJjDataSum::btnSaveChartClick);
    // WatchGrid gets the record kinds the summaries read and a callback that reruns the query from
    // the current fields and returns true.
    WatchGrid(this, {RecordKind::Jjdata, RecordKind::Persons, RecordKind::Departs, RecordKind::Goods, RecordKind::Gx},
              grid, QString(), [this] { btnQueryClick(); return true; });
    // The order field is not connected, so its choice reaches qry_ only when a query runs; the
    // hint depends only on the department and employee pickers.
    for (LookupField* field : {edtSp, edtGx, edtBm, edtPs})
        connect(field, &LookupField::changed, this, &TfrmQryJjDataSum::filterChanged);
}

TfrmQryJjDataSum::~TfrmQryJjDataSum()
{
    // The grid refers to the dataset, which is destroyed before the child widgets.
    grid->setDataSet(nullptr);
}

// Enter moves on as Tab does, presses a button, and from the summary type goes to the start date.
void TfrmQryJjDataSum::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* focus = focusWidget();
        if (focus == cboType)
            edtSDT->setFocus();
        else if (auto* button = qobject_cast<QPushButton*>(focus))
            button->click();
        else
            focusNextChild();
        // Enter is consumed here, so the base class never receives it.
        return;
    }
    TfrmInBase::keyPressEvent(event);
}

// ---- handlers

void TfrmQryJjDataSum::cboTypeChange()
{
    // Old rows no longer fit the new type's columns, so the data and chart are dropped; printing
    // then does nothing until the next query. filterChanged recomputes the hint, because byRecord
    // differs between types.
    cds.close();
    chart->Clear();
    btnSaveChart->setEnabled(false);
    showTypeColumns();
    filterChanged();
}

void TfrmQryJjDataSum::btnQueryClick()
{
    // Starts from qry_ so its other fields carry over. qry_ is assigned before the service runs,
    // so a failed query still leaves the new dates and codes in it for export and print.
    TQryRep qry = qry_;
    qry.djdate = DateText(edtSDT->date());
    qry.djdate2 = DateText(edtEDT->date());
    qry.orderno = edtOrderNo->code();
    qry.spno = edtSp->code();
    qry.gxno = edtGx->code();
    qry.bmno = edtBm->code();
    qry.psno = edtPs->code();
    qry_ = qry;
    // currentIndex is -1 only when the combo is empty; the clamp keeps the index at 0.
    const SumType& type = sumTypes()[size_t(std::max(0, cboType->currentIndex()))];
    ResultSet rows;
    // When Guard returns false, cds, the grid and the chart keep the previous result.
    if (!Guard([&] {
            WaitCursor wait;
            rows = type.run(qry);
        }))
        return;
    cds.load(std::move(rows));
    // The columns are re-applied after the load and before the chart, because drawChart reads cds.
    showTypeColumns();
    grid->setEnabled(true);
    drawChart();
}

void TfrmQryJjDataSum::btnPrintClick()
{
    // Nothing to print before the first query or after a type change.
    if (!cds.isOpen())
        return;
    GridPrinter prt(grid);
    prt.setPageHeader(QStringLiteral("计件数据汇总表"));
    // The text above the grid is a single variable, filled on the next line with the date range of
    // the last query.
    prt.setTextBefore(QStringLiteral("%[v1]"));
    prt.setVariable(QStringLiteral("v1"), dateRangeLine());
    prt.setMargins(QMarginsF(1.0, 1.0, 1.0, 1.0));
    // The chart is added before the preview, so it ends up as the last page.
    chart->PrintAsLastPage(prt);
    prt.preview(this);
}

void TfrmQryJjDataSum::btnExportClick()
{
    // The file name uses the dates of the last query, not the ones now in the pickers.
    Guard([this] { ExportGridToXls(grid, ExportNameOfRange(windowTitle(), qry_.djdate, qry_.djdate2)); });
}

void TfrmQryJjDataSum::btnSaveChartClick()
{
    chart->AskAndSavePng();
}

// ---- helpers

// The pickers set the query record at once; the hint says why a multi-worker record drops out
// of a whole-record summary under a department or employee filter.
void TfrmQryJjDataSum::filterChanged()
{
    qry_.spno = edtSp->code();
    qry_.gxno = edtGx->code();
    qry_.bmno = edtBm->code();
    qry_.psno = edtPs->code();
    const SumType& type = sumTypes()[size_t(std::max(0, cboType->currentIndex()))];
    // For example, "bm" and "ps" have byRecord false, so the hint never shows for them. "dj" with
    // a department chosen shows it, and clearing both pickers hides it again.
    lblHint->setVisible(type.byRecord && (!qry_.bmno.isEmpty() || !qry_.psno.isEmpty()));
}

// Each column starts from its defined state, so a "合计：" footer from the previous type is cleared.
// A visible column keeps the width the user gave it; a hidden one returns to its defined width.
// For "ps" the visible columns are bmno, bmname, psno, psname and je, "sl" is hidden, and bmno
// gets "合计：".
void TfrmQryJjDataSum::showTypeColumns()
{
    const SumType& type = sumTypes()[size_t(std::max(0, cboType->currentIndex()))];
    const std::vector<GridColumn> defined = resultColumns();
    bool first = true;
    // Assumes the grid has no more columns than resultColumns defines.
    for (int c = 0; c < grid->columnCount(); ++c) {
        GridColumn column = defined[size_t(c)];
        // A hidden column has no width on screen: it comes back at its defined one.
        if (grid->isColumnVisible(c))
            column.width = grid->columnWidth(c);
        column.visible = column.field == QLatin1String("je") || type.columns.contains(column.field);
        // "合计：" stands under the first column shown, whichever the summary starts with.
        if (first && column.visible && column.footer == FooterKind::None) {
            column.footer = FooterKind::Text;
            column.footerText = QStringLiteral("合计：");
        }
        // first stays true until the first visible column has been handled; later columns never
        // get the text.
        first = first && !column.visible;
        grid->setColumn(c, column);
    }
}

// Builds one bar per row in row order, so entry i of values is row i of cds, which the suffix loop
// depends on. A part is the name if the type has a name field and the name is not empty, otherwise
// the code, otherwise "（空）". For "sp_gx", a row with spname "Shirt", an empty gxname and gxno
// "G01" is labelled "Shirt/G01".
void TfrmQryJjDataSum::drawChart()
{
    const SumType& type = sumTypes()[size_t(std::max(0, cboType->currentIndex()))];
    auto part = [&](int row, const std::pair<QString, QString>& p) {
        const QString name = p.second.isEmpty() ? QString() : cds.value(row, p.second).toString();
        const QString code = cds.value(row, p.first).toString();
        return !name.isEmpty() ? name : !code.isEmpty() ? code : QStringLiteral("（空）");
    };
    std::vector<ChartValue> values;
    // Counts each label to find repeats after all rows are labelled.
    QHash<QString, int> seen;
    for (int row = 0; row < cds.rowCount(); ++row) {
        QStringList parts;
        for (const auto& p : type.labelParts)
            parts << part(row, p);
        values.push_back({parts.join(QLatin1Char('/')), cds.value(row, QStringLiteral("je")).toDouble()});
        ++seen[values.back().label];
    }
    // Two employees of one name stay two bars: the code tells them apart.
    for (int row = 0; row < int(values.size()); ++row)
        if (seen.value(values[size_t(row)].label) > 1)
            values[size_t(row)].label += QLatin1Char('(') + cds.value(row, type.labelParts.back().first).toString()
                                         + QLatin1Char(')');
    const QString title = QStringLiteral("金额（") + type.caption + QStringLiteral("）");
    // The date summary becomes a line chart over the query's date range; every other type becomes
    // bars.
    if (type.value == QLatin1String("dt"))
        chart->ShowLine(title, values, DateOfText(qry_.djdate), DateOfText(qry_.djdate2));
    else
        chart->ShowBars(title, values);
    // Saving is offered only when the chart has something to save.
    btnSaveChart->setEnabled(!chart->IsEmpty());
}

QString TfrmQryJjDataSum::dateRangeLine() const
{
    // Uses the stored query dates, so the line matches the printed data rather than the current
    // pickers.
    return QStringLiteral("日期：") + qry_.djdate + QStringLiteral(" 至 ") + qry_.djdate2;
}
