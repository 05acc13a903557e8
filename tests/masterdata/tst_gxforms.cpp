// The process-step form: the step list by category, the step dialog, stopping steps, and the
// workers who share a step with their factors and fixed prices.
#include "FormHelpers.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "kit/CodeTree.h"
#include "kit/LookupField.h"
#include "kit/PickerBase.h"
#include "masterdata/Gx.h"
#include "masterdata/MasterdataForms.h"
#include "platform/AppError.h"
#include "platform/ClientDataSet.h"
#include "platform/Database.h"
#include "platform/widgets/DBGrid.h"
#include "services/GxPs.h"
#include "kit/FormEvents.h"
#include "kit/FormRegistry.h"

#include <QGroupBox>
#include <QSqlRecord>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Binds the values in order to the placeholders :v0, :v1 and so on. The SQL must use exactly those
// names.
void exec(const QString& sql, const QVariantList& values = {})
{
    Query q(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral(":v%1").arg(i), values[i]);
    q.exec();
}

// Joins the cells of each row with '|' and the rows with ';'. A null cell becomes an empty string,
// so null and '' look the same in the result.
QString stored(const QString& sql)
{
    Query q(sql);
    q.exec();
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.raw().record().count(); ++c)
            cells << (q.value(c).isNull() ? QString() : q.value(c).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

// psno and state are passed through coalesce, so a step seeded with a null state, such as X02,
// reads as state 0.
QString storedSteps() { return stored(QStringLiteral("select gxno, gxname, hlpcode, typeno, price, unit, coalesce(psno, ''), mm, coalesce(state, 0) from jjgx order by gxno")); }
QString storedWorkers() { return stored(QStringLiteral("select gxno, psno, xs, xje from jjgx_ps order by gxno, psno")); }

// Categories 01 车缝 (with 0101 前片 and 0102 后片) and 02 包装; steps X01 (default worker P01)
// and X02 in 0101, X03 stopped in 0102, Y01 in 02; employees P01 and P02 of department 01.
void seed()
{
    // The parent code is the code minus its last two characters, and the level is the code length
    // divided by two. For example, 0101 gives parent 01 at level 2, and 01 gives an empty parent
    // at level 1.
    for (const auto& [code, name] : {std::pair{"01", "车缝"}, {"0101", "前片"}, {"0102", "后片"}, {"02", "包装"}})
        exec(QStringLiteral("insert into jjgxtype values (:v0, :v1, :v2, :v3, 0)"),
             {QString::fromLatin1(code), QString::fromUtf8(name), QString::fromLatin1(code).left(strlen(code) - 2),
              int(strlen(code) / 2)});
    exec(QStringLiteral("insert into depart values ('01', '一车间', '', 1, 0)"));
    exec(QStringLiteral("insert into person (psno, psname, hlpcode, bmno, job, state) values "
                        "('P01', '张三', 'ZS', '01', '车工', 0), ('P02', '李四', 'LS', '01', '组长', 0)"));
    exec(QStringLiteral("insert into jjgx (gxno, gxname, hlpcode, typeno, price, unit, psno, mm, state) values "
                        "('X01', '锁边', 'SB', '0101', 0.12345, '件', 'P01', '', 0),"
                        "('X02', '上领', 'SL', '0101', 0.5, '件', null, '', null),"
                        "('X03', '钉扣', 'DK', '0102', 0.2, '粒', null, '', 1),"
                        "('Y01', '装箱', 'ZX', '02', 1, '箱', null, '', 0)"));
}

// A missing widget aborts the whole run with qFatal instead of failing only the current check,
// because callers use the pointer it returns straight away.
template <typename W>
W* part(QObject* form, const char* name)
{
    W* w = form->findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

void click(QObject* form, const char* button) { part<QAbstractButton>(form, button)->click(); }
DBGrid* steps(QObject* form) { return part<DBGrid>(form, "grid"); }
DBGrid* workers(QObject* form) { return part<DBGrid>(form, "gridGx"); }

// The form comes from the form registry, so initTestCase must have registered the masterdata forms
// first. A null or wrongly typed result aborts the run.
std::unique_ptr<TfrmGx> openGx()
{
    std::unique_ptr<TfrmGx> form(qobject_cast<TfrmGx*>(CreateRegisteredForm(QStringLiteral("TfrmGx"), nullptr)));
    if (!form)
        qFatal("TfrmGx not registered");
    RunFormCreate(form.get());
    form->resize(1000, 640);
    form->show();
    return form;
}

void selectCategory(QWidget* form, const QString& code)
{
    auto* tv = part<QTreeWidget>(form, "tv");
    // An empty code goes to the root node, which is how the all-categories case is selected.
    QTreeWidgetItem* node = TreeNodeAt(tv, FindTreeNodeByCode(tv, code));
    QVERIFY2(node, qPrintable(code));
    tv->setCurrentItem(node);
}

void selectStep(QWidget* form, const QString& gxno)
{
    const int row = steps(form)->dataSet()->locate(QStringLiteral("gxno"), gxno);
    QVERIFY2(row >= 0, qPrintable(gxno));
    steps(form)->setCurrentRow(row);
}

// Returns display text, so values come out formatted, for example prices with five decimals. A
// closed grid gives an empty list.
QStringList column(DBGrid* g, const QString& field)
{
    QStringList values;
    const int c = g->columnOf(field);
    for (int r = 0; g->isOpen() && r < g->dataSet()->rowCount(); ++r)
        values << g->displayText(r, c);
    return values;
}

void setText(QWidget* dialog, const char* edit, const QString& text)
{
    auto* e = part<QLineEdit>(dialog, edit);
    e->setText(text);
}

// Runs the step dialog the action opens: fill does its work on it, then the dialog is closed.
void withStepDialog(const std::function<void()>& open, const std::function<void(QWidget*)>& fill)
{
    // ran proves that the action really opened a modal dialog. Without it, a fill that never ran
    // would pass unnoticed.
    bool ran = false;
    OnNextModal([&](QWidget* dialog) {
        ran = true;
        fill(dialog);
        // Add dialogs stay open after a save, so they are closed here. A dialog that fill has
        // already closed is left alone.
        if (dialog->isVisible())
            click(dialog, "btnClose");
    });
    open();
    QVERIFY(ran);
}

// Chooses the employee psno in the employee picker that the action opens.
void pickPerson(const std::function<void()>& open, const QString& psno)
{
    OnNextModal([psno](QWidget* dialog) {
        auto* picker = qobject_cast<TfrmPickerBase*>(dialog);
        QVERIFY(picker);
        // The search text narrows the picker to the employee code, and OK takes the match.
        picker->setSearchText(psno);
        picker->btnOkClick();
    });
    open();
}

} // namespace

class TestGxForms : public QObject {
    Q_OBJECT
private slots:
    // Registration must come before any openGx, and initTestCase runs once before all the test
    // functions.
    void initTestCase() { RegisterMasterdataForms(); }
    void init();
    void cleanup();

    void opensOnTheFirstCategory();
    void movingInTheListFollowsTheStep();
    void blankAddNeedsALeafCategory_data();
    void blankAddNeedsALeafCategory();
    void addingStepsOneAfterAnother();
    void dialogRefusals_data();
    void dialogRefusals();
    void changeMirrorsTheStoredWorker();
    void copyAddStartsFromTheCurrentStep();
    void deleteRefusesAStepInUse();
    void stopAndStartReturnToTheStep();
    void workersOfAStep();
    void workerFactorsAndPrices();
    void importWithoutItsPageDoesNothing();

private:
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<MessageRecorder> boxes_;
};

void TestGxForms::init()
{
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
    seed();
}

void TestGxForms::cleanup()
{
    boxes_.reset();
    db_.reset();
}

void TestGxForms::opensOnTheFirstCategory()
{
    auto form = openGx();
    QWidget* f = form.get();
    QCOMPARE(form->windowTitle(), QStringLiteral("工序信息"));
    QStringList captions;
    for (const char* name : {"btnRefresh", "btnAdd", "btnAdd2", "btnMdy", "btnDel", "btnStop", "btnImport", "btnExport"})
        captions << part<QToolButton>(f, name)->text();
    QCOMPARE(captions, (QStringList{"刷新", "空白添加", "复制添加", "修改", "删除", "停用", "导入", "导出"}));
    QStringList workerButtons;
    for (const char* name : {"btnAddPs", "btnDelPs", "btnMdyPs", "btnRef2"})
        workerButtons << part<QPushButton>(f, name)->text();
    QCOMPARE(workerButtons, (QStringList{"添加", "删除", "修改", "刷新"}));
    QStringList groups;
    for (const QGroupBox* g : f->findChildren<QGroupBox*>())
        groups << g->title();
    QVERIFY(groups.contains(QStringLiteral("类别")));
    QVERIFY(groups.contains(QStringLiteral("工序列表(双击按空格键显示对应工序)")));
    QVERIFY(groups.contains(QStringLiteral("多人分配")));

    auto* tv = part<QTreeWidget>(f, "tv");
    QCOMPARE(tv->topLevelItem(0)->text(0), QStringLiteral("全部类别"));
    QVERIFY(tv->topLevelItem(0)->isExpanded());
    // The form opens on the first category, 01, rather than on the root.
    QCOMPARE(tv->currentItem()->data(0, kCodeRole).toString(), QStringLiteral("01"));

    // The category and every one below it.
    DBGrid* g = steps(f);
    // Category 01 shows its own steps and those of its sub-categories, 0101 and 0102, but not Y01
    // in 02.
    QCOMPARE(column(g, QStringLiteral("gxno")), (QStringList{"X01", "X02", "X03"}));
    QStringList titles;
    for (int c = 0; c < g->columnCount(); ++c)
        titles << g->columnTitle(c);
    QCOMPARE(titles, (QStringList{"工序编码", "工序名称", "拼音简码", "类别编码", "类别名称", "计量单位", "工序单价",
                                  "默认员工", "状态", "备注"}));
    QCOMPARE(column(g, QStringLiteral("price")), (QStringList{"0.12345", "0.50000", "0.20000"}));
    QCOMPARE(column(g, QStringLiteral("psname")), (QStringList{"张三", "", ""}));
    QCOMPARE(column(g, QStringLiteral("state_desc")), (QStringList{"正常", "正常", "停用"}));
    QCOMPARE(column(g, QStringLiteral("typename")), (QStringList{"前片", "前片", "后片"}));
    QVERIFY(!g->isRowRed(0));
    // Only X03 is shown in red, because it is the only step with state 1.
    QVERIFY(g->isRowRed(2));

    QStringList workerTitles;
    for (int c = 0; c < workers(f)->columnCount(); ++c)
        workerTitles << workers(f)->columnTitle(c);
    QCOMPARE(workerTitles, (QStringList{"员工编码", "员工姓名", "所属部门", "职务", "分配系数", "固定单价"}));

    selectCategory(f, QString());
    // The root shows the steps of every category.
    QCOMPARE(column(g, QStringLiteral("gxno")), (QStringList{"X01", "X02", "X03", "Y01"}));
    QCOMPARE(boxes_->count(), 0);
}

void TestGxForms::movingInTheListFollowsTheStep()
{
    auto form = openGx();
    QWidget* f = form.get();
    auto* label = part<QLabel>(f, "lblDetail");
    // The workers of the current step are there at once.
    QCOMPARE(label->text(), QStringLiteral("当前工序：[X01]锁边"));
    QVERIFY(workers(f)->isOpen());
    // The workers of the first step are loaded as soon as the form opens, with no request needed.
    // X01 has none yet.
    QCOMPARE(workers(f)->dataSet()->rowCount(), 0);
    for (const char* name : {"btnAddPs", "btnDelPs", "btnMdyPs"})
        QVERIFY(part<QPushButton>(f, name)->isEnabled());
    QVERIFY(part<QPushButton>(f, "btnRef2")->isEnabled());

    // Space reads them again.
    exec(QStringLiteral("insert into jjgx_ps (gxno, psno) values ('X01', 'P02')"));
    QTest::keyClick(steps(f)->view(), Qt::Key_Space);
    QCOMPARE(label->text(), QStringLiteral("当前工序：[X01]锁边"));
    QCOMPARE(column(workers(f), QStringLiteral("psname")), QStringList{"李四"});

    // Another step shows its own; the stop button names what it would do to the step.
    selectStep(f, QStringLiteral("X03"));
    QCOMPARE(label->text(), QStringLiteral("当前工序：[X03]钉扣"));
    QCOMPARE(workers(f)->dataSet()->rowCount(), 0);
    // X03 is stopped, so the button offers to start it. X02's null state counts as normal, so for
    // X02 the button offers to stop it.
    QCOMPARE(part<QToolButton>(f, "btnStop")->text(), QStringLiteral("启用"));
    selectStep(f, QStringLiteral("X02"));
    QCOMPARE(part<QToolButton>(f, "btnStop")->text(), QStringLiteral("停用"));

    // A double click shows them too; an empty list closes them.
    emit steps(f)->rowDoubleClicked(steps(f)->currentRow());
    QCOMPARE(label->text(), QStringLiteral("当前工序：[X02]上领"));
    QVERIFY(workers(f)->isOpen());
    selectCategory(f, QStringLiteral("0102"));
    selectCategory(f, QStringLiteral("01"));
    // After every step is deleted and the list is refreshed, no step is current, so the label
    // shows -- and adding workers is disabled.
    exec(QStringLiteral("delete from jjgx"));
    click(f, "btnRefresh");
    QCOMPARE(label->text(), QStringLiteral("当前工序：--"));
    QVERIFY(!part<QPushButton>(f, "btnAddPs")->isEnabled());
}

void TestGxForms::blankAddNeedsALeafCategory_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("message");
    QTest::newRow("all categories") << "" << "请选择类别";
    QTest::newRow("category with sub-categories") << "01" << "请选择子类别";
}

void TestGxForms::blankAddNeedsALeafCategory()
{
    QFETCH(QString, category);
    QFETCH(QString, message);
    auto form = openGx();
    selectCategory(form.get(), category);
    click(form.get(), "btnAdd");
    // texts lists every recorded message, so this checks that exactly one refusal was shown.
    QCOMPARE(texts(*boxes_), QStringList{message});
    QCOMPARE(boxes_->last().title, QStringLiteral("提示"));
}

void TestGxForms::addingStepsOneAfterAnother()
{
    auto form = openGx();
    QWidget* f = form.get();
    selectCategory(f, QStringLiteral("0102"));
    const QString before = storedSteps();
    // 0102 is a leaf, so the blank add opens the dialog already set to that category.
    withStepDialog([&] { click(f, "btnAdd"); }, [&](QWidget* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("添加工序信息"));
        QCOMPARE(part<QLineEdit>(d, "edtType")->text(), QStringLiteral("[0102]后片"));
        setText(d, "edtNo", QStringLiteral("X04"));
        // The mnemonic follows the name as it is typed.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("锁边"));
        QApplication::sendEvent(part<QLineEdit>(d, "edtName"), &typed);
        QCOMPARE(part<QLineEdit>(d, "edtHlpcode")->text(), QStringLiteral("SB"));
        setText(d, "edtUnit", QStringLiteral("件"));
        setText(d, "edtPrice", QStringLiteral("1.23456"));
        // The quote and the SQL wildcards in the remark must be stored exactly as typed.
        setText(d, "edtMm", QStringLiteral("备注'%_"));
        pickPerson([&] { part<LookupField>(d, "edtPs")->openPicker(); }, QStringLiteral("P02"));
        QCOMPARE(part<QLineEdit>(d, "edtPs")->text(), QStringLiteral("[P02]李四"));
        click(d, "btnSave");
        // Ready for the next step of the same category.
        QVERIFY(d->isVisible());
        // After a save the price field resets to 0 and the category is kept, so the next step can
        // be typed at once.
        QCOMPARE(part<QLineEdit>(d, "edtPrice")->text(), QStringLiteral("0"));
        QCOMPARE(part<QLineEdit>(d, "edtType")->text(), QStringLiteral("[0102]后片"));
        for (const char* name : {"edtNo", "edtName", "edtHlpcode", "edtUnit", "edtPs", "edtMm"})
            QVERIFY2(part<QLineEdit>(d, name)->text().isEmpty(), name);
        QCOMPARE(d->focusWidget(), part<QLineEdit>(d, "edtNo"));

        // An empty price counts as 0.
        setText(d, "edtNo", QStringLiteral("X05"));
        setText(d, "edtName", QStringLiteral("打枣"));
        // X05 gets its name through setText, so no mnemonic is filled and its hlpcode is stored
        // empty.
        setText(d, "edtPrice", QString());
        click(d, "btnSave");
    });
    QCOMPARE(texts(*boxes_), QStringList{});
    // The two new steps sort between X03 and Y01 by gxno, so the expected result splices them into
    // the earlier dump just before ;Y01.
    QCOMPARE(storedSteps(), before.left(before.indexOf(QStringLiteral(";Y01")))
                                + QStringLiteral(";X04|锁边|SB|0102|1.23456|件|P02|备注'%_|0;X05|打枣||0102|0||||0")
                                + before.mid(before.indexOf(QStringLiteral(";Y01"))));
    DBGrid* g = steps(f);
    // The list shows only category 0102: the stopped X03 and the two new steps.
    QCOMPARE(column(g, QStringLiteral("gxno")), (QStringList{"X03", "X04", "X05"}));
    QCOMPARE(column(g, QStringLiteral("psname")), (QStringList{"", "李四", ""}));
    QCOMPARE(column(g, QStringLiteral("state_desc")), (QStringList{"停用", "正常", "正常"}));
    QCOMPARE(column(g, QStringLiteral("typename")), (QStringList{"后片", "后片", "后片"}));
}

void TestGxForms::dialogRefusals_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("codeAfter");
    // Entries any record refuses are in the table of entry rules; these are the code changes.
    QTest::newRow("renamed to a code taken") << false << "y01" << "锁边" << "工序编码已存在，不能重复" << "y01";
    QTest::newRow("renaming a step in use") << false << "X09" << "锁边" << "正在使用，不允许修改编码！" << "X01";
}

void TestGxForms::dialogRefusals()
{
    QFETCH(bool, adding);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, codeAfter);
    // A route line that names X01 makes the step count as in use.
    exec(QStringLiteral("insert into goods_gx (spno, gxno) values ('G01', 'X01')"));
    auto form = openGx();
    QWidget* f = form.get();
    selectCategory(f, QStringLiteral("0101"));
    const QString before = storedSteps();
    // Both rows modify the current step, X01, the first step of 0101.
    withStepDialog([&] { click(f, adding ? "btnAdd" : "btnMdy"); }, [&](QWidget* d) {
        setText(d, "edtNo", code);
        setText(d, "edtName", name);
        click(d, "btnSave");
        // A refused save keeps the dialog open for correction.
        QVERIFY(d->isVisible());
        // A code that is already taken stays as typed. A rename of a step that is in use is reset
        // to the stored code.
        QCOMPARE(part<QLineEdit>(d, "edtNo")->text(), codeAfter);
    });
    QCOMPARE(texts(*boxes_), QStringList{message});
    QCOMPARE(boxes_->last().title, QStringLiteral("提示"));
    // Neither refusal writes anything.
    QCOMPARE(storedSteps(), before);
}

void TestGxForms::changeMirrorsTheStoredWorker()
{
    auto form = openGx();
    QWidget* f = form.get();
    // With no category chosen after opening, the modify dialog opens on X01, the current step of
    // category 01.
    withStepDialog([&] { click(f, "btnMdy"); }, [&](QWidget* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("修改工序信息"));
        QCOMPARE(part<QLineEdit>(d, "edtNo")->text(), QStringLiteral("X01"));
        QCOMPARE(part<QLineEdit>(d, "edtPrice")->text(), QStringLiteral("0.12345"));
        // The category takes no key; the default worker goes with Backspace.
        auto* type = part<LookupField>(d, "edtType");
        QTest::keyClick(type, Qt::Key_Backspace);
        QTest::keyClick(type, Qt::Key_Delete);
        QCOMPARE(type->code(), QStringLiteral("0101"));
        auto* worker = part<LookupField>(d, "edtPs");
        QCOMPARE(worker->text(), QStringLiteral("[P01]张三"));
        QTest::keyClick(worker, Qt::Key_Backspace);
        QVERIFY(worker->code().isEmpty());
        // A step not in use may take a new code, also one differing only in letter case.
        setText(d, "edtNo", QStringLiteral("x01"));
        click(d, "btnSave");
        // Unlike the add dialog, the modify dialog closes after a successful save.
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(texts(*boxes_), QStringList{});
    // The cleared default worker is stored as null or empty; storedSteps shows both as an empty
    // psno.
    QVERIFY(storedSteps().contains(QStringLiteral("x01|锁边|SB|0101|0.12345|件||")));
    DBGrid* g = steps(f);
    QCOMPARE(column(g, QStringLiteral("gxno")).first(), QStringLiteral("x01"));
    QCOMPARE(column(g, QStringLiteral("psname")).first(), QString());
    QCOMPARE(g->dataSet()->value(0, QStringLiteral("psno")).toString(), QString());
}

void TestGxForms::copyAddStartsFromTheCurrentStep()
{
    auto form = openGx();
    QWidget* f = form.get();
    // A copy add opens the add dialog filled from the current step, X01, with only the code left
    // blank.
    withStepDialog([&] { click(f, "btnAdd2"); }, [&](QWidget* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("添加工序信息"));
        QCOMPARE(part<QLineEdit>(d, "edtNo")->text(), QString());
        QCOMPARE(part<QLineEdit>(d, "edtName")->text(), QStringLiteral("锁边"));
        QCOMPARE(part<QLineEdit>(d, "edtType")->text(), QStringLiteral("[0101]前片"));
        QCOMPARE(part<QLineEdit>(d, "edtPs")->text(), QStringLiteral("[P01]张三"));
        setText(d, "edtNo", QStringLiteral("X01B"));
        click(d, "btnSave");
    });
    // Price, unit, mnemonic, default worker and state are all copied from X01.
    QVERIFY(storedSteps().contains(QStringLiteral("X01B|锁边|SB|0101|0.12345|件|P01||0")));
    // After saving, the new step becomes the current row.
    QCOMPARE(steps(f)->dataSet()->value(steps(f)->currentRow(), QStringLiteral("gxno")).toString(), QStringLiteral("X01B"));

    // Without a current step nothing opens.
    selectCategory(f, QStringLiteral("02"));
    exec(QStringLiteral("delete from jjgx"));
    click(f, "btnRefresh");
    // With no current step the copy add opens no dialog, so no modal handler is needed, and it
    // shows no message.
    click(f, "btnAdd2");
    QCOMPARE(texts(*boxes_), QStringList{});
}

void TestGxForms::deleteRefusesAStepInUse()
{
    // The route line names x01 in lower case, yet the step X01 still counts as in use, so the
    // usage check ignores letter case.
    exec(QStringLiteral("insert into goods_gx (spno, gxno) values ('G01', 'x01')"));
    auto form = openGx();
    QWidget* f = form.get();
    click(f, "btnDel");
    QCOMPARE(texts(*boxes_), QStringList{"工序正在使用，不能删除"});
    QVERIFY(storedSteps().contains(QStringLiteral("X01|")));

    selectStep(f, QStringLiteral("X02"));
    boxes_->clear();
    // Answering No to the confirmation keeps the step. The next click has no queued answer and the
    // deletion goes ahead.
    boxes_->queueAnswer(MsgAnswer::No);
    click(f, "btnDel");
    QCOMPARE(texts(*boxes_), QStringList{"确定要删除吗？"});
    QVERIFY(storedSteps().contains(QStringLiteral("X02|")));
    click(f, "btnDel");
    QVERIFY(!storedSteps().contains(QStringLiteral("X02|")));
    QCOMPARE(column(steps(f), QStringLiteral("gxno")), (QStringList{"X01", "X03"}));

    selectCategory(f, QStringLiteral("0102"));
    selectCategory(f, QStringLiteral("02"));
    exec(QStringLiteral("delete from jjgx where gxno = 'Y01'"));
    click(f, "btnRefresh");
    boxes_->clear();
    click(f, "btnDel");
    click(f, "btnMdy");
    // With no step in the list, delete and modify both ask for a step to be chosen first.
    QCOMPARE(texts(*boxes_), (QStringList{"请选择工序", "请选择工序"}));
}

void TestGxForms::stopAndStartReturnToTheStep()
{
    auto form = openGx();
    QWidget* f = form.get();
    selectStep(f, QStringLiteral("X02"));
    click(f, "btnStop");
    // Stopping stores state 1 and keeps X02 as the current row, which is now shown in red.
    QCOMPARE(stored(QStringLiteral("select state from jjgx where gxno = 'X02'")), QStringLiteral("1"));
    QCOMPARE(steps(f)->dataSet()->value(steps(f)->currentRow(), QStringLiteral("gxno")).toString(), QStringLiteral("X02"));
    QCOMPARE(part<QToolButton>(f, "btnStop")->text(), QStringLiteral("启用"));
    QVERIFY(steps(f)->isRowRed(steps(f)->currentRow()));
    click(f, "btnStop");
    QCOMPARE(stored(QStringLiteral("select state from jjgx where gxno = 'X02'")), QStringLiteral("0"));
    QCOMPARE(part<QToolButton>(f, "btnStop")->text(), QStringLiteral("停用"));
    QCOMPARE(texts(*boxes_), QStringList{});
}

void TestGxForms::workersOfAStep()
{
    auto form = openGx();
    QWidget* f = form.get();
    // btnRef2 loads the workers of the current step, X01, and ShownGxno reports the step whose
    // workers are shown.
    click(f, "btnRef2");
    QCOMPARE(form->ShownGxno(), QStringLiteral("X01"));
    QCOMPARE(column(workers(f), QStringLiteral("psno")), QStringList{});

    pickPerson([&] { click(f, "btnAddPs"); }, QStringLiteral("P02"));
    pickPerson([&] { click(f, "btnAddPs"); }, QStringLiteral("P01"));
    // The workers are stored in psno order whatever order they were added in. Factor and fixed
    // price stay null, which appears as empty.
    QCOMPARE(storedWorkers(), QStringLiteral("X01|P01||;X01|P02||"));
    QCOMPARE(column(workers(f), QStringLiteral("psname")), (QStringList{"张三", "李四"}));
    QCOMPARE(column(workers(f), QStringLiteral("bmname")), (QStringList{"一车间", "一车间"}));
    QCOMPARE(column(workers(f), QStringLiteral("job")), (QStringList{"车工", "组长"}));

    // The same employee twice is refused before the service is asked.
    pickPerson([&] { click(f, "btnAddPs"); }, QStringLiteral("P02"));
    QCOMPARE(texts(*boxes_), QStringList{"员工已存在"});
    QCOMPARE(storedWorkers(), QStringLiteral("X01|P01||;X01|P02||"));

    // Deleting asks first.
    workers(f)->setCurrentRow(0);
    boxes_->clear();
    boxes_->queueAnswer(MsgAnswer::No);
    click(f, "btnDelPs");
    QCOMPARE(texts(*boxes_), QStringList{"确认操作吗？"});
    QCOMPARE(boxes_->last().title, QStringLiteral("询问"));
    QCOMPARE(storedWorkers(), QStringLiteral("X01|P01||;X01|P02||"));
    click(f, "btnDelPs");
    QCOMPARE(storedWorkers(), QStringLiteral("X01|P02||"));
    QCOMPARE(column(workers(f), QStringLiteral("psno")), QStringList{"P02"});
    QCOMPARE(form->ShownGxno(), QStringLiteral("X01"));
}

void TestGxForms::workerFactorsAndPrices()
{
    exec(QStringLiteral("insert into jjgx_ps (gxno, psno, xs, xje) values ('X01', 'P01', 0.6, 0.05), ('X01', 'P02', 0.4, 0)"));
    auto form = openGx();
    QWidget* f = form.get();
    click(f, "btnRef2");
    DBGrid* g = workers(f);
    // The footers sum the columns: factors 0.6 + 0.4 = 1 and fixed prices 0.05 + 0 = 0.05.
    QCOMPARE(g->footerText(g->columnOf(QStringLiteral("xs"))), QStringLiteral("1"));
    QCOMPARE(g->footerText(g->columnOf(QStringLiteral("xje"))), QStringLiteral("0.05"));

    // A double click on the second worker opens the factor dialog on its values.
    g->setCurrentRow(1);
    OnNextModal([](QWidget* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("请输入数量"));
        QCOMPARE(part<QLineEdit>(d, "edtXs")->text(), QStringLiteral("0.4"));
        QCOMPARE(part<QLineEdit>(d, "edtXje")->text(), QStringLiteral("0"));
        // No sign can be typed.
        auto* xs = part<QLineEdit>(d, "edtXs");
        xs->clear();
        QTest::keyClicks(xs, QStringLiteral("-1.5"));
        // The minus key is rejected, so typing -1.5 leaves 1.5.
        QCOMPARE(xs->text(), QStringLiteral("1.5"));
        // A cleared fixed price is stored as 0.
        part<QLineEdit>(d, "edtXje")->clear();
        click(d, "btnOk");
    });
    // A double click on a worker row opens the same factor dialog as btnMdyPs.
    emit g->rowDoubleClicked(1);
    QCOMPARE(storedWorkers(), QStringLiteral("X01|P01|0.6|0.05;X01|P02|1.5|0"));
    QCOMPARE(g->dataSet()->value(g->currentRow(), QStringLiteral("psno")).toString(), QStringLiteral("P02"));
    // The new factor sum is 0.6 + 1.5 = 2.1, and P02 stays the current row.
    QCOMPARE(g->footerText(g->columnOf(QStringLiteral("xs"))), QStringLiteral("2.1"));

    // Cancelling changes nothing; 0 may be saved for both.
    g->setCurrentRow(0);
    OnNextModal([](QWidget* d) { click(d, "btnCancel"); });
    click(f, "btnMdyPs");
    QCOMPARE(storedWorkers(), QStringLiteral("X01|P01|0.6|0.05;X01|P02|1.5|0"));
    OnNextModal([](QWidget* d) {
        setText(d, "edtXs", QStringLiteral("0"));
        setText(d, "edtXje", QStringLiteral("0"));
        click(d, "btnOk");
    });
    click(f, "btnMdyPs");
    // Zero is accepted for both values. With every fixed price at 0, the footer shows 0.00.
    QCOMPARE(storedWorkers(), QStringLiteral("X01|P01|0|0;X01|P02|1.5|0"));
    QCOMPARE(g->footerText(g->columnOf(QStringLiteral("xje"))), QStringLiteral("0.00"));
    QCOMPARE(texts(*boxes_), QStringList{});
}

void TestGxForms::importWithoutItsPageDoesNothing()
{
    auto form = openGx();
    // Without its page the import shows no message and leaves the form open.
    click(form.get(), "btnImport");
    QCOMPARE(texts(*boxes_), QStringList{});
    QVERIFY(form->isVisible());
}

QTEST_MAIN(TestGxForms)
#include "tst_gxforms.moc"
