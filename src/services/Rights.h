#pragma once

// Rights checked where the change happens, not only by hiding a button: every service that
// changes data for a form guarded by a menu entry asks here first, inside or before its
// transaction. The super operator "001" holds every right.

#include "store/MenuIds.h"

#include <initializer_list>

class QString;

// Throws Refusal "无操作权限" unless the current operator holds the menu entry (funcId 0) or the
// function funcId of it.
void RequireRight(int menuId, int funcId = 0);
// For a service that serves several forms: one of the menu entries is enough.
void RequireRight(std::initializer_list<int> menuIds);

// The look-ups behind those checks, for any operator. "001" holds every right without rows in the
// rights tables: HasFuncRight and HasClassRight make that exception, HasMenuRight leaves it to its
// callers.
bool HasFuncRight(const QString& operno, int menuid, int funcid);
bool HasMenuRight(const QString& operno, int menuid);
// True when the operator may open a form of this class: the class is named by no active menu
// entry (editors, pickers), or he holds the right to one that names it.
bool HasClassRight(const QString& operno, const QString& className);
