// The order forms: the list with its filters, review by rights, delete and change refusals, the
// order editor's checks and continuous entry, the line panel (add, change, delete, generate) with
// its refusals, the query variant, the order picker, and the index behind the "in use" check.
#include "JjFixtures.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/widgets/DBGrid.h"
#include "production/DjData.h"
#include "production/DjdataMdy.h"
#include "production/QryDjData.h"
#include "production/SelDj.h"
#include "services/Rights.h"
#include "store/Schema.h"
#include "store/Session.h"
#include "store/WorkRows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTableView>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace jj;

// QtTest runs these private slots in declaration order, and each slot that has a companion ending
// in _data runs once per row that companion adds. Every slot opens its own TestDb before seeding,
// so no slot depends on data another one left behind.
class TestDjForms : public QObject {
    Q_OBJECT
private slots:
    void inUseCheckUsesTheIndex();
    void olderFileGetsTheIndex();
    void listShowsOrdersAndLines();
    // The _data slots only declare columns and rows; QFETCH in the slot of the same name reads the
    // current row.
    void reviewFollowsRights_data();
    void reviewFollowsRights();
    void changeOpensWithTheRightFields_data();
    void changeOpensWithTheRightFields();
    void reviewedOrderIsRefusedEverywhere();
    void deleteRefusesOrderInUse();
    void editorChecksLeaveNothingWritten_data();
    void editorChecksLeaveNothingWritten();
    void editorAddsOrdersOneAfterAnother();
    void editorChangesOneOrder();
    void serviceKeepsReferencesOfAStaleList();
    void lineAddAndChange();
    void lineRefusalsForCompletedWork();
    void generateAsksAndMakesLines();
    void queryFormChangesNothing();
    void orderPickerListsWhatIsTyped();
    void orderPickerFindsWhatTheSearchFinds_data();
    void orderPickerFindsWhatTheSearchFinds();
};

namespace {

// Inserts one piece-work record for P001 on step G01 that names an order number and a line number,
// so the order and that line count as used. The pid is computed as max(pid) + 1 inside the same
// statement: the first call on an empty jjdata gets 1, the next gets 2. The amount is stored as 0
// because only the reference and the quantity matter to the callers.
QString recordAgainst(const QString& djno, const QString& xno, double sl)
{
    // QString::arg fills the lowest marker left. The first arg puts the quantity into %1, and the
    // two-string arg then fills %2 with the order number and %3 with the line number.
    sql(QStringLiteral("insert into jjdata (pid, xid, jjtype, pstype, djno, djdate, psno, gxno, sl, price, je, dj_djno, dj_xno)"
                       " values ((select coalesce(max(pid), 0) + 1 from jjdata), 1, '201', '1', 'JJ', '2024-03-02 00:00:00',"
                       " 'P001', 'G01', %1, 0.5, 0, '%2', '%3')")
            .arg(sl)
            .arg(djno, xno));
    return xno;
}

// Snapshot of every order and every order line as one string. Callers take it before an action
// that should be refused and compare it after, so any stored change shows up as a difference.
QString orderState()
{
    QStringList cells;
    // Each order becomes orderno:spno:spsl:state. A NULL review state reads as 0, so the seeded
    // order reads "A1:SP01:100:0" until it is reviewed.
    Query q(QStringLiteral("select orderno, spno, spsl, coalesce(check_state, 0) from djdata order by pid"));
    q.exec();
    while (q.next())
        cells << QStringLiteral("%1:%2:%3:%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                   q.value(3).toString());
    // Ordering by pid and then xh keeps the string stable between two snapshots of unchanged data.
    Query l(QStringLiteral("select pid, xh, xno, gxno, sl, price, pxh from djdata_gx order by pid, xh"));
    l.exec();
    while (l.next()) {
        QStringList line;
        // The 7 matches the seven columns selected for each line.
        for (int i = 0; i < 7; ++i)
            line << l.value(i).toString();
        cells << line.join(QLatin1Char(':'));
    }
    return cells.join(QLatin1Char('|'));
}

// Runs the action and reports whether it opened a modal dialog (which is then closed).
bool opensDialog(const std::function<void()>& action)
{
    // A modal dialog runs its own event loop, so this timer keeps firing while the action is
    // blocked inside exec(). On the first tick that finds a QDialog as the active modal widget, it
    // records the dialog and rejects it, which lets the action return.
    bool opened = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            dialog->reject();
        }
    });
    // If the action opens nothing it returns before control reaches an event loop, so the flag
    // stays false. The timer stops when it is destroyed on return.
    timer.start();
    action();
    return opened;
}

// Opens a list form ready to use. The start date is moved to 2024-01-01 so the March 2024 orders
// fall inside the range, the list is refreshed, and row 0 is selected so the line panel follows
// the first order. The default type is the entry form, and the query variant passes its own type.
// The form must have edtSDT, btnRefresh and grid, or field() stops the run.
template <typename Form = TfrmDjData>
std::unique_ptr<Form> openForm()
{
    auto form = std::make_unique<Form>();
    form->show();
    field<QDateTimeEdit>(*form, "edtSDT")->setDate(QDate(2024, 1, 1));
    field<QToolButton>(*form, "btnRefresh")->click();
    field<DBGrid>(*form, "grid")->setCurrentRow(0);
    return form;
}

// The form's order and line data sets are found by object name and dereferenced at once, so the
// form must create both under these names.
ClientDataSet& orders(QWidget& form) { return *form.findChild<ClientDataSet*>(QStringLiteral("cdsM")); }
ClientDataSet& lines(QWidget& form) { return *form.findChild<ClientDataSet*>(QStringLiteral("cdsGx")); }
// Asking for QAbstractButton lets one helper click both push buttons and tool buttons.
void click(QWidget& form, const char* name) { field<QAbstractButton>(form, name)->click(); }
bool enabled(QWidget& form, const char* name) { return field<QWidget>(form, name)->isEnabled(); }

// A second order, of the same product, without lines.
int addBareOrder(const QString& orderno)
{
    // No lines are generated for this order, so its line panel starts empty. Its quantity of 10 is
    // what the footer sum and the generated lines below build on.
    TDjdata order;
    order.djdate = QStringLiteral("2024-03-05");
    order.orderno = orderno;
    order.spno = QStringLiteral("SP01");
    order.spsl = 10;
    return SaveDjdata(kSaveAdd, order);
}

} // namespace

// ---- the index

void TestDjForms::inUseCheckUsesTheIndex()
{
    // The query plan text is specific to SQLite, so the check only runs on the file backend.
    SKIP_ON_SERVER("the plan is read from SQLite's own explain");
    TestDb db;
    Query q(QStringLiteral("explain query plan select 1 from jjdata where dj_djno = :djno limit 1"));
    // The bound value does not change the plan, so any order number will do here.
    q.bind(QStringLiteral(":djno"), QStringLiteral("DD202403010001")).exec();
    QStringList plan;
    while (q.next())
        plan << q.value(3).toString();
    QVERIFY2(plan.join(QLatin1Char(' ')).contains(QLatin1String("USING COVERING INDEX ix_jjdata_dj_djno"))
                 || plan.join(QLatin1Char(' ')).contains(QLatin1String("USING INDEX ix_jjdata_dj_djno")),
             qPrintable(plan.join(QLatin1Char(' '))));
}

// A file of the version before has no such index; opening it for work adds it and stamps the version.
void TestDjForms::olderFileGetsTheIndex()
{
    SKIP_ON_SERVER("an old file is a file");
    TestDb db;
    // A file as version 1 wrote it: without the index and what later versions added.
    sql(QStringLiteral("drop index ix_jjdata_dj_djno"));
    sql(QStringLiteral("drop table jjsum_day"));   // nor the summaries' totals of version 3
    sql(QStringLiteral("drop table jjsum_ps_day"));
    sql(QStringLiteral("drop table gzdata_ver"));    // nor the change counters of version 4
    sql(QStringLiteral("alter table djdata drop column xver"));
    sql(QStringLiteral("alter table jjdata drop column xver"));
    // Stamping user_version 1 is what marks the file as old to the schema code.
    sql(QStringLiteral("pragma user_version=1"));
    // The version is checked first and then the file is upgraded. Afterwards the index must exist
    // exactly once and the stamp must equal kVersion.
    Schema::CheckVersion();
    Schema::Upgrade();
    QCOMPARE(scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = 'ix_jjdata_dj_djno'")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("pragma user_version")).toInt(), Schema::kVersion);
    Schema::Upgrade();   // a current file is left as it is
    QCOMPARE(scalar(QStringLiteral("pragma user_version")).toInt(), Schema::kVersion);
}

// ---- the list

void TestDjForms::listShowsOrdersAndLines()
{
    TestDb db;
    seedWorkshop();
    addBareOrder(QStringLiteral("B7"));
    // Reviews the seeded order A1, which is why the first row below offers only the undo-review
    // button.
    CheckDjdata(1, 1, QStringLiteral("001"));
    MessageRecorder messages;
    auto form = openForm();
    QCOMPARE(form->windowTitle(), QStringLiteral("订单录入"));
    QCOMPARE(orders(*form).rowCount(), 2);
    auto* grid = field<DBGrid>(*form, "grid");
    // Footer column 6 sums the order quantities: 100 for A1 plus 10 for B7 gives 110.
    QCOMPARE(grid->footerValue(6), 110.0);   // quantities

    // Reviewed: only "弃审"; the lines follow the current order.
    QVERIFY(!enabled(*form, "btnCheck"));
    QVERIFY(enabled(*form, "btnUnCheck"));
    QCOMPARE(lines(*form).rowCount(), 2);
    QCOMPARE(field<QLabel>(*form, "lblSp")->text(), QStringLiteral("当前订单：A1/SP01/衬衫"));
    QVERIFY(enabled(*form, "btnAddGx") && enabled(*form, "btnAutoGx"));
    QCOMPARE(field<DBGrid>(*form, "gridGx")->footerValue(7), 75.0);   // 100 x 0.55 + 100 x 0.2
    // Row 1 is B7, which has no lines. The line panel reloads to zero rows but stays open, and the
    // label follows the newly selected order.
    grid->setCurrentRow(1);
    QVERIFY(lines(*form).isOpen());
    QCOMPARE(lines(*form).rowCount(), 0);
    QCOMPARE(field<QLabel>(*form, "lblSp")->text(), QStringLiteral("当前订单：B7/SP01/衬衫"));
    // B7 is not reviewed, so the enabled buttons are the reverse of A1's.
    QVERIFY(enabled(*form, "btnCheck"));
    QVERIFY(!enabled(*form, "btnUnCheck"));
    // Space reads them again.
    AddDjdataGx(2, QStringLiteral("G01"));
    QTest::keyClick(grid->view(), Qt::Key_Space);
    QCOMPARE(lines(*form).rowCount(), 1);

    // Review keeps the order's lines in view.
    click(*form, "btnCheck");
    QCOMPARE(field<QLabel>(*form, "lblSp")->text(), QStringLiteral("当前订单：B7/SP01/衬衫"));
    QCOMPARE(lines(*form).rowCount(), 1);
    // Undoing the review returns B7 to the unreviewed state, which the filter step relies on.
    click(*form, "btnUnCheck");

    // Filters: review state and order number text.
    field<QComboBox>(*form, "cboCheck")->setCurrentIndex(1);
    click(*form, "btnRefresh");
    QCOMPARE(orders(*form).rowCount(), 1);
    QCOMPARE(orders(*form).value(0, QStringLiteral("orderno")).toString(), QStringLiteral("B7"));
    field<QComboBox>(*form, "cboCheck")->setCurrentIndex(0);
    // No order number contains "%", so getting zero rows shows the text is matched literally and
    // not as an SQL wildcard. With no current order, both review buttons are disabled.
    type(*form, "edtOrderNo", QStringLiteral("%"));
    click(*form, "btnRefresh");
    QCOMPARE(orders(*form).rowCount(), 0);
    QVERIFY(!enabled(*form, "btnCheck") && !enabled(*form, "btnUnCheck"));
    // Nothing in the whole walk through the list may raise a message box.
    QCOMPARE(messages.count(), 0);
}

void TestDjForms::reviewFollowsRights_data()
{
    QTest::addColumn<QString>("operno");
    QTest::addColumn<bool>("funcRight");
    QTest::addColumn<bool>("allowed");
    // Operator 001 may review without any granted function right, while 002 needs the review
    // function on the order menu.
    QTest::newRow("super operator") << "001" << false << true;
    QTest::newRow("entry right only") << "002" << false << false;
    QTest::newRow("review right") << "002" << true << true;
}

void TestDjForms::reviewFollowsRights()
{
    QFETCH(QString, operno);
    QFETCH(bool, funcRight);
    QFETCH(bool, allowed);
    TestDb db;
    seedWorkshop();
    addBareOrder(QStringLiteral("B7"));
    // Operator 002 gets the menu itself in every row. Only the third row also grants the review
    // function.
    sql(QStringLiteral("insert into operator (operno, opername, pwd, state) values ('002', '李会计', '', 0)"));
    GrantMenu(QStringLiteral("002"), kMenuDjdata);
    if (funcRight)
        GrantFunc(QStringLiteral("002"), kMenuDjdata, kFuncCheck);
    // The current operator is set before the form opens, so both the form and the service see it
    // for the click.
    CurrentOperNo = operno;
    MessageRecorder messages;
    auto form = openForm();
    // Row 1 is the unreviewed B7, so a review is possible whenever the rights allow it.
    field<DBGrid>(*form, "grid")->setCurrentRow(1);

    click(*form, "btnCheck");
    if (!allowed) {
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().text, QStringLiteral("无操作权限"));
        QCOMPARE(messages.last().title, QStringLiteral("提示"));
        // On refusal no order is reviewed at all. A1 was not reviewed in this setup, so the count
        // of 0 covers both rows.
        QCOMPARE(scalar(QStringLiteral("select count(*) from djdata where check_state = 1")).toInt(), 0);
        return;
    }
    QCOMPARE(messages.count(), 0);
    // Back on the same order, now reviewed by the operator.
    QCOMPARE(field<DBGrid>(*form, "grid")->currentRow(), 1);
    QCOMPARE(orders(*form).value(1, QStringLiteral("check_state_desc")).toString(), QStringLiteral("已审核"));
    // The reviewing operator's number is stored with the order, so the super operator row expects
    // "001".
    QCOMPARE(scalar(QStringLiteral("select check_operno from djdata where orderno = 'B7'")).toString(), operno);
    QVERIFY(enabled(*form, "btnUnCheck"));
    click(*form, "btnUnCheck");
    QCOMPARE(scalar(QStringLiteral("select coalesce(check_state, 0) from djdata where orderno = 'B7'")).toInt(), 0);
    QVERIFY(enabled(*form, "btnCheck"));
}

void TestDjForms::changeOpensWithTheRightFields_data()
{
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<bool>("withLines");
    // An in-use order always has lines here, because the use record points at the seeded line
    // "00000001".
    QTest::newRow("bare order: everything") << false << false;
    QTest::newRow("with lines: no product or quantity") << false << true;
    QTest::newRow("in use: no order number") << true << true;
}

void TestDjForms::changeOpensWithTheRightFields()
{
    QFETCH(bool, inUse);
    QFETCH(bool, withLines);
    TestDb db;
    const QString djno = seedWorkshop();
    // Deleting every line turns the seeded order into a bare one before the form loads it.
    if (!withLines)
        sql(QStringLiteral("delete from djdata_gx"));
    if (inUse)
        recordAgainst(djno, QStringLiteral("00000001"), 5);
    MessageRecorder messages;
    auto form = openForm();
    bool opened = false;
    // The callback handles the next modal dialog that opens. It checks the fields' contents and
    // enabled states and then rejects the dialog, so the click that opened it can return.
    OnNextModal([&](QWidget* dialog) {
        opened = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("修改订单"));
        QCOMPARE(shown(*dialog, "edtOrderNo"), QStringLiteral("A1"));
        QCOMPARE(shown(*dialog, "edtSpName"), QStringLiteral("衬衫"));
        QCOMPARE(shown(*dialog, "edtSl"), QStringLiteral("100"));
        // An order in use locks its order number, and an order with lines locks its product and
        // quantity.
        QCOMPARE(enabled(*dialog, "edtOrderNo"), !inUse);
        QCOMPARE(enabled(*dialog, "edtSpNo"), !withLines);
        QCOMPARE(enabled(*dialog, "edtSl"), !withLines);
        static_cast<QDialog*>(dialog)->reject();
    });
    click(*form, "btnMdy");
    QVERIFY(opened);
    QCOMPARE(messages.count(), 0);
}

// "修改", "删除" and every line button refuse a reviewed order before any dialog opens.
void TestDjForms::reviewedOrderIsRefusedEverywhere()
{
    TestDb db;
    seedWorkshop();
    CheckDjdata(1, 1, QStringLiteral("001"));
    MessageRecorder messages;
    auto form = openForm();
    // Space loads the reviewed order's lines, so the line buttons have lines to act on.
    QTest::keyClick(field<DBGrid>(*form, "grid")->view(), Qt::Key_Space);
    // A current line is needed so that the delete-line and change-line buttons reach their own
    // review check.
    field<DBGrid>(*form, "gridGx")->setCurrentRow(0);
    const QString before = orderState();
    for (const char* button : {"btnMdy", "btnDel", "btnAddGx", "btnDelGx", "btnMdyGx", "btnAutoGx"}) {
        // Messages are cleared on each pass, so every button must produce exactly one message of
        // its own.
        messages.clear();
        QVERIFY2(!opensDialog([&] { click(*form, button); }), button);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().text, QStringLiteral("已审核，不允许操作"));
    }
    QCOMPARE(orderState(), before);
}

void TestDjForms::deleteRefusesOrderInUse()
{
    TestDb db;
    const QString djno = seedWorkshop();
    addBareOrder(QStringLiteral("B7"));
    // The record names the seeded order, which is row 0, so the first delete is refused.
    recordAgainst(djno, QStringLiteral("00000002"), 1);
    MessageRecorder messages;
    auto form = openForm();
    const QString before = orderState();
    click(*form, "btnDel");
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("订单已引用，不允许删除"));
    QCOMPARE(orderState(), before);

    // The bare one goes after the question; "No" keeps it.
    field<DBGrid>(*form, "grid")->setCurrentRow(1);
    messages.clear();
    // The queued "No" answers the confirmation question, so B7 must survive this click.
    messages.queueAnswer(MsgAnswer::No);
    click(*form, "btnDel");
    QCOMPARE(messages.last().text, QStringLiteral("订单包含的工序也将删除，继续吗？"));
    QCOMPARE(orderState(), before);

    // Changed on another desk since the list was loaded: not deleted unseen.
    TDjdata elsewhere = DjdataRows().fromRow(orders(*form), 1);
    elsewhere.mm = QStringLiteral("另一台电脑改的");
    SaveDjdata(kSaveModify, elsewhere);
    click(*form, "btnDel");
    QCOMPARE(messages.last().text, QStringLiteral("订单已被其他用户修改，请重新调出"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from djdata")).toInt(), 2);

    field<QToolButton>(*form, "btnRefresh")->click();
    // After the refresh, B7 is found by its order number rather than by position. With no answer
    // queued, the confirmation lets the delete go ahead, and one order remains both in the file
    // and in the list.
    field<DBGrid>(*form, "grid")->setCurrentRow(orders(*form).locate(QStringLiteral("orderno"), QStringLiteral("B7")));
    click(*form, "btnDel");
    QCOMPARE(scalar(QStringLiteral("select count(*) from djdata")).toInt(), 1);
    QCOMPARE(orders(*form).rowCount(), 1);
}

// ---- the editor

void TestDjForms::editorChecksLeaveNothingWritten_data()
{
    QTest::addColumn<QString>("orderno");
    QTest::addColumn<QString>("spno");
    QTest::addColumn<QString>("sl");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    // Every refusal uses the information icon except a missing product, which uses the error icon.
    const int info = int(MsgIcon::Information);
    // An order number of only spaces counts as empty.
    QTest::newRow("no order number") << "  " << "SP01" << "5" << "订单号不能为空" << info;
    QTest::newRow("no product") << "A2" << "" << "5" << "产品不能为空" << int(MsgIcon::Error);
    QTest::newRow("quantity 0") << "A2" << "SP01" << "0" << "数量不能为0" << info;
    // An empty quantity gives the same message as an explicit 0.
    QTest::newRow("no quantity") << "A2" << "SP01" << "" << "数量不能为0" << info;
    QTest::newRow("negative quantity") << "A2" << "SP01" << "-5" << "数量不能为负数" << info;
}

void TestDjForms::editorChecksLeaveNothingWritten()
{
    QFETCH(QString, orderno);
    QFETCH(QString, spno);
    QFETCH(QString, sl);
    QFETCH(QString, message);
    QFETCH(int, icon);
    TestDb db;
    seedWorkshop();
    MessageRecorder messages;
    ClientDataSet list;
    // The list holds only the seeded order, so a row count of 1 after a refused save means nothing
    // was appended to it.
    list.load(GetDjdataList(TQryRep{}));
    TfrmDjdataMdy editor;
    editor.AppendTo(&list);
    editor.show();
    type(editor, "edtOrderNo", orderno);
    // The product lookup is skipped for the row without a product, so that field stays blank.
    if (!spno.isEmpty())
        lookUp(editor, "edtSpNo", spno);
    type(editor, "edtSl", sl);
    const QString before = orderState();
    click(editor, "btnSave");
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, message);
    QCOMPARE(messages.last().title, QStringLiteral("提示"));
    QCOMPARE(int(messages.last().icon), icon);
    QCOMPARE(orderState(), before);
    QCOMPARE(list.rowCount(), 1);
    QVERIFY(editor.isVisible());

    // The same order sent to the service by another door: the same words, nothing stored.
    TDjdata order;
    order.djdate = QStringLiteral("2024-03-05");
    order.orderno = orderno;
    order.spno = spno;
    order.spsl = sl.toDouble();
    try {
        SaveDjdata(kSaveAdd, order);
        QFAIL("the service stored what the editor refuses");
    } catch (const Refusal& refusal) {
        QCOMPARE(refusal.text(), message);
    }
    QCOMPARE(orderState(), before);
}

// Order number and customer stay (both locked at first); product, quantity and remark go.
void TestDjForms::editorAddsOrdersOneAfterAnother()
{
    TestDb db;
    seedWorkshop();
    // This name appears in the list's operator column for each row the editor adds.
    CurrentOperName = QStringLiteral("系统管理员");
    MessageRecorder messages;
    ClientDataSet list;
    list.load(GetDjdataList(TQryRep{}));
    TfrmDjdataMdy editor;
    editor.AppendTo(&list);
    editor.show();
    QCOMPARE(editor.windowTitle(), QStringLiteral("添加订单"));
    QVERIFY(field<QCheckBox>(editor, "chkOrderNo")->isChecked() && field<QCheckBox>(editor, "chkBuyer")->isChecked());
    field<QDateEdit>(editor, "edtDt")->setDate(QDate(2024, 3, 9));
    type(editor, "edtOrderNo", QStringLiteral("C3"));
    type(editor, "edtBuyerName", QStringLiteral("华联"));
    // "cs" is the lookup code of SP01, so the lookup fills the product name from it.
    lookUp(editor, "edtSpNo", QStringLiteral("cs"));   // mnemonic
    QCOMPARE(shown(editor, "edtSpName"), QStringLiteral("衬衫"));
    type(editor, "edtSl", QStringLiteral("12.5"));
    type(editor, "edtMm", QStringLiteral("加急"));
    // The product has a route: its lines are offered; "No" leaves the order without them.
    messages.queueAnswer(MsgAnswer::No);
    click(editor, "btnSave");
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("订单已保存，按产品工序生成订单工序吗？"));
    // The first new order is found by its quantity of 12.5, which only it has.
    QCOMPARE(GetDjdataGxCount(scalar(QStringLiteral("select pid from djdata where spsl = 12.5")).toInt()), 0);
    messages.clear();
    QCOMPARE(shown(editor, "edtOrderNo"), QStringLiteral("C3"));
    QCOMPARE(shown(editor, "edtBuyerName"), QStringLiteral("华联"));
    for (const char* cleared : {"edtSpNo", "edtSpName", "edtSl", "edtMm"})
        QVERIFY2(shown(editor, cleared).isEmpty(), cleared);
    // After a save, focus goes back to the date so the next order can be typed at once.
    QCOMPARE(editor.focusWidget(), field<QDateEdit>(editor, "edtDt"));

    lookUp(editor, "edtSpNo", QStringLiteral("SP01"));
    type(editor, "edtSl", QStringLiteral("3"));
    click(editor, "btnSave");   // "Yes": the lines come with the order
    QCOMPARE(messages.count(), 1);
    // With no answer queued, the generate question goes ahead, so the 3-piece order gets both
    // route lines and its list row shows a count of 2.
    const int threePieces = scalar(QStringLiteral("select pid from djdata where spsl = 3")).toInt();
    QCOMPARE(GetDjdataGxCount(threePieces), 2);
    QCOMPARE(list.value(list.locate(QStringLiteral("pid"), threePieces), QStringLiteral("gxcount")).toInt(), 2);
    QCOMPARE(scalar(QStringLiteral("select count(*) from djdata where orderno = 'C3' and buyername = '华联'")).toInt(), 2);
    // The list now holds the seeded order and the two new ones. Row 1 is the first one added, with
    // quantity 12.5.
    QCOMPARE(list.rowCount(), 3);
    QCOMPARE(list.value(1, QStringLiteral("spsl")).toDouble(), 12.5);
    QCOMPARE(list.value(1, QStringLiteral("mm")).toString(), QStringLiteral("加急"));
    QCOMPARE(list.value(1, QStringLiteral("opername")).toString(), QStringLiteral("系统管理员"));
    QCOMPARE(list.value(1, QStringLiteral("djno")).toString(),
             scalar(QStringLiteral("select djno from djdata where spsl = 12.5")).toString());
    // A date picked in the date edit is stored with a midnight time part.
    QCOMPARE(scalar(QStringLiteral("select djdate from djdata where spsl = 12.5")).toString(),
             QStringLiteral("2024-03-09 00:00:00"));
    QVERIFY(editor.isVisible());
}

void TestDjForms::editorChangesOneOrder()
{
    TestDb db;
    seedWorkshop();
    // Without lines, the change may touch both quantity and order number.
    sql(QStringLiteral("delete from djdata_gx"));
    MessageRecorder messages;
    ClientDataSet list;
    list.load(GetDjdataList(TQryRep{}));
    TfrmDjdataMdy editor;
    // Opens list row 0 for change.
    editor.Change(&list, 0, true, true);
    editor.show();
    type(editor, "edtOrderNo", QStringLiteral("A1-改"));
    type(editor, "edtSl", QStringLiteral("80"));
    click(editor, "btnSave");
    // Saving a change asks nothing and closes the editor, unlike adding, which keeps the editor
    // open for the next order.
    QCOMPARE(messages.count(), 0);
    QVERIFY(!editor.isVisible());
    QCOMPARE(RowText(QStringLiteral("select orderno, spsl, buyername from djdata"), QStringLiteral("/")),
             QStringLiteral("A1-改/80/华联"));
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.value(0, QStringLiteral("orderno")).toString(), QStringLiteral("A1-改"));
    // The changed list row keeps the product name the list showed, and the buyer stays as seeded.
    QCOMPARE(list.value(0, QStringLiteral("spname")).toString(), QStringLiteral("衬衫"));
}

// A list loaded before the records or lines came cannot change what they rely on.
void TestDjForms::serviceKeepsReferencesOfAStaleList()
{
    TestDb db;
    const QString djno = seedWorkshop();
    ClientDataSet list;
    list.load(GetDjdataList(TQryRep{}));
    // The record is copied from a list loaded before the use record below exists, so the service
    // must check the stored state and not the list.
    TDjdata rec = DjdataRows().fromRow(list, 0);
    const QString before = orderState();

    // The seeded order has lines, so a new quantity is refused.
    rec.spsl = 120;
    try {
        SaveDjdata(kSaveModify, rec);
        QFAIL("quantity of an order with lines changed");
    } catch (const Refusal& e) {
        QCOMPARE(e.text(), QStringLiteral("分解工序后不允许再修改商品和数量"));
    }
    // The quantity is restored so that only the order number differs in the next save, which is
    // refused once the order is referenced.
    rec.spsl = 100;
    recordAgainst(djno, QStringLiteral("00000001"), 1);
    rec.orderno = QStringLiteral("A9");
    try {
        SaveDjdata(kSaveModify, rec);
        QFAIL("order number of an order in use changed");
    } catch (const Refusal& e) {
        QCOMPARE(e.text(), QStringLiteral("订单引用后不允许修改订单号"));
    }
    QCOMPARE(orderState(), before);
    // The rest of the order stays open to change.
    rec.orderno = QStringLiteral("A1");
    rec.buyername = QStringLiteral("百货");
    SaveDjdata(kSaveModify, rec);
    QCOMPARE(scalar(QStringLiteral("select buyername from djdata")).toString(), QStringLiteral("百货"));
}

// ---- lines

void TestDjForms::lineAddAndChange()
{
    TestDb db;
    seedWorkshop();
    MessageRecorder messages;
    auto form = openForm();
    QVERIFY(lines(*form).isOpen());   // the current order's lines are there at once

    // A step already among the lines.
    OnNextModal([](QWidget* picker) {
        auto* edt = picker->findChild<QLineEdit*>(QStringLiteral("edt"));
        edt->setText(QStringLiteral("G01"));
        field<QPushButton>(*picker, "btnOk")->click();
    });
    click(*form, "btnAddGx");
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("工序已存在"));
    QCOMPARE(lines(*form).rowCount(), 2);

    OnNextModal([](QWidget* picker) {
        picker->findChild<QLineEdit*>(QStringLiteral("edt"))->setText(QStringLiteral("G03"));
        field<QPushButton>(*picker, "btnOk")->click();
    });
    click(*form, "btnAddGx");
    QCOMPARE(lines(*form).rowCount(), 3);
    // The new line takes the next sequence number, 3, a quantity of 1 and the step's own price of
    // 0.3.
    QCOMPARE(RowText(QStringLiteral("select xh, sl, price from djdata_gx where gxno = 'G03'"), QStringLiteral(":")),
             QStringLiteral("3:1:0.3"));
    // The order row's line count follows the panel: 3 now.
    QCOMPARE(orders(*form).value(0, QStringLiteral("gxcount")).toInt(), 3);

    // Change the first line through the quantity dialog: amount to the cent, back on the same line.
    auto* gridGx = field<DBGrid>(*form, "gridGx");
    gridGx->setCurrentRow(lines(*form).locate(QStringLiteral("gxno"), QStringLiteral("G02")));
    OnNextModal([](QWidget* input) {
        // The quantity dialog opens with the line's current quantity of 100.
        QCOMPARE(shown(*input, "edtSl"), QStringLiteral("100"));
        type(*input, "edtSl", QStringLiteral("33"));
        type(*input, "edtPrice", QStringLiteral("0.125"));
        type(*input, "edtXh", QStringLiteral("7.6"));
        field<QPushButton>(*input, "btnOk")->click();
    });
    messages.clear();
    click(*form, "btnMdyGx");
    QCOMPARE(messages.count(), 0);
    // The amount is rounded to the cent: 33 × 0.125 = 4.125 is stored as 4.13. The sort value 7.6
    // is stored rounded to 8.
    QCOMPARE(RowText(QStringLiteral("select sl, price, je, pxh from djdata_gx where gxno = 'G02'"), QStringLiteral(":")),
             QStringLiteral("33:0.125:4.13:8"));
    // After the save, the panel stays on the G02 line.
    QCOMPARE(lines(*form).value(gridGx->currentRow(), QStringLiteral("gxno")).toString(), QStringLiteral("G02"));

    // Quantity 0 is refused and nothing is stored.
    const QString before = orderState();
    OnNextModal([](QWidget* input) {
        type(*input, "edtSl", QStringLiteral("0"));
        field<QPushButton>(*input, "btnOk")->click();
    });
    click(*form, "btnMdyGx");
    QCOMPARE(messages.last().text, QStringLiteral("数量不能为0"));
    QCOMPARE(orderState(), before);

    // A reviewed order's lines are refused by the service too, for a list that still shows it open.
    CheckDjdata(1, 1, QStringLiteral("001"));
    OnNextModal([](QWidget* input) {
        type(*input, "edtSl", QStringLiteral("9"));
        field<QPushButton>(*input, "btnOk")->click();
    });
    click(*form, "btnMdyGx");
    QCOMPARE(messages.last().text, QStringLiteral("已审核，不允许操作"));
    // The expected state is the earlier snapshot with only the order's review field changed. Its
    // first section "A1:SP01:100:0" becomes "A1:SP01:100:1", and the line sections are kept as
    // they were.
    QCOMPARE(orderState(), before.section(QLatin1Char('|'), 0, 0).replace(QStringLiteral(":0"), QStringLiteral(":1"))
                               + QLatin1Char('|') + before.section(QLatin1Char('|'), 1));
}

void TestDjForms::lineRefusalsForCompletedWork()
{
    TestDb db;
    const QString djno = seedWorkshop();
    // Two records on the G01 line add up to 75 of the ordered 100, leaving 25 still to do.
    recordAgainst(djno, QStringLiteral("00000001"), 30);
    recordAgainst(djno, QStringLiteral("00000001"), 45);
    MessageRecorder messages;
    auto form = openForm();
    // The lines are loaded again after the records exist, so the done and not-done columns include
    // them.
    form->ShowLines();
    auto* gridGx = field<DBGrid>(*form, "gridGx");
    const int g01 = lines(*form).locate(QStringLiteral("gxno"), QStringLiteral("G01"));
    QCOMPARE(lines(*form).value(g01, QStringLiteral("oksl")).toDouble(), 75.0);
    QCOMPARE(lines(*form).value(g01, QStringLiteral("notsl")).toDouble(), 25.0);
    gridGx->setCurrentRow(g01);
    const QString before = orderState();

    // Delete and generate refuse the used line with slightly different wording. Exactly two
    // messages confirm one per click.
    click(*form, "btnDelGx");
    QCOMPARE(messages.last().text, QStringLiteral("工序已引用，不能操作"));
    click(*form, "btnAutoGx");
    QCOMPARE(messages.last().text, QStringLiteral("工序已引用，不允许操作"));
    QCOMPARE(messages.count(), 2);
    QCOMPARE(orderState(), before);

    // The line nobody worked on goes after the question.
    gridGx->setCurrentRow(lines(*form).locate(QStringLiteral("gxno"), QStringLiteral("G02")));
    // G02 has no records, so it is deleted once the confirmation is answered, leaving one line in
    // both the panel and the file.
    click(*form, "btnDelGx");
    QCOMPARE(messages.last().text, QStringLiteral("确认操作吗？"));
    QCOMPARE(lines(*form).rowCount(), 1);
    QCOMPARE(GetDjdataGxCount(1), 1);
}

void TestDjForms::generateAsksAndMakesLines()
{
    TestDb db;
    seedWorkshop();
    addBareOrder(QStringLiteral("B7"));
    MessageRecorder messages;
    auto form = openForm();
    field<DBGrid>(*form, "grid")->setCurrentRow(1);
    QCOMPARE(lines(*form).rowCount(), 0);

    // No lines to lose: no question.
    click(*form, "btnAutoGx");
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("操作完成"));
    QCOMPARE(lines(*form).rowCount(), 2);
    // Lines there: asked first, and "No" keeps them.
    messages.queueAnswer(MsgAnswer::No);
    click(*form, "btnAutoGx");
    QCOMPARE(messages.last().text, QStringLiteral("本操作将清除订单原有工序，确认吗？"));
    QCOMPARE(GetDjdataGxCount(2), 2);
    QStringList made;
    Query madeLines(QStringLiteral("select sl, je from djdata_gx where pid = 2 order by xh"));
    madeLines.exec();
    while (madeLines.next())
        made << QStringLiteral("%1/%2").arg(madeLines.toDouble(QStringLiteral("sl")), 0, 'f', 1)
                    .arg(madeLines.toDouble(QStringLiteral("je")), 0, 'f', 1);
    // B7's quantity of 10 times the route quantity of 1 gives 10 on each line. The amounts are 10
    // × 0.55 = 5.5 and 10 × 0.2 = 2.0.
    QCOMPARE(made.join(QLatin1Char(' ')), QStringLiteral("10.0/5.5 10.0/2.0"));

    // A product without a route: refused, the lines stay.
    sql(QStringLiteral("delete from goods_gx"));
    const QString before = orderState();
    messages.clear();
    click(*form, "btnAutoGx");
    QCOMPARE(messages.last().text, QStringLiteral("产品没有设置工序，不能生成"));
    QCOMPARE(orderState(), before);
    QCOMPARE(lines(*form).rowCount(), 2);
}

// ---- the query variant and the picker

void TestDjForms::queryFormChangesNothing()
{
    TestDb db;
    seedWorkshop();
    MessageRecorder messages;
    // The query variant goes through the same helper, so its grids and data sets carry the entry
    // form's object names.
    auto form = openForm<TfrmQryDjData>();
    QCOMPARE(form->windowTitle(), QStringLiteral("订单查询"));
    QCOMPARE(field<QLabel>(*form, "lblTitle")->text(), QStringLiteral("订单查询"));
    // Every editing button and the hint are hidden. Only refresh, export and btnRef2 remain
    // visible.
    for (const char* hidden : {"btnAdd", "btnMdy", "btnDel", "btnCheck", "btnUnCheck", "btnAddGx", "btnDelGx",
                               "btnMdyGx", "btnAutoGx", "lblHint"})
        QVERIFY2(!field<QWidget>(*form, hidden)->isVisible(), hidden);
    for (const char* shownButton : {"btnRefresh", "btnExport", "btnRef2"})
        QVERIFY2(field<QWidget>(*form, shownButton)->isVisible(), shownButton);
    QCOMPARE(orders(*form).rowCount(), 1);
    QTest::keyClick(field<DBGrid>(*form, "grid")->view(), Qt::Key_Space);
    QCOMPARE(lines(*form).rowCount(), 2);
    auto* gridGx = field<DBGrid>(*form, "gridGx");
    gridGx->setCurrentRow(0);
    // The double-click signal is emitted directly on the line grid. In the query form it must open
    // no dialog and show no message.
    QVERIFY(!opensDialog([&] { emit gridGx->rowDoubleClicked(0); }));
    QCOMPARE(messages.count(), 0);
}

void TestDjForms::orderPickerListsWhatIsTyped()
{
    TestDb db;
    seedWorkshop();
    addBareOrder(QStringLiteral("B7"));
    TDjdata other;
    other.djdate = QStringLiteral("2024-03-06");
    other.orderno = QStringLiteral("XA1");
    other.spno = QStringLiteral("SP01");
    other.spsl = 1;
    SaveDjdata(kSaveAdd, other);
    // A fresh picker lists nothing until text is typed.
    TfrmSelDj picker;
    QCOMPARE(picker.windowTitle(), QStringLiteral("选择订单"));
    auto* list = picker.findChild<ClientDataSet*>();
    auto* edt = picker.findChild<QLineEdit*>(QStringLiteral("edt"));
    QCOMPARE(list->rowCount(), 0);
    // "a1" matches A1 and XA1 without regard to letter case. "SP01" matches the product code of
    // all three orders.
    edt->setText(QStringLiteral("a1"));
    QCOMPARE(list->rowCount(), 2);   // A1 and XA1, letter case aside
    edt->setText(QStringLiteral("SP01"));
    QCOMPARE(list->rowCount(), 3);
    // A "%" lists nothing, because it is taken literally. Clearing the text empties the list
    // again.
    edt->setText(QStringLiteral("%"));
    QCOMPARE(list->rowCount(), 0);
    edt->setText(QString());
    QCOMPARE(list->rowCount(), 0);

    edt->setText(QStringLiteral("B7"));
    // Accepting with "B7" typed exposes that order's number, product name and document number
    // through the picker's accessors.
    picker.btnOkClick();
    QCOMPARE(picker.orderno(), QStringLiteral("B7"));
    QCOMPARE(picker.spname(), QStringLiteral("衬衫"));
    QVERIFY(picker.djno().startsWith(QLatin1String("DD")));
}

// The picker reads a narrow list once and narrows it in memory; for every kind of text it shows
// the orders, in the order and with the values, that the search over the full order rows finds.
void TestDjForms::orderPickerFindsWhatTheSearchFinds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("order number part, other case") << QStringLiteral("a1");
    QTest::newRow("product code prefix") << QStringLiteral("sp0");
    QTest::newRow("Chinese order number part") << QStringLiteral("春季");
    QTest::newRow("product name is not searched") << QStringLiteral("衬衫");
    QTest::newRow("wildcard taken literally") << QStringLiteral("%");
    QTest::newRow("nothing typed lists nothing") << QString();
}

void TestDjForms::orderPickerFindsWhatTheSearchFinds()
{
    QFETCH(QString, typed);
    TestDb db;
    seedWorkshop();
    // These order numbers are chosen for the search rules: XA1 contains A1, one number is Chinese,
    // and one holds a literal "%".
    addBareOrder(QStringLiteral("XA1"));
    addBareOrder(QStringLiteral("春季订单7"));
    addBareOrder(QStringLiteral("50%折扣"));
    TDjdata other;
    other.djdate = QStringLiteral("2024-02-01");   // earlier: listed first
    other.orderno = QStringLiteral("秋季A1");
    other.buyername = QStringLiteral("客户甲");
    other.spno = QStringLiteral("SP01");
    other.spsl = 3;
    other.mm = QStringLiteral("加急");
    SaveDjdata(kSaveAdd, other);

    // These are the columns compared between the search result and the picker's list.
    const QStringList shown{QStringLiteral("djdate"), QStringLiteral("djno"), QStringLiteral("orderno"),
                            QStringLiteral("buyername"), QStringLiteral("spno"), QStringLiteral("spname"),
                            QStringLiteral("spsl"), QStringLiteral("mm")};
    QStringList expected;
    // For empty text the expected list stays empty, and the search is not called at all.
    if (!typed.isEmpty()) {
        // The full search is the reference. Its rows, in its order, are turned into strings by
        // column position so they can be compared with the picker's rows by name.
        const ResultSet found = SearchDjdata(typed);
        for (int r = 0; r < found.rowCount(); ++r) {
            QStringList cells;
            for (const QString& f : shown)
                cells << found.value(r, found.columnIndex(f)).toString();
            expected << cells.join(QLatin1Char('|'));
        }
    }
    TfrmSelDj picker;
    auto* list = picker.findChild<ClientDataSet*>();
    picker.findChild<QLineEdit*>(QStringLiteral("edt"))->setText(typed);
    QStringList actual;
    for (int r = 0; r < list->rowCount(); ++r) {
        QStringList cells;
        for (const QString& f : shown)
            cells << list->value(r, f).toString();
        actual << cells.join(QLatin1Char('|'));
    }
    // The two lists are compared as wholes, so any difference in a value, in the row order or in
    // the row count fails the row.
    QCOMPARE(actual, expected);
    if (typed == QLatin1String("a1"))
        QCOMPARE(actual.size(), 3);   // A1, XA1 and 秋季A1
}

// QTEST_MAIN creates the application object the forms need and runs the slots. The moc include
// that follows is required because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestDjForms)
#include "tst_djforms.moc"
