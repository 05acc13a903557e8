// The rights editor: ticks against the catalogue of active entries, saved per operator.
#include "AdminFixtures.h"
#include "MessageRecorder.h"
#include "TestDb.h"

#include "admin/RoleList.h"
#include "shell/Application.h"
#include "kit/FormEvents.h"
#include "services/Rights.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace admin_test;

namespace {

// Wraps a created rights editor: the operator combo, the list of menu entries and the list of
// function entries. The helpers find an item by its exact text.
struct Editor {
    TfrmRoleList form;
    QComboBox* cbo;
    QListWidget* list;
    QListWidget* list2;

    Editor()
    {
        RunFormCreate(&form);
        cbo = form.findChild<QComboBox*>(QStringLiteral("cboName"));
        list = form.findChild<QListWidget*>(QStringLiteral("list"));
        list2 = form.findChild<QListWidget*>(QStringLiteral("list2"));
    }

    // Linear search by exact item text; returns -1 when no item matches.
    int indexOf(QListWidget* l, const QString& text) const
    {
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->text() == text)
                return i;
        return -1;
    }
    // QVERIFY2 inside this void helper returns only from the helper on failure. The failure is
    // still recorded against the running test.
    void setTick(QListWidget* l, const QString& text, bool on)
    {
        const int i = indexOf(l, text);
        QVERIFY2(i >= 0, qPrintable(text));
        l->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // An item that is absent counts as not ticked.
    bool isTicked(QListWidget* l, const QString& text) const
    {
        const int i = indexOf(l, text);
        return i >= 0 && l->item(i)->checkState() == Qt::Checked;
    }
    int tickCount(QListWidget* l) const
    {
        int n = 0;
        for (int i = 0; i < l->count(); ++i)
            n += l->item(i)->checkState() == Qt::Checked;
        return n;
    }
};

// List text of the entry whose right these tests grant as menu 2005. Function items show it with
// "->" and the function name appended.
const QString kJjEntry = QStringLiteral("生产管理->单人计件录入");

// Active entries are the ones with flag 0.
int activeMenus() { return count(QStringLiteral("select count(*) from menus where flag = 0")); }
// A function counts only when it and its menu entry both have flag 0. That is how many items list2
// is expected to show.
int activeFuncs()
{
    return count(QStringLiteral("select count(*) from menus2 f join menus e on e.menuid = f.menuid "
                                "where f.flag = 0 and e.flag = 0"));
}

} // namespace

class TestRoleList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void onlySuperOperatorMeansNothingToEdit();
    void showsTheCatalogueAndStoredRights();
    void selectAllThenSaveAddsOnlyMissingRows();
    void untickOneDeletesExactlyThatRow();
    void inactiveEntryRightIsNeitherShownNorDeleted();
    void switchingOperatorDropsUnsavedTicks();
    void savedRightsTakeEffect();
    void bracketInACodeEditsThatOperator();
    void failedSaveLeavesItsTableAndReportsNoSuccess();

private:
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<MessageRecorder> boxes_;
};

void TestRoleList::init()
{
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
    // Only 001 exists at the start. Each test adds the operators it edits.
    logInAs(QStringLiteral("001"), QStringLiteral("系统管理员"));
}

void TestRoleList::cleanup()
{
    boxes_.reset();
    db_.reset();
}

void TestRoleList::onlySuperOperatorMeansNothingToEdit()
{
    Editor e;
    // With only 001, the combo is empty. Both lists still show the full active catalogue, yet
    // select-all and save write no rows and show no box.
    QCOMPARE(e.cbo->count(), 0);
    QCOMPARE(e.list->count(), activeMenus());
    QCOMPARE(e.list2->count(), activeFuncs());
    QVERIFY(e.list->count() > 0 && e.list2->count() > 0);
    e.form.btnSelectClick();
    e.form.btnSaveClick();
    QCOMPARE(boxes_->count(), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from rolelist")) + count(QStringLiteral("select count(*) from rolelist2")), 0);
}

void TestRoleList::showsTheCatalogueAndStoredRights()
{
    addOperator(QStringLiteral("002"), QStringLiteral("张三"));
    addOperator(QStringLiteral("003"), QStringLiteral("李四"));
    grantMenu(QStringLiteral("002"), 2005);
    grantFunc(QStringLiteral("002"), 2005, 2);
    // A stored right with no catalogue entry is not shown: the tick count below stays 1.
    grantMenu(QStringLiteral("002"), 99999);   // an entry that no longer exists
    Editor e;
    // Every operator except 001 is listed as "[code]name", and the first one is selected.
    QCOMPARE(e.cbo->count(), 2);
    QCOMPARE(e.cbo->itemText(0), QStringLiteral("[002]张三"));
    QCOMPARE(e.cbo->currentText(), QStringLiteral("[002]张三"));
    QCOMPARE(e.form.findChild<QTabWidget*>()->tabText(0), QStringLiteral("菜单权限"));
    QCOMPARE(e.form.findChild<QTabWidget*>()->currentIndex(), 0);
    QVERIFY(e.isTicked(e.list, kJjEntry));
    QCOMPARE(e.tickCount(e.list), 1);
    QVERIFY(e.isTicked(e.list2, kJjEntry + QStringLiteral("->审核")));
    QCOMPARE(e.tickCount(e.list2), 1);
}

void TestRoleList::selectAllThenSaveAddsOnlyMissingRows()
{
    addOperator(QStringLiteral("002"), QStringLiteral("张三"));
    grantMenu(QStringLiteral("002"), 2005);
    grantFunc(QStringLiteral("002"), 2005, 2);
    Editor e;
    e.form.btnSelectClick();
    QCOMPARE(count(QStringLiteral("select count(*) from rolelist")), 1);   // ticking writes nothing
    e.form.btnSaveClick();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("权限保存成功"));
    QCOMPARE(boxes_->last().title, QStringLiteral("提示"));
    QVERIFY(boxes_->last().icon == MsgIcon::Information);
    // 002 ends with one row per active entry. The distinct count shows that his existing 2005 row
    // was not inserted again.
    QCOMPARE(count(QStringLiteral("select count(*) from rolelist where operno = '002'")), activeMenus());
    QCOMPARE(count(QStringLiteral("select count(*) from rolelist2 where operno = '002'")), activeFuncs());
    QCOMPARE(count(QStringLiteral("select count(*) from (select distinct operno, menuid from rolelist) t")), activeMenus());
    // One log line per table saved.
    QCOMPARE(count(QStringLiteral("select count(*) from xlogs where mm in ('保存菜单权限 002', '保存附加权限 002')")), 2);

    // Saving again with nothing changed writes nothing, the log included.
    const int logs = count(QStringLiteral("select count(*) from xlogs"));
    e.form.btnSaveClick();
    QCOMPARE(count(QStringLiteral("select count(*) from xlogs")), logs);
    QCOMPARE(e.tickCount(e.list), activeMenus());
}

void TestRoleList::untickOneDeletesExactlyThatRow()
{
    addOperator(QStringLiteral("002"), QStringLiteral("张三"));
    addOperator(QStringLiteral("003"), QStringLiteral("李四"));
    // Both operators hold the same three entries. Unticking for 002 must delete only his 2005 row.
    for (int menuid : {2003, 2005, 2006}) {
        grantMenu(QStringLiteral("002"), menuid);
        grantMenu(QStringLiteral("003"), menuid);
    }
    Editor e;
    e.setTick(e.list, kJjEntry, false);
    e.form.btnSaveClick();
    QCOMPARE(count(QStringLiteral("select count(*) from rolelist where operno = '002' and menuid = 2005")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from rolelist where operno = '002'")), 2);
    QCOMPARE(count(QStringLiteral("select count(*) from rolelist where operno = '003'")), 3);
    QVERIFY(!e.isTicked(e.list, kJjEntry));
}

void TestRoleList::inactiveEntryRightIsNeitherShownNorDeleted()
{
    addOperator(QStringLiteral("002"), QStringLiteral("张三"));
    grantMenu(QStringLiteral("002"), 2006);
    grantMenu(QStringLiteral("002"), 2005);
    // Entry 2006 is made inactive. Its right is not listed, so clearing every tick and saving
    // keeps it while removing 2005.
    Db::Exec(QStringLiteral("update menus set flag = 1 where menuid = 2006"));
    Editor e;
    QCOMPARE(e.list->count(), activeMenus());
    QCOMPARE(e.indexOf(e.list, QStringLiteral("生产管理->多人计件录入")), -1);
    e.form.btnEmptyClick();
    QCOMPARE(e.tickCount(e.list) + e.tickCount(e.list2), 0);
    e.form.btnSaveClick();
    QCOMPARE(count(QStringLiteral("select count(*) from rolelist where operno = '002' and menuid = 2006")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from rolelist where operno = '002' and menuid = 2005")), 0);
}

void TestRoleList::switchingOperatorDropsUnsavedTicks()
{
    addOperator(QStringLiteral("002"), QStringLiteral("张三"));
    addOperator(QStringLiteral("003"), QStringLiteral("李四"));
    grantMenu(QStringLiteral("003"), 2003);
    Editor e;
    // Ticks from select-all on 002 are dropped when switching to 003 and back. The ticks come from
    // stored rights, and nothing is written.
    e.form.btnSelectClick();
    e.cbo->setCurrentIndex(1);
    QCOMPARE(e.tickCount(e.list), 1);
    QCOMPARE(e.tickCount(e.list2), 0);
    e.cbo->setCurrentIndex(0);
    QCOMPARE(e.tickCount(e.list), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from rolelist where operno = '002'")), 0);
}

void TestRoleList::savedRightsTakeEffect()
{
    addOperator(QStringLiteral("002"), QStringLiteral("张三"));
    Editor e;
    // HasFuncRight and HasClassRight read the stored rights. Ticking the entry and its function
    // and then saving grants exactly those two.
    QVERIFY(!HasFuncRight(QStringLiteral("002"), 2005, 2));
    QVERIFY(!HasClassRight(QStringLiteral("002"), QStringLiteral("TfrmJjData")));
    e.setTick(e.list, kJjEntry, true);
    e.setTick(e.list2, kJjEntry + QStringLiteral("->审核"), true);
    e.form.btnSaveClick();
    QVERIFY(HasFuncRight(QStringLiteral("002"), 2005, 2));
    QVERIFY(!HasFuncRight(QStringLiteral("002"), 2006, 2));
    QVERIFY(HasClassRight(QStringLiteral("002"), QStringLiteral("TfrmJjData")));
    QVERIFY(!HasClassRight(QStringLiteral("002"), QStringLiteral("TfrmJjData2")));

    // An operator without the right to the editor cannot save with it.
    logInAs(QStringLiteral("002"), QStringLiteral("张三"));
    boxes_->clear();
    // Clearing and saving as 002, who lacks the editor's right, is refused, and his rights stay.
    e.form.btnEmptyClick();
    e.form.btnSaveClick();
    QCOMPARE(boxes_->last().text, QStringLiteral("无操作权限"));
    QVERIFY(HasFuncRight(QStringLiteral("002"), 2005, 2));
}

void TestRoleList::bracketInACodeEditsThatOperator()
{
    addOperator(QStringLiteral("x"), QStringLiteral("甲"));
    // The code holds a bracket and a quote, and the name holds double quotes. The combo shows them
    // literally, and the save lands under exactly "x]y'", written with a doubled quote in the SQL
    // literal.
    addOperator(QStringLiteral("x]y'"), QStringLiteral("乙\"\""));
    grantMenu(QStringLiteral("x"), 2003);
    Editor e;
    e.cbo->setCurrentIndex(1);
    QCOMPARE(e.cbo->currentText(), QStringLiteral("[x]y']乙\"\""));
    QCOMPARE(e.tickCount(e.list), 0);
    e.setTick(e.list, kJjEntry, true);
    e.form.btnSaveClick();
    QCOMPARE(count(QStringLiteral("select count(*) from rolelist where operno = 'x]y''' and menuid = 2005")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from rolelist where operno = 'x'")), 1);
}

void TestRoleList::failedSaveLeavesItsTableAndReportsNoSuccess()
{
    addOperator(QStringLiteral("002"), QStringLiteral("张三"));
    grantMenu(QStringLiteral("002"), 2003);
    Editor e;
    // Makes inserts into rolelist fail with the given message whenever the new menuid is 2006, as
    // the arguments state.
    FailWrites(QStringLiteral("no_menu_right"), QStringLiteral("before insert"), QStringLiteral("rolelist"),
               QStringLiteral("new.menuid = 2006"), QStringLiteral("写入失败"));
    e.form.btnSelectClick();
    e.form.btnSaveClick();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("出现错误(写入失败)"));
    // The menu rights stay exactly as they were; the function rights are saved all the same.
    QCOMPARE(count(QStringLiteral("select count(*) from rolelist where operno = '002'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from rolelist2 where operno = '002'")), activeFuncs());
    QCOMPARE(count(QStringLiteral("select count(*) from xlogs where mm like '保存菜单权限%'")), 0);
    QCOMPARE(e.tickCount(e.list), 1);   // reloaded from what is stored
}

int main(int argc, char** argv)
{
    // Unlike the operator forms test, no forms are registered: TfrmRoleList is constructed
    // directly by Editor.
    TApplication app(argc, argv);
    app.setUp();
    TestRoleList test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rolelist.moc"
