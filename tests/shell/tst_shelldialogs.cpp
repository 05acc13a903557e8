// The small dialogs of the shell: connection settings, the text description and the about box.
#include "FormHelpers.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "shell/About.h"
#include "shell/Application.h"
#include "shell/Desc.h"
#include "kit/FormRegistry.h"
#include "platform/AppPaths.h"
#include "platform/ConfigFile.h"
#include "services/DbConnection.h"
#include "shell/RoConn.h"
#include "shell/ShellForms.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

// Each private slot runs as one test under QTest::qExec in main. A slot ending in _data feeds rows
// to the slot of the same name without the suffix, which reads them with QFETCH.
class TestShellDialogs : public QObject {
    Q_OBJECT
private slots:
    void registeredByClassName();
    void roConnShowsStoredOrDefaultSettings_data();
    void roConnShowsStoredOrDefaultSettings();
    void roConnOk_data();
    void roConnOk();
    void roConnChoosesTheServer();
    void descShowsTheFileText();
    void descWithoutAFileShowsNothing_data();
    void descWithoutAFileShowsNothing();
    void aboutIsOneFixedPictureAndTheDatabase();
};

namespace {

// Any missing parent folders are created first, because QFile cannot open a path whose folder does
// not exist. A failing QVERIFY here returns only from this helper, so the test is marked failed
// but the caller carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Forms are looked up by the class-name strings that RegisterShellForms, called in main, puts into
// the registry. Only the connection settings form and the about box are listed there.
void TestShellDialogs::registeredByClassName()
{
    QVERIFY(IsFormClassRegistered(QStringLiteral("TfrmRoConn")));
    QVERIFY(IsFormClassRegistered(QStringLiteral("TfrmAbout")));
    // Opened only by the forms that explain themselves with it.
    QVERIFY(!IsFormClassRegistered(QStringLiteral("TfrmDesc")));
    // The registry's form has no parent, so the unique_ptr owns it and deletes it when the test
    // ends.
    std::unique_ptr<QWidget> form(CreateRegisteredForm(QStringLiteral("TfrmRoConn"), nullptr));
    QVERIFY(qobject_cast<TfrmRoConn*>(form.get()));
    QCOMPARE(form->windowTitle(), QStringLiteral("连接设置"));
}

void TestShellDialogs::roConnShowsStoredOrDefaultSettings_data()
{
    QTest::addColumn<QString>("storedUrl");    // empty: not in config.ini
    QTest::addColumn<QString>("storedPort");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("port");
    // The server is PostgreSQL: its port is the default.
    QTest::newRow("no config.ini") << "" << "" << "127.0.0.1" << "5432";
    // A stored address and a numeric port are both shown as they were saved.
    QTest::newRow("stored") << "192.168.1.20" << "9000" << "192.168.1.20" << "9000";
    // A port that does not parse as a number falls back to the default, while the stored address
    // is still shown.
    QTest::newRow("port not a number") << "srv" << "80x" << "srv" << "5432";
}

void TestShellDialogs::roConnShowsStoredOrDefaultSettings()
{
    QFETCH(QString, storedUrl);
    QFETCH(QString, storedPort);
    QFETCH(QString, url);
    QFETCH(QString, port);
    TestDb db;
    // Nothing is written when the row's stored address is empty, so that row starts with no saved
    // settings. The port is written only together with the address.
    if (!storedUrl.isEmpty()) {
        WriteConfigString(QStringLiteral("System"), QStringLiteral("URL"), storedUrl);
        WriteConfigString(QStringLiteral("System"), QStringLiteral("Port"), storedPort);
    }
    // The recorder is created before the form, so any message raised while the form loads its
    // settings is counted. None is expected, not even for an unparsable port.
    MessageRecorder boxes;
    TfrmRoConn form;
    form.show();
    QCOMPARE(edit(form, "edtUrl")->text(), url);
    QCOMPARE(edit(form, "edtPort")->text(), port);
    QCOMPARE(boxes.count(), 0);
}

void TestShellDialogs::roConnOk_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("message");
    // Only a row with both fields filled and a numeric port is saved. An empty field is refused
    // silently, and only a non-numeric port is reported to the user.
    QTest::newRow("both filled") << "10.0.0.5" << "9100" << true << "";
    QTest::newRow("empty port") << "10.0.0.5" << "" << false << "";
    QTest::newRow("empty address") << "" << "9100" << false << "";
    QTest::newRow("port not a number") << "10.0.0.5" << "91a0" << false << "端口必须是数字";
}

void TestShellDialogs::roConnOk()
{
    QFETCH(QString, url);
    QFETCH(QString, port);
    QFETCH(bool, saved);
    QFETCH(QString, message);
    TestDb db;
    MessageRecorder boxes;
    TfrmRoConn form;
    form.show();
    edit(form, "edtUrl")->setText(url);
    edit(form, "edtPort")->setText(port);
    // Clicking OK runs the check and the save. The outcome is then read from three things: whether
    // the dialog is visible, its result, and whether config.ini now exists.
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);

    // An accepted dialog hides itself, while a refused one stays open for correction, so
    // visibility is the inverse of saved.
    QCOMPARE(form.isVisible(), !saved);
    // A QDialog that was never closed keeps its initial result, Rejected, so a refused OK leaves
    // the result unchanged.
    QCOMPARE(form.result(), int(saved ? QDialog::Accepted : QDialog::Rejected));
    // config.ini appears in the test folder only when the settings were saved, so a refused OK
    // writes nothing at all.
    QCOMPARE(QFile::exists(db.dir() + QStringLiteral("/config.ini")), saved);
    if (saved) {
        QCOMPARE(ReadConfigString(QStringLiteral("System"), QStringLiteral("URL"), QString()), url);
        // The port is read back as an integer, so the text 9100 must come back as 9100. The
        // default of 0 would reveal a missing key.
        QCOMPARE(ReadConfigInt(QStringLiteral("System"), QStringLiteral("Port"), 0), port.toInt());
    }
    if (message.isEmpty()) {
        QCOMPARE(boxes.count(), 0);
    } else {
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QCOMPARE(boxes.last().icon, MsgIcon::Information);
    }
}

void TestShellDialogs::roConnChoosesTheServer()
{
    TestDb db;
    QTemporaryDir home;
    // PGPASSFILE is pointed into a temporary folder, so the saved password goes to a file the test
    // can read and not to the user's own password file. It is unset at the end.
    qputenv("PGPASSFILE", home.filePath(QStringLiteral("pgpass")).toLocal8Bit());
    MessageRecorder boxes;
    {
        // The form lives in its own block, so it is destroyed before the saved settings are loaded
        // and checked.
        TfrmRoConn form;
        form.show();
        // By default the local file is chosen and the server group is disabled. Checking the
        // server button enables the group.
        QVERIFY(form.findChild<QRadioButton*>(QStringLiteral("rbLocal"))->isChecked());
        QVERIFY(!form.findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->isEnabled());
        form.findChild<QRadioButton*>(QStringLiteral("rbServer"))->setChecked(true);
        QVERIFY(form.findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->isEnabled());
        edit(form, "edtUrl")->setText(QStringLiteral("db.office"));
        edit(form, "edtDatabase")->setText(QStringLiteral("wages"));
        edit(form, "edtUser")->setText(QStringLiteral("clerk"));
        // The password holds a colon, so the test can see how that character is written into the
        // password file.
        edit(form, "edtPassword")->setText(QStringLiteral("s:cret"));
        form.findChild<QCheckBox*>(QStringLiteral("chkSavePassword"))->setChecked(true);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    QCOMPARE(boxes.count(), 0);
    const TDbConnSettings s = LoadDbConnSettings();
    QVERIFY(s.server);
    QCOMPARE(s.serverSettings.host, QStringLiteral("db.office"));
    // The port field was left untouched, so the server gets the default port 5432.
    QCOMPARE(s.serverSettings.port, 5432);
    QCOMPARE(s.serverSettings.database, QStringLiteral("wages"));
    QCOMPARE(s.serverSettings.user, QStringLiteral("clerk"));
    // The password never reaches config.ini; it goes to the password file, readable by its owner only.
    QFile config(db.dir() + QStringLiteral("/config.ini"));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QVERIFY(!config.readAll().contains("s:cret"));
    QFile pgpass(home.filePath(QStringLiteral("pgpass")));
    QVERIFY(pgpass.open(QIODevice::ReadOnly));
    // The line has the form host:port:database:user:password, with the colon inside the password
    // escaped by a backslash; here that gives s\:cret.
    QCOMPARE(pgpass.readAll(), QByteArray("db.office:5432:wages:clerk:s\\:cret\n"));
    // Masking the file's permissions with the group and other read bits must leave no bit set.
    QCOMPARE(pgpass.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    // Saved again for the same server, the line is replaced, not repeated.
    SavePgPassword(s.serverSettings, QStringLiteral("new"));
    // The file is closed and reopened so that reading starts again from the beginning and sees the
    // rewritten content.
    pgpass.close();
    QVERIFY(pgpass.open(QIODevice::ReadOnly));
    QCOMPARE(pgpass.readAll(), QByteArray("db.office:5432:wages:clerk:new\n"));
    qunsetenv("PGPASSFILE");
}

void TestShellDialogs::descShowsTheFileText()
{
    TestDb db;
    const QString text = QStringLiteral("第一列：员工编码\n第二列：员工姓名");
    // The description is written as UTF-8 under desc/ in the test folder and must be shown
    // unchanged, line break included.
    writeFile(db.dir() + QStringLiteral("/desc/PersonImport.txt"), text.toUtf8());

    QString shown;
    QString title;
    bool readOnly = false;
    // The callback captures the next modal dialog's title, text and read-only state, then rejects
    // the dialog so that the modal call returns.
    OnNextModal([&](QWidget* dialog) {
        title = dialog->windowTitle();
        auto* memo = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        // If Memo1 is missing, the text stays empty and readOnly stays false, so the checks below
        // fail instead of the test crashing.
        shown = memo ? memo->toPlainText() : QString();
        readOnly = memo && memo->isReadOnly();
        static_cast<QDialog*>(dialog)->reject();
    });
    // The file was written with a slash but is asked for with a backslash, so the lookup must
    // accept either separator.
    ShowDescFile(QStringLiteral("desc\\PersonImport.txt"));
    QCOMPARE(title, QStringLiteral("说明"));
    QCOMPARE(shown, text);
    QVERIFY(readOnly);
}

void TestShellDialogs::descWithoutAFileShowsNothing_data()
{
    QTest::addColumn<bool>("folderInItsPlace");
    QTest::newRow("no such file") << false;
    // A folder bearing the file's name counts as no file, just as a missing path does.
    QTest::newRow("a folder of that name") << true;
}

void TestShellDialogs::descWithoutAFileShowsNothing()
{
    QFETCH(bool, folderInItsPlace);
    TestDb db;
    if (folderInItsPlace)
        QDir().mkpath(db.dir() + QStringLiteral("/desc/GoodsImport.txt"));
    // A dialog that opens anyway is closed again, so a wrong answer fails instead of hanging.
    bool opened = false;
    // The timer fires 200 ms after the call starts. By then a wrongly opened dialog would be the
    // active modal widget.
    QTimer::singleShot(200, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            dialog->reject();
        }
    });
    ShowDescFile(QStringLiteral("desc/GoodsImport.txt"));
    // Waiting 300 ms outlasts the 200 ms timer, so opened holds its final value before the check
    // even when no dialog ever opened.
    QTest::qWait(300);
    QVERIFY(!opened);
}

void TestShellDialogs::aboutIsOneFixedPictureAndTheDatabase()
{
    QTemporaryDir dir;
    // The app folder is overridden only while the form is constructed, so the database path it
    // shows is fixed at construction, for example <dir>/data/tqsl.db.
    SetAppDirOverride(dir.path());
    TfrmAbout about;
    SetAppDirOverride(QString());
    about.show();
    QCOMPARE(about.windowTitle(), QStringLiteral("关于..."));
    // Equal minimum and maximum sizes make the window one fixed size.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QVERIFY(!about.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    const auto children = about.findChildren<QWidget*>();
    // Exactly two child widgets exist: first the picture, placed at the top and spanning the full
    // width, then the database label.
    QCOMPARE(children.size(), 2);
    QCOMPARE(children[0]->objectName(), QStringLiteral("Image1"));
    QCOMPARE(children[0]->geometry().top(), 0);
    QCOMPARE(children[0]->width(), about.width());
    auto* database = qobject_cast<QLabel*>(children[1]);
    QVERIFY(database);
    QCOMPARE(database->text(), QStringLiteral("数据库：") + QDir::toNativeSeparators(dir.path() + QStringLiteral("/data/tqsl.db")));
    // The label must lie wholly inside the window, so no part of a long path falls outside it.
    QVERIFY(about.rect().contains(database->geometry()));

    // Working on a server: the server, its port, the database and the user; never a password.
    SetAppDirOverride(dir.path());
    TDbConnSettings settings;
    settings.server = true;
    // The fields are given in the order host, port, database, user and password, with a last one
    // left empty.
    settings.serverSettings = {QStringLiteral("192.168.1.10"), 5433, QStringLiteral("gongzi"), QStringLiteral("kuaiji"),
                               QStringLiteral("geheim"), {}};
    SaveDbConnSettings(settings);
    SetSessionPassword(QStringLiteral("geheim"));
    TfrmAbout onServer;
    SetSessionPassword(QString());
    SetAppDirOverride(QString());
    const QString text = onServer.findChild<QLabel*>(QStringLiteral("DatabaseLabel"))->text();
    QCOMPARE(text, QStringLiteral("数据库服务器：192.168.1.10，端口 5433\n数据库：gongzi，用户：kuaiji"));
    QVERIFY(!text.contains(QStringLiteral("geheim")));
}

int main(int argc, char** argv)
{
    // TApplication must exist before any widget is created, and the registry must be filled before
    // registeredByClassName queries it.
    TApplication app(argc, argv);
    RegisterShellForms();
    TestShellDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shelldialogs.moc"
