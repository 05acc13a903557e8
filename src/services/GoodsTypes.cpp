/*
 * Binds goods categories to the shared category routines. One CategoryKind, built once on first
 * use, names the tables, columns, code scheme, right, texts and change kind, and each public
 * function forwards to the matching generic call with it.
 */
#include "services/GoodsTypes.h"

#include "services/Categories.h"
#include "services/Rights.h"

namespace {

const CategoryKind& kind()
{
    static const CategoryKind k{"goodstype", "typeno", "typename", "goods", "typeno", "GOODSTYPE", kMenuGoodsType,
                                QStringLiteral("产品类别"), QStringLiteral("上级编码已包含产品"),
                                QStringLiteral("包含产品，不允许删除"), RecordKind::GoodsTypes};
    return k;
}

CategoryRow toRow(const TGoodType& r) { return {r.typeno, r.typename_, r.pno, r.xlevel, r.tstate}; }

} // namespace

ResultSet GetGoodTypeList(int tstate) { return ListCategories(kind(), tstate); }

// Only code, name and tstate are copied back.
TGoodType GetGoodType(const QString& code)
{
    const CategoryRow row = GetCategory(kind(), code);
    TGoodType r;
    r.typeno = row.code;
    r.typename_ = row.name;
    r.tstate = row.tstate;
    return r;
}

void AddGoodType(const TGoodType& row) { AddCategory(kind(), toRow(row)); }

void UpdateGoodType(const TGoodType& row) { UpdateCategory(kind(), toRow(row)); }

void DeleteGoodType(const QString& code) { DeleteCategory(kind(), code); }

QString GoodTypeDeleteRefusal(const QString& code) { return CategoryDeleteRefusal(kind(), code); }
