#pragma once

// Wage items (the user-defined columns of the monthly wage sheet) and the formulas that compute
// them. Every change runs in one transaction and writes one log row.

#include "platform/ResultSet.h"
#include "store/WageRecords.h"

#include <QList>
#include <QString>

// Columns xmcode, xmname, ftype, ftypename ("数值型" or "文本型"), fsize, xh; ordered by xh.
ResultSet GetGzxmList();

// The code the next item gets: "f" and one more than the number of the last column of gzdata,
// at least two digits (f01 when there is no item column yet, f99 gives f100). The column of a
// deleted item stays, so its code is never handed out again.
QString NewGzxmCode();

// Adds the item and its gzdata column (a floating-point column with default 0, or a text column
// of width fsize) as one unit, and returns the code. The code is drawn inside the transaction; a
// code given in the record must be that one. Refuses an empty name ("项目名称不能为空"), a type
// other than 0 or 1, and a text item whose width is not 1 to 255.
QString AddGzxm(const TGzxm& item);

// Changes name, width and order of the item ("对象不存在" when there is none). The type cannot
// change: the column keeps the type it was created with.
void UpdateGzxm(const TGzxm& item);

// Deletes the item; its column and the values in it stay. Refused while a formula computes the
// item or names it.
void DeleteGzxm(const QString& xmcode);

// Columns xh, xmcode, xmname, gs, gsdesc, con, condesc; ordered by xh. Only formulas whose item
// exists.
ResultSet GetGzgsList();

struct GzItemName {
    QString code;
    QString name;
};

// The readable form of a formula or condition stored beside it (gsdesc, condesc): every name that
// is an item code becomes the item's name, JJe becomes "计件金额" and SJe "计时金额"; everything
// else stays. Whole names only, in one pass, so f10 never eats into f100 and a name that happens to
// contain a code is not rewritten again.
QString GzgsDescription(const QString& text, const QList<GzItemName>& items);

// The checks AddGzgs and UpdateGzgs make, for a dialog that wants to refuse early: an item must be
// chosen ("请选择项目") and exist, the formula must not be empty ("公式不能为空"), and formula and
// condition must be valid ("公式有误：…", "条件有误：…", see GzExpressionProblem).
void CheckGzgs(const TGzgs& formula);

// Adds a formula and returns its xh, assigned by the database.
int AddGzgs(const TGzgs& formula);
// Rewrites the formula with the record's xh ("对象不存在" when there is none).
void UpdateGzgs(const TGzgs& formula);
void DeleteGzgs(int xh);
