#pragma once

// Dictionary items by item type (the one type in use is "job", job titles).

#include "platform/ResultSet.h"
#include "store/CatalogueRecords.h"

#include <QString>

inline constexpr const char* kItemTypeJob = "job";

// The item types the office keeps, with their captions, in the order they are offered.
struct ItemType {
    const char* title;
    const char* code;
};
inline constexpr ItemType kItemTypes[] = {{"职务", kItemTypeJob}};

// The caption of a stored item type ("职务" for job); the type itself when it has none.
QString ItemTypeTitle(const QString& itemtype);

// itemtype, itemno, itemname of one type, ordered by code.
ResultSet GetItemList(const QString& itemtype);
// "编码不能为空", "名称不能为空" (ItemProblem); "编码已存在" when the type already has the code.
void AddItem(const TItem& item);
// Finds the item by itemtype and the old code itemno2 (itemno when itemno2 is empty) and writes
// itemno and itemname: "对象不存在" when it is gone, "编码已存在！" when the new code belongs to
// another item of the type; the same entry checks as adding.
void UpdateItem(const TItem& item);
// "对象不存在" when there is no such item.
void DeleteItem(const QString& itemtype, const QString& itemno);
bool ItemExists(const QString& itemtype, const QString& itemno);
