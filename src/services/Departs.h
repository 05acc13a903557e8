#pragma once

// Departments (部门): a tree of codes under the "DEPART" code scheme.

#include "platform/ResultSet.h"
#include "store/CatalogueRecords.h"

#include <QString>

// bmno, bmname, pno, xlevel and tstate (NULL read as 0), ordered by code; tstate -1 lists all,
// 0 or 1 only those with that stop flag.
ResultSet GetDepartList(int tstate);
// bmno, bmname and tstate only; all empty when the code is unknown.
TDepart GetDepart(const QString& bmno);
// Needs the editor's right; the tree rules of AddCategory (code scheme, parent, members) apply,
// and pno and xlevel are derived from the code.
void AddDepart(const TDepart& row);
// Name and stop flag, under the same rules; "对象不存在" when the code is unknown.
void UpdateDepart(const TDepart& row);
// Refused while sub-departments or employees refer to it; "对象不存在" when the code is unknown.
void DeleteDepart(const QString& bmno);
// Why DeleteDepart would refuse, asked before the user is; empty when it would not.
QString DepartDeleteRefusal(const QString& bmno);
