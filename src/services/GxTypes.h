#pragma once

// Process-step categories (工序类别): a tree of codes under the "GXTYPE" code scheme.

#include "platform/ResultSet.h"
#include "store/CatalogueRecords.h"

#include <QString>

// typeno, typename, pno, xlevel and tstate (NULL read as 0), ordered by code; tstate -1 lists all,
// 0 or 1 only those with that stop flag.
ResultSet GetGxTypeList(int tstate);
// typeno, typename and tstate only; all empty when the code is unknown.
TGxType GetGxType(const QString& typeno);
// Needs the editor's right; the tree rules of AddCategory (code scheme, parent, members) apply,
// and pno and xlevel are derived from the code.
void AddGxType(const TGxType& row);
// Name and stop flag, under the same rules; "对象不存在" when the code is unknown.
void UpdateGxType(const TGxType& row);
// Refused while sub-categories or steps refer to it; "对象不存在" when the code is unknown.
void DeleteGxType(const QString& typeno);
// Why DeleteGxType would refuse, asked before the user is; empty when it would not.
QString GxTypeDeleteRefusal(const QString& typeno);
