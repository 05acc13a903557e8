/*
 * Runs the dialog that adds or changes one wage item: its name, number or text type, width and
 * order number. In add mode it scans the list for the largest order number and proposes the next
 * one. It keeps that maximum current as items are added, and ClearField refills the order number
 * instead of blanking it. StoreEntry saves through AddGzxm or UpdateGzxm and keeps the stored
 * item, which UpdateList then appends to or writes into the list.
 */
#include "wages/GzxmMdy.h"

#include "kit/FormKit.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/Messages.h"
#include "services/Gzxm.h"
#include "store/WageRows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// 1 is text; every other value counts as numeric, matching the choice made in Change.
QString typeName(int ftype) { return ftype == 1 ? QStringLiteral("文本型") : QStringLiteral("数值型"); }
} // namespace

TfrmGzxmMdy::TfrmGzxmMdy(QWidget* owner) : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("frmGzxmMdy"));
    setWindowTitle(QStringLiteral("工资项目"));

    lblName = MakeLabel(QStringLiteral("项目名称"), this, QStringLiteral("lblName"));
    lblType = MakeLabel(QStringLiteral("数据类型"), this, QStringLiteral("lblType"));
    lblSize = MakeLabel(QStringLiteral("数据宽度"), this, QStringLiteral("lblSize"));
    lblXh = MakeLabel(QStringLiteral("序    号"), this, QStringLiteral("lblXh"));
    edtName = MakeEdit(QStringLiteral("edtName"), this, 50);
    cboType = new QComboBox(this);
    cboType->setObjectName(QStringLiteral("cboType"));
    // The item data 0 and 1 are the ftype values that entry() reads back.
    cboType->addItem(QStringLiteral("数值型"), 0);
    cboType->addItem(QStringLiteral("文本型"), 1);
    cboType->setCurrentIndex(0);
    edtSize = MakeWholeNumberEdit(QStringLiteral("edtSize"), this, 3);
    edtXh = MakeWholeNumberEdit(QStringLiteral("edtXh"), this, 6);
    // Proposes an order number before any mode is set; AppendTo proposes again after scanning the
    // list.
    proposeNextXh();

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(10);
    fields->addWidget(lblName, 0, 0);
    fields->addWidget(edtName, 0, 1);
    fields->addWidget(lblType, 1, 0);
    fields->addWidget(cboType, 1, 1);
    fields->addWidget(lblSize, 2, 0);
    fields->addWidget(edtSize, 2, 1);
    fields->addWidget(lblXh, 3, 0);
    fields->addWidget(edtXh, 3, 1);
    fields->setColumnStretch(1, 1);

    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭(&E)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(16);
    column->addLayout(fields);
    column->addLayout(buttons);
    setFixedSize(320, 230);

    setTabOrder(edtName, cboType);
    setTabOrder(cboType, edtSize);
    setTabOrder(edtSize, edtXh);
    setTabOrder(edtXh, btnSave);
    setTabOrder(btnSave, btnClose);
    // The width usually repeats from one item to the next; the order number moves on past the
    // largest one, so that a new item lands at the end of the sheet.
    SetClearedFields({edtName, edtXh});

    connect(btnSave, &QPushButton::clicked, this, &TfrmGzxmMdy::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmGzxmMdy::btnCloseClick);
}

void TfrmGzxmMdy::AppendTo(ClientDataSet* list)
{
    StartAdd(list, QStringLiteral("添加工资项目"));
    xmcode_.clear();
    largestXh_ = 0;
    // Without an open list or an xh column, the scan is skipped and the proposal is 1.
    const int xh = list && list->isOpen() ? list->fieldIndex(QStringLiteral("xh")) : -1;
    // Scans every row up to allRowCount; for example, order numbers 10, 20 and 15 give 20 and a
    // proposal of 21.
    for (int r = 0; xh >= 0 && r < list->allRowCount(); ++r)
        largestXh_ = std::max(largestXh_, list->allRowValue(r, xh).toInt());
    proposeNextXh();
    cboType->setEnabled(true);
    edtName->setFocus();
}

void TfrmGzxmMdy::Change(ClientDataSet* list, const TGzxm& item)
{
    StartChange(list, QStringLiteral("修改工资项目"));
    xmcode_ = item.xmcode;
    edtName->setText(item.xmname);
    cboType->setCurrentIndex(item.ftype == 1 ? 1 : 0);
    // The type is fixed once an item exists; only the name, width and order number can change.
    cboType->setEnabled(false);
    edtSize->setText(QString::number(item.fsize));
    edtXh->setText(QString::number(item.xh));
    edtName->setFocus();
}

bool TfrmGzxmMdy::CheckEntry()
{
    if (edtName->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("项目名称不能为空"));
        edtName->setFocus();
        return false;
    }
    // Only the name is checked here.
    return true;
}

TGzxm TfrmGzxmMdy::entry() const
{
    TGzxm item;
    // Add mode sends an empty code; AddGzxm returns the new one in StoreEntry.
    item.xmcode = IsAddMode() ? QString() : xmcode_;
    item.xmname = edtName->text().trimmed();
    item.ftype = cboType->currentData().toInt();
    item.ftypename = typeName(item.ftype);
    // The validators admit digits only; empty counts as 0.
    item.fsize = edtSize->text().toInt();
    item.xh = edtXh->text().toInt();
    return item;
}

void TfrmGzxmMdy::StoreEntry()
{
    TGzxm item = entry();
    if (IsAddMode()) {
        item.xmcode = AddGzxm(item);
        // Keeps the maximum current so the next add in the same opening proposes past this one:
        // saving 21 leads to a proposal of 22.
        largestXh_ = std::max(largestXh_, item.xh);
    } else {
        UpdateGzxm(item);
    }
    stored_ = item;
}

void TfrmGzxmMdy::proposeNextXh() { edtXh->setText(QString::number(largestXh_ + 1)); }

void TfrmGzxmMdy::ClearField(QWidget* field)
{
    // The order number is refilled with the next proposal instead of being blanked; other fields
    // get the base clearing.
    if (field == edtXh)
        proposeNextXh();
    else
        TEntryDialog::ClearField(field);
}

void TfrmGzxmMdy::UpdateList()
{
    ClientDataSet& list = *List();
    if (IsAddMode()) {
        GzxmRows().appendRow(list, stored_);
        return;
    }
    // Located by item code; a row no longer in the list is left as it is.
    const int row = list.locate(QStringLiteral("xmcode"), stored_.xmcode);
    if (row >= 0)
        GzxmRows().setRow(list, row, stored_);
}
