#include "masterdata/GxMdy.h"

#include "kit/FormKit.h"
#include "kit/LookupField.h"
#include "masterdata/SelGxType.h"
#include "masterdata/SelPerson.h"
#include "platform/ClientDataSet.h"
#include "platform/DisplayFormat.h"
#include "platform/Numbers.h"
#include "platform/Pinyin.h"
#include "platform/widgets/GridColumn.h"
#include "platform/widgets/Messages.h"
#include "services/CodeScheme.h"
#include "services/Gx.h"
#include "store/CatalogueRows.h"
#include "store/DBFun.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The category is chosen from the tree of categories in use, never typed.
LookupSource gxTypeLookup()
{
    return {
        .codeField = QStringLiteral("typeno"),
        .nameField = QStringLiteral("typename"),
        .pick = [](QWidget* owner, const QString&) {
            TfrmSelGxType picker(owner);
            return PickCategory(picker, owner, QStringLiteral("typeno"), QStringLiteral("typename"));
        },
    };
}

// The default worker is chosen from the employee picker, never typed.
LookupSource workerLookup()
{
    return {
        .codeField = QStringLiteral("psno"),
        .nameField = QStringLiteral("psname"),
        .pick = [](QWidget* owner, const QString&) {
            TfrmSelPerson picker(owner);
            return RunPicker(picker);
        },
    };
}

// A chosen field is shown in the colour of the columns the user cannot type into.
void markChosen(QLineEdit* field)
{
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(InfoColour().name()));
}

} // namespace

TfrmGxMdy::TfrmGxMdy(QWidget* owner) : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("frmGxMdy"));
    setWindowTitle(QStringLiteral("工序详情"));

    edtNo = MakeEdit(QStringLiteral("edtNo"), this, 20);
    edtName = MakeEdit(QStringLiteral("edtName"), this, 50);
    edtHlpcode = MakeEdit(QStringLiteral("edtHlpcode"), this, 50);
    edtType = new LookupField(gxTypeLookup(), this);
    edtType->setObjectName(QStringLiteral("edtType"));
    edtType->setClearKeys({});
    markChosen(edtType);
    edtUnit = MakeEdit(QStringLiteral("edtUnit"), this, 10);
    edtPrice = MakeDecimalEdit(QStringLiteral("edtPrice"), this, 5);
    edtPrice->setText(QStringLiteral("0"));
    // Backspace or Delete takes the default worker off again.
    edtPs = new LookupField(workerLookup(), this);
    edtPs->setObjectName(QStringLiteral("edtPs"));
    markChosen(edtPs);
    edtMm = MakeEdit(QStringLiteral("edtMm"), this, 100);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    const auto put = [&](int row, const QString& caption, QWidget* field) {
        fields->addWidget(MakeLabel(caption, this), row, 0);
        fields->addWidget(field, row, 1);
    };
    put(0, QStringLiteral("工序编码"), edtNo);
    put(1, QStringLiteral("工序名称"), edtName);
    put(2, QStringLiteral("拼音简码"), edtHlpcode);
    put(3, QStringLiteral("所属类别"), edtType);
    put(4, QStringLiteral("计量单位"), edtUnit);
    put(5, QStringLiteral("工序单价"), edtPrice);
    put(6, QStringLiteral("默认员工"), edtPs);
    put(7, QStringLiteral("备    注"), edtMm);
    fields->setColumnStretch(1, 1);

    btnSave = MakeDialogButton(QStringLiteral("btnSave"), QStringLiteral("保存(&S)"), this);
    btnClose = MakeDialogButton(QStringLiteral("btnClose"), QStringLiteral("关闭(&E)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(16);
    column->addLayout(fields);
    column->addLayout(buttons);
    setFixedSize(380, 360);

    QWidget* order[] = {edtNo, edtName, edtHlpcode, edtType, edtUnit, edtPrice, edtPs, edtMm, btnSave, btnClose};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The category usually repeats from one step to the next.
    SetClearedFields({edtNo, edtName, edtHlpcode, edtUnit, edtPrice, edtPs, edtMm});

    connect(edtName, &QLineEdit::textEdited, this, &TfrmGxMdy::edtNameEdited);
    connect(btnSave, &QPushButton::clicked, this, &TfrmGxMdy::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmGxMdy::btnCloseClick);
}

void TfrmGxMdy::AppendTo(ClientDataSet* list, const QString& typeCaption)
{
    StartAdd(list, QStringLiteral("添加工序信息"));
    oldGxno_.clear();
    edtType->setValue(CodeOfCaption(typeCaption), NameOfCaption(typeCaption));
    edtNo->setFocus();
}

void TfrmGxMdy::CopyFrom(ClientDataSet* list, const TGx& gx)
{
    StartAdd(list, QStringLiteral("添加工序信息"));
    fill(gx);
    oldGxno_.clear();
    edtNo->clear();
    edtNo->setFocus();
}

void TfrmGxMdy::Change(ClientDataSet* list, const TGx& gx)
{
    StartChange(list, QStringLiteral("修改工序信息"));
    fill(gx);
    edtNo->setFocus();
}

void TfrmGxMdy::fill(const TGx& gx)
{
    oldGxno_ = gx.gxno;
    edtNo->setText(gx.gxno);
    edtName->setText(gx.gxname);
    edtHlpcode->setText(gx.hlpcode);
    edtType->setValue(gx.typeno, gx.typename_);
    edtUnit->setText(gx.xunit);
    edtPrice->setText(PlainNumberText(gx.price));
    if (gx.psno.isEmpty())
        edtPs->clear();
    else
        edtPs->setValue(gx.psno, gx.psname);
    edtMm->setText(gx.mm);
}

void TfrmGxMdy::edtNameEdited(const QString& name) { edtHlpcode->setText(MakeHlpCode(name)); }

bool TfrmGxMdy::CheckEntry()
{
    // Reading a number the validator let through may still fail: shown, and the save stops.
    TGx e;
    if (!Guard([&] { e = entry(); }))
        return false;
    if (const EntryProblem problem = GxProblem(e))
        return Refuse(problem, {{QStringLiteral("gxno"), edtNo}, {QStringLiteral("gxname"), edtName},
                                {QStringLiteral("typeno"), edtType}, {QStringLiteral("price"), edtPrice}});
    return CheckCode(edtNo, oldGxno_, CatalogueKind::Gx);
}

TGx TfrmGxMdy::entry() const
{
    TGx gx;
    gx.gxno = edtNo->text().trimmed();
    gx.gxno2 = oldGxno_;
    gx.gxname = edtName->text().trimmed();
    gx.hlpcode = edtHlpcode->text().trimmed();
    gx.typeno = edtType->code();
    gx.typename_ = edtType->name();
    gx.xunit = edtUnit->text().trimmed();
    // The validator admits digits and one decimal point only; empty counts as 0.
    gx.price = StrToFloatOrZero(edtPrice->text());
    gx.psno = edtPs->code();
    gx.psname = edtPs->name();
    gx.mm = edtMm->text().trimmed();
    return gx;
}

void TfrmGxMdy::StoreEntry()
{
    const TGx gx = entry();
    if (IsAddMode())
        AddGx(gx);
    else
        UpdateGx(gx);
    stored_ = gx;
}

void TfrmGxMdy::UpdateList()
{
    ClientDataSet& list = *List();
    // The row shows the stored worker, also when there is none any more.
    if (IsAddMode()) {
        GxRows().appendRow(list, stored_, {{QStringLiteral("state"), 0}, {QStringLiteral("state_desc"), QStringLiteral("正常")}});
        return;
    }
    const int row = list.locate(QStringLiteral("gxno"), oldGxno_);
    if (row >= 0)
        GxRows().setRow(list, row, stored_);
}

void TfrmGxMdy::ClearField(QWidget* field)
{
    if (field == edtPrice)
        edtPrice->setText(QStringLiteral("0"));
    else if (field == edtPs)
        edtPs->clear();
    else
        TEntryDialog::ClearField(field);
}
