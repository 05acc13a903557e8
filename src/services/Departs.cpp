/*
 * Department services written as thin wrappers over the generic category functions. One static
 * CategoryKind describes the department table and its code and name columns, the person table that
 * refers to it, the DEPART code scheme, the menu right, the refusal messages and the record kind.
 */
#include "services/Departs.h"

#include "services/Categories.h"
#include "services/Rights.h"

namespace {

const CategoryKind& kind()
{
    static const CategoryKind k{"depart", "bmno", "bmname", "person", "bmno", "DEPART", kMenuDepart,
                                QStringLiteral("部门"), QStringLiteral("上级编码已包含职员"),
                                QStringLiteral("包含职员，不允许删除"), RecordKind::Departs};
    return k;
}

CategoryRow toRow(const TDepart& r) { return {r.bmno, r.bmname, r.pno, r.xlevel, r.tstate}; }

} // namespace

ResultSet GetDepartList(int tstate) { return ListCategories(kind(), tstate); }

TDepart GetDepart(const QString& code)
{
    // Only code, name and stop flag are copied; pno and xlevel keep their defaults.
    const CategoryRow row = GetCategory(kind(), code);
    TDepart r;
    r.bmno = row.code;
    r.bmname = row.name;
    r.tstate = row.tstate;
    return r;
}

void AddDepart(const TDepart& row) { AddCategory(kind(), toRow(row)); }

void UpdateDepart(const TDepart& row) { UpdateCategory(kind(), toRow(row)); }

void DeleteDepart(const QString& code) { DeleteCategory(kind(), code); }

QString DepartDeleteRefusal(const QString& code) { return CategoryDeleteRefusal(kind(), code); }
