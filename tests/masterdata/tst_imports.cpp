// The catalogue imports end to end through their forms: workbooks in, checks in order with their
// messages and nothing written, all-or-nothing reading of each workbook, the save's counts, and
// the route export read back by the route import in both formats.
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "SqlHelpers.h"
#include "TestDb.h"

#include "masterdata/GoodsGxExport.h"
#include "masterdata/GoodsGxImport.h"
#include "masterdata/GoodsImport.h"
#include "masterdata/GxImport.h"
#include "masterdata/PersonImport.h"
#include "platform/AppPaths.h"
#include "platform/ClientDataSet.h"
#include "platform/Database.h"
#include "platform/XlsWriter.h"
#include "platform/XlsxWriter.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/GridExport.h"
#include "services/CatalogueRules.h"

#include <QPlainTextEdit>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

namespace {

using Rows = std::vector<QVariantList>;

int countOf(const QString& table)
{
    Query q(QStringLiteral("select count(*) from ") + table);
    q.exec();
    // The count query returns exactly one row, so column 0 is read without checking what next
    // returned; callers compare this number before and after a save to show that a refused save
    // wrote nothing.
    q.next();
    return q.value(0).toInt();
}

// Departments 01 > 0101 (leaf), 0102 (stopped); 02 > 0201 (stopped): 02 is still no leaf.
// The same tree for both kinds of category; two products and two steps in use, one stopped each.
void seedCatalogues()
{
    // Each statement runs on its own through Db::Exec. The test rows rely on these codes:
    // department and category 0101 is the only usable leaf under 01, 0102 is stopped in every
    // tree, and G09 and X09 are the stopped product and step.
    for (const char* sql : {
             "insert into depart (bmno, bmname, pno, xlevel, tstate) values ('01', '车间', '', 1, 0)",
             "insert into depart (bmno, bmname, pno, xlevel, tstate) values ('0101', '裁剪组', '01', 2, 0)",
             "insert into depart (bmno, bmname, pno, xlevel, tstate) values ('0102', '旧组', '01', 2, 1)",
             "insert into depart (bmno, bmname, pno, xlevel, tstate) values ('02', '后勤', '', 1, 0)",
             "insert into depart (bmno, bmname, pno, xlevel, tstate) values ('0201', '停用组', '02', 2, 1)",
             "insert into jjgxtype (typeno, typename, pno, xlevel, tstate) values ('01', '缝制', '', 1, 0)",
             "insert into jjgxtype (typeno, typename, pno, xlevel, tstate) values ('0101', '平车', '01', 2, 0)",
             "insert into jjgxtype (typeno, typename, pno, xlevel, tstate) values ('0102', '旧类', '01', 2, 1)",
             "insert into goodstype (typeno, typename, pno, xlevel, tstate) values ('01', '上衣', '', 1, 0)",
             "insert into goodstype (typeno, typename, pno, xlevel, tstate) values ('0101', '衬衫', '01', 2, 0)",
             "insert into goodstype (typeno, typename, pno, xlevel, tstate) values ('0102', '旧类', '01', 2, 1)",
             "insert into goods (spno, spname, typeno, state) values ('G01', '男衬衫', '0101', 0)",
             "insert into goods (spno, spname, typeno, state) values ('G02', '女衬衫', '0101', 0)",
             "insert into goods (spno, spname, typeno, state) values ('G09', '停产', '0101', 1)",
             "insert into jjgx (gxno, gxname, typeno, price, state) values ('X01', '锁边', '0101', 0.5, 0)",
             "insert into jjgx (gxno, gxname, typeno, price, state) values ('X02', '上领', '0101', 1.2, 0)",
             "insert into jjgx (gxno, gxname, typeno, price, state) values ('X09', '停用', '0101', 1, 1)",
         })
        Db::Exec(QString::fromUtf8(sql));
}

// Writes one sheet holding the given title row and data rows. A path ending in .xlsx goes to
// WriteXlsx and any other path goes to WriteXls. The path is returned so the call can be passed
// straight into ImportFile.
QString writeBook(const QString& path, const QStringList& titles, const Rows& rows)
{
    SpreadsheetTable table;
    table.titles = titles;
    table.rows = rows;
    path.endsWith(QLatin1String(".xlsx")) ? WriteXlsx(path, table) : WriteXls(path, table);
    return path;
}

// Maps a data row's kind to its import form. Any kind not matched, which here is "route", gets the
// goods-step form.
std::unique_ptr<TImportForm> makeForm(const QString& kind)
{
    std::unique_ptr<TImportForm> form;
    if (kind == QLatin1String("person"))
        form = std::make_unique<TfrmPersonImport>();
    else if (kind == QLatin1String("gx"))
        form = std::make_unique<TfrmGxImport>();
    else if (kind == QLatin1String("goods"))
        form = std::make_unique<TfrmGoodsImport>();
    else
        form = std::make_unique<TfrmGoodsGxImport>();
    // FormCreate runs once, before any ImportFile or button handler the tests call on the form.
    form->FormCreate();
    return form;
}

// Uses the same fallback as makeForm: every unmatched kind means goods_gx. The two functions must
// change together, or a case would count rows in a table its form never writes.
QString tableOf(const QString& kind)
{
    return kind == QLatin1String("person") ? QStringLiteral("person")
           : kind == QLatin1String("gx")   ? QStringLiteral("jjgx")
           : kind == QLatin1String("goods") ? QStringLiteral("goods")
                                            : QStringLiteral("goods_gx");
}

// findChild searches the form's children recursively by type and object name. The tests read
// rowCount and cell values from this dataset to see what the form holds between reading and
// saving.
ClientDataSet* listOf(QWidget* form) { return form->findChild<ClientDataSet*>(QStringLiteral("cds")); }

} // namespace

// Each slot runs against a fresh database seeded by init, so no test sees rows that another test
// wrote or left behind.
class TestImports : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checksInOrder_data();
    void checksInOrder();
    void failingWorkbookTakesItsRowsBack();
    void saveCountsWrittenAndExisting();
    void historyKeepsIdCardAndAccountMasked();
    void emptyCellsInEveryPatternStayEmptyText();
    void rowsAreTakenAsTheDialogsTakeThem();
    void saveChecksAgainstWhatIsInUseThen();
    void rowsBelowSheetRowTenThousandAreRead();
    void listAndDescriptionAsShown();
    void routeExportReadsBack_data();
    void routeExportReadsBack();

private:
    // Created in init and reset in cleanup, so every test starts from the seeded catalogues only.
    std::unique_ptr<TestDb> db_;
    // One temporary directory serves the whole test object. Tests reuse file names, and
    // failingWorkbookTakesItsRowsBack writes b.xlsx twice, expecting the second import to see the
    // second content.
    QTemporaryDir dir_;
};

void TestImports::init()
{
    db_ = std::make_unique<TestDb>();
    // Seeding comes after the database is created because seedCatalogues writes into it through
    // Db::Exec.
    seedCatalogues();
}

void TestImports::cleanup() { db_.reset(); }

void TestImports::checksInOrder_data()
{
    // kind picks both the form and the table. rows are the sheet rows below a single title row.
    // message is the exact text the save's refusal must show.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("message");
    // A row that passes every check. It is put first in some cases so that the refusal names the
    // second row. Messages count list rows from 1 and sheet rows from 2, because the title takes
    // sheet row 1.
    const QVariantList goodPerson{"P01", "张三", "", "0101", "", "男", 30, "工人"};
    // The cells are code, name, mnemonic code, department code, department name, sex, age and job.
    // Only code, name and department vary between cases.
    auto person = [&](const QVariant& code, const QVariant& name, const QVariant& depart) {
        return QVariantList{code, name, "", depart, "", "女", 25, ""};
    };
    QTest::newRow("person without name") << "person" << Rows{goodPerson, person("P02", "", "0101")} << "第2行（工作表第3行）无名称";
    QTest::newRow("person of unknown department") << "person" << Rows{person("P02", "李四", "99")} << "第1行（工作表第2行）部门错误";
    QTest::newRow("person of stopped department") << "person" << Rows{person("P02", "李四", "0102")} << "第1行（工作表第2行）部门错误";
    // Department 01 has the usable child 0101, so it is not the last level. The good row before it
    // makes this list row 2 and sheet row 3.
    QTest::newRow("person of department with sub-departments")
        << "person" << Rows{goodPerson, person("P02", "李四", "01")} << "第2行（工作表第3行）类别非末级";
    // The message is the non-leaf one rather than the department error, so the check counts
    // children whatever their state.
    QTest::newRow("department whose sub-departments are all stopped")
        << "person" << Rows{person("P02", "李四", "02")} << "第1行（工作表第2行）类别非末级";
    // The row has two faults, and only the name message appears, so the checks report the first
    // failing check of a row.
    QTest::newRow("name is checked before department") << "person" << Rows{person("P02", "", "99")} << "第1行（工作表第2行）无名称";

    // Only code, name and category vary; the other cells stay fixed.
    auto step = [](const QVariant& code, const QVariant& name, const QVariant& type) {
        return QVariantList{code, name, "", type, "", "件", 0.5, ""};
    };
    // No category table has code 77.
    QTest::newRow("step of unknown category") << "gx" << Rows{step("X11", "钉扣", "77")} << "第1行（工作表第2行）类别错误";
    QTest::newRow("step of category with sub-categories") << "gx" << Rows{step("X11", "钉扣", "01")} << "第1行（工作表第2行）类别非末级";

    auto product = [](const QVariant& code, const QVariant& name, const QVariant& type) {
        return QVariantList{code, name, "", "M", type, "", ""};
    };
    // Goods category 0102 exists but is stopped, and it draws the same message as an unknown
    // category would.
    QTest::newRow("product of stopped category") << "goods" << Rows{product("G11", "T恤", "0102")} << "第1行（工作表第2行）类别错误";
    QTest::newRow("product of category with sub-categories")
        << "goods" << Rows{product("G11", "T恤", "01")} << "第1行（工作表第2行）类别非末级";

    // Route rows have six cells: product code, an empty cell, step code, another empty cell,
    // quantity and order number.
    QTest::newRow("route of unknown product") << "route" << Rows{{"G77", "", "X01", "", 1, 1}} << "第1行（工作表第2行）商品错误";
    QTest::newRow("route of stopped product") << "route" << Rows{{"G09", "", "X01", "", 1, 1}} << "第1行（工作表第2行）商品错误";
    // The first row is valid, so the stopped step X09 is reported for list row 2 and sheet row 3.
    QTest::newRow("route of stopped step") << "route" << Rows{{"G01", "", "X01", "", 1, 1}, {"G01", "", "X09", "", 1, 2}}
                                           << "第2行（工作表第3行）工序错误";
}

void TestImports::checksInOrder()
{
    QFETCH(QString, kind);
    QFETCH(Rows, rows);
    QFETCH(QString, message);
    const QString table = tableOf(kind);
    // Taken before the form exists, so the final comparison covers everything the import and save
    // might write.
    const int before = countOf(table);
    // Created before the form so that every box the form raises is captured.
    MessageRecorder boxes;
    auto form = makeForm(kind);
    // Reading raises no box even for rows the save will refuse, because the checks against the
    // catalogues wait for the save.
    form->ImportFile(writeBook(dir_.filePath(kind + QStringLiteral(".xls")), {QStringLiteral("标题")}, rows));
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(listOf(form.get())->rowCount(), int(rows.size()));
    form->btnSaveClick();
    QCOMPARE(boxes.count(), 1);   // the refusal, no question
    QCOMPARE(boxes.last().text, message);
    QCOMPARE(boxes.last().title, QStringLiteral("提示"));
    // An unchanged count shows the refused save wrote nothing.
    QCOMPARE(countOf(table), before);
    QCOMPARE(listOf(form.get())->rowCount(), int(rows.size()));   // kept for correcting
}

void TestImports::failingWorkbookTakesItsRowsBack()
{
    MessageRecorder boxes;
    auto form = makeForm(QStringLiteral("person"));
    const QStringList titles{QStringLiteral("员工编码")};
    // First workbook: two employees, then an empty code that ends the reading above a row left unread.
    form->ImportFile(writeBook(dir_.filePath(QStringLiteral("a.xls")), titles,
                               {{"P01", "张三", "", "0101", "", "男", 30, ""},
                                {"P02", "李四", "", "0101", "", "女", "", ""},
                                {"", "空编码", "", "0101", "", "", "", ""},
                                {"P03", "未读", "", "0101", "", "", "", ""}}));
    // Reading stopped at the empty code, so only the two rows above it are in the list.
    QCOMPARE(listOf(form.get())->rowCount(), 2);
    QCOMPARE(boxes.count(), 1);
    // Sheet row 4 is the empty-code row: the title is on row 1, and the two employees are on rows
    // 2 and 3. The row after it is reported as unread rather than dropped silently.
    QVERIFY2(boxes.last().text.contains(QStringLiteral("第4行编码为空")), qPrintable(boxes.last().text));
    QVERIFY(boxes.last().text.contains(QStringLiteral("1 行未读入")));
    boxes.clear();

    // Second workbook: a duplicate (blanks and letter case aside), a new one, then a bad age.
    form->ImportFile(writeBook(dir_.filePath(QStringLiteral("b.xlsx")), titles,
                               {{" p01 ", "重复", "", "0101", "", "", "", ""},
                                {"P05", "王五", "", "0101", "", "", 20, ""},
                                {"P06", "赵六", "", "0101", "", "", "二十", ""}}));
    // A single error box shows for the whole workbook. Duplicate and new rows read before the
    // failure raise nothing of their own.
    QCOMPARE(boxes.count(), 1);
    // The message starts with the file name, so the user can see which workbook failed. The age
    // cell is on sheet row 4.
    QCOMPARE(boxes.last().text, QStringLiteral("导入错误(b.xlsx：第4行（工作表第4行）年龄不是整数：'二十')"));
    QCOMPARE(boxes.last().title, QStringLiteral("错误"));
    QCOMPARE(boxes.last().icon, MsgIcon::Error);
    ClientDataSet* list = listOf(form.get());
    QCOMPARE(list->rowCount(), 2);   // P05 went back out; the first workbook's rows stay
    QCOMPARE(list->value(0, QStringLiteral("psno")).toString(), QStringLiteral("P01"));
    QCOMPARE(list->value(1, QStringLiteral("psno")).toString(), QStringLiteral("P02"));
    // The department name is looked up from code 0101 while reading.
    QCOMPARE(list->value(0, QStringLiteral("bmname")).toString(), QStringLiteral("裁剪组"));
    QCOMPARE(list->value(0, QStringLiteral("age")).toInt(), 30);

    // The same workbook corrected reads in, the duplicate skipped and named.
    boxes.clear();
    // The same path is written again with the bad row removed.
    form->ImportFile(writeBook(dir_.filePath(QStringLiteral("b.xlsx")), titles,
                               {{" p01 ", "重复", "", "0101", "", "", "", ""},
                                {"P05", "王五", "", "0101", "", "", 20, ""}}));
    QCOMPARE(boxes.count(), 1);
    // The duplicate is named by its trimmed code in the letter case it was given, together with
    // its sheet row. It is counted apart from the one row read.
    QCOMPARE(boxes.last().text, QStringLiteral("已读入 1 行。另有 1 行编码重复，未读入：p01（工作表第2行）"));
    // The two rows from the first workbook plus P05 make three.
    QCOMPARE(list->rowCount(), 3);
    // The first row still holds the first workbook's name, so the duplicate did not overwrite it.
    QCOMPARE(list->value(0, QStringLiteral("psname")).toString(), QStringLiteral("张三"));
}

void TestImports::saveCountsWrittenAndExisting()
{
    // An employee already stored as P01 before the import.
    Db::Exec(QStringLiteral("insert into person (psno, psname, bmno) values ('P01', '老员工', '0101')"));
    MessageRecorder boxes;
    auto form = makeForm(QStringLiteral("person"));
    // p01 in lower case matches the stored P01, so it counts as existing and is left untouched.
    form->ImportFile(writeBook(dir_.filePath(QStringLiteral("c.xls")), {QStringLiteral("员工编码")},
                               {{"p01", "新名字", "", "0101", "", "", "", ""},
                                {"P02", "李四", "", "0101", "", "女", 41, "组长"},
                                {"P03", "王五", "", "0101", "", "", "", ""}}));
    form->btnSaveClick();
    // The confirmation question, then the result. The save went ahead, so the question was
    // answered yes.
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.messages().at(0).text, QStringLiteral("确认操作吗？"));
    // Two rows written (P02 and P03) and one already there (p01).
    QCOMPARE(boxes.last().text, QStringLiteral("操作成功(2)，已存在 1 行未导入"));
    // Cells left empty are stored as empty text, as the dialog stores them, not as NULL.
    Query empty(QStringLiteral("select count(*) from person where psno = 'P03' and sex = '' and job = ''"));
    empty.exec();
    QVERIFY(empty.next());
    QCOMPARE(empty.value(0).toInt(), 1);
    // After a successful save the list is emptied.
    QCOMPARE(listOf(form.get())->rowCount(), 0);
    // Ordered by psno, so the first row is P01 and the second is P02.
    Query q(QStringLiteral("select psname, hlpcode, age, job from person order by psno"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("psname")), QStringLiteral("老员工"));   // existing rows stay as they were
    QVERIFY(q.next());
    // The mnemonic cell was empty, so the code was made from the name.
    QCOMPARE(q.text(QStringLiteral("hlpcode")), QStringLiteral("LS"));
    QCOMPARE(q.toInt(QStringLiteral("age")), 41);
    QCOMPARE(q.text(QStringLiteral("job")), QStringLiteral("组长"));
}

// Each filled field of a new employee becomes a history line; the ID card and account numbers show
// only their last four characters there, as in every other history line.
void TestImports::historyKeepsIdCardAndAccountMasked()
{
    MessageRecorder boxes;
    auto form = makeForm(QStringLiteral("person"));
    // Three cells follow job: the ID card, the bank and the account number.
    form->ImportFile(writeBook(dir_.filePath(QStringLiteral("h.xls")), {QStringLiteral("员工编码")},
                               {{"P05", "赵六", "", "0101", "", "", "", "", "11010519491231002X", "工行",
                                 "6222020200112345678"}}));
    form->btnSaveClick();
    QCOMPARE(boxes.last().text, QStringLiteral("操作成功(1)"));
    // Age 0 appears although its cell is empty, because an empty age reads as 0. The empty sex and
    // job make no line. Each masked value has one star per hidden character: 14 stars for the
    // 18-character ID card and 15 for the 19-digit account.
    QCOMPARE(dump(QStringLiteral("select field, newval from xhistory where xkey = 'P05' and action = '导入' order by hid")).join(QLatin1Char(';')),
             QStringLiteral("员工编码|P05;姓名|赵六;部门编码|0101;年龄|0;身份证|**************002X;开户银行|工行;"
                            "银行账号|***************5678"));
}

// The save writes rows with different empty cells through different statements: each row keeps
// its own values, and '' (never NULL) where its cells are empty, whatever the pattern.
// Five columns empty or not in every pattern: more shapes of row than the save prepares
// statements for, so the later ones bind their empty texts, which must stay '' as well.
void TestImports::emptyCellsInEveryPatternStayEmptyText()
{
    const QString first17 = QStringLiteral("11010519491231002");
    // The ID card ends with the character IdCardCheckChar gives for its first 17.
    const QString idCard = first17 + IdCardCheckChar(first17);
    Rows rows;
    QStringList expected;
    // 32 patterns cover all subsets of five columns. Bit 0 empties sex, bit 1 job, bit 2 bank, bit
    // 3 ID card and bit 4 account. For example, pattern 5 sets bits 0 and 2, so sex and bank are
    // empty.
    for (int pattern = 0; pattern < 32; ++pattern) {
        // The codes run from P100 to P131. All of them match like 'P1%' and sort in pattern order,
        // which keeps the dump aligned with expected.
        const QString code = QStringLiteral("P1%1").arg(pattern, 2, 10, QLatin1Char('0'));
        const QString sex = pattern & 1 ? QString() : QStringLiteral("女");
        const QString job = pattern & 2 ? QString() : QStringLiteral("车工%1").arg(pattern);
        const QString bank = pattern & 4 ? QString() : QStringLiteral("农行%1").arg(pattern);
        const QString sfz = pattern & 8 ? QString() : idCard;
        const QString account = pattern & 16 ? QString() : QStringLiteral("6222%1").arg(pattern);
        // In the sheet the ID card comes before the bank. The expected line lists bank before ID
        // card to match the select's column order.
        rows.push_back({code, QStringLiteral("员工%1").arg(pattern), "", "0101", "", sex, 20 + pattern, job, sfz, bank, account});
        // A null QString joins as empty text, so expected shows '' wherever a cell was left empty.
        expected << QStringList{code, sex, QString::number(20 + pattern), job, bank, sfz, account}.join(QLatin1Char('|'));
    }
    MessageRecorder boxes;
    auto form = makeForm(QStringLiteral("person"));
    form->ImportFile(writeBook(dir_.filePath(QStringLiteral("e.xlsx")), {QStringLiteral("员工编码")}, rows));
    form->btnSaveClick();
    QCOMPARE(boxes.last().text, QStringLiteral("操作成功(32)"));
    QCOMPARE(dump(QStringLiteral("select psno, sex, age, job, bankname, sfz, bankacct from person where psno like 'P1%' "
                                 "order by psno")).join(QLatin1Char(';')),
             expected.join(QLatin1Char(';')));
    // A NULL in any of the five columns in any row would make this count nonzero.
    QCOMPARE(RowText(QStringLiteral("select count(*) from person where psno like 'P1%' and (sex is null or job is null "
                                    "or bankname is null or sfz is null or bankacct is null)"),
                     QStringLiteral("|")),
             QStringLiteral("0"));
}

// Texts without their blanks, an empty mnemonic code made from the trimmed name, sort numbers
// rounded half away from zero.
void TestImports::rowsAreTakenAsTheDialogsTakeThem()
{
    MessageRecorder boxes;
    auto persons = makeForm(QStringLiteral("person"));
    // Leading and trailing blanks on codes, names and values. The name 王 五 also has an inner
    // space.
    persons->ImportFile(writeBook(dir_.filePath(QStringLiteral("p.xls")), {QStringLiteral("员工编码")},
                                  {{" P07 ", " 王 五 ", "", " 0101 ", "", " 男 ", 33, " 组长 "},
                                   {"P08", "\u3000王六\u3000", "", "0101", "", "女", 30, "\t车工\u3000"}}));
    persons->btnSaveClick();
    QCOMPARE(boxes.last().text, QStringLiteral("操作成功(2)"));
    // Only the ends are trimmed, so the inner space stays. The mnemonic is made from the trimmed
    // name.
    QCOMPARE(RowText(QStringLiteral("select psno, psname, hlpcode, bmno, sex, job from person where psno = 'P07'"),
                     QStringLiteral("|")),
             QStringLiteral("P07|王 五|WW|0101|男|组长"));
    // Ideographic spaces and tabs are blanks too.
    QCOMPARE(RowText(QStringLiteral("select psno, psname, hlpcode, job from person where psno = 'P08'"), QStringLiteral("|")),
             QStringLiteral("P08|王六|WL|车工"));

    auto routes = makeForm(QStringLiteral("route"));
    routes->ImportFile(writeBook(dir_.filePath(QStringLiteral("r.xls")), {QStringLiteral("产品编码")},
                                 {{"G01", "", "X01", "", 2, 2.5}, {"G01", "", "X02", "", 0, "-2.5"}}));
    routes->btnSaveClick();
    // Order 2.5 rounds to 3.
    QCOMPARE(RowText(QStringLiteral("select sl, pxh from goods_gx where gxno = 'X01'"), QStringLiteral("|")),
             QStringLiteral("2|3"));
    // Quantity 0 is stored as 1. The text -2.5 rounds to -3, away from zero, not to -2.
    QCOMPARE(RowText(QStringLiteral("select sl, pxh from goods_gx where gxno = 'X02'"), QStringLiteral("|")),
             QStringLiteral("1|-3"));
}

// A department stopped on another desk after the list was checked: the save itself refuses.
void TestImports::saveChecksAgainstWhatIsInUseThen()
{
    // A refusal far down a long list: nothing written, no history line.
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel, tstate) values ('0103', '包装组', '01', 2, 0)"));
    Rows rows;
    // Only list row 230 uses department 0103. The codes run from P001 to P250.
    for (int i = 1; i <= 250; ++i)
        rows.push_back({QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("王五"), "",
                        i == 230 ? "0103" : "0101", "", "", "", ""});
    MessageRecorder boxes;
    auto form = makeForm(QStringLiteral("person"));
    form->ImportFile(writeBook(dir_.filePath(QStringLiteral("p.xls")), {QStringLiteral("员工编码")}, rows));
    // The department is stopped after reading and before saving, so only the save's own check can
    // catch it.
    Db::Exec(QStringLiteral("update depart set tstate = 1 where bmno = '0103'"));
    form->btnSaveClick();
    QCOMPARE(boxes.count(), 2);   // the question, then the refusal
    // List row 230 sits on sheet row 231.
    QCOMPARE(boxes.last().text, QStringLiteral("第230行（工作表第231行）部门错误"));
    QCOMPARE(boxes.last().title, QStringLiteral("提示"));
    // None of the 229 valid rows before it was written, so the save is all-or-nothing.
    QCOMPARE(countOf(QStringLiteral("person")), 0);
    QCOMPARE(RowText(QStringLiteral("select count(*) from xhistory where kind = 'person'"), QStringLiteral("|")),
             QStringLiteral("0"));
    // The whole list is kept so the user can correct it.
    QCOMPARE(listOf(form.get())->rowCount(), 250);
}

void TestImports::rowsBelowSheetRowTenThousandAreRead()
{
    Rows rows;
    // 10002 rows fill sheet rows 2 to 10003, which goes past sheet row 10000. Each row carries
    // only four cells.
    for (int i = 1; i <= 10002; ++i)
        rows.push_back({QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("员工"), "", "0101"});
    MessageRecorder boxes;
    auto form = makeForm(QStringLiteral("person"));
    form->ImportFile(writeBook(dir_.filePath(QStringLiteral("big.xls")), {QStringLiteral("员工编码")}, rows));
    QCOMPARE(boxes.count(), 0);
    ClientDataSet* list = listOf(form.get());
    QCOMPARE(list->rowCount(), 10002);
    // The last index is 10001, and it holds the code padded to five digits, P10002.
    QCOMPARE(list->value(10001, QStringLiteral("psno")).toString(), QStringLiteral("P10002"));
}

// The list as the user sees it after reading: names looked up, mnemonic codes made, the row of an
// unknown department left without a name and named by the save; "说明" opens the form's own text.
void TestImports::listAndDescriptionAsShown()
{
    // The description file is copied into the application's file area from the source tree named
    // by TQSL_SOURCE_DIR.
    const QString desc = AppFile(QStringLiteral("desc/PersonImport.txt"));
    QVERIFY(QDir().mkpath(QFileInfo(desc).path()));
    QVERIFY(QFile::copy(qEnvironmentVariable("TQSL_SOURCE_DIR") + QStringLiteral("/resources/desc/PersonImport.txt"), desc));
    MessageRecorder boxes;
    auto form = makeForm(QStringLiteral("person"));
    // This workbook has a full title row, unlike the other tests.
    form->ImportFile(writeBook(dir_.filePath(QStringLiteral("staff.xlsx")),
                               {QStringLiteral("员工编码"), QStringLiteral("员工姓名"), QStringLiteral("拼音简码"),
                                QStringLiteral("部门编码"), QStringLiteral("部门名称"), QStringLiteral("性别"),
                                QStringLiteral("年龄"), QStringLiteral("职务")},
                               {{"P01", "张三", "", "0101", "", "男", 30, "车工"},
                                {"P02", "欧阳秀英", "oyxy", "0101", "", "女", 41, "质检员"},
                                {"P03", "王五", "", "99", "", "男", 28, ""},
                                {"P04", "李四", "", "0101", "", "女", "", "组长"}}));
    QCOMPARE(boxes.count(), 0);
    ClientDataSet* list = listOf(form.get());
    QCOMPARE(list->rowCount(), 4);
    QCOMPARE(list->value(0, QStringLiteral("hlpcode")).toString(), QStringLiteral("ZS"));
    // A mnemonic given in the sheet is kept as is, lower case included.
    QCOMPARE(list->value(1, QStringLiteral("hlpcode")).toString(), QStringLiteral("oyxy"));   // as given
    QCOMPARE(list->value(1, QStringLiteral("bmname")).toString(), QStringLiteral("裁剪组"));
    // Unknown department 99 leaves the name empty, and reading shows no box for it.
    QCOMPARE(list->value(2, QStringLiteral("bmname")).toString(), QString());
    // An empty age cell reads as 0.
    QCOMPARE(list->value(3, QStringLiteral("age")).toInt(), 0);

    form->btnSaveClick();
    // The save refuses at list row 3, which is sheet row 4.
    QCOMPARE(boxes.last().text, QStringLiteral("第3行（工作表第4行）部门错误"));

    QString shown;
    // The handler is set before the click because the description dialog is modal. It reads Memo1
    // and then closes the dialog so that btnDescClick returns.
    OnNextModal([&](QWidget* dialog) {
        shown = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
        dialog->close();
    });
    form->btnDescClick();
    // On failure, the first 40 characters of the shown text are printed.
    QVERIFY2(shown.startsWith(QStringLiteral("员工导入说明")), qPrintable(shown.left(40)));
}

void TestImports::routeExportReadsBack_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("xls") << QStringLiteral(".xls");
    QTest::newRow("xlsx") << QStringLiteral(".xlsx");
}

void TestImports::routeExportReadsBack()
{
    QFETCH(QString, suffix);
    // Three route lines with quantity, price, amount and order number. G02's line has order 7.
    Db::Exec(QStringLiteral("insert into goods_gx (spno, gxno, sl, price, je, pxh) values ('G01', 'X01', 2.5, 0.5, 1.25, 1)"));
    Db::Exec(QStringLiteral("insert into goods_gx (spno, gxno, sl, price, je, pxh) values ('G01', 'X02', 1, 1.2, 1.2, 2)"));
    Db::Exec(QStringLiteral("insert into goods_gx (spno, gxno, sl, price, je, pxh) values ('G02', 'X02', 3, 1.2, 3.6, 7)"));
    MessageRecorder boxes;
    TfrmGoodsGxExport exporter;
    exporter.FormCreate();
    // The export form's grid is turned into the table a user would save from it.
    const SpreadsheetTable exported = GridToSpreadsheetTable(*exporter.findChild<DBGrid*>(QStringLiteral("grid")));
    QCOMPARE(int(exported.rows.size()), 3);
    const QString path = dir_.filePath(QStringLiteral("routes") + suffix);
    // Picks the writer by suffix, the same way writeBook does.
    suffix == QLatin1String(".xls") ? WriteXls(path, exported) : WriteXlsx(path, exported);

    auto form = makeForm(QStringLiteral("route"));
    form->ImportFile(path);
    QCOMPARE(boxes.count(), 0);
    ClientDataSet* list = listOf(form.get());
    QCOMPARE(list->rowCount(), 3);
    // Every cell of the six columns must read back as the same text that was exported.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            QCOMPARE(list->value(r, c).toString(), exported.rows[size_t(r)].value(c).toString());

    // Saved again over the same lines: all counted as already there, nothing changed.
    form->btnSaveClick();
    // Nothing written and all three lines counted as existing, since they are still in goods_gx.
    QCOMPARE(boxes.last().text, QStringLiteral("操作成功(0)，已存在 3 行未导入"));
    QCOMPARE(countOf(QStringLiteral("goods_gx")), 3);

    // Into an empty route table the same file restores quantity and order; no price yet.
    Db::Exec(QStringLiteral("delete from goods_gx"));
    form->ImportFile(path);
    form->btnSaveClick();
    // Three lines are written, and the message goes on to mention updating the price.
    QVERIFY2(boxes.last().text.startsWith(QStringLiteral("操作成功(3)。")), qPrintable(boxes.last().text));
    QVERIFY(boxes.last().text.contains(QStringLiteral("更新单价")));
    Query q(QStringLiteral("select sl, pxh, price from goods_gx where spno = 'G01' and gxno = 'X01'"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.toDouble(QStringLiteral("sl")), 2.5);
    QCOMPARE(q.toInt(QStringLiteral("pxh")), 1);
    // The route file carries no price, so price stays NULL even though the exported line had 0.5.
    QVERIFY(q.value(QStringLiteral("price")).isNull());
}

QTEST_MAIN(TestImports)
#include "tst_imports.moc"
