// The piece-work lists: filters (bound, literal order numbers, whole end day), red rows and
// footers, review by rights, the change rules and the services' refusals shown by the list, the
// F-keys opening the editors in place, and the read-only and multi-worker variants.
#include "JjFixtures.h"
#include "MessageRecorder.h"
#include "TestDb.h"

#include "platform/widgets/DBGrid.h"
#include "production/JjData.h"
#include "kit/FormRegistry.h"
#include "store/Session.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace jj;

// Each test gets a fresh database seeded with the March 2024 records in init, and cleanup drops it
// again.
class TestJjLists : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filters_data();
    void filters();
    void redRowsFooterAndReviewButtons();
    void reviewNeedsFunction2();
    void batchReviewRenewsReviewed();
    void reviewedRowStaysInPlace();
    void opensOnTheMonthSoFar();
    void changeRules();
    void staleListShowsServiceRefusal();
    void changeCountersFollowTheList();
    void fKeysOpenEditorsAndAddInPlace();
    void readOnlyListsChangeNothing();
    void sharedListShowsWorkers();
    void longMonthReadsAsReached();

private:
    // Created in init and reset in cleanup, so every test starts from the same seed.
    std::unique_ptr<TestDb> db_;
};

namespace {

// The default record: a single-worker (301) order-type (201) entry by P001 on G01, dated
// 2024-03-05, keyed by operator 001, unreviewed, with amount 1. Designated initializers let each
// insert name only what differs.
struct Rec {
    QString djno = {};
    QString jjtype = QStringLiteral("201");
    QString djdate = QStringLiteral("2024-03-05 00:00:00");
    QString psno = QStringLiteral("P001");
    QString orderno = {};
    QString spno = {};
    QString gxno = QStringLiteral("G01");
    int check = 0;
    QString operno = QStringLiteral("001");
    QString pstype = QStringLiteral("301");
    double je = 1;
};

int insert(const Rec& r)
{
    // The next pid is the largest pid plus one, or 1 on an empty table because of the coalesce.
    const int pid = scalar(QStringLiteral("select coalesce(max(pid), 0) + 1 from jjdata")).toInt();
    // The price is fixed at 1 and sl equals je, so the stored amount always equals price ×
    // quantity. xid takes the pid value and bmno is left empty.
    Query q(QStringLiteral("insert into jjdata (pid, xid, jjtype, pstype, djno, operno, djdate, orderno, psno, bmno,"
                           " spno, gxno, price, sl, je, check_state, check_operno, check_time)"
                           " values (:pid, :pid, :jjtype, :pstype, :djno, :operno, :djdate, :orderno, :psno, '',"
                           " :spno, :gxno, 1, :je, :je, :check, :checker, :time)"));
    q.bind(QStringLiteral(":pid"), pid)
        .bind(QStringLiteral(":jjtype"), r.jjtype)
        .bind(QStringLiteral(":pstype"), r.pstype)
        .bind(QStringLiteral(":djno"), r.djno)
        .bind(QStringLiteral(":operno"), r.operno)
        .bind(QStringLiteral(":djdate"), r.djdate)
        .bind(QStringLiteral(":orderno"), r.orderno)
        .bind(QStringLiteral(":psno"), r.pstype == QLatin1String("302") ? QString() : r.psno)
        .bind(QStringLiteral(":spno"), r.spno)
        .bind(QStringLiteral(":gxno"), r.gxno)
        .bind(QStringLiteral(":je"), r.je)
        .bind(QStringLiteral(":check"), r.check)
        .bind(QStringLiteral(":checker"), r.check ? QStringLiteral("001") : QString())
        .bind(QStringLiteral(":time"), r.check ? QVariant(QStringLiteral("2024-01-01 08:00:00")) : QVariant())
        .exec();
    return pid;
}

// March 2024: P001 in department 01, P002 in 02; one record outside the month, one shared.
void seedMonth()
{
    // Seeds J1 to J8. J3 at 23:30 on the 31st tests the whole end day. J4 is a time-wage record
    // with no step. J5 and J6 hold order numbers with % and a quote. J7 is shared, J8 falls in
    // April, and J2 is the only reviewed record.
    seedWorkshop();
    sql(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('02', '包装车间', '', 1)"));
    sql(QStringLiteral("update person set bmno = '02' where psno = 'P002'"));
    insert({.djno = "J1", .orderno = "A1", .spno = "SP01"});
    insert({.djno = "J2", .jjtype = "202", .djdate = "2024-03-10 00:00:00", .psno = "P002", .spno = "SP01",
            .gxno = "G02", .check = 1, .je = 2.5});
    insert({.djno = "J3", .jjtype = "203", .djdate = "2024-03-31 23:30:00", .gxno = "G03", .je = 3});
    insert({.djno = "J4", .jjtype = "204", .djdate = "2024-03-15 00:00:00", .psno = "P002", .gxno = "", .je = 120});
    insert({.djno = "J5", .djdate = "2024-03-06 00:00:00", .orderno = "50%'X"});
    insert({.djno = "J6", .djdate = "2024-03-07 00:00:00", .orderno = "50AX"});
    insert({.djno = "J7", .pstype = "302"});
    insert({.djno = "J8", .djdate = "2024-04-01 00:00:00"});
}

// Opens a list form under a menu id and sets the date range, which defaults to March 2024. It
// clicks "刷新" so the list is loaded before it is returned.
template <typename Form>
std::unique_ptr<Form> openList(int menuId, QDate from = {2024, 3, 1}, QDate to = {2024, 3, 31})
{
    auto form = std::make_unique<Form>();
    SetFormTag(form.get(), menuId);
    form->resize(1200, 700);
    form->show();
    field<QDateTimeEdit>(*form, "edtSDT")->setDate(from);
    field<QDateTimeEdit>(*form, "edtEDT")->setDate(to);
    field<QToolButton>(*form, "btnRefresh")->click();
    return form;
}

DBGrid& grid(QWidget& form) { return *field<DBGrid>(form, "grid"); }

// The document numbers in list order, read from the grid's dataset.
QStringList listed(QWidget& form)
{
    QStringList out;
    ClientDataSet& ds = *grid(form).dataSet();
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.value(r, QStringLiteral("djno")).toString();
    return out;
}

// Returns -1 when the record is not listed.
int rowOf(QWidget& form, const QString& djno) { return listed(form).indexOf(djno); }

void select(QWidget& form, const QString& djno) { grid(form).setCurrentRow(rowOf(form, djno)); }

void click(QWidget& form, const char* name) { field<QToolButton>(form, name)->click(); }

int stateOf(const QString& djno)
{
    // A null review state reads as 0.
    return scalar(QStringLiteral("select coalesce(check_state, 0) from jjdata where djno = '%1'").arg(djno)).toInt();
}

// Runs the action; a modal dialog it opens is noted ("class|title") and closed.
QString modalOpenedBy(const std::function<void()>& action, const std::function<void(QWidget*)>& fill = {})
{
    // A 20 ms timer polls for a modal widget. It fires only while the action's modal dialog runs
    // its own event loop. The first modal found is named, handed to `fill`, then closed. Any
    // modals after that are left alone. The result is empty if none opened.
    QString opened;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !opened.isEmpty())
            return;
        opened = QString::fromLatin1(modal->metaObject()->className()) + QLatin1Char('|') + modal->windowTitle();
        if (fill)
            fill(modal);
        modal->close();
    });
    timer.start();
    action();
    timer.stop();
    return opened;
}

} // namespace

void TestJjLists::init()
{
    db_ = std::make_unique<TestDb>();
    seedMonth();
}

void TestJjLists::cleanup()
{
    // Restores the globals some tests change, so the next test runs as operator 001 without rights
    // over others' records.
    AllowEditOthers = false;
    CurrentOperNo = QStringLiteral("001");
    db_.reset();
}

void TestJjLists::filters_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("spno");
    QTest::addColumn<QString>("gxno");
    QTest::addColumn<QString>("bmno");
    QTest::addColumn<QString>("psno");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("check");
    QTest::addColumn<QStringList>("expected");
    const QDate m1(2024, 3, 1);
    const QDate m31(2024, 3, 31);
    // The six single-worker March records, in date order. J7 is shared and J8 is in April, so
    // neither is listed.
    QTest::newRow("the month, time wage included, by date") << m1 << m31 << "" << "" << "" << "" << "" << 0 << 0
                                                            << QStringList{"J1", "J5", "J6", "J2", "J4", "J3"};
    // J3, stored at 23:30 on the 31st, is found with a range of the 31st to the 31st.
    QTest::newRow("end day counts whole") << m31 << m31 << "" << "" << "" << "" << "" << 0 << 0 << QStringList{"J3"};
    QTest::newRow("end before start: empty") << m31 << m1 << "" << "" << "" << "" << "" << 0 << 0 << QStringList{};
    QTest::newRow("order contains") << m1 << m31 << "A1" << "" << "" << "" << "" << 0 << 0 << QStringList{"J1"};
    // "50%" matches only J5. The % is not treated as a wildcard, so J6's "50AX" stays out.
    QTest::newRow("percent taken literally") << m1 << m31 << "50%" << "" << "" << "" << "" << 0 << 0 << QStringList{"J5"};
    QTest::newRow("quote taken literally") << m1 << m31 << "%'X" << "" << "" << "" << "" << 0 << 0 << QStringList{"J5"};
    QTest::newRow("product") << m1 << m31 << "" << "SP01" << "" << "" << "" << 0 << 0 << QStringList{"J1", "J2"};
    QTest::newRow("step") << m1 << m31 << "" << "" << "G02" << "" << "" << 0 << 0 << QStringList{"J2"};
    // P002 was moved to department 02 in seedMonth, so department 02 gives J2 and J4.
    QTest::newRow("department") << m1 << m31 << "" << "" << "" << "02" << "" << 0 << 0 << QStringList{"J2", "J4"};
    QTest::newRow("employee") << m1 << m31 << "" << "" << "" << "" << "P001" << 0 << 0
                              << QStringList{"J1", "J5", "J6", "J3"};
    // Type index 1 keeps the 201 records only: J1, J5 and J6.
    QTest::newRow("by order only") << m1 << m31 << "" << "" << "" << "" << "" << 1 << 0 << QStringList{"J1", "J5", "J6"};
    QTest::newRow("unreviewed") << m1 << m31 << "" << "" << "" << "" << "" << 0 << 1
                                << QStringList{"J1", "J5", "J6", "J4", "J3"};
    QTest::newRow("reviewed") << m1 << m31 << "" << "" << "" << "" << "" << 0 << 2 << QStringList{"J2"};
    // The combined filter applies all conditions together: order contains "50", department 01,
    // P001, order type and unreviewed. Only J5 and J6 pass.
    QTest::newRow("combined") << m1 << m31 << "50" << "" << "" << "01" << "P001" << 1 << 1 << QStringList{"J5", "J6"};
    QTest::newRow("deleted employee matches nothing") << m1 << m31 << "" << "" << "" << "" << "P999" << 0 << 0
                                                      << QStringList{};
}

void TestJjLists::filters()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, order);
    QFETCH(QString, spno);
    QFETCH(QString, gxno);
    QFETCH(QString, bmno);
    QFETCH(QString, psno);
    QFETCH(int, type);
    QFETCH(int, check);
    QFETCH(QStringList, expected);
    // The eight seeded records are present before filtering.
    QCOMPARE(records(), 8);
    MessageRecorder messages;
    auto form = openList<TfrmJjData>(2005, from, to);
    field<LookupField>(*form, "edtOrderNo")->setText(order);
    field<LookupField>(*form, "edtSp")->setValue(spno, spno);
    field<LookupField>(*form, "edtGx")->setValue(gxno, gxno);
    field<LookupField>(*form, "edtBm")->setValue(bmno, bmno);
    field<LookupField>(*form, "edtPs")->setValue(psno, psno);
    field<QComboBox>(*form, "cboType")->setCurrentIndex(type);
    field<QComboBox>(*form, "cboCheck")->setCurrentIndex(check);
    click(*form, "btnRefresh");
    // No filter shows a message, not even the reversed date range.
    QCOMPARE(messages.count(), 0);
    QCOMPARE(listed(*form), expected);
    // The list moves to the last record.
    QCOMPARE(grid(*form).currentRow(), int(expected.size()) - 1);
}

void TestJjLists::redRowsFooterAndReviewButtons()
{
    auto form = openList<TfrmJjData>(2005);
    DBGrid& g = grid(*form);
    for (int r = 0; r < g.dataSet()->rowCount(); ++r)
        QCOMPARE(g.isRowRed(r), listed(*form)[r] != QLatin1String("J2"));
    // The footer sums the listed amounts: 1 + 1 + 1 + 2.5 + 120 + 3 = 128.50.
    QCOMPARE(g.footerText(g.columnOf(QStringLiteral("je"))), QStringLiteral("128.50"));
    QCOMPARE(g.footerText(g.columnOf(QStringLiteral("gxname"))), QStringLiteral("合计："));
    QCOMPARE(g.displayText(rowOf(*form, "J4"), g.columnOf(QStringLiteral("jjtype_desc"))), QStringLiteral("计时工资"));
    QCOMPARE(g.displayText(rowOf(*form, "J2"), g.columnOf(QStringLiteral("price"))), QStringLiteral("1.00000"));
    select(*form, "J2");
    // The review buttons follow the current row. A reviewed row can only be unreviewed, and an
    // unreviewed row can only be reviewed.
    QVERIFY(!field<QToolButton>(*form, "btnCheck")->isEnabled());
    QVERIFY(field<QToolButton>(*form, "btnUnCheck")->isEnabled());
    select(*form, "J1");
    QVERIFY(field<QToolButton>(*form, "btnCheck")->isEnabled());
    QVERIFY(!field<QToolButton>(*form, "btnUnCheck")->isEnabled());
}

// An operator with the list but not its function 2 is refused both ways; "001" reviews and the
// list comes back on the same record.
void TestJjLists::reviewNeedsFunction2()
{
    // Operator 002 is granted menu 2005 but nothing more on it.
    sql(QStringLiteral("insert into operator (operno, opername) values ('002', '李会计')"));
    CurrentOperNo = QStringLiteral("002");
    GrantMenu(CurrentOperNo, 2005);
    MessageRecorder messages;
    auto form = openList<TfrmJjData>(2005);
    select(*form, "J5");
    click(*form, "btnCheck");
    QCOMPARE(messages.last().text, QStringLiteral("无操作权限"));
    QCOMPARE(messages.last().title, QStringLiteral("提示"));
    // The batch path is refused with the same text as the single review.
    grid(*form).setTicked(rowOf(*form, "J1"), true);
    click(*form, "btnCheck2");
    QCOMPARE(messages.last().text, QStringLiteral("无操作权限"));
    QCOMPARE(stateOf("J5") + stateOf("J1"), 0);

    CurrentOperNo = QStringLiteral("001");
    messages.clear();
    select(*form, "J5");
    click(*form, "btnCheck");
    // Two messages appear, the question and the result, as reviewedRowStaysInPlace spells out.
    QCOMPARE(messages.count(), 2);
    QCOMPARE(stateOf("J5"), 1);
    // After the review the list is back on J5, which is no longer red.
    QCOMPARE(grid(*form).currentRow(), rowOf(*form, "J5"));
    QVERIFY(!grid(*form).isRowRed(rowOf(*form, "J5")));
    click(*form, "btnUnCheck");
    QCOMPARE(stateOf("J5"), 0);
}

void TestJjLists::batchReviewRenewsReviewed()
{
    MessageRecorder messages;
    auto form = openList<TfrmJjData>(2005);
    // With no row ticked, batch review asks for a selection and reviews nothing.
    click(*form, "btnCheck2");
    QCOMPARE(messages.last().text, QStringLiteral("请选择数据"));
    for (const char* djno : {"J1", "J2", "J3"})
        grid(*form).setTicked(rowOf(*form, djno), true);
    click(*form, "btnCheck2");
    // The second-to-last message is the question, naming the number of ticked rows.
    QCOMPARE(messages.messages()[messages.count() - 2].text, QStringLiteral("确认审核选中的 3 条记录吗？"));
    QCOMPARE(messages.last().text, QStringLiteral("已审核 3 条"));
    for (const char* djno : {"J1", "J2", "J3"})
        QCOMPARE(stateOf(djno), 1);
    // J2 was already reviewed, but its check time is renewed. The stored form compares correctly
    // as text.
    QVERIFY(scalar(QStringLiteral("select check_time from jjdata where djno = 'J2'")).toString()
            > QStringLiteral("2024-01-01 08:00:00"));
    QCOMPARE(stateOf("J4"), 0);
    // The ticks are cleared after the batch.
    QVERIFY(grid(*form).tickedRows().empty());
    // "全选" and "批弃" take every row back.
    field<QCheckBox>(*form, "chkAll")->click();
    click(*form, "btnUnCheck2");
    // After "全选" and "批弃", no reviewed single-worker March record is left, J2 included.
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata where check_state = 1 and pstype = '301'"
                                   " and djdate < '2024-04-01'")).toInt(), 0);
}

// Listing only unreviewed records, a record reviewed there stays in its row, now black and
// reviewed, and the list keeps its place; the question names the count, and No changes nothing.
void TestJjLists::reviewedRowStaysInPlace()
{
    MessageRecorder messages;
    auto form = openList<TfrmJjData>(2005);
    auto* check = field<QComboBox>(*form, "cboCheck");
    // The list is filtered by the "未审核" entry's text rather than by index.
    check->setCurrentIndex(check->findText(QStringLiteral("未审核")));
    click(*form, "btnRefresh");
    const QStringList before = listed(*form);
    DBGrid& g = grid(*form);
    const int j5 = rowOf(*form, "J5");
    const int review = g.columnOf(QStringLiteral("check_state_desc"));

    struct Step {
        const char* button;
        MsgAnswer answer;
        QStringList texts;
        int state;
    };
    // "No" leaves J5 unreviewed and shows only the question. "Yes" reviews it, and "弃审" undoes it
    // again.
    const Step steps[] = {
        {"btnCheck", MsgAnswer::No, {"确认审核选中的 1 条记录吗？"}, 0},
        {"btnCheck", MsgAnswer::Yes, {"确认审核选中的 1 条记录吗？", "已审核 1 条"}, 1},
        {"btnUnCheck", MsgAnswer::Yes, {"确认弃审选中的 1 条记录吗？", "已弃审 1 条"}, 0},
    };
    for (const Step& step : steps) {
        select(*form, "J5");
        messages.clear();
        messages.queueAnswer(step.answer);
        click(*form, step.button);
        QStringList texts;
        for (const MessageRequest& m : messages.messages())
            texts << m.text;
        QCOMPARE(texts, step.texts);
        QCOMPARE(stateOf("J5"), step.state);
        // The list is not reloaded, so J5 stays even though it no longer matches the unreviewed
        // filter.
        QCOMPARE(listed(*form), before);
        QCOMPARE(g.currentRow(), j5);
        QCOMPARE(g.isRowRed(j5), step.state == 0);
        QCOMPARE(g.displayText(j5, review), step.state ? QStringLiteral("已审核") : QStringLiteral("未审核"));
        QCOMPARE(field<QToolButton>(*form, "btnUnCheck")->isEnabled(), step.state == 1);
    }

    // A batch the same way: the ticked rows stay, updated, and are unticked.
    g.setTicked(rowOf(*form, "J1"), true);
    g.setTicked(rowOf(*form, "J3"), true);
    messages.clear();
    click(*form, "btnCheck2");
    QCOMPARE(messages.last().text, QStringLiteral("已审核 2 条"));
    QCOMPARE(listed(*form), before);
    QVERIFY(!g.isRowRed(rowOf(*form, "J3")));
    // The reviewer column shows operator 001's name as stored in the operator table.
    QCOMPARE(g.displayText(rowOf(*form, "J1"), g.columnOf(QStringLiteral("check_opername"))),
             scalar(QStringLiteral("select opername from operator where operno = '001'")).toString());
    QVERIFY(g.tickedRows().empty());
    g.setTicked(rowOf(*form, "J1"), true);
    click(*form, "btnUnCheck2");
    QCOMPARE(messages.messages()[messages.count() - 2].text, QStringLiteral("确认弃审选中的 1 条记录吗？"));
    QCOMPARE(messages.last().text, QStringLiteral("已弃审 1 条"));
    QCOMPARE(stateOf("J1"), 0);
}

// The list opens on the first of this month to today, so a record keyed for an earlier day of
// the month is still there after "刷新"; dates show without their time.
void TestJjLists::opensOnTheMonthSoFar()
{
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    // The record is dated the first of the current month, so it falls inside the range the form
    // opens on.
    insert({.djno = "JM", .djdate = first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")});
    auto form = std::make_unique<TfrmJjData>();
    SetFormTag(form.get(), 2005);
    form->resize(1200, 700);
    form->show();
    QCOMPARE(field<QDateTimeEdit>(*form, "edtSDT")->date(), first);
    QCOMPARE(field<QDateTimeEdit>(*form, "edtEDT")->date(), today);
    QCOMPARE(listed(*form), QStringList{"JM"});
    DBGrid& g = grid(*form);
    // The date column shows the date without its time part.
    QCOMPARE(g.displayText(0, g.columnOf(QStringLiteral("djdate"))), first.toString(QStringLiteral("yyyy-MM-dd")));
}

void TestJjLists::changeRules()
{
    // J9 was keyed by operator 002, while the tests run as 001.
    insert({.djno = "J9", .djdate = "2024-03-20 00:00:00", .operno = "002"});
    MessageRecorder messages;
    auto form = openList<TfrmJjData>(2005);
    select(*form, "J2");
    click(*form, "btnMdy");
    QCOMPARE(messages.last().text, QStringLiteral("已审核，不允许操作"));
    click(*form, "btnDel");
    QCOMPARE(messages.last().text, QStringLiteral("已审核，不允许操作"));
    select(*form, "J9");
    click(*form, "btnDel");
    QCOMPARE(messages.last().text, QStringLiteral("不允许修改他人数据"));
    // Nothing was deleted: 8 seeded records plus J9.
    QCOMPARE(records(), 9);

    AllowEditOthers = true;
    // Once others' records are allowed, J9 (still current) opens in the order editor, because its
    // type is the default 201.
    QCOMPARE(modalOpenedBy([&] { click(*form, "btnMdy"); }), QStringLiteral("TfrmJjdataMdyDj|修改计件数据-按订单"));
    // After "弃审" the reviewed record can go.
    select(*form, "J2");
    click(*form, "btnUnCheck");
    messages.clear();
    click(*form, "btnDel");
    // The last message is the delete question, titled "询问". After it, J2 is gone from both the
    // list and the table.
    QCOMPARE(messages.last().text, QStringLiteral("确定要删除吗？"));
    QCOMPARE(messages.last().title, QStringLiteral("询问"));
    QCOMPARE(rowOf(*form, "J2"), -1);
    QCOMPARE(records(), 8);
}

// Reviewed at another workstation after the list loaded: the list's copy says unreviewed, the
// service reads the stored row and refuses; nothing changes.
void TestJjLists::staleListShowsServiceRefusal()
{
    MessageRecorder messages;
    auto form = openList<TfrmJjData>(2005);
    // The database is changed behind the loaded list.
    sql(QStringLiteral("update jjdata set check_state = 1 where djno = 'J1'"));
    select(*form, "J1");
    click(*form, "btnDel");
    QCOMPARE(messages.last().text, QStringLiteral("已审核，不允许操作"));
    QCOMPARE(records(), 8);
    QVERIFY(rowOf(*form, "J1") >= 0);
}

// Changed twice from the same list: the row takes the stored counter, so the second change is not
// taken for another desk's. A record changed at another desk since the list loaded is not deleted.
void TestJjLists::changeCountersFollowTheList()
{
    MessageRecorder messages;
    auto form = openList<TfrmJjData>(2005);
    // J3 is changed twice from the same list, with quantities 4 and then 5. No message appears, so
    // the second save is not mistaken for another desk's change.
    for (const char* sl : {"4", "5"}) {
        select(*form, "J3");
        modalOpenedBy([&] { click(*form, "btnMdy"); }, [&](QWidget* editor) {
            type(*editor, "edtSl", QString::fromLatin1(sl));
            field<QPushButton>(*editor, "btnSave")->click();
        });
    }
    QCOMPARE(messages.count(), 0);
    QCOMPARE(scalar(QStringLiteral("select sl from jjdata where djno = 'J3'")).toDouble(), 5.0);
    // With the price fixed at 1, the amount follows the quantity: 1 × 5 = 5.0.
    QCOMPARE(scalar(QStringLiteral("select je from jjdata where djno = 'J3'")).toDouble(), 5.0);

    // Raising xver stands in for a change made at another desk. The delete is refused and J1
    // stays.
    sql(QStringLiteral("update jjdata set xver = coalesce(xver, 0) + 1, mm = '别处改过' where djno = 'J1'"));
    select(*form, "J1");
    click(*form, "btnDel");
    QCOMPARE(messages.last().text, QStringLiteral("计件单已被其他用户修改，请重新调出"));
    QCOMPARE(records(), 8);
    QVERIFY(rowOf(*form, "J1") >= 0);
}

void TestJjLists::fKeysOpenEditorsAndAddInPlace()
{
    SetParam(QStringLiteral("JJTYPE_DD"), QStringLiteral("1"));
    SetParam(QStringLiteral("JJTYPE_TM"), QStringLiteral("0"));
    SetParam(QStringLiteral("JJTYPE_SP"), QString());   // empty reads as 0
    MessageRecorder messages;
    // The range is today to today, so a record saved today appears in it.
    auto form = openList<TfrmJjData>(2005, QDate::currentDate(), QDate::currentDate());
    QVERIFY(field<QAction>(*form, "mnuDj")->isVisible());
    QVERIFY(!field<QAction>(*form, "mnuTm")->isVisible());
    QVERIFY(!field<QAction>(*form, "mnuSp")->isVisible());
    // F5 opens the time-wage editor, as shown below, but does nothing while JJTYPE_TM is 0. F2 on
    // the grid opens the order editor.
    QCOMPARE(modalOpenedBy([&] { QTest::keyClick(form.get(), Qt::Key_F5); }), QString());
    QCOMPARE(modalOpenedBy([&] { QTest::keyClick(grid(*form).view(), Qt::Key_F2); }),
             QStringLiteral("TfrmJjdataMdyDj|添加计件数据-按订单"));

    // The key reads the parameter when pressed; the saved record is in the list at once.
    SetParam(QStringLiteral("JJTYPE_TM"), QStringLiteral("1"));
    const int rows = grid(*form).dataSet()->rowCount();
    // The editor fills in P001 with 8 hours and saves before the helper closes it.
    const QString opened = modalOpenedBy([&] { QTest::keyClick(form.get(), Qt::Key_F5); }, [](QWidget* editor) {
        lookUp(*editor, "edtPsNo", QStringLiteral("P001"));
        type(*editor, "edtSl", QStringLiteral("8"));
        field<QPushButton>(*editor, "btnSave")->click();
    });
    QCOMPARE(opened, QStringLiteral("TfrmJjdataMdyTm|添加计件数据-计时工资"));
    QCOMPARE(grid(*form).dataSet()->rowCount(), rows + 1);
    // The new row is added at the end and becomes current.
    QCOMPARE(grid(*form).currentRow(), rows);
    // 8 hours at the time-wage price give an amount of 120.
    QCOMPARE(grid(*form).dataSet()->value(rows, QStringLiteral("je")).toDouble(), 120.0);
    QCOMPARE(records(), 9);
    // Refreshed, today's record stays listed with its review text.
    click(*form, "btnRefresh");
    QCOMPARE(grid(*form).displayText(grid(*form).currentRow(), grid(*form).columnOf(QStringLiteral("check_state_desc"))),
             QStringLiteral("未审核"));
}

void TestJjLists::readOnlyListsChangeNothing()
{
    SetParam(QStringLiteral("JJTYPE_DD"), QStringLiteral("1"));
    // The read-only single-worker list under menu 3015 hides every change and review button but
    // keeps export.
    auto form = openList<TfrmQryJjData>(3015);
    QCOMPARE(field<QLabel>(*form, "lblTitle")->text(), QStringLiteral("计件数据查询-单人"));
    for (const char* name : {"btnNext", "btnMdy", "btnDel", "btnCheck", "btnUnCheck", "btnCheck2", "btnUnCheck2"})
        QVERIFY2(!field<QToolButton>(*form, name)->isVisible(), name);
    QVERIFY(!field<QLabel>(*form, "lblHint")->isVisible());
    QVERIFY(field<QToolButton>(*form, "btnExport")->isVisible());
    // The six single-worker March records are listed.
    QCOMPARE(listed(*form).size(), 6);
    select(*form, "J1");
    // Neither F2 nor a double click opens an editor.
    QCOMPARE(modalOpenedBy([&] { QTest::keyClick(grid(*form).view(), Qt::Key_F2); }), QString());
    QCOMPARE(modalOpenedBy([&] { emit grid(*form).rowDoubleClicked(grid(*form).currentRow()); }), QString());
    QCOMPARE(records(), 8);
}

void TestJjLists::sharedListShowsWorkers()
{
    // J7 gets two workers, A at 0.6 and B at 0.4. Their amounts add up to 1.00.
    const int pid = scalar(QStringLiteral("select pid from jjdata where djno = 'J7'")).toInt();
    sql(QStringLiteral("insert into jjdata_ps (pid, psno, bmno, xs, xje, je) values (%1, 'A', '01', 0.6, 0, 0.6),"
                       " (%1, 'B', '01', 0.4, 0, 0.4)").arg(pid));
    // J10 is a shared record with no worker rows.
    insert({.djno = "J10", .djdate = "2024-03-06 00:00:00", .pstype = "302"});
    // The same checks run on the editable shared list (2006) and the read-only one (3020). Both
    // are held through TJjDataList.
    for (const bool readOnly : {false, true}) {
        std::unique_ptr<TJjDataList> form;
        if (readOnly)
            form = openList<TfrmQryJjData2>(3020);
        else
            form = openList<TfrmJjData2>(2006);
        QCOMPARE(listed(*form), (QStringList{"J7", "J10"}));
        // Shared lists have neither an employee filter nor an employee-name column.
        QVERIFY(!form->findChild<LookupField*>(QStringLiteral("edtPs")));
        QCOMPARE(grid(*form).columnOf(QStringLiteral("psname")), -1);
        QCOMPARE(field<QLabel>(*form, "lblTitle")->text(), QStringLiteral("计件数据-多人"));
        // The workers follow the current row; a double click opens nothing.
        auto& workers = *field<DBGrid>(*form, "gridGx");
        select(*form, "J7");
        QCOMPARE(workers.dataSet()->rowCount(), 2);
        QCOMPARE(modalOpenedBy([&] { emit grid(*form).rowDoubleClicked(grid(*form).currentRow()); }), QString());
        QCOMPARE(workers.dataSet()->rowCount(), 2);
        QCOMPARE(workers.footerText(workers.columnOf(QStringLiteral("je"))), QStringLiteral("1.00"));
        select(*form, "J10");
        // Moving to J10 leaves the worker grid open, with no rows.
        QVERIFY(workers.isOpen());
        QCOMPARE(workers.dataSet()->rowCount(), 0);
        select(*form, "J7");
        QCOMPARE(workers.dataSet()->rowCount(), 2);
    }
    auto editable = openList<TfrmJjData2>(2006);
    // The shared list offers no time-wage action.
    QVERIFY(!editable->findChild<QAction*>(QStringLiteral("mnuTm")));
}

// A long month opens with its last row current and its footer summed, having read only the rows
// in view; "全选" and "批审" reach the rows never shown.
void TestJjLists::longMonthReadsAsReached()
{
    // The 3000 inserts run in one transaction.
    sql(QStringLiteral("begin"));
    for (int i = 0; i < 3000; ++i)
        insert({.djno = QStringLiteral("L%1").arg(i), .djdate = QStringLiteral("2024-03-%1 08:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                .je = 0.01 * (i % 7)});
    sql(QStringLiteral("commit"));
    MessageRecorder messages;
    auto form = openList<TfrmJjData>(2005);
    ClientDataSet& ds = *grid(*form).dataSet();
    QVERIFY(ds.isWindowed());
    // 3000 generated records plus the 6 seeded single-worker March records.
    QCOMPARE(ds.rowCount(), 3000 + 6);
    // Fewer than 600 rows have been read, although 3006 are listed.
    QVERIFY(ds.fetchedRowCount() < 600);
    QCOMPARE(grid(*form).currentRow(), ds.rowCount() - 1);
    // J3, at 23:30 on the 31st, is still the latest record.
    QCOMPARE(ds.value(ds.rowCount() - 1, QStringLiteral("djno")).toString(), QStringLiteral("J3"));
    const double je = scalar(QStringLiteral("select sum(je) from jjdata where pstype = '301' and djdate < '2024-04-01'")).toDouble();
    // The footer matches the database sum, shown with two decimals, and still without reading
    // every row.
    QCOMPARE(grid(*form).footerText(grid(*form).columnOf(QStringLiteral("je"))), QString::number(je, 'f', 2));
    QVERIFY(ds.fetchedRowCount() < 600);

    field<QCheckBox>(*form, "chkAll")->click();
    // "全选" ticks every row, including rows never shown.
    QCOMPARE(int(grid(*form).tickedRows().size()), ds.rowCount());
    click(*form, "btnCheck2");
    QCOMPARE(messages.last().text, QStringLiteral("已审核 3006 条"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata where coalesce(check_state, 0) = 0 and pstype = '301'"
                                   " and djdate < '2024-04-01'")).toInt(), 0);
    // Row 1500, read only now, already shows as reviewed.
    QCOMPARE(ds.value(1500, QStringLiteral("check_state_desc")).toString(), QStringLiteral("已审核"));
}

QTEST_MAIN(TestJjLists)
#include "tst_jjlists.moc"
