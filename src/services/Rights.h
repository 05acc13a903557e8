#pragma once

// Rights checked where the change happens, not only by hiding a button: every service that
// changes data for a form guarded by a menu entry asks here first, inside or before its
// transaction. The super operator "001" holds every right.

#include <initializer_list>

class QString;

// Menu entries of the navigation catalogue that guard data changes.
inline constexpr int kMenuDepart = 1005;
inline constexpr int kMenuPerson = 1010;
inline constexpr int kMenuGoodsType = 1015;
inline constexpr int kMenuGoods = 1020;
inline constexpr int kMenuGxType = 1025;
inline constexpr int kMenuGx = 1030;
inline constexpr int kMenuItem = 1035;
inline constexpr int kMenuPersonImport = 1040;
inline constexpr int kMenuGoodsImport = 1045;
inline constexpr int kMenuGxImport = 1050;
inline constexpr int kMenuGoodsGxImport = 1055;
inline constexpr int kMenuDjdata = 2003;
inline constexpr int kMenuJjdata = 2005;    // single-worker records
inline constexpr int kMenuJjdata2 = 2006;   // multi-worker records
inline constexpr int kMenuGzxm = 4001;
inline constexpr int kMenuGzgs = 4003;
inline constexpr int kMenuGzdata = 4005;
inline constexpr int kMenuJzNext = 4020;
inline constexpr int kMenuOperator = 5005;
inline constexpr int kMenuRoleList = 5010;
inline constexpr int kMenuParams = 5025;
inline constexpr int kMenuBackup = 5030;   // backup and restore
inline constexpr int kMenuInit = 5035;

// Function 2 of the order and piece-work entries: review and withdraw review.
inline constexpr int kFuncCheck = 2;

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
