#pragma once

// The one shape shared by the three category tables (departments, goods categories, step
// categories): code, name, parent code, level and stop flag. The public services of each family
// wrap these with their own record type.
//
// The tree rules live here, so every caller gets them: a code must fit the kind's code scheme, its
// parent must exist and hold no members, and a category with sub-categories or members cannot be
// deleted. Level and parent are derived from the code; what a caller puts in pno and xlevel is
// ignored. Every refusal is a Refusal and leaves the table as it was; the checks read inside the
// write transaction.

#include "platform/ResultSet.h"
#include "store/ChangeNotifier.h"

#include <QString>

struct CategoryKind {
    const char* table;          // depart, goodstype, jjgxtype
    const char* codeColumn;     // bmno, typeno, typeno
    const char* nameColumn;     // bmname, typename, typename
    const char* memberTable;    // the catalogue whose rows belong to a category
    const char* memberColumn;
    const char* codeno;         // the code scheme: DEPART, GOODSTYPE, GXTYPE
    int menuId;                 // the menu entry of the tree editor, whose right a change needs
    QString title;              // for the log: 部门, 产品类别, 工序类别
    QString parentHasMembers;   // refusal of a code below a category that holds members
    QString hasMembers;         // refusal of a delete while members refer to the category
    RecordKind recordKind;      // what a change announces
};

struct CategoryRow {
    QString code;
    QString name;
    QString pno;
    int xlevel = 0;
    int tstate = 0;
};

// All rows ordered by code, or (tstate >= 0) those whose stop flag, NULL read as 0, equals it.
ResultSet ListCategories(const CategoryKind& kind, int tstate);
// Code, name and stop flag of one row; all empty when there is none.
CategoryRow GetCategory(const CategoryKind& kind, const QString& code);
// Refuses, in this order: "编码不能为空", "名称不能为空", "编码已存在，不能重复", "编码不符合规则",
// "上级编码不存在", and the kind's parentHasMembers.
void AddCategory(const CategoryKind& kind, const CategoryRow& row);
// Name and stop flag only: a category's code, parent and level never change. The same checks as
// adding except the taken code, so a parent that received members meanwhile refuses the change;
// "对象不存在" when the code is unknown.
void UpdateCategory(const CategoryKind& kind, const CategoryRow& row);
// Why the category may not be deleted, in the order the delete checks it: "包含下级编码，不允许删除"
// while longer codes start with this one, the kind's hasMembers while members refer to it; empty
// when it may (or is unknown). Read before asking the user, so a refusal comes before the question.
QString CategoryDeleteRefusal(const CategoryKind& kind, const QString& code);
// Refused as CategoryDeleteRefusal says, asked again inside the write transaction; "对象不存在"
// when the code is unknown.
void DeleteCategory(const CategoryKind& kind, const QString& code);
