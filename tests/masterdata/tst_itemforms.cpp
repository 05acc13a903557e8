// The dictionary editor (items edited in place in its grid) and the item picker.
#include "FormHelpers.h"
#include "MessageRecorder.h"
#include "TestDb.h"

#include "kit/RowEditState.h"
#include "masterdata/Item.h"
#include "masterdata/MasterdataForms.h"
#include "masterdata/SelItem.h"
#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/widgets/DBGrid.h"
#include "services/Items.h"
#include "kit/FormEvents.h"
#include "kit/FormRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Inserts one item row straight into the table, bypassing the form and the service. The type
// defaults to "job", the type the editor opens on. Values are bound by name, so quotes and
// backslashes reach the table exactly as given.
void putItem(const QString& no, const QString& name, const QString& type = QStringLiteral("job"))
{
    Query q(QStringLiteral("insert into item (itemtype, itemno, itemname) values (:t, :no, :name)"));
    q.bind(QStringLiteral(":t"), type).bind(QStringLiteral(":no"), no).bind(QStringLiteral(":name"), name).exec();
}

// "no=name" of every stored item of a type, in code order.
QStringList storedItems(const QString& type = QStringLiteral("job"))
{
    // Sorting by itemno makes comparisons independent of insert order. init stores "02" before
    // "01", so without the order clause the expected lists could not be fixed.
    Query q(QStringLiteral("select itemno, itemname from item where itemtype = :t order by itemno"));
    q.bind(QStringLiteral(":t"), type).exec();
    QStringList items;
    while (q.next())
        items << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
    return items;
}

// The editor's grid and buttons are looked up by object name, so renaming a widget in the form
// breaks every test that uses these helpers.
DBGrid* grid(QWidget* form) { return part<DBGrid>(form, "DBGridEh1"); }
void click(QWidget* form, const char* button) { part<QAbstractButton>(form, button)->click(); }

// "no=name" of every grid row.
QStringList gridItems(QWidget* form)
{
    DBGrid* g = grid(form);
    QStringList rows;
    // Reads display text rather than stored values, so an appended or edited row that is not yet
    // posted is counted as the user sees it.
    for (int r = 0; r < g->dataSet()->rowCount(); ++r)
        rows << g->displayText(r, 0) + QLatin1Char('=') + g->displayText(r, 1);
    return rows;
}

// Enabled of append, modify, save, cancel.
QString buttons(QWidget* form)
{
    // Builds a four-character mask, '1' for enabled, in the order append, modify, save, cancel.
    // For example, "1100" means append and modify are on while save and cancel are off.
    QString s;
    for (const char* name : {"btnAppend", "btnMdy", "btnSave", "btnCancel"})
        s += part<QToolButton>(form, name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}
// These two masks are the only button states the tests expect: one while browsing and one while a
// row is being edited.
const QString kBrowsing = QStringLiteral("1100");
const QString kEditing = QStringLiteral("0011");

// Types into a cell as the user does: the cell's editor opened, its text replaced key by key.
void typeInto(QWidget* form, int row, int column, const QString& text)
{
    // The cell is made current and the view focused first, so the grid handles the edit as the
    // user's own cell. An editor is opened only when none is already on that cell, because typing
    // twice into the same cell reuses it.
    QTableView* view = grid(form)->view();
    const QModelIndex index = view->model()->index(row, column);
    view->setCurrentIndex(index);
    view->setFocus();
    if (!view->indexWidget(index))
        view->edit(index);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
    QVERIFY2(editor, "no cell editor");
    // The old text is removed by a Delete key press, not by setText, so the editor's key handling
    // sees the change. With empty text only this step runs, which is how the empty-code cases are
    // typed.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    // One key event carrying the whole text, as an input method hands over Chinese.
    if (!text.isEmpty()) {
        // Key_unknown carries no key of its own, so only the event's text is inserted into the
        // editor.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &typed);
    }
}

// The form is created by its registered class name, as the program does, so initTestCase must
// register the forms first. A missing registration ends the whole run through qFatal. The creation
// step runs before show, the order every test relies on.
std::unique_ptr<TfrmItem> openItems()
{
    std::unique_ptr<TfrmItem> form(qobject_cast<TfrmItem*>(CreateRegisteredForm(QStringLiteral("TfrmItem"), nullptr)));
    if (!form)
        qFatal("TfrmItem not registered");
    RunFormCreate(form.get());
    form->show();
    return form;
}

// Text comes first and title second, so a single comparison checks both parts of a message box.
QStringList texts(const MessageRequest& r) { return {r.text, r.title}; }

} // namespace

// Every test gets a fresh database and message recorder from init, and cleanup frees them again,
// so no test sees another's rows or boxes.
class TestItemForms : public QObject {
    Q_OBJECT
private slots:
    // Registration happens once for the whole class, before any test calls openItems.
    void initTestCase() { RegisterMasterdataForms(); }
    void init();
    void cleanup();

    void opensOnTheJobTitles();
    void addingPostsANewItem();
    void checksBeforeAPostKeepTheRowInEdit_data();
    void checksBeforeAPostKeepTheRowInEdit();
    void changingAnItem_data();
    void changingAnItem();
    void cancelPutsTheRowBack();
    void leavingARowThatFailsItsChecksReturnsToIt();
    void deleteAsksAndDeletesTheStoredCode();
    void deleteOnAnUnpostedRowCancelsTheInsert();
    void closingWithUnpostedChanges_data();
    void closingWithUnpostedChanges();
    void renamingAJobTitleLeavesEmployeesAlone();
    void pickerListsTheItemsOfItsType();

private:
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<MessageRecorder> boxes_;
};

// Seeds two job items out of code order and one item of type "other". This lets the tests check
// sorting, and check that other types are neither listed nor treated as duplicates.
void TestItemForms::init()
{
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
    putItem(QStringLiteral("02"), QStringLiteral("组长"));
    putItem(QStringLiteral("01"), QStringLiteral("车工"));
    putItem(QStringLiteral("X1"), QStringLiteral("其他类"), QStringLiteral("other"));
}

void TestItemForms::cleanup()
{
    // Freed in reverse order of creation.
    boxes_.reset();
    db_.reset();
}

// Only one type node exists, and it is current. The grid lists the two job items by code and
// leaves out the "other" item.
void TestItemForms::opensOnTheJobTitles()
{
    auto form = openItems();
    QCOMPARE(form->windowTitle(), QStringLiteral("代码设置"));
    QCOMPARE(part<QLabel>(form.get(), "lblTitle")->text(), QStringLiteral("代码设置"));
    QStringList captions;
    for (const char* name : {"btnRefresh", "btnAppend", "btnMdy", "btnDel", "btnSave", "btnCancel", "btnClose"})
        captions << part<QToolButton>(form.get(), name)->text();
    QCOMPARE(captions, (QStringList{"刷新", "添加", "修改", "删除", "保存", "取消", "退出"}));
    auto* tv = part<QTreeWidget>(form.get(), "tv");
    QCOMPARE(tv->topLevelItemCount(), 1);
    QCOMPARE(tv->currentItem()->text(0), QStringLiteral("职务"));
    QCOMPARE(form->SelectedType(), QStringLiteral("job"));
    QCOMPARE(grid(form.get())->columnTitle(0), QStringLiteral("编码"));
    QCOMPARE(grid(form.get())->columnTitle(1), QStringLiteral("名称"));
    QCOMPARE(gridItems(form.get()), (QStringList{"01=车工", "02=组长"}));
    QCOMPARE(buttons(form.get()), kBrowsing);

    // "刷新" shows what another workstation stored meanwhile.
    putItem(QStringLiteral("03"), QStringLiteral("质检"));
    click(form.get(), "btnRefresh");
    QCOMPARE(gridItems(form.get()), (QStringList{"01=车工", "02=组长", "03=质检"}));
    QCOMPARE(boxes_->count(), 0);
}

// Append puts a new row at index 2, after the two seeded rows, with the cursor in the code column.
void TestItemForms::addingPostsANewItem()
{
    auto form = openItems();
    QWidget* f = form.get();
    click(f, "btnAppend");
    QCOMPARE(buttons(f), kEditing);
    QCOMPARE(grid(f)->currentRow(), 2);
    QCOMPARE(grid(f)->view()->currentIndex().column(), 0);
    // Quotes, wildcards and backslashes are stored as typed; blanks at the ends are not.
    typeInto(f, 2, 0, QStringLiteral(" a'%_\\ "));
    typeInto(f, 2, 1, QStringLiteral("裁剪 "));
    click(f, "btnSave");
    QCOMPARE(boxes_->count(), 0);
    QCOMPARE(buttons(f), kBrowsing);
    QCOMPARE(storedItems(), (QStringList{"01=车工", "02=组长", "a'%_\\=裁剪"}));
    QCOMPARE(gridItems(f).last(), QStringLiteral("a'%_\\=裁剪"));

    // The next item is added the same way; the one just posted stays as stored.
    click(f, "btnAppend");
    typeInto(f, 3, 0, QStringLiteral("04"));
    typeInto(f, 3, 1, QStringLiteral("包装"));
    click(f, "btnSave");
    QCOMPARE(storedItems().size(), 4);
    QCOMPARE(gridItems(f).size(), 4);
}

// Each row gives the mode, the typed code and name, and the expected error text. An empty message
// means the post must succeed. "k1" clashes with the "K1" added by the test, so the duplicate
// check ignores letter case. "X1" is held only by the "other" type and is no clash. The change
// rows edit row 0 and pin their own message text, which differs from the add case.
void TestItemForms::checksBeforeAPostKeepTheRowInEdit_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("add: empty code") << true << "" << "裁剪" << "编码不能为空";
    QTest::newRow("add: blank code") << true << "  " << "裁剪" << "编码不能为空";
    QTest::newRow("add: empty name") << true << "05" << "" << "名称不能为空";
    QTest::newRow("add: existing code") << true << "02" << "裁剪" << "编码已存在";
    QTest::newRow("add: existing code in other letter case") << true << "k1" << "裁剪" << "编码已存在";
    QTest::newRow("add: a code another type holds") << true << "X1" << "裁剪" << "";
    QTest::newRow("change: empty name") << false << "01" << " " << "名称不能为空";
    QTest::newRow("change: code of another item") << false << "02" << "车工" << "编码已存在！";
}

void TestItemForms::checksBeforeAPostKeepTheRowInEdit()
{
    QFETCH(bool, adding);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    // With "K1" added the job list is 01, 02, K1, so an appended row is at index 3.
    putItem(QStringLiteral("K1"), QStringLiteral("检验"));
    const QStringList before = storedItems();
    auto form = openItems();
    QWidget* f = form.get();
    const int row = adding ? 3 : 0;
    if (adding)
        click(f, "btnAppend");
    typeInto(f, row, 0, code);
    typeInto(f, row, 1, name);
    click(f, "btnSave");
    if (message.isEmpty()) {
        QCOMPARE(boxes_->count(), 0);
        QCOMPARE(buttons(f), kBrowsing);
        return;
    }
    // A refused post shows exactly one error box. Nothing is stored, the buttons stay in edit, and
    // the edit state stays on the edited row.
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(texts(boxes_->last()), (QStringList{message, "提示"}));
    QCOMPARE(boxes_->last().icon, MsgIcon::Error);
    QCOMPARE(storedItems(), before);
    QCOMPARE(buttons(f), kEditing);
    QCOMPARE(form->findChild<RowEditState*>()->row(), row);

    // The service refuses the same entry in the same words.
    QString refusal;
    // The service gets the same values: AddItem with an empty old code, UpdateItem with "01" as
    // the old code of row 0. Only failing cases reach this point, because the success case
    // returned above, so the caught text must match the form's message.
    try {
        const QString job = QStringLiteral("job");
        adding ? AddItem(TItem{job, code, QString(), name}) : UpdateItem(TItem{job, code, QStringLiteral("01"), name});
    } catch (const AppError& e) {
        refusal = ErrorText(e);
    }
    QCOMPARE(refusal, message);
    QCOMPARE(storedItems(), before);
}

// The expected stored list after saving row 0. In "new code", 01 becomes 03 and sorts after 02.
// The last case depends on the codes being rewritten to A0 and B2 in the test itself.
void TestItemForms::changingAnItem_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("name only") << "01" << "车工师傅" << QStringList{"01=车工师傅", "02=组长"};
    QTest::newRow("new code") << "03" << "车工" << QStringList{"02=组长", "03=车工"};
    QTest::newRow("code in other letter case is no duplicate") << "a0" << "x" << QStringList{"a0=x", "B2=组长"};
}

void TestItemForms::changingAnItem()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QStringList, stored);
    // For the letter-case case the stored codes are changed before the form opens, so row 0 holds
    // "A0" and the save only changes its case.
    if (code == QLatin1String("a0")) {
        Query(QStringLiteral("update item set itemno = 'A0' where itemno = '01'")).exec();
        Query(QStringLiteral("update item set itemno = 'B2' where itemno = '02'")).exec();
    }
    auto form = openItems();
    QWidget* f = form.get();
    // Typing into a cell starts the edit at once.
    typeInto(f, 0, 1, name);
    QCOMPARE(buttons(f), kEditing);
    // The code is typed after the name, while the row is already in edit, and both changes are
    // posted by one save.
    typeInto(f, 0, 0, code);
    click(f, "btnSave");
    QCOMPARE(boxes_->count(), 0);
    QCOMPARE(storedItems(), stored);
    QCOMPARE(buttons(f), kBrowsing);
}

void TestItemForms::cancelPutsTheRowBack()
{
    auto form = openItems();
    QWidget* f = form.get();
    // Modify first, then both cells are changed; cancel must restore the row's stored values.
    click(f, "btnMdy");
    QCOMPARE(buttons(f), kEditing);
    typeInto(f, 0, 0, QStringLiteral("09"));
    typeInto(f, 0, 1, QStringLiteral("改过"));
    click(f, "btnCancel");
    QCOMPARE(buttons(f), kBrowsing);
    QCOMPARE(gridItems(f), (QStringList{"01=车工", "02=组长"}));

    // An appended row with only a code is removed by cancel, and nothing reaches the table.
    click(f, "btnAppend");
    typeInto(f, 2, 0, QStringLiteral("05"));
    click(f, "btnCancel");
    QCOMPARE(gridItems(f), (QStringList{"01=车工", "02=组长"}));
    QCOMPARE(storedItems(), (QStringList{"01=车工", "02=组长"}));
    QCOMPARE(boxes_->count(), 0);
}

void TestItemForms::leavingARowThatFailsItsChecksReturnsToIt()
{
    auto form = openItems();
    QWidget* f = form.get();
    // Typing a code that row 1 already holds, then moving to row 1, posts row 0. The duplicate
    // check fails, so the box appears, the cursor returns to row 0 and the row stays in edit.
    typeInto(f, 0, 0, QStringLiteral("02"));
    grid(f)->setCurrentRow(1);
    QCOMPARE(texts(boxes_->last()), (QStringList{"编码已存在！", "提示"}));
    QCOMPARE(grid(f)->currentRow(), 0);
    QCOMPARE(buttons(f), kEditing);

    // Mended, the row is posted on the way out.
    typeInto(f, 0, 0, QStringLiteral("03"));
    boxes_->clear();
    // Once mended, the same move posts the row, shows no box and lets the cursor leave.
    grid(f)->setCurrentRow(1);
    QCOMPARE(boxes_->count(), 0);
    QCOMPARE(grid(f)->currentRow(), 1);
    QCOMPARE(buttons(f), kBrowsing);
    QCOMPARE(storedItems(), (QStringList{"02=组长", "03=车工"}));
}

void TestItemForms::deleteAsksAndDeletesTheStoredCode()
{
    auto form = openItems();
    QWidget* f = form.get();
    grid(f)->setCurrentRow(1);
    // Only the first confirmation gets the queued No, so nothing is deleted yet.
    boxes_->queueAnswer(MsgAnswer::No);
    click(f, "btnDel");
    QCOMPARE(texts(boxes_->last()), (QStringList{"确认要删除吗？", "询问"}));
    QCOMPARE(storedItems().size(), 2);

    // A code typed over the stored one is not what is deleted.
    typeInto(f, 1, 0, QStringLiteral("01"));
    click(f, "btnDel");
    QCOMPARE(storedItems(), (QStringList{"01=车工"}));
    QCOMPARE(gridItems(f), (QStringList{"01=车工"}));
    QCOMPARE(buttons(f), kBrowsing);
    QCOMPARE(boxes_->count(), 2);
}

void TestItemForms::deleteOnAnUnpostedRowCancelsTheInsert()
{
    auto form = openItems();
    QWidget* f = form.get();
    click(f, "btnAppend");
    // The typed "02" would fail the duplicate check, yet delete on an unposted row shows neither a
    // check nor a confirmation, and only drops the row.
    typeInto(f, 2, 0, QStringLiteral("02"));
    click(f, "btnDel");
    QCOMPARE(boxes_->count(), 0);
    QCOMPARE(storedItems(), (QStringList{"01=车工", "02=组长"}));
    QCOMPARE(gridItems(f), (QStringList{"01=车工", "02=组长"}));
    QCOMPARE(buttons(f), kBrowsing);
}

void TestItemForms::closingWithUnpostedChanges_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<bool>("closed");
    const QStringList question{"数据已修改，是否保存？"};
    const QStringList unchanged{"01=车工", "02=组长"};
    // The answer is stored as an int and cast back in the test. In the third row the empty code
    // fails on Yes, so the save question is followed by the check message, nothing is stored and
    // the form stays open.
    QTest::newRow("yes posts") << "05" << int(MsgAnswer::Yes) << question
                               << QStringList{"01=车工", "02=组长", "05=裁剪"} << true;
    QTest::newRow("no drops") << "05" << int(MsgAnswer::No) << question << unchanged << true;
    QTest::newRow("yes with a failing row stays open")
        << "" << int(MsgAnswer::Yes) << QStringList{"数据已修改，是否保存？", "编码不能为空"} << unchanged << false;
}

void TestItemForms::closingWithUnpostedChanges()
{
    QFETCH(QString, code);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, stored);
    QFETCH(bool, closed);
    auto form = openItems();
    QWidget* f = form.get();
    click(f, "btnAppend");
    typeInto(f, 2, 0, code);
    typeInto(f, 2, 1, QStringLiteral("裁剪"));
    // The answer is queued before close, so it answers the save question that close asks.
    boxes_->queueAnswer(MsgAnswer(answer));
    click(f, "btnClose");
    QStringList shown;
    for (const MessageRequest& r : boxes_->messages())
        shown << r.text;
    QCOMPARE(shown, messages);
    QCOMPARE(storedItems(), stored);
    QCOMPARE(form->isVisible(), !closed);

    // Closing without changes asks nothing.
    if (!closed) {
        click(f, "btnCancel");
        boxes_->clear();
        click(f, "btnClose");
        QCOMPARE(boxes_->count(), 0);
        QVERIFY(!form->isVisible());
    }
}

void TestItemForms::renamingAJobTitleLeavesEmployeesAlone()
{
    // The employee's job column holds the job name as text, not the item code. Renaming the item
    // must leave that text as it was.
    Query(QStringLiteral("insert into person (psno, psname, job) values ('P1', '张三', '车工')")).exec();
    auto form = openItems();
    typeInto(form.get(), 0, 1, QStringLiteral("高级车工"));
    click(form.get(), "btnSave");
    QCOMPARE(storedItems().first(), QStringLiteral("01=高级车工"));
    Query q(QStringLiteral("select job from person where psno = 'P1'"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("车工"));
}

void TestItemForms::pickerListsTheItemsOfItsType()
{
    // ItemType is set before show, and the list is read only after show. Each caption is checked
    // together with its child count, so a 0 proves the items are listed flat, without children.
    TfrmSelItem picker;
    picker.ItemType = QString::fromLatin1(kItemTypeJob);
    picker.show();
    QCOMPARE(picker.windowTitle(), QStringLiteral("请选择项目"));
    QCOMPARE(part<QPushButton>(&picker, "btnOk")->text(), QStringLiteral("选中(Enter)"));
    QVERIFY(part<QPushButton>(&picker, "btnOk")->isDefault());
    QCOMPARE(part<QPushButton>(&picker, "btnCancel")->text(), QStringLiteral("取消(Esc)"));
    auto* tv = part<QTreeWidget>(&picker, "tv");
    QStringList captions;
    for (int i = 0; i < tv->topLevelItemCount(); ++i)
        captions << tv->topLevelItem(i)->text(0) + QString::number(tv->topLevelItem(i)->childCount());
    QCOMPARE(captions, (QStringList{"[01]车工0", "[02]组长0"}));

    // With no current item, OK leaves the dialog open and nothing selected.
    tv->setCurrentItem(nullptr);
    picker.btnOkClick();
    QVERIFY(picker.isVisible());
    QVERIFY(picker.SelectedNo().isEmpty());

    tv->setCurrentItem(tv->topLevelItem(1));
    // Return on the tree accepts the dialog with the current item, row 1, and exposes its code and
    // name.
    QTest::keyClick(tv, Qt::Key_Return);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.SelectedNo(), QStringLiteral("02"));
    QCOMPARE(picker.SelectedName(), QStringLiteral("组长"));

    // Over an empty type nothing can be chosen.
    TfrmSelItem empty;
    // A type with no items gives an empty list, so OK again leaves the dialog open and shows no
    // message.
    empty.ItemType = QStringLiteral("none");
    empty.show();
    empty.btnOkClick();
    QVERIFY(empty.isVisible());
    QVERIFY(empty.SelectedNo().isEmpty());
    QCOMPARE(boxes_->count(), 0);
}

QTEST_MAIN(TestItemForms)
#include "tst_itemforms.moc"
