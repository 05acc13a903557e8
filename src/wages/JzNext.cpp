/*
 * Builds the carry-over dialog with two month pickers, presets them from the database, and on 结转
 * checks the pair before copying one month's wages into another. FormCreate replaces the
 * constructor's defaults with the latest month that has wages and the month after it. btnOkClick
 * refuses equal months, asks for confirmation, then checks that the source has rows. It asks again
 * before overwriting a target that has rows, then calls CarryOverGzdataMonth under a wait cursor.
 * Every database call runs inside Guard, and a failed call ends the click.
 */
#include "wages/JzNext.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/widgets/Messages.h"
#include "services/Gzdata.h"
#include "wages/GzSheet.h"

#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmJzNext::TfrmJzNext(QWidget* owner) : TfrmModalBase(owner)
{
    setWindowTitle(QStringLiteral("结转下月"));

    auto* group = new QGroupBox(QStringLiteral("月份选择"), this);
    group->setObjectName(QStringLiteral("grpMonth"));
    // These defaults stay when reading the latest month fails, because FormCreate then returns
    // before setting either date.
    const QDate today = QDate::currentDate();
    edtSource_ = MakeGzMonthPicker(QStringLiteral("edtSource"), today, group);
    edtTarget_ = MakeGzMonthPicker(QStringLiteral("edtTarget"), today.addMonths(1), group);
    auto* fields = new QFormLayout(group);
    fields->addRow(QStringLiteral("转出月份"), edtSource_);
    fields->addRow(QStringLiteral("转入月份"), edtTarget_);

    btnOk_ = MakeDialogButton(QStringLiteral("btnOk"), QStringLiteral("结转"), this);
    btnCancel_ = MakeDialogButton(QStringLiteral("btnCancel"), QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(btnOk_, &QPushButton::clicked, this, &TfrmJzNext::btnOkClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// From the latest month with wages into the month after it.
void TfrmJzNext::FormCreate()
{
    GzMonth last;
    if (!Guard([&] { last = GetLastGzdataMonth(); }))
        return;
    // Day 1 makes addMonths land on the next month's first day; a last month of December gives
    // January of the next year.
    const QDate source(last.year, last.month, 1);
    edtSource_->setDate(source);
    edtTarget_->setDate(source.addMonths(1));
}

void TfrmJzNext::btnOkClick()
{
    const QDate source = edtSource_->date();
    const QDate target = edtTarget_->date();
    // The day is ignored, so only year and month decide whether the two months are the same.
    if (source.year() == target.year() && source.month() == target.month()) {
        ShowErrorBox(QStringLiteral("转出转入月份不能是同一个月"));
        return;
    }
    if (!Confirm(QStringLiteral("确认操作吗？")))
        return;
    bool sourceHasRows = false;
    bool targetHasRows = false;
    // Both months are checked in one guarded step, so a failure in either read ends the click
    // before any message from here.
    if (!Guard([&] {
            sourceHasRows = GzdataMonthExists(source.year(), source.month());
            targetHasRows = GzdataMonthExists(target.year(), target.month());
        }))
        return;
    if (!sourceHasRows) {
        ShowErrorBox(QStringLiteral("转出月份没有工资数据"));
        return;
    }
    // An empty target needs no second question; a filled one is overwritten only after this
    // confirmation.
    if (targetHasRows && !Confirm(QStringLiteral("转入月份工资数据已存在，覆盖吗？")))
        return;
    const bool done = Guard([&] {
        WaitCursor wait;
        CarryOverGzdataMonth(source.year(), source.month(), target.year(), target.month());
    });
    // Success is reported only when the guarded carry-over did not fail.
    if (done)
        ShowInfo(QStringLiteral("结转成功"));
}
