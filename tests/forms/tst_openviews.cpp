// Open views stay current: a change saved anywhere shows in every open list, picker and tree of
// that kind without "刷新", keeping the clerk's row, ticks and scroll; announcements wait for the
// commit, vanish with a rollback, coalesce in bursts, and wait for hidden views and open dialogs.
#include "FormHelpers.h"
#include "MessageRecorder.h"
#include "TestDb.h"
#include "TestHelpers.h"

#include "admin/RoleList.h"
#include "kit/CodeTree.h"
#include "kit/FormEvents.h"
#include "kit/FormRegistry.h"
#include "masterdata/Depart.h"
#include "masterdata/Goods.h"
#include "masterdata/Person.h"
#include "masterdata/SelPerson.h"
#include "platform/ClientDataSet.h"
#include "platform/Database.h"
#include "platform/Transaction.h"
#include "platform/widgets/DBGrid.h"
#include "production/DjData.h"
#include "production/JjData.h"
#include "services/Departs.h"
#include "services/Djdata.h"
#include "services/Jjdata.h"
#include "services/GoodsGx.h"
#include "services/Operators.h"
#include "services/Persons.h"
#include "shell/Application.h"
#include "store/ChangeNotifier.h"

#include <QDateTimeEdit>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

constexpr int kStaff = 60;

QString code(int n) { return QStringLiteral("P%1").arg(n, 3, 10, QLatin1Char('0')); }

// Two departments; sixty employees in the first, enough to scroll.
void seedStaff()
{
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '缝纫车间', '', 1),"
                            " ('02', '包装车间', '', 1)"));
    for (int n = 1; n <= kStaff; ++n)
        Query(QStringLiteral("insert into person (psno, psname, hlpcode, bmno) values (:psno, :psname, 'x', '01')"))
            .bind(QStringLiteral(":psno"), code(n))
            .bind(QStringLiteral(":psname"), QStringLiteral("员工%1").arg(n))
            .exec();
}

TPerson personOf(const QString& psno, const QString& name, const QString& bmno = QStringLiteral("01"))
{
    TPerson p;
    p.psno = psno;
    p.psno2 = psno;
    p.psname = name;
    p.bmno = bmno;
    return p;
}

TOperator operatorOf(const QString& operno, const QString& name)
{
    TOperator op;
    op.operno = operno;
    op.opername = name;
    return op;
}

DBGrid& gridOf(QWidget& form) { return *child<DBGrid>(form, "grid"); }
ClientDataSet& rowsOf(QWidget& form) { return *gridOf(form).dataSet(); }
int top(QWidget& form) { return gridOf(form).view()->verticalScrollBar()->value(); }

QString currentKey(QWidget& form, const QString& field)
{
    const int row = gridOf(form).currentRow();
    return row >= 0 ? rowsOf(form).value(row, field).toString() : QString();
}

QString valueOf(QWidget& form, const QString& keyField, const QString& key, const QString& field)
{
    const int row = rowsOf(form).locate(keyField, key);
    return row >= 0 ? rowsOf(form).value(row, field).toString() : QStringLiteral("<none>");
}

// Lets the event loop run long enough for any refresh that is due (and some that are not).
void settle() { QTest::qWait(50); }

// An employee list on the first department, with P040 current and the grid scrolled down.
std::unique_ptr<TfrmPerson> openPersonList()
{
    auto form = std::make_unique<TfrmPerson>();
    RunFormCreate(form.get());
    form->resize(900, 320);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("the list was not shown");
    gridOf(*form).setCurrentRow(rowsOf(*form).locate(QStringLiteral("psno"), code(40)));
    QTest::qWait(20);   // the grid scrolls to the current row from the event loop
    return form;
}

enum class Change { Add, Rename, MoveAway, DeleteOther, DeleteCurrent };

void apply(Change change)
{
    switch (change) {
    case Change::Add:
        AddPerson(personOf(QStringLiteral("P100"), QStringLiteral("新来的")));
        break;
    case Change::Rename:
        UpdatePerson(personOf(code(50), QStringLiteral("改名了")));
        break;
    case Change::MoveAway:
        UpdatePerson(personOf(code(45), QStringLiteral("员工45"), QStringLiteral("02")));
        break;
    case Change::DeleteOther:
        DeletePerson(code(10));
        break;
    case Change::DeleteCurrent:
        DeletePerson(code(40));
        break;
    }
}

} // namespace

class TestOpenViews : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void changeShowsInOpenListKeepingRowAndScroll_data();
    void changeShowsInOpenListKeepingRowAndScroll();
    void ownDeleteReloadsOnlyTheOtherList();
    void openRouteStaysOpenOnItsLine();
    void openOrderLinesStayOpenOnTheirLine();
    void burstIsOneRefresh();
    void hiddenListRefreshesWhenShown();
    void openDialogHoldsTheList();
    void onlyCommittedWritesAreAnnounced();
    void reviewInOnePieceWorkListShowsInTheOther();
    void openPickerKeepsSearchAndRow();
    void treeEditorWaitsWhileACategoryIsTyped();
    void rightsEditorListsNewOperatorsKeepingUnsavedTicks();

private:
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<MessageRecorder> boxes_;
};

void TestOpenViews::init()
{
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
}

void TestOpenViews::cleanup()
{
    boxes_.reset();
    db_.reset();
}

void TestOpenViews::changeShowsInOpenListKeepingRowAndScroll_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");   // psname of key, "<none>" when not listed
    QTest::addColumn<QString>("current");
    QTest::newRow("added") << int(Change::Add) << "P100" << "新来的" << code(40);
    QTest::newRow("renamed") << int(Change::Rename) << code(50) << "改名了" << code(40);
    QTest::newRow("moved to another department") << int(Change::MoveAway) << code(45) << "<none>" << code(40);
    QTest::newRow("another row deleted") << int(Change::DeleteOther) << code(10) << "<none>" << code(40);
    // The current row is gone: the list stays at its place, on the row that moved up into it.
    QTest::newRow("current row deleted") << int(Change::DeleteCurrent) << code(40) << "<none>" << code(41);
}

void TestOpenViews::changeShowsInOpenListKeepingRowAndScroll()
{
    QFETCH(int, change);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(QString, current);
    seedStaff();
    auto list = openPersonList();
    const int scrolled = top(*list);
    QVERIFY(scrolled > 0);
    QSignalSpy reloads(&rowsOf(*list), &QAbstractItemModel::modelReset);

    apply(Change(change));

    QTRY_COMPARE(reloads.count(), 1);
    QCOMPARE(valueOf(*list, QStringLiteral("psno"), key, QStringLiteral("psname")), expected);
    QCOMPARE(currentKey(*list, QStringLiteral("psno")), current);
    QCOMPARE(top(*list), scrolled);
    settle();
    QCOMPARE(reloads.count(), 1);
}

// The list that deletes puts itself in step; only the other list reloads.
void TestOpenViews::ownDeleteReloadsOnlyTheOtherList()
{
    seedStaff();
    auto mine = openPersonList();
    auto other = openPersonList();
    QSignalSpy mineReloads(&rowsOf(*mine), &QAbstractItemModel::modelReset);
    QSignalSpy otherReloads(&rowsOf(*other), &QAbstractItemModel::modelReset);

    gridOf(*mine).setCurrentRow(rowsOf(*mine).locate(QStringLiteral("psno"), code(12)));
    child<QToolButton>(*mine, "btnDel")->click();

    QTRY_COMPARE(otherReloads.count(), 1);
    settle();
    QCOMPARE(mineReloads.count(), 0);
    for (QWidget* form : {static_cast<QWidget*>(mine.get()), static_cast<QWidget*>(other.get())})
        QCOMPARE(rowsOf(*form).locate(QStringLiteral("psno"), code(12)), -1);
    QCOMPARE(currentKey(*other, QStringLiteral("psno")), code(40));
}

// A product's route open under the list stays open on the clerk's line when the route changes
// elsewhere, and shows the change.
void TestOpenViews::openRouteStaysOpenOnItsLine()
{
    Db::Exec(QStringLiteral("insert into goodstype (typeno, typename, pno, xlevel) values ('01', '成衣', '', 1)"));
    Db::Exec(QStringLiteral("insert into goods (spno, spname, hlpcode, typeno) values ('SP01', '衬衫', 'cs', '01'),"
                            " ('SP02', '裤子', 'kz', '01')"));
    Db::Exec(QStringLiteral("insert into jjgxtype (typeno, typename, pno, xlevel) values ('01', '缝制', '', 1)"));
    Db::Exec(QStringLiteral("insert into jjgx (gxno, gxname, hlpcode, typeno, price) values ('G01', '上领', 'sl', '01', 0.5),"
                            " ('G02', '锁边', 'sb', '01', 0.2), ('G03', '钉扣', 'dk', '01', 0.3)"));
    Db::Exec(QStringLiteral("insert into goods_gx (spno, gxno, sl, price, je, pxh) values ('SP02', 'G01', 1, 0.5, 0.5, 1),"
                            " ('SP02', 'G02', 1, 0.2, 0.2, 2), ('SP02', 'G03', 1, 0.3, 0.3, 3)"));
    TfrmGoods list;
    RunFormCreate(&list);
    list.show();
    gridOf(list).setCurrentRow(rowsOf(list).locate(QStringLiteral("spno"), QStringLiteral("SP02")));
    list.ShowRoute();
    auto* lines = child<DBGrid>(list, "gridGx");
    lines->setCurrentRow(1);
    QSignalSpy reloads(&rowsOf(list), &QAbstractItemModel::modelReset);

    UpdateGoodsGx(QStringLiteral("SP02"), QStringLiteral("G02"), 2, 0.25, 2);

    QTRY_COMPARE(reloads.count(), 1);
    QCOMPARE(currentKey(list, QStringLiteral("spno")), QStringLiteral("SP02"));
    QVERIFY(lines->dataSet()->isOpen());
    QCOMPARE(lines->currentRow(), 1);
    QCOMPARE(lines->dataSet()->value(1, QStringLiteral("je")).toDouble(), 0.5);
    QCOMPARE(child<QLabel>(list, "lblDetail")->text(), QStringLiteral("当前产品：[SP02]裤子"));
}

// The same for an order's lines under the order list.
void TestOpenViews::openOrderLinesStayOpenOnTheirLine()
{
    Db::Exec(QStringLiteral("insert into goodstype (typeno, typename, pno, xlevel) values ('01', '成衣', '', 1)"));
    Db::Exec(QStringLiteral("insert into goods (spno, spname, hlpcode, typeno) values ('SP01', '衬衫', 'cs', '01')"));
    Db::Exec(QStringLiteral("insert into jjgxtype (typeno, typename, pno, xlevel) values ('01', '缝制', '', 1)"));
    Db::Exec(QStringLiteral("insert into jjgx (gxno, gxname, hlpcode, typeno, price) values ('G01', '上领', 'sl', '01', 0.5),"
                            " ('G02', '锁边', 'sb', '01', 0.2), ('G03', '钉扣', 'dk', '01', 0.3)"));
    Db::Exec(QStringLiteral("insert into goods_gx (spno, gxno, sl, price, je, pxh) values ('SP01', 'G01', 1, 0.5, 0.5, 1),"
                            " ('SP01', 'G02', 1, 0.2, 0.2, 2), ('SP01', 'G03', 1, 0.3, 0.3, 3)"));
    TDjdata order;
    order.djdate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    order.orderno = QStringLiteral("A1");
    order.spno = QStringLiteral("SP01");
    order.spsl = 100;
    SaveDjdata(kSaveAdd, order);
    GenerateDjdataGx(order.pid);
    TfrmDjData list;
    RunFormCreate(&list);
    list.show();
    QTRY_VERIFY(rowsOf(list).isOpen());
    gridOf(list).setCurrentRow(rowsOf(list).locate(QStringLiteral("pid"), order.pid));
    list.ShowLines();
    auto* lines = child<DBGrid>(list, "gridGx");
    QVERIFY(lines->dataSet()->isOpen());
    lines->setCurrentRow(1);
    const int xh = lines->dataSet()->value(1, QStringLiteral("xh")).toInt();
    QSignalSpy reloads(&rowsOf(list), &QAbstractItemModel::modelReset);

    UpdateDjdataGx(order.pid, xh, 2, 0.25, 60);

    QTRY_COMPARE(reloads.count(), 1);
    QVERIFY(lines->dataSet()->isOpen());
    QCOMPARE(lines->currentRow(), 1);
    QCOMPARE(lines->dataSet()->value(1, QStringLiteral("sl")).toDouble(), 60.0);
    QVERIFY(child<QLabel>(list, "lblSp")->text().contains(QStringLiteral("A1")));
}

void TestOpenViews::burstIsOneRefresh()
{
    seedStaff();
    auto list = openPersonList();
    QSignalSpy reloads(&rowsOf(*list), &QAbstractItemModel::modelReset);

    for (int n = 1; n <= 20; ++n)
        UpdatePerson(personOf(code(n), QStringLiteral("批量%1").arg(n)));
    std::vector<TPerson> imported;
    for (int n = 0; n < 500; ++n)
        imported.push_back(personOf(QStringLiteral("N%1").arg(n, 4, 10, QLatin1Char('0')), QStringLiteral("导入")));
    QCOMPARE(ImportPersons(imported), 500);

    QTRY_COMPARE(reloads.count(), 1);
    settle();
    QCOMPARE(reloads.count(), 1);
    QCOMPARE(rowsOf(*list).rowCount(), kStaff + 500);
    QCOMPARE(valueOf(*list, QStringLiteral("psno"), code(20), QStringLiteral("psname")), QStringLiteral("批量20"));
    QCOMPARE(currentKey(*list, QStringLiteral("psno")), code(40));
}

// A list in a tab behind the others does nothing until it comes to the front.
void TestOpenViews::hiddenListRefreshesWhenShown()
{
    seedStaff();
    auto list = openPersonList();
    QSignalSpy reloads(&rowsOf(*list), &QAbstractItemModel::modelReset);
    list->hide();

    apply(Change::Rename);
    apply(Change::Add);
    settle();
    QCOMPARE(reloads.count(), 0);

    list->show();
    QTRY_COMPARE(reloads.count(), 1);
    QCOMPARE(valueOf(*list, QStringLiteral("psno"), code(50), QStringLiteral("psname")), QStringLiteral("改名了"));
    QCOMPARE(valueOf(*list, QStringLiteral("psno"), QStringLiteral("P100"), QStringLiteral("psname")),
             QStringLiteral("新来的"));
}

// While a dialog is open (an editor in the middle of a change) the rows under it stay still.
void TestOpenViews::openDialogHoldsTheList()
{
    seedStaff();
    auto list = openPersonList();
    QSignalSpy reloads(&rowsOf(*list), &QAbstractItemModel::modelReset);
    QDialog editor(list.get());
    editor.setModal(true);
    editor.show();
    QVERIFY(QApplication::activeModalWidget() == &editor);

    apply(Change::Rename);
    QTest::qWait(400);
    QCOMPARE(reloads.count(), 0);

    editor.close();
    QTRY_COMPARE(reloads.count(), 1);
    QCOMPARE(valueOf(*list, QStringLiteral("psno"), code(50), QStringLiteral("psname")), QStringLiteral("改名了"));
}

// A listener hears of a write only after it is stored, and never of one that was undone.
void TestOpenViews::onlyCommittedWritesAreAnnounced()
{
    seedStaff();
    QStringList heard;   // what a listener of employees saw at each announcement
    QObject listener;
    connect(&ChangeNotifier::instance(), &ChangeNotifier::changed, &listener, [&](RecordKind kind, const QVariantList& ids) {
        if (kind != RecordKind::Persons)
            return;
        Query q(QStringLiteral("select count(*) from person where psno = 'P200'"));
        q.exec();
        heard << QStringLiteral("%1: stored %2, in unit %3")
                     .arg(ids.value(0).toString())
                     .arg(q.next() ? q.value(0).toInt() : -1)
                     .arg(int(Transaction::active()));
    });

    // Refused by the service: nothing stored, nothing heard.
    QVERIFY(!failure([] { AddPerson(personOf(code(1), QStringLiteral("重复"))); }).startsWith(QLatin1String("<no")));
    QVERIFY(heard.isEmpty());

    // Saved inside a larger unit that is then undone.
    {
        Transaction outer;
        AddPerson(personOf(QStringLiteral("P200"), QStringLiteral("撤销")));
        QVERIFY(heard.isEmpty());
    }
    QVERIFY(heard.isEmpty());

    // An inner unit undone while the outer one commits: only the outer's write is heard.
    {
        Transaction outer;
        try {
            Transaction inner;
            UpdatePerson(personOf(code(2), QStringLiteral("内层")));
            throw AppError(QStringLiteral("放弃"));
        } catch (const AppError&) {
        }
        AddPerson(personOf(QStringLiteral("P200"), QStringLiteral("保存")));
        QVERIFY(heard.isEmpty());
        outer.commit();
    }
    QCOMPARE(heard, QStringList{QStringLiteral("P200: stored 1, in unit 0")});
}

// Reviewing a record in one piece-work list shows in the other, with its row and ticks kept.
void TestOpenViews::reviewInOnePieceWorkListShowsInTheOther()
{
    for (int n = 1; n <= 6; ++n)
        Query(QStringLiteral("insert into jjdata (pid, xid, jjtype, pstype, djno, operno, djdate, psno, bmno, gxno, price,"
                             " sl, je, check_state) values (:pid, :pid, '203', '301', :djno, '001', :djdate, 'P001', '01',"
                             " 'G01', 1, 1, 1, 0)"))
            .bind(QStringLiteral(":pid"), n)
            .bind(QStringLiteral(":djno"), QStringLiteral("J%1").arg(n))
            .bind(QStringLiteral(":djdate"), QStringLiteral("2024-03-%1 00:00:00").arg(n, 2, 10, QLatin1Char('0')))
            .exec();
    auto open = [] {
        auto form = std::make_unique<TfrmJjData>();
        SetFormTag(form.get(), 2005);
        form->resize(1200, 500);
        form->show();
        child<QDateTimeEdit>(*form, "edtSDT")->setDate({2024, 3, 1});
        child<QDateTimeEdit>(*form, "edtEDT")->setDate({2024, 3, 31});
        child<QToolButton>(*form, "btnRefresh")->click();
        return form;
    };
    auto reviewing = open();
    auto watching = open();
    const auto rowOf = [](QWidget& form, const char* djno) {
        return rowsOf(form).locate(QStringLiteral("djno"), QString::fromLatin1(djno));
    };
    gridOf(*watching).setTicked(rowOf(*watching, "J5"), true);
    gridOf(*watching).setCurrentRow(rowOf(*watching, "J3"));
    QSignalSpy reloads(&rowsOf(*watching), &QAbstractItemModel::modelReset);

    gridOf(*reviewing).setCurrentRow(rowOf(*reviewing, "J2"));
    child<QToolButton>(*reviewing, "btnCheck")->click();

    QTRY_COMPARE(reloads.count(), 1);
    QCOMPARE(valueOf(*watching, QStringLiteral("djno"), QStringLiteral("J2"), QStringLiteral("check_state")),
             QStringLiteral("1"));
    QCOMPARE(currentKey(*watching, QStringLiteral("djno")), QStringLiteral("J3"));
    QVERIFY(gridOf(*watching).isTicked(rowOf(*watching, "J5")));
    QCOMPARE(gridOf(*watching).tickedRows().size(), size_t(1));
}

// An open picker takes the change, keeping what was typed and the row the clerk is on.
void TestOpenViews::openPickerKeepsSearchAndRow()
{
    seedStaff();
    TfrmSelPerson picker;
    picker.setSearchText(QStringLiteral("P05"));
    picker.show();
    gridOf(picker).setCurrentRow(rowsOf(picker).locate(QStringLiteral("psno"), code(53)));

    UpdatePerson(personOf(code(55), QStringLiteral("改名了")));
    AddPerson(personOf(QStringLiteral("P059X"), QStringLiteral("新来的")));

    QTRY_COMPARE(valueOf(picker, QStringLiteral("psno"), code(55), QStringLiteral("psname")), QStringLiteral("改名了"));
    QCOMPARE(child<QLineEdit>(picker, "edt")->text(), QStringLiteral("P05"));
    QCOMPARE(rowsOf(picker).rowCount(), 11);   // P050 to P059 and the new one; the filter holds
    QCOMPARE(currentKey(picker, QStringLiteral("psno")), code(53));
}

// A category half typed in the tree editor is not swept away; the tree follows once it is done.
void TestOpenViews::treeEditorWaitsWhileACategoryIsTyped()
{
    seedStaff();
    TfrmDepart editor;
    RunFormCreate(&editor);
    editor.show();
    child<QToolButton>(editor, "btnAppend")->click();
    child<QLineEdit>(editor, "edtNo")->setText(QStringLiteral("03"));
    child<QLineEdit>(editor, "edtName")->setText(QStringLiteral("正在输入"));
    auto* tv = child<QTreeWidget>(editor, "tv");
    const auto listed = [tv](const QString& code) { return FindTreeNodeByCode(tv, code) >= 0; };

    AddDepart({QStringLiteral("04"), QStringLiteral("别处新增"), QString(), 1, 0});
    QTest::qWait(400);
    QVERIFY(!listed(QStringLiteral("04")));
    QCOMPARE(child<QLineEdit>(editor, "edtName")->text(), QStringLiteral("正在输入"));

    child<QToolButton>(editor, "btnCancel")->click();
    QTRY_VERIFY(listed(QStringLiteral("04")));
}

// The operator chosen in the rights editor stays, with the ticks not saved yet; one added in the
// operator dialog appears in the choice.
void TestOpenViews::rightsEditorListsNewOperatorsKeepingUnsavedTicks()
{
    AddOperator(operatorOf(QStringLiteral("002"), QStringLiteral("甲")));
    AddOperator(operatorOf(QStringLiteral("003"), QStringLiteral("乙")));
    TfrmRoleList editor;
    RunFormCreate(&editor);
    editor.show();
    auto* cbo = child<QComboBox>(editor, "cboName");
    auto* list = child<QListWidget>(editor, "list");
    cbo->setCurrentIndex(cbo->findData(QStringLiteral("003")));
    QVERIFY(list->count() > 0);
    list->item(0)->setCheckState(Qt::Checked);

    AddOperator(operatorOf(QStringLiteral("004"), QStringLiteral("丙")));
    QTRY_VERIFY(cbo->findData(QStringLiteral("004")) >= 0);
    QCOMPARE(cbo->currentData().toString(), QStringLiteral("003"));
    QCOMPARE(list->item(0)->checkState(), Qt::Checked);

    // The operator shown is deleted: the editor moves to the first and shows his rights.
    DeleteOperator(QStringLiteral("003"));
    QTRY_COMPARE(cbo->findData(QStringLiteral("003")), -1);
    QCOMPARE(cbo->currentData().toString(), QStringLiteral("002"));
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
}

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    app.setUp();
    TestOpenViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_openviews.moc"
