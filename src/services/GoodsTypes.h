#pragma once

// Goods categories (产品类别): a tree of codes under the "GOODSTYPE" code scheme.

#include "platform/ResultSet.h"
#include "store/CatalogueRecords.h"

#include <QString>

// typeno, typename, pno, xlevel and tstate (NULL read as 0), ordered by code; tstate -1 lists all,
// 0 or 1 only those with that stop flag.
ResultSet GetGoodTypeList(int tstate);
// typeno, typename and tstate only; all empty when the code is unknown.
TGoodType GetGoodType(const QString& typeno);
// Needs the editor's right; the tree rules of AddCategory (code scheme, parent, members) apply,
// and pno and xlevel are derived from the code.
void AddGoodType(const TGoodType& row);
// Name and stop flag, under the same rules; "对象不存在" when the code is unknown.
void UpdateGoodType(const TGoodType& row);
// Refused while sub-categories or goods refer to it; "对象不存在" when the code is unknown.
void DeleteGoodType(const QString& typeno);
// Why DeleteGoodType would refuse, asked before the user is; empty when it would not.
QString GoodTypeDeleteRefusal(const QString& typeno);
