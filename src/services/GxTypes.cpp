/*
 * Maps process-step categories onto the generic category routines. kind() describes the category
 * table, its code and name columns, the step table and its category column, the code scheme, the
 * menu right, the refusal messages and the change kind. Each public function forwards with that
 * description.
 */
#include "services/GxTypes.h"

#include "services/Categories.h"
#include "services/Rights.h"

namespace {

const CategoryKind& kind()
{
    // Built once on first use and shared by every call.
    static const CategoryKind k{"jjgxtype", "typeno", "typename", "jjgx", "typeno", "GXTYPE", kMenuGxType,
                                QStringLiteral("工序类别"), QStringLiteral("上级编码已包含工序"),
                                QStringLiteral("包含商品，不允许删除"), RecordKind::GxTypes};
    return k;
}

CategoryRow toRow(const TGxType& r) { return {r.typeno, r.typename_, r.pno, r.xlevel, r.tstate}; }

} // namespace

ResultSet GetGxTypeList(int tstate) { return ListCategories(kind(), tstate); }

// Only code, name and tstate are copied; pno and xlevel stay at their defaults.
TGxType GetGxType(const QString& code)
{
    const CategoryRow row = GetCategory(kind(), code);
    TGxType r;
    r.typeno = row.code;
    r.typename_ = row.name;
    r.tstate = row.tstate;
    return r;
}

void AddGxType(const TGxType& row) { AddCategory(kind(), toRow(row)); }

void UpdateGxType(const TGxType& row) { UpdateCategory(kind(), toRow(row)); }

void DeleteGxType(const QString& code) { DeleteCategory(kind(), code); }

QString GxTypeDeleteRefusal(const QString& code) { return CategoryDeleteRefusal(kind(), code); }
