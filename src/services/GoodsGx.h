#pragma once

// Process routes: the steps of each product with quantity per unit, piece price, amount and sort
// number. Every multi-row write here runs in one transaction: it writes all of its rows or none.

#include "platform/ResultSet.h"

#include <QString>
#include <QStringList>

#include <vector>

// One line of a route import list.
struct TGoodsGxLine {
    QString spno;
    QString gxno;
    double sl = 0;          // 0 is stored as 1
    int pxh = 0;
    bool operator==(const TGoodsGxLine&) const = default;
};

// The route of a product: spno, gxno, sl, price, je, pxh, gxname, unit, typeno, typename, ordered
// by pxh, gxno. Lines whose step or step category is missing are not listed. A copied line shows
// no price and no amount (NULL) until it is edited or repriced.
ResultSet GetGoodsGxList(const QString& spno);
// The routes of every product in use, for export: the same columns and spname, ordered by the
// product's category, spno, gxno.
ResultSet GetAllGoodsGxList();
// Appends the steps not yet in the route with sl 1, the step's price (0 for an unknown step), je
// equal to that price and pxh numbered 10, 20, … in the order given, the first at the next ten
// above the route's largest pxh; steps already there are skipped. Returns how many were added.
// "对象不存在" when the product is unknown.
int AddGoodsGx(const QString& spno, const QStringList& gxnos);
// Writes sl, price, pxh and je = sl × price rounded to 2 decimals; "对象不存在" for no such line.
// Refused as the line dialog refuses (RouteLineProblem): a quantity of 0, a negative quantity or
// price.
void UpdateGoodsGx(const QString& spno, const QString& gxno, int pxh, double price, double sl);
void DeleteGoodsGx(const QString& spno, const QString& gxno);
// Takes each line's price from its step (0 when the step is gone) and recomputes je; sl and pxh
// stay. Returns the number of lines repriced; "对象不存在" when the product is unknown.
int RepriceGoodsGx(const QString& spno);
// Copies sl and pxh of the source's lines to the destination, which must have none; price and je
// stay NULL. An empty or the same product is refused as the copy dialog refuses it
// (RouteCopyProblem). Returns the number of lines copied.
int CopyGoodsGx(const QString& spnoSrc, const QString& spnoDest);
// For each line whose product and step exist: adds it when the route lacks it. Returns the lines
// that matched (added or already there); the rest are ignored. A negative quantity refuses the
// whole list ("第n行数量不能为负数"). A failure adds none.
int ImportGoodsGx(const std::vector<TGoodsGxLine>& lines);
