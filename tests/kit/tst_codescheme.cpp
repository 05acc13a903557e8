// Hierarchical codes: levels, parents, validity, captions and the category tree.
#include "../services/CatalogueFixtures.h"
#include "MessageRecorder.h"
#include "TestDb.h"

#include "services/Codes.h"
#include "services/Departs.h"
#include "services/CodeScheme.h"
#include "kit/CodeTree.h"

#include <QTreeWidget>
#include <QtTest>

using namespace fixtures;

// Registers CodeSteps with Qt's metatype system so that QTest::addColumn<CodeSteps> and QFETCH can
// carry a scheme in each data row.
Q_DECLARE_METATYPE(CodeSteps)

namespace {

// The first number is the level count and the rest are widths per level, so this scheme has three
// levels two characters wide: codes are 2, 4 or 6 long, as in "01", "0102" and "010203".
const CodeSteps k222{3, 2, 2, 2, 0, 0, 0};
// Two levels of widths 1 and 3, so valid codes are 1 or 4 long, as in "1" and "1001"; the unused
// widths stay 0.
const CodeSteps k13{2, 1, 3, 0, 0, 0, 0};

// Builds a result set shaped like a department query (bmno, bmname), keeping rows in the order
// given so tests can check how the tree orders them.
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
    // Held in a std::function so the lambda can call itself; it walks in pre-order, parent before
    // children, which is the order FindTreeNodeByCode counts in.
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

// Each slot checks one function of the code scheme or the tree builder; only the slots that touch
// the database make their own TestDb.
class TestCodeScheme : public QObject {
    Q_OBJECT
private slots:
    void levelsParentsAndValidity_data();
    void levelsParentsAndValidity();
    void stepLabel();
    void captions_data();
    void captions();
    void getCodeReadsTheKindsRow();
    void loadCodeStepsKeepsStepsOnFailure();
    void treeLeavesOutOrphansAndTheirDescendants();
    void treeParentsMatchWithoutLetterCase();
    void treeFromTheDepartmentService();
    void treeLoadFailureIsShownAndKeepsTheRoot();
    void treeWithMissingColumnThrows();
};

// A row gives the expected level (0 for an invalid code), whether the code is valid, and the
// parent, which is empty at level 1 and for every invalid code.
void TestCodeScheme::levelsParentsAndValidity_data()
{
    QTest::addColumn<CodeSteps>("steps");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("parent");

    QTest::newRow("3x2 level 1") << k222 << "01" << 1 << true << "";
    QTest::newRow("3x2 level 2") << k222 << "0102" << 2 << true << "01";
    QTest::newRow("3x2 level 3") << k222 << "010203" << 3 << true << "0102";
    // Three characters falls between the level lengths 2 and 4, so the code matches no level.
    QTest::newRow("3x2 odd length") << k222 << "010" << 0 << false << "";
    QTest::newRow("3x2 too short") << k222 << "0" << 0 << false << "";
    QTest::newRow("3x2 too long") << k222 << "01020304" << 0 << false << "";
    QTest::newRow("3x2 empty") << k222 << "" << 0 << false << "";
    QTest::newRow("1,3 level 1") << k13 << "1" << 1 << true << "";
    QTest::newRow("1,3 level 2") << k13 << "1001" << 2 << true << "1";
    QTest::newRow("1,3 between levels") << k13 << "10" << 0 << false << "";
    // Lengths are GBK bytes: a Chinese character counts 2.
    QTest::newRow("chinese level 1") << k222 << "部" << 1 << true << "";
    // "部门" is 4 GBK bytes, the length of level 2; the first 2 bytes, "部", make up the parent.
    QTest::newRow("chinese level 2") << k222 << "部门" << 2 << true << "部";
    // One digit plus two Chinese characters is 1 + 2 + 2 = 5 bytes, which matches neither 1 nor 4.
    QTest::newRow("chinese after digit") << k13 << "0部门" << 0 << false << "";
    // Widths 1 and 2 give a level-2 length of 3 bytes; "0部" is 1 + 2 = 3, and the 1-byte parent is
    // "0".
    QTest::newRow("chinese 1,2 digit first") << CodeSteps{2, 1, 2, 0, 0, 0, 0} << "0部" << 2 << true << "0";
    // A cut through a double-byte character keeps it: the parent is never a shorter real code.
    QTest::newRow("chinese 1,2 cut inside") << CodeSteps{2, 1, 2, 0, 0, 0, 0} << "部0" << 2 << true << "部";
    QTest::newRow("no scheme") << CodeSteps{} << "01" << 0 << false << "";
    // Only six widths exist: a larger level count reads as six.
    QTest::newRow("maxstep 7 six levels") << CodeSteps{7, 1, 1, 1, 1, 1, 1} << "123456" << 6 << true << "12345";
    // Seven digits would need a seventh width, and there is none, so the code is invalid even
    // though maxstep says 7.
    QTest::newRow("maxstep 7 seventh level") << CodeSteps{7, 1, 1, 1, 1, 1, 1} << "1234567" << 0 << false << "";
    // A negative level count gives no levels, so even a code of the right width is rejected.
    QTest::newRow("negative maxstep") << CodeSteps{-1, 2, 2, 0, 0, 0, 0} << "01" << 0 << false << "";
}

void TestCodeScheme::levelsParentsAndValidity()
{
    QFETCH(CodeSteps, steps);
    QFETCH(QString, code);
    QFETCH(int, level);
    QFETCH(bool, valid);
    QFETCH(QString, parent);
    QCOMPARE(CodeLevel(code, steps), level);
    QCOMPARE(IsValidCode(code, steps), valid);
    QCOMPARE(ParentCode(code, steps), parent);
}

void TestCodeScheme::stepLabel()
{
    // Each level prints one star per character of its width followed by a space; an empty scheme
    // prints nothing, and nine levels are cut to the six widths.
    QCOMPARE(CodeStepLabel(k222), QStringLiteral("** ** ** "));
    QCOMPARE(CodeStepLabel(k13), QStringLiteral("* *** "));
    QCOMPARE(CodeStepLabel(CodeSteps{}), QString());
    QCOMPARE(CodeStepLabel(CodeSteps{9, 1, 1, 1, 1, 1, 1}), QStringLiteral("* * * * * * "));
}

// A caption is "[code]name": the code lies between the leading '[' and the first ']', and the name
// is everything after that ']'.
void TestCodeScheme::captions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "[0102]Cutting" << "0102" << "Cutting";
    QTest::newRow("bracket in name") << "[01]a]b" << "01" << "a]b";
    QTest::newRow("chinese") << "[部门]裁剪车间" << "部门" << "裁剪车间";
    QTest::newRow("empty name") << "[01]" << "01" << "";
    QTest::newRow("no brackets") << "Cutting" << "" << "";
    QTest::newRow("no closing bracket") << "[01Cutting" << "" << "";
    // With no opening bracket there is no code, yet the name is still taken after the first ']'.
    QTest::newRow("closing bracket first") << "]a[b" << "" << "a[b";
    QTest::newRow("empty") << "" << "" << "";
}

void TestCodeScheme::captions()
{
    QFETCH(QString, caption);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(CodeOfCaption(caption), code);
    QCOMPARE(NameOfCaption(caption), name);
    // Only rows that parse to a code are rebuilt; "[01]" with an empty name must come back
    // unchanged.
    if (!code.isEmpty())
        QCOMPARE(CodeCaption(code, name), caption);
}

// TestDb seeds the codes table; the DEPART row has three levels whose widths sum to 6, and unknown
// kinds, including one holding quotes, return an empty TCode.
void TestCodeScheme::getCodeReadsTheKindsRow()
{
    TestDb db;
    const TCode depart = GetCode(QStringLiteral("DEPART"));
    QCOMPARE(depart.maxstep, 3);
    QCOMPARE(depart.len1 + depart.len2 + depart.len3, 6);
    QCOMPARE(GetCode(QStringLiteral("NOSUCH")), TCode{});
    QCOMPARE(GetCode(QStringLiteral("DEPART' or '1'='1")), TCode{});

    Db::Exec(QStringLiteral("update codes set maxstep = 2, len1 = 1, len2 = null, len3 = 5 where codeno = 'GXTYPE'"));
    const TCode gx = GetCode(QStringLiteral("gxtype"));   // kinds compare without case like every code
    QCOMPARE(gx.maxstep, 2);
    QCOMPARE(gx.len1, 1);
    // The null len2 set above reads back as 0.
    QCOMPARE(gx.len2, 0);
    QCOMPARE(gx.len3, 5);
    QVERIFY(gx.codeno.isEmpty());   // only the numbers are filled
}

// Loading a missing kind resets the steps without a message; a failing query leaves the caller's
// steps untouched and shows one error box instead.
void TestCodeScheme::loadCodeStepsKeepsStepsOnFailure()
{
    TestDb db;
    MessageRecorder messages;
    CodeSteps steps{};
    LoadCodeSteps(QStringLiteral("GOODSTYPE"), steps);
    QCOMPARE(steps, k222);
    LoadCodeSteps(QStringLiteral("NOSUCH"), steps);
    QCOMPARE(steps, CodeSteps{});
    QCOMPARE(messages.count(), 0);

    steps = k13;
    Db::Exec(QStringLiteral("drop table codes"));
    LoadCodeSteps(QStringLiteral("GOODSTYPE"), steps);
    QCOMPARE(steps, k13);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().title, QStringLiteral("出现错误"));
    QVERIFY(messages.last().text.startsWith(QStringLiteral("出现错误(")));
    QVERIFY(messages.last().text.contains(QLatin1String("codes")));
}

void TestCodeScheme::treeLeavesOutOrphansAndTheirDescendants()
{
    QTreeWidget tree;
    // "010" has an invalid length, and "0301" has no "03" to hang under, so both are dropped;
    // "030101" goes with its missing parent.
    const ResultSet rows = codedRows({{"01", "总厂"}, {"0102", "裁剪"}, {"010201", "一组"}, {"010", "坏码"},
                                      {"0301", "孤儿"}, {"030101", "孤儿之子"}, {"04", "包装"}});
    BuildCodeTree(&tree, QStringLiteral("部门"), rows, QStringLiteral("bmno"), QStringLiteral("bmname"), k222);

    QCOMPARE(outline(tree), (QStringList{"部门", "  [01]总厂", "    [0102]裁剪", "      [010201]一组", "  [04]包装"}));
    QTreeWidgetItem* root = tree.topLevelItem(0);
    // The root holds no code; FindTreeNodeByCode with an empty code still finds it at index 0.
    QVERIFY(root->data(0, kCodeRole).isNull());
    QCOMPARE(tree.currentItem(), root);
    QVERIFY(root->isSelected());
    QVERIFY(root->isExpanded());
    QVERIFY(!root->child(0)->isExpanded());   // one level only

    // Indexes count nodes in pre-order from the root at 0: 01 is 1, 0102 is 2, 010201 is 3 and 04
    // is 4.
    QCOMPARE(FindTreeNodeByCode(&tree, QStringLiteral("010201")), 3);
    QCOMPARE(FindTreeNodeByCode(&tree, QStringLiteral("04")), 4);
    QCOMPARE(FindTreeNodeByCode(&tree, QStringLiteral("0301")), -1);
    QCOMPARE(FindTreeNodeByCode(&tree, QString()), 0);   // the root's code reads as empty
    QTreeWidgetItem* node = TreeNodeAt(&tree, FindTreeNodeByCode(&tree, QStringLiteral("0102")));
    QCOMPARE(node->data(0, kCodeRole).toString(), QStringLiteral("0102"));
    QCOMPARE(node->data(0, kNameRole).toString(), QStringLiteral("裁剪"));
    // There are five nodes, 0 to 4, so index 5 and negative indexes both give nullptr.
    QCOMPARE(TreeNodeAt(&tree, 5), nullptr);
    QCOMPARE(TreeNodeAt(&tree, -1), nullptr);

    // Rebuilding replaces the nodes.
    BuildCodeTree(&tree, QStringLiteral("全部部门"), codedRows({{"02", "仓库"}}), QStringLiteral("bmno"),
                  QStringLiteral("bmname"), k222);
    QCOMPARE(outline(tree), (QStringList{"全部部门", "  [02]仓库"}));
    // No scheme: only the root.
    BuildCodeTree(&tree, QStringLiteral("部门"), rows, QStringLiteral("bmno"), QStringLiteral("bmname"), CodeSteps{});
    QCOMPARE(outline(tree), QStringList{"部门"});
}

// While building, "0a01" finds its parent "0A" without regard to case, but a later lookup by code
// still needs the exact case.
void TestCodeScheme::treeParentsMatchWithoutLetterCase()
{
    QTreeWidget tree;
    BuildCodeTree(&tree, QStringLiteral("类别"), codedRows({{"0A", "甲"}, {"0a01", "甲一"}}), QStringLiteral("bmno"),
                  QStringLiteral("bmname"), k222);
    QCOMPARE(outline(tree), (QStringList{"类别", "  [0A]甲", "    [0a01]甲一"}));
    QCOMPARE(FindTreeNodeByCode(&tree, QStringLiteral("0a")), -1);   // the lookup itself is exact
}

void TestCodeScheme::treeFromTheDepartmentService()
{
    TestDb db;
    // "02" is added before "01", yet the outline below lists 01 and its child first.
    for (const auto& [code, name] : QList<QPair<QString, QString>>{{"02", "仓库"}, {"01", "总厂"}, {"0101", "车间"}}) {
        TDepart d;
        d.bmno = code;
        d.bmname = name;
        AddDepart(d);
    }
    CodeSteps steps{};
    LoadCodeSteps(QStringLiteral("DEPART"), steps);
    QTreeWidget tree;
    LoadCodeTree(&tree, QStringLiteral("部门"), [] { return GetDepartList(-1); }, QStringLiteral("bmno"),
                 QStringLiteral("bmname"), steps);
    QCOMPARE(outline(tree), (QStringList{"部门", "  [01]总厂", "    [0101]车间", "  [02]仓库"}));
}

// When the row loader throws, the old nodes are gone and only the new root is left, made current;
// updates are enabled again, and the error text appears once inside "出现错误(...)".
void TestCodeScheme::treeLoadFailureIsShownAndKeepsTheRoot()
{
    MessageRecorder messages;
    QTreeWidget tree;
    BuildCodeTree(&tree, QStringLiteral("部门"), codedRows({{"01", "总厂"}}), QStringLiteral("bmno"),
                  QStringLiteral("bmname"), k222);
    LoadCodeTree(&tree, QStringLiteral("全部类别"), []() -> ResultSet { throw AppError(QStringLiteral("磁盘已满")); },
                 QStringLiteral("bmno"), QStringLiteral("bmname"), k222);
    QCOMPARE(outline(tree), QStringList{"全部类别"});
    QCOMPARE(tree.currentItem(), tree.topLevelItem(0));
    QVERIFY(tree.updatesEnabled());
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("出现错误(磁盘已满)"));
}

void TestCodeScheme::treeWithMissingColumnThrows()
{
    QTreeWidget tree;
    QCOMPARE(failure([&] {
                 // "typeno" is not a column of these rows, so building fails with the missing
                 // column's name, leaving the tree with just its root and updates enabled.
                 BuildCodeTree(&tree, QStringLiteral("部门"), codedRows({{"01", "总厂"}}), QStringLiteral("typeno"),
                               QStringLiteral("bmname"), k222);
             }),
             QStringLiteral("结果集中没有列 typeno"));
    QCOMPARE(outline(tree), QStringList{"部门"});
    QVERIFY(tree.updatesEnabled());
}

QTEST_MAIN(TestCodeScheme)
#include "tst_codescheme.moc"
