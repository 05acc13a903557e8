// The login dialog: the remembered code, the lookup on leaving the code box, the password check
// against the stored hash, refusals, the log rows, cancelling, moving the borderless dialog, the
// hint and the password question of "001", slowed repeated failures that outlast a restart, and a
// read-only database.
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "services/Operators.h"
#include "shell/Application.h"
#include "shell/Login.h"
#include "shell/LoginPwd.h"
#include "shell/MainDM.h"
#include "platform/ConfigFile.h"
#include "store/Session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// One row of xlogs; mm is the message text the tests compare.
struct LogRow {
    QString operno;
    QString opername;
    QString mm;
};

// All log rows ordered by dt, so rows[0] is the earliest.
QList<LogRow> logRows()
{
    QList<LogRow> rows;
    Query q(QStringLiteral("select operno, opername, mm from xlogs order by dt"));
    q.exec();
    while (q.next())
        rows.push_back({q.text(QStringLiteral("operno")), q.text(QStringLiteral("opername")), q.text(QStringLiteral("mm"))});
    return rows;
}

void addOperator(const QString& code, const QString& name, const QString& password)
{
    TOperator op;
    op.operno = code;
    op.opername = name;
    op.pwd = password;
    AddOperator(op);
}

// "001" sets his own password, as only he may.
void setSuperPassword(const QString& password)
{
    // The update runs as "001" himself; afterwards nobody is logged in again. The log is emptied
    // so that tests counting rows see only their own.
    CurrentOperNo = kSuperOperNo;
    UpdateOperatorPwd(kSuperOperNo, password);
    CurrentOperNo.clear();
    Db::Exec(QStringLiteral("delete from xlogs"));
}

// Like TestLogin::edit but for any widget; used on the password question.
QLineEdit* editIn(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QLatin1String(name)); }

} // namespace

// Drives the real login dialog against a fresh test database for each test function.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void looksAsDescribed();
    void firstStartOffersAnEmptyCodeBox();
    void rememberedCode_data();
    void rememberedCode();
    void login_data();
    void login();
    void unknownCodeOnLeavingTheBox_data();
    void unknownCodeOnLeavingTheBox();
    void okLogsInOnlyTheCodeInTheBoxNow_data();
    void okLogsInOnlyTheCodeInTheBoxNow();
    void cancel_data();
    void cancel();
    void databaseFailureDuringTheLookupKeepsTheDialogOpen();
    void draggingMovesAndSizes_data();
    void draggingMovesAndSizes();
    void hintShowsOnlyWhile001HasTheEmptyPassword();
    void superOperatorWithTheEmptyPasswordIsAskedToSetOne_data();
    void superOperatorWithTheEmptyPasswordIsAskedToSetOne();
    void repeatedFailuresOfOneCodeAreSlowed();
    void waitSurvivesARestart();
    void readOnlyDatabaseLogsInWithoutWriting();

private:
    // Returns whether the dialog became the active window; the focus checks that follow rely on
    // that.
    bool showDialog(TfrmLogin& dlg);
    QLineEdit* edit(TfrmLogin& dlg, const char* name) { return dlg.findChild<QLineEdit*>(QLatin1String(name)); }
    QPushButton* button(TfrmLogin& dlg, const char* name) { return dlg.findChild<QPushButton*>(QLatin1String(name)); }
    // The login writes config.ini only when it remembers a code, so its absence shows that nothing
    // was remembered.
    bool configWritten() const { return QFile::exists(db_->dir() + QStringLiteral("/config.ini")); }

    std::unique_ptr<TestDb> db_;
};

void TestLogin::init()
{
    db_ = std::make_unique<TestDb>();
    // Seeds "002" with password "Abc", "003" (then disabled, the state the "disabled operator"
    // rows rely on) and "A01" with the empty password.
    addOperator(QStringLiteral("002"), QStringLiteral("张三"), QStringLiteral("Abc"));
    addOperator(QStringLiteral("003"), QStringLiteral("李四"), QStringLiteral("pw3"));
    UpdateOperatorState(QStringLiteral("003"), 1);
    addOperator(QStringLiteral("A01"), QStringLiteral("王五"), QString());
    // Seeded as the administrator, whose log lines are not the login's; the dialog starts with
    // nobody logged in.
    Db::Exec(QStringLiteral("delete from xlogs"));
    CurrentOperNo.clear();
    CurrentOperName.clear();
}

void TestLogin::cleanup()
{
    db_.reset();
    CurrentOperNo.clear();
    CurrentOperName.clear();
}

bool TestLogin::showDialog(TfrmLogin& dlg)
{
    dlg.show();
    return QTest::qWaitForWindowActive(&dlg);
}

void TestLogin::looksAsDescribed()
{
    MessageRecorder boxes;
    TfrmLogin dlg;
    QVERIFY(showDialog(dlg));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("系统登陆"));
    QVERIFY(dlg.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("lblCode"))->text(), QStringLiteral("操作员编码"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("lblPwd"))->text(), QStringLiteral("密  码"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("操作员名称"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("默认编码 001，密码空"));
    QCOMPARE(button(dlg, "btnOk")->text(), QStringLiteral("登 录"));
    QCOMPARE(button(dlg, "btnCancel")->text(), QStringLiteral("取 消"));
    QCOMPARE(edit(dlg, "edtCode")->maxLength(), 50);
    QCOMPARE(edit(dlg, "edtPwd")->maxLength(), 18);
    QCOMPARE(edit(dlg, "edtPwd")->echoMode(), QLineEdit::Password);
    edit(dlg, "edtPwd")->setText(QStringLiteral("Ab1"));
    // Three typed characters show as three asterisks.
    QCOMPARE(edit(dlg, "edtPwd")->displayText(), QStringLiteral("***"));
    QVERIFY(edit(dlg, "edtName")->isReadOnly());
    QCOMPARE(edit(dlg, "edtName")->focusPolicy(), Qt::NoFocus);

    // The picture fills the dialog; its corners are cut away.
    const QLabel* image = dlg.findChild<QLabel*>(QStringLiteral("Image1"));
    QCOMPARE(image->geometry(), dlg.rect());
    const QRegion mask = dlg.mask();
    // The mask keeps the centre and the middle of the top and left edges but none of the four
    // corner pixels.
    QVERIFY(mask.contains(dlg.rect().center()));
    for (const QPoint corner : {QPoint(0, 0), QPoint(dlg.width() - 1, 0), QPoint(0, dlg.height() - 1),
                                QPoint(dlg.width() - 1, dlg.height() - 1)})
        QVERIFY2(!mask.contains(corner), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
    QVERIFY(mask.contains(QPoint(dlg.width() / 2, 0)));
    QVERIFY(mask.contains(QPoint(0, dlg.height() / 2)));
    QCOMPARE(boxes.count(), 0);
}

void TestLogin::firstStartOffersAnEmptyCodeBox()
{
    MessageRecorder boxes;
    TfrmLogin dlg;
    QVERIFY(showDialog(dlg));
    QVERIFY(edit(dlg, "edtCode")->text().isEmpty());
    QVERIFY(edit(dlg, "edtName")->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), edit(dlg, "edtCode"));
    QCOMPARE(boxes.count(), 0);
    // Showing the dialog alone must write no config file.
    QVERIFY(!configWritten());
}

void TestLogin::rememberedCode_data()
{
    // Columns: the code stored in the config, the code and name the dialog then shows, the widget
    // with focus, and the expected error text, empty for none.
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("message");
    QTest::newRow("operator still there") << "002" << "002" << "张三" << "edtPwd" << "";
    QTest::newRow("operator deleted meanwhile") << "009" << "" << "" << "edtCode" << "编码不存在！";
    // Quotes in the stored value are taken as a literal code, which is not found.
    QTest::newRow("hand-edited with quotes") << "00' or '1'='1" << "" << "" << "edtCode" << "编码不存在！";
}

void TestLogin::rememberedCode()
{
    QFETCH(QString, remembered);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, focus);
    QFETCH(QString, message);
    // Stored before the dialog is built, so the dialog finds it when it is shown.
    WriteConfigString(QStringLiteral("Login"), QStringLiteral("OperNo"), remembered);

    MessageRecorder boxes;
    TfrmLogin dlg;
    QVERIFY(showDialog(dlg));
    QCOMPARE(edit(dlg, "edtCode")->text(), code);
    QCOMPARE(edit(dlg, "edtName")->text(), name);
    QCOMPARE(QApplication::focusWidget(), edit(dlg, qPrintable(focus)));
    if (message.isEmpty()) {
        QCOMPARE(boxes.count(), 0);
    } else {
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(boxes.last().title, QStringLiteral("错误"));
        QCOMPARE(boxes.last().icon, MsgIcon::Error);
    }
    // A remembered code that is not found still leaves the dialog open.
    QVERIFY(dlg.isVisible());
}

void TestLogin::login_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("loggedIn");      // empty when refused
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("log");
    // "a01" logs in as "A01": the code matches in any letter case, but "abc" against "Abc" shows
    // the password is case-sensitive.
    QTest::newRow("super operator, empty password") << "001" << "" << "001" << "系统管理员" << "" << "登录系统";
    QTest::newRow("own password") << "002" << "Abc" << "002" << "张三" << "" << "登录系统";
    QTest::newRow("code typed in small letters") << "a01" << "" << "A01" << "王五" << "" << "登录系统";
    QTest::newRow("password in other letter case") << "002" << "abc" << "" << "" << "密码不正确"
                                                   << "登录失败：操作员编码 002，密码不正确";
    QTest::newRow("no password typed") << "002" << "" << "" << "" << "密码不正确"
                                       << "登录失败：操作员编码 002，密码不正确";
    QTest::newRow("password typed where none is set") << "001" << "x" << "" << "" << "密码不正确"
                                                      << "登录失败：操作员编码 001，密码不正确";
    QTest::newRow("disabled operator") << "003" << "pw3" << "" << "" << "操作员已停用，不能登录"
                                       << "登录失败：操作员编码 003，操作员已停用";
    // The disabled operator with a wrong password gets the password message, not the disabled one.
    QTest::newRow("disabled operator, wrong password") << "003" << "Pw3" << "" << "" << "密码不正确"
                                                       << "登录失败：操作员编码 003，密码不正确";
}

void TestLogin::login()
{
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QString, loggedIn);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, log);

    MessageRecorder boxes;
    TfrmLogin dlg;
    QVERIFY(showDialog(dlg));
    QLineEdit* edtCode = edit(dlg, "edtCode");
    QLineEdit* edtPwd = edit(dlg, "edtPwd");
    // Enter moves on as Tab does: the code box runs the lookup on the way out.
    edtCode->setText(code);
    QTest::keyClick(edtCode, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), edtPwd);
    // Enter in the code box ran the lookup, so the name box is filled for every row, the refused
    // ones included.
    QVERIFY(!edit(dlg, "edtName")->text().isEmpty());
    edtPwd->setText(password);
    QTest::keyClick(edtPwd, Qt::Key_Return);
    // Enter in the password box moves focus on to OK without logging in.
    QCOMPARE(QApplication::focusWidget(), button(dlg, "btnOk"));
    QVERIFY(dlg.isVisible());
    // "001" with the empty password is asked to set one; here he declines.
    QString asked;
    // The question is armed only for "001", who is the only operator here with the empty password
    // and so the only one asked.
    if (loggedIn == kSuperOperNo)
        OnNextModal([&](QWidget* question) {
            asked = question->windowTitle();
            qobject_cast<QDialog*>(question)->reject();
        });
    // Space presses the focused OK button.
    QTest::keyClick(button(dlg, "btnOk"), Qt::Key_Space);
    QCOMPARE(asked, loggedIn == kSuperOperNo ? QStringLiteral("设置密码") : QString());

    const QList<LogRow> rows = logRows();
    // Exactly one log row, whether the login succeeded or failed.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].mm, log);
    if (!loggedIn.isEmpty()) {
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(CurrentOperNo, loggedIn);
        QCOMPARE(CurrentOperName, name);
        QCOMPARE(ReadConfigString(QStringLiteral("Login"), QStringLiteral("OperNo"), QString()), loggedIn);
        QCOMPARE(rows[0].operno, loggedIn);
        QCOMPARE(rows[0].opername, name);
    } else {
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QCOMPARE(boxes.last().icon, MsgIcon::Error);
        QVERIFY(dlg.isVisible());
        QVERIFY(CurrentOperNo.isEmpty());
        QVERIFY(CurrentOperName.isEmpty());
        QVERIFY(!configWritten());
        // A refusal leaves the typed password in its box.
        QCOMPARE(edtPwd->text(), password);
        // The failure line must not carry the typed password in any letter case.
        if (!password.isEmpty())
            QVERIFY(!rows[0].mm.contains(password, Qt::CaseInsensitive));
    }
}

void TestLogin::unknownCodeOnLeavingTheBox_data()
{
    QTest::addColumn<QString>("code");
    // Each code must be not found. The code is matched exactly, not as a number and not with a
    // trailing blank, and quotes and the wildcards % and _ are taken literally.
    QTest::newRow("not there") << "999";
    QTest::newRow("matched exactly, not by number") << "1";
    QTest::newRow("blank after the code") << "001 ";
    QTest::newRow("quote") << "0'1";
    QTest::newRow("quoted condition") << "001' or '1'='1";
    QTest::newRow("percent sign") << "%";
    QTest::newRow("wildcards") << "0_%";
    QTest::newRow("fifty characters") << QString(50, QLatin1Char('9'));
    // 80 characters; the box's 50-character limit cuts them to 50 before the lookup.
    QTest::newRow("longer than the box takes") << QStringLiteral("'%").repeated(40);
}

void TestLogin::unknownCodeOnLeavingTheBox()
{
    QFETCH(QString, code);
    MessageRecorder boxes;
    TfrmLogin dlg;
    QVERIFY(showDialog(dlg));
    QLineEdit* edtCode = edit(dlg, "edtCode");
    QLineEdit* edtName = edit(dlg, "edtName");
    // "001" is looked up first so that the dialog holds a found operator when the unknown code
    // arrives.
    edtCode->setText(QStringLiteral("001"));
    QTest::keyClick(edtCode, Qt::Key_Tab);
    QCOMPARE(edtName->text(), QStringLiteral("系统管理员"));

    edtCode->setFocus();
    edtCode->setText(code);
    QTest::keyClick(edtCode, Qt::Key_Tab);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("编码不存在！"));
    QCOMPARE(boxes.last().title, QStringLiteral("错误"));
    QCOMPARE(boxes.last().icon, MsgIcon::Error);
    // An unknown code clears both boxes and puts focus back in the code box.
    QVERIFY(edtCode->text().isEmpty());
    QVERIFY(edtName->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), edtCode);

    // The operator found before is forgotten: OK asks for a code.
    QTest::mouseClick(button(dlg, "btnOk"), Qt::LeftButton);
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().text, QStringLiteral("请输入操作员编码"));
    QCOMPARE(boxes.last().title, QStringLiteral("提示"));
    QCOMPARE(boxes.last().icon, MsgIcon::Error);
    QCOMPARE(QApplication::focusWidget(), edtCode);
    QVERIFY(dlg.isVisible());
    QVERIFY(CurrentOperNo.isEmpty());
    QVERIFY(logRows().isEmpty());
}

void TestLogin::okLogsInOnlyTheCodeInTheBoxNow_data()
{
    // lookedUp is confirmed by leaving the box; codeNow is typed afterwards without leaving it. OK
    // must act on codeNow alone.
    QTest::addColumn<QString>("lookedUp");
    QTest::addColumn<QString>("codeNow");
    QTest::addColumn<QString>("loggedIn");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("nothing looked up") << "" << "" << "" << "请输入操作员编码" << "提示";
    QTest::newRow("changed to another operator") << "002" << "001" << "001" << "" << "";
    // With the password box empty, "001"'s empty password does not count for "002".
    QTest::newRow("earlier operator's password no longer counts") << "001" << "002" << "" << "密码不正确" << "提示";
    // An unknown code at OK gets the lookup's error, titled 错误, not the login's hint.
    QTest::newRow("changed to an unknown code") << "001" << "999" << "" << "编码不存在！" << "错误";
    QTest::newRow("emptied") << "001" << "" << "" << "请输入操作员编码" << "提示";
}

void TestLogin::okLogsInOnlyTheCodeInTheBoxNow()
{
    QFETCH(QString, lookedUp);
    QFETCH(QString, codeNow);
    QFETCH(QString, loggedIn);
    QFETCH(QString, message);
    QFETCH(QString, title);

    MessageRecorder boxes;
    TfrmLogin dlg;
    QVERIFY(showDialog(dlg));
    QLineEdit* edtCode = edit(dlg, "edtCode");
    edtCode->setText(lookedUp);
    QTest::keyClick(edtCode, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), edit(dlg, "edtPwd"));
    // Changed without leaving the box again; the password box is left empty.
    edtCode->setText(codeNow);
    if (loggedIn == kSuperOperNo)
        OnNextModal([](QWidget* question) { qobject_cast<QDialog*>(question)->reject(); });   // no password set now
    QTest::mouseClick(button(dlg, "btnOk"), Qt::LeftButton);

    QCOMPARE(CurrentOperNo, loggedIn);
    // The dialog is still shown exactly when the login was refused.
    QCOMPARE(dlg.isVisible(), loggedIn.isEmpty());
    if (message.isEmpty()) {
        QCOMPARE(boxes.count(), 0);
    } else {
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(boxes.last().title, title);
        QCOMPARE(boxes.last().icon, MsgIcon::Error);
        QVERIFY(!configWritten());
    }
}

void TestLogin::cancel_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("cancel button") << false;
    QTest::newRow("Escape key") << true;
}

void TestLogin::cancel()
{
    QFETCH(bool, escape);
    MessageRecorder boxes;
    TfrmLogin dlg;
    QVERIFY(showDialog(dlg));
    // An unknown code still in the box is not looked up on the way out.
    QLineEdit* edtCode = edit(dlg, "edtCode");
    edtCode->setText(QStringLiteral("999"));
    QCOMPARE(QApplication::focusWidget(), edtCode);
    if (escape)
        QTest::keyClick(edtCode, Qt::Key_Escape);
    else
        QTest::mouseClick(button(dlg, "btnCancel"), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // Leaving by cancel shows no box, writes no config file and adds no log row.
    QCOMPARE(boxes.count(), 0);
    QVERIFY(CurrentOperNo.isEmpty());
    QVERIFY(!configWritten());
    QVERIFY(logRows().isEmpty());
}

void TestLogin::databaseFailureDuringTheLookupKeepsTheDialogOpen()
{
    MessageRecorder boxes;
    TfrmLogin dlg;
    QVERIFY(showDialog(dlg));
    // The connection closes after the dialog is shown, so the lookup on leaving the box is the
    // step that fails.
    Db::Close();
    QLineEdit* edtCode = edit(dlg, "edtCode");
    edtCode->setText(QStringLiteral("001"));
    QTest::keyClick(edtCode, Qt::Key_Tab);
    QCOMPARE(boxes.count(), 1);
    // A database failure is titled with the application name, unlike the login's own 错误 and 提示
    // boxes.
    QCOMPARE(boxes.last().title, QCoreApplication::applicationName());
    QCOMPARE(boxes.last().icon, MsgIcon::Error);
    QVERIFY(!boxes.last().text.isEmpty());
    QVERIFY(edit(dlg, "edtName")->text().isEmpty());

    // OK after the failed lookup must neither log in nor close the dialog.
    QTest::mouseClick(button(dlg, "btnOk"), Qt::LeftButton);
    QVERIFY(dlg.isVisible());
    QVERIFY(CurrentOperNo.isEmpty());
    QVERIFY(!configWritten());
}

void TestLogin::draggingMovesAndSizes_data()
{
    // Where the press lands (x from the right edge when negative), how far the mouse goes, and
    // how the dialog's left, top, width and height change.
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("change");
    QTest::newRow("drag moves") << QPoint(200, 150) << QPoint(30, 20) << QRect(30, 20, 0, 0);
    // A press at y = 1 grabs the top edge; moving by (7, -15) raises the top by 15 and adds 15 to
    // the height, and the 7 sideways is dropped.
    QTest::newRow("top edge sizes") << QPoint(200, 1) << QPoint(7, -15) << QRect(0, -15, 0, 15);
    QTest::newRow("left edge sizes from the top-left corner") << QPoint(2, 150) << QPoint(-10, -12) << QRect(-10, -12, 10, 12);
    QTest::newRow("right edge sizes from the top-right corner") << QPoint(-2, 150) << QPoint(10, -12) << QRect(0, -12, 10, 12);
    // Pulling the top edge down by 40 would shrink the dialog below its starting size, so nothing
    // changes.
    QTest::newRow("never smaller than at the start") << QPoint(200, 1) << QPoint(0, 40) << QRect(0, 0, 0, 0);
}

void TestLogin::draggingMovesAndSizes()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, delta);
    QFETCH(QRect, change);
    MessageRecorder boxes;
    TfrmLogin dlg;
    QVERIFY(showDialog(dlg));
    // Moved to a known place; QTRY waits because the window system may apply the move later.
    dlg.move(100, 100);
    QTRY_COMPARE(dlg.pos(), QPoint(100, 100));
    QWidget* image = dlg.findChild<QLabel*>(QStringLiteral("Image1"));
    const QRect before = dlg.geometry();
    // A negative x counts from the right edge: -2 becomes width - 2.
    if (press.x() < 0)
        press.rx() += dlg.width();
    const QPoint global = image->mapToGlobal(press);

    // The events go straight to the picture. The press position stays local while the move and the
    // release add delta to the global position, which is what the dialog must follow.
    QMouseEvent down(QEvent::MouseButtonPress, press, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(image, &down);
    QMouseEvent move(QEvent::MouseMove, press, global + delta, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(image, &move);
    QMouseEvent up(QEvent::MouseButtonRelease, press, global + delta, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(image, &up);

    // The starting geometry plus the row's change: left and top move, and width and height grow.
    const QRect expected(before.x() + change.x(), before.y() + change.y(), before.width() + change.width(),
                         before.height() + change.height());
    QTRY_COMPARE(dlg.geometry(), expected);
    // The picture and its cut-away corners follow the size.
    QCOMPARE(image->geometry(), dlg.rect());
    // After resizing, the top-right pixel is still cut away but a point 20 pixels in is not.
    QVERIFY(!dlg.mask().contains(QPoint(dlg.width() - 1, 0)));
    QVERIFY(dlg.mask().contains(QPoint(dlg.width() - 20, 0)));
    QCOMPARE(boxes.count(), 0);
}

void TestLogin::hintShowsOnlyWhile001HasTheEmptyPassword()
{
    // Each dialog is built in its own block so that it is gone before the password changes.
    MessageRecorder boxes;
    {
        TfrmLogin dlg;
        QVERIFY(showDialog(dlg));
        QVERIFY(dlg.findChild<QLabel*>(QStringLiteral("Label2"))->isVisible());
    }
    setSuperPassword(QStringLiteral("Geheim1"));
    {
        TfrmLogin dlg;
        QVERIFY(showDialog(dlg));
        QVERIFY(!dlg.findChild<QLabel*>(QStringLiteral("Label2"))->isVisible());
    }
    // Cleared again (on the machine): the hint is back.
    ResetOperatorPwd(kSuperOperNo);
    TfrmLogin dlg;
    QVERIFY(showDialog(dlg));
    QVERIFY(dlg.findChild<QLabel*>(QStringLiteral("Label2"))->isVisible());
    QCOMPARE(boxes.count(), 0);
}

void TestLogin::superOperatorWithTheEmptyPasswordIsAskedToSetOne_data()
{
    // The entries made in the question, "|" between the attempts; "decline" answers "以后再说".
    QTest::addColumn<QString>("superPassword");   // "001"'s password before
    // typed is what goes in the login's password box.
    QTest::addColumn<QString>("typed");           // at the login
    QTest::addColumn<QStringList>("attempts");    // new, confirmation
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("after");           // "001"'s password after
    QTest::newRow("declines") << "" << "" << QStringList{"decline"} << QStringList{} << "";
    QTest::newRow("sets one") << "" << "" << QStringList{"N3u|N3u"} << QStringList{"密码修改成功"} << "N3u";
    QTest::newRow("typing slip, then sets one")
        << "" << "" << QStringList{"N3u|N3v", "N3u|N3u"} << QStringList{"两次输入的密码不一致", "密码修改成功"} << "N3u";
    QTest::newRow("empty is no password, then declines")
        << "" << "" << QStringList{"|", "decline"} << QStringList{"请输入新密码"} << "";
    // Once he has a password, no question is asked and no attempts are made.
    QTest::newRow("not asked once he has one") << "alt" << "alt" << QStringList{} << QStringList{} << "alt";
}

void TestLogin::superOperatorWithTheEmptyPasswordIsAskedToSetOne()
{
    QFETCH(QString, superPassword);
    QFETCH(QString, typed);
    QFETCH(QStringList, attempts);
    QFETCH(QStringList, messages);
    QFETCH(QString, after);
    // The starting password is set only when the row names one; otherwise "001" keeps the empty
    // one from the seed.
    if (!superPassword.isEmpty())
        setSuperPassword(superPassword);

    MessageRecorder boxes;
    TfrmLogin dlg;
    QVERIFY(showDialog(dlg));
    edit(dlg, "edtCode")->setText(QStringLiteral("001"));
    edit(dlg, "edtPwd")->setText(typed);
    QStringList titles;
    // Each attempt acts on the question; it stays open after a refusal.
    std::function<void(int)> answer = [&](int i) {
        // i is captured by value because the handler runs after this call of answer has returned.
        OnNextModal([&, i](QWidget* w) {
            auto* question = qobject_cast<TfrmLoginPwd*>(w);
            QVERIFY(question);
            titles << question->windowTitle();
            if (attempts[i] == QLatin1String("decline")) {
                QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
                return;
            }
            // "new|confirmation" is split at '|'; "|" alone gives two empty entries.
            editIn(question, "edtPwd")->setText(attempts[i].section(u'|', 0, 0));
            editIn(question, "edtPwd1")->setText(attempts[i].section(u'|', 1, 1));
            // The next attempt's handler is armed before btnYesClick, so it is in place for
            // whatever that click brings; the last attempt arms none.
            if (i + 1 < attempts.size())
                answer(i + 1);
            question->btnYesClick();
        });
    };
    if (!attempts.isEmpty())
        answer(0);
    QTest::mouseClick(button(dlg, "btnOk"), Qt::LeftButton);

    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(CurrentOperNo, kSuperOperNo);
    // One title per attempt shows the question came up exactly as often as the row expects, and
    // not at all with a password already set.
    QCOMPARE(titles.size(), attempts.size());
    QStringList shown;
    for (const MessageRequest& m : boxes.messages())
        shown << m.text;
    QCOMPARE(shown, messages);
    QVERIFY(VerifyOperatorPassword(kSuperOperNo, after));
    // The login's row, plus one for the change when the password afterwards differs.
    QCOMPARE(logRows().size(), after != superPassword ? 2 : 1);   // the login, and the change when made
}

void TestLogin::repeatedFailuresOfOneCodeAreSlowed()
{
    MessageRecorder boxes;
    TfrmLogin dlg;
    QVERIFY(showDialog(dlg));
    QLineEdit* edtCode = edit(dlg, "edtCode");
    QLineEdit* edtPwd = edit(dlg, "edtPwd");
    QPushButton* btnOk = button(dlg, "btnOk");
    auto* lblWait = dlg.findChild<QLabel*>(QStringLiteral("lblWait"));
    // Calls btnOkClick directly, without focus moves or lookups on leaving the box.
    const auto tryLogin = [&](const QString& code, const QString& password) {
        edtCode->setText(code);
        edtPwd->setText(password);
        dlg.btnOkClick();
    };

    // Two wrong passwords cost nothing but the box; the third brings a wait of 2 seconds.
    tryLogin(QStringLiteral("002"), QStringLiteral("wrong"));
    tryLogin(QStringLiteral("002"), QStringLiteral("wrong"));
    QVERIFY(btnOk->isEnabled());
    QVERIFY(!lblWait->isVisible());
    QElapsedTimer clock;
    clock.start();
    tryLogin(QStringLiteral("002"), QStringLiteral("wrong"));
    QCOMPARE(boxes.count(), 3);
    QCOMPARE(boxes.last().text, QStringLiteral("密码不正确"));
    QVERIFY(!btnOk->isEnabled());
    QVERIFY(lblWait->isVisible());
    // The wait starts at 2 seconds on the third failure of the same code.
    QCOMPARE(lblWait->text(), QStringLiteral("密码不正确，请等 2 秒后再登录"));
    // The seconds count down.
    QTRY_COMPARE_WITH_TIMEOUT(lblWait->text(), QStringLiteral("密码不正确，请等 1 秒后再登录"), 2000);

    // While it waits, OK does nothing for that code: no check, no box, no log line.
    tryLogin(QStringLiteral("002"), QStringLiteral("Abc"));
    QCOMPARE(boxes.count(), 3);
    // The attempt during the wait added no row to the three failures.
    QCOMPARE(logRows().size(), 3);
    QVERIFY(dlg.isVisible());
    // Enter in the password box stays there instead of moving on to "取 消".
    edtPwd->setFocus();
    QTest::keyClick(edtPwd, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), edtPwd);
    // Another code is not slowed by it.
    edtCode->setText(QStringLiteral("A01"));
    QVERIFY(btnOk->isEnabled());
    QVERIFY(!lblWait->isVisible());
    edtCode->setText(QStringLiteral("002"));
    QVERIFY(!btnOk->isEnabled());

    // The window stays responsive and opens OK again when the wait is over; a good login then
    // ends the count, so the next wrong password is free again.
    QTRY_VERIFY_WITH_TIMEOUT(btnOk->isEnabled(), 3000);
    // The clock started before the third attempt; 1900 ms leaves 100 ms of slack on the 2-second
    // wait.
    QVERIFY(clock.elapsed() >= 1900);
    QVERIFY(!lblWait->isVisible());
    tryLogin(QStringLiteral("002"), QStringLiteral("Abc"));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Shown again after the accepted login so that the same dialog takes one more attempt.
    dlg.show();
    tryLogin(QStringLiteral("002"), QStringLiteral("wrong"));
    // The successful login ended the count, so one more wrong password brings no wait.
    QVERIFY(btnOk->isEnabled());
}

void TestLogin::waitSurvivesARestart()
{
    MessageRecorder boxes;
    {
        TfrmLogin dlg;
        QVERIFY(showDialog(dlg));
        // "A01" has the empty password, so "wrong" fails each of the three times.
        edit(dlg, "edtCode")->setText(QStringLiteral("a01"));
        for (int i = 0; i < 3; ++i) {
            edit(dlg, "edtPwd")->setText(QStringLiteral("wrong"));
            dlg.btnOkClick();
        }
        QVERIFY(!button(dlg, "btnOk")->isEnabled());
    }
    // The program closed and started again: a new connection, a new dialog.
    Db::Close();
    // false opens the file for writing, as at a normal start.
    TdmMain::OpenDatabaseFile(db_->dbPath(), false);
    TfrmLogin dlg;
    QVERIFY(showDialog(dlg));
    QLineEdit* edtCode = edit(dlg, "edtCode");
    auto* lblWait = dlg.findChild<QLabel*>(QStringLiteral("lblWait"));
    // The code in other letters is the same operator; the wait shows once the code is looked up.
    edtCode->setText(QStringLiteral("A01"));
    edtCode->setFocus();
    QTest::keyClick(edtCode, Qt::Key_Return);
    QVERIFY(!button(dlg, "btnOk")->isEnabled());
    QVERIFY(lblWait->isVisible());
    // Some time may already have passed since the third failure, so either second count is
    // accepted.
    QVERIFY2(lblWait->text() == QStringLiteral("密码不正确，请等 2 秒后再登录")
                 || lblWait->text() == QStringLiteral("密码不正确，请等 1 秒后再登录"),
             qPrintable(lblWait->text()));
    // Even the right password (the empty one) waits, without a word about it.
    dlg.btnOkClick();
    QVERIFY(dlg.isVisible());
    // Still the three boxes of the failures: the refused empty password showed none.
    QCOMPARE(boxes.count(), 3);
    QVERIFY(CurrentOperNo.isEmpty());

    // The password reset on the command line ends the wait at once: the next lookup shows none.
    ResetOperatorPwd(QStringLiteral("A01"));
    TfrmLogin after;
    // A new dialog, so the reset is seen on its own lookup.
    QVERIFY(showDialog(after));
    edit(after, "edtCode")->setText(QStringLiteral("A01"));
    after.btnOkClick();
    QCOMPARE(after.result(), int(QDialog::Accepted));
    QCOMPARE(CurrentOperNo, QStringLiteral("A01"));
}

void TestLogin::readOnlyDatabaseLogsInWithoutWriting()
{
    // Empties both the password and the log before the count of log lines is taken.
    setSuperPassword(QString());
    const int logLines = int(logRows().size());
    Db::Close();
    // The files beside the database are listed before the read-only open and compared at the end.
    const QStringList filesBefore = QDir(db_->dir() + QStringLiteral("/data")).entryList(QDir::Files);
    // true opens the file read-only.
    TdmMain::OpenDatabaseFile(db_->dbPath(), true);
    QVERIFY(Db::IsReadOnly());

    MessageRecorder boxes;
    {
        // A wrong password is refused as ever, without a log line and without a second box.
        TfrmLogin dlg;
        QVERIFY(showDialog(dlg));
        // The hint shows because "001" has the empty password, which was set above.
        QVERIFY(dlg.findChild<QLabel*>(QStringLiteral("Label2"))->isVisible());
        edit(dlg, "edtCode")->setText(QStringLiteral("002"));
        edit(dlg, "edtPwd")->setText(QStringLiteral("abc"));
        dlg.btnOkClick();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("密码不正确"));
    }
    // "001" with the empty password logs in without the question: nothing could be saved.
    TfrmLogin dlg;
    QVERIFY(showDialog(dlg));
    edit(dlg, "edtCode")->setText(QStringLiteral("001"));
    dlg.btnOkClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(CurrentOperNo, kSuperOperNo);
    // Still the single box from the wrong password: "001" got no question and no new box.
    QCOMPARE(boxes.count(), 1);

    // Lists read; every write is refused with the reason; nothing was written or made beside the file.
    QCOMPARE(GetOperatorList().rowCount(), 4);
    QCOMPARE(logRows().size(), logLines);
    try {
        addOperator(QStringLiteral("009"), QStringLiteral("只读"), QString());
        // Reached only when the write was accepted; a refusal must throw AppError with the
        // read-only reason.
        QFAIL("a read-only database took a new operator");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), QStringLiteral("数据库文件或其所在文件夹是只读的，不能保存修改"));
    }
    QCOMPARE(QDir(db_->dir() + QStringLiteral("/data")).entryList(QDir::Files), filesBefore);
}

int main(int argc, char** argv)
{
    // Unlike the form test, no forms are registered; the login dialog alone is needed.
    TApplication app(argc, argv);
    TestLogin test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_login.moc"
