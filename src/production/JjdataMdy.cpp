/*
 * One dialog class edits a piece-work record of any kind, single-worker or shared. buildFields
 * creates only the widgets the kind and sharing call for and leaves the rest null, and every later
 * step skips the null ones. The lookups' change signals cascade: the order sets the product and
 * step, the product resets the step, and the step brings its unit, price, serial code and
 * remaining quantity. Price and quantity edits recompute the amount and pass it to the workers
 * group. Start chooses add or change mode and loads the row while loading_ is set, so the stored
 * amount stays; CheckEntry and StoreEntry later use notSl_, je_ and loaded_.
 */
#include "production/JjdataMdy.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "kit/LookupField.h"
#include "masterdata/SelGoods.h"
#include "masterdata/SelGx.h"
#include "masterdata/SelPerson.h"
#include "platform/ClientDataSet.h"
#include "platform/DateText.h"
#include "platform/Numbers.h"
#include "platform/widgets/GridColumn.h"
#include "platform/widgets/Messages.h"
#include "production/JjWorkers.h"
#include "production/SelDj.h"
#include "production/SelGxOfWork.h"
#include "services/Djdata.h"
#include "services/GxPickers.h"
#include "services/JjRules.h"
#include "store/DBFun.h"
#include "store/Session.h"
#include "store/WorkRows.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Numbers no larger than the amounts of a workshop: an amount always fits whole cents.
QLineEdit* numberEdit(const QString& name, QWidget* parent, int digits, int decimals)
{
    QLineEdit* edit = MakeEdit(name, parent);
    // QRegularExpressionValidator matches the whole text, so with digits 7 and decimals 5 it
    // accepts "", "1234567", "12." and "1234567.12345", but not ".5", "-1" or an eighth integer
    // digit.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("([0-9]{1,%1}(\\.[0-9]{0,%2})?)?").arg(digits).arg(decimals)), edit));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

// Besides the display-only fields, applyPriceParam uses this on the already built price field;
// setText still works on it, so handlers can keep filling it.
void showReadOnly(QLineEdit* edit)
{
    edit->setReadOnly(true);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, InfoColour());
    edit->setPalette(pal);
    edit->setFocusPolicy(Qt::NoFocus);   // Tab and Enter pass it by
}

QLineEdit* readOnlyEdit(const QString& name, QWidget* parent)
{
    QLineEdit* edit = MakeEdit(name, parent);
    showReadOnly(edit);
    return edit;
}

// A number as the field takes it: no exponent, no trailing zeros.
QString numberText(double value, int decimals)
{
    // Zero shows as an empty field, so a cleared price or quantity and a zero one look alike;
    // numberOf reads both back through StrToFloatOrZero.
    if (value == 0)
        return QString();
    // The 'f' format never gives an exponent. Example: 1.5 with 5 decimals becomes "1.50000", then
    // "1.5"; 3 becomes "3.00000", then "3". The '.' check keeps a text with 0 decimals, such as
    // "100", from losing its zeros.
    QString text = QString::number(RoundDecimals(value, decimals), 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

double numberOf(const QLineEdit* edit) { return StrToFloatOrZero(edit->text()); }

QString rowText(const QVariantMap& row, const char* field) { return row.value(QLatin1String(field)).toString(); }

} // namespace

TfrmJjdataMdy::TfrmJjdataMdy(JjKind kind, bool shared, QWidget* owner)
    : TEntryDialog(owner), kind_(kind), shared_(shared)
{
    setObjectName(QStringLiteral("frmJjdataMdy"));
    setWindowTitle(QStringLiteral("计件数据"));
    // The order matters: buildLayout and connectFields read the widget pointers buildFields sets,
    // and skip those left null.
    buildFields();
    buildLayout();
    connectFields();
}

void TfrmJjdataMdy::buildFields()
{
    edtDt = new QDateEdit(QDate::currentDate(), this);
    edtDt->setObjectName(QStringLiteral("edtDt"));
    edtDt->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtDt->setCalendarPopup(true);
    edtDt->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));

    // Shared records have no employee field; the workers group stands in for it.
    if (!shared_) {
        edtPsNo = new LookupField(PersonLookup(), this);
        edtPsNo->setObjectName(QStringLiteral("edtPsNo"));
        edtPsNo->setDisplay(LookupDisplay::CodeOnly);
        edtPsName = readOnlyEdit(QStringLiteral("edtPsName"), this);
        chkPs = AddLock(edtPsNo, QStringLiteral("chkPs"), true);
    }

    // By order the order is looked up; time wage types it and may fill it from the order picker;
    // the others take it as typed.
    LookupSource order = kind_ == JjKind::Order ? DjLookup() : DjTextLookup();
    if (kind_ == JjKind::Product || kind_ == JjKind::Step)
        order.pick = {};
    edtOrderNo = new LookupField(order, this);
    edtOrderNo->setObjectName(QStringLiteral("edtOrderNo"));
    edtOrderNo->setDisplay(LookupDisplay::CodeOnly);
    chkOrderNo = AddLock(edtOrderNo, QStringLiteral("chkOrderNo"), true);

    // By order the product follows the order and has no lock box. Because chkSp stays null, the
    // product is left out of the signal wiring, the tab order and the cleared fields. By step
    // there is no product field at all.
    if (kind_ == JjKind::Order) {
        edtDjno = readOnlyEdit(QStringLiteral("edtDjno"), this);
        // The order's product: shown, never chosen here.
        edtSpNo = new LookupField({.codeField = QStringLiteral("spno"), .nameField = QStringLiteral("spname")}, this);
        edtSpNo->setFocusPolicy(Qt::NoFocus);
    } else if (kind_ != JjKind::Step) {
        edtSpNo = new LookupField(GoodsLookup(), this);
        chkSp = AddLock(edtSpNo, QStringLiteral("chkSp"), true);
    }
    if (edtSpNo) {
        edtSpNo->setObjectName(QStringLiteral("edtSpNo"));
        edtSpNo->setDisplay(LookupDisplay::CodeOnly);
        edtSpName = readOnlyEdit(QStringLiteral("edtSpName"), this);
    }

    // Pick and search go through pickStep and searchStep, so the steps offered depend on the order
    // or product chosen when the lookup runs.
    edtGxNo = new LookupField({.codeField = QStringLiteral("gxno"),
                               .nameField = QStringLiteral("gxname"),
                               .pick = [this](QWidget* owner, const QString& text) { return pickStep(owner, text); },
                               .search = [this](const QString& text) { return searchStep(text); }},
                              this);
    edtGxNo->setObjectName(QStringLiteral("edtGxNo"));
    edtGxNo->setDisplay(LookupDisplay::CodeOnly);
    edtGxName = readOnlyEdit(QStringLiteral("edtGxName"), this);
    // Shared records have no step lock; ClearField then clears the whole step with clearStep.
    if (!shared_)
        chkGx = AddLock(edtGxNo, QStringLiteral("chkGx"), true);
    if (kind_ == JjKind::Order) {
        edtXNo = readOnlyEdit(QStringLiteral("edtXNo"), this);
        edtNotSl = readOnlyEdit(QStringLiteral("edtNotSl"), this);
        edtNotSl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edtNotSl->setMinimumWidth(100);
    }
    // Time wage has no unit field, so clearStep and edtGxNoChanged return before touching edtUnit
    // for that kind.
    if (kind_ != JjKind::Time)
        edtUnit = readOnlyEdit(QStringLiteral("edtUnit"), this);

    edtPrice = numberEdit(QStringLiteral("edtPrice"), this, 7, 5);
    edtSl = numberEdit(QStringLiteral("edtSl"), this, 8, 4);
    edtJe = readOnlyEdit(QStringLiteral("edtJe"), this);
    edtJe->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtJe->setText(QStringLiteral("0.00"));
    edtMm = MakeEdit(QStringLiteral("edtMm"), this, 100);

    if (shared_)
        workers = new TJjWorkers(this);

    btnSave = MakeDialogButton(QStringLiteral("btnSave"), QStringLiteral("保存(&S)"), this);
    btnClose = MakeDialogButton(QStringLiteral("btnClose"), QStringLiteral("取消(&C)"), this);

    // The date first: after a save the focus goes back to it, and it keeps its value.
    QList<QWidget*> cleared{edtDt};
    // chkSp ? edtSpNo : nullptr puts the product in the list only when it has its own lock; by
    // order it is cleared with the order instead.
    for (QWidget* field : {static_cast<QWidget*>(edtPsNo), static_cast<QWidget*>(edtOrderNo),
                           static_cast<QWidget*>(chkSp ? edtSpNo : nullptr), static_cast<QWidget*>(edtGxNo),
                           static_cast<QWidget*>(edtSl), static_cast<QWidget*>(edtMm), static_cast<QWidget*>(workers)})
        if (field)
            cleared << field;
    SetClearedFields(cleared);
}

void TfrmJjdataMdy::addRow(QGridLayout* grid, int row, const QString& caption, QWidget* field, QWidget* beside)
{
    grid->addWidget(MakeLabel(caption, this), row, 0);
    grid->addWidget(field, row, 1);
    if (beside)
        grid->addWidget(beside, row, 2);
}

void TfrmJjdataMdy::buildLayout()
{
    const bool time = kind_ == JjKind::Time;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int row = 0;
    addRow(grid, row++, QStringLiteral("日  期"), edtDt);
    if (edtPsNo) {
        addRow(grid, row++, QStringLiteral("员工编码"), edtPsNo, chkPs);
        addRow(grid, row++, QStringLiteral("员工姓名"), edtPsName);
    }
    addRow(grid, row++, QStringLiteral("订单号"), edtOrderNo, chkOrderNo);
    if (edtDjno)
        addRow(grid, row++, QStringLiteral("订单单据"), edtDjno);
    if (edtSpNo) {
        addRow(grid, row++, QStringLiteral("产品编码"), edtSpNo, chkSp);
        addRow(grid, row++, QStringLiteral("产品名称"), edtSpName);
    }
    addRow(grid, row++, QStringLiteral("工序编码"), edtGxNo, chkGx);
    addRow(grid, row++, QStringLiteral("工序名称"), edtGxName);
    if (edtXNo)
        addRow(grid, row++, QStringLiteral("流水码"), edtXNo);
    if (edtUnit)
        addRow(grid, row++, QStringLiteral("计量单位"), edtUnit);
    addRow(grid, row++, time ? QStringLiteral("计时单价") : QStringLiteral("工序单价"), edtPrice);
    // row has not been advanced yet, so the remaining quantity sits in column 2 of the price row.
    if (edtNotSl) {
        auto* remain = new QHBoxLayout;
        remain->addWidget(MakeLabel(QStringLiteral("(剩余数量)"), this));
        remain->addWidget(edtNotSl);
        grid->addLayout(remain, row, 2);
    }
    addRow(grid, row++, time ? QStringLiteral("计时数量") : QStringLiteral("计件数量"), edtSl);
    addRow(grid, row++, time ? QStringLiteral("计时金额") : QStringLiteral("计件金额"), edtJe);
    addRow(grid, row++, QStringLiteral("备    注"), edtMm);
    grid->setColumnMinimumWidth(1, 200);
    grid->setColumnStretch(1, 1);

    auto* hints = new QVBoxLayout;
    hints->setSpacing(2);
    for (const char* line : {"员工、工序支持的输入方式：", "1、点击按钮，选择", "2、直接回车，选择", "3、输入编码、名称或简码回车"}) {
        QLabel* label = MakeLabel(QString::fromUtf8(line), this);
        label->setStyleSheet(QStringLiteral("color: gray"));
        hints->addWidget(label);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto* fields = new QVBoxLayout;
    fields->addLayout(grid);
    fields->addSpacing(8);
    fields->addLayout(hints);
    fields->addStretch();
    fields->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addLayout(fields);
    if (workers) {
        workers->setMinimumWidth(480);
        // Stretch 1 gives the workers group the extra width; the fields column keeps its own size.
        layout->addWidget(workers, 1);
    }

    // Tab and Enter follow the fields' order; read-only fields take no focus.
    QWidget* previous = nullptr;
    // Null entries are skipped, so each tab step links the previous existing widget to the next,
    // and read-only fields never appear.
    for (QWidget* w : {static_cast<QWidget*>(edtDt), static_cast<QWidget*>(edtPsNo), static_cast<QWidget*>(edtOrderNo),
                       static_cast<QWidget*>(chkSp ? edtSpNo : nullptr), static_cast<QWidget*>(edtGxNo),
                       static_cast<QWidget*>(edtPrice), static_cast<QWidget*>(edtSl), static_cast<QWidget*>(edtMm),
                       static_cast<QWidget*>(btnSave), static_cast<QWidget*>(btnClose)}) {
        if (!w)
            continue;
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
}

void TfrmJjdataMdy::connectFields()
{
    if (edtPsNo)
        connect(edtPsNo, &LookupField::changed, this, &TfrmJjdataMdy::edtPsNoChanged);
    connect(edtOrderNo, &LookupField::changed, this, &TfrmJjdataMdy::edtOrderNoChanged);
    // The product's handler is connected only when the user chooses the product; by order,
    // edtOrderNoChanged sets it from code.
    if (chkSp)
        connect(edtSpNo, &LookupField::changed, this, &TfrmJjdataMdy::edtSpNoChanged);
    connect(edtGxNo, &LookupField::changed, this, &TfrmJjdataMdy::edtGxNoChanged);
    // textChanged also fires when loadRow or a handler sets the text, which is why recomputeAmount
    // checks loading_.
    connect(edtPrice, &QLineEdit::textChanged, this, &TfrmJjdataMdy::recomputeAmount);
    connect(edtSl, &QLineEdit::textChanged, this, &TfrmJjdataMdy::recomputeAmount);
    connect(btnSave, &QPushButton::clicked, this, &TfrmJjdataMdy::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmJjdataMdy::btnCloseClick);
}

QString TfrmJjdataMdy::kindCaption() const
{
    switch (kind_) {
    case JjKind::Order: return QStringLiteral("按订单");
    case JjKind::Product: return QStringLiteral("按产品");
    case JjKind::Step: return QStringLiteral("按工序");
    case JjKind::Time: return QStringLiteral("计时工资");
    }
    return QString();
}

void TfrmJjdataMdy::Start(ClientDataSet* list, EditMode mode, int row)
{
    const QString title = (mode == EditMode::Add ? QStringLiteral("添加计件数据-") : QStringLiteral("修改计件数据-"))
                          + kindCaption();
    mode == EditMode::Add ? StartAdd(list, title) : StartChange(list, title);
    applyPriceParam();
    // In add mode row_ stays -1. A row outside the list is not loaded, and the fields keep what
    // they hold.
    row_ = mode == EditMode::Change ? row : -1;
    if (row_ >= 0 && list && row_ < list->rowCount())
        loadRow(row_);
    if (workers) {
        bool editable = false;
        // If the guarded query fails, editable stays false and the worker buttons cannot change
        // the list. In applyPriceParam the default is true, so a failure there leaves the price
        // editable.
        Guard([&] { editable = JjWorkersEditable(); });
        workers->SetEditable(editable);
        // pid 0 starts an empty list for a new record. SetFigures follows Load so the shares start
        // from the amount and quantity just shown.
        workers->Load(IsAddMode() ? 0 : loaded_.pid);
        workers->SetFigures(amount(), quantity());
    }
    edtDt->setFocus();
}

void TfrmJjdataMdy::applyPriceParam()
{
    bool editable = true;
    Guard([&] { editable = JjPriceEditable(); });
    if (!editable)
        showReadOnly(edtPrice);
}

void TfrmJjdataMdy::loadRow(int row)
{
    loaded_ = JjdataRows().fromRow(*List(), row);
    // The unit is read only when the list has a unit column; otherwise the step and unit fields
    // get an empty unit.
    const QString unit = List()->fieldIndex(QStringLiteral("unit")) >= 0 ? List()->value(row, QStringLiteral("unit")).toString()
                                                                          : QString();
    // While loading_ is set, the price and quantity setText calls do not recompute je_, so the
    // stored amount is kept even when it differs from price times quantity.
    loading_ = true;
    edtDt->setDate(DateOfText(loaded_.djdate));
    if (edtPsNo) {
        edtPsNo->setValue(loaded_.psno, loaded_.psname,
                          {{QStringLiteral("bmno"), loaded_.bmno}, {QStringLiteral("bmname"), loaded_.bmname}});
        edtPsName->setText(loaded_.psname);
    }
    edtOrderNo->setValue(loaded_.orderno, loaded_.dj_djno,
                         {{QStringLiteral("djno"), loaded_.dj_djno},
                          {QStringLiteral("spno"), loaded_.spno},
                          {QStringLiteral("spname"), loaded_.spname}});
    if (edtDjno)
        edtDjno->setText(loaded_.dj_djno);
    if (edtSpNo) {
        edtSpNo->setValue(loaded_.spno, loaded_.spname);
        edtSpName->setText(loaded_.spname);
    }
    edtGxNo->setValue(loaded_.gxno, loaded_.gxname,
                      {{QStringLiteral("unit"), unit}, {QStringLiteral("xno"), loaded_.dj_xno}});
    edtGxName->setText(loaded_.gxname);
    if (edtXNo)
        edtXNo->setText(loaded_.dj_xno);
    if (edtUnit)
        edtUnit->setText(unit);
    edtPrice->setText(numberText(loaded_.price, 5));
    edtSl->setText(numberText(loaded_.sl, 4));
    // je_ takes the stored amount; amount() returns it unchanged until price or quantity are
    // edited.
    je_ = loaded_.je;
    edtJe->setText(QString::number(je_, 'f', 2));
    edtMm->setText(loaded_.mm);
    loading_ = false;

    if (kind_ == JjKind::Order) {
        DjdataGxRemain remain;
        Guard([&] { remain = GetDjdataGxRemain(loaded_.dj_xno); });
        setNotSl(remain.notsl);
    }
}

// ---- handlers

void TfrmJjdataMdy::edtPsNoChanged()
{
    // For time wage the price is the employee's tprice, and no employee gives 0, shown as an empty
    // price.
    edtPsName->setText(edtPsNo->name());
    if (kind_ == JjKind::Time)
        edtPrice->setText(numberText(edtPsNo->isEmpty() ? 0 : edtPsNo->value(QStringLiteral("tprice")).toDouble(), 5));
}

void TfrmJjdataMdy::edtOrderNoChanged()
{
    // Choosing an order sets its bill number and product, then clears the step, because the
    // offered steps belong to the order.
    const QVariantMap& row = edtOrderNo->row();
    if (kind_ == JjKind::Order) {
        edtDjno->setText(rowText(row, "djno"));
        edtSpNo->setValue(rowText(row, "spno"), rowText(row, "spname"));
        edtSpName->setText(edtSpNo->name());
        clearStep();
        return;
    }
    // Time wage: the picked order brings its product.
    if (kind_ == JjKind::Time && !rowText(row, "spno").isEmpty()
        && rowText(row, "spno").compare(edtSpNo->code(), Qt::CaseInsensitive) != 0) {
        edtSpNo->setValue(rowText(row, "spno"), rowText(row, "spname"));
        edtSpNoChanged();
    }
}

void TfrmJjdataMdy::edtSpNoChanged()
{
    edtSpName->setText(edtSpNo->name());
    // The offered steps depend on the product, so any product change drops the step.
    clearStep();
}

void TfrmJjdataMdy::edtGxNoChanged()
{
    if (edtGxNo->isEmpty()) {
        clearStep();
        return;
    }
    const QVariantMap& row = edtGxNo->row();
    edtGxName->setText(edtGxNo->name());
    if (kind_ == JjKind::Time)
        return;   // the price is the employee's
    // The unit and price come from the chosen step's row. By order, the row also brings the line's
    // serial code and remaining quantity.
    edtUnit->setText(rowText(row, "unit"));
    edtPrice->setText(numberText(row.value(QStringLiteral("price")).toDouble(), 5));
    if (kind_ == JjKind::Order) {
        edtXNo->setText(rowText(row, "xno"));
        setNotSl(row.value(QStringLiteral("notsl")).toDouble());
    }
    // Shared records add the step's workers who are not listed yet; workers already listed keep
    // their factors.
    if (workers)
        workers->AppendStepWorkers(edtGxNo->code());
}

void TfrmJjdataMdy::recomputeAmount()
{
    if (loading_)
        return;
    // JjAmount works from the figures as typed, and the amount is shown to 2 decimals. The workers
    // get the new figures before Recompute, so their shares follow the amount.
    je_ = JjAmount(price(), quantity());
    edtJe->setText(QString::number(je_, 'f', 2));
    if (workers) {
        workers->SetFigures(je_, quantity());
        workers->Recompute();
    }
}

// ---- step sources

bool TfrmJjdataMdy::stepNeedsOrder() const { return kind_ == JjKind::Order; }
bool TfrmJjdataMdy::stepNeedsProduct() const { return kind_ == JjKind::Product; }

// Without the order (or product) whose steps are offered, the user is sent to choose it first.
bool TfrmJjdataMdy::refuseStepWithoutSource()
{
    // Only a chosen order counts: the order row must carry a bill number, and a typed code alone
    // is refused.
    if (stepNeedsOrder() && rowText(edtOrderNo->row(), "djno").isEmpty()) {
        ShowInfo(QStringLiteral("请先选择订单"));
        edtOrderNo->setFocus();
        return true;
    }
    if (stepNeedsProduct() && edtSpNo->isEmpty()) {
        ShowInfo(QStringLiteral("请先选择产品"));
        edtSpNo->setFocus();
        return true;
    }
    return false;
}

// The source of the steps follows the kind. By order, the order's steps are offered; a filled
// product field offers the product's steps (by product, or time wage with a product); otherwise
// all steps are offered. An empty product by product never gets this far, because
// refuseStepWithoutSource stops it.
std::optional<QVariantMap> TfrmJjdataMdy::pickStep(QWidget* owner, const QString& text)
{
    if (refuseStepWithoutSource())
        return std::nullopt;
    if (kind_ == JjKind::Order) {
        TfrmSelGxOfDj picker(rowText(edtOrderNo->row(), "djno"), owner);
        return RunPicker(picker, text);
    }
    if (edtSpNo && !edtSpNo->isEmpty()) {
        TfrmSelGxOfSp picker(edtSpNo->code(), owner);
        return RunPicker(picker, text);
    }
    TfrmSelGx picker(owner);
    return RunPicker(picker, text);
}

ResultSet TfrmJjdataMdy::searchStep(const QString& text)
{
    if (refuseStepWithoutSource())
        return {};
    if (kind_ == JjKind::Order)
        return SearchDjdataGx(rowText(edtOrderNo->row(), "djno"), text);
    if (edtSpNo && !edtSpNo->isEmpty())
        return SearchGoodsGx(edtSpNo->code(), text);
    return SearchGx(text);
}

// ---- clearing

void TfrmJjdataMdy::clearEmployee()
{
    edtPsNo->clear();
    edtPsName->clear();
}

void TfrmJjdataMdy::clearOrder()
{
    edtOrderNo->clear();
    // Only by order does the product depend on the order, so only then does clearing the order
    // clear the product.
    if (kind_ != JjKind::Order)
        return;
    edtDjno->clear();
    edtSpNo->clear();
    edtSpName->clear();
}

void TfrmJjdataMdy::clearProduct()
{
    edtSpNo->clear();
    edtSpName->clear();
}

void TfrmJjdataMdy::clearStep()
{
    edtGxNo->clear();
    edtGxName->clear();
    // Time wage keeps the price, because it belongs to the employee and not to the step.
    if (kind_ == JjKind::Time)
        return;
    edtUnit->clear();
    edtPrice->clear();
    if (kind_ == JjKind::Order) {
        edtXNo->clear();
        // setNotSl(0) shows "0". setNotSl needs edtNotSl, which exists only by order, so every
        // caller checks the kind first.
        setNotSl(0);
    }
}

void TfrmJjdataMdy::setNotSl(double value)
{
    notSl_ = value;
    // The number is formatted with 4 decimals, then any trailing zeros and a bare point are
    // removed. Example: 100 becomes "100.0000", and the first match of the pattern is ".0000",
    // which leaves "100"; 12.5 becomes "12.5".
    edtNotSl->setText(QString::number(RoundDecimals(value, 4), 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$"))));
    if (edtNotSl->text().isEmpty())
        edtNotSl->setText(QStringLiteral("0"));
}

void TfrmJjdataMdy::ClearField(QWidget* field)
{
    // The date is never cleared between records.
    if (field == edtDt)
        return;
    if (field == edtPsNo)
        clearEmployee();   // time wage: the price stays until another employee is chosen
    else if (field == edtOrderNo)
        clearOrder();
    else if (field == edtSpNo)
        clearProduct();
    else if (field == edtGxNo) {
        // Shared records have no step lock, so the serial code and remaining quantity are cleared
        // along with the rest of the step.
        if (shared_) {
            clearStep();
            return;
        }
        // The line's serial code and remaining quantity stay until another step is chosen.
        edtGxNo->clear();
        edtGxName->clear();
        if (kind_ != JjKind::Time) {
            edtUnit->clear();
            edtPrice->clear();
        }
    } else if (field == workers)
        workers->Load(0);
    else
        TEntryDialog::ClearField(field);
}

// ---- figures

double TfrmJjdataMdy::price() const { return numberOf(edtPrice); }
double TfrmJjdataMdy::quantity() const { return numberOf(edtSl); }
// amount() returns the shown je_ without recomputing, so a changed record's stored amount reaches
// the checks as it was loaded.
double TfrmJjdataMdy::amount() const { return je_; }

// A changed record counts its stored quantity in the line's remaining figure, but only while it
// stays on the line it was loaded with.
double TfrmJjdataMdy::previousQuantity() const
{
    // Example: a record loaded with quantity 5 on line X, which has 3 remaining, may rise to 8,
    // because 8 - 5 - 3 = 0 is not over the line. If the serial code changes, the full 8 counts
    // against the new line.
    if (IsAddMode() || kind_ != JjKind::Order || edtXNo->text() != loaded_.dj_xno)
        return 0;
    return loaded_.sl;
}
