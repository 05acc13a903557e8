/*
 * Builds the stub list on TListForm: it hides the add, edit and delete buttons, adds void and
 * export buttons, and puts a date range, an order number and a state filter above a grid. filter()
 * gathers those controls into a TicketFilter that both LoadSource and LoadRows pass to the ticket
 * service, so each load reads the controls as they stand then. Void rows are painted red, and the
 * form watches stub and order records keyed by tid.
 */
#include "production/Ticket.h"

#include "kit/DayRangeFilter.h"
#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/Messages.h"
#include "services/Tickets.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolBar>

TfrmTicket::TfrmTicket(QWidget* owner) : TListForm(owner, QStringLiteral("frmTicket"), QStringLiteral("菲票管理"),
                                                   QStringLiteral("请选择菲票"))
{
    // Stubs are made by cutting an order and changed by scanning: the list adds and edits nothing.
    for (QAction* a : ToolBar1->actions())
        if (const QWidget* w = ToolBar1->widgetForAction(a); w == btnAppend || w == btnMdy || w == btnDel)
            a->setVisible(false);
    // The toolbar actions are matched through their widgets because the inherited buttons are
    // widgets; hiding the action hides its button.
    AddToolButton(QStringLiteral("btnVoid"), QStringLiteral("作废本扎"), QStyle::SP_DialogDiscardButton,
                  [this] { btnVoidClick(); });
    AddToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"), QStyle::SP_DialogSaveButton,
                  [this] { btnExportClick(); });

    SetListGroup(QStringLiteral("菲票列表"));
    days_ = new DayRangeFilter(this, 110);
    days_->SetMonthToDate();
    edtOrderNo = MakeEdit(QStringLiteral("edtOrderNo"), this, 50);
    edtOrderNo->setMaximumWidth(160);
    cboState = new QComboBox(this);
    cboState->setObjectName(QStringLiteral("cboState"));
    // Each state's code is stored as item data; -1 is the value filter() passes on when 全部 is
    // chosen.
    cboState->addItem(QStringLiteral("全部"), -1);
    cboState->addItem(QStringLiteral("未使用"), kTicketOpen);
    cboState->addItem(QStringLiteral("已使用"), kTicketUsed);
    cboState->addItem(QStringLiteral("已作废"), kTicketVoid);
    auto* filter = new QHBoxLayout;
    filter->setContentsMargins(4, 4, 4, 4);
    days_->AddToRow(filter, 8);
    filter->addWidget(MakeLabel(QStringLiteral("订单号"), this));
    filter->addWidget(edtOrderNo);
    filter->addSpacing(8);
    filter->addWidget(MakeLabel(QStringLiteral("状态"), this));
    filter->addWidget(cboState);
    filter->addStretch(1);
    AddAboveList(filter);

    grid->setColumns({
        {.field = QStringLiteral("code"), .title = QStringLiteral("菲票编码"), .width = 100,
         .footer = FooterKind::Count},
        {.field = QStringLiteral("orderno"), .title = QStringLiteral("订单号"), .width = 90},
        {.field = QStringLiteral("djno"), .title = QStringLiteral("订单单据"), .width = 120},
        {.field = QStringLiteral("spname"), .title = QStringLiteral("产品名称"), .width = 100},
        {.field = QStringLiteral("bundle"), .title = QStringLiteral("扎号"), .width = 50},
        {.field = QStringLiteral("bsl"), .title = QStringLiteral("每扎数量"), .width = 70},
        {.field = QStringLiteral("xno"), .title = QStringLiteral("流水码"), .width = 80},
        {.field = QStringLiteral("gxname"), .title = QStringLiteral("工序名称"), .width = 100},
        {.field = QStringLiteral("sl"), .title = QStringLiteral("数量"), .width = 70, .footer = FooterKind::Sum},
        {.field = QStringLiteral("state_desc"), .title = QStringLiteral("状态"), .width = 60},
        {.field = QStringLiteral("psname"), .title = QStringLiteral("使用员工"), .width = 70},
        {.field = QStringLiteral("usetime"), .title = QStringLiteral("使用时间"), .width = 140},
        {.field = QStringLiteral("opername"), .title = QStringLiteral("打印人"), .width = 70},
        {.field = QStringLiteral("maketime"), .title = QStringLiteral("打印时间"), .width = 140},
    });
    // Tests the raw state code rather than state_desc, so the red marking does not depend on the
    // displayed wording.
    grid->setRedRows([](const DataRow& row) { return row.value(QStringLiteral("state")).toInt() == kTicketVoid; });
    WatchChanges({RecordKind::Tickets, RecordKind::Djdata}, QStringLiteral("tid"));
}

TicketFilter TfrmTicket::filter() const
{
    TicketFilter f;
    f.djdate = days_->StartDate();
    f.djdate2 = days_->EndDate();
    // Trimmed so spaces around a pasted order number are not part of the filter.
    f.orderno = edtOrderNo->text().trimmed();
    f.state = cboState->currentData().toInt();
    return f;
}

std::shared_ptr<RowSource> TfrmTicket::LoadSource() { return OpenTicketList(filter()); }

ResultSet TfrmTicket::LoadRows() { return GetTicketList(filter()); }

void TfrmTicket::btnVoidClick()
{
    // currentRow is -1 when no row is current, and the check stops before cds is read.
    const int row = grid->currentRow();
    if (row < 0) {
        ShowInfo(QStringLiteral("请选择菲票"));
        return;
    }
    // djno and bundle are read for the question; the void itself finds the order through the
    // stub's code.
    const QString djno = cds->value(row, QStringLiteral("djno")).toString();
    const int bundle = cds->value(row, QStringLiteral("bundle")).toInt();
    if (!Confirm(QStringLiteral("作废订单 %1 第%2扎未使用的菲票，确认吗？").arg(djno).arg(bundle)))
        return;
    Guard([&] {
        // TicketOrderPid turns the stub code into its order's pid, so the whole bundle of that
        // order is voided, not only this stub; if VoidBundle throws, the refresh after it in the
        // lambda does not run.
        VoidBundle(TicketOrderPid(cds->value(row, QStringLiteral("code")).toString()), bundle);
        btnRefreshClick();
    });
}

void TfrmTicket::btnExportClick()
{
    // The file name is built from the window title and the range as it stands in the filter now.
    ExportGridToXls(grid, ExportNameOfRange(windowTitle(), days_->StartDate(), days_->EndDate()));
}
