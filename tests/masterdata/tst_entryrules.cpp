// One table of bad entries for each catalogue record, each entry sent three ways: to the service
// directly, through the entry dialog, and through the import where the record has one. All three
// refuse with the same rule text and store nothing. An import names the workbook, the list row and
// the sheet row around it; where the import has words of its own for a check (a missing name, a
// department that is no leaf in use) the table says so.
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "kit/LookupField.h"
#include "masterdata/GoodsGxImport.h"
#include "masterdata/GoodsImport.h"
#include "masterdata/GoodsMdy.h"
#include "masterdata/GxImport.h"
#include "masterdata/GxMdy.h"
#include "masterdata/InputSl.h"
#include "masterdata/InputXs.h"
#include "masterdata/PersonImport.h"
#include "masterdata/PersonMdy.h"
#include "platform/AppError.h"
#include "platform/ClientDataSet.h"
#include "platform/Database.h"
#include "services/Goods.h"
#include "services/GoodsGx.h"
#include "services/Gx.h"
#include "services/GxPs.h"
#include "services/Persons.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Departments, goods categories and step categories 01 > 0101; one employee, product and step;
// one route line and one step worker.
void seed()
{
    // The seeded codes P01, G01 and X01 are the ones the "code taken" rows repeat, some in lower
    // case. 0101 is the leaf under 01 in each of the three category tables.
    for (const char* sql : {
             "insert into depart (bmno, bmname, pno, xlevel, tstate) values ('01', '车间', '', 1, 0)",
             "insert into depart (bmno, bmname, pno, xlevel, tstate) values ('0101', '裁剪组', '01', 2, 0)",
             "insert into goodstype (typeno, typename, pno, xlevel, tstate) values ('01', '上衣', '', 1, 0)",
             "insert into goodstype (typeno, typename, pno, xlevel, tstate) values ('0101', '衬衫', '01', 2, 0)",
             "insert into jjgxtype (typeno, typename, pno, xlevel, tstate) values ('01', '缝制', '', 1, 0)",
             "insert into jjgxtype (typeno, typename, pno, xlevel, tstate) values ('0101', '平车', '01', 2, 0)",
             "insert into person (psno, psname, bmno) values ('P01', '张三', '0101')",
             "insert into goods (spno, spname, typeno) values ('G01', '男衬衫', '0101')",
             "insert into jjgx (gxno, gxname, typeno, price) values ('X01', '锁边', '0101', 0.5)",
             "insert into goods_gx (spno, gxno, sl, price, je, pxh) values ('G01', 'X01', 2, 0.5, 1, 1)",
             "insert into jjgx_ps (gxno, psno, xs, xje) values ('X01', 'P01', 0.5, 0)",
         })
        Db::Exec(QString::fromUtf8(sql));
}

// Everything an entry could have changed.
QString stored()
{
    // Counts of the three catalogues, the seeded rows' fields, and sums over route lines and step
    // workers, joined with ";". The tests compare it before and after each entry to prove that
    // nothing changed.
    QStringList parts;
    for (const char* sql : {"select count(*) from person", "select count(*) from goods", "select count(*) from jjgx",
                            "select psname, bmno, age, tprice from person where psno = 'P01'",
                            "select spname, typeno from goods where spno = 'G01'",
                            "select gxname, typeno, price from jjgx where gxno = 'X01'",
                            "select count(*), sum(sl), sum(price), sum(pxh) from goods_gx",
                            "select count(*), sum(xs), sum(xje) from jjgx_ps"})
        parts << RowText(QString::fromLatin1(sql), QStringLiteral("|"));
    return parts.join(QLatin1Char(';'));
}

// Returns the Refusal's text. Any other std::exception comes back with a prefix, so the comparison
// fails and shows it, and "(stored)" means the call went through. Exceptions that are not
// std::exception still propagate.
QString refusalOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Refusal& refusal) {
        return refusal.text();
    } catch (const std::exception& e) {
        return QStringLiteral("not a refusal: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("(stored)");
}

// The workbook as Perl's Spreadsheet::WriteExcel writes it, a writer independent of ours: row 1
// titles, then the rows; a cell written "#-1" as the number -1, empty cells left out.
const char* const kPerlBook = R"PERL(
use strict; use Spreadsheet::WriteExcel; use Encode;
my $book = Spreadsheet::WriteExcel->new(shift) or die "cannot write";
my $s = $book->add_worksheet('Sheet1');
$s->write_string(0, 0, 'title');
my $r = 1;
for my $line (@ARGV) {
    my $c = 0;
    for my $cell (split /\t/, decode('UTF-8', $line), -1) {
        if ($cell =~ /^#(.+)$/) { $s->write_number($r, $c, $1); }
        elsif ($cell ne '') { $s->write_string($r, $c, $cell); }
        $c++;
    }
    $r++;
}
$book->close();
)PERL";

// A number cell of a workbook row; nothing for an empty text.
QString number(const QString& text) { return text.isEmpty() ? QString() : QLatin1Char('#') + text; }

// Passes the script with -e, then the path, then one tab-joined argument per row. The script
// shifts the path off and splits each row with -1, so empty cells keep their column. A run that
// takes over 60 seconds or exits non-zero ends the whole run through qFatal.
QString writeBook(const QString& path, const QList<QStringList>& rows)
{
    QStringList args{QStringLiteral("-e"), QString::fromLatin1(kPerlBook), path};
    for (const QStringList& row : rows)
        args << row.join(QLatin1Char('\t'));
    QProcess perl;
    perl.start(QStringLiteral("perl"), args);
    if (!perl.waitForFinished(60000) || perl.exitCode() != 0)
        qFatal("perl: %s", perl.readAllStandardError().constData());
    return path;
}

// Loads the module with -M and runs a trivial program; exit code 0 means the module is installed.
bool perlWriteExcelAvailable()
{
    QProcess perl;
    perl.start(QStringLiteral("perl"), {QStringLiteral("-MSpreadsheet::WriteExcel"), QStringLiteral("-e1")});
    return perl.waitForFinished() && perl.exitStatus() == QProcess::NormalExit && perl.exitCode() == 0;
}

// Reads the workbook into a fresh import form and saves it; the one message shown, or "(stored)".
template <typename Form>
QString importMessage(const QString& path)
{
    // The recorder exists before the form, so it catches boxes from creating and from reading.
    // Save runs only when reading showed nothing. A first box that is the confirmation question
    // counts as getting through to saving; no box at all gives "(nothing read)".
    MessageRecorder boxes;
    Form form;
    form.FormCreate();
    form.ImportFile(path);
    if (boxes.count() == 0)
        form.btnSaveClick();
    if (boxes.count() == 0)
        return QStringLiteral("(nothing read)");
    return boxes.messages().first().text == QStringLiteral("确认操作吗？") ? QStringLiteral("(stored)")
                                                                            : boxes.messages().first().text;
}

template <typename T>
T* part(QWidget* w, const char* name)
{
    // A missing child ends the run at once with its name, instead of a null pointer being used.
    T* found = w->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

void setText(QWidget* w, const char* name, const QString& text) { part<QLineEdit>(w, name)->setText(text); }

// The dialog's save: the one message it shows, or "(stored)".
QString dialogMessage(QWidget* dialog)
{
    MessageRecorder boxes;
    // The recorder is made just before the click, so only the save's boxes count.
    part<QPushButton>(dialog, "btnSave")->click();
    return boxes.count() == 0 ? QStringLiteral("(stored)") : boxes.last().text;
}

// What the import says for a row: the rule text after where it stands, or its own words.
QString fromImport(const QString& book, const QString& text, bool readingRefuses)
{
    // With readingRefuses and the book "person.xls", the text "年龄不能为负数" becomes
    // "导入错误(person.xls：第1行（工作表第2行）年龄不能为负数)". Without it, only the place comes before the text.
    const QString where = QStringLiteral("第1行（工作表第2行）");
    return readingRefuses ? QStringLiteral("导入错误(") + book + QStringLiteral("：") + where + text + QLatin1Char(')')
                          : where + text;
}

// Columns shared by the tables: the rule text all three ways give, and how the import says it
// ("" when the import has no such column or lets the row pass, "reading" when reading refuses the
// workbook with the rule text, or the import's own words for the check its save makes).
void addCommonColumns()
{
    // The columns come right after each table's own fields and before focus, in the order the data
    // rows supply them.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("import");
}

using Fields = std::vector<std::pair<const char*, QString>>;

// The same entry typed into a new record's dialog (opened in `category`, or without one): the one
// message and the field it sends the clerk to, nothing stored.
template <typename Dialog>
void dialogRefuses(const QString& category, const Fields& fields, const QString& message, const QString& focus)
{
    // The dialog is shown and made active so that the field it sends the clerk to really holds
    // focus. An empty category opens a new record with no category.
    const QString before = stored();
    Dialog dialog;
    dialog.AppendTo(nullptr, category);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    for (const auto& [name, text] : fields)
        setText(&dialog, name, text);
    QCOMPARE(dialogMessage(&dialog), message);
    // The focused field's object name, or empty when nothing in the dialog has focus.
    QCOMPARE(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(), focus);
    QCOMPARE(stored(), before);
}

} // namespace

class TestEntryRules : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void employee_data();
    void employee();
    void goods_data();
    void goods();
    void step_data();
    void step();
    void routeLine_data();
    void routeLine();
    void stepWorker_data();
    void stepWorker();

private:
    std::unique_ptr<TestDb> db_;
    QTemporaryDir dir_;
};

void TestEntryRules::init()
{
    // A new database for every data row, seeded the same way, so one row's entry cannot affect the
    // next; cleanup drops it.
    db_ = std::make_unique<TestDb>();
    seed();
}

void TestEntryRules::cleanup() { db_.reset(); }

void TestEntryRules::employee_data()
{
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("bm");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("price");
    addCommonColumns();
    QTest::addColumn<QString>("focus");
    // An empty import column means the import is not tried for this row.
    QTest::newRow("blank code") << "  " << "赵六" << "0101" << "" << "" << "编码不能为空" << "" << "edtNo";
    QTest::newRow("no name") << "P10" << "" << "0101" << "" << "" << "姓名不能为空" << "无名称" << "edtName";
    QTest::newRow("blank name") << "P10" << "   " << "0101" << "" << "" << "姓名不能为空" << "无名称" << "edtName";
    QTest::newRow("no department") << "P10" << "赵六" << "" << "" << "" << "部门不能为空" << "部门错误" << "edtBm";
    QTest::newRow("negative age") << "P10" << "赵六" << "0101" << "-1" << "" << "年龄不能为负数" << "reading" << "edtAge";
    QTest::newRow("negative hourly price") << "P10" << "赵六" << "0101" << "" << "-0.01" << "计时单价不能为负数" << "" << "edtPrice";
    // "p01" differs from the seeded P01 only in letter case, and all three ways are expected to
    // treat it as taken.
    QTest::newRow("code taken in other letter case") << "p01" << "赵六" << "0101" << "" << ""
                                                     << "员工编码已存在，不能重复" << "" << "edtNo";
}

void TestEntryRules::employee()
{
    QFETCH(QString, no);
    QFETCH(QString, name);
    QFETCH(QString, bm);
    QFETCH(QString, age);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QFETCH(QString, import);
    QFETCH(QString, focus);
    const QString before = stored();

    TPerson p;
    p.psno = no;
    p.psname = name;
    p.bmno = bm;
    p.age = age.toInt();
    p.tprice = price.toDouble();
    QCOMPARE(refusalOf([&] { AddPerson(p); }), message);
    QCOMPARE(stored(), before);

    // The department comes from the category the dialog is opened in, not from a field; an empty
    // bm opens it without one.
    dialogRefuses<TfrmPersonMdy>(bm.isEmpty() ? QString() : QStringLiteral("[0101]裁剪组"),
                                 {{"edtNo", no}, {"edtName", name}, {"edtAge", age}, {"edtPrice", price}}, message, focus);

    if (import.isEmpty())
        return;
    if (!perlWriteExcelAvailable())
        QSKIP("Perl's Spreadsheet::WriteExcel is not installed");
    // Eight cells: code, name, department at index 3, and age as a number at index 6. An empty age
    // gives an empty cell, which the script leaves out.
    const QString book = writeBook(dir_.filePath(QStringLiteral("person.xls")), {{no, name, "", bm, "", "", number(age), ""}});
    // "reading" expects the rule text wrapped as a reading error of the book; any other entry
    // expects the import's own words after the place.
    QCOMPARE(importMessage<TfrmPersonImport>(book),
             fromImport(QStringLiteral("person.xls"), import == QLatin1String("reading") ? message : import,
                        import == QLatin1String("reading")));
    QCOMPARE(stored(), before);
}

void TestEntryRules::goods_data()
{
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    addCommonColumns();
    QTest::addColumn<QString>("focus");
    QTest::newRow("blank code") << " " << "T恤" << "0101" << "编码不能为空" << "" << "edtNo";
    QTest::newRow("no name") << "G10" << "" << "0101" << "名称不能为空" << "无名称" << "edtName";
    QTest::newRow("no category") << "G10" << "T恤" << "" << "类别不能为空" << "类别错误" << "edtType";
    QTest::newRow("code taken") << "G01" << "T恤" << "0101" << "产品编码已存在，不能重复" << "" << "edtNo";
}

void TestEntryRules::goods()
{
    QFETCH(QString, no);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, message);
    QFETCH(QString, import);
    QFETCH(QString, focus);
    const QString before = stored();

    TGood g;
    g.spno = no;
    g.spname = name;
    g.typeno = type;
    QCOMPARE(refusalOf([&] { AddGoods(g); }), message);
    QCOMPARE(stored(), before);

    // The dialog takes code and name; the category comes from where the dialog is opened.
    dialogRefuses<TfrmGoodsMdy>(type.isEmpty() ? QString() : QStringLiteral("[0101]衬衫"),
                                {{"edtNo", no}, {"edtName", name}}, message, focus);

    if (import.isEmpty())
        return;
    if (!perlWriteExcelAvailable())
        QSKIP("Perl's Spreadsheet::WriteExcel is not installed");
    // The category is at index 4 of the seven cells.
    const QString book = writeBook(dir_.filePath(QStringLiteral("goods.xls")), {{no, name, "", "M", type, "", ""}});
    // No goods row refuses at reading, so the import's own words are always expected bare.
    QCOMPARE(importMessage<TfrmGoodsImport>(book), fromImport(QStringLiteral("goods.xls"), import, false));
    QCOMPARE(stored(), before);
}

void TestEntryRules::step_data()
{
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("price");
    addCommonColumns();
    QTest::addColumn<QString>("focus");
    QTest::newRow("no name") << "X10" << "" << "0101" << "1" << "名称不能为空" << "无名称" << "edtName";
    QTest::newRow("no category") << "X10" << "钉扣" << "" << "1" << "所属类别不能为空" << "类别错误" << "edtType";
    QTest::newRow("negative price") << "X10" << "钉扣" << "0101" << "-0.5" << "工序单价不能为负数" << "reading" << "edtPrice";
    QTest::newRow("code taken in other letter case") << "x01" << "钉扣" << "0101" << "1" << "工序编码已存在，不能重复" << "" << "edtNo";
}

void TestEntryRules::step()
{
    QFETCH(QString, no);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QFETCH(QString, import);
    QFETCH(QString, focus);
    const QString before = stored();

    TGx gx;
    gx.gxno = no;
    gx.gxname = name;
    gx.typeno = type;
    gx.price = price.toDouble();
    QCOMPARE(refusalOf([&] { AddGx(gx); }), message);
    QCOMPARE(stored(), before);

    // The price field gets the text as typed, so "-0.5" reaches the dialog unchanged.
    dialogRefuses<TfrmGxMdy>(type.isEmpty() ? QString() : QStringLiteral("[0101]平车"),
                             {{"edtNo", no}, {"edtName", name}, {"edtPrice", price}}, message, focus);

    if (import.isEmpty())
        return;
    if (!perlWriteExcelAvailable())
        QSKIP("Perl's Spreadsheet::WriteExcel is not installed");
    // The category is at index 3 and the price is written as a number at index 6.
    const QString book = writeBook(dir_.filePath(QStringLiteral("gx.xls")), {{no, name, "", type, "", "件", number(price), ""}});
    const bool reading = import == QLatin1String("reading");
    QCOMPARE(importMessage<TfrmGxImport>(book), fromImport(QStringLiteral("gx.xls"), reading ? message : import, reading));
    QCOMPARE(stored(), before);
}

void TestEntryRules::routeLine_data()
{
    QTest::addColumn<QString>("sl");
    QTest::addColumn<QString>("price");
    addCommonColumns();
    // An imported quantity of 0 stands for 1: only the line dialog refuses it.
    QTest::newRow("quantity 0") << "0" << "1" << "数量不能为0" << "";
    QTest::newRow("empty quantity") << "" << "1" << "数量不能为0" << "";
    QTest::newRow("negative quantity") << "-2" << "1" << "数量不能为负数" << "reading";
    QTest::newRow("negative price") << "2" << "-1" << "单价不能为负数" << "";
}

void TestEntryRules::routeLine()
{
    QFETCH(QString, sl);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QFETCH(QString, import);
    const QString before = stored();

    QCOMPARE(refusalOf([&] { UpdateGoodsGx(QStringLiteral("G01"), QStringLiteral("X01"), 1, price.toDouble(), sl.toDouble()); }),
             message);
    QCOMPARE(stored(), before);

    // The line dialog over the route as the products form shows it.
    ClientDataSet lines;
    lines.load(GetGoodsGxList(QStringLiteral("G01")));
    TfrmInputSl dialog;
    MessageRecorder boxes;
    // The answer is set before AskLine opens the line dialog. It fills both fields and presses OK,
    // and the refusal is expected to keep the line unchanged.
    OnNextModal([&](QWidget* d) {
        setText(d, "edtSl", sl);
        setText(d, "edtPrice", price);
        part<QPushButton>(d, "btnOk")->click();
    });
    // AskLine is expected to return false when the dialog refuses, with exactly one box.
    QVERIFY(!dialog.AskLine(lines, 0));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, message);
    QCOMPARE(stored(), before);

    if (import.isEmpty())
        return;
    if (!perlWriteExcelAvailable())
        QSKIP("Perl's Spreadsheet::WriteExcel is not installed");
    // Product G01, step X01 at index 2, the quantity as a number at index 4, and a price cell of
    // the number 1.
    const QString book = writeBook(dir_.filePath(QStringLiteral("route.xls")), {{"G01", "", "X01", "", number(sl), "#1"}});
    // Every route row with an import check refuses at reading, wrapped with the same rule text.
    QCOMPARE(importMessage<TfrmGoodsGxImport>(book), fromImport(QStringLiteral("route.xls"), message, true));
    QCOMPARE(stored(), before);
}

void TestEntryRules::stepWorker_data()
{
    QTest::addColumn<QString>("xs");
    QTest::addColumn<QString>("xje");
    addCommonColumns();
    QTest::newRow("negative factor") << "-0.1" << "0" << "分配系数不能为负数" << "";
    QTest::newRow("negative fixed price") << "1" << "-0.01" << "固定单价不能为负数" << "";
}

void TestEntryRules::stepWorker()
{
    QFETCH(QString, xs);
    QFETCH(QString, xje);
    QFETCH(QString, message);
    const QString before = stored();

    // The arguments are step, worker, fixed price, then factor: xje comes before xs.
    QCOMPARE(refusalOf([&] { UpdateGxPs(QStringLiteral("X01"), QStringLiteral("P01"), xje.toDouble(), xs.toDouble()); }),
             message);
    QCOMPARE(stored(), before);

    TfrmInputXs dialog;
    // The dialog starts from the factor and fixed price of the seeded step worker line.
    dialog.SetValues(0.5, 0);
    dialog.show();
    setText(&dialog, "edtXs", xs);
    setText(&dialog, "edtXje", xje);
    MessageRecorder boxes;
    // Shown without exec, so the click returns at once. The refused dialog must stay visible and
    // not be accepted.
    part<QPushButton>(&dialog, "btnOk")->click();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, message);
    QVERIFY(dialog.result() != QDialog::Accepted);
    QVERIFY(dialog.isVisible());
    QCOMPARE(stored(), before);
}

// QTEST_MAIN supplies main for this file, unlike the two kit tests, which create and set up
// TApplication themselves.
QTEST_MAIN(TestEntryRules)
#include "tst_entryrules.moc"
