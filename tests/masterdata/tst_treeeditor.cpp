// The category tree editors: layout per kind, edit modes, saving and deleting with their messages.
#include "CategoryFixtures.h"
#include "FormHelpers.h"
#include "MessageRecorder.h"
#include "TestDb.h"

#include "kit/CodeTree.h"
#include "kit/TreeEditor.h"
#include "masterdata/MasterdataForms.h"
#include "platform/AppError.h"
#include "services/Departs.h"
#include "services/GoodsTypes.h"
#include "services/GxTypes.h"
#include "kit/FormEvents.h"
#include "kit/FormRegistry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace fixtures;

namespace {

// An editor as the main window opens it: created through the registry, then shown.
std::unique_ptr<TTreeEditor> openEditor(const QString& className)
{
    // qobject_cast yields null when the registry gives no form or one that is not a TTreeEditor;
    // that null is returned unchanged so the caller's QVERIFY fails instead of crashing.
    std::unique_ptr<TTreeEditor> form(qobject_cast<TTreeEditor*>(CreateRegisteredForm(className, nullptr)));
    if (!form)
        return form;
    RunFormCreate(form.get());
    form->resize(800, 500);
    form->show();
    return form;
}

// Every test reaches the category tree through the child widget named "tv".
QTreeWidget* tree(QWidget* form) { return part<QTreeWidget>(form, "tv"); }

// The same entry sent to the kind's service directly: its refusal, or empty when it stored.
QString serviceRefusal(const QString& kind, bool adding, const QString& code, const QString& name, bool stopped)
{
    // The stop flag goes to the service as an integer, 1 for stopped and 0 otherwise, the same
    // value that ends each stored row such as "0102|新车间|01|2|1".
    const int tstate = stopped ? 1 : 0;
    try {
        // Any kind other than depart or goodstype is sent to the step-category service.
        if (kind == QLatin1String("depart")) {
            const TDepart d{code, name, QString(), 0, tstate};
            // The conditional only picks add or update; its result is dropped, because a refusal
            // surfaces solely as a thrown Refusal.
            adding ? AddDepart(d) : UpdateDepart(d);
        } else if (kind == QLatin1String("goodstype")) {
            const TGoodType t{code, name, QString(), 0, tstate};
            adding ? AddGoodType(t) : UpdateGoodType(t);
        } else {
            const TGxType t{code, name, QString(), 0, tstate};
            adding ? AddGxType(t) : UpdateGxType(t);
        }
    } catch (const Refusal& refusal) {
        return refusal.text();
    }
    return QString();
}
void click(QWidget* form, const char* button) { part<QToolButton>(form, button)->click(); }
QString text(QWidget* form, const char* edit) { return part<QLineEdit>(form, edit)->text(); }

// Tests pass an empty code to select the root, which has no stored row; QVERIFY2 names the code
// when no node matches it.
void select(QWidget* form, const QString& code)
{
    QTreeWidget* tv = tree(form);
    QTreeWidgetItem* node = TreeNodeAt(tv, FindTreeNodeByCode(tv, code));
    QVERIFY2(node, qPrintable(code));
    tv->setCurrentItem(node);
}

QString selectedCode(QWidget* form)
{
    const QTreeWidgetItem* node = tree(form)->currentItem();
    // "(none)" marks a tree with no current item, so it can never be mistaken for the root, whose
    // code is empty and which del expects as "".
    return node ? node->data(0, kCodeRole).toString() : QStringLiteral("(none)");
}

// Which controls are enabled, in the order append, modify, delete, save, cancel, code, name, stop flag.
QString enabledControls(QWidget* form)
{
    // Builds one character per control, '1' when enabled, so a whole mode can be compared in one
    // QCOMPARE against the constants below.
    QString s;
    for (const char* name : {"btnAppend", "btnMdy", "btnDel", "btnSave", "btnCancel"})
        s += part<QToolButton>(form, name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    s += part<QLineEdit>(form, "edtNo")->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    s += part<QLineEdit>(form, "edtName")->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    s += part<QCheckBox>(form, "chkFlag")->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// Browsing: append, modify and delete are on; save, cancel and the three inputs are off.
const QString kBrowsing = QStringLiteral("11100000");
// Adding disables append and modify and enables delete, save, cancel and all three inputs; delete
// stays usable here, which del's "while adding" rows rely on.
const QString kAdding = QStringLiteral("00111111");
// Modifying matches adding except for the sixth character: the code box stays disabled, so an
// existing row's code cannot be retyped.
const QString kModifying = QStringLiteral("00111011");

// The usual small tree: 01 总厂 with 0101 车间 below it, and 02 仓库 (stopped).
void seed(const CategoryTable& t)
{
    putCategory(t, QStringLiteral("01"), QStringLiteral("总厂"));
    putCategory(t, QStringLiteral("0101"), QStringLiteral("车间"));
    putCategory(t, QStringLiteral("02"), QStringLiteral("仓库"), 1);
}

} // namespace

// QtTest calls init before and cleanup after every test function and every data row, so each row
// starts with an empty database and no recorded messages.
class TestTreeEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void layoutOfEachKind_data();
    void layoutOfEachKind();
    void editModesEnableTheirControls();
    void enterMovesToTheNextControl();
    void save_data();
    void save();
    void del_data();
    void del();
    void codeTypedInOtherCaseFindsItsParent();
    void failuresOfTheServicesAreShownByKind_data();
    void failuresOfTheServicesAreShownByKind();

private:
    // A fresh test database per test, filled by the fixtures before the form opens or, in save and
    // del, after it.
    std::unique_ptr<TestDb> db_;
    // Records every message box the forms raise in place of showing it, and hands out the answers
    // queued with queueAnswer.
    std::unique_ptr<MessageRecorder> boxes_;
};

// Runs once before all tests, so that CreateRegisteredForm can find the editor classes by name.
void TestTreeEditor::initTestCase() { RegisterMasterdataForms(); }

void TestTreeEditor::init()
{
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
}

void TestTreeEditor::cleanup()
{
    // Released in the reverse order of their creation in init.
    boxes_.reset();
    db_.reset();
}

void TestTreeEditor::layoutOfEachKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("codeLabel");
    QTest::addColumn<QString>("nameLabel");
    // Each row gives the kind's table key, the window caption, the root node's caption and the
    // code and name labels.
    QTest::newRow("departments") << "depart" << "部门信息" << "部门" << "部门编码" << "部门名称";
    QTest::newRow("goods categories") << "goodstype" << "产品类别" << "产品类别" << "类别编码" << "类别名称";
    QTest::newRow("step categories") << "gxtype" << "工序类别" << "工序类别" << "类别编码" << "类别名称";
}

void TestTreeEditor::layoutOfEachKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, root);
    QFETCH(QString, codeLabel);
    QFETCH(QString, nameLabel);
    // The table entry also names the editor class that the registry must create for this kind.
    const CategoryTable& t = categoryTables()[kind];
    seed(t);
    // A third level is added so the outline can show that only the root is expanded: 01 stays
    // collapsed although it has a grandchild.
    putCategory(t, QStringLiteral("010101"), QStringLiteral("一组"));
    auto form = openEditor(t.editor);
    QVERIFY(form);
    // Checks that the registry built exactly the class the table names, compared as Latin-1 bytes.
    QCOMPARE(form->metaObject()->className(), t.editor.toLatin1());

    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(part<QLabel>(form.get(), "lblTitle")->text(), caption);
    // Three two-character segments, matching the code lengths of 01, 0101 and 010101.
    QCOMPARE(part<QLabel>(form.get(), "lblStep")->text(), QStringLiteral("** ** ** "));
    QCOMPARE(part<QCheckBox>(form.get(), "chkFlag")->text(), QStringLiteral("停用"));
    QStringList labels;
    // The code and name labels are found by their text among all labels, since they are not looked
    // up by object name.
    for (const QLabel* l : form->findChildren<QLabel*>())
        labels << l->text();
    QVERIFY(labels.contains(codeLabel));
    QVERIFY(labels.contains(nameLabel));
    QVERIFY(labels.contains(QStringLiteral("编码规则")));
    QStringList buttons;
    for (const char* name : {"btnAppend", "btnMdy", "btnDel", "btnSave", "btnCancel"})
        buttons << part<QToolButton>(form.get(), name)->text();
    // Same button order as enabledControls.
    QCOMPARE(buttons, (QStringList{"添加", "修改", "删除", "保存", "取消"}));

    // The root selected and expanded one level; the form browsing.
    QCOMPARE(outline(tree(form.get())),
             (QStringList{root, "  [01]总厂", "    [0101]车间", "      [010101]一组", "  [02]仓库"}));
    QTreeWidgetItem* top = tree(form.get())->topLevelItem(0);
    QCOMPARE(tree(form.get())->currentItem(), top);
    QVERIFY(top->isExpanded());
    QVERIFY(!top->child(0)->isExpanded());
    QCOMPARE(form->EditMode(), TreeEditMode::Browsing);
    QCOMPARE(enabledControls(form.get()), kBrowsing);
    // Opening the editor raises no message.
    QCOMPARE(boxes_->count(), 0);
}

void TestTreeEditor::editModesEnableTheirControls()
{
    const CategoryTable& t = categoryTables()[QStringLiteral("depart")];
    seed(t);
    auto form = openEditor(t.editor);
    // Waiting until the window is active is needed because the focus checks below only hold in an
    // active window.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QWidget* f = form.get();

    // Selecting shows the node; the stop flag comes from the stored row.
    select(f, QStringLiteral("02"));
    QCOMPARE(text(f, "edtNo"), QStringLiteral("02"));
    QCOMPARE(text(f, "edtName"), QStringLiteral("仓库"));
    // 02 was seeded with stop flag 1.
    QVERIFY(part<QCheckBox>(f, "chkFlag")->isChecked());

    // Adding keeps the code to type the next segment after it, and keeps the stop flag.
    click(f, "btnAppend");
    QCOMPARE(form->EditMode(), TreeEditMode::Adding);
    QCOMPARE(enabledControls(f), kAdding);
    // The selected code stays in the box with the cursor at its end (position 2 after "02"), so
    // typing continues it into a child code such as 0201.
    QCOMPARE(text(f, "edtNo"), QStringLiteral("02"));
    QCOMPARE(text(f, "edtName"), QString());
    QVERIFY(part<QCheckBox>(f, "chkFlag")->isChecked());
    QCOMPARE(QApplication::focusWidget(), part<QLineEdit>(f, "edtNo"));
    QCOMPARE(part<QLineEdit>(f, "edtNo")->cursorPosition(), 2);

    // Cancelling reloads the node.
    part<QLineEdit>(f, "edtNo")->setText(QStringLiteral("0299"));
    click(f, "btnCancel");
    QCOMPARE(form->EditMode(), TreeEditMode::Browsing);
    QCOMPARE(enabledControls(f), kBrowsing);
    QCOMPARE(text(f, "edtNo"), QStringLiteral("02"));
    QCOMPARE(text(f, "edtName"), QStringLiteral("仓库"));

    click(f, "btnMdy");
    QCOMPARE(form->EditMode(), TreeEditMode::Modifying);
    QCOMPARE(enabledControls(f), kModifying);
    QCOMPARE(QApplication::focusWidget(), part<QLineEdit>(f, "edtName"));
    // Position 2 is the end of "仓库", which is two characters long.
    QCOMPARE(part<QLineEdit>(f, "edtName")->cursorPosition(), 2);

    // Another node returns the form to browsing, unticking the flag of a node in use.
    select(f, QStringLiteral("0101"));
    // Changing the selection abandons the modification without saving; 0101 is stored with flag 0,
    // so the box is unticked.
    QCOMPARE(form->EditMode(), TreeEditMode::Browsing);
    QVERIFY(!part<QCheckBox>(f, "chkFlag")->isChecked());

    // The root is no row: it cannot be changed.
    select(f, QString());
    // The root carries no code, so the code box is empty.
    QCOMPARE(text(f, "edtNo"), QString());
    click(f, "btnMdy");
    QCOMPARE(form->EditMode(), TreeEditMode::Browsing);
    // This is the first message of the test: every step before it ran without one.
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("根目录不允许修改"));
    QCOMPARE(boxes_->last().title, QStringLiteral("提示"));
}

void TestTreeEditor::enterMovesToTheNextControl()
{
    const CategoryTable& t = categoryTables()[QStringLiteral("goodstype")];
    seed(t);
    auto form = openEditor(t.editor);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    select(form.get(), QStringLiteral("01"));
    click(form.get(), "btnAppend");
    QTest::keyClick(part<QLineEdit>(form.get(), "edtNo"), Qt::Key_Return);
    // Return moves from the code box to the name box, and keypad Enter from the name box to the
    // stop flag.
    QCOMPARE(QApplication::focusWidget(), part<QLineEdit>(form.get(), "edtName"));
    QTest::keyClick(part<QLineEdit>(form.get(), "edtName"), Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), part<QCheckBox>(form.get(), "chkFlag"));
    // Moving focus raises no message.
    QCOMPARE(boxes_->count(), 0);
}

void TestTreeEditor::save_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("code");      // typed while adding
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QString>("membersIn"); // a category given a member before the save
    QTest::addColumn<QString>("refusal");   // empty: the save goes through
    QTest::addColumn<QString>("stored");    // the row of the code afterwards

    // Refusals: the editor's and its service's, in the same words.
    QTest::newRow("empty code") << "depart" << "" << true << "" << "新部门" << false << "" << "编码不能为空" << "";
    // A name of spaces only counts as empty.
    QTest::newRow("blank name") << "depart" << "01" << true << "0102" << "  " << false << "" << "名称不能为空" << "";
    // 0101 already exists, so its stored row is the untouched original, not the typed entry.
    QTest::newRow("code taken") << "depart" << "01" << true << "0101" << "重复" << false << ""
                                << "编码已存在，不能重复" << "0101|车间|01|2|0";
    // Three characters fit no level; levels take 2, 4 or 6 characters.
    QTest::newRow("length of no level") << "depart" << "01" << true << "010" << "坏码" << false << ""
                                        << "编码不符合规则" << "";
    // No goods category 03 is seeded, so 0301 has no parent.
    QTest::newRow("parent missing") << "goodstype" << "" << true << "0301" << "孤儿" << false << ""
                                    << "上级编码不存在" << "";
    for (const QString& kind : {QStringLiteral("depart"), QStringLiteral("goodstype"), QStringLiteral("gxtype")}) {
        const QString noun = categoryTables()[kind].memberNoun;
        // The refusal ends with the kind's own member noun, taken from its table entry.
        QTest::addRow("parent holds members, %s", qPrintable(kind))
            << kind << "01" << true << "0102" << "新类" << false << "01" << "上级编码已包含" + noun << "";
    }
    // The rename of 0101 is refused because its parent 01 gained a member after the form loaded
    // it; the row keeps its old name.
    QTest::newRow("parent received members since") << "depart" << "0101" << false << "" << "改名" << false << "01"
                                                   << "上级编码已包含职员" << "0101|车间|01|2|0";
    // Saves that go through.
    QTest::newRow("add level 2 stopped") << "depart" << "01" << true << "0102" << "新车间" << true << ""
                                         << "" << "0102|新车间|01|2|1";
    QTest::newRow("add level 1 from the root") << "gxtype" << "" << true << "03" << " 包装 " << false << ""
                                               << "" << "03|包装||1|0";
    QTest::newRow("add level 3") << "goodstype" << "0101" << true << "010101" << "小类" << false << ""
                                 << "" << "010101|小类|0101|3|0";
    QTest::newRow("modify name and stop") << "gxtype" << "0101" << false << "" << "改名" << true << ""
                                          << "" << "0101|改名|01|2|1";
    // A level-1 node has no parent, so the members it holds itself do not block renaming it.
    QTest::newRow("modify a level-1 node with members") << "depart" << "01" << false << "" << "总部" << false << "01"
                                                       << "" << "01|总部||1|0";
}

void TestTreeEditor::save()
{
    QFETCH(QString, kind);
    QFETCH(QString, selected);
    QFETCH(bool, adding);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(bool, stopped);
    QFETCH(QString, membersIn);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    const CategoryTable& t = categoryTables()[kind];
    seed(t);
    auto form = openEditor(t.editor);
    QWidget* f = form.get();
    select(f, selected);
    // The member is added after the form has loaded and selected its node, so a refusal must come
    // from a check made at save time.
    if (!membersIn.isEmpty())
        putMember(t, membersIn);
    // The codes before the save, to prove that a refused save writes nothing.
    const QStringList before = storedCodes(t);

    click(f, adding ? "btnAppend" : "btnMdy");
    if (adding)
        part<QLineEdit>(f, "edtNo")->setText(code);
    else
        code = selected;
    part<QLineEdit>(f, "edtName")->setText(name);
    part<QCheckBox>(f, "chkFlag")->setChecked(stopped);
    click(f, "btnSave");

    if (!refusal.isEmpty()) {
        QCOMPARE(texts(*boxes_), QStringList{refusal});
        QCOMPARE(boxes_->last().title, QStringLiteral("提示"));
        // A refused save keeps the form in its edit mode with the input in place.
        QCOMPARE(form->EditMode(), adding ? TreeEditMode::Adding : TreeEditMode::Modifying);
        // The service refuses the same entry in the same words.
        QCOMPARE(serviceRefusal(kind, adding, code, name, stopped), refusal);
        // Neither the editor nor the direct service call stored anything.
        QCOMPARE(storedCodes(t), before);
        // Empty unless the code existed before, as in "code taken" and "parent received members
        // since".
        QCOMPARE(storedCategory(t, code), stored);
        return;
    }
    QCOMPARE(texts(*boxes_), QStringList());
    QCOMPARE(storedCategory(t, code), stored);
    // The tree is rebuilt with the saved node selected, and the form browses it.
    QCOMPARE(selectedCode(f), code);
    // The node caption is built from the code and the trimmed name, e.g. "[03]包装" for " 包装 ".
    QCOMPARE(tree(f)->currentItem()->text(0), CodeCaption(code, name.trimmed()));
    QCOMPARE(form->EditMode(), TreeEditMode::Browsing);
    QCOMPARE(enabledControls(f), kBrowsing);
    // The flag box shows the saved stop flag after the reload.
    QCOMPARE(part<QCheckBox>(f, "chkFlag")->isChecked(), stopped);
}

void TestTreeEditor::del_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("typed");     // a code typed after "添加"; empty: browsing
    QTest::addColumn<bool>("withMembers");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QString>("selectedAfter");

    const QString confirm = QStringLiteral("确认要删除类别吗？");
    // Every seeded code; rows that delete nothing expect this list.
    const QStringList all{"01", "0101", "02"};
    // The root is refused outright, without the question.
    QTest::newRow("root") << "depart" << "" << "" << false << true << QStringList{"根目录不允许删除"} << all << "";
    // 01 still has 0101 below it.
    QTest::newRow("node with children") << "depart" << "01" << "" << false << true
                                        << QStringList{"包含下级编码，不允许删除"} << all << "01";
    QTest::newRow("answered no") << "goodstype" << "0101" << "" << false << false << QStringList{confirm} << all
                                 << "0101";
    // Deleting 0101 leaves its parent 01 selected.
    QTest::newRow("level 2 leaves its parent selected") << "gxtype" << "0101" << "" << false << true
                                                        << QStringList{confirm} << QStringList{"01", "02"} << "01";
    // Deleting the level-1 node 02 leaves the root, code "", selected.
    QTest::newRow("level 1 leaves the root selected") << "depart" << "02" << "" << false << true
                                                      << QStringList{confirm} << QStringList{"01", "0101"} << "";
    // While adding, the code box holds the typed code: the selected node is the one deleted.
    QTest::newRow("while adding, the selected node") << "depart" << "02" << "0101" << false << true
                                                     << QStringList{confirm} << QStringList{"01", "0101"} << "";
    // With the root selected, the typed 02 is ignored and the root refusal appears.
    QTest::newRow("root while adding a code") << "depart" << "" << "02" << false << true
                                              << QStringList{"根目录不允许删除"} << all << "";
    // A category with members is refused before the question is asked.
    for (const QString& kind : {QStringLiteral("depart"), QStringLiteral("goodstype"), QStringLiteral("gxtype")})
        QTest::addRow("members, %s", qPrintable(kind))
            << kind << "0101" << "" << true << true << QStringList{categoryTables()[kind].deleteRefusal}
            << all << "0101";
}

void TestTreeEditor::del()
{
    QFETCH(QString, kind);
    QFETCH(QString, selected);
    QFETCH(QString, typed);
    QFETCH(bool, withMembers);
    QFETCH(bool, answerYes);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, remaining);
    QFETCH(QString, selectedAfter);
    const CategoryTable& t = categoryTables()[kind];
    seed(t);
    // Unlike save, the member is in place before the editor opens.
    if (withMembers)
        putMember(t, selected);
    auto form = openEditor(t.editor);
    QWidget* f = form.get();
    select(f, selected);
    if (!typed.isEmpty()) {
        click(f, "btnAppend");
        part<QLineEdit>(f, "edtNo")->setText(typed);
    }
    // Queued before the click; rows refused before the question never ask for it.
    boxes_->queueAnswer(answerYes ? MsgAnswer::Yes : MsgAnswer::No);
    click(f, "btnDel");

    QCOMPARE(texts(*boxes_), messages);
    // Yes/no boxes must be questions titled 询问 with the question icon; every other box is
    // information titled 提示.
    for (const MessageRequest& r : boxes_->messages()) {
        const bool question = r.buttons == MsgButtons::YesNo;
        QCOMPARE(r.title, question ? QStringLiteral("询问") : QStringLiteral("提示"));
        QCOMPARE(r.icon, question ? MsgIcon::Question : MsgIcon::Information);
    }
    QCOMPARE(storedCodes(t), remaining);
    QCOMPARE(selectedCode(f), selectedAfter);
    // Fewer than the three seeded codes remain only when a delete went through.
    if (remaining.size() < 3) {
        // After a delete the form browses the node it selected, expanded.
        QCOMPARE(form->EditMode(), TreeEditMode::Browsing);
        QVERIFY(tree(f)->currentItem()->isExpanded());
        // The code box shows the newly selected node, empty for the root.
        QCOMPARE(text(f, "edtNo"), selectedAfter);
    }
}

void TestTreeEditor::codeTypedInOtherCaseFindsItsParent()
{
    // The database takes 0a01 as a child of 0A; after the delete the tree must find 0A too.
    const CategoryTable& t = categoryTables()[QStringLiteral("goodstype")];
    putCategory(t, QStringLiteral("01"), QStringLiteral("服装"));
    putCategory(t, QStringLiteral("0A"), QStringLiteral("配件"));
    auto form = openEditor(t.editor);
    QWidget* f = form.get();
    select(f, QStringLiteral("0A"));
    click(f, "btnAppend");
    part<QLineEdit>(f, "edtNo")->setText(QStringLiteral("0a01"));
    part<QLineEdit>(f, "edtName")->setText(QStringLiteral("纽扣"));
    click(f, "btnSave");
    // The lower-case code was accepted as a child of 0A and stored as typed.
    QCOMPARE(storedCodes(t), (QStringList{"01", "0A", "0a01"}));
    QCOMPARE(selectedCode(f), QStringLiteral("0a01"));

    boxes_->queueAnswer(MsgAnswer::Yes);
    click(f, "btnDel");
    QCOMPARE(storedCodes(t), (QStringList{"01", "0A"}));
    // Although 0a01 differs in case from 0A, its parent is found and selected.
    QCOMPARE(selectedCode(f), QStringLiteral("0A"));
    QVERIFY(tree(f)->currentItem()->isExpanded());
    QCOMPARE(texts(*boxes_), QStringList{QStringLiteral("确认要删除类别吗？")});
}

void TestTreeEditor::failuresOfTheServicesAreShownByKind_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    // A refusal shows its own text under 提示; a save failure is wrapped in "出现错误(...)" and titled
    // 出现错误; a delete failure is wrapped in "删除失败(...)" but titled 提示.
    QTest::newRow("save refused") << false << true << "不许" << "提示";
    QTest::newRow("save failed") << false << false << "出现错误(磁盘已满)" << "出现错误";
    QTest::newRow("delete refused") << true << true << "不许" << "提示";
    QTest::newRow("delete failed") << true << false << "删除失败(磁盘已满)" << "提示";
}

void TestTreeEditor::failuresOfTheServicesAreShownByKind()
{
    QFETCH(bool, deleting);
    QFETCH(bool, refused);
    QFETCH(QString, text);
    QFETCH(QString, title);
    // Each service callback throws, choosing the exception type by the row's refused flag.
    const auto fail = [refused] {
        if (refused)
            throw Refusal(QStringLiteral("不许"));
        throw AppError(QStringLiteral("磁盘已满"));
    };
    // Counts tree loads; it must stay 1, because only a successful change rebuilds the tree.
    int listed = 0;
    // A kind built by hand with no database behind it: one listed row, stop flag 0, and no delete
    // refusal, so a delete goes on to the question and then to remove.
    TreeEditorKind kind{
        .caption = QStringLiteral("类别"),
        .codeKind = QStringLiteral("DEPART"),
        .rootCaption = QStringLiteral("全部"),
        .codeLabel = QStringLiteral("编码"),
        .nameLabel = QStringLiteral("名称"),
        .codeColumn = QStringLiteral("code"),
        .nameColumn = QStringLiteral("name"),
        .listAll = [&listed] {
            ++listed;
            ResultSet rs;
            rs.columns = {QStringLiteral("code"), QStringLiteral("name")};
            rs.rows.push_back({QStringLiteral("01"), QStringLiteral("甲")});
            return rs;
        },
        .stopFlag = [](const QString&) { return 0; },
        .add = [fail](const CategoryEntry&) { fail(); },
        .update = [fail](const CategoryEntry&) { fail(); },
        .remove = [fail](const QString&) { fail(); },
        .deleteRefusal = [](const QString&) { return QString(); },
        .historyKind = QString(),
    };
    // Constructed directly from the kind instead of through the registry; showing it loads the
    // tree once.
    TTreeEditor form(kind, nullptr);
    form.show();
    QCOMPARE(listed, 1);
    select(&form, QStringLiteral("01"));
    if (deleting) {
        click(&form, "btnDel");
        // No answer is queued, yet the delete reaches remove: the failure follows the question.
        QCOMPARE(boxes_->count(), 2);   // the question, then the failure
    } else {
        click(&form, "btnMdy");
        click(&form, "btnSave");
        QCOMPARE(boxes_->count(), 1);
        QCOMPARE(form.EditMode(), TreeEditMode::Modifying);   // the input stays for another try
    }
    QCOMPARE(boxes_->last().text, text);
    QCOMPARE(boxes_->last().title, title);
    QCOMPARE(listed, 1);   // nothing changed, nothing to rebuild
}

QTEST_MAIN(TestTreeEditor)
#include "tst_treeeditor.moc"
