// The employee, product and step pickers: what they show, how the search box and the category
// tree narrow the list, their keys, what they hand back, and the typed lookups built on them.
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "kit/LookupField.h"
#include "masterdata/SelGoods.h"
#include "masterdata/SelGx.h"
#include "masterdata/SelPerson.h"
#include "platform/ClientDataSet.h"
#include "platform/Database.h"
#include "platform/widgets/DBGrid.h"
#include "shell/Application.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

// Binds each value under the name :v0, :v1, … by its position in the list, so the placeholders in
// sql must be numbered from zero in the same order as values.
void exec(const QString& sql, const QVariantList& values)
{
    Query q(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral(":v%1").arg(i), values[i]);
    q.exec();
}

// Inserts five values in the table's column order: code, name, parent code, level and tstate. The
// parent is the code without its last two characters and the level is half its length. For
// example, "0101" gets parent "01" and level 2, while "01" gets an empty parent and level 1.
void category(const char* table, const QString& code, const QString& name, int tstate = 0)
{
    exec(QStringLiteral("insert into %1 values (:v0, :v1, :v2, :v3, :v4)").arg(QLatin1String(table)),
         {code, name, code.size() > 2 ? code.left(code.size() - 2) : QString(), code.size() / 2, tstate});
}

// Every employee gets the same sex. state defaults to 0, and fillWorkshop passes 1 only for 004,
// the employee the tests expect never to be offered.
void person(const QString& psno, const QString& psname, const QString& hlp, const QString& bmno, double tprice,
            int state = 0)
{
    exec(QStringLiteral("insert into person (psno, psname, hlpcode, bmno, tprice, sex, state) "
                        "values (:v0, :v1, :v2, :v3, :v4, :v5, :v6)"),
         {psno, psname, hlp, bmno, tprice, QStringLiteral("男"), state});
}

// Products carry no state column here, so all three inserted products are listed by the product
// picker.
void goods(const QString& spno, const QString& spname, const QString& hlp, const QString& typeno)
{
    exec(QStringLiteral("insert into goods (spno, spname, hlpcode, typeno) values (:v0, :v1, :v2, :v3)"),
         {spno, spname, hlp, typeno});
}

// Every step gets the unit 件, which outputsOfEachPicker and the step lookup expect back as the
// chosen unit.
void gx(const QString& gxno, const QString& gxname, const QString& hlp, const QString& typeno, double price,
        int state = 0)
{
    exec(QStringLiteral("insert into jjgx (gxno, gxname, hlpcode, typeno, price, unit, state) "
                        "values (:v0, :v1, :v2, :v3, :v4, :v5, :v6)"),
         {gxno, gxname, hlp, typeno, price, QStringLiteral("件"), state});
}

// A small workshop: two departments with a group below one, a left employee, products and steps
// in two categories each, and a stopped step.
void fillWorkshop()
{
    // Department codes use two characters per level, so 0101 sits under 01. This lets choosing 01
    // in the tree list both 001 (in 0101) and 002 (in 01).
    category("depart", QStringLiteral("01"), QStringLiteral("生产部"));
    category("depart", QStringLiteral("0101"), QStringLiteral("裁剪组"));
    category("depart", QStringLiteral("02"), QStringLiteral("办公室"));
    person(QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("ZS"), QStringLiteral("0101"), 12.5);
    person(QStringLiteral("002"), QStringLiteral("张三丰"), QStringLiteral("ZSF"), QStringLiteral("01"), 0);
    person(QStringLiteral("003"), QStringLiteral("李四"), QStringLiteral("LS"), QStringLiteral("02"), 8);
    person(QStringLiteral("004"), QStringLiteral("张离"), QStringLiteral("ZL"), QStringLiteral("02"), 8, 1);

    category("goodstype", QStringLiteral("01"), QStringLiteral("服装"));
    category("goodstype", QStringLiteral("02"), QStringLiteral("布料"));
    goods(QStringLiteral("SP01"), QStringLiteral("衬衫"), QStringLiteral("CS"), QStringLiteral("01"));
    goods(QStringLiteral("SP02"), QStringLiteral("长裤"), QStringLiteral("CK"), QStringLiteral("01"));
    goods(QStringLiteral("BL01"), QStringLiteral("棉布"), QStringLiteral("MB"), QStringLiteral("02"));

    category("jjgxtype", QStringLiteral("01"), QStringLiteral("裁剪"));
    category("jjgxtype", QStringLiteral("02"), QStringLiteral("缝制"));
    // The price 0.12345 is expected to be shown as 0.12345 in the grid, while the employee price
    // 12.5 is shown as 12.50.
    gx(QStringLiteral("GX01"), QStringLiteral("裁布"), QStringLiteral("CB"), QStringLiteral("01"), 0.12345);
    gx(QStringLiteral("GX02"), QStringLiteral("缝边"), QStringLiteral("FB"), QStringLiteral("02"), 1.5);
    gx(QStringLiteral("GX03"), QStringLiteral("缝袖"), QStringLiteral("FX"), QStringLiteral("02"), 2);
    gx(QStringLiteral("GX09"), QStringLiteral("旧工序"), QStringLiteral("JGX"), QStringLiteral("02"), 1, 1);
}

// These find children by object name and return null when none exists. The tests dereference the
// result unchecked, so each picker must have children with these names.
QLineEdit* edtOf(QWidget& w) { return w.findChild<QLineEdit*>(QStringLiteral("edt")); }
QTreeWidget* tvOf(QWidget& w) { return w.findChild<QTreeWidget*>(QStringLiteral("tv")); }
DBGrid* gridOf(QWidget& w) { return w.findChild<DBGrid*>(QStringLiteral("grid")); }
QPushButton* buttonOf(QWidget& w, const char* name) { return w.findChild<QPushButton*>(QLatin1String(name)); }

// The first column of every visible row.
QStringList listed(QWidget& picker, const QString& field)
{
    const ClientDataSet* ds = gridOf(picker)->dataSet();
    QStringList values;
    for (int r = 0; r < ds->rowCount(); ++r)
        values << ds->value(r, field).toString();
    return values;
}

// Walks every item depth first, the root included, comparing the code each node keeps under
// Qt::UserRole in column 0. Returns nullptr when no node has the code.
QTreeWidgetItem* nodeWithCode(QTreeWidget* tv, const QString& code)
{
    for (QTreeWidgetItemIterator it(tv); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == code)
            return *it;
    }
    return nullptr;
}

using MakePicker = std::function<TfrmPickerBase*()>;

} // namespace

// Registering the factory type lets QTest::addColumn<MakePicker> carry it. Each data row then
// builds its own picker inside the test.
Q_DECLARE_METATYPE(MakePicker)

class TestPickers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void captionsColumnsAndFormats_data();
    void captionsColumnsAndFormats();
    void searchMatchesCodeNameOrMnemonicInAnyCase_data();
    void searchMatchesCodeNameOrMnemonicInAnyCase();
    void treeNarrowsByCategoryPrefix();
    void callersTextSearchesAtOnce();
    void emptyCatalogueChoosesNothing();
    void outputsOfEachPicker();
    void keysFocusMoveChooseAndCancel();
    void multiSelectNeedsATickAndKeepsTicksAcrossSearches();
    void typedLookupsThroughThePickers();

private:
    // init replaces both before every test function and cleanup destroys them after it. boxes_
    // records message boxes so their count, text and title can be checked.
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<MessageRecorder> boxes_;
};

// QtTest calls init before each test function, so every test starts from a new database filled by
// fillWorkshop. Deleting rows in one test does not reach the next.
void TestPickers::init()
{
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
    fillWorkshop();
}

// Releases the recorder before the database, the reverse of the order init creates them.
void TestPickers::cleanup()
{
    boxes_.reset();
    db_.reset();
}

void TestPickers::captionsColumnsAndFormats_data()
{
    QTest::addColumn<MakePicker>("make");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("searchLabel");
    QTest::addColumn<QString>("treeCaption");
    QTest::addColumn<QString>("listCaption");
    QTest::addColumn<QString>("rootCaption");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("firstRow");   // shown texts of the first row's first columns

    // Only the first six employee columns are checked. 12.5 must show as 12.50 and the sex as the
    // fixed value person inserts.
    QTest::newRow("employees") << MakePicker([] { return new TfrmSelPerson; }) << "选择员工" << "输入编码、姓名"
                               << "部门(F2)" << "员工列表(F3)" << "全部部门"
                               << QStringList{"员工编码", "员工姓名", "部门编码", "部门名称", "计时单价", "性别",
                                              "年龄", "出生日期", "学历", "身份证号", "电话", "地址", "备注"}
                               << QStringList{"001", "张三", "0101", "裁剪组", "12.50", "男"};
    QTest::newRow("products") << MakePicker([] { return new TfrmSelGoods; }) << "选择产品" << "输入编码、名称或简码"
                              << "类别(F2)" << "产品列表(F3)" << "全部类别"
                              << QStringList{"产品编码", "产品名称", "拼音简码", "所属类别", "备注"}
                              << QStringList{"SP01", "衬衫", "CS", "服装"};
    const QStringList gxTitles{"工序编码", "工序名称", "拼音简码", "所属类别", "计量单位", "工序单价", "备注"};
    const QStringList gxRow{"GX01", "裁布", "CB", "裁剪", "件", "0.12345"};
    QTest::newRow("step") << MakePicker([] { return new TfrmSelGx; }) << "选择工序" << "输入编码、名称或简码"
                          << "类别(F2)" << "工序列表(F3)" << "全部类别" << gxTitles << gxRow;
    // The multi-select step picker must show the same titles and first row as the single one. Its
    // extra tick column is skipped through first below.
    QTest::newRow("steps") << MakePicker([] { return new TfrmSelGxMulti; }) << "选择工序" << "输入编码、名称或简码"
                           << "类别(F2)" << "工序列表(F3)" << "全部类别" << gxTitles << gxRow;
}

void TestPickers::captionsColumnsAndFormats()
{
    QFETCH(MakePicker, make);
    QFETCH(QString, title);
    QFETCH(QString, searchLabel);
    QFETCH(QString, treeCaption);
    QFETCH(QString, listCaption);
    QFETCH(QString, rootCaption);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, firstRow);

    // The factory returns a raw new, so unique_ptr takes ownership for the length of the row.
    std::unique_ptr<TfrmPickerBase> picker(make());
    QCOMPARE(picker->windowTitle(), title);
    QCOMPARE(picker->findChild<QLabel*>(QStringLiteral("lblSearch"))->text(), searchLabel);
    QCOMPARE(picker->findChild<QLabel*>(QStringLiteral("lblF1"))->text(), QStringLiteral("(F1获取焦点)"));
    QCOMPARE(picker->findChild<QGroupBox*>(QStringLiteral("grpTree"))->title(), treeCaption);
    QCOMPARE(picker->findChild<QGroupBox*>(QStringLiteral("grpList"))->title(), listCaption);
    QCOMPARE(buttonOf(*picker, "btnOk")->text(), QStringLiteral("选中(Enter)"));
    QVERIFY(buttonOf(*picker, "btnOk")->isDefault());
    QCOMPARE(buttonOf(*picker, "btnCancel")->text(), QStringLiteral("取消(Esc)"));
    QCOMPARE(tvOf(*picker)->topLevelItem(0)->text(0), rootCaption);

    DBGrid* grid = gridOf(*picker);
    QVERIFY(grid->isReadOnly());
    QCOMPARE(grid->view()->selectionBehavior(), QAbstractItemView::SelectRows);
    // With a tick column, column 0 holds the tick, so titles and texts are compared from column 1.
    const int first = grid->hasTickColumn() ? 1 : 0;
    QStringList shownTitles, shownRow;
    for (int c = first; c < grid->columnCount(); ++c) {
        shownTitles << grid->columnTitle(c);
        // Only as many leading columns as firstRow names are read. The later ones, such as age or
        // phone, hold no inserted value.
        if (c - first < firstRow.size())
            shownRow << grid->displayText(0, c);
    }
    QCOMPARE(shownTitles, titles);
    QCOMPARE(shownRow, firstRow);
}

void TestPickers::searchMatchesCodeNameOrMnemonicInAnyCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");

    // The left employee 004 is never offered.
    QTest::newRow("nothing typed") << "" << QStringList{"001", "002", "003"};
    QTest::newRow("code part") << "00" << QStringList{"001", "002", "003"};
    QTest::newRow("whole code") << "003" << QStringList{"003"};
    QTest::newRow("name part") << "张三" << QStringList{"001", "002"};
    QTest::newRow("mnemonic lower case") << "zsf" << QStringList{"002"};
    QTest::newRow("mnemonic mixed case") << "Zs" << QStringList{"001", "002"};
    // Surrounding blanks are trimmed, leaving "ls", which matches only 003's mnemonic LS.
    QTest::newRow("blanks around") << "  ls " << QStringList{"003"};
    QTest::newRow("no match") << "xyz" << QStringList{};
    // "%" lists nothing, so the text is not treated as a LIKE wildcard.
    QTest::newRow("like characters are plain") << "%" << QStringList{};
}

void TestPickers::searchMatchesCodeNameOrMnemonicInAnyCase()
{
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    TfrmSelPerson picker;
    // Recorded before searching to confirm that narrowing the list leaves the column set
    // unchanged.
    const int columns = gridOf(picker)->columnCount();
    edtOf(picker)->setText(text);
    QCOMPARE(listed(picker, QStringLiteral("psno")), codes);
    // The current row moves to 0 whenever something matches and becomes -1 when the list is empty.
    QCOMPARE(gridOf(picker)->currentRow(), codes.isEmpty() ? -1 : 0);
    QCOMPARE(gridOf(picker)->columnCount(), columns);
}

void TestPickers::treeNarrowsByCategoryPrefix()
{
    TfrmSelPerson picker;
    QTreeWidget* tv = tvOf(picker);
    // Only departments in use, under the root, expanded.
    QCOMPARE(tv->topLevelItem(0)->childCount(), 2);
    QVERIFY(tv->topLevelItem(0)->isExpanded());

    // Choosing 01 also takes in its sub-department 0101 by code prefix. 0101 alone leaves only
    // 001.
    tv->setCurrentItem(nodeWithCode(tv, QStringLiteral("01")));
    QCOMPARE(listed(picker, QStringLiteral("psno")), QStringList({"001", "002"}));
    tv->setCurrentItem(nodeWithCode(tv, QStringLiteral("0101")));
    QCOMPARE(listed(picker, QStringLiteral("psno")), QStringList({"001"}));
    // The text narrows within the department, and the root lifts the department again.
    tv->setCurrentItem(nodeWithCode(tv, QStringLiteral("01")));
    edtOf(picker)->setText(QStringLiteral("zsf"));
    QCOMPARE(listed(picker, QStringLiteral("psno")), QStringList({"002"}));
    // "ls" matches only 003, which is in department 02, so within 01 nothing is left. Choosing the
    // root afterwards keeps the text and shows 003.
    edtOf(picker)->setText(QStringLiteral("ls"));
    QCOMPARE(listed(picker, QStringLiteral("psno")), QStringList());
    tv->setCurrentItem(tv->topLevelItem(0));
    QCOMPARE(listed(picker, QStringLiteral("psno")), QStringList({"003"}));

    TfrmSelGx steps;
    // Category 02 holds GX02, GX03 and the stopped GX09. Only the first two are listed.
    tvOf(steps)->setCurrentItem(nodeWithCode(tvOf(steps), QStringLiteral("02")));
    QCOMPARE(listed(steps, QStringLiteral("gxno")), QStringList({"GX02", "GX03"}));
}

void TestPickers::callersTextSearchesAtOnce()
{
    TfrmSelGoods picker;
    // The callback runs when the next modal dialog opens. "c" matches the mnemonics CS and CK
    // only, so SP01 and SP02 are listed; Down moves to row 1 and Return chooses SP02.
    OnNextModal([](QWidget* dialog) {
        QCOMPARE(listed(*dialog, QStringLiteral("spno")), QStringList({"SP01", "SP02"}));
        QTest::keyClick(edtOf(*dialog), Qt::Key_Down);
        QTest::keyClick(edtOf(*dialog), Qt::Key_Return);
    });
    // RunPicker opens the picker with the text already searched and returns the chosen row's
    // fields. It returns an empty optional when the dialog is rejected, as the check further on
    // shows.
    const std::optional<QVariantMap> row = RunPicker(picker, QStringLiteral("c"));
    QVERIFY(row);
    QCOMPARE(row->value(QStringLiteral("spno")).toString(), QStringLiteral("SP02"));
}

void TestPickers::emptyCatalogueChoosesNothing()
{
    // With no steps at all, neither the OK button nor Return closes the dialog or records a
    // choice, and SelectedGxno stays empty.
    Query(QStringLiteral("delete from jjgx")).exec();
    TfrmSelGx picker;
    picker.show();
    QCOMPARE(gridOf(picker)->dataSet()->rowCount(), 0);
    buttonOf(picker, "btnOk")->click();
    QTest::keyClick(edtOf(picker), Qt::Key_Return);
    QVERIFY(picker.isVisible());
    QVERIFY(!picker.hasChoice());
    QCOMPARE(picker.SelectedGxno(), QString());

    // Nothing matching the text is the same.
    Query(QStringLiteral("delete from person")).exec();
    TfrmSelPerson persons;
    // Return leaves this dialog open, so the callback rejects it itself to end the modal run;
    // without that the modal run would never end.
    OnNextModal([](QWidget* dialog) {
        QTest::keyClick(edtOf(*dialog), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        static_cast<QDialog*>(dialog)->reject();
    });
    QVERIFY(!RunPicker(persons, QStringLiteral("x")));
    QCOMPARE(persons.SelectedPsno(), QString());
}

void TestPickers::outputsOfEachPicker()
{
    TfrmSelPerson persons;
    // "ZS" lists 001 (ZS) and 002 (ZSF). Double-clicking row 1 accepts without the OK button, and
    // the department name 生产部 comes from code 01.
    edtOf(persons)->setText(QStringLiteral("ZS"));
    gridOf(persons)->setCurrentRow(1);
    emit gridOf(persons)->rowDoubleClicked(1);
    QCOMPARE(persons.result(), int(QDialog::Accepted));
    QCOMPARE(persons.SelectedPsno(), QStringLiteral("002"));
    QCOMPARE(persons.SelectedPsname(), QStringLiteral("张三丰"));
    QCOMPARE(persons.SelectedBmno(), QStringLiteral("01"));
    QCOMPARE(persons.SelectedBmname(), QStringLiteral("生产部"));
    QCOMPARE(persons.SelectedTprice(), 0.0);

    // Without typing, the current row starts at 0, so OK chooses 001 with its price 12.5.
    TfrmSelPerson first;
    buttonOf(first, "btnOk")->click();
    QCOMPARE(first.SelectedPsno(), QStringLiteral("001"));
    QCOMPARE(first.SelectedTprice(), 12.5);

    TfrmSelGoods products;
    edtOf(products)->setText(QStringLiteral("mb"));
    buttonOf(products, "btnOk")->click();
    QCOMPARE(products.SelectedSpno(), QStringLiteral("BL01"));
    QCOMPARE(products.SelectedSpname(), QStringLiteral("棉布"));

    TfrmSelGx steps;
    // The lower-case text still matches the code GX01, since the search ignores case.
    edtOf(steps)->setText(QStringLiteral("gx01"));
    buttonOf(steps, "btnOk")->click();
    QCOMPARE(steps.SelectedGxno(), QStringLiteral("GX01"));
    QCOMPARE(steps.SelectedGxname(), QStringLiteral("裁布"));
    QCOMPARE(steps.SelectedUnit(), QStringLiteral("件"));
    QCOMPARE(steps.SelectedPrice(), 0.12345);
}

void TestPickers::keysFocusMoveChooseAndCancel()
{
    TfrmSelGx picker;
    picker.show();
    QLineEdit* edt = edtOf(picker);
    QTreeWidget* tv = tvOf(picker);
    QWidget* gridView = gridOf(picker)->view();

    // F2, F3 and F1 move focus to the tree, the grid view and the search box, as the labels
    // promise, whichever of them has focus.
    QTest::keyClick(edt, Qt::Key_F2);
    QCOMPARE(picker.focusWidget(), tv);
    QTest::keyClick(tv, Qt::Key_F3);
    QCOMPARE(picker.focusWidget(), gridView);
    QTest::keyClick(gridView, Qt::Key_F1);
    QCOMPARE(picker.focusWidget(), edt);

    // Up and Down from the search box move in the grid, and stop at its ends.
    QTest::keyClick(edt, Qt::Key_Down);
    QTest::keyClick(edt, Qt::Key_Down);
    QTest::keyClick(edt, Qt::Key_Down);
    QCOMPARE(gridOf(picker)->currentRow(), 2);
    QTest::keyClick(edt, Qt::Key_Up);
    QCOMPARE(gridOf(picker)->currentRow(), 1);

    // Enter in the tree chooses the grid's row.
    QTest::keyClick(tv, Qt::Key_Return);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.SelectedGxno(), QStringLiteral("GX02"));

    TfrmSelGx cancelled;
    cancelled.show();
    // Return on the focused Cancel button rejects without a choice. Escape from the search box
    // hides the dialog with the same result.
    QTest::keyClick(buttonOf(cancelled, "btnCancel"), Qt::Key_Return);
    QCOMPARE(cancelled.result(), int(QDialog::Rejected));
    QVERIFY(!cancelled.hasChoice());
    TfrmSelGx escaped;
    escaped.show();
    QTest::keyClick(edtOf(escaped), Qt::Key_Escape);
    QVERIFY(!escaped.isVisible());
    QCOMPARE(escaped.result(), int(QDialog::Rejected));
}

void TestPickers::multiSelectNeedsATickAndKeepsTicksAcrossSearches()
{
    TfrmSelGxMulti picker;
    picker.show();
    DBGrid* grid = gridOf(picker);
    QVERIFY(grid->hasTickColumn());

    // With nothing ticked, Return shows one 提示 message asking to choose a step and keeps the
    // dialog open. The current row alone is not taken as a choice.
    QTest::keyClick(edtOf(picker), Qt::Key_Return);
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("请选择工序"));
    QCOMPARE(boxes_->last().title, QStringLiteral("提示"));
    QVERIFY(picker.isVisible());

    // "cb" leaves GX01 at row 0 and "缝袖" leaves GX03 at row 0, and each is ticked in turn. Under
    // "fb" only GX02 shows, yet the earlier ticks survive and are the ones returned.
    edtOf(picker)->setText(QStringLiteral("cb"));
    grid->setTicked(0, true);
    edtOf(picker)->setText(QStringLiteral("缝袖"));
    grid->setTicked(0, true);
    edtOf(picker)->setText(QStringLiteral("fb"));   // the ticked rows are hidden now
    buttonOf(picker, "btnOk")->click();
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.SelectedGxnos(), QStringList({"GX01", "GX03"}));
}

void TestPickers::typedLookupsThroughThePickers()
{
    // An exact code with Return fills the field as "[code]name" without a dialog. Other columns of
    // the found row, such as bmname and tprice, can be read through value.
    LookupField employee(PersonLookup());
    employee.setText(QStringLiteral("003"));
    QTest::keyClick(&employee, Qt::Key_Return);
    QCOMPARE(employee.text(), QStringLiteral("[003]李四"));
    QCOMPARE(employee.value(QStringLiteral("bmname")).toString(), QStringLiteral("办公室"));
    QCOMPARE(employee.value(QStringLiteral("tprice")).toDouble(), 8.0);

    // A left employee is not found.
    employee.setText(QStringLiteral("004"));
    QTest::keyClick(&employee, Qt::Key_Return);
    QVERIFY(employee.isEmpty());

    // Several: the step picker opens with the text and its choice brings unit and price.
    LookupField step(GxLookup());
    // Registered before the key press so that it is ready when the picker opens. "缝" matches GX02
    // and GX03 (GX09 is stopped); with two matches the step picker opens with the text, and Down
    // then Return picks GX03.
    OnNextModal([](QWidget* dialog) {
        QVERIFY(qobject_cast<TfrmSelGx*>(dialog));
        QCOMPARE(listed(*dialog, QStringLiteral("gxno")), QStringList({"GX02", "GX03"}));
        QTest::keyClick(edtOf(*dialog), Qt::Key_Down);
        QTest::keyClick(edtOf(*dialog), Qt::Key_Return);
    });
    step.setText(QStringLiteral("缝"));
    QTest::keyClick(&step, Qt::Key_Return);
    QCOMPARE(step.code(), QStringLiteral("GX03"));
    QCOMPARE(step.value(QStringLiteral("unit")).toString(), QStringLiteral("件"));
    QCOMPARE(step.value(QStringLiteral("price")).toDouble(), 2.0);

    LookupField product(GoodsLookup());
    // The lower-case code still resolves directly to SP01.
    product.setText(QStringLiteral("sp01"));
    QTest::keyClick(&product, Qt::Key_Return);
    QCOMPARE(product.text(), QStringLiteral("[SP01]衬衫"));
}

int main(int argc, char** argv)
{
    // The application is set up before the test object runs. qExec then runs the slots in
    // declaration order, with init and cleanup around each.
    TApplication app(argc, argv);
    app.setUp();
    TestPickers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pickers.moc"
