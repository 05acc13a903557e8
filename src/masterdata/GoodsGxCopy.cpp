#include "masterdata/GoodsGxCopy.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "kit/LookupField.h"
#include "masterdata/SelGoods.h"
#include "platform/widgets/Messages.h"
#include "services/CatalogueRules.h"
#include "services/GoodsGx.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGoodsGxCopy::TfrmGoodsGxCopy(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmGoodsGxCopy"));
    setWindowTitle(QStringLiteral("请选择产品"));

    edtSp = new LookupField(GoodsLookup(), this);
    edtSp->setObjectName(QStringLiteral("edtSp"));
    edtSp2 = new LookupField(GoodsLookup(), this);
    edtSp2->setObjectName(QStringLiteral("edtSp2"));
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(10);
    fields->addWidget(MakeLabel(QStringLiteral("来源产品"), this), 0, 0);
    fields->addWidget(edtSp, 0, 1);
    fields->addWidget(MakeLabel(QStringLiteral("目标产品"), this), 1, 0);
    fields->addWidget(edtSp2, 1, 1);

    btnOk = MakeDialogButton(QStringLiteral("btnOk"), QStringLiteral("确定"), this);
    btnCancel = MakeDialogButton(QStringLiteral("btnCancel"), QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(16);
    column->addLayout(fields);
    column->addLayout(buttons);
    setFixedSize(360, 150);

    connect(btnOk, &QPushButton::clicked, this, &TfrmGoodsGxCopy::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmGoodsGxCopy::btnOkClick()
{
    if (const EntryProblem problem = RouteCopyProblem(edtSp->code(), edtSp2->code())) {
        ShowInfo(problem.text);
        return;
    }
    if (!Confirm(QStringLiteral("确认操作吗？")))
        return;
    if (Guard([&] { CopyGoodsGx(edtSp->code(), edtSp2->code()); }))
        ShowInfo(QStringLiteral("操作成功"));
    accept();
}
