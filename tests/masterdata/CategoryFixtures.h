#pragma once

// The three category kinds as the form tests see them, and rows put straight into their tables.

#include "platform/Database.h"
#include "platform/ResultSet.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

namespace fixtures {

struct CategoryTable {
    QString editor;          // registered class of the tree editor
    QString table;
    QString codeColumn;
    QString nameColumn;
    QString memberInsert;    // one member row in the category :code
    QString memberNoun;      // 职员, 产品, 工序 as the refusals name them
    QString deleteRefusal;   // refusal of deleting a category that holds members
};

inline const QMap<QString, CategoryTable>& categoryTables()
{
    static const QMap<QString, CategoryTable> tables{
        {QStringLiteral("depart"),
         {QStringLiteral("TfrmDepart"), QStringLiteral("depart"), QStringLiteral("bmno"), QStringLiteral("bmname"),
          QStringLiteral("insert into person (psno, psname, bmno) values ('P01', '张三', :code)"),
          QStringLiteral("职员"), QStringLiteral("包含职员，不允许删除")}},
        {QStringLiteral("goodstype"),
         {QStringLiteral("TfrmGoodsType"), QStringLiteral("goodstype"), QStringLiteral("typeno"),
          QStringLiteral("typename"), QStringLiteral("insert into goods (spno, spname, typeno) values ('G01', '衬衫', :code)"),
          QStringLiteral("产品"), QStringLiteral("包含产品，不允许删除")}},
        {QStringLiteral("gxtype"),
         {QStringLiteral("TfrmGxType"), QStringLiteral("jjgxtype"), QStringLiteral("typeno"), QStringLiteral("typename"),
          QStringLiteral("insert into jjgx (gxno, gxname, typeno) values ('X01', '锁边', :code)"),
          QStringLiteral("工序"), QStringLiteral("包含商品，不允许删除")}},
    };
    return tables;
}

// A category row with the parent and level of the delivered scheme (three levels of two).
inline void putCategory(const CategoryTable& t, const QString& code, const QString& name, int tstate = 0)
{
    Query q(QStringLiteral("insert into %1 (%2, %3, pno, xlevel, tstate) values (:code, :name, :pno, :xlevel, :tstate)")
                .arg(t.table, t.codeColumn, t.nameColumn));
    q.bind(QStringLiteral(":code"), code)
        .bind(QStringLiteral(":name"), name)
        .bind(QStringLiteral(":pno"), code.left(code.size() - 2))
        .bind(QStringLiteral(":xlevel"), int(code.size() / 2))
        .bind(QStringLiteral(":tstate"), tstate)
        .exec();
}

inline void putMember(const CategoryTable& t, const QString& code)
{
    Query(t.memberInsert).bind(QStringLiteral(":code"), code).exec();
}

// "code|name|pno|xlevel|tstate" of a stored category; empty when there is none.
inline QString storedCategory(const CategoryTable& t, const QString& code)
{
    Query q(QStringLiteral("select %1, %2, coalesce(pno, ''), xlevel, tstate from %3 where %1 = :code")
                .arg(t.codeColumn, t.nameColumn, t.table));
    q.bind(QStringLiteral(":code"), code).exec();
    if (!q.next())
        return QString();
    QStringList parts;
    for (int i = 0; i < 5; ++i)
        parts << q.value(i).toString();
    return parts.join(QLatin1Char('|'));
}

inline QStringList storedCodes(const CategoryTable& t)
{
    Query q(QStringLiteral("select %1 from %2 order by %1").arg(t.codeColumn, t.table));
    q.exec();
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

// The tree as text, one line per node in display order, indented by depth.
inline QStringList outline(const QTreeWidget* tree)
{
    QStringList lines;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return lines;
}

} // namespace fixtures
