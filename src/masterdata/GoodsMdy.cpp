#include "masterdata/GoodsMdy.h"

#include "kit/FormKit.h"
#include "kit/LookupField.h"
#include "masterdata/SelGoodsType.h"
#include "platform/ClientDataSet.h"
#include "platform/Pinyin.h"
#include "platform/widgets/GridColumn.h"
#include "platform/widgets/Messages.h"
#include "services/CodeScheme.h"
#include "services/Goods.h"
#include "store/CatalogueRows.h"
#include "store/DBFun.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGoodsMdy::TfrmGoodsMdy(QWidget* owner) : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("frmGoodsMdy"));
    setWindowTitle(QStringLiteral("产品详情"));

    edtNo = MakeEdit(QStringLiteral("edtNo"), this, 30);
    edtName = MakeEdit(QStringLiteral("edtName"), this, 50);
    edtSpmodal = MakeEdit(QStringLiteral("edtSpmodal"), this, 50);
    edtHlpcode = MakeEdit(QStringLiteral("edtHlpcode"), this, 30);
    edtType = new LookupField(GoodsTypeLookup(), this);
    edtType->setObjectName(QStringLiteral("edtType"));
    edtType->setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(InfoColour().name()));
    edtMm = MakeEdit(QStringLiteral("edtMm"), this, 100);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(10);
    int row = 0;
    for (auto [caption, field] : {std::pair<QString, QWidget*>{QStringLiteral("产品编码"), edtNo},
                                  {QStringLiteral("产品名称"), edtName},
                                  {QStringLiteral("产品型号"), edtSpmodal},
                                  {QStringLiteral("拼音简码"), edtHlpcode},
                                  {QStringLiteral("所属类别"), edtType},
                                  {QStringLiteral("备    注"), edtMm}}) {
        fields->addWidget(MakeLabel(caption, this), row, 0);
        fields->addWidget(field, row++, 1);
    }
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
    setFixedSize(380, 310);

    QWidget* order[] = {edtNo, edtName, edtSpmodal, edtHlpcode, edtType, edtMm, btnSave, btnClose};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Category and model usually repeat from one product to the next.
    SetClearedFields({edtNo, edtName, edtHlpcode, edtMm});

    connect(edtName, &QLineEdit::textEdited, this, &TfrmGoodsMdy::edtNameEdited);
    connect(btnSave, &QPushButton::clicked, this, &TfrmGoodsMdy::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmGoodsMdy::btnCloseClick);
}

void TfrmGoodsMdy::AppendTo(ClientDataSet* list, const QString& typeCaption)
{
    StartAdd(list, QStringLiteral("添加产品信息"));
    oldSpno_.clear();
    edtType->setValue(CodeOfCaption(typeCaption), NameOfCaption(typeCaption));
    edtNo->setFocus();
}

void TfrmGoodsMdy::CopyFrom(ClientDataSet* list, const TGood& goods)
{
    StartAdd(list, QStringLiteral("添加产品信息"));
    fill(goods);
    oldSpno_.clear();
    edtNo->clear();
    edtNo->setFocus();
}

void TfrmGoodsMdy::Change(ClientDataSet* list, const TGood& goods)
{
    StartChange(list, QStringLiteral("修改产品信息"));
    fill(goods);
    edtNo->setFocus();
}

void TfrmGoodsMdy::fill(const TGood& goods)
{
    oldSpno_ = goods.spno;
    edtNo->setText(goods.spno);
    edtName->setText(goods.spname);
    edtSpmodal->setText(goods.spmodal);
    edtHlpcode->setText(goods.hlpcode);
    edtType->setValue(goods.typeno, goods.typename_);
    edtMm->setText(goods.mm);
}

void TfrmGoodsMdy::edtNameEdited(const QString& name) { edtHlpcode->setText(MakeHlpCode(name)); }

bool TfrmGoodsMdy::CheckEntry()
{
    if (const EntryProblem problem = GoodsProblem(entry()))
        return Refuse(problem, {{QStringLiteral("spno"), edtNo}, {QStringLiteral("spname"), edtName},
                                {QStringLiteral("typeno"), edtType}});
    return CheckCode(edtNo, oldSpno_, CatalogueKind::Goods);
}

TGood TfrmGoodsMdy::entry() const
{
    TGood g;
    g.spno = edtNo->text().trimmed();
    g.spno2 = oldSpno_;
    g.spname = edtName->text().trimmed();
    g.spmodal = edtSpmodal->text().trimmed();
    g.hlpcode = edtHlpcode->text().trimmed();
    g.typeno = edtType->code();
    g.typename_ = edtType->name();
    g.mm = edtMm->text().trimmed();
    return g;
}

void TfrmGoodsMdy::StoreEntry()
{
    const TGood g = entry();
    if (IsAddMode())
        AddGoods(g);
    else
        UpdateGoods(g);
    stored_ = g;
}

void TfrmGoodsMdy::UpdateList()
{
    ClientDataSet& list = *List();
    if (IsAddMode()) {
        // A new product is in use and has no route yet.
        GoodRows().appendRow(list, stored_,
                             {{QStringLiteral("state"), 0}, {QStringLiteral("state_desc"), QStringLiteral("正常")},
                              {QStringLiteral("gxsl"), 0}});
        return;
    }
    const int row = list.locate(QStringLiteral("spno"), oldSpno_);
    if (row >= 0)
        GoodRows().setRow(list, row, stored_);
}
