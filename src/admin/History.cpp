#include "admin/History.h"

#include "admin/SelOper.h"
#include "kit/DayRangeFilter.h"
#include "kit/FormKit.h"
#include "kit/PickerFilter.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/GridExport.h"
#include "services/HistoryList.h"
#include "store/ChangeHistory.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

TfrmHistory::TfrmHistory(QWidget* owner)
    : TListForm(owner, QStringLiteral("frmHistory"), QStringLiteral("变更记录"), QString())
{
    ToolBar1->hide();
    SetReloadAfterEditor(false);

    auto* area = new QGroupBox(QStringLiteral("操作区"), this);
    days_ = new DayRangeFilter(area, 120);
    edtOper = MakePickerFilter(OperatorLookup(), QStringLiteral("edtOper"), area, 120, {Qt::Key_Backspace, Qt::Key_Delete});
    cboKind = new QComboBox(area);
    cboKind->setObjectName(QStringLiteral("cboKind"));
    cboKind->addItem(QStringLiteral("全部"), QString());
    for (const History::KindEntry& k : History::Kinds())
        cboKind->addItem(k.title, k.kind);
    edtText = new QLineEdit(area);
    edtText->setObjectName(QStringLiteral("edtText"));
    edtText->setPlaceholderText(QStringLiteral("编码、单据号或名称"));
    edtText->setFixedWidth(140);
    btnQuery = MakeDialogButton(QStringLiteral("btnQuery"), QStringLiteral("查询"), area);
    btnExport = MakeDialogButton(QStringLiteral("btnExport"), QStringLiteral("导出"), area);
    auto* areaLayout = new QHBoxLayout(area);
    days_->AddToRow(areaLayout, 8);
    areaLayout->addWidget(MakeLabel(QStringLiteral("操作员"), area));
    areaLayout->addWidget(edtOper);
    areaLayout->addSpacing(8);
    areaLayout->addWidget(MakeLabel(QStringLiteral("记录类型"), area));
    areaLayout->addWidget(cboKind);
    areaLayout->addSpacing(8);
    areaLayout->addWidget(MakeLabel(QStringLiteral("查找"), area));
    areaLayout->addWidget(edtText);
    areaLayout->addSpacing(8);
    areaLayout->addWidget(btnQuery);
    areaLayout->addWidget(btnExport);
    areaLayout->addStretch();
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, area);

    lblRecord = new QLabel(this);
    lblRecord->setObjectName(QStringLiteral("lblRecord"));
    lblRecord->hide();
    static_cast<QVBoxLayout*>(layout())->insertWidget(2, lblRecord);

    SetListGroup(QStringLiteral("查询结果"));
    grid->setRowSelect(false);
    grid->setSortable(true);
    grid->setColumns({
        {.field = QStringLiteral("dt"), .title = QStringLiteral("变更时间"), .width = 140,
         .format = QStringLiteral("yyyy-MM-dd HH:mm:ss"), .footer = FooterKind::Text, .footerText = QStringLiteral("条数合计：")},
        {.field = QStringLiteral("opername"), .title = QStringLiteral("操作员"), .width = 70, .footer = FooterKind::Count},
        {.field = QStringLiteral("sitename"), .title = QStringLiteral("工作站"), .width = 80},
        {.field = QStringLiteral("kindname"), .title = QStringLiteral("记录类型"), .width = 70},
        {.field = QStringLiteral("label"), .title = QStringLiteral("记录"), .width = 170},
        {.field = QStringLiteral("action"), .title = QStringLiteral("操作"), .width = 60},
        {.field = QStringLiteral("field"), .title = QStringLiteral("项目"), .width = 110},
        {.field = QStringLiteral("oldval"), .title = QStringLiteral("原值"), .width = 150},
        {.field = QStringLiteral("newval"), .title = QStringLiteral("新值"), .width = 150},
    });
    grid->setEnabled(false);   // nothing to focus or scroll before the first query
    grid->view()->viewport()->installEventFilter(this);

    connect(btnQuery, &QPushButton::clicked, this, &TfrmHistory::btnQueryClick);
    connect(btnExport, &QPushButton::clicked, this, [this] { Guard([this] { btnExportClick(); }); });
}

void TfrmHistory::FormCreate() { days_->SetToday(); }

ResultSet TfrmHistory::LoadRows()
{
    THistoryFilter f;
    f.kind = cboKind->currentData().toString();
    if (!recordKey_.isEmpty()) {
        f.key = recordKey_;
        return GetHistoryList(f);
    }
    f.from = days_->StartTime();
    f.to = days_->EndTime();
    f.operno = edtOper->code();
    f.text = edtText->text().trimmed();
    return GetHistoryList(f);
}

void TfrmHistory::btnQueryClick()
{
    // A query of the filter leaves the one record shown before.
    recordKey_.clear();
    lblRecord->hide();
    btnRefreshClick();
    grid->setEnabled(cds->isOpen());
}

void TfrmHistory::btnExportClick()
{
    const QString name = recordKey_.isEmpty() ? ExportNameOfRange(QStringLiteral("变更记录"), days_->StartDate(), days_->EndDate())
                                              : QStringLiteral("变更记录") + recordKey_;
    ExportGridToXls(grid, name);
}

void TfrmHistory::edtOperButtonClick() { edtOper->openPicker(); }

void TfrmHistory::ShowRecord(const QString& kind, const QString& key, const QString& label)
{
    recordKey_ = key;
    const int at = cboKind->findData(kind);
    cboKind->setCurrentIndex(at < 0 ? 0 : at);
    lblRecord->setText(QStringLiteral("%1：%2 的全部变更记录").arg(History::KindTitle(kind), label));
    lblRecord->show();
    btnRefreshClick();
    grid->setEnabled(cds->isOpen());
}

void TfrmHistory::keyPressEvent(QKeyEvent* event)
{
    // Opened as a window above a dialog, Esc closes it as it would the dialog.
    if (event->key() == Qt::Key_Escape && isWindow()) {
        close();
        return;
    }
    if (!EnterMovesOn(event))
        TListForm::keyPressEvent(event);
}

bool TfrmHistory::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && watched == grid->view()->viewport()) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = grid->view()->indexAt(help->pos());
        const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, grid->view()->viewport());
        return true;
    }
    return TListForm::eventFilter(watched, event);
}
