// The products form with its routes, the product dialog, the route-line dialog and the route copy:
// what the list shows after each change, stopping and restarting, route lines with their checks
// and rounding, and the copy's refusals.
#include "CategoryFixtures.h"
#include "FormHelpers.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "kit/LookupField.h"
#include "masterdata/Goods.h"
#include "masterdata/GoodsGxCopy.h"
#include "masterdata/InputSl.h"
#include "platform/ClientDataSet.h"
#include "platform/Database.h"
#include "platform/widgets/DBGrid.h"
#include "shell/Application.h"
#include "kit/FormEvents.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

const fixtures::CategoryTable& goodsTypes()
{
    static const fixtures::CategoryTable table = fixtures::categoryTables().value(QStringLiteral("goodstype"));
    return table;
}

void exec(const QString& sql) { Query(sql).exec(); }

QString scalar(const QString& sql)
{
    Query q(sql);
    q.exec();
    return q.next() ? q.value(0).toString() : QStringLiteral("(none)");
}

// Two categories, one with a sub-category; two shirts with a two-step route and a cloth.
void fillWorkshop()
{
    fixtures::putCategory(goodsTypes(), QStringLiteral("01"), QStringLiteral("服装"));
    fixtures::putCategory(goodsTypes(), QStringLiteral("0101"), QStringLiteral("衬衫"));
    fixtures::putCategory(goodsTypes(), QStringLiteral("02"), QStringLiteral("布料"));
    exec(QStringLiteral("insert into goods (spno, spname, hlpcode, typeno) values "
                        "('SP01', '长袖衬衫', 'CXCS', '0101'), ('SP02', '短袖衬衫', 'DXCS', '0101'), "
                        "('BL01', '棉布', 'MB', '02')"));
    exec(QStringLiteral("insert into jjgxtype (typeno, typename, pno, xlevel, tstate) values ('01', '缝制', '', 1, 0)"));
    exec(QStringLiteral("insert into jjgx (gxno, gxname, typeno, price, unit) values "
                        "('GX01', '缝边', '01', 0.5, '件'), ('GX02', '锁扣', '01', 1.25, '件')"));
    exec(QStringLiteral("insert into goods_gx (spno, gxno, sl, price, je, pxh) values "
                        "('SP01', 'GX01', 1, 0.5, 0.5, 1), ('SP01', 'GX02', 2, 1.25, 2.5, 2)"));
}

// An empty code matches every item whose UserRole data is empty or unset, and the last item that
// matches becomes current, so the root is chosen by passing QString().
void selectType(QWidget& form, const QString& code)
{
    auto* tv = child<QTreeWidget>(form, "tv");
    for (QTreeWidgetItemIterator it(tv); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == code)
            tv->setCurrentItem(*it);
}

// The product list is the dataset behind the main grid, so these helpers read what the form
// loaded, not the database.
ClientDataSet* list(QWidget& form) { return child<DBGrid>(form, "grid")->dataSet(); }
// Returns -1 when no row has that code; deleteAsksAndTakesTheRoute relies on this to show that a
// row is gone.
int rowOf(QWidget& form, const QString& spno) { return list(form)->locate(QStringLiteral("spno"), spno); }
QString cell(QWidget& form, const QString& spno, const char* field)
{
    return list(form)->value(rowOf(form, spno), QLatin1String(field)).toString();
}

void pick(QWidget& form, const QString& spno) { child<DBGrid>(form, "grid")->setCurrentRow(rowOf(form, spno)); }

// True only when all four route buttons are enabled, so a false result means at least one of them
// is disabled, not all of them.
bool routeButtonsEnabled(QWidget& form)
{
    for (const char* name : {"btnAddGx", "btnDelGx", "btnMdyGx", "btnAutoPrice"})
        if (!child<QPushButton>(form, name)->isEnabled())
            return false;
    return true;
}

} // namespace

class TestGoodsForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void blankAddNeedsALeafCategory_data();
    void blankAddNeedsALeafCategory();
    void newAndChangedRowsShowWhatWasStored();
    void codeChangeInLetterCaseOfAProductInUse();
    void stopAndRestartReloadTheListThatWasShown();
    void routeShowsOnRequestAndClosesOnMove();
    void routeLineSortNumberRounded_data();
    void routeLineSortNumberRounded();
    void deleteAsksAndTakesTheRoute();
    void routeCopyChecks();

private:
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<MessageRecorder> boxes_;
    std::unique_ptr<TfrmGoods> form_;

    TfrmGoods& openForm();
};

// Each test function gets a fresh database and message recorder with the workshop data already in
// it, so no test sees another test's changes.
void TestGoodsForms::init()
{
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
    fillWorkshop();
}

// The form is destroyed first, while the recorder and the database it was opened against still
// exist.
void TestGoodsForms::cleanup()
{
    form_.reset();
    boxes_.reset();
    db_.reset();
}

// Replaces any form from earlier in the same test. RunFormCreate comes before show so that the
// form's create handler has filled the tree and list before anything is visible.
TfrmGoods& TestGoodsForms::openForm()
{
    form_ = std::make_unique<TfrmGoods>();
    RunFormCreate(form_.get());
    form_->show();
    return *form_;
}

void TestGoodsForms::blankAddNeedsALeafCategory_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("refusal");
    // A null code selects the root. Category 01 has the sub-category 0101, so it is not a leaf
    // either.
    QTest::newRow("root") << QString() << "请选择类别";
    QTest::newRow("with sub-categories") << "01" << "请选择子类别";
}

void TestGoodsForms::blankAddNeedsALeafCategory()
{
    QFETCH(QString, type);
    QFETCH(QString, refusal);
    TfrmGoods& form = openForm();
    selectType(form, type);
    child<QToolButton>(form, "btnAdd")->click();
    // Exactly one box is shown. The refusal is the only message, and no add dialog needs to be
    // driven.
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, refusal);
}

void TestGoodsForms::newAndChangedRowsShowWhatWasStored()
{
    TfrmGoods& form = openForm();
    selectType(form, QStringLiteral("0101"));
    // The add dialog stays open after each save, so one modal handler saves SP03, tries a
    // duplicate and then closes the dialog itself.
    OnNextModal([&](QWidget* dlg) {
        QCOMPARE(dlg->windowTitle(), QStringLiteral("添加产品信息"));
        QCOMPARE(child<LookupField>(*dlg, "edtType")->text(), QStringLiteral("[0101]衬衫"));
        child<QLineEdit>(*dlg, "edtNo")->setText(QStringLiteral("SP03"));
        child<QLineEdit>(*dlg, "edtName")->setText(QStringLiteral("马甲"));
        child<QLineEdit>(*dlg, "edtSpmodal")->setText(QStringLiteral("MJ-1"));
        child<QPushButton>(*dlg, "btnSave")->click();
        // Category and model stay for the next product.
        QCOMPARE(child<QLineEdit>(*dlg, "edtNo")->text(), QString());
        QCOMPARE(child<QLineEdit>(*dlg, "edtSpmodal")->text(), QStringLiteral("MJ-1"));
        // Differs from the seeded SP01 only in letter case and is still refused as already
        // existing.
        child<QLineEdit>(*dlg, "edtNo")->setText(QStringLiteral("sp01"));
        child<QLineEdit>(*dlg, "edtName")->setText(QStringLiteral("重复"));
        child<QPushButton>(*dlg, "btnSave")->click();
        child<QPushButton>(*dlg, "btnClose")->click();
    });
    child<QToolButton>(form, "btnAdd")->click();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("产品编码已存在，不能重复"));
    // Three seeded products plus SP03. The duplicate added nothing.
    QCOMPARE(scalar("select count(*) from goods"), QStringLiteral("4"));
    QCOMPARE(cell(form, "SP03", "state_desc"), QStringLiteral("正常"));
    // A product with no route lines shows a step count of 0.
    QCOMPARE(cell(form, "SP03", "gxsl"), QStringLiteral("0"));
    QCOMPARE(cell(form, "SP03", "typename"), QStringLiteral("衬衫"));

    // Moved to another category: the row names the new one.
    pick(form, QStringLiteral("SP02"));
    OnNextModal([&](QWidget* dlg) {
        child<LookupField>(*dlg, "edtType")->setValue(QStringLiteral("02"), QStringLiteral("布料"));
        child<QPushButton>(*dlg, "btnSave")->click();
    });
    // btnMdy opens on the row chosen with pick, which is SP02.
    child<QToolButton>(form, "btnMdy")->click();
    QCOMPARE(scalar("select typeno from goods where spno = 'SP02'"), QStringLiteral("02"));
    QCOMPARE(cell(form, "SP02", "typename"), QStringLiteral("布料"));

    // No category code, only text: refused before anything is written.
    OnNextModal([&](QWidget* dlg) {
        // Clearing the lookup drops its code. Setting the text afterwards leaves the code empty,
        // and that empty code is what the dialog refuses.
        child<LookupField>(*dlg, "edtType")->clear();
        child<LookupField>(*dlg, "edtType")->setText(QStringLiteral("布料"));
        child<QPushButton>(*dlg, "btnSave")->click();
        child<QPushButton>(*dlg, "btnClose")->click();
    });
    child<QToolButton>(form, "btnMdy")->click();
    QCOMPARE(boxes_->last().text, QStringLiteral("类别不能为空"));
}

void TestGoodsForms::codeChangeInLetterCaseOfAProductInUse()
{
    TfrmGoods& form = openForm();
    selectType(form, QStringLiteral("0101"));
    pick(form, QStringLiteral("SP02"));
    OnNextModal([&](QWidget* dlg) {
        child<QLineEdit>(*dlg, "edtNo")->setText(QStringLiteral("sp02"));
        child<QPushButton>(*dlg, "btnSave")->click();
    });
    child<QToolButton>(form, "btnMdy")->click();
    QCOMPARE(boxes_->count(), 0);
    // The expression form of the condition is expected to find no row for the upper-case code, so
    // only the lower-case sp02 is stored after the rename.
    QCOMPARE(scalar("select spno from goods where spno || '' = 'SP02'"), QStringLiteral("(none)"));
    QCOMPARE(cell(form, "sp02", "spname"), QStringLiteral("短袖衬衫"));

    // A document line that refers to SP01 makes the product count as in use, so its code may no
    // longer change, even in letter case.
    exec(QStringLiteral("insert into djdata (pid, spno) values (1, 'SP01')"));
    pick(form, QStringLiteral("SP01"));
    QString codeAfter;
    OnNextModal([&](QWidget* dlg) {
        child<QLineEdit>(*dlg, "edtNo")->setText(QStringLiteral("sp01"));
        child<QPushButton>(*dlg, "btnSave")->click();
        codeAfter = child<QLineEdit>(*dlg, "edtNo")->text();
        child<QPushButton>(*dlg, "btnClose")->click();
    });
    child<QToolButton>(form, "btnMdy")->click();
    QCOMPARE(boxes_->last().text, QStringLiteral("正在使用，不允许修改编码！"));
    // After the refusal the dialog puts the stored code back into the code field.
    QCOMPARE(codeAfter, QStringLiteral("SP01"));
    QCOMPARE(scalar("select spno from goods where spno || '' = 'SP01'"), QStringLiteral("SP01"));
}

void TestGoodsForms::stopAndRestartReloadTheListThatWasShown()
{
    TfrmGoods& form = openForm();
    auto* grid = child<DBGrid>(form, "grid");
    auto* btnStop = child<QToolButton>(form, "btnStop");
    // The list came from a keyword: it stays that list after the change.
    child<QLineEdit>(form, "edt")->setText(QStringLiteral("衬衫"));
    QCOMPARE(list(form)->rowCount(), 2);
    pick(form, QStringLiteral("SP02"));
    QCOMPARE(btnStop->text(), QStringLiteral("停用"));
    btnStop->click();
    // Stopping keeps the keyword list and the current row, and it marks the stopped row in red.
    QCOMPARE(list(form)->rowCount(), 2);
    QCOMPARE(grid->currentRow(), rowOf(form, "SP02"));
    QVERIFY(grid->isRowRed(rowOf(form, "SP02")));
    QCOMPARE(cell(form, "SP02", "state_desc"), QStringLiteral("停用"));
    QCOMPARE(btnStop->text(), QStringLiteral("启用"));
    btnStop->click();
    QVERIFY(!grid->isRowRed(rowOf(form, "SP02")));
    QCOMPARE(btnStop->text(), QStringLiteral("停用"));
    // Restarting stores state 0. The coalesce also turns a null state into 0.
    QCOMPARE(scalar("select coalesce(state, 0) from goods where spno = 'SP02'"), QStringLiteral("0"));

    // Emptying the keyword empties the list; "刷新" goes back to the category.
    child<QLineEdit>(form, "edt")->clear();
    QCOMPARE(list(form)->rowCount(), 0);
    selectType(form, QStringLiteral("02"));
    // Category 02 holds only the cloth BL01.
    QCOMPARE(list(form)->rowCount(), 1);
}

void TestGoodsForms::routeShowsOnRequestAndClosesOnMove()
{
    TfrmGoods& form = openForm();
    selectType(form, QStringLiteral("0101"));
    pick(form, QStringLiteral("SP01"));
    auto* route = child<DBGrid>(form, "gridGx");
    // The route grid stays closed until it is requested, even when a product is current.
    QVERIFY(!route->isOpen());
    QVERIFY(!routeButtonsEnabled(form));
    QCOMPARE(child<QLabel>(form, "lblDetail")->text(), QStringLiteral("当前产品：--"));

    // Pressing Space in the product grid is the request that opens the route of the current
    // product.
    QTest::keyClick(child<DBGrid>(form, "grid")->view(), Qt::Key_Space);
    QVERIFY(route->isOpen());
    QCOMPARE(route->dataSet()->rowCount(), 2);
    QVERIFY(routeButtonsEnabled(form));
    QCOMPARE(child<QLabel>(form, "lblDetail")->text(), QStringLiteral("当前产品：[SP01]长袖衬衫"));
    const int je = route->columnOf(QStringLiteral("je"));
    // The footer sums the je column of SP01's two lines: 0.5 + 2.5 = 3.00.
    QCOMPARE(route->footerText(je), QStringLiteral("3.00"));
    // Prices are shown with five decimals, so 0.5 appears as 0.50000.
    QCOMPARE(route->displayText(0, route->columnOf(QStringLiteral("price"))), QStringLiteral("0.50000"));

    pick(form, QStringLiteral("SP02"));
    // Moving to another product closes the route again and disables the buttons.
    QVERIFY(!route->isOpen());
    QVERIFY(!routeButtonsEnabled(form));
    QCOMPARE(child<QLabel>(form, "lblDetail")->text(), QStringLiteral("当前产品：--"));
}

void TestGoodsForms::routeLineSortNumberRounded_data()
{
    QTest::addColumn<QString>("sl");
    QTest::addColumn<QString>("xh");
    QTest::addColumn<QString>("message");
    // Each row gives the quantity and sort number typed for GX02, then the expected stored values.
    // je is sl × price rounded to two decimals and pxh is the sort number rounded to a whole
    // number.
    QTest::addColumn<QString>("stored");   // sl|price|je|pxh of GX02 as stored
    QTest::newRow("2.6 rounds up") << "3" << "2.6" << "" << "3|1.25|3.75|3";
    // 1.5 × 1.25 = 1.875, stored as 1.88, and 2.5 rounds to 3. Both values round half away from
    // zero.
    QTest::newRow("half away from zero") << "1.5" << "2.5" << "" << "1.5|1.25|1.88|3";
    // An empty sort number is stored as 0.
    QTest::newRow("empty sort number") << "1" << "" << "" << "1|1.25|1.25|0";
}

void TestGoodsForms::routeLineSortNumberRounded()
{
    QFETCH(QString, sl);
    QFETCH(QString, xh);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    TfrmGoods& form = openForm();
    selectType(form, QStringLiteral("0101"));
    pick(form, QStringLiteral("SP01"));
    // Opens the route directly instead of by key, so the route grid is open before a line is
    // chosen.
    form.ShowRoute();
    auto* route = child<DBGrid>(form, "gridGx");
    route->setCurrentRow(route->dataSet()->locate(QStringLiteral("gxno"), QStringLiteral("GX02")));
    OnNextModal([&](QWidget* dlg) {
        QCOMPARE(dlg->windowTitle(), QStringLiteral("请输入数量"));
        // The quantity dialog opens on GX02's stored quantity of 2.
        QCOMPARE(child<QLineEdit>(*dlg, "edtSl")->text(), QStringLiteral("2"));
        child<QLineEdit>(*dlg, "edtSl")->setText(sl);
        child<QLineEdit>(*dlg, "edtXh")->setText(xh);
        child<QPushButton>(*dlg, "btnOk")->click();
    });
    child<QPushButton>(form, "btnMdyGx")->click();
    QCOMPARE(boxes_->count(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(boxes_->last().text, message);
    // RowText joins the selected columns of the row with the given separator, in the same order as
    // the stored column of the data table.
    QCOMPARE(RowText(QStringLiteral("select sl, price, je, pxh from goods_gx where gxno = 'GX02'"), QStringLiteral("|")),
             stored);
    // The route is shown again on the same line.
    QCOMPARE(route->dataSet()->value(route->currentRow(), QStringLiteral("gxno")).toString(), QStringLiteral("GX02"));
}

void TestGoodsForms::deleteAsksAndTakesTheRoute()
{
    TfrmGoods& form = openForm();
    selectType(form, QStringLiteral("0101"));
    pick(form, QStringLiteral("SP01"));
    child<QToolButton>(form, "btnDel")->click();
    // Deleting a product that has route lines asks first. The recorder's answer lets the deletion
    // go ahead, which removes both the product and its route lines.
    QCOMPARE(boxes_->last().text, QStringLiteral("产品包含工序将一并删除，确认吗？"));
    QCOMPARE(scalar("select count(*) from goods_gx where spno = 'SP01'"), QStringLiteral("0"));
    QCOMPARE(rowOf(form, "SP01"), -1);

    // Once a document line refers to SP02, deletion is refused and the row stays in the list.
    exec(QStringLiteral("insert into djdata (pid, spno) values (1, 'SP02')"));
    pick(form, QStringLiteral("SP02"));
    child<QToolButton>(form, "btnDel")->click();
    QCOMPARE(boxes_->last().text, QStringLiteral("产品正在使用，不能删除"));
    QVERIFY(rowOf(form, "SP02") >= 0);
}

void TestGoodsForms::routeCopyChecks()
{
    struct Case {
        QString from, to, message;
    };
    // The cases run in order against one database, so the fourth case depends on the third case
    // having copied SP01's two lines to SP02.
    const QList<Case> cases{
        {QString(), QStringLiteral("SP02"), QStringLiteral("产品不能为空")},
        {QStringLiteral("SP01"), QStringLiteral("sp01"), QStringLiteral("产品不能相同")},
        {QStringLiteral("SP01"), QStringLiteral("SP02"), QStringLiteral("操作成功")},
        // The target has lines now: the service refuses, nothing more is written.
        {QStringLiteral("SP01"), QStringLiteral("SP02"), QStringLiteral("出现错误(目标产品已包含工序，不能操作)")},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case, so values set for one case do not carry over to the next.
        TfrmGoodsGxCopy dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("请选择产品"));
        // For the first case the source is left unset, which produces the empty-product refusal.
        if (!c.from.isEmpty())
            child<LookupField>(dialog, "edtSp")->setValue(c.from, QStringLiteral("甲"));
        // The second value given to setValue is only the shown name; the checks in the cases go by
        // the code.
        child<LookupField>(dialog, "edtSp2")->setValue(c.to, QStringLiteral("乙"));
        // Clearing the recorder before the click makes last() this case's message.
        boxes_->clear();
        dialog.btnOkClick();
        QCOMPARE(boxes_->last().text, c.message);
    }
    // SP02 holds exactly the two lines from the successful copy. The refused second copy wrote
    // nothing.
    QCOMPARE(scalar("select count(*) from goods_gx where spno = 'SP02'"), QStringLiteral("2"));
}

int main(int argc, char** argv)
{
    // setUp runs before qExec, so the application is fully prepared before any test function runs.
    TApplication app(argc, argv);
    app.setUp();
    TestGoodsForms test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_goodsforms.moc"
