/*
 * Builds the order entry dialog and runs it in add or change mode against rows of a list. AppendTo
 * or Change set the mode and fill the fields. CheckEntry validates the record that entry() builds
 * from the fields. StoreEntry saves it through the service and may generate step lines for a new
 * order, and UpdateList mirrors the stored record into the list. rec_ carries the loaded order
 * into entry() in change mode and the stored order into UpdateList, and lines_ carries the
 * generated line count.
 */
#include "production/DjdataMdy.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "kit/LookupField.h"
#include "masterdata/SelGoods.h"
#include "platform/ClientDataSet.h"
#include "platform/DateText.h"
#include "platform/Numbers.h"
#include "platform/widgets/GridColumn.h"
#include "platform/widgets/Messages.h"
#include "services/Djdata.h"
#include "services/GoodsGx.h"
#include "services/Jjdata.h"
#include "store/Session.h"
#include "store/WorkRows.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Four places at most, without the zeros after the last digit that counts.
QString quantityText(double value)
{
    // Rounds to four places, then strips trailing zeros and a bare point: 12.5 gives 12.5000 and
    // then 12.5, while 3 gives 3.0000 and then 3.
    QString text = QString::number(RoundDecimals(value, 4), 'f', 4);
    text.remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return text.isEmpty() ? QStringLiteral("0") : text;
}

} // namespace

TfrmDjdataMdy::TfrmDjdataMdy(QWidget* owner) : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("frmDjdataMdy"));
    setWindowTitle(QStringLiteral("订单数据"));

    edtDt = new QDateEdit(QDate::currentDate(), this);
    edtDt->setObjectName(QStringLiteral("edtDt"));
    edtDt->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtDt->setCalendarPopup(true);
    edtDt->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    edtOrderNo = MakeEdit(QStringLiteral("edtOrderNo"), this, 50);
    // Order number and customer each get a lock box, which is placed beside its field in the third
    // grid column below.
    chkOrderNo = AddLock(edtOrderNo, QStringLiteral("chkOrderNo"), true);
    edtBuyerName = MakeEdit(QStringLiteral("edtBuyerName"), this, 100);
    chkBuyer = AddLock(edtBuyerName, QStringLiteral("chkBuyer"), true);
    edtSpNo = new LookupField(GoodsLookup(), this);
    edtSpNo->setObjectName(QStringLiteral("edtSpNo"));
    edtSpNo->setDisplay(LookupDisplay::CodeOnly);
    edtSpName = MakeEdit(QStringLiteral("edtSpName"), this);
    edtSpName->setReadOnly(true);
    edtSpName->setFocusPolicy(Qt::NoFocus);
    // The product name only follows the chosen code, so it is read-only, kept out of the tab chain
    // and shaded with the info colour.
    QPalette pal = edtSpName->palette();
    pal.setColor(QPalette::Base, InfoColour());
    edtSpName->setPalette(pal);
    edtSl = MakeDecimalEdit(QStringLiteral("edtSl"), this, 4);
    edtMm = MakeEdit(QStringLiteral("edtMm"), this, 100);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(10);
    const std::pair<QString, QWidget*> rows[] = {
        {QStringLiteral("日  期"), edtDt},         {QStringLiteral("订单号"), edtOrderNo},
        {QStringLiteral("客户名称"), edtBuyerName}, {QStringLiteral("产品编码"), edtSpNo},
        {QStringLiteral("产品名称"), edtSpName},   {QStringLiteral("产品数量"), edtSl},
        {QStringLiteral("备    注"), edtMm},
    };
    // Rows go in array order, so 订单号 lands on grid row 1 and 客户名称 on row 2, which is where the two
    // lock boxes are put.
    int row = 0;
    for (const auto& [caption, field] : rows) {
        fields->addWidget(MakeLabel(caption, this), row, 0);
        fields->addWidget(field, row++, 1);
    }
    fields->addWidget(chkOrderNo, 1, 2);
    fields->addWidget(chkBuyer, 2, 2);
    fields->setColumnStretch(1, 1);

    btnSave = MakeDialogButton(QStringLiteral("btnSave"), QStringLiteral("保存(&S)"), this);
    btnClose = MakeDialogButton(QStringLiteral("btnClose"), QStringLiteral("取消(&C)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(16);
    column->addLayout(fields);
    column->addLayout(buttons);
    setFixedSize(420, 360);

    // The product name box is left out of the tab chain, and each lock box follows its own field.
    QWidget* order[] = {edtDt, edtOrderNo, chkOrderNo, edtBuyerName, chkBuyer, edtSpNo, edtSl, edtMm, btnSave, btnClose};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Date and product name are not in the cleared set; the name is cleared together with the code
    // in ClearField.
    SetClearedFields({edtOrderNo, edtBuyerName, edtSpNo, edtSl, edtMm});

    connect(edtSpNo, &LookupField::changed, this, &TfrmDjdataMdy::edtSpNoChanged);
    connect(btnSave, &QPushButton::clicked, this, &TfrmDjdataMdy::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmDjdataMdy::btnCloseClick);
}

void TfrmDjdataMdy::AppendTo(ClientDataSet* list)
{
    StartAdd(list, QStringLiteral("添加订单"));
    rec_ = TDjdata{};
    edtDt->setFocus();
}

void TfrmDjdataMdy::Change(ClientDataSet* list, int row, bool ordernoEditable, bool productEditable)
{
    StartChange(list, QStringLiteral("修改订单"));
    // rec_ keeps the whole row, so fields that have no box here go back unchanged on save.
    rec_ = DjdataRows().fromRow(*list, row);
    edtDt->setDate(DateOfText(rec_.djdate));
    edtOrderNo->setText(rec_.orderno);
    edtBuyerName->setText(rec_.buyername);
    edtSpNo->setValue(rec_.spno, rec_.spname);
    edtSpName->setText(rec_.spname);
    edtSl->setText(quantityText(rec_.spsl));
    edtMm->setText(rec_.mm);
    // The flags come from the list form, and the quantity follows the product flag.
    edtOrderNo->setEnabled(ordernoEditable);
    edtSpNo->setEnabled(productEditable);
    edtSl->setEnabled(productEditable);
    edtDt->setFocus();
}

void TfrmDjdataMdy::edtSpNoChanged() { edtSpName->setText(edtSpNo->name()); }

void TfrmDjdataMdy::btnSaveClick()
{
    SaveEntry();
    // The next order starts at its date.
    if (IsAddMode() && isVisible())
        edtDt->setFocus();
}

bool TfrmDjdataMdy::CheckEntry()
{
    using Field = OrderEntryFault::Field;
    const auto fault = FindOrderEntryFault(entry());
    if (!fault)
        return true;
    // The product is chosen, not typed: its absence shows as an error, the others as hints.
    if (fault->field == Field::Product)
        ShowEntryError(fault->text);
    else
        ShowInfo(fault->text);
    // Focus goes to the faulty field: the order number, the product code, or the quantity box for
    // any other fault.
    QWidget* field = fault->field == Field::OrderNo ? static_cast<QWidget*>(edtOrderNo)
                     : fault->field == Field::Product ? static_cast<QWidget*>(edtSpNo)
                                                      : static_cast<QWidget*>(edtSl);
    field->setFocus();
    return false;
}

TDjdata TfrmDjdataMdy::entry() const
{
    // In add mode each entry starts blank, so the order kept in rec_ by the previous save lends it
    // nothing; in change mode rec_'s key and unedited fields are kept.
    TDjdata d = IsAddMode() ? TDjdata{} : rec_;
    d.djtype = kDjtypeOrder;
    d.djdate = DateText(edtDt->date());
    d.orderno = edtOrderNo->text().trimmed();
    d.buyername = edtBuyerName->text().trimmed();
    d.spno = edtSpNo->code();
    d.spname = edtSpName->text();
    d.spsl = StrToFloatOrZero(edtSl->text());
    d.mm = edtMm->text().trimmed();
    // The creator and the 未审核 text are set only for new orders; a changed order keeps those from
    // rec_.
    if (IsAddMode()) {
        d.operno = CurrentOperNo;
        d.opername = CurrentOperName;
        d.check_state_desc = QStringLiteral("未审核");
    }
    return d;
}

void TfrmDjdataMdy::StoreEntry()
{
    TDjdata d = entry();
    SaveDjdata(IsAddMode() ? kSaveAdd : kSaveModify, d);
    rec_ = d;
    // lines_ is reset on every save so that a count from an earlier new order cannot reach this
    // order's row.
    lines_ = 0;
    // A new order is worked on by its product's route: offer its lines at once rather than
    // through a second step in the list.
    if (IsAddMode() && GetGoodsGxList(d.spno).rowCount() > 0
        && Confirm(QStringLiteral("订单已保存，按产品工序生成订单工序吗？"))) {
        // The count is taken after generation inside the same Guard, so lines_ stays 0 when
        // generation does not complete.
        Guard([&] {
            GenerateDjdataGx(d.pid);
            lines_ = GetDjdataGxCount(d.pid);
        });
    }
}

void TfrmDjdataMdy::UpdateList()
{
    ClientDataSet& list = *List();
    if (IsAddMode()) {
        // A new order is appended with gxcount set to lines_, so the list shows its generated
        // lines without a reload.
        DjdataRows().appendRow(list, rec_, {{QStringLiteral("gxcount"), lines_}});
        return;
    }
    // A changed order is found by pid; if it is no longer in the list, nothing is written.
    const int row = list.locate(QStringLiteral("pid"), rec_.pid);
    if (row >= 0)
        DjdataRows().setRow(list, row, rec_);
}

void TfrmDjdataMdy::ClearField(QWidget* field)
{
    // Clearing the product clears code and name together; other fields use the base clearing.
    if (field == edtSpNo) {
        edtSpNo->clear();
        edtSpName->clear();
    } else {
        TEntryDialog::ClearField(field);
    }
}
