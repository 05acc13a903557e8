// The category pickers: what they show, and that only a leaf (or nothing at all) is chosen.
#include "CategoryFixtures.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "kit/CodeTree.h"
#include "masterdata/SelDepart.h"
#include "masterdata/SelGoodsType.h"
#include "masterdata/SelGxType.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace fixtures;

namespace {

std::unique_ptr<TTreePicker> makePicker(const QString& kind)
{
    // Any kind other than depart or goodstype gets the step-category picker.
    if (kind == QLatin1String("depart"))
        return std::make_unique<TfrmSelDepart>();
    if (kind == QLatin1String("goodstype"))
        return std::make_unique<TfrmSelGoodsType>();
    return std::make_unique<TfrmSelGxType>();
}

// Both helpers look children up by object name.
QTreeWidget* tree(QWidget* picker) { return picker->findChild<QTreeWidget*>(QStringLiteral("tv")); }
QPushButton* button(QWidget* picker, const char* name)
{
    return picker->findChild<QPushButton*>(QString::fromLatin1(name));
}

QString currentCaption(QWidget* picker)
{
    const QTreeWidgetItem* node = tree(picker)->currentItem();
    // Empty when no node is current.
    return node ? node->text(0) : QString();
}

} // namespace

class TestTreePicker : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheCategoriesInUse_data();
    void showsTheCategoriesInUse();
    void onlyALeafIsChosen();
    void enterAndDoubleClickChoose();
    void emptyCatalogueChoosesNothing();
    void opensOnTheCurrentCategory_data();
    void opensOnTheCurrentCategory();

private:
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<MessageRecorder> boxes_;
};

// A fresh database and message recorder for every test and data row.
void TestTreePicker::init()
{
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
}

void TestTreePicker::cleanup()
{
    boxes_.reset();
    db_.reset();
}

void TestTreePicker::showsTheCategoriesInUse_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("root");
    // Each row gives the window title, the group box title and the root node's caption.
    QTest::newRow("departments") << "depart" << "请选择部门" << "部门列表" << "全部部门";
    QTest::newRow("goods categories") << "goodstype" << "请选择产品类别" << "类别列表" << "全部类别";
    QTest::newRow("step categories") << "gxtype" << "请选择工序类别" << "类别列表" << "全部类别";
}

void TestTreePicker::showsTheCategoriesInUse()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, group);
    QFETCH(QString, root);
    const CategoryTable& t = categoryTables()[kind];
    putCategory(t, QStringLiteral("01"), QStringLiteral("总厂"));
    putCategory(t, QStringLiteral("0101"), QStringLiteral("车间"));
    putCategory(t, QStringLiteral("02"), QStringLiteral("停用的"), 1);
    putCategory(t, QStringLiteral("0201"), QStringLiteral("停用之下"));     // in use, below a stopped one
    putCategory(t, QStringLiteral("0301"), QStringLiteral("无上级"));       // its parent 03 is missing
    putCategory(t, QStringLiteral("030101"), QStringLiteral("无上级之下"));
    putCategory(t, QStringLiteral("04"), QStringLiteral("包装"));

    auto picker = makePicker(kind);
    picker->show();
    QCOMPARE(picker->windowTitle(), caption);
    QCOMPARE(picker->findChild<QGroupBox*>()->title(), group);
    QCOMPARE(button(picker.get(), "btnOk")->text(), QStringLiteral("选中(Enter)"));
    // As the default button, OK is pressed by Enter in the dialog.
    QVERIFY(button(picker.get(), "btnOk")->isDefault());
    QCOMPARE(button(picker.get(), "btnCancel")->text(), QStringLiteral("取消(Esc)"));
    // Left out: stopped 02, its child 0201 in use, 0301 whose parent 03 is missing, and 030101
    // below it; 01, 0101 and 04 remain.
    QCOMPARE(outline(tree(picker.get())), (QStringList{root, "  [01]总厂", "    [0101]车间", "  [04]包装"}));
    // The first category is selected, the root expanded one level.
    QCOMPARE(currentCaption(picker.get()), QStringLiteral("[01]总厂"));
    QVERIFY(tree(picker.get())->topLevelItem(0)->isExpanded());
    QVERIFY(!tree(picker.get())->topLevelItem(0)->child(0)->isExpanded());
    // The rows left out stay in the table.
    QCOMPARE(storedCodes(t).size(), 7);
    QCOMPARE(boxes_->count(), 0);
}

void TestTreePicker::onlyALeafIsChosen()
{
    const CategoryTable& t = categoryTables()[QStringLiteral("goodstype")];
    putCategory(t, QStringLiteral("01"), QStringLiteral("服装"));
    putCategory(t, QStringLiteral("0101"), QStringLiteral("上衣"));
    putCategory(t, QStringLiteral("010101"), QStringLiteral("衬衫"));
    TfrmSelGoodsType picker;
    picker.show();

    // Each press on a branch steps into it; the press on the leaf chooses.
    button(&picker, "btnOk")->click();
    QCOMPARE(currentCaption(&picker), QStringLiteral("[0101]上衣"));
    QVERIFY(picker.isVisible());
    button(&picker, "btnOk")->click();
    QCOMPARE(currentCaption(&picker), QStringLiteral("[010101]衬衫"));
    QVERIFY(picker.isVisible());
    // 010101 has no children, so this press accepts the dialog.
    button(&picker, "btnOk")->click();
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.SelectedNo(), QStringLiteral("010101"));
    QCOMPARE(picker.SelectedName(), QStringLiteral("衬衫"));
    // The text combines both as "[code]name".
    QCOMPARE(picker.SelectedText(), QStringLiteral("[010101]衬衫"));

    // The root with children is a branch too; no node at all chooses nothing.
    TfrmSelGoodsType again;
    again.show();
    // Selecting the root and pressing OK steps into its first child, 01.
    tree(&again)->setCurrentItem(tree(&again)->topLevelItem(0));
    button(&again, "btnOk")->click();
    QCOMPARE(currentCaption(&again), QStringLiteral("[01]服装"));
    // With no current node, OK neither steps nor accepts.
    tree(&again)->setCurrentItem(nullptr);
    button(&again, "btnOk")->click();
    QVERIFY(again.isVisible());
    QCOMPARE(again.SelectedNo(), QString());
}

void TestTreePicker::enterAndDoubleClickChoose()
{
    const CategoryTable& t = categoryTables()[QStringLiteral("depart")];
    putCategory(t, QStringLiteral("01"), QStringLiteral("总厂"));
    putCategory(t, QStringLiteral("0101"), QStringLiteral("裁剪"));
    putCategory(t, QStringLiteral("0102"), QStringLiteral("缝纫"));

    // As a caller runs it: Enter on the tree steps into 01, a double click on 0102 chooses it.
    TfrmSelDepart picker;
    // exec blocks, so this callback drives the dialog once it is up.
    OnNextModal([](QWidget* dialog) {
        QTreeWidget* tv = tree(dialog);
        // Return on branch 01 steps into its first child 0101, the same as OK.
        QTest::keyClick(tv, Qt::Key_Return);
        QCOMPARE(currentCaption(dialog), QStringLiteral("[0101]裁剪"));
        QTreeWidgetItem* sewing = TreeNodeAt(tv, FindTreeNodeByCode(tv, QStringLiteral("0102")));
        tv->setCurrentItem(sewing);
        // The signal is emitted directly, without synthesized mouse events, and chooses the leaf
        // 0102.
        emit tv->itemDoubleClicked(sewing, 0);
    });
    QCOMPARE(picker.exec(), int(QDialog::Accepted));
    QCOMPARE(picker.SelectedNo(), QStringLiteral("0102"));
    QCOMPARE(picker.SelectedName(), QStringLiteral("缝纫"));

    // Esc leaves without a choice.
    TfrmSelDepart cancelled;
    // Escape rejects the dialog and leaves the selection empty.
    OnNextModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    QCOMPARE(cancelled.exec(), int(QDialog::Rejected));
    QCOMPARE(cancelled.SelectedNo(), QString());
}

void TestTreePicker::emptyCatalogueChoosesNothing()
{
    // A stopped category alone leaves the catalogue empty for a picker.
    putCategory(categoryTables()[QStringLiteral("gxtype")], QStringLiteral("01"), QStringLiteral("停用"), 1);
    TfrmSelGxType picker;
    picker.show();
    // With every row hidden, only the root remains, and it is current.
    QCOMPARE(outline(tree(&picker)), QStringList{QStringLiteral("全部类别")});
    QCOMPARE(currentCaption(&picker), QStringLiteral("全部类别"));
    // Here OK accepts, with every selection accessor empty.
    button(&picker, "btnOk")->click();
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.SelectedNo(), QString());
    QCOMPARE(picker.SelectedName(), QString());
    QCOMPARE(picker.SelectedText(), QString());   // never "[]"
}

void TestTreePicker::opensOnTheCurrentCategory_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("selected");
    // Current codes match without regard to letter case, and the caption keeps the stored case, so
    // 0A01 finds "[0a01]纽扣"; an unknown or empty code falls back to the first category.
    QTest::newRow("deep, its branches expanded") << "010101" << "[010101]衬衫";
    QTest::newRow("a branch") << "0101" << "[0101]上衣";
    QTest::newRow("in other letter case") << "0A01" << "[0a01]纽扣";
    QTest::newRow("unknown: the first category") << "09" << "[01]服装";
    QTest::newRow("none: the first category") << "" << "[01]服装";
}

void TestTreePicker::opensOnTheCurrentCategory()
{
    QFETCH(QString, current);
    QFETCH(QString, selected);
    const CategoryTable& t = categoryTables()[QStringLiteral("goodstype")];
    putCategory(t, QStringLiteral("01"), QStringLiteral("服装"));
    putCategory(t, QStringLiteral("0101"), QStringLiteral("上衣"));
    putCategory(t, QStringLiteral("010101"), QStringLiteral("衬衫"));
    putCategory(t, QStringLiteral("0A"), QStringLiteral("配件"));
    putCategory(t, QStringLiteral("0a01"), QStringLiteral("纽扣"));
    TfrmSelGoodsType picker;
    // Set before show, so the tree opens on that code.
    picker.SetCurrentNo(current);
    picker.show();
    QCOMPARE(currentCaption(&picker), selected);
    // Walks up from the current node and checks that every ancestor is expanded, which is what
    // makes a deep selection visible.
    for (const QTreeWidgetItem* up = tree(&picker)->currentItem()->parent(); up; up = up->parent())
        QVERIFY2(up->isExpanded(), qPrintable(up->text(0)));
}

QTEST_MAIN(TestTreePicker)
#include "tst_treepicker.moc"
