#pragma once

#include "platform/ResultSet.h"
#include "store/AdminRecords.h"

#include <QString>

// Operators, the rights granted to them and the navigation catalogue. The look-ups of a right
// live in services/Rights.h.

// Operators as lists show them: code, name and state; never the password.
ResultSet GetOperatorList();
// Code, name and state; all empty when there is no such operator. The password stays in the database.
TOperator GetOperator(const QString& operno);
// Checks a typed password against the stored hash; false for an unknown operator.
bool VerifyOperatorPassword(const QString& operno, const QString& password);
// The changes below need the right to the operator form (5005), except an operator changing his
// own password, and each writes its log line in its own transaction; no password is ever logged.

// Lengths the login dialog accepts: a longer code or password could never be typed there.
inline constexpr int kOperNoMaxLength = 50;
inline constexpr int kOperNameMaxLength = 50;
inline constexpr int kPasswordMaxLength = 18;
// Why an operator cannot be created as entered, in the order of the dialog's fields
// ("请输入操作员编码", "请输入操作员名称", then the lengths above); empty when he can.
QString OperatorEntryRefusal(const TOperator& op);
// "密码不能超过18个字符" for a password the login dialog could not take; empty otherwise.
QString PasswordRefusal(const QString& password);

// Adds the operator with the hash of op.pwd; the state stays NULL (enabled). Refuses an empty code
// or name and a taken code or name ("编码或名称已存在！").
void AddOperator(const TOperator& op);
// Removes the operator with his menu and function rights. Refuses "001", the operator logged in
// (nobody deletes himself) and an operator who entered or reviewed piece-work ("正在使用，不允许删除！").
void DeleteOperator(const QString& operno);
bool OperatorExists(const TOperator& op);          // code or name taken
bool OperatorInUse(const QString& operno);         // entered or reviewed piece-work
// Stores the hash of the new password; throws when the operator does not exist. "001"'s password
// is changed and cleared only by "001" himself: the operator who holds every right cannot be taken
// over by one who holds the right to this form.
void UpdateOperatorPwd(const QString& operno, const QString& newPassword);
// The logged-in operator's own change: refused with "输入的旧密码不正确" unless oldPassword is the one
// stored for him, checked inside the write, and with PasswordRefusal's text for a new one too long.
void ChangeOwnPassword(const QString& oldPassword, const QString& newPassword);
// Sets the empty password: how a forgotten one is recovered by an operator holding the right to
// the operator form.
void ClearOperatorPwd(const QString& operno);
// The command line's recovery of a forgotten password, "001"'s included: no right is asked, for
// whoever can run the program on the machine can read the database file anyway. It also ends the
// wait that wrong passwords brought.
void ResetOperatorPwd(const QString& operno);
// True while the operator's password is the empty one; false for an unknown operator.
bool HasEmptyPassword(const QString& operno);
// Why the logged-in operator may not delete operno, or clear or change operno's password; empty
// when he may. The services above refuse with these texts; forms show them before anyone tries.
QString OperatorDeleteRefusal(const QString& operno);
QString PasswordChangeRefusal(const QString& operno);
// 0 enabled, 1 disabled; "001" cannot be disabled. Throws when the operator does not exist.
void UpdateOperatorState(const QString& operno, int state);

ResultSet GetRoleList(const QString& operno);
ResultSet GetRoleList2(const QString& operno);
// Grants or withdraws the rights whose check differs from checknew, all in one transaction
// (needs the right to the rights editor, 5010).
void SaveRoleList(const QString& operno, const std::vector<TMenu>& menus);
void SaveRoleList2(const QString& operno, const std::vector<TMenu2>& functions);

ResultSet GetModuleList();
ResultSet GetMenuList(const QString& operno);      // active entries the operator may use
std::vector<TMenu> GetMenuAry();
std::vector<TMenu2> GetMenu2Ary();
