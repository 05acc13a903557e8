#include "services/Rights.h"

#include "platform/AppError.h"
#include "services/Operators.h"
#include "store/Session.h"

namespace {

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
