// The employee list and the employee dialog: the department tree and what it lists, red rows of
// left employees, adding one employee after another, code changes
// of employees in use, deleting, and saves that must stop when a lookup fails.
#include "CategoryFixtures.h"
#include "FormHelpers.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "kit/DateField.h"
#include "kit/LookupField.h"
#include "masterdata/Person.h"
#include "masterdata/PersonMdy.h"
#include "masterdata/SelItem.h"
#include "platform/ClientDataSet.h"
#include "platform/Database.h"
#include "platform/widgets/DBGrid.h"
#include "shell/Application.h"
#include "kit/FormEvents.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The "depart" category description is read once and kept in a static. If the key is missing,
// value() yields a default-constructed table.
const fixtures::CategoryTable& departs()
{
    static const fixtures::CategoryTable table = fixtures::categoryTables().value(QStringLiteral("depart"));
    return table;
}

// Help code, price, sex and age are fixed, so stored rows can be compared in full. The default
// birthday is a null string variant, which the expected rows show stored as NULL.
void person(const QString& psno, const QString& psname, const QString& bmno, int state = 0,
            const QVariant& birthday = QVariant(QMetaType::fromType<QString>()))
{
    Query q(QStringLiteral("insert into person (psno, psname, hlpcode, bmno, tprice, sex, age, birthday, state) "
                           "values (:psno, :psname, 'X', :bmno, 12.5, '男', 30, :birthday, :state)"));
    q.bind(QStringLiteral(":psno"), psno)
        .bind(QStringLiteral(":psname"), psname)
        .bind(QStringLiteral(":bmno"), bmno)
        .bind(QStringLiteral(":birthday"), birthday)
        .bind(QStringLiteral(":state"), state)
        .exec();
}

// A wage row naming the employee marks them as in use, which the code-change and delete checks
// look for.
void useInWageSheet(const QString& psno)
{
    Query(QStringLiteral("insert into gzdata (xyear, xmonth, psno) values (2024, 5, :psno)"))
        .bind(QStringLiteral(":psno"), psno)
        .exec();
}

// "psno|psname|hlpcode|bmno|job|sex|age|birthday|state" of a stored employee; empty when none.
QString stored(const QString& psno)
{
    // The nine columns are joined with '|'. A NULL job reads as empty, a NULL birthday as the word
    // NULL, and a NULL state as 0. An empty result means no such employee, so isEmpty serves as an
    // existence test.
    Query q(QStringLiteral("select psno, psname, hlpcode, bmno, coalesce(job, ''), sex, age, coalesce(birthday, 'NULL'), "
                           "coalesce(state, 0) from person where psno = :psno"));
    q.bind(QStringLiteral(":psno"), psno).exec();
    if (!q.next())
        return QString();
    QStringList parts;
    for (int i = 0; i < 9; ++i)
        parts << q.value(i).toString();
    return parts.join(QLatin1Char('|'));
}

// Two departments, one with a group below it; three employees, one of them left.
void fillWorkshop()
{
    // Department 01 has group 0101 below it. P02 has state 1, so it counts as left and is shown
    // red. P09 belongs to code 99, which has no category, so no node lists it, not even the root.
    fixtures::putCategory(departs(), QStringLiteral("01"), QStringLiteral("生产部"));
    fixtures::putCategory(departs(), QStringLiteral("0101"), QStringLiteral("裁剪组"));
    fixtures::putCategory(departs(), QStringLiteral("02"), QStringLiteral("办公室"));
    person(QStringLiteral("P01"), QStringLiteral("张三"), QStringLiteral("0101"), 0, QStringLiteral("1990-03-04"));
    person(QStringLiteral("P02"), QStringLiteral("李四"), QStringLiteral("0101"), 1);
    person(QStringLiteral("P03"), QStringLiteral("王五"), QStringLiteral("02"));
    person(QStringLiteral("P09"), QStringLiteral("无部门"), QStringLiteral("99"));
}

void selectDepart(QWidget& form, const QString& code)
{
    // Every node is visited and the one whose UserRole code matches is made current; the root is
    // matched by an empty code. If no node matches, the current node is left unchanged.
    auto* tv = child<QTreeWidget>(form, "tv");
    for (QTreeWidgetItemIterator it(tv); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == code)
            tv->setCurrentItem(*it);
}

QStringList listed(QWidget& form)
{
    // Codes come from the dataset in its row order, not from the displayed text.
    const ClientDataSet* ds = child<DBGrid>(form, "grid")->dataSet();
    QStringList codes;
    for (int r = 0; r < ds->rowCount(); ++r)
        codes << ds->value(r, QStringLiteral("psno")).toString();
    return codes;
}

// locate returns the row index, and the tests treat a value of 0 or more as found.
int rowOf(QWidget& form, const QString& psno) { return child<DBGrid>(form, "grid")->dataSet()->locate(QStringLiteral("psno"), psno); }

// Typed as the keyboard would, so that the name's own handler runs.
void typeText(QWidget* field, const QString& text)
{
    // One key press per character, with key code 0 carrying that character. The tests expect the
    // help code field to be filled in from the name typed this way.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// Code, name, department code and the department name shown next to it.
struct Entry {
    QString no, name, bm, bmname;
};

void fill(QWidget* dlg, const Entry& e)
{
    // The code is set directly, while the name is cleared and then typed so its handler runs. The
    // department is either set with code and name, or cleared when no code is given.
    child<QLineEdit>(*dlg, "edtNo")->setText(e.no);
    auto* name = child<QLineEdit>(*dlg, "edtName");
    name->clear();
    typeText(name, e.name);
    auto* bm = child<LookupField>(*dlg, "edtBm");
    if (e.bm.isEmpty())
        bm->clear();
    else
        bm->setValue(e.bm, e.bmname);
}

void save(QWidget* dlg) { child<QPushButton>(*dlg, "btnSave")->click(); }
void close(QWidget* dlg) { child<QPushButton>(*dlg, "btnClose")->click(); }

} // namespace

// The form is kept in a member so cleanup can destroy it before the recorder and database it was
// created against.
class TestPersonForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listShowsTheDepartmentSubtreeWithLeftEmployeesInRed();
    void blankAddNeedsALeafDepartment_data();
    void blankAddNeedsALeafDepartment();
    void addingKeepsDepartmentAndStateForTheNextEmployee();
    void codeChangesInLetterCaseAndOfEmployeesInUse();
    void modifyingKeepsTheBirthdayUnlessCleared();
    void failedLookupStopsTheSave();
    void copyAddStartsFromTheCurrentEmployee();
    void deleteRefusesEmployeesInUse();
    void jobIsChosenByName();
    void changeShowsAgeZeroAndPicksFromTheEmployeesDepartment();

private:
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<MessageRecorder> boxes_;
    std::unique_ptr<TfrmPerson> form_;

    // Replaces any form opened earlier in the same test.
    TfrmPerson& openForm();
};

void TestPersonForms::init()
{
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
    fillWorkshop();
}

void TestPersonForms::cleanup()
{
    form_.reset();
    boxes_.reset();
    db_.reset();
}

TfrmPerson& TestPersonForms::openForm()
{
    form_ = std::make_unique<TfrmPerson>();
    // The creation step runs before show, as in the program.
    RunFormCreate(form_.get());
    form_->show();
    return *form_;
}

void TestPersonForms::listShowsTheDepartmentSubtreeWithLeftEmployeesInRed()
{
    TfrmPerson& form = openForm();
    QCOMPARE(form.windowTitle(), QStringLiteral("员工信息"));
    QCOMPARE(child<QLabel>(form, "lblTitle")->text(), QStringLiteral("员工信息"));
    QCOMPARE(fixtures::outline(child<QTreeWidget>(form, "tv")),
             (QStringList{"全部部门", "  [01]生产部", "    [0101]裁剪组", "  [02]办公室"}));
    QCOMPARE(child<QGroupBox>(form, "grpList")->title(), QStringLiteral("职员列表"));
    QStringList captions;
    for (const char* name : {"btnRefresh", "btnAdd", "btnAdd2", "btnMdy", "btnDel", "btnImport", "btnExport"})
        captions << child<QToolButton>(form, name)->text();
    QCOMPARE(captions, (QStringList{"刷新", "空白添加", "复制添加", "修改", "删除", "导入", "导出"}));

    // The first department is selected: its employees and those of the group below, left ones too.
    QCOMPARE(listed(form), (QStringList{"P01", "P02"}));
    auto* grid = child<DBGrid>(form, "grid");
    QStringList titles;
    for (int c = 0; c < grid->columnCount(); ++c)
        titles << grid->columnTitle(c);
    QCOMPARE(titles, (QStringList{"员工编码", "员工姓名", "拼音简码", "所属部门", "计时单价", "职务", "性别", "年龄",
                                  "出生日期", "学历", "身份证号", "开户银行", "银行账号", "电话", "地址", "状态", "备注"}));
    // The state column is found by its title, not by position.
    const int state = titles.indexOf(QStringLiteral("状态"));
    QCOMPARE(grid->displayText(rowOf(form, "P01"), state), QStringLiteral("在职"));
    QCOMPARE(grid->displayText(rowOf(form, "P02"), state), QStringLiteral("离职"));
    QVERIFY(!grid->isRowRed(rowOf(form, "P01")));
    QVERIFY(grid->isRowRed(rowOf(form, "P02")));

    // The root lists everyone whose department exists.
    selectDepart(form, QString());
    // The root lists P01 to P03 but not P09, whose department does not exist.
    QCOMPARE(listed(form), (QStringList{"P01", "P02", "P03"}));
}

void TestPersonForms::blankAddNeedsALeafDepartment_data()
{
    QTest::addColumn<QString>("depart");
    QTest::addColumn<QString>("refusal");
    // The root refusal and the refusal for a department that has groups below it.
    QTest::newRow("root") << QString() << "请选择部门";
    QTest::newRow("with sub-departments") << "01" << "请选择子类别";
}

void TestPersonForms::blankAddNeedsALeafDepartment()
{
    QFETCH(QString, depart);
    QFETCH(QString, refusal);
    TfrmPerson& form = openForm();
    selectDepart(form, depart);
    boxes_->clear();
    // No modal handler is queued, so the click must be refused before any dialog opens.
    child<QToolButton>(form, "btnAdd")->click();   // a dialog would block here
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, refusal);
    QCOMPARE(boxes_->last().title, QStringLiteral("提示"));
}

void TestPersonForms::addingKeepsDepartmentAndStateForTheNextEmployee()
{
    TfrmPerson& form = openForm();
    selectDepart(form, QStringLiteral("0101"));
    QString title, bmText, hlp;
    QStringList afterSave;
    // The handler runs inside the dialog's modal loop. Values are copied to locals and compared
    // after the click returns, since a failed QCOMPARE inside the lambda would only leave the
    // lambda.
    OnNextModal([&](QWidget* dlg) {
        title = dlg->windowTitle();
        bmText = child<LookupField>(*dlg, "edtBm")->text();
        // State is set to its second entry before filling; it is expected to stay for the next
        // employee and be stored as 1.
        child<QComboBox>(*dlg, "cboState")->setCurrentIndex(1);
        fill(dlg, {"P10", "赵六", "0101", "裁剪组"});
        hlp = child<QLineEdit>(*dlg, "edtHlpcode")->text();
        child<QLineEdit>(*dlg, "edtAge")->setText(QStringLiteral("41"));
        child<QComboBox>(*dlg, "cboSex")->setCurrentIndex(2);
        child<DateField>(*dlg, "edtBirthday")->setDateText(QStringLiteral("1983-12-01"));
        // After an add save, code, name, help code, age, sex and birthday are cleared, price reads
        // "0", and department and state are kept, as afterSave expects.
        save(dlg);
        for (const char* name : {"edtNo", "edtName", "edtHlpcode", "edtAge", "edtPrice"})
            afterSave << child<QLineEdit>(*dlg, name)->text();
        afterSave << child<LookupField>(*dlg, "edtBm")->text() << child<QComboBox>(*dlg, "cboState")->currentText()
                  << child<QComboBox>(*dlg, "cboSex")->currentText() << child<DateField>(*dlg, "edtBirthday")->dateText();
        // The next employee needs only a code and a name.
        child<QLineEdit>(*dlg, "edtNo")->setText(QStringLiteral("P11"));
        typeText(child<QLineEdit>(*dlg, "edtName"), QStringLiteral("钱七"));
        save(dlg);
        close(dlg);
    });
    child<QToolButton>(form, "btnAdd")->click();

    QCOMPARE(title, QStringLiteral("添加员工信息"));
    QCOMPARE(bmText, QStringLiteral("[0101]裁剪组"));
    QCOMPARE(hlp, QStringLiteral("ZL"));
    QCOMPARE(afterSave, (QStringList{"", "", "", "", "0", "[0101]裁剪组", "离职", "", ""}));
    QCOMPARE(stored("P10"), QStringLiteral("P10|赵六|ZL|0101||女|41|1983-12-01|1"));
    // The second employee inherits department 0101 and state 1. Age is stored as 0, birthday as
    // NULL and sex as empty.
    QCOMPARE(stored("P11"), QStringLiteral("P11|钱七|QQ|0101|||0|NULL|1"));
    // Both are in the list without a reload, shown as left.
    QVERIFY(rowOf(form, "P10") >= 0 && rowOf(form, "P11") >= 0);
    QVERIFY(child<DBGrid>(form, "grid")->isRowRed(rowOf(form, "P11")));
    QCOMPARE(child<DBGrid>(form, "grid")->dataSet()->value(rowOf(form, "P11"), QStringLiteral("bmname")).toString(),
             QStringLiteral("裁剪组"));
    QCOMPARE(boxes_->count(), 0);
}

void TestPersonForms::codeChangesInLetterCaseAndOfEmployeesInUse()
{
    TfrmPerson& form = openForm();
    selectDepart(form, QStringLiteral("0101"));
    auto* grid = child<DBGrid>(form, "grid");

    // Only the letter case changes: no duplicate, the employee is stored under the new spelling.
    grid->setCurrentRow(rowOf(form, "P01"));
    // No close follows this save: the test expects a successful modify save to end the dialog,
    // since otherwise the click would never return.
    OnNextModal([&](QWidget* dlg) {
        QCOMPARE(dlg->windowTitle(), QStringLiteral("修改员工信息"));
        child<QLineEdit>(*dlg, "edtNo")->setText(QStringLiteral("p01"));
        save(dlg);
    });
    child<QToolButton>(form, "btnMdy")->click();
    QCOMPARE(boxes_->count(), 0);
    // A change of letter case alone is not seen as a duplicate of the employee itself, and the row
    // is found again under the new spelling.
    QVERIFY(stored("p01").startsWith(QStringLiteral("p01|张三|")));
    QVERIFY(rowOf(form, "p01") >= 0);

    // In use: even a change of letter case is refused and the old code is put back.
    useInWageSheet(QStringLiteral("P02"));
    grid->setCurrentRow(rowOf(form, "P02"));
    QString codeAfter;
    // For an employee in use the save is refused, the code field reverts to P02, and the name
    // change is not stored either.
    OnNextModal([&](QWidget* dlg) {
        child<QLineEdit>(*dlg, "edtNo")->setText(QStringLiteral("p02"));
        child<QLineEdit>(*dlg, "edtName")->setText(QStringLiteral("改名"));
        save(dlg);
        codeAfter = child<QLineEdit>(*dlg, "edtNo")->text();
        close(dlg);
    });
    child<QToolButton>(form, "btnMdy")->click();
    QCOMPARE(boxes_->last().text, QStringLiteral("正在使用，不允许修改编码！"));
    QCOMPARE(codeAfter, QStringLiteral("P02"));
    QVERIFY(stored("P02").startsWith(QStringLiteral("P02|李四|")));

    // A new code another employee holds.
    grid->setCurrentRow(rowOf(form, "p01"));
    // P03 belongs to another employee, so the save is refused and p01 is kept.
    OnNextModal([&](QWidget* dlg) {
        child<QLineEdit>(*dlg, "edtNo")->setText(QStringLiteral("P03"));
        save(dlg);
        close(dlg);
    });
    child<QToolButton>(form, "btnMdy")->click();
    QCOMPARE(boxes_->last().text, QStringLiteral("员工编码已存在，不能重复"));
    QVERIFY(!stored("p01").isEmpty());
}

void TestPersonForms::modifyingKeepsTheBirthdayUnlessCleared()
{
    TfrmPerson& form = openForm();
    selectDepart(form, QStringLiteral("0101"));
    child<DBGrid>(form, "grid")->setCurrentRow(rowOf(form, "P01"));
    OnNextModal([&](QWidget* dlg) {
        // The dialog shows the stored birthday, and a save that changes only edtMm must write that
        // birthday back unchanged.
        QCOMPARE(child<DateField>(*dlg, "edtBirthday")->dateText(), QStringLiteral("1990-03-04"));
        child<QLineEdit>(*dlg, "edtMm")->setText(QStringLiteral("组长"));
        save(dlg);
    });
    child<QToolButton>(form, "btnMdy")->click();
    QCOMPARE(stored("P01"), QStringLiteral("P01|张三|X|0101||男|30|1990-03-04|0"));
    QCOMPARE(child<DBGrid>(form, "grid")->dataSet()->value(rowOf(form, "P01"), QStringLiteral("mm")).toString(),
             QStringLiteral("组长"));

    // The second modify opens on the same current row. Delete on the date field clears it, and the
    // save stores NULL.
    OnNextModal([&](QWidget* dlg) {
        auto* birthday = child<DateField>(*dlg, "edtBirthday");
        birthday->setFocus();
        QTest::keyClick(birthday, Qt::Key_Delete);
        save(dlg);
    });
    child<QToolButton>(form, "btnMdy")->click();
    QCOMPARE(stored("P01"), QStringLiteral("P01|张三|X|0101||男|30|NULL|0"));
}

void TestPersonForms::failedLookupStopsTheSave()
{
    TfrmPerson& form = openForm();
    selectDepart(form, QStringLiteral("0101"));
    child<DBGrid>(form, "grid")->setCurrentRow(rowOf(form, "P01"));
    // The in-use lookup cannot read the wage sheets: the code change must not go through.
    Db::Exec(QStringLiteral("drop table gzdata"));
    OnNextModal([&](QWidget* dlg) {
        child<QLineEdit>(*dlg, "edtNo")->setText(QStringLiteral("P77"));
        save(dlg);
        close(dlg);
    });
    child<QToolButton>(form, "btnMdy")->click();
    QCOMPARE(boxes_->count(), 1);
    QVERIFY(boxes_->last().text.startsWith(QStringLiteral("出现错误(")));
    QVERIFY(!stored("P01").isEmpty());
    QVERIFY(stored("P77").isEmpty());
}

void TestPersonForms::copyAddStartsFromTheCurrentEmployee()
{
    TfrmPerson& form = openForm();
    selectDepart(form, QStringLiteral("02"));
    QStringList shown;
    // Copy-add starts from the current employee, P03, with the code left empty and the other
    // fields copied. The stored P04 repeats P03's help code, sex and age.
    OnNextModal([&](QWidget* dlg) {
        shown << dlg->windowTitle() << child<QLineEdit>(*dlg, "edtNo")->text() << child<QLineEdit>(*dlg, "edtName")->text()
              << child<LookupField>(*dlg, "edtBm")->text() << child<QLineEdit>(*dlg, "edtPrice")->text();
        child<QLineEdit>(*dlg, "edtNo")->setText(QStringLiteral("P04"));
        save(dlg);
        close(dlg);
    });
    child<QToolButton>(form, "btnAdd2")->click();
    QCOMPARE(shown, (QStringList{"添加员工信息", "", "王五", "[02]办公室", "12.5"}));
    QCOMPARE(stored("P04"), QStringLiteral("P04|王五|X|02||男|30|NULL|0"));
    QVERIFY(!stored("P03").isEmpty());

    // Nothing to copy from: nothing happens.
    fixtures::putCategory(departs(), QStringLiteral("03"), QStringLiteral("仓库"));
    form.LoadCategoryTree();
    selectDepart(form, QStringLiteral("03"));
    boxes_->clear();
    child<QToolButton>(form, "btnAdd2")->click();
    QCOMPARE(boxes_->count(), 0);
}

void TestPersonForms::deleteRefusesEmployeesInUse()
{
    TfrmPerson& form = openForm();
    selectDepart(form, QStringLiteral("0101"));
    auto* grid = child<DBGrid>(form, "grid");
    // An employee in use is refused before any confirmation, so exactly one box appears.
    useInWageSheet(QStringLiteral("P01"));
    grid->setCurrentRow(rowOf(form, "P01"));
    child<QToolButton>(form, "btnDel")->click();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("员工正在使用，不能删除"));
    QVERIFY(!stored("P01").isEmpty());

    grid->setCurrentRow(rowOf(form, "P02"));
    // The first confirmation gets the queued No. The second click has no queued answer, and the
    // test expects the deletion to go through.
    boxes_->queueAnswer(MsgAnswer::No);
    child<QToolButton>(form, "btnDel")->click();
    QCOMPARE(boxes_->last().text, QStringLiteral("确定要删除吗？"));
    QCOMPARE(boxes_->last().title, QStringLiteral("询问"));
    QVERIFY(!stored("P02").isEmpty());
    child<QToolButton>(form, "btnDel")->click();
    QVERIFY(stored("P02").isEmpty());
    QCOMPARE(listed(form), QStringList{"P01"});

    selectDepart(form, QStringLiteral("02"));
    // Department 02 holds only P03, so the first click deletes it and the second finds no employee
    // left to delete.
    child<QToolButton>(form, "btnDel")->click();
    child<QToolButton>(form, "btnDel")->click();
    QCOMPARE(boxes_->last().text, QStringLiteral("请选择员工"));
}

void TestPersonForms::jobIsChosenByName()
{
    Query(QStringLiteral("insert into item (itemtype, itemno, itemname) values ('job', '01', '车工')")).exec();
    TfrmPerson& form = openForm();
    selectDepart(form, QStringLiteral("02"));
    QString job;
    OnNextModal([&](QWidget* dlg) {
        auto* edtJob = child<QLineEdit>(*dlg, "edtJob");
        edtJob->clear();
        edtJob->setFocus();
        // The picker is a second modal opened from inside the dialog, so its handler is queued
        // before Return is pressed in the empty job field.
        OnNextModal([&](QWidget* picker) {
            QVERIFY(qobject_cast<TfrmSelItem*>(picker));
            auto* tv = child<QTreeWidget>(*picker, "tv");
            tv->setCurrentItem(tv->topLevelItem(0));
            qobject_cast<TfrmSelItem*>(picker)->btnOkClick();
        });
        QTest::keyClick(edtJob, Qt::Key_Return);
        // The field receives the item's name, not its code, and the name is what is stored in the
        // job column.
        job = edtJob->text();
        save(dlg);
    });
    child<QToolButton>(form, "btnMdy")->click();
    QCOMPARE(job, QStringLiteral("车工"));
    QCOMPARE(stored("P03"), QStringLiteral("P03|王五|X|02|车工|男|30|NULL|0"));
}

void TestPersonForms::changeShowsAgeZeroAndPicksFromTheEmployeesDepartment()
{
    Db::Exec(QStringLiteral("update person set age = 0 where psno = 'P01'"));
    TfrmPerson& form = openForm();
    selectDepart(form, QStringLiteral("0101"));
    child<DBGrid>(form, "grid")->setCurrentRow(rowOf(form, "P01"));
    QString age;
    QString pickerCurrent;
    bool parentExpanded = false;
    OnNextModal([&](QWidget* dlg) {
        // An age of 0 is shown as "0" rather than as an empty field.
        age = child<QLineEdit>(*dlg, "edtAge")->text();
        // The department picker opens on the employee's group, below a collapsed-by-default level.
        OnNextModal([&](QWidget* picker) {
            const QTreeWidgetItem* node = child<QTreeWidget>(*picker, "tv")->currentItem();
            pickerCurrent = node ? node->text(0) : QString();
            parentExpanded = node && node->parent() && node->parent()->isExpanded();
            QTest::keyClick(picker, Qt::Key_Escape);
        });
        child<LookupField>(*dlg, "edtBm")->openPicker();
        close(dlg);
    });
    child<QToolButton>(form, "btnMdy")->click();
    QCOMPARE(age, QStringLiteral("0"));
    QCOMPARE(pickerCurrent, QStringLiteral("[0101]裁剪组"));
    QVERIFY(parentExpanded);
}

int main(int argc, char** argv)
{
    // The program's own application object is set up before any test runs, in place of QTEST_MAIN.
    TApplication app(argc, argv);
    app.setUp();
    TestPersonForms test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_personforms.moc"
