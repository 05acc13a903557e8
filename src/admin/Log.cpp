/*
 * Read-only log list built on TListForm: the base's toolbar is hidden, and a filter group holding
 * a day range, an operator picker and a query button is inserted into the form. filter() turns the
 * current filter into one TQryRep that both LoadSource and LoadRows pass to the log services, so
 * either loading path reads the same days and operator. FormCreate sets the range to today, and
 * the grid stays disabled until a query leaves the data set open.
 */
#include "admin/Log.h"

#include "admin/SelOper.h"
#include "kit/DayRangeFilter.h"
#include "kit/FormKit.h"
#include "kit/PickerFilter.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "services/Logs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

TfrmLog::TfrmLog(QWidget* owner)
    : TListForm(owner, QStringLiteral("frmLog"), QStringLiteral("查看日志"), QString())
{
    ToolBar1->hide();
    SetReloadAfterEditor(false);

    auto* area = new QGroupBox(QStringLiteral("操作区"), this);
    days_ = new DayRangeFilter(area, 120);
    edtOper = MakePickerFilter(OperatorLookup(), QStringLiteral("edtOper"), area, 140, {Qt::Key_Backspace, Qt::Key_Delete});
    btnQuery = MakeDialogButton(QStringLiteral("btnQuery"), QStringLiteral("查询"), area);
    auto* areaLayout = new QHBoxLayout(area);
    days_->AddToRow(areaLayout, 12);
    areaLayout->addWidget(MakeLabel(QStringLiteral("操作员"), area));
    areaLayout->addWidget(edtOper);
    areaLayout->addSpacing(12);
    areaLayout->addWidget(btnQuery);
    areaLayout->addStretch();
    // The static_cast requires the base form's layout to be a QVBoxLayout; index 1 puts the filter
    // group right after its first item.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, area);

    SetListGroup(QStringLiteral("查询结果"));
    grid->setRowSelect(false);
    grid->setSortable(true);
    grid->setColumns({
        {.field = QStringLiteral("dt"), .title = QStringLiteral("操作时间"), .width = 160,
         .format = QStringLiteral("yyyy-MM-dd HH:mm:ss"), .footer = FooterKind::Text, .footerText = QStringLiteral("条数合计：")},
        {.field = QStringLiteral("operno"), .title = QStringLiteral("操作员编码"), .width = 100,
         .footer = FooterKind::Count},
        {.field = QStringLiteral("opername"), .title = QStringLiteral("操作员名称"), .width = 100},
        {.field = QStringLiteral("mm"), .title = QStringLiteral("操作内容"), .width = 400},
    });
    // Enabled again only by btnQueryClick.
    grid->setEnabled(false);   // nothing to focus or scroll before the first query

    connect(btnQuery, &QPushButton::clicked, this, &TfrmLog::btnQueryClick);
    WatchChanges({RecordKind::Log});
}

void TfrmLog::FormCreate() { days_->SetToday(); }

TQryRep TfrmLog::filter() const
{
    TQryRep rep;
    rep.djdate = days_->StartTime();
    rep.djdate2 = days_->EndTime();
    rep.operno = edtOper->code();
    return rep;
}

std::shared_ptr<RowSource> TfrmLog::LoadSource() { return OpenLogList(filter()); }

ResultSet TfrmLog::LoadRows() { return GetLogList(filter()); }

void TfrmLog::btnQueryClick()
{
    // A failed query leaves the rows as they were, and the grid as it was.
    btnRefreshClick();
    // The grid follows whether the data set is open after the refresh, so a first query that fails
    // keeps it disabled.
    grid->setEnabled(cds->isOpen());
}

void TfrmLog::edtOperButtonClick() { edtOper->openPicker(); }

void TfrmLog::keyPressEvent(QKeyEvent* event)
{
    // EnterMovesOn reports whether it took the key; any other key goes to the base form.
    if (!EnterMovesOn(event))
        TListForm::keyPressEvent(event);
}
