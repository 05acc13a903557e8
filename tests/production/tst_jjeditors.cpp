// The single-worker piece-work editors: each kind's main path and amounts, continuous entry with
// locks, the order line's remaining quantity across saves and in change mode, refusals that leave
// the data as it was, "PRICE".
#include "JjFixtures.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "platform/Numbers.h"
#include "production/JjdataMdy.h"
#include "production/SelGxOfWork.h"
#include "shell/Application.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>

using namespace jj;

// Each test builds a fresh database with TestDb, seeds it through seedWorkshop, opens the
// single-worker list with openList(kPstypeSingle), then drives one editor the way a user would:
// lookUp, type, save and shown. The editor reads back from the list it was opened on.
// MessageRecorder captures every message the editor raises, so a test can check that a save was
// silent or can read the last refusal. The tests then check the jjdata table directly through
// Query and scalar, and check the list's rows.
class TestJjEditors : public QObject {
    Q_OBJECT
private slots:
    void amountsAndStoredRecord_data();
    void amountsAndStoredRecord();
    void continuousEntryKeepsLockedFields();
    void timeWageTakesEmployeePrice();
    void productStepNeedsProduct();
    void remainingQuantityAcrossSaves_data();
    void remainingQuantityAcrossSaves();
    void changeCountsOnlyTheChange();
    void refusedChangeLeavesDataAsItWas();
    void priceParamLocksPrice();
};

namespace {

// The by-order editor with employee, order A1 and its G01 line chosen.
std::unique_ptr<TfrmJjdataMdyDj> orderEditor(ClientDataSet* list)
{
    // Fills the employee, then the order, then the line, in the same order a user would; the line
    // lookup depends on the order chosen before it.
    auto editor = openEditor<TfrmJjdataMdyDj>(list);
    lookUp(*editor, "edtPsNo", QStringLiteral("P001"));
    lookUp(*editor, "edtOrderNo", QStringLiteral("A1"));
    lookUp(*editor, "edtGxNo", QStringLiteral("G01"));
    return editor;
}

} // namespace

// Each row gives a price and a quantity as typed, plus the amount expected to two places. For
// example, 0.12345 × 10 = 1.2345 shows as 1.23, and 0.125 × 1 = 0.125 rounds up to 0.13.
void TestJjEditors::amountsAndStoredRecord_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("sl");
    QTest::addColumn<double>("je");
    QTest::newRow("five decimals of price") << "0.12345" << "10" << 1.23;
    QTest::newRow("half a cent rounds away from zero") << "0.125" << "1" << 0.13;
    QTest::newRow("fractions of both") << "2.5" << "0.5" << 1.25;
}

// By step: employee and step looked up by code, the amount to the cent, the record and list row.
void TestJjEditors::amountsAndStoredRecord()
{
    QFETCH(QString, price);
    QFETCH(QString, sl);
    QFETCH(double, je);
    // The database object is created first in every test so that seeding, lists and editors all
    // work against a fresh store.
    TestDb db;
    seedWorkshop();
    MessageRecorder messages;
    auto list = openList(kPstypeSingle);
    auto editor = openEditor<TfrmJjdataMdyGx>(list.get());
    QCOMPARE(editor->windowTitle(), QStringLiteral("添加计件数据-按工序"));
    // The lookup resolves the typed text "zs" to employee code P001, which is what the stored
    // record holds.
    lookUp(*editor, "edtPsNo", QStringLiteral("zs"));
    QCOMPARE(shown(*editor, "edtPsName"), QStringLiteral("张三"));
    lookUp(*editor, "edtGxNo", QStringLiteral("G01"));
    QCOMPARE(shown(*editor, "edtGxName"), QStringLiteral("上领"));
    QCOMPARE(shown(*editor, "edtUnit"), QStringLiteral("件"));
    // Before anything is typed, the step lookup has already filled the price from the step, as
    // 0.5.
    QCOMPARE(shown(*editor, "edtPrice"), QStringLiteral("0.5"));
    type(*editor, "edtPrice", price);
    type(*editor, "edtSl", sl);
    // The amount box is recalculated as soon as price and quantity are typed and is formatted to
    // two decimals, so the check compares text rather than a number.
    QCOMPARE(shown(*editor, "edtJe"), QString::number(je, 'f', 2));
    field<QDateEdit>(*editor, "edtDt")->setDate(QDate(2024, 3, 5));
    save(*editor);

    QCOMPARE(messages.count(), 0);
    Query q(QStringLiteral("select * from jjdata"));
    q.exec();
    QVERIFY(q.next());
    // The by-step editor stores kind 203 and leaves the product code empty; the time-wage test
    // below expects 204 for its kind.
    QCOMPARE(q.text(QStringLiteral("jjtype")), QStringLiteral("203"));
    QCOMPARE(q.text(QStringLiteral("pstype")), QStringLiteral("301"));
    QCOMPARE(q.text(QStringLiteral("psno")), QStringLiteral("P001"));
    QCOMPARE(q.text(QStringLiteral("bmno")), QStringLiteral("01"));
    QCOMPARE(q.text(QStringLiteral("spno")), QString());
    QCOMPARE(q.toDouble(QStringLiteral("je")), je);
    QCOMPARE(q.text(QStringLiteral("djdate")), QStringLiteral("2024-03-05 00:00:00"));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->value(0, QStringLiteral("psname")).toString(), QStringLiteral("张三"));
    QCOMPARE(list->value(0, QStringLiteral("unit")).toString(), QStringLiteral("件"));
    QCOMPARE(list->value(0, QStringLiteral("je")).toDouble(), je);
    // The list row carries the same document number the service gave the stored record, so the
    // list is refreshed from the save rather than built separately.
    QCOMPARE(list->value(0, QStringLiteral("djno")).toString(), q.text(QStringLiteral("djno")));
    // In add mode a successful save leaves the editor open for the next entry; change mode,
    // further down, closes it instead.
    QVERIFY(editor->isVisible());
}

// Locked employee and step stay; unlocked order number goes; quantity and remark always go.
void TestJjEditors::continuousEntryKeepsLockedFields()
{
    TestDb db;
    seedWorkshop();
    MessageRecorder messages;
    auto list = openList(kPstypeSingle);
    auto editor = openEditor<TfrmJjdataMdyGx>(list.get());
    // Only the order number is unlocked here, so after the save it is cleared while the locked
    // employee and step keep their values and the step's price of 0.3.
    field<QCheckBox>(*editor, "chkOrderNo")->setChecked(false);
    lookUp(*editor, "edtPsNo", QStringLiteral("P002"));
    type(*editor, "edtOrderNo", QStringLiteral("X-9"));
    lookUp(*editor, "edtGxNo", QStringLiteral("G03"));
    type(*editor, "edtSl", QStringLiteral("4"));
    type(*editor, "edtMm", QStringLiteral("返工"));
    save(*editor);
    QCOMPARE(shown(*editor, "edtPsNo"), QStringLiteral("P002"));
    QCOMPARE(shown(*editor, "edtGxNo"), QStringLiteral("G03"));
    QCOMPARE(shown(*editor, "edtPrice"), QStringLiteral("0.3"));
    QCOMPARE(shown(*editor, "edtOrderNo"), QString());
    QCOMPARE(shown(*editor, "edtSl"), QString());
    QCOMPARE(shown(*editor, "edtJe"), QStringLiteral("0.00"));
    QCOMPARE(shown(*editor, "edtMm"), QString());
    // After a save, focus goes back to the date box, ready for the next record.
    QCOMPARE(editor->focusWidget(), field<QDateEdit>(*editor, "edtDt"));

    // The next record is a record of its own; with the employee unlocked he goes too.
    field<QCheckBox>(*editor, "chkPs")->setChecked(false);
    type(*editor, "edtSl", QStringLiteral("2"));
    save(*editor);
    QCOMPARE(records(), 2);
    QCOMPARE(scalar(QStringLiteral("select orderno from jjdata where pid = 1")).toString(), QStringLiteral("X-9"));
    // The second record is 0.3 × 2 = 0.6, and the first record kept the order number X-9 that was
    // cleared from the screen afterwards.
    QCOMPARE(scalar(QStringLiteral("select je from jjdata where pid = 2")).toDouble(), 0.6);
    QCOMPARE(shown(*editor, "edtPsNo"), QString());
    QCOMPARE(shown(*editor, "edtPsName"), QString());
    QCOMPARE(list->rowCount(), 2);

    // Saving without an employee stops at the first check.
    save(*editor);
    // With the employee box empty, the save is refused with a message and no third record is
    // written.
    QCOMPARE(messages.last().text, QStringLiteral("员工不能为空"));
    QCOMPARE(records(), 2);
}

void TestJjEditors::timeWageTakesEmployeePrice()
{
    TestDb db;
    seedWorkshop();
    MessageRecorder messages;
    auto list = openList(kPstypeSingle);
    auto editor = openEditor<TfrmJjdataMdyTm>(list.get());
    // The time-wage editor has no unit box at all.
    QVERIFY(!editor->findChild<QLineEdit*>(QStringLiteral("edtUnit")));
    lookUp(*editor, "edtPsNo", QStringLiteral("P001"));
    // With this editor the price comes from the employee, here 15, so 8 × 15 gives 120.00 without
    // any step.
    QCOMPARE(shown(*editor, "edtPrice"), QStringLiteral("15"));
    type(*editor, "edtSl", QStringLiteral("8"));
    QCOMPARE(shown(*editor, "edtJe"), QStringLiteral("120.00"));
    save(*editor);   // no step needed
    QCOMPARE(messages.count(), 0);
    QCOMPARE(scalar(QStringLiteral("select je from jjdata")).toDouble(), 120.0);
    QCOMPARE(scalar(QStringLiteral("select jjtype from jjdata")).toString(), QStringLiteral("204"));

    // A step taken without a product comes from all steps and leaves the employee's price.
    lookUp(*editor, "edtGxNo", QStringLiteral("G03"));
    QCOMPARE(shown(*editor, "edtGxName"), QStringLiteral("钉扣"));
    QCOMPARE(shown(*editor, "edtPrice"), QStringLiteral("15"));
    // Clearing the employee sets the price to 0.
    field<QCheckBox>(*editor, "chkPs")->setChecked(false);
    auto* ps = field<LookupField>(*editor, "edtPsNo");
    ps->setFocus();
    QTest::keyClick(ps, Qt::Key_Backspace);
    QCOMPARE(shown(*editor, "edtPrice"), QString());
}

void TestJjEditors::productStepNeedsProduct()
{
    TestDb db;
    seedWorkshop();
    MessageRecorder messages;
    auto list = openList(kPstypeSingle);
    auto editor = openEditor<TfrmJjdataMdySp>(list.get());
    lookUp(*editor, "edtPsNo", QStringLiteral("P001"));
    lookUp(*editor, "edtGxNo", QStringLiteral("G01"));
    // Picking a step before a product raises the message, empties the step box and moves focus to
    // the product box.
    QCOMPARE(messages.last().text, QStringLiteral("请先选择产品"));
    QCOMPARE(shown(*editor, "edtGxNo"), QString());
    QCOMPARE(editor->focusWidget(), field<QWidget>(*editor, "edtSpNo"));

    lookUp(*editor, "edtSpNo", QStringLiteral("cs"));
    QCOMPARE(shown(*editor, "edtSpName"), QStringLiteral("衬衫"));
    lookUp(*editor, "edtGxNo", QStringLiteral("G01"));
    QCOMPARE(shown(*editor, "edtPrice"), QStringLiteral("0.55"));   // the route's price, not the step's
    type(*editor, "edtSl", QStringLiteral("3"));
    save(*editor);
    // One query joins product, step and amount into a single string, with 0.55 × 3 = 1.65.
    QCOMPARE(scalar(QStringLiteral("select spno || '/' || gxno || '/' || je from jjdata")).toString(),
             QStringLiteral("SP01/G01/1.65"));
}

void TestJjEditors::remainingQuantityAcrossSaves_data()
{
    QTest::addColumn<QString>("overgo");
    QTest::addColumn<int>("stored");
    // Both rows expect the same refusal message on the second save; only the number of stored
    // records differs between them.
    QTest::newRow("OVERGO 0: the second save is refused") << "0" << 1;
    QTest::newRow("OVERGO 1: both go through") << "1" << 2;
}

// Remaining 100, two saves of 60 with order and step locked: the figure shown goes down after
// the first, so the second passes it only where "OVERGO" allows.
void TestJjEditors::remainingQuantityAcrossSaves()
{
    QFETCH(QString, overgo);
    QFETCH(int, stored);
    TestDb db;
    const QString djno = seedWorkshop();
    // The parameter is set before the editor opens, and the editor reads it when it checks a save.
    SetParam(QStringLiteral("OVERGO"), overgo);
    MessageRecorder messages;
    auto list = openList(kPstypeSingle);
    auto editor = orderEditor(list.get());
    // Choosing the order and its line fills the document number, product, line number, the route
    // price and the remaining quantity of 100.
    QCOMPARE(shown(*editor, "edtDjno"), djno);
    QCOMPARE(shown(*editor, "edtSpNo"), QStringLiteral("SP01"));
    QCOMPARE(shown(*editor, "edtXNo"), QStringLiteral("00000001"));
    QCOMPARE(shown(*editor, "edtPrice"), QStringLiteral("0.55"));
    QCOMPARE(shown(*editor, "edtNotSl"), QStringLiteral("100"));
    type(*editor, "edtSl", QStringLiteral("60"));
    save(*editor);
    QCOMPARE(messages.count(), 0);
    // The remaining figure shown drops from 100 to 40 after the first save of 60, and the locked
    // step stays chosen.
    QCOMPARE(shown(*editor, "edtNotSl"), QStringLiteral("40"));
    QCOMPARE(shown(*editor, "edtGxNo"), QStringLiteral("G01"));
    type(*editor, "edtSl", QStringLiteral("60"));
    save(*editor);
    QCOMPARE(messages.last().text, QStringLiteral("计件数量或变更数量超出剩余数量"));
    QCOMPARE(records(), stored);
    QCOMPARE(scalar(QStringLiteral("select dj_djno || '/' || dj_xno from jjdata where pid = 1")).toString(),
             djno + QStringLiteral("/00000001"));

    // The step picker still lists the locked order's lines.
    OnNextModal([](QWidget* dialog) {
        QVERIFY(qobject_cast<TfrmSelGxOfDj*>(dialog));
        static_cast<QDialog*>(dialog)->reject();
    });
    field<LookupField>(*editor, "edtGxNo")->openPicker();
}

// A stored 30 on a line of 100 with 60 more done: remaining (counting it) 10, so 40 passes, 41
// does not; the amount stays as stored until price or quantity change.
void TestJjEditors::changeCountsOnlyTheChange()
{
    TestDb db;
    seedWorkshop();
    MessageRecorder messages;
    auto list = openList(kPstypeSingle);
    {
        auto editor = orderEditor(list.get());
        type(*editor, "edtSl", QStringLiteral("60"));
        save(*editor);
        type(*editor, "edtSl", QStringLiteral("30"));
        // Two saves on the same line: 60, then 30, leaving 10 of the 100 remaining.
        save(*editor);
    }
    QCOMPARE(messages.count(), 0);
    // The stored amount is changed directly to 99.99 so that the editor can be shown to display
    // the stored amount rather than recomputing it. The list is reopened so that it picks up the
    // change.
    sql(QStringLiteral("update jjdata set je = 99.99 where pid = 2"));
    list = openList(kPstypeSingle);
    const int row = list->locate(QStringLiteral("pid"), 2);

    auto editor = openEditor<TfrmJjdataMdyDj>(list.get(), TEntryDialog::EditMode::Change, row);
    QCOMPARE(editor->windowTitle(), QStringLiteral("修改计件数据-按订单"));
    QCOMPARE(shown(*editor, "edtJe"), QStringLiteral("99.99"));
    // The remaining figure of 10 does not yet count this record's own 30, which adds to the
    // allowance: 10 + 30 = 40 is the most this record may hold.
    QCOMPARE(shown(*editor, "edtNotSl"), QStringLiteral("10"));
    // Passing through the order box unchanged keeps the step.
    auto* order = field<LookupField>(*editor, "edtOrderNo");
    order->setFocus();
    // Pressing Return in the order box without changing it must not reset the line number or the
    // route price.
    QTest::keyClick(order, Qt::Key_Return);
    QCOMPARE(shown(*editor, "edtXNo"), QStringLiteral("00000001"));
    QCOMPARE(shown(*editor, "edtPrice"), QStringLiteral("0.55"));

    type(*editor, "edtSl", QStringLiteral("41"));
    save(*editor);
    QCOMPARE(messages.last().text, QStringLiteral("计件数量或变更数量超出剩余数量"));
    // After the refused 41, the stored quantity is still 30 and the editor stays open with the
    // input.
    QCOMPARE(scalar(QStringLiteral("select sl from jjdata where pid = 2")).toDouble(), 30.0);
    QVERIFY(editor->isVisible());
    type(*editor, "edtSl", QStringLiteral("40"));
    save(*editor);
    QVERIFY(!editor->isVisible());
    QCOMPARE(scalar(QStringLiteral("select sl from jjdata where pid = 2")).toDouble(), 40.0);
    // Changing the quantity recalculates the amount as 0.55 × 40 = 22.0, replacing the 99.99, and
    // the list row shows the same value.
    QCOMPARE(scalar(QStringLiteral("select je from jjdata where pid = 2")).toDouble(), 22.0);
    QCOMPARE(list->value(row, QStringLiteral("je")).toDouble(), 22.0);
    QCOMPARE(records(), 2);
}

// A record reviewed meanwhile: the list's copy is stale, the service refuses, nothing changes.
void TestJjEditors::refusedChangeLeavesDataAsItWas()
{
    TestDb db;
    seedWorkshop();
    MessageRecorder messages;
    auto list = openList(kPstypeSingle);
    {
        auto editor = openEditor<TfrmJjdataMdyGx>(list.get());
        lookUp(*editor, "edtPsNo", QStringLiteral("P001"));
        lookUp(*editor, "edtGxNo", QStringLiteral("G01"));
        type(*editor, "edtSl", QStringLiteral("2"));
        save(*editor);
    }
    auto editor = openEditor<TfrmJjdataMdyGx>(list.get(), TEntryDialog::EditMode::Change, 0);
    // The record is changed in the database after the editor has loaded it, so the editor still
    // holds the old copy when it saves.
    CheckJjdata(1, 1, QStringLiteral("001"));
    type(*editor, "edtSl", QStringLiteral("9"));
    save(*editor);
    QCOMPARE(messages.last().text, QStringLiteral("已审核，不允许操作"));
    QCOMPARE(scalar(QStringLiteral("select sl from jjdata")).toDouble(), 2.0);
    QCOMPARE(list->value(0, QStringLiteral("sl")).toDouble(), 2.0);
    QVERIFY(editor->isVisible());
    // The refused save leaves the database, the list row and the typed quantity as they were, so
    // the user's input is not lost.
    QCOMPARE(shown(*editor, "edtSl"), QStringLiteral("9"));
}

void TestJjEditors::priceParamLocksPrice()
{
    TestDb db;
    seedWorkshop();
    auto list = openList(kPstypeSingle);
    // The parameter is read when each editor opens, so it is set before the first editor is opened
    // and reset before the second.
    SetParam(QStringLiteral("PRICE"), QStringLiteral("0"));
    auto locked = openEditor<TfrmJjdataMdyGx>(list.get());
    QVERIFY(field<QLineEdit>(*locked, "edtPrice")->isReadOnly());
    // The locked price box is both read-only and out of the tab order.
    QCOMPARE(field<QLineEdit>(*locked, "edtPrice")->focusPolicy(), Qt::NoFocus);
    SetParam(QStringLiteral("PRICE"), QString());
    auto open = openEditor<TfrmJjdataMdyGx>(list.get());
    QVERIFY(!field<QLineEdit>(*open, "edtPrice")->isReadOnly());
}

int main(int argc, char** argv)
{
    // The application object and its setUp run before any test so that the editors have the shell
    // they expect.
    TApplication app(argc, argv);
    app.setUp();
    TestJjEditors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_jjeditors.moc"
