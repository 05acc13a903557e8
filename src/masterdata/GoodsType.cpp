/*
 * Sets up the shared tree editor for goods categories. goodsTypeKind fills a TreeEditorKind with
 * captions, the GOODSTYPE code kind, the typeno and typename columns, and lambdas that pass
 * listing, stop-flag lookup, add, update, delete and delete-refusal to the category services.
 * TfrmGoodsType hands that kind to TTreeEditor and watches category changes.
 */
#include "masterdata/GoodsType.h"

#include "services/GoodsTypes.h"
#include "store/ChangeHistory.h"

namespace {

// Copies by position, so TGoodType's members have to follow the order code, name, pno, xlevel,
// tstate.
TGoodType toRecord(const CategoryEntry& e) { return {e.code, e.name, e.pno, e.xlevel, e.tstate}; }

TreeEditorKind goodsTypeKind()
{
    return {
        .caption = QStringLiteral("产品类别"),
        .codeKind = QStringLiteral("GOODSTYPE"),
        .rootCaption = QStringLiteral("产品类别"),
        .codeLabel = QStringLiteral("类别编码"),
        .nameLabel = QStringLiteral("类别名称"),
        .codeColumn = QStringLiteral("typeno"),
        .nameColumn = QStringLiteral("typename"),
        .listAll = [] { return GetGoodTypeList(-1); },
        .stopFlag = [](const QString& code) { return GetGoodType(code).tstate; },
        .add = [](const CategoryEntry& e) { AddGoodType(toRecord(e)); },
        .update = [](const CategoryEntry& e) { UpdateGoodType(toRecord(e)); },
        .remove = [](const QString& code) { DeleteGoodType(code); },
        .deleteRefusal = [](const QString& code) { return GoodTypeDeleteRefusal(code); },
        .historyKind = History::Kind::GoodsType,
    };
}

} // namespace

TfrmGoodsType::TfrmGoodsType(QWidget* owner) : TTreeEditor(goodsTypeKind(), owner)
{
    setObjectName(QStringLiteral("frmGoodsType"));
    WatchChanges({RecordKind::GoodsTypes});
}
