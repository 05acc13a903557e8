#include "admin/Log.h"

#include "admin/SelOper.h"
#include "kit/ChangeWatch.h"
#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/DateText.h"
#include "platform/widgets/Messages.h"
#include "services/Logs.h"
#include "kit/FormEvents.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Shows the date only; the time of day it carries makes the range cover whole days.
QDateTimeEdit* makeDayPicker(const QString& name, QTime timeOfDay, QWidget* parent)
{
    auto* picker = new QDateTimeEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setCalendarPopup(true);
    picker->setTime(timeOfDay);
    picker->setMinimumWidth(120);
    return picker;
}

} // namespace

TfrmLog::TfrmLog(QWidget* owner) : TfrmInBase(owner)
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("查看日志"));

    auto* area = new QGroupBox(QStringLiteral("操作区"), this);
    edtSDT = makeDayPicker(QStringLiteral("edtSDT"), QTime(0, 0, 0), area);
    edtEDT = makeDayPicker(QStringLiteral("edtEDT"), QTime(23, 59, 59), area);
    edtOper = new QLineEdit(area);
    edtOper->setObjectName(QStringLiteral("edtOper"));
    edtOper->setReadOnly(true);
    edtOper->setMinimumWidth(140);
    QPalette pal = edtOper->palette();
    pal.setColor(QPalette::Base, InfoColour());
    edtOper->setPalette(pal);
    QAction* pick = edtOper->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("edtOperButton"));
    edtOper->installEventFilter(this);
    btnQuery = MakeDialogButton(QStringLiteral("btnQuery"), QStringLiteral("查询"), area);

    auto* areaLayout = new QHBoxLayout(area);
    areaLayout->addWidget(new QLabel(QStringLiteral("起始日期"), area));
    areaLayout->addWidget(edtSDT);
    areaLayout->addSpacing(12);
    areaLayout->addWidget(new QLabel(QStringLiteral("终止日期"), area));
    areaLayout->addWidget(edtEDT);
    areaLayout->addSpacing(12);
    areaLayout->addWidget(new QLabel(QStringLiteral("操作员"), area));
    areaLayout->addWidget(edtOper);
    areaLayout->addSpacing(12);
    areaLayout->addWidget(btnQuery);
    areaLayout->addStretch();

    auto* result = new QGroupBox(QStringLiteral("查询结果"), this);
    cds = new ClientDataSet(this);
    cds->setObjectName(QStringLiteral("cds"));
    grid = new DBGrid(result);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(cds);
    grid->setReadOnly(true);
    grid->setSortable(true);
    grid->setColumns({
        {.field = QStringLiteral("dt"), .title = QStringLiteral("操作时间"), .width = 160,
         .format = QStringLiteral("yyyy-MM-dd HH:mm:ss"), .footer = FooterKind::Text, .footerText = QStringLiteral("条数合计：")},
        {.field = QStringLiteral("operno"), .title = QStringLiteral("操作员编码"), .width = 100,
         .footer = FooterKind::Count},
        {.field = QStringLiteral("opername"), .title = QStringLiteral("操作员名称"), .width = 100},
        {.field = QStringLiteral("mm"), .title = QStringLiteral("操作内容"), .width = 400},
    });
    grid->setEnabled(false);   // nothing to focus or scroll before the first query
    auto* resultLayout = new QVBoxLayout(result);
    resultLayout->addWidget(grid);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(area);
    layout->addWidget(result, 1);

    connect(btnQuery, &QPushButton::clicked, this, &TfrmLog::btnQueryClick);
    connect(pick, &QAction::triggered, this, &TfrmLog::edtOperButtonClick);
    WatchGrid(this, {RecordKind::Log}, grid, QString(), [this] { return Guard([this] { cds->load(GetLogList(rep_)); }); });
}

void TfrmLog::FormCreate()
{
    const QDate today = QDate::currentDate();
    edtSDT->setDate(today);
    edtEDT->setDate(today);
    rep_ = TQryRep{};
}

void TfrmLog::btnQueryClick()
{
    rep_.djdate = DateTimeText(edtSDT->dateTime());
    rep_.djdate2 = DateTimeText(edtEDT->dateTime());
    if (Guard([this] { cds->load(GetLogList(rep_)); }))
        grid->setEnabled(true);
}

void TfrmLog::edtOperButtonClick()
{
    TfrmSelOper picker(this);
    RunFormCreate(&picker);
    if (picker.exec() != QDialog::Accepted)
        return;
    rep_.operno = picker.operno();
    edtOper->setText(picker.opername());
}

bool TfrmLog::edtOperKeyDown(int key)
{
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && edtOper->text().isEmpty()) {
        edtOperButtonClick();
        return true;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        rep_.operno.clear();
        edtOper->clear();
        return true;
    }
    return false;
}

bool TfrmLog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtOper && event->type() == QEvent::KeyPress
        && edtOperKeyDown(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return TfrmInBase::eventFilter(watched, event);
}

void TfrmLog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget()))
            button->click();
        else
            focusNextChild();
        return;
    }
    TfrmInBase::keyPressEvent(event);
}
