// Operator management: the list with its delete, disable and clear-password actions, the create
// dialog, the own-password dialog and the operator picker.
#include "AdminFixtures.h"
#include "FormHelpers.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "admin/Operator.h"
#include "admin/OperatorAdd.h"
#include "admin/OperatorPwd.h"
#include "admin/SelOper.h"
#include "platform/AppError.h"
#include "platform/widgets/DBGrid.h"
#include "shell/Application.h"
#include "kit/FormEvents.h"
#include "kit/FormRegistry.h"
#include "admin/AdminForms.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace admin_test;

namespace {

// Looks up a push button by its object name. It returns null when the form has no child of that
// name, so any caller that dereferences the result depends on the form declaring it.
QPushButton* button(QWidget& form, const char* name) { return form.findChild<QPushButton*>(QLatin1String(name)); }
// The grid is taken to be the form's child named "grid", and this returns null if there is none.
DBGrid* gridOf(QWidget& form) { return form.findChild<DBGrid*>(QStringLiteral("grid")); }

// Maps an operator code to its row in the grid's data set by locating it in the operno column. The
// tests compare the result with -1 to mean the operator has no row.
int rowOf(DBGrid* grid, const QString& operno)
{
    return grid->dataSet()->locate(QStringLiteral("operno"), operno);
}

// Fills the create dialog's four boxes: code, name, password and confirmation. Passing different
// pwd and pwd1 is how the mismatched-confirmation refusals are driven.
void fillAdd(TfrmOperatorAdd& dlg, const QString& no, const QString& name, const QString& pwd, const QString& pwd1)
{
    edit(dlg, "edtNo")->setText(no);
    edit(dlg, "edtName")->setText(name);
    edit(dlg, "edtPwd")->setText(pwd);
    edit(dlg, "edtPwd1")->setText(pwd1);
}

} // namespace

// Each slot runs against a fresh database built in init. That database holds operators 001, 002
// (with password "abc") and 003, and 001 is logged in.
class TestOperatorForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void formsAreRegisteredWithTheirCaptions();
    void listShowsOperatorsWithoutPasswords();
    void addRefusals_data();
    void addRefusals();
    void addStoresHashLogsAndStaysOpen_data();
    void addStoresHashLogsAndStaysOpen();
    void appendOpensTheDialogAndReloads();
    void deleteRefusalsAndConfirmedDelete();
    void disableThenEnableWithoutMoving();
    void clearPasswordNeedsTheRightAndOnly001ClearsHis();
    void nobodyDeletesHimself();
    void ownPasswordChange_data();
    void ownPasswordChange();
    void ownPasswordChangeOfVanishedOperatorFails();
    void pickerListsAllAndNeedsASelection();

private:
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<MessageRecorder> boxes_;
};

// Runs before every test function, and before each data row of a data-driven one, so no test sees
// another's rows or logs.
void TestOperatorForms::init()
{
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
    // 001 is the session's operator unless a test calls logInAs again. Rights and self-delete
    // checks follow the current login.
    logInAs(QStringLiteral("001"), QStringLiteral("系统管理员"));
    // 002 is the only fixture operator given a password. The ownPasswordChange rows depend on it
    // being "abc".
    addOperator(QStringLiteral("002"), QStringLiteral("张三"), QStringLiteral("abc"));
    addOperator(QStringLiteral("003"), QStringLiteral("李四"));
}

// The recorder is released before the database, the reverse of the order in which init creates
// them.
void TestOperatorForms::cleanup()
{
    boxes_.reset();
    db_.reset();
}

void TestOperatorForms::formsAreRegisteredWithTheirCaptions()
{
    // Pairs each registry class name with its expected window title. The add dialog and the picker
    // are not in this list and are constructed directly below.
    const QList<std::pair<QString, QString>> forms = {
        {QStringLiteral("TfrmOperator"), QStringLiteral("操作员设置")},
        {QStringLiteral("TfrmOperatorPwd"), QStringLiteral("修改密码")},
        {QStringLiteral("TfrmRoleList"), QStringLiteral("操作员权限设置")},
        {QStringLiteral("TfrmLog"), QStringLiteral("查看日志")},
    };
    for (const auto& [cls, caption] : forms) {
        // A null result means the class is not registered. QVERIFY2 then reports which class name
        // failed.
        std::unique_ptr<QWidget> form(CreateRegisteredForm(cls, nullptr));
        QVERIFY2(form, qPrintable(cls));
        QCOMPARE(form->windowTitle(), caption);
    }
    QCOMPARE(TfrmOperatorAdd().windowTitle(), QStringLiteral("创建操作员"));
    QCOMPARE(TfrmSelOper().windowTitle(), QStringLiteral("请选择操作员"));
}

void TestOperatorForms::listShowsOperatorsWithoutPasswords()
{
    TfrmOperator form;
    RunFormCreate(&form);
    DBGrid* grid = gridOf(form);
    // Three rows are the three fixture operators, with 001 first.
    QCOMPARE(grid->dataSet()->rowCount(), 3);
    QCOMPARE(grid->dataSet()->value(0, QStringLiteral("operno")).toString(), QStringLiteral("001"));
    // A fieldIndex of -1 shows that the pwd column is not loaded into the grid's data set at all.
    QCOMPARE(grid->dataSet()->fieldIndex(QStringLiteral("pwd")), -1);
    QCOMPARE(grid->columnTitle(0), QStringLiteral("编码"));
    QCOMPARE(grid->columnTitle(1), QStringLiteral("名称"));
    QCOMPARE(grid->columnWidth(0), 100);
    QCOMPARE(grid->columnWidth(1), 200);
    QStringList captions;
    // The captions are collected in one fixed button order so that a single list comparison checks
    // all six.
    for (const char* name : {"btnRefresh", "btnAppend", "btnDel", "btnPwd", "btnStop", "btnClose"})
        captions << button(form, name)->text();
    QCOMPARE(captions, QStringList({"刷新", "创建", "删除", "清空密码", "停用", "退出"}));
}

void TestOperatorForms::addRefusals_data()
{
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("pwd1");
    QTest::addColumn<QString>("message");
    // The "no code" and "no name" rows leave both passwords empty, so only the missing field can
    // cause the refusal.
    QTest::newRow("no code") << "" << "王五" << "" << "" << "请输入操作员编码";
    QTest::newRow("no name") << "004" << "" << "" << "" << "请输入操作员名称";
    QTest::newRow("passwords differ") << "004" << "王五" << "x" << "X" << "两次输入的密码不一致";
    // The passwords are compared exactly, so a trailing blank on the confirmation is enough to
    // refuse.
    QTest::newRow("trailing blank differs") << "004" << "王五" << "x" << "x " << "两次输入的密码不一致";
    QTest::newRow("code taken") << "002" << "王五" << "" << "" << "编码或名称已存在！";
    // "A01" is added at the start of the test, so this row shows that codes clash regardless of
    // letter case.
    QTest::newRow("code taken, other case") << "a01" << "王五" << "" << "" << "编码或名称已存在！";
    // A taken name alone is refused, even under a code that is still free.
    QTest::newRow("name taken, new code") << "004" << "张三" << "" << "" << "编码或名称已存在！";
}

void TestOperatorForms::addRefusals()
{
    QFETCH(QString, no);
    QFETCH(QString, name);
    QFETCH(QString, pwd);
    QFETCH(QString, pwd1);
    QFETCH(QString, message);
    // Added for every row, so that the case row has an uppercase code to clash with. This raises
    // the operator count that before records.
    addOperator(QStringLiteral("A01"), QStringLiteral("大写"));
    // Operator and log counts are taken first to show that a refusal writes to neither table.
    const int before = count(QStringLiteral("select count(*) from operator"));
    const int logsBefore = count(QStringLiteral("select count(*) from xlogs"));
    TfrmOperatorAdd dlg;
    fillAdd(dlg, no, name, pwd, pwd1);
    dlg.btnYesClick();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, message);
    QCOMPARE(boxes_->last().title, QStringLiteral("提示"));
    QVERIFY(boxes_->last().icon == MsgIcon::Error);
    QCOMPARE(count(QStringLiteral("select count(*) from operator")), before);
    QCOMPARE(count(QStringLiteral("select count(*) from xlogs")), logsBefore);
    // Only the code box is checked, as the representative field left in place after a refusal.
    QCOMPARE(edit(dlg, "edtNo")->text(), no);   // the entry stays for correcting

    // The service refuses the same operator in the same words (the confirmation is the dialog's own).
    if (pwd != pwd1)
        return;
    // Reached only when both passwords are equal. The service gets the same code, name and
    // password that the dialog was given.
    TOperator op;
    op.operno = no;
    op.opername = name;
    op.pwd = pwd;
    QString refusal;
    // AddOperator reports a refusal by throwing Refusal. If it returns normally, refusal stays
    // empty and the comparison below fails.
    try {
        AddOperator(op);
    } catch (const Refusal& e) {
        refusal = e.text();
    }
    QCOMPARE(refusal, message);
    QCOMPARE(count(QStringLiteral("select count(*) from operator")), before);
}

void TestOperatorForms::addStoresHashLogsAndStaysOpen_data()
{
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("storedNo");
    // storedNo is the code expected in the table after the dialog has taken the input. For most
    // rows it equals no.
    QTest::newRow("plain") << "004" << "王五" << "secret" << "004";
    QTest::newRow("empty password") << "005" << "赵六" << "" << "005";
    // Blank-only input is accepted and stored as typed: the row is found under "  ", not under a
    // trimmed code.
    QTest::newRow("blanks are a code and a name") << "  " << "   " << " " << "  ";
    // Quotes in the code, name and password must survive into the stored row and into password
    // verification.
    QTest::newRow("quotes") << "o'1\"" << "O'Brien \"x\"" << "p'w\"d" << "o'1\"";
    // The box takes no more than the login can: the code keeps its first 50 characters.
    QTest::newRow("very long") << QString(5000, QLatin1Char('9')) << QString(5000, QChar(0x540D)) << QString(500, QLatin1Char('p'))
                               << QString(50, QLatin1Char('9'));
}

void TestOperatorForms::addStoresHashLogsAndStaysOpen()
{
    QFETCH(QString, no);
    QFETCH(QString, name);
    QFETCH(QString, pwd);
    QFETCH(QString, storedNo);
    TfrmOperatorAdd dlg;
    // Shown so that isVisible and focusWidget mean something after the click.
    dlg.show();
    fillAdd(dlg, no, name, pwd, pwd);
    // The checks use the text the box holds after setText, not the data value. For the very long
    // row these can differ.
    const QString typedPwd = edit(dlg, "edtPwd")->text();
    dlg.btnYesClick();
    // A successful add shows no box. addedCount counts this instance's successful adds, and the
    // dialog stays open, empties every box and returns focus to the code box.
    QCOMPARE(boxes_->count(), 0);
    QCOMPARE(dlg.addedCount(), 1);
    QVERIFY(dlg.isVisible());
    for (const char* box : {"edtNo", "edtName", "edtPwd", "edtPwd1"})
        QVERIFY(edit(dlg, box)->text().isEmpty());
    QCOMPARE(dlg.focusWidget(), edit(dlg, "edtNo"));

    Query q(QStringLiteral("select operno, pwd from operator where operno = :o"));
    q.bind(QStringLiteral(":o"), storedNo).exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("operno")), storedNo);
    const QString stored = q.text(QStringLiteral("pwd"));
    // The stored value is an Argon2id encoded hash. It must verify against the typed text and fail
    // for the same text with one extra character.
    QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(VerifyOperatorPassword(storedNo, typedPwd));
    QVERIFY(!VerifyOperatorPassword(storedNo, typedPwd + QLatin1Char('x')));
    // lastLog gives the newest log text: the create prefix, a space, then the stored code.
    QCOMPARE(lastLog(), QStringLiteral("创建操作员 ") + storedNo);
    // Skipped for empty or blank-only passwords. An empty needle is contained in every string, and
    // a blank one matches the space inside the log text.
    if (!typedPwd.trimmed().isEmpty()) {
        Query lines(QStringLiteral("select mm from xlogs"));
        lines.exec();
        while (lines.next())
            QVERIFY(!lines.text(QStringLiteral("mm")).contains(typedPwd));
    }
}

void TestOperatorForms::appendOpensTheDialogAndReloads()
{
    TfrmOperator form;
    RunFormCreate(&form);
    QString title;
    // OnNextModal runs the callback on the next modal widget. This lets the dialog be driven while
    // btnAppendClick waits on it.
    OnNextModal([&](QWidget* w) {
        title = w->windowTitle();
        auto* dlg = qobject_cast<TfrmOperatorAdd*>(w);
        QVERIFY(dlg);
        fillAdd(*dlg, QStringLiteral("009"), QStringLiteral("新人"), QString(), QString());
        dlg->btnYesClick();
        // The add is already saved when Cancel closes the dialog. Finding 009 in the grid
        // afterwards shows that the list reloads once the dialog returns.
        button(*dlg, "btnCancel")->click();
    });
    form.btnAppendClick();
    QCOMPARE(title, QStringLiteral("创建操作员"));
    QVERIFY(rowOf(gridOf(form), QStringLiteral("009")) >= 0);
}

void TestOperatorForms::deleteRefusalsAndConfirmedDelete()
{
    // 002 gets rows in both rolelist and rolelist2, so a confirmed delete can be seen removing his
    // rights too.
    grantMenu(QStringLiteral("002"), 2005);
    grantFunc(QStringLiteral("002"), 2005, 2);
    // 003 appears only as check_operno, and that reference alone is enough to block deleting him.
    Db::Exec(QStringLiteral("insert into jjdata (pid, operno, check_operno) values (1, '001', '003')"));
    // The fixture's operators were logged when they were added; the refusals below log nothing.
    const int logsBefore = count(QStringLiteral("select count(*) from xlogs"));
    TfrmOperator form;
    RunFormCreate(&form);
    DBGrid* grid = gridOf(form);
    // Selects the operator's row and clicks Delete. The recorder is cleared first so that last()
    // is this attempt's box.
    const auto tryDelete = [&](const QString& operno) {
        grid->setCurrentRow(rowOf(grid, operno));
        boxes_->clear();
        form.btnDelClick();
    };

    tryDelete(QStringLiteral("001"));
    QCOMPARE(boxes_->last().text, QStringLiteral("此操作员不能被删除！"));
    QVERIFY(boxes_->last().icon == MsgIcon::Information);
    tryDelete(QStringLiteral("003"));   // only reviewed records
    QCOMPARE(boxes_->last().text, QStringLiteral("正在使用，不允许删除！"));
    // Answers No to the confirmation. The table, the grid and the log must all stay as they were.
    boxes_->queueAnswer(MsgAnswer::No);
    tryDelete(QStringLiteral("002"));
    QCOMPARE(boxes_->last().text, QStringLiteral("确认要删除该操作员吗？"));
    QCOMPARE(boxes_->last().title, QStringLiteral("询问"));
    QCOMPARE(count(QStringLiteral("select count(*) from operator")), 3);
    QCOMPARE(grid->dataSet()->rowCount(), 3);
    QCOMPARE(count(QStringLiteral("select count(*) from xlogs")), logsBefore);

    // No answer is queued, and the delete goes ahead. The single box is the question, so success
    // shows no further box.
    tryDelete(QStringLiteral("002"));
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from operator where operno = '002'")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from rolelist where operno = '002'")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from rolelist2 where operno = '002'")), 0);
    QCOMPARE(grid->dataSet()->rowCount(), 2);
    QCOMPARE(rowOf(grid, QStringLiteral("002")), -1);
    QCOMPARE(lastLog(), QStringLiteral("删除操作员 002"));
}

void TestOperatorForms::disableThenEnableWithoutMoving()
{
    TfrmOperator form;
    RunFormCreate(&form);
    DBGrid* grid = gridOf(form);
    QPushButton* stop = button(form, "btnStop");

    grid->setCurrentRow(rowOf(grid, QStringLiteral("001")));
    // 001 is refused. The state count shows that no operator was marked disabled.
    form.btnStopClick();
    QCOMPARE(boxes_->last().text, QStringLiteral("此操作员不能被停用！"));
    QCOMPARE(count(QStringLiteral("select count(*) from operator where state = 1")), 0);

    const int row = rowOf(grid, QStringLiteral("003"));
    // The Stop button's caption follows the current row's state. Each click flips the state and
    // repaints that same row, and the current row stays where it was.
    grid->setCurrentRow(row);
    QCOMPARE(stop->text(), QStringLiteral("停用"));
    QVERIFY(!grid->isRowRed(row));
    form.btnStopClick();
    QCOMPARE(stop->text(), QStringLiteral("启用"));
    QVERIFY(grid->isRowRed(row));
    // state 1 marks a disabled operator and state 0 an enabled one, as counted here and below.
    QCOMPARE(count(QStringLiteral("select state from operator where operno = '003'")), 1);
    QCOMPARE(lastLog(), QStringLiteral("停用操作员 003"));
    form.btnStopClick();
    QCOMPARE(stop->text(), QStringLiteral("停用"));
    QVERIFY(!grid->isRowRed(row));
    QCOMPARE(count(QStringLiteral("select state from operator where operno = '003'")), 0);
    QCOMPARE(lastLog(), QStringLiteral("启用操作员 003"));

    // The caption follows the row moved to; a disabled operator loads red.
    Db::Exec(QStringLiteral("update operator set state = 1 where operno = '002'"));
    // Refresh reloads from the table, so the direct update of 002 shows as a red row with the
    // enable caption.
    form.btnRefreshClick();
    grid->setCurrentRow(rowOf(grid, QStringLiteral("002")));
    QCOMPARE(stop->text(), QStringLiteral("启用"));
    QVERIFY(grid->isRowRed(rowOf(grid, QStringLiteral("002"))));

    // An operator removed meanwhile by another workstation: an error, not a red row over nothing.
    grid->setCurrentRow(rowOf(grid, QStringLiteral("003")));
    // Deleted through the service, not the form. The grid is not reloaded, so it still holds a row
    // for 003.
    DeleteOperator(QStringLiteral("003"));
    boxes_->clear();
    form.btnStopClick();
    QCOMPARE(boxes_->last().text, QStringLiteral("出现错误(操作员不存在)"));
    // Neither the row colour nor the caption changes when the operator has gone.
    QVERIFY(!grid->isRowRed(rowOf(grid, QStringLiteral("003"))));
    QCOMPARE(stop->text(), QStringLiteral("停用"));
}

void TestOperatorForms::clearPasswordNeedsTheRightAndOnly001ClearsHis()
{
    // Known passwords on 001 and 003 let a clear be observed by VerifyOperatorPassword.
    UpdateOperatorPwd(QStringLiteral("001"), QStringLiteral("forgotten"));
    UpdateOperatorPwd(QStringLiteral("003"), QStringLiteral("forgotten"));
    TfrmOperator form;
    RunFormCreate(&form);
    DBGrid* grid = gridOf(form);
    QPushButton* btnPwd = button(form, "btnPwd");

    // Without the right to this form nothing is asked and nothing changes.
    logInAs(QStringLiteral("002"), QStringLiteral("张三"));
    // Under 002 the button is still enabled on row 003; the right is checked only when clicked.
    // The single box shows that no confirmation was asked.
    grid->setCurrentRow(rowOf(grid, QStringLiteral("003")));
    QVERIFY(btnPwd->isEnabled());
    form.btnPwdClick();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("无操作权限"));
    QVERIFY(VerifyOperatorPassword(QStringLiteral("003"), QStringLiteral("forgotten")));

    // Answering No changes nothing either.
    grantMenu(QStringLiteral("002"), 5005);
    boxes_->clear();
    boxes_->queueAnswer(MsgAnswer::No);
    form.btnPwdClick();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("确认进行本操作吗？"));
    QCOMPARE(boxes_->last().title, QStringLiteral("提示"));
    QVERIFY(boxes_->last().icon == MsgIcon::Question);
    QVERIFY(VerifyOperatorPassword(QStringLiteral("003"), QStringLiteral("forgotten")));

    // With the right, another operator's forgotten password is cleared.
    boxes_->clear();
    form.btnPwdClick();
    // Two boxes: the confirmation, confirmed because no answer is queued, and then the success
    // message.
    QCOMPARE(boxes_->count(), 2);
    QCOMPARE(boxes_->last().text, QStringLiteral("操作成功"));
    // A cleared password verifies against the empty string.
    QVERIFY(VerifyOperatorPassword(QStringLiteral("003"), QString()));
    QCOMPARE(lastLog(), QStringLiteral("清空密码 003"));

    // "001"'s password is not his, right or not: the button says so, and a click is refused.
    const QString refusal = QStringLiteral("操作员 001 的密码只能由其本人修改或清空（忘记时在本机运行 tqsl --reset-password 001）");
    // With 002 logged in, selecting 001 disables the button and puts the refusal in its tooltip.
    // Calling the slot directly shows the same text as a box and changes nothing.
    grid->setCurrentRow(rowOf(grid, QStringLiteral("001")));
    QVERIFY(!btnPwd->isEnabled());
    QCOMPARE(btnPwd->toolTip(), refusal);
    boxes_->clear();
    form.btnPwdClick();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, refusal);
    QVERIFY(VerifyOperatorPassword(QStringLiteral("001"), QStringLiteral("forgotten")));

    // "001" clears his own.
    logInAs(QStringLiteral("001"), QStringLiteral("系统管理员"));
    // The selection moves away and back so that 001 becomes current again after the new login.
    grid->setCurrentRow(rowOf(grid, QStringLiteral("002")));
    grid->setCurrentRow(rowOf(grid, QStringLiteral("001")));
    QVERIFY(btnPwd->isEnabled());
    boxes_->clear();
    form.btnPwdClick();
    QCOMPARE(boxes_->last().text, QStringLiteral("操作成功"));
    QVERIFY(VerifyOperatorPassword(QStringLiteral("001"), QString()));
    QCOMPARE(lastLog(), QStringLiteral("清空密码 001"));
}

void TestOperatorForms::nobodyDeletesHimself()
{
    // 002 is given the editor's right and logged in, so the only thing blocking the delete is that
    // it is his own row.
    grantMenu(QStringLiteral("002"), 5005);
    logInAs(QStringLiteral("002"), QStringLiteral("张三"));
    TfrmOperator form;
    RunFormCreate(&form);
    DBGrid* grid = gridOf(form);
    QPushButton* btnDel = button(form, "btnDel");

    grid->setCurrentRow(rowOf(grid, QStringLiteral("002")));
    QVERIFY(!btnDel->isEnabled());
    QCOMPARE(btnDel->toolTip(), QStringLiteral("不能删除当前登录的操作员！"));
    // The slot is called despite the disabled button. The refusal comes with no confirmation, and
    // both table and grid keep the row.
    form.btnDelClick();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("不能删除当前登录的操作员！"));
    QCOMPARE(count(QStringLiteral("select count(*) from operator where operno = '002'")), 1);
    QCOMPARE(grid->dataSet()->rowCount(), 3);

    // Another operator's row may be deleted; "001"'s keeps the answer of a click.
    grid->setCurrentRow(rowOf(grid, QStringLiteral("003")));
    QVERIFY(btnDel->isEnabled());
    QVERIFY(btnDel->toolTip().isEmpty());
    // On 001's row the button stays enabled with no tooltip. The refusal comes only from the
    // click.
    grid->setCurrentRow(rowOf(grid, QStringLiteral("001")));
    QVERIFY(btnDel->isEnabled());
    boxes_->clear();
    form.btnDelClick();
    QCOMPARE(boxes_->last().text, QStringLiteral("此操作员不能被删除！"));
}

void TestOperatorForms::ownPasswordChange_data()
{
    QTest::addColumn<QString>("oldPwd");
    QTest::addColumn<QString>("newPwd");
    QTest::addColumn<QString>("newPwd1");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("changed");
    // The first four rows are refused with the error icon and leave "abc" in place. The last two
    // change it, once to a value with quotes and once to empty.
    QTest::newRow("new ones differ") << "abc" << "n1" << "n2" << "两次输入的密码不一致" << false;
    QTest::newRow("old wrong") << "abd" << "n1" << "n1" << "输入的旧密码不正确" << false;
    // The old password is compared exactly, so a trailing blank makes it wrong.
    QTest::newRow("old with a blank") << "abc " << "n1" << "n1" << "输入的旧密码不正确" << false;
    QTest::newRow("old empty") << "" << "n1" << "n1" << "输入的旧密码不正确" << false;
    QTest::newRow("changed") << "abc" << "n'1\"" << "n'1\"" << "密码修改成功" << true;
    QTest::newRow("to empty") << "abc" << "" << "" << "密码修改成功" << true;
}

void TestOperatorForms::ownPasswordChange()
{
    QFETCH(QString, oldPwd);
    QFETCH(QString, newPwd);
    QFETCH(QString, newPwd1);
    QFETCH(QString, message);
    QFETCH(bool, changed);
    // Logged in as 002, whose stored password is "abc".
    logInAs(QStringLiteral("002"), QStringLiteral("张三"));
    TfrmOperatorPwd form;
    RunFormCreate(&form);
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("edtName"))->text(), QStringLiteral("张三"));
    for (const char* box : {"edtOldPwd", "edtPwd", "edtPwd1"})
        QCOMPARE(edit(form, box)->echoMode(), QLineEdit::Password);
    edit(form, "edtOldPwd")->setText(oldPwd);
    edit(form, "edtPwd")->setText(newPwd);
    edit(form, "edtPwd1")->setText(newPwd1);
    form.btnYesClick();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, message);
    QCOMPARE(boxes_->last().title, QStringLiteral("提示"));
    // The information icon is shown on success and the error icon on every refusal.
    QVERIFY(boxes_->last().icon == (changed ? MsgIcon::Information : MsgIcon::Error));
    // Checking both the new and the old password decides whether the stored hash changed. In the
    // "to empty" row, newPwd is empty.
    QCOMPARE(VerifyOperatorPassword(QStringLiteral("002"), newPwd), changed);
    QCOMPARE(VerifyOperatorPassword(QStringLiteral("002"), QStringLiteral("abc")), !changed);
    // Exactly one log line with this text is written on success, and none on a refusal.
    QCOMPARE(count(QStringLiteral("select count(*) from xlogs where mm = '修改密码'")), changed ? 1 : 0);
}

void TestOperatorForms::ownPasswordChangeOfVanishedOperatorFails()
{
    // The delivered "001" has the empty password: typing it matches only while his row exists.
    const int logsBefore = count(QStringLiteral("select count(*) from xlogs"));
    // Runs as 001 from init. The old-password box is left empty.
    TfrmOperatorPwd form;
    RunFormCreate(&form);
    edit(form, "edtPwd")->setText(QStringLiteral("new"));
    edit(form, "edtPwd1")->setText(QStringLiteral("new"));
    // The row is deleted after the form is created and before the click.
    Db::Exec(QStringLiteral("delete from operator where operno = '001'"));
    form.btnYesClick();
    QCOMPARE(boxes_->count(), 1);
    // Only the absence of the success text is asserted; the failure message itself is not pinned.
    QVERIFY(boxes_->last().text != QStringLiteral("密码修改成功"));
    QCOMPARE(count(QStringLiteral("select count(*) from operator where operno = '001'")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from xlogs")), logsBefore);
}

void TestOperatorForms::pickerListsAllAndNeedsASelection()
{
    TfrmSelOper picker;
    RunFormCreate(&picker);
    picker.show();
    auto* tv = picker.findChild<QTreeWidget*>(QStringLiteral("tv"));
    // The three fixture operators are listed as "[code]name" in table order.
    QCOMPARE(tv->topLevelItemCount(), 3);
    QCOMPARE(tv->topLevelItem(0)->text(0), QStringLiteral("[001]系统管理员"));
    QCOMPARE(tv->topLevelItem(1)->text(0), QStringLiteral("[002]张三"));
    QCOMPARE(button(picker, "btnOk")->text(), QStringLiteral("选中(Enter)"));
    // OK is the default button, which is what lets Return in the tree accept below.
    QVERIFY(button(picker, "btnOk")->isDefault());
    QCOMPARE(button(picker, "btnCancel")->text(), QStringLiteral("取消(Esc)"));

    // With no current item, OK leaves the dialog open and its result stays Rejected.
    tv->clearSelection();
    tv->setCurrentItem(nullptr);
    button(picker, "btnOk")->click();
    QVERIFY(picker.isVisible());
    QCOMPARE(picker.result(), int(QDialog::Rejected));

    // Picks the third item, 003. Return accepts, and operno and opername then give that operator's
    // code and name.
    tv->setCurrentItem(tv->topLevelItem(2));
    QTest::keyClick(tv, Qt::Key_Return);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.operno(), QStringLiteral("003"));
    QCOMPARE(picker.opername(), QStringLiteral("李四"));
}

int main(int argc, char** argv)
{
    // The application exists before the forms are registered. The registration is needed for the
    // CreateRegisteredForm lookups in formsAreRegisteredWithTheirCaptions.
    TApplication app(argc, argv);
    RegisterAdminForms();
    app.setUp();
    TestOperatorForms test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_operatorforms.moc"
