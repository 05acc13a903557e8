/*
 * Builds the data-initialisation dialog: fourteen boxes, one per group of tables, in a two-column
 * grid, plus Delete and Close buttons. Three category/records pairs are linked by click handlers.
 * The category box pushes its records box on, and the records box pushes its category box off. On
 * Delete, after a confirmation, the ticks are copied into a TInitItem and passed to InitData under
 * Guard, with a wait cursor while it runs. The history box needs a second confirmation of its own.
 */
#include "admin/Init.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/widgets/Messages.h"
#include "services/InitData.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sets an object name besides the caption the user sees.
QCheckBox* makeBox(const QString& name, const QString& caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// Ticking the category ticks its records; unticking the records unticks the category.
void couple(QCheckBox* category, QCheckBox* records)
{
    // Only the ticking direction is handled here; unticking the category leaves the records box as
    // it is, and the other direction sits in the records' own click handlers.
    if (category->isChecked())
        records->setChecked(true);
}

} // namespace

TfrmInit::TfrmInit(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmInit"));
    setWindowTitle(QStringLiteral("数据初始化"));

    auto* group = new QGroupBox(QStringLiteral("请选择删除项目"), this);
    chkBm = makeBox(QStringLiteral("chkBm"), QStringLiteral("部门信息"), group);
    chkPerson = makeBox(QStringLiteral("chkPerson"), QStringLiteral("职员信息"), group);
    chkGoodsType = makeBox(QStringLiteral("chkGoodsType"), QStringLiteral("产品类别"), group);
    chkGoods = makeBox(QStringLiteral("chkGoods"), QStringLiteral("产品信息"), group);
    chkGxType = makeBox(QStringLiteral("chkGxType"), QStringLiteral("工序类别"), group);
    chkGx = makeBox(QStringLiteral("chkGx"), QStringLiteral("工序信息"), group);
    chkGzxm = makeBox(QStringLiteral("chkGzxm"), QStringLiteral("工资项目、工资公式"), group);
    chkOper = makeBox(QStringLiteral("chkOper"), QStringLiteral("操作员信息"), group);
    chkItem = makeBox(QStringLiteral("chkItem"), QStringLiteral("系统代码"), group);
    chkLog = makeBox(QStringLiteral("chkLog"), QStringLiteral("系统日志"), group);
    chkDjdata = makeBox(QStringLiteral("chkDjdata"), QStringLiteral("订单数据"), group);
    chkJjdata = makeBox(QStringLiteral("chkJjdata"), QStringLiteral("计件数据"), group);
    chkGzdata = makeBox(QStringLiteral("chkGzdata"), QStringLiteral("工资数据"), group);
    // Kept unless ticked: the history is what an auditor asks for after a fresh start.
    chkHistory = makeBox(QStringLiteral("chkHistory"), QStringLiteral("变更记录"), group);
    // Ticked and disabled, so the user cannot untick them and btnDelClick sends true for all
    // three.
    for (QCheckBox* always : {chkDjdata, chkJjdata, chkGzdata}) {
        always->setChecked(true);
        always->setEnabled(false);
    }

    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(24, 16, 24, 16);
    grid->setHorizontalSpacing(48);
    grid->setVerticalSpacing(10);
    // Both columns hold seven boxes, so rows 0 to 6 line up; a box added to one list only makes
    // that column longer.
    const QList<QCheckBox*> left{chkBm, chkPerson, chkGoodsType, chkGoods, chkGxType, chkGx, chkGzxm};
    const QList<QCheckBox*> right{chkOper, chkItem, chkLog, chkDjdata, chkJjdata, chkGzdata, chkHistory};
    for (int row = 0; row < left.size(); ++row)
        grid->addWidget(left[row], row, 0);
    for (int row = 0; row < right.size(); ++row)
        grid->addWidget(right[row], row, 1);

    btnDel = MakeDialogButton(QStringLiteral("btnDel"), QStringLiteral("删除"), this);
    btnClose = MakeDialogButton(QStringLiteral("btnClose"), QStringLiteral("退出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnDel);
    buttons->addWidget(btnClose);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // Only the three linked pairs and the buttons are wired; the other boxes need no handler
    // because btnDelClick reads them when deleting. QAbstractButton::clicked is not emitted by
    // setChecked, so the coupling handlers do not set each other off.
    connect(chkBm, &QCheckBox::clicked, this, &TfrmInit::chkBmClick);
    connect(chkPerson, &QCheckBox::clicked, this, &TfrmInit::chkPersonClick);
    connect(chkGoodsType, &QCheckBox::clicked, this, &TfrmInit::chkGoodsTypeClick);
    connect(chkGoods, &QCheckBox::clicked, this, &TfrmInit::chkGoodsClick);
    connect(chkGxType, &QCheckBox::clicked, this, &TfrmInit::chkGxTypeClick);
    connect(chkGx, &QCheckBox::clicked, this, &TfrmInit::chkGxClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmInit::btnDelClick);
    // Closing deletes nothing.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

// Ticking departments also ticks staff, e.g. chkBm on with chkPerson off leaves both on.
void TfrmInit::chkBmClick() { couple(chkBm, chkPerson); }

// With chkBmClick this makes "departments ticked, staff unticked" unreachable by clicking these
// two boxes.
void TfrmInit::chkPersonClick()
{
    if (!chkPerson->isChecked())
        chkBm->setChecked(false);
}

// Same coupling as departments and staff: goods categories pull in goods.
void TfrmInit::chkGoodsTypeClick() { couple(chkGoodsType, chkGoods); }

void TfrmInit::chkGoodsClick()
{
    if (!chkGoods->isChecked())
        chkGoodsType->setChecked(false);
}

// Same coupling again: step categories pull in steps.
void TfrmInit::chkGxTypeClick() { couple(chkGxType, chkGx); }

void TfrmInit::chkGxClick()
{
    if (!chkGx->isChecked())
        chkGxType->setChecked(false);
}

void TfrmInit::btnDelClick()
{
    // Declining the first question reads no box and deletes nothing.
    if (!Confirm(QStringLiteral("数据删除后将不可恢复，继续吗？")))
        return;
    // Each flag is copied from its box at this moment, after the question was answered.
    TInitItem selection;
    selection.depart = chkBm->isChecked();
    selection.person = chkPerson->isChecked();
    selection.goodstype = chkGoodsType->isChecked();
    selection.goods = chkGoods->isChecked();
    selection.gxtype = chkGxType->isChecked();
    selection.gx = chkGx->isChecked();
    selection.operator_ = chkOper->isChecked();
    selection.gzxm = chkGzxm->isChecked();
    selection.djdata = chkDjdata->isChecked();
    selection.jjdata = chkJjdata->isChecked();
    selection.gzdata = chkGzdata->isChecked();
    selection.item = chkItem->isChecked();
    selection.log = chkLog->isChecked();
    // Asked on its own: an answer other than yes keeps the history.
    selection.history = chkHistory->isChecked() && Confirm(QStringLiteral("变更记录也将清空，确定清空变更记录吗？"));
    // The WaitCursor is scoped to the lambda, so its lifetime ends when InitData returns or
    // throws, before any message; success is shown only when Guard reports no failure.
    if (Guard([&] {
            WaitCursor wait;
            InitData(selection);
        }))
        ShowSuccess(QStringLiteral("删除成功"));
}
