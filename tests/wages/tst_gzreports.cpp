// The wage reports: the sheet query, the department summary with its drill-down, footers, chart,
// print and export, and the carry-over dialog; then the three forms over the sample workshop.
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "PreviewToPdf.h"
#include "SampleWorkshop.h"
#include "TestDb.h"

#include "kit/SummaryChart.h"
#include "platform/AppPaths.h"
#include "platform/ClientDataSet.h"
#include "platform/Database.h"
#include "platform/WorkbookReader.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/ReportEngine.h"
#include "services/GzCalc.h"
#include "services/Gzdata.h"
#include "services/Gzjj.h"
#include "services/Gzxm.h"
#include "kit/FormEvents.h"
#include "kit/FormRegistry.h"
#include "wages/JzNext.h"
#include "wages/QryGzData.h"
#include "wages/QryGzSumDepart.h"
#include "wages/WagesForms.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>

namespace {

// 01 生产部 with 0101 裁剪组 and 0102 缝纫组, 02 后勤部 with nobody. P01 under 01 itself, P02 under
// 0101, P03 under 0102. Items f01 基本工资, f02 备注 (text), f03 实发工资; May 2019 filled.
void workshop()
{
    // Each sub-department names its parent code in pno and has xlevel 2, while the two top
    // departments have an empty pno; 02 gets no employees, so it sums to nothing in the department
    // summary.
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '生产部', '', 1), "
                            "('0101', '裁剪组', '01', 2), ('0102', '缝纫组', '01', 2), ('02', '后勤部', '', 1)"));
    Db::Exec(QStringLiteral("insert into person (psno, psname, bmno, state) values ('P01', '张三', '01', 0), "
                            "('P02', '李四', '0101', 0), ('P03', '王五', '0102', 0)"));
    // Each tuple is the item name, its xh and its ftype, where 1 marks the text item; the updates
    // below address the three items by the codes f01, f02 and f03 in the order they are added
    // here.
    for (auto [name, xh, ftype] : {std::tuple{"基本工资", 1, 0}, {"备注", 2, 1}, {"实发工资", 3, 0}}) {
        TGzxm item;
        item.xmname = QString::fromUtf8(name);
        item.xh = xh;
        item.ftype = ftype;
        item.fsize = 10;
        AddGzxm(item);
    }
    // Must run before the updates, which only change rows already in gzdata for May 2019, one for
    // each of P01, P02 and P03.
    GetGzdataList(2019, 5, true);
    // The amounts are chosen so that totals can be checked by hand: f01 sums to 1000.10 + 2000.20
    // + 0.70 = 3001.00 and f03 to 1234.57 + 0.10 + 0.20 = 1234.87.
    Db::Exec(QStringLiteral("update gzdata set f01 = 1000.10, f02 = '甲', f03 = 1234.57 where psno = 'P01'"));
    Db::Exec(QStringLiteral("update gzdata set f01 = 2000.20, f02 = '乙', f03 = 0.10 where psno = 'P02'"));
    Db::Exec(QStringLiteral("update gzdata set f01 = 0.70, f02 = '丙', f03 = 0.20 where psno = 'P03'"));
}

// Copies the gzbar.json report template from the source tree, found through the TQSL_SOURCE_DIR
// environment variable, into rep under the given directory; the slip print reached through
// btnGzBar is tested after this call.
void copyTemplate(const QString& dir)
{
    QDir(dir).mkpath(QStringLiteral("rep"));
    QFile::copy(qEnvironmentVariable("TQSL_SOURCE_DIR") + QStringLiteral("/resources/rep/gzbar.json"),
                dir + QStringLiteral("/rep/gzbar.json"));
}

template <typename Form>
void click(Form& form, const char* button)
{
    // The template keyword is required because Form is a dependent type; the button is looked up
    // by object name and clicked as a user would.
    form.template findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

template <typename Form>
void pickMonth(Form& form, const char* picker, int year, int month)
{
    form.template findChild<QDateEdit*>(QString::fromLatin1(picker))->setDate(QDate(year, month, 1));
}

// Returns the grid's formatted text for one field, one entry per data-set row in row order, so a
// number shows as the grid formats it, for example "0.10".
QStringList shown(const DBGrid& grid, const QString& field)
{
    QStringList out;
    const int c = grid.columnOf(field);
    for (int r = 0; r < grid.dataSet()->rowCount(); ++r)
        out << grid.displayText(r, c);
    return out;
}

QStringList visibleTitles(const DBGrid& grid)
{
    QStringList out;
    // Only visible columns in on-screen order, so hidden fields such as codes are left out.
    for (int c : grid.visibleColumns())
        out << grid.columnTitle(c);
    return out;
}

// The footer of an item column against the cells summed here, to the cent.
void checkFooter(const DBGrid& grid, const QString& field)
{
    // Each cell is rounded to whole cents before it is added, so floating-point error cannot build
    // up: 1000.10, 2000.20 and 0.70 give 100010 + 200020 + 70 = 300100, which is printed as
    // "3001.00".
    qint64 cents = 0;
    for (int r = 0; r < grid.dataSet()->rowCount(); ++r)
        cents += std::llround(grid.dataSet()->value(r, field).toDouble() * 100);
    QCOMPARE(grid.footerText(grid.columnOf(field)), QString::number(double(cents) / 100, 'f', 2));
}

QString PdfText(const QString& path)
{
    QProcess p;
    // Runs pdftotext with -layout and the output file "-" so the text arrives on standard output,
    // then waits up to 60 seconds.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    static const QRegularExpression spaces(QStringLiteral("[ \\t]+"));
    // Runs of spaces and tabs collapse to one space, so checks such as "合计： 3001.00 1234.87" match
    // however wide the printed columns are.
    return QString::fromUtf8(p.readAllStandardOutput()).replace(spaces, QStringLiteral(" "));
}

int gzdataRows(int month)
{
    Query q(QStringLiteral("select count(*) from gzdata where xyear = 2019 and xmonth = :m"));
    q.bind(QStringLiteral(":m"), month).exec();
    // Counts the stored rows of one 2019 month and returns -1 only if the query yields no row at
    // all.
    return q.next() ? q.value(0).toInt() : -1;
}

// The sample workshop with its May 2019 sheet loaded.
GzMonthSheet sampleMay2019()
{
    SampleOptions options;
    options.year = 2019;
    options.month = 5;
    FillSampleWorkshop(options);
    // The returned sheet carries data, formulas and a version, and aLeaverStaysInHisMonth passes
    // all three back to the calculation.
    return LoadGzdataMonth(2019, 5);
}

} // namespace

// Every slot opens its own TestDb, so each test starts from the database it fills itself.
class TestGzReports : public QObject {
    Q_OBJECT
private slots:
    void sheetQuery();
    void sheetQueryPrintsAndExports();
    void exportsOfferTheMonthAndSayWhere_data();
    void exportsOfferTheMonthAndSayWhere();
    void summaryDrillsDownAndBack();
    void summaryChartFollowsTheLevel();
    void summaryPrint();
    void carryOverDialog_data();
    void carryOverDialog();
    void carryOverProposesTheNextMonth();
    void sampleWorkshop();
    void aLeaverStaysInHisMonth();
};

void TestGzReports::sheetQuery()
{
    TestDb db;
    workshop();
    // Records every message box the forms raise; it is declared before the form, so it outlives
    // it.
    MessageRecorder messages;
    TfrmQryGzData form;
    pickMonth(form, "edtDt", 2019, 5);
    click(form, "btnQuery");
    const DBGrid& grid = *form.findChild<DBGrid*>(QStringLiteral("grid"));
    // Item columns follow their xh, 1 to 3, after the department and employee names; codes and
    // other fields stay hidden.
    QCOMPARE(visibleTitles(grid), (QStringList{"部门名称", "员工姓名", "基本工资", "备注", "实发工资"}));
    QVERIFY(grid.isReadOnly());
    QCOMPARE(shown(grid, QStringLiteral("psname")), (QStringList{"张三", "李四", "王五"}));
    QCOMPARE(shown(grid, QStringLiteral("f03")), (QStringList{"1234.57", "0.10", "0.20"}));
    // The employee-name column's footer carries the total label, and the item columns carry the
    // sums.
    QCOMPARE(grid.footerText(grid.columnOf(QStringLiteral("psname"))), QStringLiteral("合计："));
    checkFooter(grid, QStringLiteral("f01"));
    // The grid's own footer text must be exactly the hand-summed 3001.00 as well as agree with
    // checkFooter's cent sum.
    QCOMPARE(grid.footerText(grid.columnOf(QStringLiteral("f01"))), QStringLiteral("3001.00"));
    QCOMPARE(messages.count(), 0);

    // A month never made stays unmade and says so.
    pickMonth(form, "edtDt", 2019, 6);
    // June 2019 was never generated, so the query must neither find rows nor create them.
    click(form, "btnQuery");
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("当月工资数据不存在"));
    QCOMPARE(messages.last().title, QStringLiteral("提示"));
    QCOMPARE(grid.dataSet()->rowCount(), 0);
    QCOMPARE(gzdataRows(6), 0);
    // The form still records June as its loaded month even though it found no data; exports name
    // their file after this month.
    QCOMPARE(form.LoadedMonth(), 6);
}

void TestGzReports::sheetQueryPrintsAndExports()
{
    TestDb db;
    workshop();
    // Without the template the slip print below has no layout to use.
    copyTemplate(db.dir());
    MessageRecorder messages;
    TfrmQryGzData form;
    pickMonth(form, "edtDt", 2019, 5);
    click(form, "btnQuery");

    const QString xls = db.dir() + QStringLiteral("/sheet.xls");
    // Replaces the save dialog with an answer naming the workbook path; the previous handler is
    // put back right after the click so that later code gets the usual dialogs.
    FileDialogs::Handler previous = FileDialogs::SetHandler([&](const FileDialogRequest&) {
        return FileDialogAnswer{xls, QString()};
    });
    click(form, "btnExport");
    FileDialogs::SetHandler(previous);
    const WorkbookSheet sheet = ReadXlsWorkbook(xls, {});
    QCOMPARE(sheet.rows.at(0), (QStringList{"部门名称", "员工姓名", "基本工资", "备注", "实发工资"}));
    // One header row plus the three employees; cells are addressed from 1, so cell(2, 5) is the
    // first employee's 实发工资.
    QCOMPARE(sheet.rowCount(), 4);
    QCOMPARE(sheet.cell(2, 5).toDouble(), 1234.57);

    // The export checks above still run when pdftotext is missing; only the PDF checks are
    // skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    const QString pdf = db.dir() + QStringLiteral("/sheet.pdf");
    // Set up before the click that opens the print preview; the PDF it writes is then read back as
    // text.
    PreviewToPdf(pdf);
    click(form, "btnGzRep");
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("工资表查询")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("工资月份：2019年5月")));
    // The text item 备注 has no total, so after spaces collapse the f01 and f03 totals sit side by
    // side after the label.
    QVERIFY(text.contains(QStringLiteral("合计： 3001.00 1234.87")));

    const QString slips = db.dir() + QStringLiteral("/slips.pdf");
    PreviewToPdf(slips);
    click(form, "btnGzBar");
    const QString slipText = PdfText(slips);
    // Three slips, one per employee, and each repeats the header line.
    QCOMPARE(int(slipText.count(QStringLiteral("部门名称 员工姓名 基本工资 备注 实发工资"))), 3);
    QVERIFY2(slipText.contains(QStringLiteral("裁剪组 李四 2000.20 乙 0.10")), qPrintable(slipText));
}

void TestGzReports::exportsOfferTheMonthAndSayWhere_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<int>("rows");
    QTest::newRow("wage sheet") << "TfrmGzData" << "工资表2019年5月.xls" << 3;
    QTest::newRow("sheet query") << "TfrmQryGzData" << "工资表2019年5月.xls" << 3;
    // The summary exports its two top-level departments rather than the three employees.
    QTest::newRow("department summary") << "TfrmQryGzSumDepart" << "部门工资分级汇总表2019年5月.xls" << 2;
}

// The month loaded names the file, wherever the picker stands by the time of the export.
void TestGzReports::exportsOfferTheMonthAndSayWhere()
{
    QFETCH(QString, form);
    QFETCH(QString, proposed);
    QFETCH(int, rows);
    TestDb db;
    workshop();
    RegisterWagesForms();
    MessageRecorder messages;
    // Creates the form from its registered class name; the unique_ptr owns it, since it has no
    // parent.
    const std::unique_ptr<QWidget> w(CreateRegisteredForm(form, nullptr));
    QVERIFY(w);
    // Runs the form's create handler before the form is used.
    RunFormCreate(w.get());
    pickMonth(*w, "edtDt", 2019, 5);
    click(*w, "btnQuery");
    // The picker is moved to July without a query; the proposed file name must still say May, the
    // month actually loaded.
    pickMonth(*w, "edtDt", 2019, 7);
    QCOMPARE(messages.count(), 0);

    QList<FileDialogRequest> requests;
    const QString xls = db.dir() + QStringLiteral("/导出/") + proposed;
    QVERIFY(QDir(db.dir()).mkpath(QStringLiteral("导出")));
    FileDialogs::Handler previous = FileDialogs::SetHandler([&](const FileDialogRequest& r) {
        requests << r;
        return FileDialogAnswer{xls, QString()};
    });
    click(*w, "btnExport");
    // The first answer's folder, with a trailing slash, becomes the start folder of the next
    // request.
    click(*w, "btnExport");   // the second time in the folder of the first
    FileDialogs::SetHandler(previous);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].proposedName, proposed);
    // With no earlier export, the dialog starts in the documents directory.
    QCOMPARE(requests[0].startDir, DocumentDir());
    QCOMPARE(requests[1].proposedName, proposed);
    QCOMPARE(requests[1].startDir, db.dir() + QStringLiteral("/导出/"));
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.last().title, QStringLiteral("提示"));
    // Each export reports the path with native separators and its data-row count, header excluded.
    QCOMPARE(messages.last().text, QStringLiteral("已导出到 %1\n共 %2 行").arg(QDir::toNativeSeparators(xls)).arg(rows));
    QCOMPARE(ReadXlsWorkbook(xls, {}).rowCount(), 1 + rows);
}

void TestGzReports::summaryDrillsDownAndBack()
{
    TestDb db;
    workshop();
    MessageRecorder messages;
    TfrmQryGzSumDepart form;
    RunFormCreate(&form);
    // Only May 2019 has data, so the create handler sets the picker to that month.
    QCOMPARE(form.findChild<QDateEdit*>(QStringLiteral("edtDt"))->date(), QDate(2019, 5, 1));   // the latest month
    QPushButton* back = form.findChild<QPushButton*>(QStringLiteral("btnBack"));
    // At the top level there is nothing to go back to.
    QVERIFY(!back->isEnabled());
    click(form, "btnQuery");
    DBGrid& grid = *form.findChild<DBGrid*>(QStringLiteral("grid"));
    auto open = [&](int row) {
        grid.setCurrentRow(row);
        click(form, "btnBrow");
    };

    QCOMPARE(visibleTitles(grid), (QStringList{"部门名称", "基本工资", "备注", "实发工资"}));
    QCOMPARE(shown(grid, QStringLiteral("bmname")), (QStringList{"生产部", "后勤部"}));
    // 后勤部 has no wage rows, so its cells stay empty rather than showing 0.00.
    QCOMPARE(shown(grid, QStringLiteral("f01")), (QStringList{"3001.00", ""}));
    // 生产部's total includes the employees of its sub-departments as well as P01 placed under 01
    // directly.
    QCOMPARE(shown(grid, QStringLiteral("f03")), (QStringList{"1234.87", ""}));
    checkFooter(grid, QStringLiteral("f03"));
    // Only a department that opens onto sub-departments is tinted: 生产部 is, while 后勤部 and, later,
    // the employee row are not.
    QVERIFY(grid.isRowTinted(0));
    QVERIFY(!grid.isRowTinted(1));
    QVERIFY(!back->isEnabled());

    // Opening a department with nothing under it keeps the level and the rows unchanged.
    open(1);   // 后勤部: nothing under it
    QCOMPARE(form.CurrentCode(), QString());
    QCOMPARE(shown(grid, QStringLiteral("bmname")), (QStringList{"生产部", "后勤部"}));

    // A double click opens a row as btnBrow does.
    emit grid.rowDoubleClicked(0);   // 生产部 opens on its sub-departments
    QCOMPARE(form.CurrentCode(), QStringLiteral("01"));
    QVERIFY(!form.PersonLevel());
    QVERIFY(back->isEnabled());
    QCOMPARE(shown(grid, QStringLiteral("bmname")), (QStringList{"裁剪组", "缝纫组"}));
    // P01 sits under 01 itself and appears in no sub-department row, which is why these amounts,
    // 2000.20 and 0.70, add up to less than 生产部's 3001.00.
    QCOMPARE(shown(grid, QStringLiteral("f01")), (QStringList{"2000.20", "0.70"}));
    checkFooter(grid, QStringLiteral("f01"));

    // 0101 has no sub-departments, so opening it lists its employees, whose names come in the
    // bmname field under another title.
    open(0);   // 裁剪组 has no sub-departments: its employees
    QVERIFY(form.PersonLevel());
    QCOMPARE(visibleTitles(grid), (QStringList{"人员姓名", "基本工资", "备注", "实发工资"}));
    QCOMPARE(shown(grid, QStringLiteral("bmname")), QStringList{"李四"});
    QCOMPARE(shown(grid, QStringLiteral("f02")), QStringList{"乙"});
    QVERIFY(!grid.isRowTinted(0));
    // At the employee level opening a row does nothing, so the current code stays 0101.
    open(0);   // an employee opens nothing
    QCOMPARE(form.CurrentCode(), QStringLiteral("0101"));

    // Back goes up one level at a time, restoring the department titles and rows.
    click(form, "btnBack");
    QCOMPARE(form.CurrentCode(), QStringLiteral("01"));
    QCOMPARE(visibleTitles(grid).first(), QStringLiteral("部门名称"));
    QCOMPARE(shown(grid, QStringLiteral("bmname")), (QStringList{"裁剪组", "缝纫组"}));
    click(form, "btnBack");
    QCOMPARE(form.CurrentCode(), QString());
    // Back is disabled again once the top level is reached.
    QVERIFY(!back->isEnabled());

    // Another month keeps the level; a month never made has no items.
    emit grid.rowDoubleClicked(0);
    // With 01 open, querying June keeps that level; June has no items, so only the name column is
    // left and, unlike the sheet query, no message appears.
    pickMonth(form, "edtDt", 2019, 6);
    click(form, "btnQuery");
    QCOMPARE(shown(grid, QStringLiteral("bmname")), (QStringList{"裁剪组", "缝纫组"}));
    QCOMPARE(visibleTitles(grid), QStringList{"部门名称"});
    QCOMPARE(messages.count(), 0);
}

void TestGzReports::summaryChartFollowsTheLevel()
{
    TestDb db;
    workshop();
    MessageRecorder messages;
    TfrmQryGzSumDepart form;
    RunFormCreate(&form);
    click(form, "btnQuery");
    const TSummaryChart& chart = *form.findChild<TSummaryChart*>();
    // Without a choice the chart shows the sheet's last item by xh.
    QCOMPARE(form.ChartItem(), QStringLiteral("f03"));   // the sheet's last item
    // One bar for each row at the current level; a department without wages counts as 0.
    QCOMPARE(chart.Shown(), (std::vector<ChartValue>{{"生产部", 1234.87}, {"后勤部", 0}}));

    auto* items = form.findChild<QComboBox*>(QStringLiteral("cboItem"));
    // Only the numeric items f01 and f03 are offered.
    QCOMPARE(items->count(), 2);   // the text item has no bars
    items->setCurrentIndex(items->findData(QStringLiteral("f01")));
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
    // is emitted to act as the user's pick.
    emit items->activated(items->currentIndex());
    QCOMPARE(chart.Shown().front(), (ChartValue{"生产部", 3001.00}));

    emit form.findChild<DBGrid*>(QStringLiteral("grid"))->rowDoubleClicked(0);
    QCOMPARE(form.ChartItem(), QStringLiteral("f01"));   // the choice stays
    QCOMPARE(chart.Shown(), (std::vector<ChartValue>{{"裁剪组", 2000.20}, {"缝纫组", 0.70}}));

    const QString png = db.dir() + QStringLiteral("/chart.png");
    FileDialogs::Handler previous = FileDialogs::SetHandler([&](const FileDialogRequest&) {
        // The answer has no extension, and the chart is saved as chart.png.
        return FileDialogAnswer{db.dir() + QStringLiteral("/chart"), QString()};
    });
    click(form, "btnSaveChart");
    FileDialogs::SetHandler(previous);
    QImage saved(png);
    QVERIFY(!saved.isNull());
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("已保存到 ") + QDir::toNativeSeparators(png));
}

void TestGzReports::summaryPrint()
{
    // The skip comes first because this test checks only the printed text.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    TestDb db;
    workshop();
    MessageRecorder messages;
    TfrmQryGzSumDepart form;
    RunFormCreate(&form);
    click(form, "btnQuery");
    const QString pdf = db.dir() + QStringLiteral("/summary.pdf");
    PreviewToPdf(pdf);
    click(form, "btnGzRep");
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("部门工资分级汇总表")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("工资月份：2019年5月")));
    QVERIFY(text.contains(QStringLiteral("生产部 3001.00 1234.87")));
    // The report runs to two pages, and the second holds the chart.
    QVERIFY(text.contains(QStringLiteral("第 2 页，共 2 页")));   // the chart's page
}

// Source and target months, the answers to the questions, and what the dialog says.
void TestGzReports::carryOverDialog_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<MsgAnswer>>("answers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("rowsAfter");
    // The same month is refused before any question, so May keeps its three rows.
    QTest::newRow("same month") << 5 << QList<MsgAnswer>{} << QStringList{"转出转入月份不能是同一个月"} << 3;
    QTest::newRow("declined") << 6 << QList<MsgAnswer>{MsgAnswer::No} << QStringList{"确认操作吗？"} << 0;
    // Questions without a queued answer are answered Yes: this row queues none and still reaches
    // success.
    QTest::newRow("empty target") << 6 << QList<MsgAnswer>{} << QStringList{"确认操作吗？", "结转成功"} << 3;
    QTest::newRow("kept") << 4 << QList<MsgAnswer>{MsgAnswer::Yes, MsgAnswer::No}
                          << QStringList{"确认操作吗？", "转入月份工资数据已存在，覆盖吗？"} << 1;
    QTest::newRow("overwritten") << 4 << QList<MsgAnswer>{}
                                 << QStringList{"确认操作吗？", "转入月份工资数据已存在，覆盖吗？", "结转成功"} << 3;
}

void TestGzReports::carryOverDialog()
{
    QFETCH(int, target);
    QFETCH(QList<MsgAnswer>, answers);
    QFETCH(QStringList, texts);
    QFETCH(int, rowsAfter);
    TestDb db;
    workshop();
    // Gives April one row for a P09 not in person, so April counts as a month that already has
    // wage data.
    Db::Exec(QStringLiteral("insert into gzdata (xyear, xmonth, psno) values (2019, 4, 'P09')"));
    MessageRecorder messages;
    // Answers are queued in the order the questions will come.
    for (MsgAnswer a : answers)
        messages.queueAnswer(a);
    TfrmJzNext form;
    pickMonth(form, "edtSource", 2019, 5);
    pickMonth(form, "edtTarget", 2019, target);
    click(form, "btnOk");
    QStringList said;
    for (const MessageRequest& m : messages.messages())
        said << m.text;
    QCOMPARE(said, texts);
    QCOMPARE(gzdataRows(target), rowsAfter);
}

void TestGzReports::carryOverProposesTheNextMonth()
{
    TestDb db;
    MessageRecorder messages;
    // The only data is December 2010, with no workshop around it.
    Db::Exec(QStringLiteral("insert into gzdata (xyear, xmonth, psno) values (2010, 12, 'P01')"));
    TfrmJzNext form;
    RunFormCreate(&form);
    QCOMPARE(form.findChild<QDateEdit*>(QStringLiteral("edtSource"))->date(), QDate(2010, 12, 1));
    // The target is the month after the latest source, across the year boundary from 2010-12 to
    // 2011-01.
    QCOMPARE(form.findChild<QDateEdit*>(QStringLiteral("edtTarget"))->date(), QDate(2011, 1, 1));
    // Pressed with a source that has no wages: refused, nothing written.
    pickMonth(form, "edtSource", 2010, 11);
    // November 2010 has no wage rows.
    click(form, "btnOk");
    QCOMPARE(messages.last().text, QStringLiteral("转出月份没有工资数据"));
    QCOMPARE(messages.last().title, QStringLiteral("错误"));
}

// The three forms over the sample workshop with a calculated month: the summary's top level adds
// up to the sheet.
void TestGzReports::sampleWorkshop()
{
    TestDb db;
    GzMonthSheet month = sampleMay2019();
    // Calculates the month with the bonus data of May 2019 and ignores the progress texts, then
    // saves the result.
    CalculateGzdata(month.data, month.formulas, CalcGzjj(2019, 5), [](const QString&) {});
    SaveGzdata(2019, 5, month.data);
    MessageRecorder messages;

    TfrmQryGzData query;
    RunFormCreate(&query);
    query.resize(1200, 700);
    query.show();
    // No month is picked in this test; the rows come from what the create and show handlers load.
    RunFormShow(&query);
    const DBGrid& sheet = *query.findChild<DBGrid*>(QStringLiteral("grid"));
    QVERIFY(sheet.dataSet()->rowCount() > 0);

    TfrmQryGzSumDepart summary;
    RunFormCreate(&summary);
    summary.resize(1200, 700);
    summary.show();
    RunFormShow(&summary);
    const DBGrid& top = *summary.findChild<DBGrid*>(QStringLiteral("grid"));
    const QString last = summary.ChartItem();
    QVERIFY(!last.isEmpty());
    // The footer texts are compared, so the summary's top-level total must equal the sheet's to
    // the formatted cent.
    QCOMPARE(top.footerText(top.columnOf(last)), sheet.footerText(sheet.columnOf(last)));

    TfrmJzNext carry;
    RunFormCreate(&carry);
    carry.show();
    // Opening the carry-over form over this data raises no message either.
    QCOMPARE(messages.count(), 0);
}

// One employee leaves after the month was first saved, and the month is calculated and saved
// again: the sheet query, its slips and export, and the department summary show the same people
// and the same totals.
void TestGzReports::aLeaverStaysInHisMonth()
{
    TestDb db;
    GzMonthSheet month = sampleMay2019();
    // The first save, with empty bonus data and the version returned by the load.
    CalculateAndSaveGzdata(2019, 5, month.data, month.formulas, {}, month.version);
    const QString leaver = month.data.value(0, QStringLiteral("psno")).toString();
    const QString name = month.data.value(0, QStringLiteral("psname")).toString();
    // State 1 marks the leaver, while the workshop's employees have state 0.
    Query left(QStringLiteral("update person set state = 1 where psno = :psno"));
    left.bind(QStringLiteral(":psno"), leaver).exec();
    // The month is loaded again after the leaving and saved a second time, and the leaver must
    // stay in May's rows.
    month = LoadGzdataMonth(2019, 5);
    CalculateAndSaveGzdata(2019, 5, month.data, month.formulas, {}, month.version);
    MessageRecorder messages;

    TfrmQryGzData query;
    RunFormCreate(&query);
    pickMonth(query, "edtDt", 2019, 5);
    click(query, "btnQuery");
    const DBGrid& sheet = *query.findChild<DBGrid*>(QStringLiteral("grid"));
    // The grid shows every stored May row, so the leaver is not dropped.
    QCOMPARE(sheet.dataSet()->rowCount(), gzdataRows(5));
    const QStringList names = shown(sheet, QStringLiteral("psname"));
    QCOMPARE(names.count(name + QStringLiteral("（离职）")), 1);
    // The leaver appears once, with the （离职） suffix after his name, and his row is red.
    QVERIFY(sheet.isRowRed(int(names.indexOf(name + QStringLiteral("（离职）")))));

    TfrmQryGzSumDepart summary;
    RunFormCreate(&summary);
    pickMonth(summary, "edtDt", 2019, 5);
    click(summary, "btnQuery");
    const DBGrid& top = *summary.findChild<DBGrid*>(QStringLiteral("grid"));

    // Slip data is built from the grid, with one record for each stored row.
    const ReportData slips = ReportDataFromGrid(sheet);
    QCOMPARE(slips.records, gzdataRows(5));
    const QString xls = db.dir() + QStringLiteral("/sheet.xls");
    FileDialogs::Handler previous = FileDialogs::SetHandler([&](const FileDialogRequest&) {
        return FileDialogAnswer{xls, QString()};
    });
    click(query, "btnExport");
    FileDialogs::SetHandler(previous);
    const WorkbookSheet exported = ReadXlsWorkbook(xls, {});
    QCOMPARE(exported.rowCount(), 1 + gzdataRows(5));

    // Compares money in whole cents to avoid floating-point differences.
    auto cents = [](const QString& text) { return std::llround(text.toDouble() * 100); };
    int compared = 0;
    // Slips and export carry the visible columns in their on-screen order.
    const std::vector<int> visible = sheet.visibleColumns();
    // Visible column i is slip column i and export column i + 1, since workbook cells count from
    // 1.
    for (int i = 0; i < int(visible.size()); ++i) {
        const int c = visible[size_t(i)];
        const QString field = sheet.column(c).field;
        // Only item columns with a footer are compared, so names and text items are skipped.
        if (!field.startsWith(QLatin1Char('f')) || sheet.footerText(c).isEmpty())
            continue;
        const qint64 total = cents(sheet.footerText(c));
        QCOMPARE(cents(top.footerText(top.columnOf(field))), total);
        QCOMPARE(slips.columns.at(size_t(i)).head, sheet.columnTitle(c));
        QCOMPARE(exported.cell(1, i + 1), sheet.columnTitle(c));
        qint64 onSlips = 0, inExport = 0;
        for (int r = 0; r < slips.records; ++r) {
            onSlips += cents(slips.cell(r, i));
            // Export data starts at row 2, below the header.
            inExport += cents(exported.cell(r + 2, i + 1));
        }
        QCOMPARE(onSlips, total);
        QCOMPARE(inExport, total);
        ++compared;
    }
    QVERIFY(compared > 0);
    QCOMPARE(messages.count(), 1);   // where the export went
    QVERIFY(messages.last().text.startsWith(QStringLiteral("已导出到 ")));
}

QTEST_MAIN(TestGzReports)
#include "tst_gzreports.moc"
