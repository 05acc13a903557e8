// The wage sheet form: loading a month, calculate and save to the cent, a failed save, recreating
// the month, and the sheet print and wage slips read back from their PDFs.
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "PreviewToPdf.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/Database.h"
#include "platform/widgets/GridPrinter.h"
#include "platform/widgets/ReportEngine.h"
#include "services/Gzxm.h"
#include "shell/Application.h"
#include "store/JjTotals.h"
#include "wages/GzData.h"

#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// Each row becomes "col0|col1|col2", with a NULL in columns 1 or 2 shown as "-". The query must
// select three columns; the June check in recreateAsksFirst pads count(*) with two zeros to fit.
QStringList dump(const QString& sql)
{
    Query q(sql);
    q.exec();
    QStringList out;
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('|') + (q.value(1).isNull() ? QStringLiteral("-") : q.value(1).toString())
                   + QLatin1Char('|') + (q.value(2).isNull() ? QStringLiteral("-") : q.value(2).toString());
    return out;
}

// May 2019 rows in psno order, so each dump compares as a fixed list.
const QString kMonthRows = QStringLiteral("select psno, f01, f02 from gzdata where xyear = 2019 and xmonth = 5 order by psno");

// -layout keeps a printed row on one line, and "-" sends the text to standard output. If the tool
// is missing or runs past 60 seconds, the text is empty or partial, which is why the PDF tests
// skip without pdftotext.
QString PdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Lines of the text with runs of spaces squeezed to one.
QString Squeezed(QString text)
{
    static const QRegularExpression spaces(QStringLiteral("[ \\t]+"));
    // Only spaces and tabs are squeezed; line breaks and form feeds stay.
    return text.replace(spaces, QStringLiteral(" "));
}

// An order-type record (jjtype '201') dated 10 May 2019, carrying only the fields the month totals
// read.
void addRecord(int pid, const char* pstype, const char* psno, double je)
{
    Query q(QStringLiteral("insert into jjdata (pid, jjtype, pstype, djdate, psno, je, check_state) "
                           "values (:pid, '201', :pstype, '2019-05-10 00:00:00', :psno, :je, 0)"));
    q.bind(QStringLiteral(":pid"), pid)
        .bind(QStringLiteral(":pstype"), QString::fromLatin1(pstype))
        .bind(QStringLiteral(":psno"), QString::fromLatin1(psno))
        .bind(QStringLiteral(":je"), je)
        .exec();
    // Written past the services: the stored totals are counted again, as a restore does.
    JjTotals::Rebuild();
}

// Three employees in two departments, the items f01 基本工资 and f02 应发工资, and the formula
// f02 = f01*1.1+JJe. P01 has 234.567 of own piece-work, P03 a share of 33.333, P02 nothing.
struct Month {
    // Declared before the form, so the database is built first and destroyed last, and stays open
    // for the form's whole life.
    TestDb db;
    TfrmGzData form;

    Month()
    {
        Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '生产部', '', 1), "
                                "('02', '后勤部', '', 1)"));
        Db::Exec(QStringLiteral("insert into person (psno, psname, bmno, state) values ('P01', '张三', '01', 0), "
                                "('P02', '李四', '01', 0), ('P03', '王五', '02', 0)"));
        // Added as item 1 and item 2; the formula and the grid refer to them as f01 and f02.
        TGzxm item;
        item.xmname = QStringLiteral("基本工资");
        item.xh = 1;
        AddGzxm(item);
        item.xmname = QStringLiteral("应发工资");
        item.xh = 2;
        AddGzxm(item);
        TGzgs gs;
        gs.xmcode = QStringLiteral("f02");
        gs.gs = QStringLiteral("f01*1.1+JJe");
        // For example, P01 with f01 = 1000 gets 1000 × 1.1 + 234.567 = 1334.567, saved as 1334.57.
        AddGzgs(gs);
        addRecord(1, "301", "P01", 234.567);
        // Filed under P09, who is no employee, so the amount reaches P03 only through the share
        // row written next.
        addRecord(2, "302", "P09", 33.333);
        Db::Exec(QStringLiteral("insert into jjdata_ps (pid, psno, je) values (2, 'P03', 33.333)"));
        // Rebuilt again because the share row was written directly, after addRecord's own rebuild.
        JjTotals::Rebuild();

        // The slip template is placed in rep/ of the temporary folder. wageSlips deletes it again
        // to check that slips are then refused.
        const QString rep = qEnvironmentVariable("TQSL_SOURCE_DIR") + QStringLiteral("/resources/rep/gzbar.json");
        QDir(db.dir()).mkpath(QStringLiteral("rep"));
        QFile::copy(rep, db.dir() + QStringLiteral("/rep/gzbar.json"));

        form.resize(900, 400);
        // Any date in May selects May 2019 as the month to load.
        picker()->setDate(QDate(2019, 5, 20));
    }

    // Widgets are found by object name. A renamed widget gives nullptr, which the callers
    // dereference.
    QDateEdit* picker() { return form.findChild<QDateEdit*>(QStringLiteral("edtDt")); }
    DBGrid* grid() { return form.findChild<DBGrid*>(QStringLiteral("grid")); }
    ClientDataSet* data() { return grid()->dataSet(); }
    void click(const char* button) { form.findChild<QPushButton*>(QString::fromLatin1(button))->click(); }
    // The texts exactly as the grid shows them, row by row, such as "1000.00".
    QStringList gridColumn(const QString& field)
    {
        QStringList out;
        const int c = grid()->columnOf(field);
        for (int r = 0; r < data()->rowCount(); ++r)
            out << grid()->displayText(r, c);
        return out;
    }
    // Writes straight into the dataset, without going through an editor.
    void type(int row, const QString& field, double value) { data()->setValue(row, field, value); }
};

} // namespace

class TestGzDataForm : public QObject {
    Q_OBJECT
private slots:
    void loadShowsTheMonth();
    void calculateAndSaveToTheCent();
    void declinedOrFailedSaveLeavesTheMonth_data();
    void declinedOrFailedSaveLeavesTheMonth();
    void recreateAsksFirst();
    void saveTakesTodaysTotalsAndReportsFailedCells();
    void sheetPrint();
    void wageSlips();
    void slipsAsPdfFiles();
    void wideSlipsWrapAndTemplatesAreChecked();
};

void TestGzDataForm::loadShowsTheMonth()
{
    Month m;
    MessageRecorder messages;
    QCOMPARE(m.picker()->displayFormat(), QStringLiteral("yyyy年MM月"));
    QCOMPARE(m.form.windowTitle(), QStringLiteral("工资表录入"));
    // After the first load, the month's rows exist, so the updates below change them, and the
    // second load shows the changed values.
    m.click("btnQuery");
    Db::Exec(QStringLiteral("update gzdata set f01 = 1000, f02 = 2000.125 where psno = 'P01'"));
    Db::Exec(QStringLiteral("update gzdata set f01 = 2500.5 where psno = 'P03'"));
    m.click("btnQuery");
    QCOMPARE(messages.count(), 0);
    QCOMPARE(m.form.LoadedYear(), 2019);
    QCOMPARE(m.form.LoadedMonth(), 5);

    DBGrid* g = m.grid();
    // Five columns: the hidden psno, then department, name, f01 and f02.
    QCOMPARE(g->columnCount(), 5);
    QVERIFY(!g->isColumnVisible(0));
    QCOMPARE(m.data()->fieldName(0), QStringLiteral("psno"));
    const QStringList titles = {"部门名称", "员工姓名", "基本工资", "应发工资"};
    const QList<int> widths = {100, 100, 70, 70};
    for (int c = 1; c < 5; ++c) {
        QCOMPARE(g->columnTitle(c), titles[c - 1]);
        // As the form sets them; on screen wide enough for the title and the figures too.
        QCOMPARE(g->columns()[size_t(c)].width, widths[c - 1]);
        QVERIFY(g->column(c).width >= widths[c - 1]);
    }
    QCOMPARE(m.gridColumn("psname"), (QStringList{"张三", "李四", "王五"}));
    QCOMPARE(m.gridColumn("f01"), (QStringList{"1000.00", "0.00", "2500.50"}));
    QCOMPARE(g->footerText(2), QStringLiteral("合计："));
    // The footer sums 1000 + 0 + 2500.5 = 3500.50, and shows f02's single 2000.125 rounded to
    // 2000.13.
    QCOMPARE(g->footerText(3), QStringLiteral("3500.50"));
    QCOMPARE(g->footerText(4), QStringLiteral("2000.13"));

    // Names and the formula item are the user's to read, not to change; f01 is typed in.
    for (int c : {1, 2, 4}) {
        QVERIFY(g->column(c).readOnly);
        QCOMPARE(g->column(c).background, InfoColour());
    }
    QVERIFY(!g->column(3).readOnly);
    QVERIFY(!g->column(3).background.isValid());
}

void TestGzDataForm::calculateAndSaveToTheCent()
{
    Month m;
    MessageRecorder messages;
    m.form.show();
    m.click("btnQuery");
    m.type(1, "f01", 2500.5);
    m.type(2, "f01", 0.004);   // 0.0044 + 33.33 (the month totals are in cents)
    // A value still in its editor when the button is pressed counts.
    QTableView* view = m.grid()->view();
    // Opens an editor on P01's f01 and types 1000 into it without committing, so Calculate must
    // pick up the pending edit.
    view->setCurrentIndex(view->model()->index(0, m.grid()->columnOf("f01")));
    view->edit(view->currentIndex());
    QLineEdit* editor = nullptr;
    // The last visible QLineEdit under the view is taken to be the open editor.
    for (QLineEdit* e : view->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    QVERIFY(editor);
    editor->setText(QStringLiteral("1000"));

    // The question is answered Yes, then success is reported: two messages. P02 gets 2500.5 × 1.1
    // = 2750.55, with no records of its own.
    m.click("btnCalc");
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.messages()[0].text, QStringLiteral("确认要计算2019-05月份工资并保存吗？"));
    QCOMPARE(messages.messages()[0].title, QStringLiteral("询问"));
    QCOMPARE(messages.last().text, QStringLiteral("操作成功"));
    QCOMPARE(messages.last().title, QStringLiteral("提示"));
    QCOMPARE(dump(kMonthRows), (QStringList{"P01|1000|1334.57", "P02|2500.5|2750.55", "P03|0.004|33.33"}));
    QCOMPARE(m.gridColumn("f02"), (QStringList{"1334.57", "2750.55", "33.33"}));
    // 1334.57 + 2750.55 + 33.33 = 4118.45.
    QCOMPARE(m.grid()->footerText(4), QStringLiteral("4118.45"));

    // A month without rows: nothing happens, nothing is asked.
    messages.clear();
    // With no persons, the reloaded month has no rows, so there is nothing to calculate.
    Db::Exec(QStringLiteral("delete from person"));
    m.click("btnQuery");
    QCOMPARE(m.data()->rowCount(), 0);
    m.click("btnCalc");
    QCOMPARE(messages.count(), 0);
}

// Both rows run the same steps; they differ only in how the second save ends.
void TestGzDataForm::declinedOrFailedSaveLeavesTheMonth_data()
{
    QTest::addColumn<bool>("fail");
    QTest::newRow("declined") << false;
    QTest::newRow("save fails") << true;
}

void TestGzDataForm::declinedOrFailedSaveLeavesTheMonth()
{
    QFETCH(bool, fail);
    Month m;
    MessageRecorder messages;
    m.click("btnQuery");
    m.type(0, "f01", 1000);
    m.click("btnCalc");
    const QStringList saved = dump(kMonthRows);
    // P03's f02 is 0 × 1.1 + 33.333, saved as 33.33.
    QCOMPARE(saved, (QStringList{"P01|1000|1334.57", "P02|0|0", "P03|0|33.33"}));

    messages.clear();
    m.type(0, "f01", 3000);
    m.type(2, "f01", 100);
    // Only the update of P03's row is refused. The check below shows that P01's new value was not
    // kept either, so the save holds or fails as a whole.
    if (fail)
        FailWrites(QStringLiteral("stop_p03"), QStringLiteral("before update"), QStringLiteral("gzdata"),
                   QStringLiteral("new.psno = 'P03'"), QStringLiteral("写入失败"));
    else
        messages.queueAnswer(MsgAnswer::No);
    m.click("btnCalc");
    // Whether declined or failed, the stored month is exactly as it was after the first save.
    QCOMPARE(dump(kMonthRows), saved);
    if (fail) {
        QCOMPARE(messages.count(), 2);
        QVERIFY2(messages.last().text.startsWith(QStringLiteral("出现错误(")), qPrintable(messages.last().text));
        QVERIFY(messages.last().text.contains(QStringLiteral("写入失败")));
        // The grid keeps what was calculated, so the user can try again.
        QCOMPARE(m.gridColumn("f02"), (QStringList{"3534.57", "0.00", "143.33"}));
    } else {
        QCOMPARE(messages.count(), 1);
        // Declined: nothing is calculated, and f02 still shows the values from the first save.
        QCOMPARE(m.gridColumn("f02"), (QStringList{"1334.57", "0.00", "33.33"}));
    }
}

void TestGzDataForm::recreateAsksFirst()
{
    Month m;
    MessageRecorder messages;
    m.click("btnReCreate");   // nothing loaded: nothing to recreate, nothing asked
    QCOMPARE(messages.count(), 0);
    m.click("btnQuery");
    m.type(0, "f01", 1000);
    m.click("btnCalc");
    messages.clear();

    // Declined: the month, the loaded month and the sheet shown stay. The question names the month
    // on screen, not the picker's.
    m.picker()->setDate(QDate(2019, 6, 1));
    messages.queueAnswer(MsgAnswer::No);
    m.click("btnReCreate");
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("确定要重新生成2019年5月的工资表吗？"));
    QCOMPARE(messages.last().title, QStringLiteral("询问"));
    QVERIFY(messages.last().icon == MsgIcon::Question);
    QCOMPARE(m.form.LoadedMonth(), 5);
    QCOMPARE(m.gridColumn("f01"), (QStringList{"1000.00", "0.00", "0.00"}));

    // With the picker still on June, May is recreated and shown; June is never generated.
    m.click("btnReCreate");
    QCOMPARE(messages.count(), 2);
    // Recreating resets both f01 and f02 to zero for every employee.
    QCOMPARE(dump(kMonthRows), (QStringList{"P01|0|0", "P02|0|0", "P03|0|0"}));
    QCOMPARE(m.gridColumn("f01"), (QStringList{"0.00", "0.00", "0.00"}));
    QCOMPARE(m.form.LoadedMonth(), 5);
    // June has no rows at all.
    QCOMPARE(dump(QStringLiteral("select count(*), 0, 0 from gzdata where xmonth = 6")), QStringList{"0|0|0"});

    // A failure leaves the month and the sheet shown as they were.
    m.type(1, "f01", 800);
    m.click("btnCalc");
    messages.clear();
    // The refusal strikes while recreation is writing rows. The dump below shows every row as it
    // was before, so recreation holds or fails as a whole.
    FailWrites(QStringLiteral("stop_p03"), QStringLiteral("before insert"), QStringLiteral("gzdata"),
               QStringLiteral("new.psno = 'P03'"), QStringLiteral("写入失败"));
    m.click("btnReCreate");
    QCOMPARE(messages.count(), 2);
    QVERIFY(messages.last().text.contains(QStringLiteral("写入失败")));
    QCOMPARE(dump(kMonthRows), (QStringList{"P01|0|234.57", "P02|800|880", "P03|0|33.33"}));
    QCOMPARE(m.gridColumn("f01"), (QStringList{"0.00", "800.00", "0.00"}));
    QCOMPARE(m.form.LoadedMonth(), 5);
}

// The save pays what is on record at the moment of saving, and says which cells it left empty.
void TestGzDataForm::saveTakesTodaysTotalsAndReportsFailedCells()
{
    Month m;
    MessageRecorder messages;
    m.click("btnQuery");
    // Entered after loading, with the totals rebuilt. The save still pays it to P02 as 10.01.
    addRecord(3, "301", "P02", 10.01);   // entered after the sheet was loaded
    m.type(0, "f01", 1000);
    m.click("btnCalc");
    QCOMPARE(messages.last().text, QStringLiteral("操作成功"));
    QCOMPARE(dump(kMonthRows), (QStringList{"P01|1000|1334.57", "P02|0|10.01", "P03|0|33.33"}));

    // A formula from an older database that names a missing item.
    Db::Exec(QStringLiteral("update gzgs set gs = 'f01*1.1+f09'"));
    m.click("btnQuery");
    messages.clear();
    m.click("btnCalc");
    QCOMPARE(messages.count(), 2);
    // Each failed cell gets one line naming the employee, the item and the reason; the month is
    // saved all the same.
    QCOMPARE(messages.last().text, QStringLiteral("已保存，但有3个单元格的公式计算失败，已置为空：\n"
                                                  "张三(P01) 应发工资：工资表中没有项目 f09\n"
                                                  "李四(P02) 应发工资：工资表中没有项目 f09\n"
                                                  "王五(P03) 应发工资：工资表中没有项目 f09"));
    QVERIFY(messages.last().icon == MsgIcon::Warning);
    QCOMPARE(m.gridColumn("f02"), (QStringList{"", "", ""}));
    // Failed cells are saved as NULL, not 0.
    QCOMPARE(dump(kMonthRows), (QStringList{"P01|1000|-", "P02|0|-", "P03|0|-"}));
}

void TestGzDataForm::sheetPrint()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    Month m;
    MessageRecorder messages;
    m.click("btnQuery");
    m.type(0, "f01", 1000);
    m.click("btnCalc");

    const QString pdf = m.db.dir() + QStringLiteral("/sheet.pdf");
    // The text read back below comes from this file once the print button has been clicked.
    PreviewToPdf(pdf);
    m.click("btnGzRep");
    const QString text = Squeezed(PdfText(pdf));
    QVERIFY2(text.contains(QStringLiteral("工资发放表")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("工资月份：2019年5月")));
    QVERIFY(text.contains(QStringLiteral("部门名称 员工姓名 基本工资 应发工资")));
    QVERIFY(text.contains(QStringLiteral("生产部 张三 1000.00 1334.57")));
    // The f02 total is 1334.57 + 0 + 33.33 = 1367.90.
    QVERIFY(text.contains(QStringLiteral("合计： 1000.00 1367.90")));
    // The hidden psno column is not printed.
    QVERIFY(!text.contains(QStringLiteral("P01")));
}

void TestGzDataForm::wageSlips()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    Month m;
    MessageRecorder messages;
    m.click("btnQuery");
    m.type(0, "f01", 1000);
    m.type(1, "f01", 2500.5);
    m.click("btnCalc");
    // Columns moved on screen print in their new order.
    QHeaderView* header = m.grid()->view()->horizontalHeader();
    // Moves f02 in front of f01 on screen, so the slips print f02 first.
    header->moveSection(header->visualIndex(4), header->visualIndex(3));

    const QString pdf = m.db.dir() + QStringLiteral("/slips.pdf");
    PreviewToPdf(pdf);
    m.click("btnGzBar");
    const QString text = Squeezed(PdfText(pdf));
    // Three slips, one per employee, each with its own header line and month line.
    QCOMPARE(int(text.count(QStringLiteral("部门名称 员工姓名 应发工资 基本工资"))), 3);
    QCOMPARE(int(text.count(QStringLiteral("工资月份：2019年5月"))), 3);
    QVERIFY2(text.contains(QStringLiteral("生产部 张三 1334.57 1000.00")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("生产部 李四 2750.55 2500.50")));
    QVERIFY(text.contains(QStringLiteral("后勤部 王五 33.33 0.00")));
    QVERIFY(!text.contains(QStringLiteral("P0")));
    // Only the calculation's question and success message; printing the slips adds none.
    QCOMPARE(messages.count(), 2);

    const QString shots = qEnvironmentVariable("TQSL_SHOT_DIR");
    if (!shots.isEmpty())
        QFile::copy(pdf, shots + QStringLiteral("/gzbar.pdf"));

    // Without its template the slips are refused with the file named, and nothing opens.
    QFile::remove(m.db.dir() + QStringLiteral("/rep/gzbar.json"));
    m.click("btnGzBar");
    QCOMPARE(messages.count(), 3);
    QVERIFY2(messages.last().text.contains(QStringLiteral("rep/gzbar.json")), qPrintable(messages.last().text));
}

// One file per employee named by code and name, or one file with a page each, in the layout of
// the printed slip; a selection of several rows writes only those.
void TestGzDataForm::slipsAsPdfFiles()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    Month m;
    MessageRecorder messages;
    m.click("btnQuery");
    m.type(0, "f01", 1000);
    m.type(1, "f01", 2500.5);
    m.click("btnCalc");
    // A slash in the name is replaced by an underscore in the file name only; the slip text keeps
    // the slash.
    Db::Exec(QStringLiteral("update person set psname = '王/五' where psno = 'P03'"));
    m.click("btnQuery");

    const QString folder = m.db.dir() + QStringLiteral("/slips");
    QDir().mkpath(folder);
    QString answer = folder;
    // The handler captures `answer` by reference, so changing it later changes the reply. The
    // previous handler is put back at the end.
    const auto previous = FileDialogs::SetHandler([&](const FileDialogRequest&) { return FileDialogAnswer{answer, {}}; });
    messages.clear();
    m.click("btnGzBarPdf");   // Yes: a file each
    QCOMPARE(messages.last().text, QStringLiteral("已输出 3 张工资条"));
    // One file per employee, named psno_name.
    QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"P01_张三.pdf", "P02_李四.pdf", "P03_王_五.pdf"}));
    const QString one = Squeezed(PdfText(folder + QStringLiteral("/P01_张三.pdf")));
    QVERIFY2(one.contains(QStringLiteral("部门名称 员工姓名 基本工资 应发工资")), qPrintable(one));
    QVERIFY(one.contains(QStringLiteral("生产部 张三 1000.00 1334.57")));
    QVERIFY(one.contains(QStringLiteral("工资月份：2019年5月")));
    QVERIFY(!one.contains(QStringLiteral("李四")));

    // Two rows selected, one file: a page each.
    m.grid()->view()->selectRow(0);
    m.grid()->view()->selectionModel()->select(m.grid()->view()->model()->index(2, 1),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    answer = m.db.dir() + QStringLiteral("/all.pdf");
    // No: all selected slips go into one file.
    messages.queueAnswer(MsgAnswer::No);
    m.click("btnGzBarPdf");
    QCOMPARE(messages.last().text, QStringLiteral("已输出 2 张工资条"));
    const QString all = PdfText(answer);
    // pdftotext separates pages with a form feed.
    const QStringList pages = all.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    QVERIFY(Squeezed(pages[0]).contains(QStringLiteral("生产部 张三 1000.00 1334.57")));
    QVERIFY(Squeezed(pages[1]).contains(QStringLiteral("后勤部 王/五 0.00 33.33")));
    QVERIFY(!all.contains(QStringLiteral("李四")));
    FileDialogs::SetHandler(previous);
}

void TestGzDataForm::wideSlipsWrapAndTemplatesAreChecked()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    // 24 items at 70 pixels do not fit across A4 at screen size: they continue under the first
    // rows instead of shrinking, and every caption and value is on the slip.
    ReportData data;
    // 24 right-aligned columns, each 70 wide.
    for (int c = 1; c <= 24; ++c)
        data.columns.push_back({QStringLiteral("项目%1").arg(c), 70, Qt::AlignRight | Qt::AlignVCenter});
    data.records = 2;
    // Cell texts such as "2.04" for record index 1, column index 3; the column is padded to two
    // digits.
    data.cell = [](int record, int column) { return QStringLiteral("%1.%2").arg(record + 1).arg(column + 1, 2, 10, QLatin1Char('0')); };
    ReportEngine rep;
    rep.setData(data);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
    rep.writePdf(pdf);
    const QString text = Squeezed(PdfText(pdf));
    for (int c = 1; c <= 24; ++c) {
        // Each caption appears once per record, followed by a space or a line break. The trailing
        // character keeps "项目1" from matching inside "项目10".
        QCOMPARE(int(text.count(QStringLiteral("项目%1 ").arg(c)) + text.count(QStringLiteral("项目%1\n").arg(c))), 2);
        QVERIFY2(text.contains(QStringLiteral("2.%1").arg(c, 2, 10, QLatin1Char('0'))), qPrintable(text));
    }
    QVERIFY(text.contains(QStringLiteral("项目1 项目2 项目3")));
    // Captions 10 through 20 never share one line, so the row has wrapped.
    QVERIFY(!text.contains(QStringLiteral("项目10 项目11 项目12 项目13 项目14 项目15 项目16 项目17 项目18 项目19 项目20")));

    // Keys left out keep their defaults; anything unusable is refused with the file named.
    const SlipTemplate t = ParseSlipTemplate(R"({"cell": {"height": 9}, "page": {"size": [100, 50]}})", "gzbar.json");
    QCOMPARE(t.cellHeight, 9.0);
    QCOMPARE(t.headHeight, 7.0);
    QCOMPARE(t.pageSize.size(QPageSize::Millimeter), QSizeF(100, 50));
    // Each of these texts must throw an AppError naming the file; QFAIL is reached only if no
    // exception is thrown.
    for (const char* bad : {"not json", R"({"gap": -1})", R"({"page": {"size": "A9"}})", R"({"head": {"height": "7"}})",
                            R"({"page": {"margins": [1, 2, 3]}})", R"({"head": {"fill": "no colour"}})"}) {
        try {
            ParseSlipTemplate(bad, "gzbar.json");
            QFAIL(bad);
        } catch (const AppError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("报表模板 gzbar.json 有误")), qPrintable(e.text()));
        }
    }
}

int main(int argc, char** argv)
{
    // The application is set up before any form is built by the tests.
    TApplication app(argc, argv);
    app.setUp();
    TestGzDataForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gzdataform.moc"
