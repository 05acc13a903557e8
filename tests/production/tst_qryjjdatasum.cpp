// The piece-work summary form: opening state, a query with its footers and chart, the columns of
// each summary type, free-typed order numbers, a failed query keeping the grid, the chart's bars
// with "其他", the print with the chart page, saving the chart, and the right to open the form.
#include "../services/JjSumFixture.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "kit/LookupField.h"
#include "kit/SummaryChart.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "production/ProductionForms.h"
#include "production/QryJjDataSum.h"
#include "shell/PageHost.h"
#include "store/JjTotals.h"
#include "store/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QPrinter>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Looks up a child widget by object name and type, and stops the whole run with qFatal when none
// is found. A renamed or retyped widget then fails at once, not as a null pointer further on.
template <typename T>
T* child(QWidget& form, const char* name)
{
    T* w = form.findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

// Only a QPushButton is accepted. A widget of another type under that name makes findChild return
// null, so child stops the run.
void click(QWidget& form, const char* name) { child<QPushButton>(form, name)->click(); }

// Only columns that are listed as visible and also wider than zero are kept. A column that is
// present but squeezed to no width stays out, so the titles match what the clerk sees.
QStringList visibleTitles(const DBGrid& grid)
{
    QStringList titles;
    for (const int c : grid.visibleColumns())
        if (grid.columnWidth(c) > 0)
            titles << grid.columnTitle(c);
    return titles;
}

// Maps a field name to its column index and reads that column's footer text.
QString footer(const DBGrid& grid, const char* field) { return grid.footerText(grid.columnOf(QLatin1String(field))); }

// Members are built in order and destroyed in reverse. The TestDb therefore exists before seeding
// and the form, and outlives the form, which is destroyed first.
struct Form {
    TestDb db;
    std::unique_ptr<TfrmQryJjDataSum> form;

    // The range is set to March 2024 because the form opens on the current month. The seeded month
    // would fall outside that range.
    Form()
    {
        jjsum::seed();
        form = std::make_unique<TfrmQryJjDataSum>();
        form->resize(1200, 700);
        form->show();
        child<QDateEdit>(*form, "edtSDT")->setDate(QDate(2024, 3, 1));
        child<QDateEdit>(*form, "edtEDT")->setDate(QDate(2024, 3, 31));
    }
    // Looks the grid up again on each call, so nothing goes stale after the form rebuilds it.
    DBGrid& grid() const { return *child<DBGrid>(*form, "grid"); }
    TSummaryChart& chart() const { return *child<TSummaryChart>(*form, "chart"); }
    // findText returns -1 for a caption the combo lacks, and setCurrentIndex(-1) then leaves no
    // type chosen.
    void choose(const QString& caption) const
    {
        auto* type = child<QComboBox>(*form, "cboType");
        type->setCurrentIndex(type->findText(caption));
    }
    // The query runs on the button's click, the same path a user takes.
    void query() const { click(*form, "btnQuery"); }
};

} // namespace

// There is no initTestCase. Each case builds its own Form or TestDb, so data changed by one case
// never reaches the next.
class TestQryJjDataSum : public QObject {
    Q_OBJECT
private slots:
    void opensOnThisMonthByDate();
    void queryByDateFillsGridFootersAndLine();
    void eachTypeShowsItsColumnsAndBars_data();
    void eachTypeShowsItsColumnsAndBars();
    void changingTypeEmptiesResult();
    void undistributedIsARowOfItsOwn();
    void typedOrderNumberIsTakenLiterally();
    void employeeFilterShowsHintAndKeepsShares();
    void failedQueryKeepsGrid();
    void manyRowsGiveTwentyBarsAndRest();
    void printAddsChartPageAndChartSavesAsPng();
    void openingNeedsTheMenuRight();
};

// Nothing is set here, so these are the form's own defaults. The range runs from the 1st of the
// current month to today, the type is "按日期" out of 8, and the grid stays disabled until a query.
void TestQryJjDataSum::opensOnThisMonthByDate()
{
    TestDb db;
    TfrmQryJjDataSum form;
    const QDate today = QDate::currentDate();
    QCOMPARE(child<QDateEdit>(form, "edtSDT")->date(), QDate(today.year(), today.month(), 1));
    QCOMPARE(child<QDateEdit>(form, "edtEDT")->date(), today);
    QCOMPARE(child<QDateEdit>(form, "edtSDT")->displayFormat(), QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(child<QComboBox>(form, "cboType")->currentText(), QStringLiteral("按日期"));
    QCOMPARE(child<QComboBox>(form, "cboType")->count(), 8);
    QVERIFY(!child<DBGrid>(form, "grid")->isEnabled());
    QCOMPARE(visibleTitles(*child<DBGrid>(form, "grid")), (QStringList{"日期", "数量", "金额"}));
    QCOMPARE(form.windowTitle(), QStringLiteral("计件数据汇总表"));
}

void TestQryJjDataSum::queryByDateFillsGridFootersAndLine()
{
    Form f;
    MessageRecorder messages;
    f.query();
    QCOMPARE(messages.count(), 0);
    QVERIFY(f.grid().isEnabled());
    // The seed gives five working days in March. Their amounts add to the 220.12 footer and their
    // quantities to 47, and the first column's footer carries the "合计：" label.
    QCOMPARE(f.grid().dataSet()->rowCount(), 5);
    QCOMPARE(f.grid().displayText(4, f.grid().columnOf(QStringLiteral("djdate"))), QStringLiteral("2024-03-31"));
    QCOMPARE(f.grid().displayText(2, f.grid().columnOf(QStringLiteral("je"))), QStringLiteral("150.00"));
    QCOMPARE(footer(f.grid(), "je"), QStringLiteral("220.12"));
    QCOMPARE(footer(f.grid(), "sl"), QStringLiteral("47"));
    QCOMPARE(footer(f.grid(), "djdate"), QStringLiteral("合计："));

    // A line over every day of the range, the days without work at zero.
    QVERIFY(f.chart().IsLine());
    // The line has one point per day from March 1 to March 31 inclusive, so 31 points.
    QCOMPARE(int(f.chart().Shown().size()), 31);
    // Index 0 is March 1, so index 14 is March 15, the day whose row shows 150.00.
    QCOMPARE(f.chart().Shown()[14], (ChartValue{QStringLiteral("2024-03-15"), 150.0}));
    QCOMPARE(f.chart().Shown()[1].value, 0.0);
    // The query record keeps the end date as text in yyyy-MM-dd form.
    QCOMPARE(f.form->QueryRecord().djdate2, QStringLiteral("2024-03-31"));
}

void TestQryJjDataSum::eachTypeShowsItsColumnsAndBars_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("bars");   // label=value, largest first
    QTest::newRow("按订单") << "按订单" << QStringList{"订单号", "数量", "金额"} << "220.12"
                         << QStringList{"A1=112.34", "（空）=50", "O'1=50", "A%=7.77", "5%=0.01"};
    QTest::newRow("按订单+工序") << "按订单+工序" << QStringList{"订单号", "工序编码", "工序名称", "数量", "金额"}
                             << "170.12" << QStringList{"A1/上领=112.34", "O'1/锁边=50", "A%/锁边=7.77", "5%/上领=0.01"};
    QTest::newRow("按产品") << "按产品" << QStringList{"产品编码", "产品名称", "数量", "金额"} << "170.12"
                         << QStringList{"衬衫=162.34", "裤子=7.78"};
    QTest::newRow("按产品+工序") << "按产品+工序"
                             << QStringList{"产品编码", "产品名称", "工序编码", "工序名称", "数量", "金额"} << "170.12"
                             << QStringList{"衬衫/上领=112.34", "衬衫/锁边=50", "裤子/锁边=7.77", "裤子/上领=0.01"};
    QTest::newRow("按工序") << "按工序" << QStringList{"工序编码", "工序名称", "数量", "金额"} << "170.12"
                         << QStringList{"上领=112.35", "锁边=57.77"};
    QTest::newRow("按部门") << "按部门" << QStringList{"部门编码", "部门名称", "金额"} << "220.12"
                         << QStringList{"裁剪车间=112.35", "缝制车间=100", "09=7.77"};
    QTest::newRow("按员工") << "按员工" << QStringList{"部门编码", "部门名称", "员工编码", "员工名称", "金额"}
                         << "220.12" << QStringList{"张三=112.35", "李四=100", "P9=7.77"};
}

void TestQryJjDataSum::eachTypeShowsItsColumnsAndBars()
{
    QFETCH(QString, type);
    QFETCH(QStringList, titles);
    QFETCH(QString, total);
    QFETCH(QStringList, bars);
    Form f;
    f.choose(type);
    // Titles are checked before the query too, since choosing a type must set the columns at once.
    QCOMPARE(visibleTitles(f.grid()), titles);
    f.query();
    QCOMPARE(visibleTitles(f.grid()), titles);
    QCOMPARE(footer(f.grid(), "je"), total);
    QCOMPARE(f.grid().footerText(f.grid().visibleColumns().front()), QStringLiteral("合计："));
    QVERIFY(!f.chart().IsLine());
    QStringList shown;
    for (const ChartValue& v : f.chart().Shown())
        shown << v.label + QLatin1Char('=') + QString::number(v.value);
    QCOMPARE(shown, bars);
}

// Shares of 0.5 and 0.4 leave 1.00 of a 10.00 record to nobody: by employee it is a row and a bar
// of its own, and the total is the one by date.
void TestQryJjDataSum::undistributedIsARowOfItsOwn()
{
    Form f;
    // Adds a 10.00 record with no employee or department of its own.
    Db::Exec(QStringLiteral("insert into jjdata (pid, jjtype, pstype, djdate, orderno, psno, bmno, spno, gxno, price, sl, je)"
                            " values (20, '203', '302', '2024-03-20 00:00:00', 'A1', '', '', '', 'G1', 0.5, 20, 10)"));
    // The shares come to 5 + 4 = 9, leaving 1.00 that no employee holds.
    Db::Exec(QStringLiteral("insert into jjdata_ps (pid, psno, bmno, xs, je) values (20, 'P1', '01', 0.5, 5), (20, 'P2', '02', 0.4, 4)"));
    // These rows go straight into the tables, so the totals are rebuilt before querying them.
    JjTotals::Rebuild();
    f.query();
    const QString byDate = footer(f.grid(), "je");
    // 230.12 is the seeded 220.12 plus the new 10.00.
    QCOMPARE(byDate, QStringLiteral("230.12"));
    f.choose(QStringLiteral("按员工"));
    f.query();
    QCOMPARE(footer(f.grid(), "je"), byDate);
    const int last = f.grid().dataSet()->rowCount() - 1;
    // The unshared 1.00 comes last under the name "未分配", and its bar reads 10 − 5 − 4 = 1.
    QCOMPARE(f.grid().displayText(last, f.grid().columnOf(QStringLiteral("psname"))), QStringLiteral("未分配"));
    QCOMPARE(f.chart().Shown().back().label + QLatin1Char('=') + QString::number(f.chart().Shown().back().value),
             QStringLiteral("未分配=1"));
}

void TestQryJjDataSum::changingTypeEmptiesResult()
{
    Form f;
    f.query();
    QVERIFY(f.grid().dataSet()->rowCount() > 0);
    f.choose(QStringLiteral("按工序"));
    // A new type empties the rows and the chart and disables saving the chart. The grid shows the
    // new type's columns before any query.
    QCOMPARE(f.grid().dataSet()->rowCount(), 0);
    QVERIFY(f.chart().IsEmpty());
    QVERIFY(!child<QPushButton>(*f.form, "btnSaveChart")->isEnabled());
    QCOMPARE(visibleTitles(f.grid()), (QStringList{"工序编码", "工序名称", "数量", "金额"}));
}

void TestQryJjDataSum::typedOrderNumberIsTakenLiterally()
{
    Form f;
    auto* order = child<LookupField>(*f.form, "edtOrderNo");
    // A quote inside the number must reach the database as text, and the query must yield the
    // single O'1 row of 50.00.
    order->setText(QStringLiteral("O'1"));
    f.query();
    QCOMPARE(f.grid().dataSet()->rowCount(), 1);
    QCOMPARE(footer(f.grid(), "je"), QStringLiteral("50.00"));
    // Read as a pattern, "A%" would also match A1 and total at least 112.34 + 7.77. Only the order
    // literally named "A%" may count, giving 7.77.
    order->setText(QStringLiteral("A%"));
    f.query();
    QCOMPARE(footer(f.grid(), "je"), QStringLiteral("7.77"));
    // The query record keeps the number exactly as typed.
    QCOMPARE(f.form->QueryRecord().orderno, QStringLiteral("A%"));
}

// A chosen employee narrows the whole-record summaries to his own records, and the form says so;
// by employee his shares still count. Backspace empties the filter and the query record.
void TestQryJjDataSum::employeeFilterShowsHintAndKeepsShares()
{
    Form f;
    auto* person = child<LookupField>(*f.form, "edtPs");
    auto* hint = child<QLabel>(*f.form, "lblHint");
    QVERIFY(!hint->isVisible());
    // The handler acts on the next modal window, the picker opened below. It selects the row whose
    // psno is P2 and confirms with OK.
    OnNextModal([](QWidget* picker) {
        auto* list = picker->findChild<DBGrid*>(QStringLiteral("grid"));
        // The list && guard skips the loop when the picker has no grid by that name.
        for (int r = 0; list && r < list->dataSet()->rowCount(); ++r)
            if (list->dataSet()->value(r, QStringLiteral("psno")).toString() == QLatin1String("P2"))
                list->setCurrentRow(r);
        picker->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    person->openPicker();
    QCOMPARE(person->code(), QStringLiteral("P2"));
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("多人计件按记录汇总，不按员工筛选"));
    f.query();
    // By whole record this employee's own records come to 50.00.
    QCOMPARE(footer(f.grid(), "je"), QStringLiteral("50.00"));
    f.choose(QStringLiteral("按员工"));
    QVERIFY(!hint->isVisible());
    f.query();
    // By employee his shares of records owned by others count too, raising the amount to 100.00.
    QCOMPARE(footer(f.grid(), "je"), QStringLiteral("100.00"));

    person->setFocus();
    // Backspace in the lookup clears both the chosen code and the query record's psno, so the next
    // query covers everyone again at 220.12.
    QTest::keyClick(person, Qt::Key_Backspace);
    QVERIFY(person->code().isEmpty());
    QVERIFY(f.form->QueryRecord().psno.isEmpty());
    f.query();
    QCOMPARE(footer(f.grid(), "je"), QStringLiteral("220.12"));
}

void TestQryJjDataSum::failedQueryKeepsGrid()
{
    Form f;
    f.choose(QStringLiteral("按部门"));
    f.query();
    QCOMPARE(f.grid().dataSet()->rowCount(), 3);
    // Both tables are dropped so that the next by-department query fails.
    Db::Exec(QStringLiteral("drop table jjdata_ps"));
    Db::Exec(QStringLiteral("drop table jjsum_ps_day"));
    MessageRecorder messages;
    f.query();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().title, QStringLiteral("出现错误"));
    QVERIFY(messages.last().text.startsWith(QStringLiteral("出现错误(")));
    // After the error message, the grid still holds the 3 rows and the 220.12 footer of the query
    // before.
    QCOMPARE(f.grid().dataSet()->rowCount(), 3);
    QCOMPARE(footer(f.grid(), "je"), QStringLiteral("220.12"));
}

// 25 more orders: the 20 largest amounts as bars, the other ten summed into "其他".
void TestQryJjDataSum::manyRowsGiveTwentyBarsAndRest()
{
    Form f;
    // Orders B01 to B25 are dated March 5, with amounts i × 1.01, from 1.01 up to 25.25.
    for (int i = 1; i <= 25; ++i) {
        Query q(QStringLiteral("insert into jjdata (pid, jjtype, pstype, djdate, orderno, psno, sl, je)"
                               " values (:pid, '201', '301', '2024-03-05 00:00:00', :orderno, 'P1', 1, :je)"));
        q.bind(QStringLiteral(":pid"), 100 + i)
            .bind(QStringLiteral(":orderno"), QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')))
            .bind(QStringLiteral(":je"), i * 1.01)
            .exec();
    }
    JjTotals::Rebuild();   // written past the save service
    f.choose(QStringLiteral("按订单"));
    f.query();
    const ClientDataSet& rows = *f.grid().dataSet();
    // There are 30 rows: the five seeded orders plus the 25 new ones.
    QCOMPARE(rows.rowCount(), 30);
    std::vector<double> amounts;
    for (int r = 0; r < rows.rowCount(); ++r)
        amounts.push_back(rows.value(r, QStringLiteral("je")).toDouble());
    // Sorted largest first, the same order the bars use, so amounts[i] matches bar i.
    std::sort(amounts.begin(), amounts.end(), std::greater<>());
    // As many bars as leave their names readable: fewer on a low chart, never more than 20.
    const size_t fit = size_t(f.chart().BarsThatFit());
    QVERIFY(fit >= 5 && fit <= 20);
    // Everything past the bars that fit is summed into the expected "其他" value.
    double rest = 0;
    for (size_t i = fit; i < amounts.size(); ++i)
        rest += amounts[i];

    const auto& bars = f.chart().Shown();
    QCOMPARE(bars.size(), fit + 1);
    // A1's 112.34 exceeds every added amount, so it stays the first bar whatever the fit.
    QCOMPARE(bars.front(), (ChartValue{QStringLiteral("A1"), 112.34}));
    QCOMPARE(bars[fit - 1].value, amounts[fit - 1]);
    QCOMPARE(bars.back().label, QStringLiteral("其他"));
    // The rest is rounded to cents before the exact comparison, as the chart's value is.
    QCOMPARE(bars.back().value, std::round(rest * 100) / 100);

    // A taller chart takes more of them, up to 20.
    f.form->resize(1200, 1400);
    // The queued resize events run here, so the chart has its new height before it is asked how
    // many bars fit.
    QCoreApplication::processEvents();
    QCOMPARE(f.chart().BarsThatFit(), 20);
    // The 20 bars plus one "其他" make 21.
    QCOMPARE(f.chart().Shown().size(), size_t(21));

    // Long names keep their start and their end.
    QCOMPARE(ShortBarLabel(QStringLiteral("ORDER-2026-000123/锁边")), QStringLiteral("ORDER-…23/锁边"));
    // A short name is returned unchanged. The long one keeps "ORDER-" and "23/锁边" around an
    // ellipsis.
    QCOMPARE(ShortBarLabel(QStringLiteral("张三")), QStringLiteral("张三"));
}

void TestQryJjDataSum::printAddsChartPageAndChartSavesAsPng()
{
    Form f;
    f.choose(QStringLiteral("按员工"));
    f.query();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    int pages = 0;
    // Reads the preview's page count and prints it to a PDF. It then rejects the dialog, so the
    // click below returns.
    OnNextModal([&](QWidget* dialog) {
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        auto* d = qobject_cast<QPrintPreviewDialog*>(dialog);
        if (preview && d) {
            pages = preview->pageCount();
            d->printer()->setOutputFormat(QPrinter::PdfFormat);
            d->printer()->setOutputFileName(pdf);
            preview->print();
        }
        qobject_cast<QDialog*>(dialog)->reject();
    });
    click(*f.form, "btnPrint");
    QCOMPARE(pages, 2);   // the three rows, then the chart
    QProcess text;
    // pdftotext writes the PDF's text to standard output because the output argument is "-".
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // QVERIFY2 shows the extracted text on failure, so a missing line can be seen.
    QVERIFY2(printed.contains(QStringLiteral("日期：2024-03-01 至 2024-03-31")), qPrintable(printed));
    QVERIFY(printed.contains(QStringLiteral("计件数据汇总表")));
    QVERIFY(printed.contains(QStringLiteral("金额（按员工）")));
    QVERIFY(printed.contains(QStringLiteral("第 2 页，共 2 页")));

    const QString path = dir.filePath(QStringLiteral("汇总图"));
    QString proposed;
    // SetHandler returns the handler it replaces, which is put back right after the click. A path
    // is answered only when the filters offer *.png, otherwise an empty one.
    auto previous = FileDialogs::SetHandler([&](const FileDialogRequest& request) {
        proposed = request.proposedName;
        return FileDialogAnswer{request.filters.contains(QStringLiteral("*.png")) ? path : QString(), QString()};
    });
    MessageRecorder messages;
    click(*f.form, "btnSaveChart");
    FileDialogs::SetHandler(previous);
    // The chart's title names the picture; the clerk is told where it went.
    QCOMPARE(proposed, QStringLiteral("金额（按员工）.png"));
    QCOMPARE(messages.count(), 1);
    // The path is given without an extension, and the saved file and the message carry ".png" with
    // native separators.
    QCOMPARE(messages.last().text, QStringLiteral("已保存到 ") + QDir::toNativeSeparators(path + QStringLiteral(".png")));
    const QImage picture(path + QStringLiteral(".png"));
    QCOMPARE(picture.size(), QSize(1200, 800));
    // Not a blank page: the bars are drawn in their colour.
    bool bar = false;
    // Every fourth pixel in both directions is sampled. Both loops stop at the first pixel in the
    // bar colour.
    for (int y = 0; y < picture.height() && !bar; y += 4)
        for (int x = 0; x < picture.width() && !bar; x += 4)
            bar = picture.pixelColor(x, y) == QColor(0x3A, 0x7B, 0xC8);
    QVERIFY(bar);
}

void TestQryJjDataSum::openingNeedsTheMenuRight()
{
    TestDb db;
    // Registration lets the page host open the form by its class name.
    RegisterProductionForms();
    Db::Exec(QStringLiteral("insert into operator (operno, opername) values ('002', '李会计')"));
    TPageHost host;
    // The host is made current for the form opening, and cleared at the end before the local host
    // is destroyed.
    TPageHost::SetCurrent(&host);
    MessageRecorder messages;
    CurrentOperNo = QStringLiteral("002");
    // Operator 002 has no right to menu 3030 yet, so nothing opens and "无操作权限" is shown.
    QVERIFY(!host.OpenFormInPage(QStringLiteral("TfrmQryJjDataSum"), QStringLiteral("计件数据汇总"), 3030));
    QCOMPARE(messages.last().text, QStringLiteral("无操作权限"));
    GrantMenu(QStringLiteral("002"), 3030);
    messages.clear();
    QVERIFY(qobject_cast<TfrmQryJjDataSum*>(
        host.OpenFormInPage(QStringLiteral("TfrmQryJjDataSum"), QStringLiteral("计件数据汇总"), 3030)));
    QCOMPARE(messages.count(), 0);
    TPageHost::SetCurrent(nullptr);
}

QTEST_MAIN(TestQryJjDataSum)
#include "tst_qryjjdatasum.moc"
