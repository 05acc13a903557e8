// Start of a run: connecting to data/tqsl.db beside the executable, the failure box, the escaped
// exception display, the setup command of the real executable, where the data lives, the answers
// of the command line, a read-only database, the password reset on the machine, and the checks of
// the file at the start and beside the work.
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"
#include "TestHelpers.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/ConfigFile.h"
#include "platform/Database.h"
#include "platform/Transaction.h"
#include "platform/widgets/FileDialogs.h"
#include "services/Backup.h"
#include "services/DataCheck.h"
#include "services/BackupArchive.h"
#include "services/DbConnection.h"
#include "services/LoginAttempts.h"
#include "services/Operators.h"
#include "services/Params.h"
#include "shell/Application.h"
#include "shell/DataCheckRunner.h"
#include "kit/ExceptionDisplay.h"
#include "shell/MainDM.h"
#include "store/DBFun.h"
#include "store/Schema.h"
#include "store/Session.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

namespace {

// code stays -1 when the program did not finish in time, becomes -2 when it crashed, and otherwise
// holds its exit code.
struct Run {
    int code = -1;
    QString out, err;
};

// The built program, run with args; as asUser (through setpriv) when given.
Run runProgram(const QString& exe, const QStringList& args, const QString& asUser = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // When the program runs as another user, HOME is pointed at the program's own folder instead
    // of the caller's home.
    if (!asUser.isEmpty())
        env.insert(QStringLiteral("HOME"), QFileInfo(exe).absolutePath());
    p.setProcessEnvironment(env);
    if (asUser.isEmpty())
        p.start(exe, args);
    else
        p.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=") + asUser, QStringLiteral("--regid=nogroup"),
                                                        QStringLiteral("--clear-groups"), exe} + args);
    Run r;
    // The wait is 120000 ms, which is two minutes. A run that takes longer leaves code at -1 with
    // empty output.
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// A copy of the built program with its own new database beside it; empty when not built.
QString programWithDatabase(const QString& folder)
{
    // TQSL_BIN_DIR names the build folder. An unset variable gives the bare path /tqsl, and a
    // missing program makes this return empty.
    const QString built = qEnvironmentVariable("TQSL_BIN_DIR") + QStringLiteral("/tqsl");
    // QFile::copy refuses to overwrite an existing file, so the folder must not already hold a
    // tqsl.
    if (!QFile::exists(built) || !QDir().mkpath(folder) || !QFile::copy(built, folder + QStringLiteral("/tqsl")))
        return {};
    const QString exe = folder + QStringLiteral("/tqsl");
    // The copy creates its own database beside itself. If that setup fails, an empty string is
    // returned, which callers treat as not built.
    return runProgram(exe, {QStringLiteral("--create-database")}).code == 0 ? exe : QString();
}

// An effective user id of 0 is root, which ignores permission bits, so tests that depend on
// read-only files cannot work as root.
bool chmodFails() { return ::geteuid() == 0; }

// Garbage over the first bytes (no database any more) or over the root page of table (a database
// whose check fails): the departments are read by no start, the operators by every one.
void damageFile(const QString& path, bool header, const QString& table = QStringLiteral("depart"))
{
    Db::Open(path);
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        Query root(QStringLiteral("select rootpage, (select page_size from pragma_page_size) as size from sqlite_master "
                                  "where name = :table"));
        root.bind(QStringLiteral(":table"), table);
        root.exec();
        // A failing QVERIFY leaves only this helper, which is why every caller checks
        // QTest::currentTestFailed before going on.
        QVERIFY(root.next());
        page = root.value(0).toLongLong();
        pageSize = root.value(1).toLongLong();
    }
    // A TRUNCATE checkpoint copies everything from the write-ahead log into the main file and
    // empties the log, so the bytes overwritten below are the ones SQLite will read.
    Db::Exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
    Db::Close();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1, so page N starts at byte (N-1)*pageSize; root page 3 with
    // 4096-byte pages starts at 8192. The header case writes over the first 100 bytes, which are
    // the SQLite file header.
    QVERIFY(f.seek(header ? 0 : (page - 1) * pageSize));
    QVERIFY(f.write(QByteArray(header ? 100 : int(pageSize), char(0x5a))) > 0);
}

// The departments of the file, by number.
QStringList departs(const QString& path)
{
    // The file is opened here and closed before returning, so the caller gets the list with no
    // database left open.
    Db::Open(path);
    QStringList found;
    Query q(QStringLiteral("select bmno from depart order by bmno"));
    q.exec();
    while (q.next())
        found << q.text(QStringLiteral("bmno"));
    Db::Close();
    return found;
}

} // namespace

// Private slots run in the order they are declared. A _data slot supplies rows to the slot of the
// same name without the suffix.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void connectFailures_data();
    void connectFailures();
    void connectsToTheDatabaseBesideTheExecutable();
    void cancelledLoginEndsTheRunWithoutABox();
    void escapedExceptions_data();
    void escapedExceptions();
    void exceptionFromAnEventHandlerIsShownAndTheRunGoesOn();
    void setupCommandWritesBesideTheExecutable();
    void dataHome_data();
    void dataHome();
    void firstStartOffersADatabase();
    void commandLineAnswers_data();
    void commandLineAnswers();
    void readOnlyDatabaseOpensForLooking_data();
    void readOnlyDatabaseOpensForLooking();
    void commandLineOnAReadOnlyDatabase_data();
    void commandLineOnAReadOnlyDatabase();
    void resetPasswordCommand();
    void aServerThatDoesNotAnswerOffersTheSettings();
    void aDamagedFileOffersRestoreInTheFailureBox_data();
    void aDamagedFileOffersRestoreInTheFailureBox();
    void commandLineChecksTheFileAsTheWindowDoes_data();
    void commandLineChecksTheFileAsTheWindowDoes();
    void aLongUncheckedFileIsCheckedBeforeTheLogin_data();
    void aLongUncheckedFileIsCheckedBeforeTheLogin();
    void theWholeCheckRunsBesideTheWork_data();
    void theWholeCheckRunsBesideTheWork();
};

void TestStartup::connectFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("missing folder") << "nofolder";
    QTest::newRow("text file") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("folder in its place") << "folder";
    QTest::newRow("other program's database") << "foreign";
    QTest::newRow("newer version") << "newer";
}

void TestStartup::connectFailures()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    SetAppDirOverride(dir.path());
    const QString data = dir.path() + QStringLiteral("/data");
    const QString path = data + QStringLiteral("/tqsl.db");
    // Only the nofolder row leaves the data folder missing, so the connect must cope with a path
    // whose folder does not exist.
    if (kind != QLatin1String("nofolder"))
        QDir().mkpath(data);
    if (kind == QLatin1String("text") || kind == QLatin1String("empty")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("text"))
            f.write(QByteArray("[System]\nGroupIndex=1\n").repeated(100));
    } else if (kind == QLatin1String("folder")) {
        QDir().mkpath(path);
    } else if (kind == QLatin1String("foreign")) {
        // A valid SQLite file holding an unrelated table stands for another program's database.
        Db::OpenNew(path);
        Db::Exec(QStringLiteral("create table t (a)"));
        Db::Close();
    } else if (kind == QLatin1String("newer")) {
        Schema::CreateDatabaseFile(path);
        // A user_version one above Schema::kVersion marks the file as made by a newer build.
        Db::Exec(QStringLiteral("pragma user_version=%1").arg(Schema::kVersion + 1));
        Db::Close();
    }
    // The bytes are kept only when a regular file exists, so the test can later confirm that a
    // failed connect left them unchanged. The immediately invoked lambda supplies them.
    const QByteArray before = QFile::exists(path) && QFileInfo(path).isFile() ? [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }() : QByteArray();

    MessageRecorder boxes;
    // LoginCancelled is reset first, so the check below proves that this attempt set it.
    LoginCancelled = false;
    {
        // The data module lives in its own block, so its destructor has run before the box and
        // file checks.
        TdmMain dm;
        QVERIFY(!dm.DataModuleCreate());
    }
    QVERIFY(LoginCancelled);
    QCOMPARE(boxes.count(), 1);
    // The message must carry a non-empty reason inside parentheses that end its first line. The
    // length check rules out an empty pair.
    QVERIFY2(boxes.last().text.startsWith(QStringLiteral("连接数据库库失败(")), qPrintable(boxes.last().text));
    QVERIFY(boxes.last().text.section(QLatin1Char('\n'), 0, 0).endsWith(QLatin1Char(')')));
    QVERIFY(boxes.last().text.size() > QStringLiteral("连接数据库库失败()").size());
    QCOMPARE(boxes.last().title, QStringLiteral("提示"));
    // Only a damaged file is one a backup can cure.
    QCOMPARE(boxes.last().action, kind == QLatin1String("text") ? QStringLiteral("从备份恢复…") : QString());
    // A failed connect leaves no database open.
    QVERIFY(!Db::IsOpen());
    // A file that is not ours is left exactly as it was; nothing is created where none was.
    if (kind == QLatin1String("missing") || kind == QLatin1String("nofolder"))
        QVERIFY(!QFile::exists(path));
    if (kind == QLatin1String("text") || kind == QLatin1String("empty")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
    SetAppDirOverride(QString());
}

void TestStartup::connectsToTheDatabaseBesideTheExecutable()
{
    TestDb db;
    // The database TestDb opened is closed first, so ConnectDatabase has to find and open the file
    // itself.
    Db::Close();
    MessageRecorder boxes;
    TdmMain dm;
    QVERIFY(dm.ConnectDatabase());
    QCOMPARE(boxes.count(), 0);
    QVERIFY(Db::IsOpen());
    // The path the data module uses must be the test's own database beside the overridden program
    // folder.
    QCOMPARE(TdmMain::DatabasePath(), db.dbPath());
    // After connecting, the file must be in write-ahead log journal mode.
    Query q(QStringLiteral("pragma journal_mode"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
}

void TestStartup::cancelledLoginEndsTheRunWithoutABox()
{
    TestDb db;
    Db::Close();
    MessageRecorder boxes;
    QString dialogTitle;
    OnNextModal([&](QWidget* dialog) {
        dialogTitle = dialog->windowTitle();
        // Escape closes the login dialog as a cancel, which must end the run without any message.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    LoginCancelled = false;
    TdmMain dm;
    QVERIFY(!dm.DataModuleCreate());
    QCOMPARE(dialogTitle, QStringLiteral("系统登陆"));
    QVERIFY(LoginCancelled);
    QCOMPARE(boxes.count(), 0);
    // No operator is set after a cancelled login.
    QVERIFY(CurrentOperNo.isEmpty());
}

void TestStartup::escapedExceptions_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("shown");
    // Only messages containing the lowercase letters gdi are dropped. The match is case-sensitive,
    // as the capitals and mixed case rows show.
    QTest::newRow("plain") << "对象不存在" << true;
    QTest::newRow("gdi inside") << "Out of system resources (gdi)" << false;
    QTest::newRow("gdi alone") << "gdi" << false;
    QTest::newRow("capitals") << "GDI+ failure" << true;
    QTest::newRow("mixed case") << "Gdi failure" << true;
}

void TestStartup::escapedExceptions()
{
    QFETCH(QString, message);
    QFETCH(bool, shown);
    MessageRecorder boxes;
    // The handler is called directly with the text, as the application would call it for an
    // exception that escaped.
    ApplicationEvents1Exception(message);
    QCOMPARE(boxes.count(), shown ? 1 : 0);
    if (shown) {
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(boxes.last().title, QStringLiteral("错误"));
        QCOMPARE(boxes.last().icon, MsgIcon::Error);
    }
}

namespace {
// Throws an AppError during the delivery of a user event, so the test can see how the application
// deals with exceptions thrown from handlers.
class Thrower : public QObject {
public:
    using QObject::QObject;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw AppError(QStringLiteral("保存失败"));
        return QObject::event(e);
    }
};
} // namespace

void TestStartup::exceptionFromAnEventHandlerIsShownAndTheRunGoesOn()
{
    // The test relies on the TApplication created in main, whose event delivery is what catches
    // the exception.
    auto* app = qobject_cast<TApplication*>(QCoreApplication::instance());
    QVERIFY(app);
    MessageRecorder boxes;
    Thrower thrower;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &event);   // before the main window installs its display
    // Even with no handler installed, the exception is shown as one box carrying its text, and the
    // run goes on.
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("保存失败"));

    // Once ApplicationEvents1Exception is installed, the same exception is shown through it and
    // gets its error title.
    SetExceptionHandler(ApplicationEvents1Exception);
    QCoreApplication::sendEvent(&thrower, &event);
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().title, QStringLiteral("错误"));
    // Clearing the handler returns later tests to the default display.
    SetExceptionHandler({});
}

void TestStartup::setupCommandWritesBesideTheExecutable()
{
    const QString built = qEnvironmentVariable("TQSL_BIN_DIR") + QStringLiteral("/tqsl");
    if (!QFile::exists(built))
        QSKIP("the program is not built beside the tests");
    QTemporaryDir root;
    // The program folder's name holds a space and non-ASCII characters, so the path must be
    // handled as a whole.
    const QString exeDir = root.path() + QStringLiteral("/工资 程序");
    const QString elsewhere = root.path() + QStringLiteral("/别处");
    QVERIFY(QDir().mkpath(exeDir));
    QVERIFY(QDir().mkpath(elsewhere));
    const QString exe = exeDir + QStringLiteral("/tqsl");
    QVERIFY(QFile::copy(built, exe));

    auto run = [&](const QStringList& args) {
        QProcess p;
        // The working directory is a different folder, so a database appearing there would show
        // that setup used the current folder instead of the executable's.
        p.setWorkingDirectory(elsewhere);
        p.start(exe, args);
        if (!p.waitForFinished(120000))
            return -1;
        // A crash counts as -2 and a timeout as -1, so neither can pass for exit code 0 or 1.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    };
    QCOMPARE(run({QStringLiteral("--create-database")}), 0);
    QVERIFY(QFile::exists(exeDir + QStringLiteral("/data/tqsl.db")));
    QVERIFY(!QFile::exists(elsewhere + QStringLiteral("/data/tqsl.db")));
    // A second setup never overwrites a database in use.
    QCOMPARE(run({QStringLiteral("--create-database")}), 1);
}

void TestStartup::dataHome_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("userFolders");
    // Rows: plain is a writable folder of its own; bin is a writable usr/bin with no
    // usr/share/tqsl beside it; installed is usr/bin with usr/share/tqsl; readonly is the plain
    // folder without write permission. Only the last two send the data to the user's folders.
    QTest::newRow("writable folder") << "plain" << false;
    QTest::newRow("writable bin without share/tqsl") << "bin" << false;
    QTest::newRow("installed layout, even writable") << "installed" << true;
    QTest::newRow("read-only folder") << "readonly" << true;
}

void TestStartup::dataHome()
{
    QFETCH(QString, layout);
    QFETCH(bool, userFolders);
    QTemporaryDir root;
    QString exeDir = root.path() + QStringLiteral("/程序");
    if (layout == QLatin1String("bin") || layout == QLatin1String("installed"))
        exeDir = root.path() + QStringLiteral("/usr/bin");
    QVERIFY(QDir().mkpath(exeDir));
    if (layout == QLatin1String("installed"))
        QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/usr/share/tqsl")));
    if (layout == QLatin1String("readonly")) {
        QVERIFY(QFile::setPermissions(exeDir, QFile::ReadOwner | QFile::ExeOwner));
        // Root can still write after the chmod, so the row is skipped when the folder stays
        // writable.
        if (QFileInfo(exeDir).isWritable())
            QSKIP("this user writes into read-only folders (root)");
    }
    // DataHomeFor decides from the folder alone. Permissions are restored right after the call,
    // before any check can end the test.
    const DataHome home = DataHomeFor(exeDir);
    QFile::setPermissions(exeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(home == DataHome::UserFolders, userFolders);

    // Tests keep their own folder for everything, whatever the test executable's folder is.
    SetAppDirOverride(root.path());
    // Under the override the data lives beside the program: the database at data/tqsl.db and the
    // configuration in the override folder itself.
    QCOMPARE(CurrentDataHome(), DataHome::BesideProgram);
    QCOMPARE(TdmMain::DatabasePath(), root.path() + QStringLiteral("/data/tqsl.db"));
    QCOMPARE(ConfigDir(), root.path() + QLatin1Char('/'));
    SetAppDirOverride(QString());
}

void TestStartup::firstStartOffersADatabase()
{
    QTemporaryDir dir;
    SetAppDirOverride(dir.path());
    const QString path = dir.path() + QStringLiteral("/data/tqsl.db");
    MessageRecorder boxes;
    TdmMain dm;

    // Declined: nothing is written, not even the folder.
    boxes.queueAnswer(MsgAnswer::No);
    // The first question is answered No. It names the path that would be created, with native
    // separators.
    QVERIFY(!dm.OfferNewDatabase());
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.contains(QDir::toNativeSeparators(path)));
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/data")));

    // Yes, then no sample: an empty database of ours, in one file, nothing left beside it.
    boxes.clear();
    boxes.queueAnswer(MsgAnswer::Yes);
    boxes.queueAnswer(MsgAnswer::No);
    // The two queued answers go to the two questions in order. Creation succeeds and leaves the
    // database closed.
    QVERIFY(dm.OfferNewDatabase());
    QCOMPARE(boxes.count(), 2);
    QVERIFY(!Db::IsOpen());
    // Only the database file remains in data/, so no journal or WAL file was left behind after
    // creation.
    QCOMPARE(QDir(dir.path() + QStringLiteral("/data")).entryList(QDir::Files), QStringList{QStringLiteral("tqsl.db")});
    // Wages and password hashes: the folder and the file are the owner's alone.
    QCOMPARE(QFile::permissions(dir.path() + QStringLiteral("/data")) & ~QFile::Permissions(0x0700),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // 0x0700 is Qt's ReadUser, WriteUser and ExeUser, which mirror the owner bits for the current
    // user. With those masked off, the owner, group and other bits must read as owner read and
    // write only.
    QCOMPARE(QFile::permissions(path) & ~QFile::Permissions(0x0700), QFile::ReadOwner | QFile::WriteOwner);
    // The new file must connect and hold the schema's tables, so at least one table exists.
    QVERIFY(dm.ConnectDatabase());
    {
        Query q(QStringLiteral("select count(*) from sqlite_master where type = 'table'"));
        q.exec();
        QVERIFY(q.next());
        QVERIFY(q.value(0).toInt() > 0);
    }
    // A marker table identifies this very file, so the next offer can be shown to leave it
    // untouched.
    Db::Exec(QStringLiteral("create table marker (a)"));
    Db::Close();

    // A database that appeared meanwhile is never replaced; the failure is shown.
    boxes.clear();
    boxes.queueAnswer(MsgAnswer::Yes);
    boxes.queueAnswer(MsgAnswer::No);
    // Both answers are Yes and No again, but the file now exists, so creation fails and the
    // existing file is kept.
    QVERIFY(!dm.OfferNewDatabase());
    // The three boxes are the two questions and then the failure.
    QCOMPARE(boxes.count(), 3);
    QVERIFY2(boxes.last().text.startsWith(QStringLiteral("创建数据库失败(")), qPrintable(boxes.last().text));
    QVERIFY(!Db::IsOpen());
    Db::Open(path);
    {
        Query marker(QStringLiteral("select count(*) from sqlite_master where name = 'marker'"));
        marker.exec();
        QVERIFY(marker.next());
        QCOMPARE(marker.value(0).toInt(), 1);
    }
    Db::Close();
    SetAppDirOverride(QString());
}

void TestStartup::commandLineAnswers_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString usage = QStringLiteral("--create-database");
    // Exit status 2 means a usage error and 0 a request answered. out and err are substrings that
    // must appear in their streams, and an empty one matches any text.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "" << "未知的选项：--bogus";
    QTest::newRow("unknown after a valid one") << QStringList{"--create-database", "-x"} << 2 << "" << usage;
    QTest::newRow("stray word") << QStringList{"tqsl.db"} << 2 << "" << usage;
    // Qt takes its own -platform option together with its value, so only --bogus is reported.
    QTest::newRow("Qt's option and its value pass") << QStringList{"-platform", "offscreen", "--bogus"} << 2 << ""
                                                    << "未知的选项：--bogus";
    QTest::newRow("help") << QStringList{"--help"} << 0 << usage << "";
    QTest::newRow("help names the password reset") << QStringList{"--help"} << 0 << "--reset-password 编码" << "";
    QTest::newRow("short help") << QStringList{"-h"} << 0 << usage << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "澄溪工资 11." << "";
}

void TestStartup::commandLineAnswers()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QString exe = qEnvironmentVariable("TQSL_BIN_DIR") + QStringLiteral("/tqsl");
    if (!QFile::exists(exe))
        QSKIP("the program is not built beside the tests");
    // No display at all: an answer that needed a window would fail to start.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    // HOME is a fresh empty folder, so the final check can tell whether the program created
    // anything there.
    QTemporaryDir home;
    env.insert(QStringLiteral("HOME"), home.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(exe, args);
    // A run that needed a display would fail to start or hang past the 60 s wait, and either way
    // the test fails here or on the exit status.
    QVERIFY(p.waitForFinished(60000));
    const QString stdoutText = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString stderrText = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), status);
    QVERIFY2(stdoutText.contains(out), qPrintable(stdoutText));
    QVERIFY2(stderrText.contains(err), qPrintable(stderrText));
    // A usage error writes nothing at all to standard output.
    if (status == 2)
        QVERIFY(stdoutText.isEmpty());
    // Nothing is created by an answer.
    QVERIFY(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestStartup::readOnlyDatabaseOpensForLooking_data()
{
    QTest::addColumn<bool>("folder");   // the folder read-only, else the file
    QTest::addColumn<bool>("older");    // a file of the version before, which needs an upgrade
    QTest::newRow("read-only file") << false << false;
    QTest::newRow("read-only folder") << true << false;
    QTest::newRow("read-only file of an older version") << false << true;
}

void TestStartup::readOnlyDatabaseOpensForLooking()
{
    QFETCH(bool, folder);
    QFETCH(bool, older);
    TestDb db;
    // Lowering user_version by one makes the file look like the previous schema version, which
    // needs an upgrade on connect.
    if (older)
        Db::Exec(QStringLiteral("pragma user_version=%1").arg(Schema::kVersion - 1));
    Db::Close();
    const QString data = QFileInfo(db.dbPath()).absolutePath();
    const QString target = folder ? data : db.dbPath();
    const QFile::Permissions before = QFile::permissions(target);
    // Only read and execute remain. For the folder, execute keeps its files reachable while new
    // files cannot be created in it.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner));
    // As root the permission bits have no effect, so the checks are skipped, but the permissions
    // are still restored before skipping.
    const bool skip = chmodFails();
    if (!skip) {
        QVERIFY(!TdmMain::DatabaseWritable(db.dbPath()));
        MessageRecorder boxes;
        TdmMain dm;
        // A current file connects read-only. An older file is refused, because the upgrade would
        // need to write.
        QCOMPARE(dm.ConnectDatabase(), !older);
        if (older) {
            // Upgrading is a write: refused, saying why, instead of running on a file it would not fit.
            QCOMPARE(boxes.count(), 1);
            QVERIFY2(boxes.last().text.startsWith(QStringLiteral("连接数据库库失败(数据库文件需要升级为本版本的格式，但不能写入：")),
                     qPrintable(boxes.last().text));
        } else {
            QCOMPARE(boxes.count(), 0);
            QVERIFY(Db::IsReadOnly());
            // The single operator row shows that the data can still be read.
            QCOMPARE(GetOperatorList().rowCount(), 1);
        }
        Db::Close();
        // No WAL or shm files are left beside the database after a read-only session.
        QCOMPARE(QDir(data).entryList(QDir::Files), QStringList{QStringLiteral("tqsl.db")});
    }
    QFile::setPermissions(target, before);
    if (skip)
        QSKIP("root writes read-only files; commandLineOnAReadOnlyDatabase runs these as nobody");
    if (older)
        return;   // its version was set by hand; only the refusal above was the point
    // Writable again: a normal session, nothing left behind that would keep it read-only.
    TdmMain dm;
    QVERIFY(dm.ConnectDatabase());
    QVERIFY(!Db::IsReadOnly());
    // A real write proves that the new session accepts changes.
    Db::Exec(QStringLiteral("insert into xlogs (dt, mm) values ('2026-01-01 00:00:00', 'x')"));
}

void TestStartup::commandLineOnAReadOnlyDatabase_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("read-only file") << false;
    QTest::newRow("read-only folder") << true;
}

void TestStartup::commandLineOnAReadOnlyDatabase()
{
    QFETCH(bool, folder);
    // Root writes whatever the permissions say: the program runs as nobody then.
    const QString user = chmodFails() ? QStringLiteral("nobody") : QString();
    // Running as nobody needs setpriv. Without it, as root, the row cannot run.
    if (!user.isEmpty() && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("running as root without setpriv to run the program as another user");
    QTemporaryDir root;
    // Others get read and search on the temporary root, so nobody can reach the program folder
    // below it.
    QVERIFY(QFile::setPermissions(root.path(), QFile::permissions(root.path()) | QFile::ExeOther | QFile::ReadOther));
    const QString dir = root.path() + QStringLiteral("/程序");
    const QString exe = programWithDatabase(dir);
    if (exe.isEmpty())
        QSKIP("the program is not built beside the tests");
    const QString out = root.path() + QStringLiteral("/备份");
    QVERIFY(QDir().mkpath(out));
    if (!user.isEmpty()) {
        // The program folder and the backup folder are handed to the user, so the permission bits
        // set below apply to that user as owner.
        const Run owned = runProgram(QStringLiteral("chown"), {QStringLiteral("-R"), user, dir, out});
        Q_UNUSED(owned);
        // A first --version run checks that the program can start as that user at all.
        if (runProgram(exe, {QStringLiteral("--version")}, user).code != 0)
            QSKIP("the program cannot run as nobody here (its libraries are not readable)");
    }
    const QString data = dir + QStringLiteral("/data");
    // The database file becomes readable by its owner and others, and writable by no one.
    QVERIFY(QFile::setPermissions(data + QStringLiteral("/tqsl.db"), QFile::ReadOwner | QFile::ReadOther));
    if (folder)
        QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));

    // A backup only reads: it works, and leaves nothing beside the database.
    const Run backup = runProgram(exe, {QStringLiteral("--backup"), out}, user);
    QVERIFY2(backup.code == 0, qPrintable(backup.err));
    // The backup leaves exactly one .baz archive in the backup folder.
    QCOMPARE(QDir(out).entryList({QStringLiteral("*.baz")}, QDir::Files).size(), 1);
    QCOMPARE(QDir(data).entryList(QDir::Files), QStringList{QStringLiteral("tqsl.db")});
    // A write is refused with the reason.
    const Run reset = runProgram(exe, {QStringLiteral("--reset-password"), QStringLiteral("001")}, user);
    // Exit code 1 marks a refused command, and the reason goes to standard error.
    QCOMPARE(reset.code, 1);
    QVERIFY2(reset.err.contains(QStringLiteral("数据库文件或其所在文件夹是只读的，不能保存修改")), qPrintable(reset.err));
    // Owner write on data/ is restored, so the folder's contents can be removed when the temporary
    // root goes.
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestStartup::resetPasswordCommand()
{
    QTemporaryDir root;
    const QString dir = root.path() + QStringLiteral("/程序");
    const QString exe = programWithDatabase(dir);
    if (exe.isEmpty())
        QSKIP("the program is not built beside the tests");
    const QString path = dir + QStringLiteral("/data/tqsl.db");
    // The copy's database is opened directly here to give the super operator a password and start
    // a login wait.
    Db::Open(path);
    CurrentOperNo = kSuperOperNo;
    UpdateOperatorPwd(kSuperOperNo, QStringLiteral("vergessen"));
    // The operator number is set only for the password change and cleared right after it.
    CurrentOperNo.clear();
    // Guessing has begun: the reset ends the wait too.
    for (int i = 0; i < 3; ++i)
        TryLogin(kSuperOperNo, QStringLiteral("vergaß"));
    // Three wrong tries start a wait, which the reset must also clear.
    QVERIFY(LoginWaitLeftMs(kSuperOperNo) > 0);
    Db::Close();

    // A successful reset prints the operator number it reset.
    const Run reset = runProgram(exe, {QStringLiteral("--reset-password"), QStringLiteral("001")});
    QCOMPARE(reset.code, 0);
    QVERIFY2(reset.out.contains(QStringLiteral("001")), qPrintable(reset.out));
    // An unknown number and a missing number are both refused with exit code 1, each with its own
    // message.
    for (const QStringList& args : {QStringList{QStringLiteral("--reset-password"), QStringLiteral("999")},
                                    QStringList{QStringLiteral("--reset-password")}}) {
        const Run refused = runProgram(exe, args);
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(args.size() == 2 ? QStringLiteral("操作员编码不存在：999") : QStringLiteral("请给出操作员编码")),
                 qPrintable(refused.err));
    }
    Db::Open(path);
    // After the reset the password is empty and no wait is left.
    QVERIFY(HasEmptyPassword(kSuperOperNo));
    QCOMPARE(LoginWaitLeftMs(kSuperOperNo), 0LL);
    // The newest log row records the reset, with the command line standing as the operator's name.
    Query q(QStringLiteral("select opername, mm from xlogs order by rowid desc limit 1"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("mm")), QStringLiteral("重置密码 001"));
    QCOMPARE(q.text(QStringLiteral("opername")), QStringLiteral("命令行"));
    Db::Close();
}

int main(int argc, char** argv)
{
    // The tests build dialogs and data modules, so TApplication comes first. No forms are
    // registered here; the settings dialog is reached through the data module.
    TApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

// A server that does not answer: the message, then the settings offered; back on the file beside
// the program, the connection is made.
void TestStartup::aServerThatDoesNotAnswerOffersTheSettings()
{
    TestDb db;
    Db::Close();
    WriteConfigString(QStringLiteral("Database"), QStringLiteral("Engine"), QStringLiteral("server"));
    WriteConfigString(QStringLiteral("System"), QStringLiteral("URL"), QStringLiteral("127.0.0.1"));
    // The file beside the program is still there, so switching back to it later can succeed.
    WriteConfigInt(QStringLiteral("System"), QStringLiteral("Port"), 1);   // nothing listens there
    MessageRecorder boxes;
    // The offer of the settings is answered No, so the first connect simply fails.
    boxes.queueAnswer(MsgAnswer::No);
    {
        TdmMain dm;
        QVERIFY(!dm.ConnectDatabase());
    }
    // Two boxes appear: the failure with the server reason, then the question about opening the
    // settings.
    QCOMPARE(boxes.count(), 2);
    QVERIFY2(boxes.messages().at(0).text.startsWith(QStringLiteral("连接数据库库失败(无法连接数据库服务器：服务器没有运行，或地址、端口不对(")),
             qPrintable(boxes.messages().at(0).text));
    QCOMPARE(boxes.last().text, QStringLiteral("是否打开“连接设置”检查数据库服务器的设置？"));
    QVERIFY(!Db::IsOpen());

    boxes.clear();
    boxes.queueAnswer(MsgAnswer::Yes);
    // After Yes, the callback switches the settings dialog to the local file and confirms with OK,
    // so the retry connects to the file.
    OnNextModal([](QWidget* dialog) {
        dialog->findChild<QRadioButton*>(QStringLiteral("rbLocal"))->setChecked(true);
        dialog->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    {
        TdmMain dm;
        QVERIFY(dm.ConnectDatabase());
        QVERIFY(Db::IsOpen());
        QVERIFY(!Db::IsServer());
    }
    // The saved settings no longer name a server once the dialog was confirmed on the local file.
    QVERIFY(!LoadDbConnSettings().server);
}

void TestStartup::aDamagedFileOffersRestoreInTheFailureBox_data()
{
    QTest::addColumn<bool>("header");   // no database left, else a page the check finds broken
    QTest::addColumn<bool>("choose");   // an archive is chosen, else the file dialog is cancelled
    QTest::newRow("broken page, restored") << false << true;
    QTest::newRow("no database left, restored") << true << true;
    QTest::newRow("file dialog cancelled") << false << false;
}

// The failure box of a damaged file offers the restore; driven as the clerk would, answer by answer.
void TestStartup::aDamagedFileOffersRestoreInTheFailureBox()
{
    QFETCH(bool, header);
    QFETCH(bool, choose);
    TestDb db;
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname) values ('01', '车间')"));
    const QString archive = BackupDatabase(BackupFolder());
    // Department 01 is in the backup and 99 only in the file, so a list of just 01 after the
    // restore shows the backup's content came back.
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname) values ('99', '备份之后')"));
    Db::Close();
    damageFile(db.dbPath(), header);
    // The test stops here if damaging the file failed, since that helper's QVERIFY returns only
    // from the helper.
    if (QTest::currentTestFailed())
        return;
    const QByteArray damaged = fileBytes(db.dbPath());

    MessageRecorder boxes;
    // Action picks the restore button on the failure box. With no archive chosen the box comes
    // back, and Ok closes it.
    boxes.queueAnswer(MsgAnswer::Action);
    if (!choose)
        boxes.queueAnswer(MsgAnswer::Ok);   // the box again, closed
    QList<FileDialogRequest> asked;
    // The file dialog is replaced by a handler that records each request and returns the archive
    // or an empty path. The previous handler is put back after the connect.
    const FileDialogs::Handler previous = FileDialogs::SetHandler([&](const FileDialogRequest& r) {
        asked << r;
        return FileDialogAnswer{choose ? archive : QString(), {}};
    });
    bool connected = false;
    {
        TdmMain dm;
        connected = dm.ConnectDatabase();
        if (connected)
            Db::CheckIntegrity();
    }
    FileDialogs::SetHandler(previous);

    const MessageRequest failure = boxes.messages().value(0);
    QVERIFY2(failure.text.startsWith(QStringLiteral("连接数据库库失败(数据库文件已损坏")), qPrintable(failure.text));
    // The failure message also names the command-line restore.
    QVERIFY2(failure.text.contains(QStringLiteral("tqsl --restore 备份文件")), qPrintable(failure.text));
    QCOMPARE(failure.action, QStringLiteral("从备份恢复…"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().kind, FileDialogRequest::Kind::Open);
    // The file dialog opens in data/backup and offers only .baz archives.
    QCOMPARE(QDir::cleanPath(asked.first().startDir), QDir::cleanPath(db.dir() + QStringLiteral("/data/backup")));
    QCOMPARE(asked.first().filters, QStringLiteral("备份文件(*.baz)"));
    const QString backups = db.dir() + QStringLiteral("/data/backup");
    if (!choose) {
        QVERIFY(!connected);
        // Cancelled: the box shows again with the same text, the damaged bytes stay untouched, and
        // only the one backup archive exists.
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text, failure.text);
        QCOMPARE(fileBytes(db.dbPath()), damaged);
        QCOMPARE(QDir(backups).entryList({QStringLiteral("*.baz")}, QDir::Files).size(), 1);
        return;
    }
    // The failure, the question, the notice; then the restored file opens as any other.
    QVERIFY(connected);
    QCOMPARE(boxes.count(), 3);
    // The second box is the Yes/No question, naming the chosen archive with native separators.
    QCOMPARE(boxes.messages().at(1).buttons, MsgButtons::YesNo);
    QVERIFY2(boxes.messages().at(1).text.contains(QDir::toNativeSeparators(archive)), qPrintable(boxes.messages().at(1).text));
    QVERIFY2(boxes.last().text.startsWith(QStringLiteral("数据已恢复。")), qPrintable(boxes.last().text));
    QCOMPARE(departs(db.dbPath()), QStringList{QStringLiteral("01")});
    // What was there is kept as it was, beside the backups, for whoever wants to rescue from it.
    const QStringList saved = QDir(backups).entryList({QStringLiteral("*-damaged.baz")}, QDir::Files);
    QCOMPARE(saved.size(), 1);
    // The final notice names the saved damaged copy.
    QVERIFY2(boxes.last().text.contains(saved.first()), qPrintable(boxes.last().text));
    const QString unpacked = db.dir() + QStringLiteral("/unpacked.db");
    UnzipOneFile(backups + QLatin1Char('/') + saved.first(), QStringLiteral("tqsl.db"), unpacked);
    // Unpacked, the damaged copy matches byte for byte what was on disk before the restore.
    QCOMPARE(fileBytes(unpacked), damaged);
}

void TestStartup::commandLineChecksTheFileAsTheWindowDoes_data()
{
    QTest::addColumn<QString>("table");   // whose root page is broken
    QTest::addColumn<bool>("resetRefused");
    // The operator table is read by every start, so damage there refuses the reset. The depart
    // table is read only by the whole check, so the reset still works.
    QTest::newRow("a table every start reads") << QStringLiteral("operator") << true;
    QTest::newRow("a table only the whole check reads") << QStringLiteral("depart") << false;
}

// The command line opens the file with the check every start makes; a backup checks its copy and
// a copy to a server the whole file, so neither carries damage on. Restore is the cure.
void TestStartup::commandLineChecksTheFileAsTheWindowDoes()
{
    QFETCH(QString, table);
    QFETCH(bool, resetRefused);
    QTemporaryDir root;
    const QString dir = root.path() + QStringLiteral("/程序");
    const QString exe = programWithDatabase(dir);
    if (exe.isEmpty())
        QSKIP("the program is not built beside the tests");
    const QString path = dir + QStringLiteral("/data/tqsl.db");
    // The backup is taken while the file is whole, so it can serve for the restore at the end.
    const Run backup = runProgram(exe, {QStringLiteral("--backup")});
    QCOMPARE(backup.code, 0);
    // section(' ', 1) keeps everything after the first space, trimmed, so output made of one word,
    // a space and a path gives the path alone.
    const QString archive = backup.out.section(QLatin1Char(' '), 1).trimmed();
    QVERIFY2(QFileInfo::exists(archive), qPrintable(backup.out));
    damageFile(path, false, table);
    if (QTest::currentTestFailed())
        return;
    const Run reset = runProgram(exe, {QStringLiteral("--reset-password"), QStringLiteral("001")});
    QCOMPARE(reset.code, resetRefused ? 1 : 0);
    if (resetRefused)
        QVERIFY2(reset.err.contains(QStringLiteral("数据库文件已损坏")), qPrintable(reset.err));
    for (const QStringList& args : {QStringList{QStringLiteral("--backup")},
                                    QStringList{QStringLiteral("--copy-database"), QStringLiteral("postgresql://tqsl@127.0.0.1:1/tqsl")}}) {
        const Run refused = runProgram(exe, args);
        QVERIFY2(refused.code == 1, qPrintable(args.join(u' ')));
        QVERIFY2(refused.err.contains(QStringLiteral("已损坏")), qPrintable(refused.err));
    }
    const Run restore = runProgram(exe, {QStringLiteral("--restore"), archive});
    QVERIFY2(restore.code == 0, qPrintable(restore.err));
    // After the restore the file is whole again, so the reset succeeds.
    QCOMPARE(runProgram(exe, {QStringLiteral("--reset-password"), QStringLiteral("001")}).code, 0);
}

void TestStartup::aLongUncheckedFileIsCheckedBeforeTheLogin_data()
{
    QTest::addColumn<int>("checkedDaysAgo");   // -1: never checked on this workstation
    QTest::addColumn<int>("intervalDays");     // -1: the default
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("checkedBeforeLogin");
    QTest::newRow("damaged, checked 8 days ago") << 8 << -1 << true << true;
    QTest::newRow("damaged, checked 6 days ago") << 6 << -1 << true << false;
    QTest::newRow("damaged, never checked here") << -1 << -1 << true << true;
    // With the default interval a check 8 days ago is due and one 6 days ago is not, so the
    // default is longer than six days and no longer than eight. An interval of 0 checks at every
    // start.
    QTest::newRow("damaged, every start checks") << 0 << 0 << true << true;
    QTest::newRow("damaged, checked 3 days ago, 2 days allowed") << 3 << 2 << true << true;
    QTest::newRow("whole, checked 8 days ago") << 8 << -1 << false << true;
}

// A file whose damage only the whole check finds: a start soon after a clean check opens it at
// once; a start long after one checks the whole file before the login and offers the restore.
void TestStartup::aLongUncheckedFileIsCheckedBeforeTheLogin()
{
    QFETCH(int, checkedDaysAgo);
    QFETCH(int, intervalDays);
    QFETCH(bool, damaged);
    QFETCH(bool, checkedBeforeLogin);
    TestDb db;
    Db::Close();
    const QDateTime before = QDateTime::currentDateTime();
    if (checkedDaysAgo >= 0)
        DataCheck::RecordCleanCheck(db.dbPath(), before.addDays(-checkedDaysAgo).addSecs(-60));
    if (intervalDays >= 0)
        WriteConfigInt(QStringLiteral("DataCheck"), QStringLiteral("Days"), intervalDays);
    if (damaged)
        damageFile(db.dbPath(), false);
    if (QTest::currentTestFailed())
        return;

    MessageRecorder boxes;
    bool connected = false;
    bool checkedWhole = false;
    {
        TdmMain dm;
        connected = dm.ConnectDatabase();
        checkedWhole = dm.CheckedWholeFile();
    }
    // The connect is refused only when the whole check ran before the login and found damage.
    const bool refused = damaged && checkedBeforeLogin;
    QCOMPARE(connected, !refused);
    QCOMPARE(boxes.count(), refused ? 1 : 0);
    if (refused) {
        QVERIFY2(boxes.last().text.startsWith(QStringLiteral("连接数据库库失败(数据库文件已损坏")), qPrintable(boxes.last().text));
        QCOMPARE(boxes.last().action, QStringLiteral("从备份恢复…"));
    }
    // CheckedWholeFile is true only for a check that ran and found the file whole.
    QCOMPARE(checkedWhole, checkedBeforeLogin && !damaged);
    // Only a clean check moves the time on.
    const QDateTime last = DataCheck::LastCleanCheck(db.dbPath());
    // A fresh clean time exists only after a clean check. The one second of slack lets a time
    // equal to the start still count.
    QCOMPARE(last.isValid() && last >= before.addSecs(-1), checkedBeforeLogin && !damaged);
}

void TestStartup::theWholeCheckRunsBesideTheWork_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("answer");   // to the report: "close", "restore"; then "go on" or not
    QTest::newRow("whole file") << false << QString();
    QTest::newRow("damaged, saving stays stopped") << true << QStringLiteral("close");
    QTest::newRow("damaged, the office goes on") << true << QStringLiteral("go on");
    QTest::newRow("damaged, restored from the backup") << true << QStringLiteral("restore");
}

// A file damaged where no start looks opens at once; the check beside the work finds the damage,
// says so with the way to restore, and every save is refused until the office chooses to go on.
void TestStartup::theWholeCheckRunsBesideTheWork()
{
    QFETCH(bool, damaged);
    QFETCH(QString, answer);
    // answer selects a row's path: close keeps saving stopped, go on lets saving resume, restore
    // replaces the file from the archive.
    const bool goOn = answer == QLatin1String("go on");
    const bool restore = answer == QLatin1String("restore");
    TestDb db;
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname) values ('01', '车间')"));
    const QString archive = BackupDatabase(BackupFolder());
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname) values ('99', '备份之后')"));
    Db::Close();
    // A clean check one day ago keeps the start from checking the whole file before the login.
    DataCheck::RecordCleanCheck(db.dbPath(), QDateTime::currentDateTime().addDays(-1));
    if (damaged)
        damageFile(db.dbPath(), false);
    if (QTest::currentTestFailed())
        return;

    MessageRecorder boxes;
    if (restore) {
        boxes.queueAnswer(MsgAnswer::Action);   // "从备份恢复…"; the question is answered Yes
    } else {
        boxes.queueAnswer(MsgAnswer::Ok);                              // the report, closed
        boxes.queueAnswer(goOn ? MsgAnswer::Action : MsgAnswer::Ok);   // "继续使用" or not
    }
    // Every file dialog returns the archive at once.
    const FileDialogs::Handler previous = FileDialogs::SetHandler([&](const FileDialogRequest&) {
        return FileDialogAnswer{archive, {}};
    });
    // The scope guard puts the previous handler back on every way out of the test, including the
    // early returns and failed checks.
    const auto restoreHandler = qScopeGuard([&] { FileDialogs::SetHandler(previous); });
    TdmMain dm;
    QVERIFY(dm.ConnectDatabase());
    QCOMPARE(boxes.count(), 0);
    // The start neither checked the whole file nor raised a box; the check comes only from the
    // runner below.
    QVERIFY(!dm.CheckedWholeFile());
    // An operator number is set for the session, as a login would have set it.
    CurrentOperNo = QStringLiteral("001");

    TDataCheckRunner check(TdmMain::DatabasePath());
    QSignalSpy finished(&check, &TDataCheckRunner::Finished);
    check.Start();
    // Start returns at once with the check still running, which the status text shows.
    QCOMPARE(check.StatusText(), QStringLiteral("数据检查中…"));
    // The session keeps working while the check runs.
    QCOMPARE(GetParam(QStringLiteral("OTHER")).isNull(), false);
    // The spy's wait runs the event loop for up to 60 s until Finished is emitted.
    QVERIFY(finished.wait(60000));
    QVERIFY(!check.Running());

    // save returns an empty string on success, or the AppError's text when the save is refused.
    const auto save = [] {
        try {
            SaveParams({{QStringLiteral("DW"), QStringLiteral("检查之后")}});
            return QString();
        } catch (const AppError& e) {
            return e.text();
        }
    };
    if (!damaged) {
        QCOMPARE(boxes.count(), 0);
        // After a clean check the status shows the last-check text, and the clean time moves to
        // within a minute of now.
        QCOMPARE(check.StatusText(), DataCheck::LastCheckText(TdmMain::DatabasePath()));
        QVERIFY(DataCheck::LastCleanCheck(TdmMain::DatabasePath()).secsTo(QDateTime::currentDateTime()) < 60);
        QCOMPARE(save(), QString());
        return;
    }
    const MessageRequest report = boxes.messages().at(0);
    QVERIFY2(report.text.startsWith(QStringLiteral("数据检查发现数据库文件已损坏(")), qPrintable(report.text));
    QVERIFY2(report.text.contains(QStringLiteral("不再保存")), qPrintable(report.text));
    QCOMPARE(report.icon, MsgIcon::Error);
    QCOMPARE(report.action, QStringLiteral("从备份恢复…"));
    if (restore) {
        // The report, the question, the notice that the run ends; the file holds the backup's rows.
        QCoreApplication::processEvents();   // the run's end, with no loop left to end here
        QCOMPARE(boxes.count(), 3);
        QCOMPARE(boxes.messages().at(1).buttons, MsgButtons::YesNo);
        QVERIFY2(boxes.last().text.startsWith(QStringLiteral("数据已恢复。")), qPrintable(boxes.last().text));
        QVERIFY2(boxes.last().text.contains(QStringLiteral("程序将退出")), qPrintable(boxes.last().text));
        Db::Close();
        QCOMPARE(departs(db.dbPath()), QStringList{QStringLiteral("01")});
        // Writes are allowed again, so the stop does not carry over into later tests.
        Transaction::AllowWrites();
        return;
    }
    // Two boxes appear: the report, then the question whose action button resumes saving.
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().action, QStringLiteral("继续使用"));
    if (goOn) {
        QCOMPARE(check.StatusText(), QStringLiteral("数据已损坏"));
        QCOMPARE(save(), QString());
        // After going on, the save succeeds and DW holds the new value.
        QCOMPARE(GetParam(QStringLiteral("DW")), QStringLiteral("检查之后"));
    } else {
        QCOMPARE(check.StatusText(), QStringLiteral("数据已损坏，已停止保存"));
        const QString dw = GetParam(QStringLiteral("DW"));
        QCOMPARE(save(), QStringLiteral("数据库文件已损坏，已停止保存。请用“数据备份”中的“恢复”从备份恢复"));
        // Stopped: the save is refused with the restore advice, and DW keeps its earlier value.
        QCOMPARE(GetParam(QStringLiteral("DW")), dw);
        // Writes are allowed again, so the stop does not carry over into later tests.
        Transaction::AllowWrites();
    }
    // The clean time is not moved by a check that found damage.
    QVERIFY(DataCheck::LastCleanCheck(TdmMain::DatabasePath()).secsTo(QDateTime::currentDateTime()) > 3600);
}

#include "tst_startup.moc"
