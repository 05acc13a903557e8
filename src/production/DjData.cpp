/*
 * Builds the order list form in an entry or a query variant: filters above an order grid, buttons
 * for review, export and tickets, and a panel with the current order's step lines. Each load
 * rebuilds qry_ from the filters and asks the service for the list. Every row move sets the review
 * buttons and opens or closes the lines. Orders are added and changed in the TfrmDjdataMdy dialog,
 * while lines are changed through service calls inside Guard. Editing or deleting an order, and
 * changing its lines, stop with a notice when the order is reviewed.
 */
#include "production/DjData.h"
#include "production/TicketPrint.h"

#include "kit/DayRangeFilter.h"
#include "kit/DetailLines.h"
#include "kit/FormKit.h"
#include "kit/PickerFilter.h"
#include "masterdata/InputSl.h"
#include "masterdata/SelGoods.h"
#include "masterdata/SelGx.h"
#include "platform/ClientDataSet.h"
#include "platform/Numbers.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/Messages.h"
#include "production/DjdataMdy.h"
#include "services/Djdata.h"
#include "store/Session.h"
#include "store/ChangeHistory.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kReviewed = QStringLiteral("已审核，不允许操作");
const QString kLinesCaption = QStringLiteral("当前订单：");

// An order counts as reviewed only when check_state is 1, and any other value counts as
// unreviewed, as in the red rows below.
bool isReviewed(const ClientDataSet& ds, int row) { return ds.value(row, QStringLiteral("check_state")).toInt() == 1; }

} // namespace

// The public constructor opens the entry variant; the query variant is reached only through the
// protected constructor.
TfrmDjData::TfrmDjData(QWidget* owner) : TfrmDjData(owner, Access::Entry) {}

TfrmDjData::TfrmDjData(QWidget* owner, Access access)
    : TListForm(owner, access == Access::Entry ? QStringLiteral("frmDjData") : QStringLiteral("frmQryDjData"),
                access == Access::Entry ? QStringLiteral("订单录入") : QStringLiteral("订单查询"),
                QStringLiteral("请选择订单")),
      access_(access)
{
    // btnAdd names the list's append button so that the query variant can hide it together with
    // the other editing buttons.
    btnAdd = btnAppend;
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnCheck = AddToolButton(QStringLiteral("btnCheck"), QStringLiteral("审核"), QStyle::SP_DialogApplyButton,
                             [this] { btnCheckClick(); });
    btnUnCheck = AddToolButton(QStringLiteral("btnUnCheck"), QStringLiteral("弃审"), QStyle::SP_DialogCancelButton,
                               [this] { btnUnCheckClick(); });
    btnExport = AddToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"), QStyle::SP_DialogSaveButton,
                              [this] { btnExportClick(); });
    // Ticket printing exists only in the entry variant, so the query variant has nothing to hide
    // for it.
    if (access_ == Access::Entry)
        AddToolButton(QStringLiteral("btnPrintTicket"), QStringLiteral("打印菲票"), QStyle::SP_FileDialogDetailedView,
                      [this] { btnPrintTicketClick(); });
    // Removes every connection from the refresh button to this form before wiring reload, so a
    // click runs only reload, which calls the base refresh itself.
    disconnect(btnRefresh, nullptr, this, nullptr);
    connect(btnRefresh, &QToolButton::clicked, this, &TfrmDjData::reload);

    SetListGroup(QStringLiteral("订单列表(双击或空格键显示工序列表)"));
    days_ = new DayRangeFilter(this, 110);
    days_->SetMonthToDate();
    // The product filter: Backspace or "." clears it.
    edtSp = MakePickerFilter(GoodsLookup(), QStringLiteral("edtSp"), this, 150, {Qt::Key_Backspace, Qt::Key_Period});
    // Each item's data is the check_state sent with the query: -1 for all, 0 for unreviewed, 1 for
    // reviewed.
    cboCheck = new QComboBox(this);
    cboCheck->setObjectName(QStringLiteral("cboCheck"));
    cboCheck->addItem(QStringLiteral("全部"), -1);
    cboCheck->addItem(QStringLiteral("未审核"), 0);
    cboCheck->addItem(QStringLiteral("已审核"), 1);
    edtOrderNo = MakeEdit(QStringLiteral("edtOrderNo"), this, 50);
    edtOrderNo->setMaximumWidth(160);
    auto* filter = new QHBoxLayout;
    filter->setContentsMargins(4, 4, 4, 2);
    days_->AddToRow(filter, 8);
    for (auto [caption, field] : {std::pair<QString, QWidget*>{QStringLiteral("产品"), edtSp},
                                  {QStringLiteral("是否审核"), cboCheck},
                                  {QStringLiteral("订单号"), edtOrderNo}}) {
        filter->addWidget(MakeLabel(caption, this));
        filter->addWidget(field);
        filter->addSpacing(8);
    }
    filter->addStretch(1);
    AddAboveList(filter);
    lblHint = MakeLabel(QStringLiteral("分解工序后不允许再修改商品和数量；订单引用后不允许修改订单号。"), this,
                        QStringLiteral("lblHint"));
    lblHint->setStyleSheet(QStringLiteral("color: gray;"));
    auto* hint = new QHBoxLayout;
    hint->setContentsMargins(6, 0, 4, 4);
    hint->addWidget(lblHint);
    AddAboveList(hint);

    cds->setObjectName(QStringLiteral("cdsM"));
    grid->setColumns({
        {.field = QStringLiteral("djdate"), .title = QStringLiteral("单据日期"), .width = 90,
         .format = QStringLiteral("yyyy-MM-dd"), .footer = FooterKind::Text, .footerText = QStringLiteral("合计：")},
        {.field = QStringLiteral("djno"), .title = QStringLiteral("单据编号"), .width = 130},
        {.field = QStringLiteral("orderno"), .title = QStringLiteral("订单号"), .width = 100},
        {.field = QStringLiteral("buyername"), .title = QStringLiteral("客户名称"), .width = 120},
        {.field = QStringLiteral("spno"), .title = QStringLiteral("产品编码")},
        {.field = QStringLiteral("spname"), .title = QStringLiteral("产品名称"), .width = 120},
        {.field = QStringLiteral("spsl"), .title = QStringLiteral("数量"), .footer = FooterKind::Sum},
        {.field = QStringLiteral("gxcount"), .title = QStringLiteral("分解工序数"), .width = 70},
        {.field = QStringLiteral("opername"), .title = QStringLiteral("创建人")},
        {.field = QStringLiteral("sitename"), .title = QStringLiteral("站点"), .width = 60},
        {.field = QStringLiteral("check_state_desc"), .title = QStringLiteral("是否审核"), .width = 60},
        {.field = QStringLiteral("check_opername"), .title = QStringLiteral("审核人")},
        {.field = QStringLiteral("check_time"), .title = QStringLiteral("审核时间"), .width = 140,
         .format = QStringLiteral("yyyy-MM-dd HH:mm:ss")},
        {.field = QStringLiteral("mm"), .title = QStringLiteral("备注"), .width = 140},
    });
    // Red marks rows whose check_state is not 1, which is the negation of isReviewed.
    grid->setRedRows([](const DataRow& row) { return row.value(QStringLiteral("check_state")).toInt() != 1; });
    SetDeleteQuestion(QStringLiteral("订单包含的工序也将删除，继续吗？"));
    SetReloadAfterEditor(false);
    WatchChanges({RecordKind::Djdata, RecordKind::Jjdata, RecordKind::Goods, RecordKind::Gx}, QStringLiteral("pid"));
    UseRecordHistory(History::Kind::Djdata, QStringLiteral("pid"), QStringLiteral("djno"));

    UseDetailGrid(kLinesCaption + QStringLiteral("--"),
                  {
                      {.field = QStringLiteral("xno"), .title = QStringLiteral("流水码"), .width = 90},
                      {.field = QStringLiteral("gxno"), .title = QStringLiteral("工序编码")},
                      {.field = QStringLiteral("gxname"), .title = QStringLiteral("工序名称"), .width = 120},
                      {.field = QStringLiteral("typename"), .title = QStringLiteral("所属类别"), .width = 90},
                      {.field = QStringLiteral("unit"), .title = QStringLiteral("计量单位"), .width = 60},
                      {.field = QStringLiteral("sl"), .title = QStringLiteral("工序数量"), .footer = FooterKind::Sum},
                      {.field = QStringLiteral("price"), .title = QStringLiteral("单价"), .format = QStringLiteral("0.00000")},
                      {.field = QStringLiteral("je"), .title = QStringLiteral("金额"), .format = QStringLiteral("0.00"),
                       .footer = FooterKind::Sum, .footerFormat = QStringLiteral("0.00")},
                      {.field = QStringLiteral("oksl"), .title = QStringLiteral("完成数量"), .footer = FooterKind::Sum},
                      {.field = QStringLiteral("notsl"), .title = QStringLiteral("剩余数量"), .footer = FooterKind::Sum},
                      {.field = QStringLiteral("pxh"), .title = QStringLiteral("排序号"), .width = 60},
                      {.field = QStringLiteral("tkprinted"), .title = QStringLiteral("菲票已打"), .width = 60, .footer = FooterKind::Sum},
                      {.field = QStringLiteral("tkused"), .title = QStringLiteral("菲票已用"), .width = 60, .footer = FooterKind::Sum},
                      {.field = QStringLiteral("tkopen"), .title = QStringLiteral("菲票未用"), .width = 60, .footer = FooterKind::Sum},
                  },
                  false, QStringLiteral("工序列表"));
    // The caption carries the order: "当前订单：" then "--" or order number/product code/name.
    lblDetail->setObjectName(QStringLiteral("lblSp"));
    cdsDetail->setObjectName(QStringLiteral("cdsGx"));
    gridDetail->setObjectName(QStringLiteral("gridGx"));
    // The panel is keyed by the order's pid and its lines by xh. For an order A12 with product
    // code P01 and name Shirt, the caption reads 当前订单：A12/P01/Shirt. Add, remove, change and the
    // extra 自动生成 button call the handlers further down.
    lines_ = UseDetailLines({
        .keyField = QStringLiteral("pid"), .countField = QStringLiteral("gxcount"), .lineKeyField = QStringLiteral("xh"),
        .closedCaption = kLinesCaption + QStringLiteral("--"),
        .load = [this](int row) { return GetDjdataGxList(cds->value(row, QStringLiteral("pid")).toInt()); },
        .caption = [this](int row) {
            const QStringList names{cds->value(row, QStringLiteral("orderno")).toString(),
                                    cds->value(row, QStringLiteral("spno")).toString(),
                                    cds->value(row, QStringLiteral("spname")).toString()};
            return kLinesCaption + names.join(QLatin1Char('/'));
        },
        .add = [this] { btnAddGxClick(); }, .remove = [this] { btnDelGxClick(); }, .change = [this] { btnMdyGxClick(); },
        .extra = {.name = QStringLiteral("btnAutoGx"), .caption = QStringLiteral("自动生成"), .handler = [this] { btnAutoGxClick(); }},
    });

    // The query variant inserts a title panel as the second item of the form's column, hides the
    // hint and the editing buttons, and makes the lines read-only.
    if (access_ == Access::Query) {
        auto* column = static_cast<QVBoxLayout*>(layout());
        column->insertWidget(1, MakeTitlePanel(QStringLiteral("订单查询"), this));
        lblHint->hide();
        // A tool button is hidden through its action, or it keeps its place in the bar.
        const QList<QWidget*> tools{btnAdd, btnMdy, btnDel, btnCheck, btnUnCheck};
        for (QAction* a : ToolBar1->actions())
            if (tools.contains(ToolBar1->widgetForAction(a)))
                a->setVisible(false);
        lines_->SetReadOnly();
    }
    // The form starts with no current order, so both review buttons are disabled and the lines
    // stay closed until a row is chosen.
    CurrentRowChanged(-1);
}

void TfrmDjData::FormShow()
{
    // Starts from a blank query; LoadSource then refills every field it uses from the filter
    // widgets.
    qry_ = TQryRep{};
    reload();
}

// ---- order list

std::shared_ptr<RowSource> TfrmDjData::LoadSource()
{
    // Every qry_ field the list depends on is rebuilt from the filters at each load, and the
    // document type is always the order type.
    qry_.djtype = kDjtypeOrder;
    qry_.djdate = days_->StartDate();
    qry_.djdate2 = days_->EndDate();
    qry_.orderno = edtOrderNo->text().trimmed();
    qry_.spno = edtSp->code();
    qry_.check_state = cboCheck->currentData().toInt();
    return OpenDjdataList(qry_);
}

void TfrmDjData::reload()
{
    // After the base refresh, the row change is run again so that the review buttons and the lines
    // match the reloaded data at the current row.
    TListForm::btnRefreshClick();
    CurrentRowChanged(grid->currentRow());
}

void TfrmDjData::CurrentRowChanged(int row)
{
    if (!btnUnCheck || !lines_)   // a move announced while the form is still being built
        return;
    // With a row, exactly one of the two review buttons is enabled, chosen by the row's
    // check_state; with no row, both are off.
    btnCheck->setEnabled(row >= 0 && !isReviewed(*cds, row));
    btnUnCheck->setEnabled(row >= 0 && isReviewed(*cds, row));
    // The lines follow the order the clerk is on.
    if (row >= 0)
        lines_->Show();
    else
        lines_->Close();
}

void TfrmDjData::btnPrintTicketClick()
{
    // Printing needs a current order. The dialog gets its pid and a caption built from order
    // number and product name, such as A12/Shirt.
    const int row = grid->currentRow();
    if (row < 0) {
        ShowInfo(QStringLiteral("请选择订单"));
        return;
    }
    TfrmTicketPrint dialog(currentPid(), cds->value(row, QStringLiteral("orderno")).toString() + QLatin1Char('/')
                                             + cds->value(row, QStringLiteral("spname")).toString(), this);
    dialog.exec();
    if (LinesShown())
        ShowLines();
}

int TfrmDjData::currentPid() const
{
    const int row = grid->currentRow();
    // 0 stands for no current order, and setReview stops on it.
    return row >= 0 ? cds->value(row, QStringLiteral("pid")).toInt() : 0;
}

bool TfrmDjData::refuseReviewed(int row)
{
    // A negative row is not refused, so callers that need an order check for one themselves, as
    // btnAddGxClick and btnAutoGxClick do through LinesShown.
    if (row < 0 || !isReviewed(*cds, row))
        return false;
    ShowInfo(kReviewed);
    return true;
}

// ---- order actions

void TfrmDjData::RunEditor(int row)
{
    // A negative row means a new order appended to the list; otherwise a reviewed order is refused
    // before the dialog opens.
    TfrmDjdataMdy dialog(this);
    if (row < 0) {
        dialog.AppendTo(cds);
    } else {
        if (refuseReviewed(row))
            return;
        // The service answers whether the order number is referenced and whether the order has
        // lines. A referenced order keeps its number, and an order with lines keeps its product
        // and quantity, as the hint above the list says.
        const bool inUse = DjdataInUse(cds->value(row, QStringLiteral("djno")).toString());
        const bool hasLines = GetDjdataGxCount(cds->value(row, QStringLiteral("pid")).toInt()) > 0;
        dialog.Change(cds, row, !inUse, !hasLines);
    }
    dialog.exec();
}

bool TfrmDjData::MayDelete(int row)
{
    // Reviewed orders are refused first, then orders whose number is referenced; only an order
    // that passes both checks may be deleted.
    if (refuseReviewed(row))
        return false;
    if (DjdataInUse(cds->value(row, QStringLiteral("djno")).toString())) {
        ShowInfo(QStringLiteral("订单已引用，不允许删除"));
        return false;
    }
    return true;
}

void TfrmDjData::DeleteRecord(int row)
{
    // The row's xver goes along with the pid, so the service receives the version the list holds.
    DeleteDjdata(cds->value(row, QStringLiteral("pid")).toInt(), cds->value(row, QStringLiteral("xver")).toInt());
}

void TfrmDjData::setReview(int state)
{
    // state is 1 for 审核 and 0 for 弃审; with no current order nothing is sent.
    const int pid = currentPid();
    if (pid == 0)
        return;
    // The service holds the right (function 2 of the order entry) and answers "无操作权限".
    if (!Guard([&] { CheckDjdata(pid, state, CurrentOperNo); }))
        return;
    // After reload the order may sit at another row or be filtered out, for example a newly
    // reviewed order under the 未审核 filter. It is found again by pid and made current only if it is
    // still listed, and then the buttons are set for whatever row is current.
    reload();
    const int again = cds->locate(QStringLiteral("pid"), pid);
    if (again >= 0)
        grid->setCurrentRow(again);
    CurrentRowChanged(grid->currentRow());
}

// The file name uses qry_'s dates, which are those of the last load and not the date boxes as they
// stand now.
void TfrmDjData::btnExportClick() { ExportGridToXls(grid, ExportNameOfRange(windowTitle(), qry_.djdate, qry_.djdate2)); }

// ---- lines

void TfrmDjData::ShowLines() { lines_->Show(); }

bool TfrmDjData::LinesShown() const { return lines_->IsOpen(); }

// Line actions send this pid, the order whose lines are on screen, rather than currentPid().
int TfrmDjData::linesPid() const { return lines_->Key().toInt(); }

void TfrmDjData::btnAddGxClick()
{
    // Adding needs an open line panel and an unreviewed current order; a cancelled picker or an
    // empty step code adds nothing.
    if (!LinesShown() || refuseReviewed(grid->currentRow()))
        return;
    TfrmSelGx picker(this);
    if (picker.exec() != QDialog::Accepted)
        return;
    const QString gxno = picker.SelectedGxno();
    if (gxno.isEmpty())
        return;
    Guard([&] { AddDjdataGx(linesPid(), gxno); });
    // The lines are reloaded whether or not the service call succeeded.
    lines_->Reload();
}

void TfrmDjData::btnDelGxClick()
{
    // The handler returns false whenever it stops without deleting: on a reviewed order, on a line
    // with completed quantity (oksl above 0), or when the clerk declines.
    lines_->EditCurrentLine([this](int line) {
        if (refuseReviewed(grid->currentRow()))
            return false;
        if (VarToFloatOrZero(cdsDetail->value(line, QStringLiteral("oksl"))) > 0) {
            ShowInfo(QStringLiteral("工序已引用，不能操作"));
            return false;
        }
        if (!Confirm(QStringLiteral("确认操作吗？")))
            return false;
        Guard([&] { DeleteDjdataGx(linesPid(), cdsDetail->value(line, QStringLiteral("xh")).toInt()); });
        return true;
    });
}

void TfrmDjData::btnMdyGxClick()
{
    lines_->EditCurrentLine([this](int line) {
        // xh is read before the dialog so that the update names the line it was opened on. Because
        // of the short-circuit, the dialog opens only for an unreviewed order, and it passes the
        // edited sort number, price and quantity to the service.
        const int xh = cdsDetail->value(line, QStringLiteral("xh")).toInt();
        return !refuseReviewed(grid->currentRow())
               && TfrmInputSl::ChangeLine(this, *cdsDetail, line, [&](int sortNo, double price, double sl) {
                      UpdateDjdataGx(linesPid(), xh, sortNo, price, sl);
                  });
    });
}

void TfrmDjData::btnAutoGxClick()
{
    if (!LinesShown() || refuseReviewed(grid->currentRow()))
        return;
    // Completed quantities are summed over all lines, so a single line with oksl 0.5 makes done
    // 0.5 and blocks regeneration.
    double done = 0;
    for (int i = 0; i < cdsDetail->rowCount(); ++i)
        done += VarToFloatOrZero(cdsDetail->value(i, QStringLiteral("oksl")));
    if (done > 0) {
        ShowInfo(QStringLiteral("工序已引用，不允许操作"));
        return;
    }
    // Only lines that exist can be lost.
    if (cdsDetail->rowCount() > 0 && !Confirm(QStringLiteral("本操作将清除订单原有工序，确认吗？")))
        return;
    // pid is taken before the call. 操作完成 appears only when Guard reports success, while the lines
    // reload in every case.
    const int pid = linesPid();
    if (Guard([&] { GenerateDjdataGx(pid); }))
        ShowInfo(QStringLiteral("操作完成"));
    lines_->Reload();
}

// ---- keys

void TfrmDjData::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter move focus to the next widget instead of reaching the base form; every
    // other key goes to the base unchanged.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    TListForm::keyPressEvent(event);
}
