/*
 * Goods-category tree picker and its lookup source. TfrmSelGoodsType sets up TTreePicker with
 * categories from GetGoodTypeList(0), using typeno and typename, and reloads on category changes.
 * GoodsTypeLookup opens it and passes the choice through PickCategory.
 */
#include "masterdata/SelGoodsType.h"

#include "services/GoodsTypes.h"

TfrmSelGoodsType::TfrmSelGoodsType(QWidget* owner)
    : TTreePicker(
          {
              .caption = QStringLiteral("请选择产品类别"),
              .groupCaption = QStringLiteral("类别列表"),
              .rootCaption = QStringLiteral("全部类别"),
              .codeKind = QStringLiteral("GOODSTYPE"),
              .codeColumn = QStringLiteral("typeno"),
              .nameColumn = QStringLiteral("typename"),
              .listInUse = [] { return GetGoodTypeList(0); },
          },
          owner)
{
    setObjectName(QStringLiteral("frmSelGoodsType"));
    WatchChanges({RecordKind::GoodsTypes});
}

LookupSource GoodsTypeLookup()
{
    return {
        .codeField = QStringLiteral("typeno"),
        .nameField = QStringLiteral("typename"),
        .pick = [](QWidget* owner, const QString&) {
            // The typed text is ignored and there is no search, so the tree is the only way to
            // choose.
            TfrmSelGoodsType picker(owner);
            return PickCategory(picker, owner, QStringLiteral("typeno"), QStringLiteral("typename"));
        },
    };
}
