/*
 * Product add-and-change dialog built on TCatalogueEntryOf<TGood>. goodsRules ties the entry to
 * TGood's spno, with spno2 as the old code that OldSpno returns, GoodsProblem for checks, AddGoods
 * and UpdateGoods for saving and GoodRows for list rows. The constructor builds the edit fields
 * and binds each one through UseFields to a dataset column and a TGood member.
 */
#include "masterdata/GoodsMdy.h"

#include "kit/FormKit.h"
#include "kit/LookupField.h"
#include "masterdata/SelGoodsType.h"
#include "services/Goods.h"
#include "store/CatalogueRows.h"

namespace {

// A new product is in use and has no route yet.
CatalogueRules<TGood> goodsRules()
{
    // newRow gives the new list row a state of 0 with its text 正常, and a gxsl of 0.
    return {.kind = CatalogueKind::Goods, .code = &TGood::spno, .oldCode = &TGood::spno2, .codeField = "spno",
            .problem = GoodsProblem, .add = AddGoods, .update = UpdateGoods, .rows = GoodRows,
            .newRow = {{QStringLiteral("state"), 0}, {QStringLiteral("state_desc"), QStringLiteral("正常")},
                       {QStringLiteral("gxsl"), 0}}};
}

} // namespace

TfrmGoodsMdy::TfrmGoodsMdy(QWidget* owner)
    : TCatalogueEntryOf(owner, QStringLiteral("frmGoodsMdy"),
                        {QStringLiteral("产品详情"), QStringLiteral("添加产品信息"), QStringLiteral("修改产品信息")},
                        goodsRules())
{
    MakeNameEdits(30, 50, 30);
    auto* edtSpmodal = MakeEdit(QStringLiteral("edtSpmodal"), this, 50);
    auto* edtType = MakeCategoryField(QStringLiteral("edtType"), GoodsTypeLookup());
    auto* edtMm = MakeEdit(QStringLiteral("edtMm"), this, 100);

    // Each entry pairs a label with a column, its editor and the TGood member it fills. The
    // category entry also names typename_, so the code and the name travel together.
    UseFields({{QStringLiteral("产品编码"), {"spno", edtNo, &TGood::spno}},
               {QStringLiteral("产品名称"), {"spname", edtName, &TGood::spname}},
               {QStringLiteral("产品型号"), {"spmodal", edtSpmodal, &TGood::spmodal}},
               {QStringLiteral("拼音简码"), {"hlpcode", edtHlpcode, &TGood::hlpcode}},
               {QStringLiteral("所属类别"), {"typeno", edtType, &TGood::typeno, &TGood::typename_}},
               {QStringLiteral("备    注"), {"mm", edtMm, &TGood::mm}}},
              // Category and model usually repeat from one product to the next.
              {.rowSpacing = 10, .size = {380, 310}, .kept = {edtSpmodal, edtType}});
}
