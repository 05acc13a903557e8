#pragma once

// The entry rules of the catalogue records, each in one place: an entry dialog asks them before it
// saves, an import asks them for every row, and the service asks them again inside its write
// transaction, so a record is refused in the same words whichever way it comes in.

#include "store/CatalogueRecords.h"

#include <QString>

// One broken rule: the text the user reads and the record's field to correct.
struct EntryProblem {
    QString text;    // empty: no problem
    QString field;   // psno, psname, bmno, age …
    explicit operator bool() const { return !text.isEmpty(); }
};
// Throws the problem as a Refusal; nothing when there is none.
void RequireNoProblem(const EntryProblem& problem);

// The catalogue records whose code is typed: employees, goods, steps.
enum class CatalogueKind { Person, Goods, Gx };

// The refusal of a new code for a record that is in use; the dialog then puts the old code back.
inline constexpr const char* kCodeInUseText = "正在使用，不允许修改编码！";

// Blanks around the typed texts go, as the dialogs drop them; the old code that locates the stored
// record stays as given.
void TrimPerson(TPerson& person);
void TrimGoods(TGood& goods);
void TrimGx(TGx& gx);
void TrimItem(TItem& item);

// Required fields in the order of the dialog's fields, then the numbers: "编码不能为空",
// "姓名不能为空", "部门不能为空", "计时单价不能为负数", "年龄不能为负数", then the ID card
// (IdCardProblem) and "银行账号只能由数字组成".
EntryProblem PersonProblem(const TPerson& person);
// The numbers alone, as an import asks them of each row it reads: "计时单价不能为负数", "年龄不能为负数".
EntryProblem PersonValueProblem(const TPerson& person);
// "编码不能为空", "名称不能为空", "类别不能为空".
EntryProblem GoodsProblem(const TGood& goods);
// "编码不能为空", "名称不能为空", "所属类别不能为空", "工序单价不能为负数".
EntryProblem GxProblem(const TGx& gx);
// The numbers alone: "工序单价不能为负数".
EntryProblem GxValueProblem(const TGx& gx);
// A department, goods category or step category: "编码不能为空", "名称不能为空". Where it sits in
// the tree is the category services' own check.
EntryProblem CategoryProblem(const QString& code, const QString& name);
// "编码不能为空", "名称不能为空".
EntryProblem ItemProblem(const TItem& item);
// A route line as the line dialog changes it: "数量不能为0", "数量不能为负数", "单价不能为负数".
EntryProblem RouteLineProblem(double sl, double price);
// A route line as an import adds it: a quantity of 0 stands for 1, below 0 is "数量不能为负数".
EntryProblem ImportedRouteLineProblem(double sl);
// A route copied from one product to another: "产品不能为空", "产品不能相同" (letter case aside).
EntryProblem RouteCopyProblem(const QString& spnoSrc, const QString& spnoDest);
// A step worker's share: "分配系数不能为负数", "固定单价不能为负数".
EntryProblem StepWorkerProblem(double xs, double xje);
// A sort number is whole: fractions round half away from zero (2.5 is 3, -2.5 is -3).
int RouteSortNumber(double pxh);

// Reads the database. Adding (adding true): the code must be free ("员工编码已存在，不能重复",
// "产品编码已存在，不能重复", "工序编码已存在，不能重复"). Changing the record stored under oldCode: a
// code other than oldCode in more than letter case must be free, and the code of a record in use may
// not change at all, letter case included (kCodeInUseText).
EntryProblem CodeProblem(CatalogueKind kind, const QString& code, const QString& oldCode, bool adding);
// Why the record may not be deleted ("员工正在使用，不能删除", "产品正在使用，不能删除",
// "工序正在使用，不能删除"); empty when it may. Reads the database.
QString DeleteRefusal(CatalogueKind kind, const QString& code);

// An ID card number: empty, or 18 characters, the first 17 digits and the last the check character
// of the national standard's weights (0–9 or X): "身份证号应为18位", "身份证号前17位应为数字",
// "身份证号校验位不正确".
EntryProblem IdCardProblem(const QString& sfz);
// The check character of the first 17 digits.
QChar IdCardCheckChar(const QString& first17);
