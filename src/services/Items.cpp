/*
 * Keeps the dictionary items of each item type: it lists them, tests codes, and adds, changes and
 * deletes them. Each write first checks the item right and, when adding or changing, trims the
 * entry. Then, inside one transaction, it validates, notes the row for the change history, writes,
 * records the history and the operation log, and commits. The change is announced only after the
 * commit. A change finds the row by its old code, so renaming a code and editing the name share
 * one update statement.
 */
#include "services/Items.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Transaction.h"
#include "services/CatalogueRules.h"
#include "services/RowChecks.h"
#include "services/Rights.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/OperationLog.h"

QString ItemTypeTitle(const QString& itemtype)
{
    // A linear search of kItemTypes; an unknown type falls back to its own text, so the history
    // caption is never empty.
    for (const ItemType& t : kItemTypes)
        if (itemtype == QLatin1String(t.code))
            return QString::fromUtf8(t.title);
    return itemtype;
}

ResultSet GetItemList(const QString& itemtype)
{
    Query q(QStringLiteral("select itemtype, itemno, itemname from item where itemtype = :itemtype order by itemno"));
    q.bind(QStringLiteral(":itemtype"), itemtype);
    return FetchAll(q);
}

bool ItemExists(const QString& itemtype, const QString& itemno)
{
    Query q(QStringLiteral("select 1 from item where itemtype = :itemtype and itemno = :itemno"));
    q.bind(QStringLiteral(":itemtype"), itemtype).bind(QStringLiteral(":itemno"), itemno);
    return AnyRow(q);
}

void AddItem(const TItem& entry)
{
    RequireRight(kMenuItem);
    TItem item = entry;
    // Trimming comes before the checks and the existence query, so " A01" and "A01" count as the
    // same code.
    TrimItem(item);
    // The checks, the existence test, the write, the history and the log all run before commit(),
    // so an exception from any of them leaves the transaction uncommitted.
    Transaction tx;
    RequireNoProblem(ItemProblem(item));
    if (ItemExists(item.itemtype, item.itemno))
        throw AppError(QStringLiteral("编码已存在"));
    // The watch is built on the row's key before the insert, and record() is called after it, so
    // the history is taken around the write.
    History::RowWatch history(History::Kind::Item, QStringLiteral("item"), {{QStringLiteral("itemtype"), item.itemtype}, {QStringLiteral("itemno"), item.itemno}});
    Query q(QStringLiteral("insert into item (itemtype, itemno, itemname) values (:itemtype, :itemno, :itemname)"));
    q.bind(QStringLiteral(":itemtype"), item.itemtype)
        .bind(QStringLiteral(":itemno"), item.itemno)
        .bind(QStringLiteral(":itemname"), item.itemname)
        .exec();
    history.record(item.itemno, ItemTypeTitle(item.itemtype) + QLatin1Char(' ') + item.itemname);
    WriteLog(QStringLiteral("新增字典项 ") + item.itemno + QLatin1Char(' ') + item.itemname);
    tx.commit();
    // This comes after commit(), so a change is announced only once it is stored.
    AnnounceChange(RecordKind::Items, item.itemno);
}

void UpdateItem(const TItem& entry)
{
    RequireRight(kMenuItem);
    TItem item = entry;
    TrimItem(item);
    // With itemno2 "A01" and itemno "B02" the row A01 is renamed to B02; with itemno2 empty the
    // row keeps its code and only its name changes.
    const QString oldCode = item.itemno2.isEmpty() ? item.itemno : item.itemno2;
    Transaction tx;
    RequireNoProblem(ItemProblem(item));
    if (!ItemExists(item.itemtype, oldCode))
        throw AppError(QStringLiteral("对象不存在"));
    // The new code is looked up only when it differs from the old one; otherwise an unchanged code
    // would be found on the item itself and refused.
    if (IsOtherCode(oldCode, item.itemno) && ItemExists(item.itemtype, item.itemno))
        throw Refusal(QStringLiteral("编码已存在！"));
    // The row is watched under its old key, and record() is given the new key because the update
    // may have moved it.
    History::RowWatch history(History::Kind::Item, QStringLiteral("item"), {{QStringLiteral("itemtype"), item.itemtype}, {QStringLiteral("itemno"), oldCode}});
    Query q(QStringLiteral("update item set itemno = :itemno, itemname = :itemname "
                           "where itemtype = :itemtype and itemno = :old"));
    q.bind(QStringLiteral(":itemno"), item.itemno)
        .bind(QStringLiteral(":itemname"), item.itemname)
        .bind(QStringLiteral(":itemtype"), item.itemtype)
        .bind(QStringLiteral(":old"), oldCode)
        .exec();
    history.record(item.itemno, ItemTypeTitle(item.itemtype) + QLatin1Char(' ') + item.itemname,
                   {{QStringLiteral("itemtype"), item.itemtype}, {QStringLiteral("itemno"), item.itemno}});
    WriteLog(QStringLiteral("修改字典项 ") + CodeChangeText(oldCode, item.itemno));
    tx.commit();
    // Both codes are announced, so anything showing either the old or the new code is told.
    AnnounceChange(RecordKind::Items, QVariantList{oldCode, item.itemno});
}

void DeleteItem(const QString& itemtype, const QString& itemno)
{
    RequireRight(kMenuItem);
    Transaction tx;
    History::RowWatch history(History::Kind::Item, QStringLiteral("item"), {{QStringLiteral("itemtype"), itemtype}, {QStringLiteral("itemno"), itemno}});
    Query q(QStringLiteral("delete from item where itemtype = :itemtype and itemno = :itemno"));
    q.bind(QStringLiteral(":itemtype"), itemtype).bind(QStringLiteral(":itemno"), itemno).exec();
    // A delete that touches no row throws before any history or log is written.
    RequireRowTouched(q);
    // The name comes from the watched before-image, because the row no longer exists.
    history.record(itemno, ItemTypeTitle(itemtype) + QLatin1Char(' ') + history.before().value(QStringLiteral("itemname")).toString());
    WriteLog(QStringLiteral("删除字典项 ") + itemno);
    tx.commit();
    AnnounceChange(RecordKind::Items, itemno);
}
