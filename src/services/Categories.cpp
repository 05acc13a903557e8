#include "services/Categories.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/LikePattern.h"
#include "platform/Transaction.h"
#include "services/CodeScheme.h"
#include "services/CatalogueRules.h"
#include "services/Rights.h"
#include "services/RowChecks.h"
#include "store/ChangeHistory.h"
#include "store/OperationLog.h"

namespace {

QString name(const char* identifier) { return QString::fromLatin1(identifier); }

QString selectColumns(const CategoryKind& kind)
{
    return QStringLiteral("select %1, %2, pno, xlevel, coalesce(tstate, 0) as tstate from %3")
        .arg(name(kind.codeColumn), name(kind.nameColumn), name(kind.table));
}

bool categoryExists(const CategoryKind& kind, const QString& code)
{
    Query q(QStringLiteral("select 1 from %1 where %2 = :code").arg(name(kind.table), name(kind.codeColumn)));
    q.bind(QStringLiteral(":code"), code);
    return AnyRow(q);
}

bool holdsMembers(const CategoryKind& kind, const QString& code)
{
    Query q(QStringLiteral("select 1 from %1 where %2 = :code limit 1")
                .arg(name(kind.memberTable), name(kind.memberColumn)));
    q.bind(QStringLiteral(":code"), code);
    return AnyRow(q);
}

// Any longer code starting with this one, and any row naming it as parent: deleting it would
// leave them orphans that no tree shows.
bool hasChildren(const CategoryKind& kind, const QString& code)
{
    Query q(QStringLiteral("select 1 from %1 where %2 <> :code and (%2 like :prefix%3 or pno = :pno) limit 1")
                .arg(name(kind.table), name(kind.codeColumn), QLatin1String(kLikeEscape)));
    q.bind(QStringLiteral(":code"), code).bind(QStringLiteral(":prefix"), LikePrefix(code)).bind(QStringLiteral(":pno"), code);
    return AnyRow(q);
}

// Code and name as the editor trims them, both present.
CategoryRow filled(const CategoryRow& entry)
{
    CategoryRow row = entry;
    row.code = row.code.trimmed();
    row.name = row.name.trimmed();
    RequireNoProblem(CategoryProblem(row.code, row.name));
    return row;
}

// Level and parent of a code that fits the scheme under an existing parent without members.
CategoryRow placedInTree(const CategoryKind& kind, const CategoryRow& row)
{
    const CodeSteps steps = ReadCodeSteps(name(kind.codeno));
    if (!IsValidCode(row.code, steps))
        throw Refusal(QStringLiteral("编码不符合规则"));
    CategoryRow placed = row;
    placed.xlevel = CodeLevel(row.code, steps);
    placed.pno = ParentCode(row.code, steps);
    if (placed.xlevel >= 2) {
        if (!categoryExists(kind, placed.pno))
            throw Refusal(QStringLiteral("上级编码不存在"));
        if (holdsMembers(kind, placed.pno))
            throw Refusal(kind.parentHasMembers);
    }
    return placed;
}

} // namespace

ResultSet ListCategories(const CategoryKind& kind, int tstate)
{
    QString sql = selectColumns(kind);
    if (tstate >= 0)
        sql += QStringLiteral(" where coalesce(tstate, 0) = :tstate");
    sql += QStringLiteral(" order by ") + name(kind.codeColumn);
    Query q(sql);
    if (tstate >= 0)
        q.bind(QStringLiteral(":tstate"), tstate);
    return FetchAll(q);
}

CategoryRow GetCategory(const CategoryKind& kind, const QString& code)
{
    CategoryRow row;
    Query q(selectColumns(kind) + QStringLiteral(" where %1 = :code").arg(name(kind.codeColumn)));
    q.bind(QStringLiteral(":code"), code).exec();
    if (q.next()) {
        row.code = q.text(name(kind.codeColumn));
        row.name = q.text(name(kind.nameColumn));
        row.tstate = q.toInt(QStringLiteral("tstate"));
    }
    return row;
}

void AddCategory(const CategoryKind& kind, const CategoryRow& entry)
{
    RequireRight(kind.menuId);
    Transaction tx;
    const CategoryRow row = filled(entry);
    RequireStateFlag(row.tstate);
    if (categoryExists(kind, row.code))
        throw Refusal(QStringLiteral("编码已存在，不能重复"));
    const CategoryRow placed = placedInTree(kind, row);
    History::RowWatch history(kind.table, kind.table, {{kind.codeColumn, placed.code}});
    Query q(QStringLiteral("insert into %1 (%2, %3, pno, xlevel, tstate) values (:code, :name, :pno, :xlevel, :tstate)")
                .arg(name(kind.table), name(kind.codeColumn), name(kind.nameColumn)));
    q.bind(QStringLiteral(":code"), placed.code)
        .bind(QStringLiteral(":name"), placed.name)
        .bind(QStringLiteral(":pno"), placed.pno)
        .bind(QStringLiteral(":xlevel"), placed.xlevel)
        .bind(QStringLiteral(":tstate"), placed.tstate)
        .exec();
    history.record(placed.code, placed.code + QLatin1Char(' ') + placed.name);
    WriteLog(QStringLiteral("新增") + kind.title + QLatin1Char(' ') + placed.code);
    tx.commit();
    AnnounceChange(kind.recordKind, placed.code);
}

void UpdateCategory(const CategoryKind& kind, const CategoryRow& entry)
{
    RequireRight(kind.menuId);
    Transaction tx;
    const CategoryRow row = filled(entry);
    RequireStateFlag(row.tstate);
    placedInTree(kind, row);
    History::RowWatch history(kind.table, kind.table, {{kind.codeColumn, row.code}});
    Query q(QStringLiteral("update %1 set %2 = :name, tstate = :tstate where %3 = :code")
                .arg(name(kind.table), name(kind.nameColumn), name(kind.codeColumn)));
    q.bind(QStringLiteral(":name"), row.name)
        .bind(QStringLiteral(":tstate"), row.tstate)
        .bind(QStringLiteral(":code"), row.code)
        .exec();
    RequireRowTouched(q);
    history.record(row.code, row.code + QLatin1Char(' ') + row.name);
    WriteLog(QStringLiteral("修改") + kind.title + QLatin1Char(' ') + row.code);
    tx.commit();
    AnnounceChange(kind.recordKind, row.code);
}

QString CategoryDeleteRefusal(const CategoryKind& kind, const QString& code)
{
    if (hasChildren(kind, code))
        return QStringLiteral("包含下级编码，不允许删除");
    if (holdsMembers(kind, code))
        return kind.hasMembers;
    return QString();
}

void DeleteCategory(const CategoryKind& kind, const QString& code)
{
    RequireRight(kind.menuId);
    Transaction tx;
    if (!categoryExists(kind, code))
        throw Refusal(QStringLiteral("对象不存在"));
    if (const QString refusal = CategoryDeleteRefusal(kind, code); !refusal.isEmpty())
        throw Refusal(refusal);
    History::RowWatch history(kind.table, kind.table, {{kind.codeColumn, code}});
    Query q(QStringLiteral("delete from %1 where %2 = :code").arg(name(kind.table), name(kind.codeColumn)));
    q.bind(QStringLiteral(":code"), code).exec();
    history.record(code, code + QLatin1Char(' ') + history.before().value(kind.nameColumn).toString());
    WriteLog(QStringLiteral("删除") + kind.title + QLatin1Char(' ') + code);
    tx.commit();
    AnnounceChange(kind.recordKind, code);
}
