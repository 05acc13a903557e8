/*
 * Builds the piece-work list form: a tool bar whose add button opens one menu action per editor
 * mode, a filter panel, the main grid and, for shared lists, a worker grid. LoadSource copies the
 * filters into rep_ and opens the rows. Refresh reloads and moves to the last row. AddRecord
 * stores the mode in addKind_ and calls EditRow(-1); RunEditor reads addKind_ when its row is
 * negative and the row's stored jjtype otherwise. Review goes to the services, then patches the
 * affected rows in place from what is stored. F2 to F5 reach addKeyPressed from the form and,
 * through the event filter, from the grid.
 */
#include "production/JjDataList.h"

#include "kit/DayRangeFilter.h"
#include "kit/FormKit.h"
#include "kit/LookupField.h"
#include "kit/PickerFilter.h"
#include "masterdata/SelDepart.h"
#include "masterdata/SelGoods.h"
#include "masterdata/SelGx.h"
#include "masterdata/SelPerson.h"
#include "platform/ClientDataSet.h"
#include "platform/Numbers.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridPrinter.h"
#include "platform/widgets/Messages.h"
#include "production/SelDj.h"
#include "services/Jjdata.h"
#include "services/Operators.h"
#include "services/Rights.h"
#include "services/RowChecks.h"
#include "services/Settings.h"
#include "store/Session.h"
#include "store/ChangeHistory.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// One entry per editor mode: the jjtype code stored on a record, the function key that adds it,
// the object name of its menu action and the caption shown in the menu.
struct ModeInfo {
    JjKind kind;
    const char* jjtype;
    int key;
    const char* action;
    const char* caption;
};

// modeOf and modeOfType search this table front to back and return null for a kind or code it
// lacks. buildToolBar, modeOffered and addKeyPressed use modeOf's result directly, so every kind
// that modes() returns needs an entry here.
const ModeInfo kModes[] = {
    {JjKind::Order, "201", Qt::Key_F2, "mnuDj", "按订单(F2)"},
    {JjKind::Product, "202", Qt::Key_F3, "mnuSp", "按产品(F3)"},
    {JjKind::Step, "203", Qt::Key_F4, "mnuGx", "按工序(F4)"},
    {JjKind::Time, "204", Qt::Key_F5, "mnuTm", "计时工资(F5)"},
};

const ModeInfo* modeOf(JjKind kind)
{
    for (const ModeInfo& m : kModes)
        if (m.kind == kind)
            return &m;
    return nullptr;
}

// Maps the jjtype column of a stored row back to its mode. RunEditor returns without opening
// anything when the code is not in the table.
const ModeInfo* modeOfType(const QString& jjtype)
{
    for (const ModeInfo& m : kModes)
        if (jjtype == QLatin1String(m.jjtype))
            return &m;
    return nullptr;
}

// Chooses the single-worker or the shared editor class of one mode; both classes must derive from
// TfrmJjdataMdy.
template <typename Single, typename Shared>
std::unique_ptr<TfrmJjdataMdy> editorOf(bool shared, QWidget* owner)
{
    if (shared)
        return std::make_unique<Shared>(owner);
    return std::make_unique<Single>(owner);
}

// Time wage is kept for one worker only.
std::unique_ptr<TfrmJjdataMdy> makeEditor(JjKind kind, bool shared, QWidget* owner)
{
    switch (kind) {
    case JjKind::Order: return editorOf<TfrmJjdataMdyDj, TfrmJjdataMdyDj2>(shared, owner);
    case JjKind::Product: return editorOf<TfrmJjdataMdySp, TfrmJjdataMdySp2>(shared, owner);
    case JjKind::Step: return editorOf<TfrmJjdataMdyGx, TfrmJjdataMdyGx2>(shared, owner);
    // A shared time-wage record gets no editor, so RunEditor returns without opening anything for
    // it.
    case JjKind::Time: return shared ? nullptr : std::make_unique<TfrmJjdataMdyTm>(owner);
    }
    return nullptr;
}

// Only check_state 1 counts as reviewed. A null converts to 0, so a row without the field is also
// unreviewed and painted red.
bool isReviewed(const DataRow& row) { return row.value(QStringLiteral("check_state")).toInt() == 1; }

// A filter box over a catalogue, emptied by Backspace, Delete or ".".
LookupField* makePickerBox(LookupSource source, const QString& name, QWidget* parent)
{
    return MakePickerFilter(std::move(source), name, parent, 110, {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Period});
}

QComboBox* makeCombo(const QString& name, const QList<std::pair<QString, QString>>& items, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    for (const auto& [text, value] : items)
        combo->addItem(text, value);
    return combo;
}

// A widget placed on a QToolBar is shown and hidden through the action that holds it, so the loop
// finds that action and hides it instead of the widget.
void hideTool(QToolBar* bar, QWidget* tool)
{
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == tool)
            a->setVisible(false);
}

} // namespace

// The object name comes from the two flags: an editable single list becomes frmJjData, and a
// read-only shared list becomes frmQryJjData2.
TJjDataList::TJjDataList(QWidget* owner, JjListKind kind, bool readOnly, const QString& titlePanel)
    : TListForm(owner,
                QStringLiteral("frm%1JjData%2")
                    .arg(readOnly ? QStringLiteral("Qry") : QString(), kind == JjListKind::Shared ? QStringLiteral("2") : QString()),
                QStringLiteral("计件数据"), QString()),
      kind_(kind), readOnly_(readOnly)
{
    // The build order matters: buildGrid creates chkAll and the grid that Refresh and
    // updateButtons use.
    buildToolBar();
    buildFilter(titlePanel);
    buildGrid();
    // Only shared records carry a split among workers, so only shared lists get the worker grid.
    if (kind_ == JjListKind::Shared)
        buildWorkerGrid();
    // The editors put every save into the list themselves: no reload of a long month after each.
    SetReloadAfterEditor(false);
    WatchChanges({RecordKind::Jjdata, RecordKind::Persons, RecordKind::Goods, RecordKind::Gx}, QStringLiteral("pid"));
    UseRecordHistory(History::Kind::Jjdata, QStringLiteral("pid"), QStringLiteral("djno"));
    SetDeleteQuestion(QStringLiteral("确定要删除吗？"));
    // Runs last because it reads the grid's current row and enables the review buttons, which need
    // both buildToolBar and buildGrid done.
    updateButtons();
}

TJjDataList::~TJjDataList()
{
    if (grid)
        grid->view()->removeEventFilter(this);
}

void TJjDataList::buildToolBar()
{
    // The base's refresh handler is replaced by Refresh, which also moves to the last row, clears
    // 全选 and updates the review buttons.
    disconnect(btnRefresh, nullptr, this, nullptr);
    connect(btnRefresh, &QToolButton::clicked, this, &TJjDataList::Refresh);

    // The base's append button is reused under a new name. Its own click handler is dropped, so it
    // only opens the mode menu.
    btnNext = btnAppend;
    btnNext->setObjectName(QStringLiteral("btnNext"));
    disconnect(btnNext, nullptr, this, nullptr);
    popAdd = new QMenu(this);
    popAdd->setObjectName(QStringLiteral("popAdd"));
    // Only this list's modes get an action, so in a shared list there is no mnuTm action and the
    // findChild below leaves mnuTm null.
    for (const JjKind mode : modes()) {
        const ModeInfo* info = modeOf(mode);
        QAction* item = popAdd->addAction(QString::fromUtf8(info->caption));
        item->setObjectName(QLatin1String(info->action));
        connect(item, &QAction::triggered, this, [this, mode] { AddRecord(mode); });
    }
    mnuDj = popAdd->findChild<QAction*>(QStringLiteral("mnuDj"));
    mnuSp = popAdd->findChild<QAction*>(QStringLiteral("mnuSp"));
    mnuGx = popAdd->findChild<QAction*>(QStringLiteral("mnuGx"));
    mnuTm = popAdd->findChild<QAction*>(QStringLiteral("mnuTm"));
    btnNext->setMenu(popAdd);
    // With InstantPopup a click opens the menu at once; the button has no action of its own.
    btnNext->setPopupMode(QToolButton::InstantPopup);

    btnCheck = AddToolButton(QStringLiteral("btnCheck"), QStringLiteral("审核"), QStyle::SP_DialogApplyButton,
                             [this] { btnCheckClick(); });
    btnUnCheck = AddToolButton(QStringLiteral("btnUnCheck"), QStringLiteral("弃审"), QStyle::SP_DialogCancelButton,
                               [this] { btnUnCheckClick(); });
    btnCheck2 = AddToolButton(QStringLiteral("btnCheck2"), QStringLiteral("批审"), QStyle::SP_DialogYesButton,
                              [this] { btnCheck2Click(); });
    btnUnCheck2 = AddToolButton(QStringLiteral("btnUnCheck2"), QStringLiteral("批弃"), QStyle::SP_DialogNoButton,
                                [this] { btnUnCheck2Click(); });
    AddToolSeparator();
    btnExport = AddToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"), QStyle::SP_DialogSaveButton,
                              [this] { btnExportClick(); });
    btnPrint = AddToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"), QStyle::SP_FileDialogListView,
                             [this] { btnPrintClick(); });

    // Read-only lists keep refresh, export and print. Every tool that adds, changes, deletes or
    // reviews is hidden.
    if (readOnly_) {
        for (QWidget* tool : {static_cast<QWidget*>(btnNext), static_cast<QWidget*>(btnMdy), static_cast<QWidget*>(btnDel),
                              static_cast<QWidget*>(btnCheck), static_cast<QWidget*>(btnUnCheck),
                              static_cast<QWidget*>(btnCheck2), static_cast<QWidget*>(btnUnCheck2)})
            hideTool(ToolBar1, tool);
    }
}

void TJjDataList::buildFilter(const QString& titlePanel)
{
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("pnlFilter"));
    // FormShow sets the month again on each showing, so the range set here only covers the time
    // before the first show.
    days_ = new DayRangeFilter(area, 110);
    days_->SetMonthToDate();
    edtOrderNo = new LookupField(DjTextLookup(), area);
    edtOrderNo->setObjectName(QStringLiteral("edtOrderNo"));
    edtOrderNo->setDisplay(LookupDisplay::CodeOnly);
    edtOrderNo->setMinimumWidth(110);
    edtSp = makePickerBox(GoodsLookup(), QStringLiteral("edtSp"), area);
    edtGx = makePickerBox(GxLookup(), QStringLiteral("edtGx"), area);
    // Department and worker filters exist only in single lists. In a shared list edtBm and edtPs
    // stay null, and the layout below and LoadSource both test for that.
    if (kind_ == JjListKind::Single) {
        edtBm = makePickerBox(DepartLookup(), QStringLiteral("edtBm"), area);
        edtPs = makePickerBox(PersonLookup(), QStringLiteral("edtPs"), area);
    }
    // The item data, not the text, is what LoadSource sends as jjtype. This combo has no time-wage
    // entry.
    cboType = makeCombo(QStringLiteral("cboType"),
                        {{QStringLiteral("全部"), QStringLiteral("all")}, {QStringLiteral("按订单"), kJjtypeOrder},
                         {QStringLiteral("按产品"), kJjtypeProduct}, {QStringLiteral("按工序"), kJjtypeStep}},
                        area);
    // The states are held as text and converted with toInt in LoadSource, so 全部 sends -1.
    cboCheck = makeCombo(QStringLiteral("cboCheck"),
                         {{QStringLiteral("全部"), QStringLiteral("-1")}, {QStringLiteral("未审核"), QStringLiteral("0")},
                          {QStringLiteral("已审核"), QStringLiteral("1")}},
                         area);
    lblHint = MakeLabel(QStringLiteral("添加快捷键：F2-按订单 F3-按产品 F4-按工序"), area, QStringLiteral("lblHint"));
    QPalette grey = lblHint->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    lblHint->setPalette(grey);
    // The hint names the add keys, which do nothing in a read-only list.
    lblHint->setVisible(!readOnly_);

    auto* grid2 = new QGridLayout(area);
    grid2->setContentsMargins(6, 4, 6, 4);
    grid2->setHorizontalSpacing(6);
    // Each filter takes a caption column and a field column. After the dates come pairs at columns
    // 2, 4 and 6, and at 8 when the person filters exist. With them the hint spans 8 and 9 and
    // column 10 stretches; without them the hint spans 6 and 7 and column 8 stretches.
    int column = 0;
    const auto add = [&](int row, const QString& caption, QWidget* field) {
        grid2->addWidget(MakeLabel(caption, area), row, column);
        grid2->addWidget(field, row, column + 1);
    };
    days_->AddToGrid(grid2, column);
    column = 2;
    add(0, QStringLiteral("订单"), edtOrderNo);
    add(1, QStringLiteral("计件类型"), cboType);
    column = 4;
    add(0, QStringLiteral("产品"), edtSp);
    add(1, QStringLiteral("工序"), edtGx);
    column = 6;
    if (edtBm) {
        add(0, QStringLiteral("部门"), edtBm);
        add(1, QStringLiteral("员工"), edtPs);
        column = 8;
    }
    add(0, QStringLiteral("审核"), cboCheck);
    grid2->addWidget(lblHint, 1, column, 1, 2);
    grid2->setColumnStretch(column + 2, 1);

    // The base's top layout is taken to be a vertical box. The title and filter panel go in at
    // positions 1 and 2, after the first item the base placed there.
    auto* top = qobject_cast<QVBoxLayout*>(layout());
    lblTitle = MakeTitlePanel(titlePanel, this);
    top->insertWidget(1, lblTitle);
    top->insertWidget(2, area);
}

void TJjDataList::buildGrid()
{
    SetListGroup(QStringLiteral("数据列表"));
    chkAll = new QCheckBox(QStringLiteral("全选"), this);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    connect(chkAll, &QCheckBox::clicked, this, &TJjDataList::chkAllClick);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(4, 2, 4, 2);
    line->addWidget(chkAll);
    line->addStretch(1);
    AddAboveList(line);

    const bool single = kind_ == JjListKind::Single;
    // The shared list's data set carries a different object name, cdsM.
    if (!single)
        cds->setObjectName(QStringLiteral("cdsM"));
    // Columns are 80 wide unless a width is given.
    const auto col = [](const char* field, const char* title, int width = 80) {
        return GridColumn{.field = QLatin1String(field), .title = QString::fromUtf8(title), .width = width};
    };
    GridColumn djdate = col("djdate", "日期", 80);
    djdate.format = QStringLiteral("yyyy-MM-dd");
    GridColumn gxname = col("gxname", "工序名称", 100);
    gxname.footer = FooterKind::Text;
    gxname.footerText = QStringLiteral("合计：");
    GridColumn price = col("price", "单价", 80);
    // The unit price keeps five decimals; the amount is shown with two.
    price.format = QStringLiteral("0.00000");
    GridColumn sl = col("sl", "数量", 80);
    sl.footer = FooterKind::Sum;
    GridColumn je = col("je", "金额", 90);
    je.format = QStringLiteral("0.00");
    je.footer = FooterKind::Sum;
    GridColumn checkTime = col("check_time", "审核时间", 140);
    checkTime.format = QStringLiteral("yyyy-MM-dd HH:mm:ss");

    // Who did which step, and the figures with their sums, come first: they are what a clerk
    // checks, and they stay in view on a narrow screen.
    std::vector<GridColumn> columns{djdate, col("jjtype_desc", "计件类型", 70), col("djno", "单据编号", 110)};
    if (single) {
        columns.push_back(col("psno", "员工编码"));
        columns.push_back(col("psname", "员工姓名"));
    }
    columns.push_back(col("gxno", "工序编码"));
    columns.push_back(gxname);
    columns.push_back(col("unit", "单位", 50));
    columns.push_back(price);
    columns.push_back(sl);
    columns.push_back(je);
    if (single) {
        columns.push_back(col("bmno", "部门编码"));
        columns.push_back(col("bmname", "部门名称", 90));
    }
    columns.push_back(col("orderno", "订单号"));
    columns.push_back(col("dj_djno", "订单单据号", 110));
    columns.push_back(col("dj_xno", "订单工序号", 90));
    columns.push_back(col("spno", "产品编码"));
    columns.push_back(col("spname", "产品名称", 100));
    columns.push_back(col("opername", "操作员"));
    columns.push_back(col("sitename", "站点", 60));
    columns.push_back(col("check_state_desc", "是否审核", 70));
    columns.push_back(col("check_opername", "审核人"));
    columns.push_back(checkTime);
    columns.push_back(col("mm", "备注", 120));
    grid->setColumns(std::move(columns));
    // The tick column is what reviewTicked and the 全选 box work on.
    grid->setTickColumn(true);
    // Unreviewed rows are red, so what still needs review stands out.
    grid->setRedRows([](const DataRow& row) { return !isReviewed(row); });

    // The base's double-click handler is dropped. A shared list then shows the workers, an
    // editable single list opens the editor, and a read-only single list does nothing.
    disconnect(grid, &DBGrid::rowDoubleClicked, this, nullptr);
    if (!single)
        connect(grid, &DBGrid::rowDoubleClicked, this, [this] { Guard([this] { ShowWorkers(); }); });
    else if (!readOnly_)
        connect(grid, &DBGrid::rowDoubleClicked, this, &TListForm::btnMdyClick);
    // Lets eventFilter take Space and F2 to F5 before the grid's view handles them; the destructor
    // removes this filter.
    grid->view()->installEventFilter(this);
}

// The worker grid lists each worker's factor, fixed price and amount, with sums in the footer. Its
// refresh button reloads the workers of the current record.
void TJjDataList::buildWorkerGrid()
{
    const auto col = [](const char* field, const char* title, int width = 80) {
        return GridColumn{.field = QLatin1String(field), .title = QString::fromUtf8(title), .width = width};
    };
    GridColumn xs = col("xs", "分配系数");
    xs.footer = FooterKind::Sum;
    xs.footerFormat = QStringLiteral("0.#####");
    GridColumn xje = col("xje", "固定单价");
    xje.format = QStringLiteral("0.00");
    xje.footer = FooterKind::Sum;
    GridColumn je = col("je", "金额", 90);
    je.format = QStringLiteral("0.00");
    je.footer = FooterKind::Sum;
    UseDetailGrid(QString(), {col("psno", "员工编码"), col("psname", "员工姓名"), col("bmname", "所属部门", 100), xs, xje, je},
                  true, QStringLiteral("多人分配"));
    // The worker grid and its data set get their own object names.
    cdsDetail->setObjectName(QStringLiteral("cdsPs"));
    gridDetail->setObjectName(QStringLiteral("gridGx"));
    btnRef2 = AddDetailButton(QStringLiteral("btnRef2"), QStringLiteral("刷新"), [this] { ShowWorkers(); });
}

// ---- showing and loading

void TJjDataList::FormShow()
{
    // The month so far, as the summary opens: records keyed for earlier days stay in view.
    days_->SetMonthToDate();
    // rep_ is cleared, so filter() holds nothing from an earlier showing until LoadSource fills it
    // again.
    rep_ = TQryRep{};
    // The offered modes are read before the reload, so the add menu matches the office settings
    // for this showing.
    readOfferedModes();
    Refresh();
}

// Shared lists have no time-wage mode, matching makeEditor, which has no shared time-wage editor.
QList<JjKind> TJjDataList::modes() const
{
    if (kind_ == JjListKind::Shared)
        return {JjKind::Order, JjKind::Product, JjKind::Step};
    return {JjKind::Order, JjKind::Product, JjKind::Step, JjKind::Time};
}

// Reads the office settings anew on each call.
bool TJjDataList::modeOffered(JjKind kind)
{
    return ReadOfficeSettings().entryOffered(QLatin1String(modeOf(kind)->jjtype));
}

// Matches each menu action to its mode by object name and shows it only if offered. A hidden
// action keeps its handler, and AddRecord itself does not consult the setting.
void TJjDataList::readOfferedModes()
{
    Guard([this] {
        for (QAction* item : popAdd->actions())
            for (const JjKind mode : modes())
                if (item->objectName() == QLatin1String(modeOf(mode)->action))
                    item->setVisible(modeOffered(mode));
    });
}

// Every filter is copied into rep_ before opening, so the export name and filter() describe the
// last load, not later edits to the boxes.
std::shared_ptr<RowSource> TJjDataList::LoadSource()
{
    rep_.djdate = days_->StartDate();
    rep_.djdate2 = days_->EndDate();
    rep_.orderno = edtOrderNo->code();
    rep_.pstype = kind_ == JjListKind::Shared ? kPstypeShared : kPstypeSingle;
    rep_.jjtype = cboType->currentData().toString();
    // The review combo's data converts to -1, 0 or 1.
    rep_.check_state = cboCheck->currentData().toString().toInt();
    rep_.spno = edtSp->code();
    rep_.gxno = edtGx->code();
    // The person filters are null in a shared list, which sends empty codes.
    rep_.bmno = edtBm ? edtBm->code() : QString();
    rep_.psno = edtPs ? edtPs->code() : QString();
    return OpenJjdataList(rep_);
}

void TJjDataList::Refresh()
{
    btnRefreshClick();
    // Moves to the last row after a reload; with no rows the current row is left as it is.
    if (cds->rowCount() > 0)
        grid->setCurrentRow(cds->rowCount() - 1);
    chkAll->setChecked(false);
    updateButtons();
}

// ---- adding and changing

void TJjDataList::AddRecord(JjKind kind)
{
    // Refuses read-only lists and any mode the list lacks, such as time wage in a shared list.
    if (readOnly_ || !modes().contains(kind))
        return;
    // RunEditor reads this when EditRow passes a negative row.
    addKind_ = kind;
    EditRow(-1);
}

// Only this list's modes are checked, so F5 in a shared list matches nothing and does nothing.
void TJjDataList::addKeyPressed(int key)
{
    for (const JjKind mode : modes()) {
        if (modeOf(mode)->key != key)
            continue;
        // The parameter as it is now: the office may have changed it since the list opened.
        bool offered = false;
        // Adds only when Guard reports that the setting was read without failure and the setting
        // offers the mode.
        if (Guard([&] { offered = modeOffered(mode); }) && offered)
            AddRecord(mode);
    }
}

void TJjDataList::RunEditor(int row)
{
    if (readOnly_)
        return;
    JjKind kind = addKind_;
    // An existing row takes its mode from its stored jjtype, so a row of type 203 opens the step
    // editor whatever addKind_ holds.
    if (row >= 0) {
        if (!mayChange(row))
            return;
        const ModeInfo* info = modeOfType(cds->value(row, QStringLiteral("jjtype")).toString());
        if (!info)
            return;
        kind = info->kind;
    }
    // The editor is owned here and destroyed when RunEditor returns, after exec.
    std::unique_ptr<TfrmJjdataMdy> editor = makeEditor(kind, kind_ == JjListKind::Shared, this);
    if (!editor)
        return;
    // The editor receives the data set and the row index; per the constructor's comment, the
    // editor puts each save into the list itself.
    editor->Start(cds, row < 0 ? TEntryDialog::EditMode::Add : TEntryDialog::EditMode::Change, row);
    editor->exec();
}

bool TJjDataList::mayChange(int row)
{
    // A negative row means there is no current row; it is refused without a message.
    if (row < 0 || readOnly_)
        return false;
    // Reviewed rows are refused before ownership is checked, so a reviewed row of another operator
    // shows only 已审核.
    if (cds->value(row, QStringLiteral("check_state")).toInt() == 1) {
        ShowInfo(QStringLiteral("已审核，不允许操作"));
        return false;
    }
    // Ownership is checked only when the session does not allow editing others. The row's operno
    // is compared with the current operator through IsOtherCode.
    if (!SessionAllowsEditingOthers() && IsOtherCode(cds->value(row, QStringLiteral("operno")).toString(), CurrentOperNo)) {
        ShowInfo(QStringLiteral("不允许修改他人数据"));
        return false;
    }
    return true;
}

void TJjDataList::DeleteRecord(int row)
{
    // The row's pid and its xver are passed to the service.
    DeleteJjdata(cds->value(row, QStringLiteral("pid")).toInt(), cds->value(row, QStringLiteral("xver")).toInt());
}

// ---- review

bool TJjDataList::mayReview()
{
    // The right is checked on each call for the current operator and this form's tag.
    if (HasFuncRight(CurrentOperNo, Tag(), kFuncCheck))
        return true;
    ShowInfo(QStringLiteral("无操作权限"));
    return false;
}

void TJjDataList::reviewCurrent(int state)
{
    const int row = grid->currentRow();
    // Nothing happens in a read-only list or without a current row, and then the right is not
    // asked for either.
    if (readOnly_ || row < 0 || !mayReview())
        return;
    review({cds->value(row, QStringLiteral("pid")).toInt()}, state, false);
}

void TJjDataList::reviewTicked(int state)
{
    if (readOnly_)
        return;
    // The tick check comes before the rights check, so with nothing ticked the user sees 请选择数据
    // even without the right.
    const std::vector<int> rows = grid->tickedRows();
    if (rows.empty()) {
        ShowInfo(QStringLiteral("请选择数据"));
        return;
    }
    QList<int> pids;
    pids.reserve(int(rows.size()));
    for (const int row : rows)
        pids << cds->value(row, QStringLiteral("pid")).toInt();
    if (!mayReview())
        return;
    review(pids, state, true);
}

// Asks, reviews, and puts the records back in their rows as now stored: a reload would drop
// them from a list filtered on "未审核" and lose the place in a long month.
void TJjDataList::review(const QList<int>& pids, int state, bool batch)
{
    // State 1 reviews and 0 unreviews; the same verb goes into the question and the closing
    // message.
    const QString verb = state == 1 ? QStringLiteral("审核") : QStringLiteral("弃审");
    // The question counts the records, for example 确认审核选中的 3 条记录吗？ for three ticks.
    if (!Confirm(QStringLiteral("确认%1选中的 %2 条记录吗？").arg(verb).arg(pids.size())))
        return;
    // One ticked record still goes through the batch service when it came from the batch buttons.
    if (batch)
        CheckJjdataBatch(pids, state, CurrentOperNo);
    else
        CheckJjdata(pids.first(), state, CurrentOperNo);
    // The current row is taken before the rows are patched, so the place can be restored
    // afterwards.
    const int current = grid->currentRow();
    const ResultSet stored = GetJjdataRows(pids);
    // One pass for the rows of the pids (a month ticked whole is many), not a search for each.
    QHash<qlonglong, int> rowOfPid;
    const int pidField = cds->field(QStringLiteral("pid"));
    // Walking from the last row down means that if a pid sits in rows 3 and 7, the insert for row
    // 3 comes last and the pid maps to row 3.
    for (int row = cds->rowCount() - 1; row >= 0; --row)
        rowOfPid.insert(cds->value(row, pidField).toLongLong(), row);   // the first row of a pid wins
    for (int r = 0; r < stored.rowCount(); ++r) {
        // A stored record that is no longer in the list maps to -1 and is skipped.
        const int row = rowOfPid.value(stored.value(r, QStringLiteral("pid")).toLongLong(), -1);
        if (row < 0)
            continue;
        QVariantMap values;
        // Only columns the list has are copied; other stored columns are dropped.
        for (int c = 0; c < stored.columnCount(); ++c)
            if (cds->fieldIndex(stored.columns[c]) >= 0)
                values.insert(stored.columns[c], stored.value(r, c));
        cds->editRow(row, values);
    }
    // The patched values are the stored ones, so they are accepted rather than left as pending
    // edits of the list.
    cds->acceptChanges();
    // After a batch the ticks and the 全选 box are cleared, so a second click does not act on the
    // same rows again.
    if (batch) {
        grid->setAllTicked(false);
        chkAll->setChecked(false);
    }
    // The row is restored only if it still exists; patching keeps rows in place, so it normally
    // does.
    if (current >= 0 && current < cds->rowCount())
        grid->setCurrentRow(current);
    updateButtons();
    ShowInfo(QStringLiteral("已%1 %2 条").arg(verb).arg(pids.size()));
}

// ---- rows, ticks, workers

void TJjDataList::CurrentRowChanged(int) { updateButtons(); }

// Only the single-record review buttons follow the current row; the batch buttons stay enabled.
// Without a row or an open data set both buttons are disabled.
void TJjDataList::updateButtons()
{
    const int row = grid->currentRow();
    const bool any = row >= 0 && cds->isOpen();
    const bool reviewed = any && cds->value(row, QStringLiteral("check_state")).toInt() == 1;
    btnCheck->setEnabled(any && !reviewed);
    btnUnCheck->setEnabled(any && reviewed);
}

// Ticks or unticks every row of the grid.
void TJjDataList::chkAllClick(bool ticked) { grid->setAllTicked(ticked); }

// Returns the workers of the record at the given row, looked up by its pid.
ResultSet TJjDataList::LoadDetailRows(int row) { return GetJjdataPsList(cds->value(row, QStringLiteral("pid")).toInt()); }

// ---- export and print

void TJjDataList::btnExportClick() { ExportGridToXls(grid, ExportNameOfRange(lblTitle->text(), rep_.djdate, rep_.djdate2)); }

void TJjDataList::btnPrintClick()
{
    // Nothing is printed while the grid has no open data.
    if (!grid->isOpen())
        return;
    GridPrinter prt(grid);
    prt.setPageHeader(lblTitle->text());
    // The text above the grid states the date range.
    prt.setTextBefore(recordText());
    prt.setOrientation(QPageLayout::Landscape);
    prt.preview(this);
}

// Reads the date boxes as they are now, whereas the export name uses the dates of the last load
// kept in rep_.
QString TJjDataList::recordText() const
{
    return QStringLiteral("日期：%1 至 %2").arg(days_->StartDate(), days_->EndDate());
}

// ---- keys

void TJjDataList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // F2 to F5 are consumed even in a read-only list, where they do nothing.
    if (key >= Qt::Key_F2 && key <= Qt::Key_F5) {
        if (!readOnly_)
            addKeyPressed(key);
        return;
    }
    // Enter is offered to EnterMovesOn first; only keys it does not take go to the base form.
    if (!EnterMovesOn(event))
        TListForm::keyPressEvent(event);
}

bool TJjDataList::eventFilter(QObject* watched, QEvent* event)
{
    if (grid && watched == grid->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Space in a shared list shows the current record's workers and is not passed on to the
        // grid.
        if (kind_ == JjListKind::Shared && key == Qt::Key_Space) {
            ShowWorkers();
            return true;
        }
        // The grid would take F2 as "edit the cell"; here it opens an editor.
        if (key >= Qt::Key_F2 && key <= Qt::Key_F5) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return TListForm::eventFilter(watched, event);
}
