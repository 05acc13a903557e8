// Operators, rights and the navigation catalogue.
#include "SqlHelpers.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "services/LoginAttempts.h"
#include "services/Operators.h"
#include "store/DeliveredRows.h"
#include "services/Rights.h"
#include "services/Settings.h"
#include "platform/DateText.h"
#include "store/DBFun.h"
#include "store/OperationLog.h"
#include "store/Session.h"

#include <QtTest>

namespace {

// Another start of the program: a new connection to the same database.
void reconnect(const TestDb& db)
{
    // Closes before reopening, so the reads that follow come from what the database stored rather
    // than from the old connection. The server backend opens TestServer(), and the file backend
    // opens db.dbPath(). The session settings are applied again, as a new start of the program
    // would apply them.
    Db::Close();
    if (TestOnServer())
        Db::OpenServer(TestServer());
    else
        Db::Open(db.dbPath());
    Db::ApplySessionSettings();
}

// The last wrong password came this many seconds ago (negative: from a desk whose clock is ahead).
void lastFailureSecondsAgo(const QString& operno, int seconds)
{
    // Stamps failtime as the current UTC time minus the given seconds, in DateTimeMsText form. For
    // example, 3 puts the last failure 3 s back, past a 2 s wait. A value of -3600 puts it an hour
    // in the future.
    Query q(QStringLiteral("update operator set failtime = :t where operno = :operno"));
    q.bind(QStringLiteral(":t"), DateTimeMsText(QDateTime::currentDateTimeUtc().addSecs(-seconds)))
        .bind(QStringLiteral(":operno"), operno)
        .exec();
}

// Goes through AddOperator, so the service's refusals and its log line apply, unlike a direct
// insert. An empty pwd means no password.
void addOperator(const QString& operno, const QString& name, const QString& pwd = QString())
{
    TOperator op;
    op.operno = operno;
    op.opername = name;
    op.pwd = pwd;
    AddOperator(op);
}

// Writes rolelist directly, bypassing SaveRoleList and any check. A code can be granted before or
// without an operator row, as savingRightsIsAllOrNothing does for 002.
void grant(const QString& operno, int menuid)
{
    Query q(QStringLiteral("insert into rolelist (operno, menuid) values (:o, :m)"));
    q.bind(QStringLiteral(":o"), operno).bind(QStringLiteral(":m"), menuid).exec();
}

// Menu ids in the order the list returns them, so a comparison also checks the order.
QList<int> menuIds(const ResultSet& rs)
{
    QList<int> ids;
    for (int r = 0; r < rs.rowCount(); ++r)
        ids << rs.value(r, QStringLiteral("menuid")).toInt();
    return ids;
}

} // namespace

class TestOperators : public QObject {
    Q_OBJECT
private slots:
    void superOperatorHoldsEveryFunctionRightButNoMenuRows();
    void menuListFollowsRightsAndFlags();
    void classRightsGuardEveryPath();
    void passwordsAreStoredAsHashesOnly();
    void passwordChangeOfMissingOperatorFails();
    void existsInUseAndState();
    void deleteTakesTheRightsAlong();
    void savingRights();
    void savingRightsIsAllOrNothing();
    void menuArrays();
    void writeLogRecordsOperatorAndTime();
    void changesLogThemselvesAndRefusalsChangeNothing_data();
    void changesLogThemselvesAndRefusalsChangeNothing();
    void allowEditOthersFollowsTheParameter_data();
    void allowEditOthersFollowsTheParameter();
    void loginWaitGrowsAndStops_data();
    void loginWaitGrowsAndStops();
    void wrongPasswordsSlowTheOperatorAcrossRestarts();
    void goodLoginOrPasswordResetEndsTheWait_data();
    void goodLoginOrPasswordResetEndsTheWait();
};

// For "001", HasFuncRight holds even for ids absent from the catalogue (99999, function 77), while
// HasMenuRight finds no row. Any other operator needs a rolelist2 row that matches both the menu
// id and the function number.
void TestOperators::superOperatorHoldsEveryFunctionRightButNoMenuRows()
{
    TestDb db;
    QVERIFY(HasFuncRight(QStringLiteral("001"), 2005, 2));
    QVERIFY(HasFuncRight(QStringLiteral("001"), 99999, 77));
    QVERIFY(!HasMenuRight(QStringLiteral("001"), 2005));
    addOperator(QStringLiteral("002"), QStringLiteral("张三"));
    QVERIFY(!HasFuncRight(QStringLiteral("002"), 2005, 2));
    Db::Exec(QStringLiteral("insert into rolelist2 values ('002', 2005, 2)"));
    QVERIFY(HasFuncRight(QStringLiteral("002"), 2005, 2));
    QVERIFY(!HasFuncRight(QStringLiteral("002"), 2006, 2));
}

void TestOperators::menuListFollowsRightsAndFlags()
{
    TestDb db;
    // The super operator's list is the whole menus table, whatever rolelist holds.
    const int all = countRows(QStringLiteral("select count(*) from menus"));
    QCOMPARE(GetMenuList(QStringLiteral("001")).rowCount(), all);

    addOperator(QStringLiteral("002"), QStringLiteral("张三"));
    grant(QStringLiteral("002"), 2005);
    grant(QStringLiteral("002"), 3015);
    grant(QStringLiteral("002"), 424242);   // a right to an entry that no longer exists
    // Flag 1 removes entry 3015 from every list, 001's included, hence all - 1. The right to
    // 424242 has no menus row to join, so 2005 is left alone.
    Db::Exec(QStringLiteral("update menus set flag = 1 where menuid = 3015"));
    QCOMPARE(menuIds(GetMenuList(QStringLiteral("002"))), QList<int>{2005});
    QCOMPARE(GetMenuList(QStringLiteral("001")).rowCount(), all - 1);
    // A code that only looks like a pattern or a quote grants nothing.
    QCOMPARE(GetMenuList(QStringLiteral("00%")).rowCount(), 0);
    QCOMPARE(GetMenuList(QStringLiteral("' or '1'='1")).rowCount(), 0);

    // The module list ends with the help module, so ordering by module places it last.
    const ResultSet modules = GetModuleList();
    QCOMPARE(modules.value(modules.rowCount() - 1, QStringLiteral("modulename")).toString(), QStringLiteral("系统帮助"));
}

void TestOperators::classRightsGuardEveryPath()
{
    TestDb db;
    addOperator(QStringLiteral("002"), QStringLiteral("张三"));
    grant(QStringLiteral("002"), 1010);
    // 001 passes for any form; 002 holds only entry 1010's right.
    QVERIFY(HasClassRight(QStringLiteral("001"), QStringLiteral("TfrmPersonImport")));
    QVERIFY(HasClassRight(QStringLiteral("002"), QStringLiteral("TfrmPerson")));
    QVERIFY(!HasClassRight(QStringLiteral("002"), QStringLiteral("TfrmPersonImport")));
    QVERIFY(HasClassRight(QStringLiteral("002"), QStringLiteral("TfrmPersonMdy")));   // editors belong to their list
    Db::Exec(QStringLiteral("update menus set flag = 1 where menuid = 1010"));
    QVERIFY(HasClassRight(QStringLiteral("002"), QStringLiteral("TfrmPerson")));      // no active entry names it any more
}

// The stored pwd must not contain the plain text, and a new operator's state is NULL rather than
// 0.
void TestOperators::passwordsAreStoredAsHashesOnly()
{
    TestDb db;
    addOperator(QStringLiteral("002"), QStringLiteral("张三"), QStringLiteral("Secret'1"));
    Query q(QStringLiteral("select pwd, state from operator where operno = '002'"));
    q.exec();
    QVERIFY(q.next());
    QVERIFY(!q.text(QStringLiteral("pwd")).contains(QLatin1String("Secret")));
    QVERIFY(q.value(QStringLiteral("state")).isNull());

    // The check is case-sensitive. An unknown code fails even with an empty password, and 001
    // starts with an empty password in a fresh database.
    QVERIFY(VerifyOperatorPassword(QStringLiteral("002"), QStringLiteral("Secret'1")));
    QVERIFY(!VerifyOperatorPassword(QStringLiteral("002"), QStringLiteral("secret'1")));
    QVERIFY(!VerifyOperatorPassword(QStringLiteral("003"), QString()));
    QVERIFY(VerifyOperatorPassword(QStringLiteral("001"), QString()));

    // GetOperator never hands the stored password back, and the list carries no pwd column. An
    // unknown code yields an empty record instead of an error.
    const TOperator op = GetOperator(QStringLiteral("002"));
    QCOMPARE(op.opername, QStringLiteral("张三"));
    QVERIFY(op.pwd.isEmpty());
    QVERIFY(!GetOperatorList().columns.contains(QStringLiteral("pwd")));
    QCOMPARE(GetOperator(QStringLiteral("nobody")).operno, QString());

    // Setting an empty password is how a password is cleared; the empty string then verifies.
    UpdateOperatorPwd(QStringLiteral("002"), QString());
    QVERIFY(VerifyOperatorPassword(QStringLiteral("002"), QString()));

    // His own change needs the password he has now, asked where the new one is written.
    CurrentOperNo = QStringLiteral("002");
    // The wrong current password is refused, and the stored one stays as it was.
    QVERIFY_THROWS_EXCEPTION(Refusal, ChangeOwnPassword(QStringLiteral("wrong"), QStringLiteral("new")));
    QVERIFY(VerifyOperatorPassword(QStringLiteral("002"), QString()));
    ChangeOwnPassword(QString(), QStringLiteral("new"));
    QVERIFY(VerifyOperatorPassword(QStringLiteral("002"), QStringLiteral("new")));
}

// A missing code raises AppError instead of quietly updating zero rows.
void TestOperators::passwordChangeOfMissingOperatorFails()
{
    TestDb db;
    QVERIFY_THROWS_EXCEPTION(AppError, UpdateOperatorPwd(QStringLiteral("nobody"), QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(AppError, UpdateOperatorState(QStringLiteral("nobody"), 1));
}

void TestOperators::existsInUseAndState()
{
    TestDb db;
    addOperator(QStringLiteral("002"), QStringLiteral("张三"));
    TOperator probe;
    probe.operno = QStringLiteral("009");
    probe.opername = QStringLiteral("张三");
    // OperatorExists is true when either the code or the name is taken, so 009 named 张三 counts.
    QVERIFY(OperatorExists(probe));               // the name is taken
    probe.opername = QStringLiteral("李四");
    QVERIFY(!OperatorExists(probe));
    probe.operno = QStringLiteral("002");
    QVERIFY(OperatorExists(probe));               // the code is taken

    QVERIFY(!OperatorInUse(QStringLiteral("002")));
    // Here 002 appears only as check_operno and 001 only as operno; either column makes an
    // operator in use.
    Db::Exec(QStringLiteral("insert into jjdata (pid, operno, check_operno) values (1, '001', '002')"));
    QVERIFY(OperatorInUse(QStringLiteral("002")));   // reviewed only
    QVERIFY(OperatorInUse(QStringLiteral("001")));

    // The stored state comes back in the xstate field.
    UpdateOperatorState(QStringLiteral("002"), 1);
    QCOMPARE(GetOperator(QStringLiteral("002")).xstate, 1);
}

// Deleting an operator also removes their rows in rolelist and rolelist2, so the code can be
// reused without leftover rights.
void TestOperators::deleteTakesTheRightsAlong()
{
    TestDb db;
    addOperator(QStringLiteral("002"), QStringLiteral("张三"));
    grant(QStringLiteral("002"), 2005);
    Db::Exec(QStringLiteral("insert into rolelist2 values ('002', 2005, 2)"));
    DeleteOperator(QStringLiteral("002"));
    QCOMPARE(countRows(QStringLiteral("select count(*) from operator where operno = '002'")), 0);
    QCOMPARE(countRows(QStringLiteral("select count(*) from rolelist where operno = '002'")), 0);
    QCOMPARE(countRows(QStringLiteral("select count(*) from rolelist2 where operno = '002'")), 0);
    // A new operator with the same code inherits nothing.
    addOperator(QStringLiteral("002"), QStringLiteral("王五"));
    QVERIFY(!HasMenuRight(QStringLiteral("002"), 2005));
}

void TestOperators::savingRights()
{
    TestDb db;
    std::vector<TMenu> menus = GetMenuAry();
    QVERIFY(!menus.empty());
    // Nothing changed: nothing written.
    SaveRoleList(QStringLiteral("002"), menus);
    QCOMPARE(countRows(QStringLiteral("select count(*) from rolelist")), 0);

    for (TMenu& m : menus)
        m.checknew = m.menuid == 2005 || m.menuid == 4005;
    SaveRoleList(QStringLiteral("002"), menus);
    // check is still false for both ticked entries, so the second call tries the grants again; the
    // count proves that a duplicate row is not added.
    SaveRoleList(QStringLiteral("002"), menus);   // granting twice keeps one row
    QCOMPARE(countRows(QStringLiteral("select count(*) from rolelist where operno = '002'")), 2);

    for (TMenu& m : menus) {
        // check now mirrors what is stored. Only 2005 goes from true to false, so only its row is
        // removed.
        m.check = m.checknew;
        m.checknew = m.menuid == 4005;
    }
    menus.front().check = true;   // unticking a right whose row is missing does nothing
    menus.front().checknew = false;
    SaveRoleList(QStringLiteral("002"), menus);
    QVERIFY(!HasMenuRight(QStringLiteral("002"), 2005));
    QVERIFY(HasMenuRight(QStringLiteral("002"), 4005));

    std::vector<TMenu2> functions = GetMenu2Ary();
    // One function entry per delivered function.
    QCOMPARE(functions.size(), DeliveredFunctions().size());
    // Every function entry of menu 2006 is ticked. Function 2 of 2006 then passes, and 2005's does
    // not.
    for (TMenu2& f : functions)
        f.checknew = f.menuid == 2006;
    SaveRoleList2(QStringLiteral("002"), functions);
    QVERIFY(HasFuncRight(QStringLiteral("002"), 2006, 2));
    QVERIFY(!HasFuncRight(QStringLiteral("002"), 2005, 2));
}

void TestOperators::savingRightsIsAllOrNothing()
{
    TestDb db;
    // The trigger refuses the insert of 4005. The planned removal of 2003 and the grant of 2005
    // must both be undone with it, which the two checks below prove.
    grant(QStringLiteral("002"), 2003);
    // A trigger makes the second grant fail half-way.
    FailWrites(QStringLiteral("no4005"), QStringLiteral("before insert"), QStringLiteral("rolelist"),
               QStringLiteral("new.menuid = 4005"), QStringLiteral("写入失败"));
    std::vector<TMenu> menus = GetMenuAry();
    for (TMenu& m : menus) {
        m.check = m.menuid == 2003;
        m.checknew = m.menuid == 2005 || m.menuid == 4005;
    }
    QVERIFY_THROWS_EXCEPTION(AppError, SaveRoleList(QStringLiteral("002"), menus));
    QVERIFY(HasMenuRight(QStringLiteral("002"), 2003));
    QVERIFY(!HasMenuRight(QStringLiteral("002"), 2005));
}

void TestOperators::menuArrays()
{
    TestDb db;
    // One TMenu per row of menus. The first belongs to module 1 and carries its module and form
    // names, with both ticks off.
    const std::vector<TMenu> menus = GetMenuAry();
    QCOMPARE(int(menus.size()), countRows(QStringLiteral("select count(*) from menus")));
    QVERIFY(!menus.empty());
    const TMenu& first = menus.front();
    QCOMPARE(first.moduleid, 1);
    QVERIFY(!first.modulename.isEmpty());
    QVERIFY(!first.classname2.isEmpty());
    QVERIFY(!first.check && !first.checknew);
    const std::vector<TMenu2> functions = GetMenu2Ary();
    QVERIFY(!functions.empty());
    // In menu order: the employee entry's right to the ID card and bank account numbers first.
    QCOMPARE(functions.front().menuname, QStringLiteral("员工信息"));
    QCOMPARE(functions.front().funcname, QStringLiteral("查看身份证和银行账号"));
}

void TestOperators::writeLogRecordsOperatorAndTime()
{
    TestDb db;
    // WriteLog takes the operator code and name from these session globals. They are cleared at
    // the end because globals outlive this test's database.
    CurrentOperNo = QStringLiteral("001");
    CurrentOperName = QStringLiteral("系统管理员");
    WriteLog(QStringLiteral("登录系统"));
    Query q(QStringLiteral("select dt, operno, opername, mm from xlogs"));
    q.exec();
    QVERIFY(q.next());
    // The stamp carries milliseconds, as yyyy-MM-dd hh:mm:ss.zzz.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                .match(q.text(QStringLiteral("dt")))
                .hasMatch());
    QCOMPARE(q.text(QStringLiteral("operno")), QStringLiteral("001"));
    QCOMPARE(q.text(QStringLiteral("opername")), QStringLiteral("系统管理员"));
    QCOMPARE(q.text(QStringLiteral("mm")), QStringLiteral("登录系统"));
    CurrentOperNo.clear();
    CurrentOperName.clear();
}

// Operators as stored and the log, to prove a refusal changed nothing.
QString operatorSnapshot()
{
    // Each operator becomes code:name:state:stored pwd, with a NULL state read as 0, followed by
    // the log's row count. Any changed row or added log line therefore changes the string.
    Query q(QStringLiteral("select operno || ':' || opername || ':' || coalesce(state, 0) || ':' || pwd from operator order by operno"));
    q.exec();
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    return rows.join(QLatin1Char(',')) + QStringLiteral(" / ") + QString::number(countRows(QStringLiteral("select count(*) from xlogs")));
}

void TestOperators::changesLogThemselvesAndRefusalsChangeNothing_data()
{
    // Each action is a short phrase that the test reads. The first word is the command and the
    // last word is the operator code. "by X" logs in as 002, or nobody for "-". "long" asks for a
    // 19-character password, "reviewer" makes 002 a reviewer, and "张三" picks the taken name.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");   // the refusal, or the log line written
    QTest::addColumn<bool>("refused");
    QTest::newRow("add") << "add 003" << "创建操作员 003" << false;
    QTest::newRow("add with a taken name") << "add 003 as 张三" << "编码或名称已存在！" << true;
    QTest::newRow("add with a taken code") << "add 002" << "编码或名称已存在！" << true;
    // The login dialog takes 50 characters of a code and 18 of a password: nothing longer is stored.
    QTest::newRow("add with a code too long") << QStringLiteral("add ") + QString(51, QLatin1Char('9'))
                                              << "操作员编码不能超过50个字符" << true;
    QTest::newRow("add with a password too long") << "add 003 long" << "密码不能超过18个字符" << true;
    QTest::newRow("a new password too long") << "password long 002" << "密码不能超过18个字符" << true;
    QTest::newRow("delete") << "delete 002" << "删除操作员 002" << false;
    QTest::newRow("delete 001") << "delete 001" << "此操作员不能被删除！" << true;
    QTest::newRow("delete a reviewer") << "delete reviewer 002" << "正在使用，不允许删除！" << true;
    QTest::newRow("disable") << "disable 002" << "停用操作员 002" << false;
    QTest::newRow("disable 001") << "disable 001" << "此操作员不能被停用！" << true;
    QTest::newRow("clear a password") << "clear 002" << "清空密码 002" << false;
    QTest::newRow("another's password") << "password 002" << "修改密码 002" << false;
    QTest::newRow("own password") << "password 001" << "修改密码" << false;
    // Logged in as "002", who holds the right to the operator form.
    QTest::newRow("deleting himself") << "delete by 002 002" << "不能删除当前登录的操作员！" << true;
    const QString only001 = QStringLiteral("操作员 001 的密码只能由其本人修改或清空（忘记时在本机运行 tqsl --reset-password 001）");
    QTest::newRow("clearing 001's password") << "clear by 002 001" << only001 << true;
    QTest::newRow("changing 001's password") << "password by 002 001" << only001 << true;
    QTest::newRow("own password, not 001") << "password by 002 002" << "修改密码" << false;
    // The command line, where nobody is logged in.
    QTest::newRow("reset on the machine") << "reset by - 001" << "重置密码 001" << false;
    QTest::newRow("reset of an unknown code") << "reset by - 009" << "操作员编码不存在：009" << true;
}

void TestOperators::changesLogThemselvesAndRefusalsChangeNothing()
{
    QFETCH(QString, action);
    QFETCH(QString, message);
    QFETCH(bool, refused);
    TestDb db;
    // 002's own creation writes the first log line, which is why a successful action leaves two.
    addOperator(QStringLiteral("002"), QStringLiteral("张三"), QStringLiteral("secret-002"));
    if (action.contains(QLatin1String("reviewer")))
        Db::Exec(QStringLiteral("insert into jjdata (pid, check_operno) values (1, '002')"));
    if (action.contains(QLatin1String(" by "))) {
        // Any " by " action first gives 002 the right 5005. The third word then chooses between a
        // login as 002 and no login at all.
        grant(QStringLiteral("002"), 5005);
        CurrentOperNo = action.section(QLatin1Char(' '), 2, 2) == QLatin1String("-") ? QString() : QStringLiteral("002");
    }
    const QString before = operatorSnapshot();
    // The last word. For example, "delete reviewer 002" gives 002, while "add 003 long" gives
    // "long", which only the add branch ignores by taking its code from the second word.
    const QString operno = action.section(QLatin1Char(' '), -1);
    // Nineteen characters, one past the 18 allowed. Otherwise the password is "pw-" plus the code,
    // such as "pw-003", which the log check below looks for.
    const QString secret = action.contains(QLatin1String(" long")) ? QString(19, QLatin1Char('x'))
                                                                   : QStringLiteral("pw-") + operno;
    QString refusal;
    // Only a Refusal is caught here; any other exception ends the test as a failure.
    try {
        if (action.startsWith(QLatin1String("add")))
            addOperator(action.section(QLatin1Char(' '), 1, 1),
                        action.contains(QStringLiteral("张三")) ? QStringLiteral("张三") : QStringLiteral("新人"), secret);
        else if (action.startsWith(QLatin1String("delete")))
            DeleteOperator(operno);
        else if (action.startsWith(QLatin1String("disable")))
            UpdateOperatorState(operno, 1);
        else if (action.startsWith(QLatin1String("clear")))
            ClearOperatorPwd(operno);
        else if (action.startsWith(QLatin1String("reset")))
            ResetOperatorPwd(operno);
        else
            UpdateOperatorPwd(operno, secret);
    } catch (const Refusal& e) {
        refusal = e.text();
    }
    // A refusal must leave the operators and the log exactly as they were, with not even a log
    // line added.
    if (refused) {
        QCOMPARE(refusal, message);
        QCOMPARE(operatorSnapshot(), before);
        return;
    }
    QCOMPARE(refusal, QString());
    // A reset empties only the named operator's password; 002 keeps his.
    if (action.startsWith(QLatin1String("reset")))
        QVERIFY(HasEmptyPassword(operno) && !HasEmptyPassword(QStringLiteral("002")));
    // Two lines: 002's creation and the action's own.
    QCOMPARE(countRows(QStringLiteral("select count(*) from xlogs")), 2);
    // RowOrder in descending order gives the newest line, the one the action wrote.
    Query q(QStringLiteral("select mm from xlogs order by ") + RowOrder() + QStringLiteral(" desc limit 1"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("mm")), message);
    // No password reaches the log, neither the one set nor the one before.
    QCOMPARE(countRows(QStringLiteral("select count(*) from xlogs where mm like '%pw-%' or mm like '%secret%'")), 0);
}

void TestOperators::allowEditOthersFollowsTheParameter_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("1 allows") << "1" << true;
    QTest::newRow("blanks around 1") << " 1 " << true;
    QTest::newRow("0 forbids") << "0" << false;
    QTest::newRow("empty forbids") << "" << false;
    QTest::newRow("anything else forbids") << "yes" << false;
}

void TestOperators::allowEditOthersFollowsTheParameter()
{
    QFETCH(QString, other);
    QFETCH(bool, allowed);
    TestDb db;
    // Preset to the opposite of the expected value, so a load that left the flag untouched would
    // fail. Only "1", after blanks are trimmed, allows editing others.
    AllowEditOthers = !allowed;
    SetParam(QStringLiteral("OTHER"), other);
    LoadSessionSettings();
    QCOMPARE(AllowEditOthers, allowed);
    // ClearSession resets the operator code, the name and the flag together.
    ClearSession();
    QVERIFY(CurrentOperNo.isEmpty() && CurrentOperName.isEmpty() && !AllowEditOthers);
}

void TestOperators::loginWaitGrowsAndStops_data()
{
    // The first two failures cost nothing. The third costs 2 s, and each further one doubles the
    // wait: 4, 8, 16, then 32 at the seventh. The eighth would be 64 but is capped at 60, and
    // 100000 must stay capped instead of overflowing the doubling.
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("seconds");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("second is free") << 2 << 0;
    QTest::newRow("third") << 3 << 2;
    QTest::newRow("fourth doubles") << 4 << 4;
    QTest::newRow("seventh") << 7 << 32;
    QTest::newRow("eighth is capped") << 8 << 60;
    QTest::newRow("many stay capped") << 100000 << 60;
}

void TestOperators::loginWaitGrowsAndStops()
{
    QFETCH(int, failures);
    QFETCH(int, seconds);
    // LoginWaitSeconds is a plain function of the count and needs no database.
    QCOMPARE(LoginWaitSeconds(failures), seconds);
}

void TestOperators::wrongPasswordsSlowTheOperatorAcrossRestarts()
{
    TestDb db;
    addOperator(QStringLiteral("002"), QStringLiteral("张三"), QStringLiteral("pw-2"));
    addOperator(QStringLiteral("003"), QStringLiteral("李四"), QStringLiteral("pw-3"));
    const QString ops = QStringLiteral("select count(*) from operator");
    // The first two wrong passwords are free; the third makes the caller wait 2000 ms.
    for (int i = 0; i < 2; ++i) {
        const LoginResult r = TryLogin(QStringLiteral("002"), QStringLiteral("bad"));
        QCOMPARE(r.outcome, LoginOutcome::WrongPassword);
        QCOMPARE(r.waitMs, 0LL);
    }
    LoginResult r = TryLogin(QStringLiteral("002"), QStringLiteral("bad"));
    QCOMPARE(r.outcome, LoginOutcome::WrongPassword);
    QCOMPARE(r.waitMs, 2000LL);

    // Another start sees the wait; the right password is not even looked at and nothing is counted.
    reconnect(db);
    const qint64 left = LoginWaitLeftMs(QStringLiteral("002"));
    QVERIFY2(left > 0 && left <= 2000, qPrintable(QString::number(left)));
    r = TryLogin(QStringLiteral("002"), QStringLiteral("pw-2"));
    QCOMPARE(r.outcome, LoginOutcome::Waiting);
    QVERIFY(r.waitMs > 0 && r.waitMs <= 2000);
    // A login refused for waiting does not add to the count, so it stays at 3.
    QCOMPARE(countRows(QStringLiteral("select failcount from operator where operno = '002'")), 3);
    // Only that operator waits; an unknown code counts nowhere.
    QCOMPARE(LoginWaitLeftMs(QStringLiteral("003")), 0LL);
    QCOMPARE(TryLogin(QStringLiteral("003"), QStringLiteral("pw-3")).outcome, LoginOutcome::Accepted);
    // An unknown code answers exactly as a wrong password does and adds no operator row: the count
    // of 3 is 001, 002 and 003.
    QCOMPARE(TryLogin(QStringLiteral("999"), QStringLiteral("x")).outcome, LoginOutcome::WrongPassword);
    QCOMPARE(countRows(ops), 3);

    // The wait over, the next wrong password doubles it; many stay at a minute.
    lastFailureSecondsAgo(QStringLiteral("002"), 3);
    QCOMPARE(LoginWaitLeftMs(QStringLiteral("002")), 0LL);
    QCOMPARE(TryLogin(QStringLiteral("002"), QStringLiteral("bad")).waitMs, 4000LL);
    // Set to 40, the next failure makes 41, far past the cap, so the wait is the 60 s maximum.
    Db::Exec(QStringLiteral("update operator set failcount = 40 where operno = '002'"));
    lastFailureSecondsAgo(QStringLiteral("002"), 61);
    QCOMPARE(TryLogin(QStringLiteral("002"), QStringLiteral("bad")).waitMs, 60000LL);
    // A desk whose clock runs an hour behind the one that counted still waits at most the minute.
    lastFailureSecondsAgo(QStringLiteral("002"), -3600);
    QCOMPARE(LoginWaitLeftMs(QStringLiteral("002")), 60000LL);

    // A disabled operator with the right password is refused and his count stays.
    lastFailureSecondsAgo(QStringLiteral("002"), 61);
    Db::Exec(QStringLiteral("update operator set state = 1 where operno = '002'"));
    QCOMPARE(TryLogin(QStringLiteral("002"), QStringLiteral("pw-2")).outcome, LoginOutcome::Disabled);
    QCOMPARE(countRows(QStringLiteral("select failcount from operator where operno = '002'")), 41);
}

void TestOperators::goodLoginOrPasswordResetEndsTheWait_data()
{
    QTest::addColumn<bool>("reset");
    QTest::newRow("good login") << false;
    QTest::newRow("password reset on the command line") << true;
}

void TestOperators::goodLoginOrPasswordResetEndsTheWait()
{
    QFETCH(bool, reset);
    TestDb db;
    addOperator(QStringLiteral("002"), QStringLiteral("张三"), QStringLiteral("pw-2"));
    // Three wrong passwords start a 2 s wait.
    for (int i = 0; i < 3; ++i)
        TryLogin(QStringLiteral("002"), QStringLiteral("bad"));
    QVERIFY(LoginWaitLeftMs(QStringLiteral("002")) > 0);
    if (reset) {
        // The reset needs no wait to be over.
        ResetOperatorPwd(QStringLiteral("002"));
    } else {
        // Five seconds back, past the 2 s wait, so the good password is looked at.
        lastFailureSecondsAgo(QStringLiteral("002"), 5);
        QCOMPARE(TryLogin(QStringLiteral("002"), QStringLiteral("pw-2")).outcome, LoginOutcome::Accepted);
    }
    QCOMPARE(LoginWaitLeftMs(QStringLiteral("002")), 0LL);
    // Both paths zero the count and empty failtime, which RowText shows as "0|".
    QCOMPARE(RowText(QStringLiteral("select failcount, failtime from operator where operno = '002'"), QStringLiteral("|")),
             QStringLiteral("0|"));
    // The count starts again: the next two wrong passwords are free.
    TryLogin(QStringLiteral("002"), QStringLiteral("bad"));
    QCOMPARE(TryLogin(QStringLiteral("002"), QStringLiteral("bad")).waitMs, 0LL);
    // After a reset the password is empty, so the empty string logs in. Otherwise the old password
    // still does.
    QCOMPARE(TryLogin(QStringLiteral("002"), reset ? QString() : QStringLiteral("pw-2")).outcome, LoginOutcome::Accepted);
}

QTEST_GUILESS_MAIN(TestOperators)
#include "tst_operators.moc"
