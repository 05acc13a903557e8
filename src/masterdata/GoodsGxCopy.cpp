/*
 * Dialog that copies one product's route to another. Two LookupFields fed by GoodsLookup pick the
 * source and the target, and LayOutFieldsDialog places them in a fixed 360×150 dialog whose OK
 * runs btnOkClick.
 */
#include "masterdata/GoodsGxCopy.h"

#include "kit/FieldsDialog.h"
#include "kit/Guard.h"
#include "kit/LookupField.h"
#include "masterdata/SelGoods.h"
#include "platform/widgets/Messages.h"
#include "services/CatalogueRules.h"
#include "services/GoodsGx.h"

TfrmGoodsGxCopy::TfrmGoodsGxCopy(QWidget* owner) : TfrmModalBase(owner)
{
    edtSp = new LookupField(GoodsLookup(), this);
    edtSp->setObjectName(QStringLiteral("edtSp"));
    edtSp2 = new LookupField(GoodsLookup(), this);
    edtSp2->setObjectName(QStringLiteral("edtSp2"));
    LayOutFieldsDialog(this, {.name = QStringLiteral("frmGoodsGxCopy"),
                              .title = QStringLiteral("请选择产品"),
                              .rows = {{QStringLiteral("来源产品"), edtSp}, {QStringLiteral("目标产品"), edtSp2}},
                              .onOk = [this] { btnOkClick(); },
                              .fixedSize = QSize(360, 150)});
}

void TfrmGoodsGxCopy::btnOkClick()
{
    // RouteCopyProblem checks the source and target codes first. If it finds a problem, the text
    // is shown and the dialog stays open for another choice.
    if (const EntryProblem problem = RouteCopyProblem(edtSp->code(), edtSp2->code())) {
        ShowInfo(problem.text);
        return;
    }
    if (!Confirm(QStringLiteral("确认操作吗？")))
        return;
    if (Guard([&] { CopyGoodsGx(edtSp->code(), edtSp2->code()); }))
        ShowInfo(QStringLiteral("操作成功"));
    // The dialog is accepted after any confirmed attempt, failed or not. Only a success adds the
    // 操作成功 message.
    accept();
}
