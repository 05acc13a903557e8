// The operation log: whole-day ranges, the operator filter and its keys, the count footer.
#include "AdminFixtures.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "admin/Log.h"
#include "admin/SelOper.h"
#include "platform/widgets/DBGrid.h"
#include "services/Logs.h"
#include "shell/Application.h"
#include "kit/FormEvents.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

using namespace admin_test;

namespace {

// The timestamp is stored as the given text, so fixtures can mix rows with and without
// milliseconds. The operator name is derived from the code.
void addLog(const QString& dt, const QString& operno, const QString& mm = QStringLiteral("操作"))
{
    Query q(QStringLiteral("insert into xlogs (dt, operno, opername, mm) values (:dt, :o, :n, :mm)"));
    q.bind(QStringLiteral(":dt"), dt).bind(QStringLiteral(":o"), operno).bind(QStringLiteral(":n"), QStringLiteral("名") + operno)
        .bind(QStringLiteral(":mm"), mm).exec();
}

// Reads one field from every row in row order, so comparing the result with a list also checks the
// order.
QStringList column(const ResultSet& rs, const QString& field)
{
    QStringList values;
    for (int r = 0; r < rs.rowCount(); ++r)
        values << rs.value(r, field).toString();
    return values;
}

// Stamps around 2026-03-10, with and without milliseconds as older rows may have them.
void addDayFixture()
{
    // The last millisecond of the previous day, which falls outside any range that starts at
    // 2026-03-10 00:00:00.
    addLog(QStringLiteral("2026-03-09 23:59:59.999"), QStringLiteral("002"), QStringLiteral("前一天"));
    addLog(QStringLiteral("2026-03-10 00:00:00"), QStringLiteral("002"), QStringLiteral("零点无毫秒"));
    addLog(QStringLiteral("2026-03-10 00:00:00.000"), QStringLiteral("003"), QStringLiteral("零点"));
    // Its code has an upper-case letter, for the case-insensitive operator match and for the
    // descending sort in the form test.
    addLog(QStringLiteral("2026-03-10 12:00:00.123"), QStringLiteral("A01"), QStringLiteral("中午"));
    addLog(QStringLiteral("2026-03-10 23:59:59"), QStringLiteral("002"), QStringLiteral("末秒无毫秒"));
    addLog(QStringLiteral("2026-03-10 23:59:59.000"), QStringLiteral("003"), QStringLiteral("末秒"));
    // Half a second past the end second, so a range ending at 23:59:59 leaves it out; every
    // expected list below omits it.
    addLog(QStringLiteral("2026-03-10 23:59:59.500"), QStringLiteral("002"), QStringLiteral("末秒之后"));
    // The first instant of the next day, always outside the ranges tested.
    addLog(QStringLiteral("2026-03-11 00:00:00.000"), QStringLiteral("002"), QStringLiteral("后一天"));
}

// Parses only whole-second text in this exact format.
QDateTime at(const char* text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

} // namespace

class TestLog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void wholeDayRange_data();
    void wholeDayRange();
    void filterRecordTexts();
    void formLayoutAndDisabledGridBeforeQuery();
    void queryCountsSortsWithoutReloadingAndHonoursDays();
    void operatorPickerAndBackspace();

private:
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<MessageRecorder> boxes_;
};

void TestLog::init()
{
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
    // Each test runs as operator 001 on a fresh database.
    logInAs(QStringLiteral("001"), QStringLiteral("系统管理员"));
}

void TestLog::cleanup()
{
    boxes_.reset();
    db_.reset();
}

void TestLog::wholeDayRange_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QString>("operno");
    QTest::addColumn<QStringList>("listed");
    // Expected contents of the day in timestamp order. Both rows at 00:00:00 and both at 23:59:59
    // count, whether or not they carry milliseconds.
    const QStringList day = {"零点无毫秒", "零点", "中午", "末秒无毫秒", "末秒"};
    QTest::newRow("one day") << at("2026-03-10 00:00:00") << at("2026-03-10 23:59:59") << "" << day;
    QTest::newRow("two days") << at("2026-03-09 00:00:00") << at("2026-03-10 23:59:59") << ""
                              << QStringList({"前一天"}) + day;
    // A start after the end yields an empty list, not an error.
    QTest::newRow("end before start") << at("2026-03-11 00:00:00") << at("2026-03-10 23:59:59") << "" << QStringList();
    QTest::newRow("one operator") << at("2026-03-10 00:00:00") << at("2026-03-10 23:59:59") << "003"
                                  << QStringList({"零点", "末秒"});
    // "a01" finds the row stored as "A01", so the operator match ignores case.
    QTest::newRow("operator, other case") << at("2026-03-10 00:00:00") << at("2026-03-10 23:59:59") << "a01"
                                          << QStringList({"中午"});
    // The quotes are matched as a literal operator code, which matches no row.
    QTest::newRow("quote-laden operator") << at("2026-03-10 00:00:00") << at("2026-03-10 23:59:59") << "' or '1'='1"
                                          << QStringList();
    QTest::newRow("a day without rows") << at("2026-04-01 00:00:00") << at("2026-04-01 23:59:59") << "" << QStringList();
}

// Besides the rows, checks the shape of the result: four columns with dt first.
void TestLog::wholeDayRange()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QString, operno);
    QFETCH(QStringList, listed);
    addDayFixture();
    const ResultSet rs = GetLogList(from, to, operno);
    QCOMPARE(column(rs, QStringLiteral("mm")), listed);
    QCOMPARE(rs.columnIndex(QStringLiteral("dt")), 0);
    QCOMPARE(rs.columnCount(), 4);
}

void TestLog::filterRecordTexts()
{
    addDayFixture();
    TQryRep rep;
    rep.djdate = QStringLiteral("2026-03-10 00:00:00");
    rep.djdate2 = QStringLiteral("2026-03-10 23:59:59");
    rep.operno = QStringLiteral("002");
    // Operator 002 has three rows on that day, but the one at 23:59:59.500 lies past the end,
    // which leaves two.
    QCOMPARE(column(GetLogList(rep), QStringLiteral("mm")), QStringList({"零点无毫秒", "末秒无毫秒"}));
    // A bound with no time part makes GetLogList throw.
    rep.djdate2 = QStringLiteral("2026-03-10");
    QVERIFY_THROWS_EXCEPTION(std::exception, GetLogList(rep));
}

void TestLog::formLayoutAndDisabledGridBeforeQuery()
{
    TfrmLog form;
    RunFormCreate(&form);
    auto* sdt = form.findChild<QDateTimeEdit*>(QStringLiteral("edtSDT"));
    auto* edt = form.findChild<QDateTimeEdit*>(QStringLiteral("edtEDT"));
    // The range defaults to the whole of today, from 00:00:00 to 23:59:59, while the edit shows
    // only the date.
    QCOMPARE(sdt->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0, 0)));
    QCOMPARE(edt->dateTime(), QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    QCOMPARE(sdt->displayFormat(), QStringLiteral("yyyy-MM-dd"));
    // Choosing another date keeps the time of day.
    edt->setDate(QDate(2026, 3, 10));
    QCOMPARE(edt->time(), QTime(23, 59, 59));
    // The operator box is read-only, so it can only be filled from the picker.
    QVERIFY(form.findChild<QLineEdit*>(QStringLiteral("edtOper"))->isReadOnly());

    DBGrid* grid = form.findChild<DBGrid*>(QStringLiteral("grid"));
    // The grid stays disabled until the first query.
    QVERIFY(!grid->isEnabled());
    QStringList titles;
    for (int c = 0; c < grid->columnCount(); ++c)
        titles << grid->columnTitle(c);
    QCOMPARE(titles, QStringList({"操作时间", "操作员编码", "操作员名称", "操作内容"}));
    QCOMPARE(grid->columnWidth(3), 400);
}

void TestLog::queryCountsSortsWithoutReloadingAndHonoursDays()
{
    addDayFixture();
    TfrmLog form;
    RunFormCreate(&form);
    // Only the dates are set; the default times keep the range at whole days.
    form.findChild<QDateTimeEdit*>(QStringLiteral("edtSDT"))->setDate(QDate(2026, 3, 10));
    form.findChild<QDateTimeEdit*>(QStringLiteral("edtEDT"))->setDate(QDate(2026, 3, 10));
    form.btnQueryClick();
    DBGrid* grid = form.findChild<DBGrid*>(QStringLiteral("grid"));
    QVERIFY(grid->isEnabled());
    QCOMPARE(grid->dataSet()->rowCount(), 5);
    QCOMPARE(grid->footerText(0), QStringLiteral("条数合计："));
    QCOMPARE(grid->footerText(1), QStringLiteral("5"));
    QCOMPARE(grid->displayText(4, 3), QStringLiteral("末秒"));
    // The noon row's 12:00:00.123 is shown without milliseconds.
    QCOMPARE(grid->displayText(2, 0), QStringLiteral("2026-03-10 12:00:00"));

    // Sorting works on the loaded rows: rows added since stay out until the next query.
    addLog(QStringLiteral("2026-03-10 08:00:00.000"), QStringLiteral("009"));
    // Sorting rearranges only the five loaded rows, so the 009 row added above appears only after
    // the next query. Descending order puts A01 first, since letters sort after digits.
    grid->dataSet()->sortBy(QStringLiteral("operno"), Qt::DescendingOrder);
    QCOMPARE(grid->dataSet()->rowCount(), 5);
    QCOMPARE(grid->displayText(0, 1), QStringLiteral("A01"));
    form.btnQueryClick();
    QCOMPARE(grid->footerText(1), QStringLiteral("6"));

    // An end before the start lists nothing, without a message.
    form.findChild<QDateTimeEdit*>(QStringLiteral("edtSDT"))->setDate(QDate(2026, 3, 11));
    // The start is now the day after the end, so nothing is listed, the footer reads 0 and no
    // message appears.
    form.btnQueryClick();
    QCOMPARE(grid->dataSet()->rowCount(), 0);
    QCOMPARE(grid->footerText(1), QStringLiteral("0"));
    QCOMPARE(boxes_->count(), 0);
}

void TestLog::operatorPickerAndBackspace()
{
    addOperator(QStringLiteral("002"), QStringLiteral("张三"));
    addOperator(QStringLiteral("003"), QStringLiteral("李四"));
    addDayFixture();
    TfrmLog form;
    RunFormCreate(&form);
    form.show();
    form.findChild<QDateTimeEdit*>(QStringLiteral("edtSDT"))->setDate(QDate(2026, 3, 10));
    form.findChild<QDateTimeEdit*>(QStringLiteral("edtEDT"))->setDate(QDate(2026, 3, 10));
    auto* oper = form.findChild<QLineEdit*>(QStringLiteral("edtOper"));
    DBGrid* grid = form.findChild<DBGrid*>(QStringLiteral("grid"));

    // Enter in the empty box opens the picker; choosing "李四" filters on his code.
    OnNextModal([](QWidget* w) {
        auto* picker = qobject_cast<TfrmSelOper*>(w);
        QVERIFY(picker);
        auto* tv = picker->findChild<QTreeWidget*>(QStringLiteral("tv"));
        tv->setCurrentItem(tv->topLevelItem(2));
        picker->btnOkClick();
    });
    QTest::keyClick(oper, Qt::Key_Return);
    // The box shows the name, but the query filters on the code 003, so its row count must equal
    // GetLogList's count for 003.
    QCOMPARE(oper->text(), QStringLiteral("李四"));
    form.btnQueryClick();
    QCOMPARE(column(GetLogList(at("2026-03-10 00:00:00"), at("2026-03-10 23:59:59"), QStringLiteral("003")),
                    QStringLiteral("mm")).size(), grid->dataSet()->rowCount());
    QCOMPARE(grid->dataSet()->rowCount(), 2);

    // A cancelled picker keeps the filter.
    OnNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    form.edtOperButtonClick();
    QCOMPARE(oper->text(), QStringLiteral("李四"));

    // Backspace goes back to all operators at the next query.
    QTest::keyClick(oper, Qt::Key_Backspace);
    QVERIFY(oper->text().isEmpty());
    form.btnQueryClick();
    QCOMPARE(grid->dataSet()->rowCount(), 5);
}

int main(int argc, char** argv)
{
    // No form registration is needed here, because the tests construct their forms directly.
    TApplication app(argc, argv);
    app.setUp();
    TestLog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_log.moc"
