#pragma once

// Goods (products).

#include "platform/ResultSet.h"
#include "store/CatalogueRecords.h"

#include <QString>

#include <vector>

// Columns of both lists: spno, spname, spmodal, hlpcode, typeno, mm, state (NULL read as 0),
// typename, state_desc ("停用" or "正常") and gxsl (steps in the route). Goods whose category row
// is missing are not listed.

// The goods of category typeno and every category below it (code prefix; empty takes all);
// state -1 lists all, 0 or 1 those with that state. The category's own state is not looked at.
// Ordered by spno.
ResultSet GetGoodsList(const QString& typeno, int state);
// Goods whose code, name or mnemonic code contains text literally. With state >= 0 the product and
// its category must both have that state. Ordered by typeno, spno.
ResultSet SearchGoods(const QString& text, int state);
// Texts trimmed, then refused as the product dialog refuses them (GoodsProblem, CodeProblem in
// CatalogueRules.h), inside the write; the state stays NULL (in use).
void AddGoods(const TGood& goods);
// Finds the product by the old code spno2 (spno when spno2 is empty) and writes spno, spname,
// spmodal, hlpcode, typeno and mm. A new code is refused while the product is in use; otherwise the
// route (goods_gx) moves to it in the same transaction.
void UpdateGoods(const TGood& goods);
// Removes the product and its route in one transaction; refused while the product is in use
// ("产品正在使用，不能删除").
void DeleteGoods(const QString& spno);
// 0 in use, 1 stopped.
void SetGoodsState(const QString& spno, int state);
// Adds the goods whose code is not yet taken (spno, spname, spmodal, hlpcode, typeno, mm), all in
// one transaction; returns how many were added. Each row is trimmed and checked as the dialog
// checks it ("第n行…"). A failure adds none.
int ImportGoods(const std::vector<TGood>& rows);
