#pragma once

#include "platform/ResultSet.h"
#include "store/AdminRecords.h"

#include <QString>

// Operators, their rights and the navigation catalogue. The operator "001" holds every right
// without rows in the rights tables; the callers make that exception where it applies, except in
// HasFuncRight and HasClassRight, which make it themselves.

bool HasFuncRight(const QString& operno, int menuid, int funcid);
bool HasMenuRight(const QString& operno, int menuid);
// True when the operator may open a form of this class: the class is named by no active menu
// entry (editors, pickers), or he holds the right to one that names it.
bool HasClassRight(const QString& operno, const QString& className);

// Operators as lists show them: code, name and state; never the password.
ResultSet GetOperatorList();
// Code, name and state; all empty when there is no such operator. The password stays in the database.
TOperator GetOperator(const QString& operno);
// Checks a typed password against the stored hash; false for an unknown operator.
bool VerifyOperatorPassword(const QString& operno, const QString& password);
// Adds the operator with the hash of op.pwd; the state stays NULL (enabled).
void AddOperator(const TOperator& op);
// Removes the operator with his menu and function rights, in one transaction.
void DeleteOperator(const QString& operno);
bool OperatorExists(const TOperator& op);          // code or name taken
bool OperatorInUse(const QString& operno);         // entered or reviewed piece-work
// Stores the hash of the new password; throws when the operator does not exist.
void UpdateOperatorPwd(const QString& operno, const QString& newPassword);
void UpdateOperatorState(const QString& operno, int state);   // throws when the operator does not exist

ResultSet GetRoleList(const QString& operno);
ResultSet GetRoleList2(const QString& operno);
// Grants or withdraws the rights whose check differs from checknew, all in one transaction.
void SaveRoleList(const QString& operno, const TMenuAry& menus);
void SaveRoleList2(const QString& operno, const TMenu2Ary& functions);

ResultSet GetModuleList();
ResultSet GetMenuList(const QString& operno);      // active entries the operator may use
TMenuAry GetMenuAry();
TMenu2Ary GetMenu2Ary();
