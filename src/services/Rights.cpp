#include "services/Rights.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "store/Session.h"

namespace {

bool anyRow(Query& q)
{
    q.exec();
    return q.next();
}

bool holds(int menuId, int funcId)
{
    if (CurrentOperNo == kSuperOperNo)
        return true;
    // Nobody logged in holds nothing.
    if (CurrentOperNo.isEmpty())
        return false;
    return funcId == 0 ? HasMenuRight(CurrentOperNo, menuId) : HasFuncRight(CurrentOperNo, menuId, funcId);
}

[[noreturn]] void refuse() { throw Refusal(QStringLiteral("无操作权限")); }

} // namespace

bool HasFuncRight(const QString& operno, int menuid, int funcid)
{
    if (operno == kSuperOperNo)
        return true;
    Query q(QStringLiteral("select 1 from rolelist2 where operno = :operno and menuid = :menuid and funcid = :funcid"));
    q.bind(QStringLiteral(":operno"), operno).bind(QStringLiteral(":menuid"), menuid).bind(QStringLiteral(":funcid"), funcid);
    return anyRow(q);
}

bool HasMenuRight(const QString& operno, int menuid)
{
    Query q(QStringLiteral("select 1 from rolelist where menuid = :menuid and operno = :operno"));
    q.bind(QStringLiteral(":menuid"), menuid).bind(QStringLiteral(":operno"), operno);
    return anyRow(q);
}

bool HasClassRight(const QString& operno, const QString& className)
{
    if (operno == kSuperOperNo)
        return true;
    Query named(QStringLiteral("select 1 from menus where flag = 0 and classname = :c"));
    named.bind(QStringLiteral(":c"), className);
    if (!anyRow(named))
        return true;
    Query granted(QStringLiteral("select 1 from menus m join rolelist r on r.menuid = m.menuid "
                                 "where m.flag = 0 and m.classname = :c and r.operno = :operno"));
    granted.bind(QStringLiteral(":c"), className).bind(QStringLiteral(":operno"), operno);
    return anyRow(granted);
}

void RequireRight(int menuId, int funcId)
{
    if (!holds(menuId, funcId))
        refuse();
}

void RequireRight(std::initializer_list<int> menuIds)
{
    for (const int menuId : menuIds)
        if (holds(menuId, 0))
            return;
    refuse();
}
