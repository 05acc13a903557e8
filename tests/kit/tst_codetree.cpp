// Category trees built from coded rows, and the code scheme a form loads for them.
#include "../services/CatalogueFixtures.h"
#include "MessageRecorder.h"
#include "TestDb.h"

#include "kit/CodeTree.h"
#include "platform/Database.h"
#include "services/Departs.h"

#include <QTreeWidget>
#include <QtTest>

using namespace fixtures;

namespace {

// The scheme LoadCodeSteps is expected to return for GOODSTYPE in the test database; under it
// BuildCodeTree nests 01, 0102 and 010201 as three levels and drops the three-character code 010.
const CodeSteps k222{3, 2, 2, 2, 0, 0, 0};
// A second non-empty scheme, used to prove that a failed load leaves the caller's steps exactly as
// they were.
const CodeSteps k13{2, 1, 3, 0, 0, 0, 0};

// Builds a result set whose two columns are named bmno and bmname, the names the tree tests pass
// as code and name fields; no column types are set, since the tree reads only the values.
ResultSet codedRows(const QList<QPair<QString, QString>>& rows)
{
    ResultSet rs;
    rs.columns = {QStringLiteral("bmno"), QStringLiteral("bmname")};
    for (const auto& [code, name] : rows)
        rs.rows.push_back({code, name});
    return rs;
}

// The tree as text, one line per node in display order, indented by depth.
QStringList outline(QTreeWidget& tree)
{
    QStringList lines;
    // A std::function rather than a bare lambda so the walk can call itself; each level adds two
    // spaces, so a top-level item is indented by two and its child by four.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i), 0);
    return lines;
}

} // namespace

class TestCodeTree : public QObject {
    Q_OBJECT
private slots:
    void loadCodeStepsKeepsStepsOnFailure();
    void treeLeavesOutOrphansAndTheirDescendants();
    void treeParentsMatchWithoutLetterCase();
    void treeFromTheDepartmentService();
    void treeLoadFailureIsShownAndKeepsTheRoot();
    void treeWithMissingColumnThrows();
};

void TestCodeTree::loadCodeStepsKeepsStepsOnFailure()
{
    TestDb db;
    MessageRecorder messages;
    // Starts all zero so the first comparison shows the GOODSTYPE scheme was written in; an
    // unknown kind then resets the steps to zero without showing any box.
    CodeSteps steps{};
    LoadCodeSteps(QStringLiteral("GOODSTYPE"), steps);
    QCOMPARE(steps, k222);
    LoadCodeSteps(QStringLiteral("NOSUCH"), steps);
    QCOMPARE(steps, CodeSteps{});
    QCOMPARE(messages.count(), 0);

    // Preset to k13 so that, once the codes table is dropped and the read fails, the comparison
    // proves nothing was written into steps.
    steps = k13;
    Db::Exec(QStringLiteral("drop table codes"));
    LoadCodeSteps(QStringLiteral("GOODSTYPE"), steps);
    QCOMPARE(steps, k13);
    QCOMPARE(messages.count(), 1);
    // One error box: a fixed title, and a text that starts with the same words in brackets and
    // carries the database message naming the codes table.
    QCOMPARE(messages.last().title, QStringLiteral("出现错误"));
    QVERIFY(messages.last().text.startsWith(QStringLiteral("出现错误(")));
    QVERIFY(messages.last().text.contains(QLatin1String("codes")));
}

void TestCodeTree::treeLeavesOutOrphansAndTheirDescendants()
{
    QTreeWidget tree;
    // 010 fits no level, and 0301 has no 03 above it, so both it and its child 030101 are left out
    // while 04 becomes a second top-level node.
    const ResultSet rows = codedRows({{"01", "总厂"}, {"0102", "裁剪"}, {"010201", "一组"}, {"010", "坏码"},
                                      {"0301", "孤儿"}, {"030101", "孤儿之子"}, {"04", "包装"}});
    BuildCodeTree(&tree, QStringLiteral("部门"), rows, QStringLiteral("bmno"), QStringLiteral("bmname"), k222);

    QCOMPARE(outline(tree), (QStringList{"部门", "  [01]总厂", "    [0102]裁剪", "      [010201]一组", "  [04]包装"}));
    QTreeWidgetItem* root = tree.topLevelItem(0);
    // The root carries the title only; its code is null, which is why an empty code finds it at
    // index 0 below.
    QVERIFY(root->data(0, kCodeRole).isNull());
    QCOMPARE(tree.currentItem(), root);
    QVERIFY(root->isSelected());
    QVERIFY(root->isExpanded());
    QVERIFY(!root->child(0)->isExpanded());   // one level only

    // Indexes count nodes in display order from the root at 0, so 010201 is 3 (root, 01, 0102,
    // 010201) and 04 is 4; a left-out code gives -1.
    QCOMPARE(FindTreeNodeByCode(&tree, QStringLiteral("010201")), 3);
    QCOMPARE(FindTreeNodeByCode(&tree, QStringLiteral("04")), 4);
    QCOMPARE(FindTreeNodeByCode(&tree, QStringLiteral("0301")), -1);
    QCOMPARE(FindTreeNodeByCode(&tree, QString()), 0);   // the root's code reads as empty
    QTreeWidgetItem* node = TreeNodeAt(&tree, FindTreeNodeByCode(&tree, QStringLiteral("0102")));
    QCOMPARE(node->data(0, kCodeRole).toString(), QStringLiteral("0102"));
    QCOMPARE(node->data(0, kNameRole).toString(), QStringLiteral("裁剪"));
    // With five nodes the valid indexes are 0 to 4, so 5 and -1 both give nullptr.
    QCOMPARE(TreeNodeAt(&tree, 5), nullptr);
    QCOMPARE(TreeNodeAt(&tree, -1), nullptr);

    // Rebuilding replaces the nodes.
    BuildCodeTree(&tree, QStringLiteral("全部部门"), codedRows({{"02", "仓库"}}), QStringLiteral("bmno"),
                  QStringLiteral("bmname"), k222);
    QCOMPARE(outline(tree), (QStringList{"全部部门", "  [02]仓库"}));
    // No scheme: only the root.
    BuildCodeTree(&tree, QStringLiteral("部门"), rows, QStringLiteral("bmno"), QStringLiteral("bmname"), CodeSteps{});
    // An all-zero scheme places no row at all, leaving only the root.
    QCOMPARE(outline(tree), QStringList{"部门"});
}

void TestCodeTree::treeParentsMatchWithoutLetterCase()
{
    QTreeWidget tree;
    BuildCodeTree(&tree, QStringLiteral("类别"), codedRows({{"0A", "甲"}, {"0a01", "甲一"}}), QStringLiteral("bmno"),
                  QStringLiteral("bmname"), k222);
    // 0a01 hangs under 0A, so a parent is found by its code with letter case ignored, while each
    // node shows its code as stored.
    QCOMPARE(outline(tree), (QStringList{"类别", "  [0A]甲", "    [0a01]甲一"}));
    // Looked up the same way: a code typed in other letter case finds its node.
    QCOMPARE(FindTreeNodeByCode(&tree, QStringLiteral("0a")), 1);
    QCOMPARE(FindTreeNodeByCode(&tree, QStringLiteral("0A01")), 2);
}

void TestCodeTree::treeFromTheDepartmentService()
{
    TestDb db;
    // Added with 02 first; the expected outline still puts 01 and its child ahead of 02.
    for (const auto& [code, name] : QList<QPair<QString, QString>>{{"02", "仓库"}, {"01", "总厂"}, {"0101", "车间"}}) {
        TDepart d;
        d.bmno = code;
        d.bmname = name;
        AddDepart(d);
    }
    CodeSteps steps{};
    LoadCodeSteps(QStringLiteral("DEPART"), steps);
    QTreeWidget tree;
    // LoadCodeTree takes a callable that fetches the rows, so a throw from the fetch reaches
    // LoadCodeTree itself.
    LoadCodeTree(&tree, QStringLiteral("部门"), [] { return GetDepartList(-1); }, QStringLiteral("bmno"),
                 QStringLiteral("bmname"), steps);
    QCOMPARE(outline(tree), (QStringList{"部门", "  [01]总厂", "    [0101]车间", "  [02]仓库"}));
}

void TestCodeTree::treeLoadFailureIsShownAndKeepsTheRoot()
{
    MessageRecorder messages;
    QTreeWidget tree;
    BuildCodeTree(&tree, QStringLiteral("部门"), codedRows({{"01", "总厂"}}), QStringLiteral("bmno"),
                  QStringLiteral("bmname"), k222);
    LoadCodeTree(&tree, QStringLiteral("全部类别"), []() -> ResultSet { throw AppError(QStringLiteral("磁盘已满")); },
                 QStringLiteral("bmno"), QStringLiteral("bmname"), k222);
    // The nodes of the earlier tree are gone and the new title is already in place, even though
    // the fetch threw before any row arrived.
    QCOMPARE(outline(tree), QStringList{"全部类别"});
    QCOMPARE(tree.currentItem(), tree.topLevelItem(0));
    // Updates must be enabled again after the throw, so the widget is not left without repaints.
    QVERIFY(tree.updatesEnabled());
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("出现错误(磁盘已满)"));
}

void TestCodeTree::treeWithMissingColumnThrows()
{
    QTreeWidget tree;
    // The failure text names the field that is absent from the columns; the root was already
    // built, so the tree still shows it afterwards.
    QCOMPARE(failure([&] {
                 BuildCodeTree(&tree, QStringLiteral("部门"), codedRows({{"01", "总厂"}}), QStringLiteral("typeno"),
                               QStringLiteral("bmname"), k222);
             }),
             QStringLiteral("结果集中没有列 typeno"));
    QCOMPARE(outline(tree), QStringList{"部门"});
    QVERIFY(tree.updatesEnabled());
}

QTEST_MAIN(TestCodeTree)
#include "tst_codetree.moc"
