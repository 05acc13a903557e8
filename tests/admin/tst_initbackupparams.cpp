// Initialisation, backup and parameter dialogs: their boxes, questions and messages, and what
// each button changes in the database.
#include "AdminFixtures.h"
#include "MessageRecorder.h"
#include "TestDb.h"

#include "admin/AdminForms.h"
#include "admin/Backup.h"
#include "admin/Init.h"
#include "admin/Params.h"
#include "platform/widgets/FileDialogs.h"
#include "services/Backup.h"
#include "services/Rights.h"
#include "shell/Application.h"
#include "kit/FormEvents.h"
#include "kit/FormRegistry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace admin_test;

namespace {

// Returns null when the form has no child box of that name, and every caller dereferences the
// result at once, so each name passed here must exist on the form.
QCheckBox* box(QWidget& form, const QString& name) { return form.findChild<QCheckBox*>(name); }

// Answers the file dialogs with the given names, in order, while it lives.
class FileAnswers {
public:
    // Installs its own file-dialog handler and keeps whatever SetHandler returned, so the
    // destructor can put it back. Each request is answered with the next queued name, and an empty
    // name once the list runs out. For example, {QString(), chosen} answers the first dialog with
    // an empty name, which the form treats as a cancel, and the second with chosen.
    explicit FileAnswers(QStringList names)
    {
        // The lambda captures this in order to append to asked, so the object must stay where it
        // is while the handler is installed. It is mutable because takeFirst consumes the lambda's
        // own copy of the names.
        previous_ = FileDialogs::SetHandler([this, names = std::move(names)](const FileDialogRequest& r) mutable {
            asked << r;
            return FileDialogAnswer{names.isEmpty() ? QString() : names.takeFirst(), QString()};
        });
    }
    // Restoring the earlier handler ties the stubbing to this object's scope; once it is
    // destroyed, later dialogs go to the previous handler.
    ~FileAnswers() { FileDialogs::SetHandler(std::move(previous_)); }
    // Every request in the order it arrived, so a test can check what kind of dialog was asked for
    // and which filters it offered.
    QList<FileDialogRequest> asked;

private:
    FileDialogs::Handler previous_;
};

} // namespace

// Qt Test runs init before each private slot and cleanup after it, so each test starts on a fresh
// database with an empty message record.
class TestInitBackupParams : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void registeredWithCaptionsAndRendered();
    void initBoxesAndCoupling_data();
    void initBoxesAndCoupling();
    void initAsksThenEmptiesWhatIsTicked();
    void initFailureShowsTheErrorAndChangesNothing();
    void paramsLoadSaveAndFollowOther();
    void paramsRefusedSaveKeepsEverything();
    void backupAsksWritesAndSaysWhere();
    void backupFolderIsChosenAndRemembered();
    void restoreChecksAsksAndEndsTheRun();
    void restoreOfABadFileChangesNothing();

private:
    std::unique_ptr<TestDb> db_;
    // Records each message box shown and hands out queued answers to questions.
    std::unique_ptr<MessageRecorder> boxes_;
    // Counts calls to the run ender that init installs, which is how a restore shows that it ended
    // the run.
    int runsEnded_ = 0;
};

void TestInitBackupParams::init()
{
    // The database must exist before the two inserts below, which give every test one department
    // '01' and one employee 'p1' in it. Later tests expect person and depart counts of 1 because
    // of them.
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
    runsEnded_ = 0;
    // Replaces the run-ending action with a counter, so a completed restore shows up as runsEnded_
    // going from 0 to 1.
    TfrmBackup::SetRunEnder([this] { ++runsEnded_; });
    Query(QStringLiteral("insert into depart (bmno, bmname) values ('01', '车间')")).exec();
    Query(QStringLiteral("insert into person (psno, psname, bmno) values ('p1', '王五', '01')")).exec();
}

void TestInitBackupParams::cleanup()
{
    // Clears the run ender before tearing down, then drops the recorder and the database in
    // reverse order of creation.
    TfrmBackup::SetRunEnder({});
    boxes_.reset();
    db_.reset();
}

// For each registered class name, the form is created through the registry, its caption is
// checked, its create event is run, and it is rendered into a pixmap. None of these forms may show
// a message box.
void TestInitBackupParams::registeredWithCaptionsAndRendered()
{
    const QList<std::pair<QString, QString>> forms = {
        {QStringLiteral("TfrmInit"), QStringLiteral("数据初始化")},
        {QStringLiteral("TfrmBackup"), QStringLiteral("数据备份")},
        {QStringLiteral("TfrmParams"), QStringLiteral("参数设置")},
    };
    for (const auto& [cls, caption] : forms) {
        std::unique_ptr<QWidget> form(CreateRegisteredForm(cls, nullptr));
        // Fails with the class name when the registry cannot create that form.
        QVERIFY2(form, qPrintable(cls));
        QCOMPARE(form->windowTitle(), caption);
        RunFormCreate(form.get());
        form->adjustSize();
        QVERIFY(!form->grab().isNull());
    }
    QCOMPARE(boxes_->count(), 0);
}

// Each row lists the boxes clicked, in order, and the boxes expected to be ticked afterwards, not
// counting the three data boxes that are always ticked. For example, clicking chkGxType twice
// first ticks the category and its steps, then unticks only the category, which leaves chkGx
// ticked.
void TestInitBackupParams::initBoxesAndCoupling_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("ticked");
    QTest::newRow("department ticks employees") << QStringList{"chkBm"} << QStringList{"chkBm", "chkPerson"};
    QTest::newRow("unticking employees unticks departments") << QStringList{"chkBm", "chkPerson"} << QStringList{};
    QTest::newRow("employees alone") << QStringList{"chkPerson"} << QStringList{"chkPerson"};
    QTest::newRow("goods category ticks goods") << QStringList{"chkGoodsType"} << QStringList{"chkGoodsType", "chkGoods"};
    QTest::newRow("unticking goods unticks the category") << QStringList{"chkGoodsType", "chkGoods"} << QStringList{};
    QTest::newRow("step category ticks steps") << QStringList{"chkGxType"} << QStringList{"chkGxType", "chkGx"};
    QTest::newRow("unticking steps unticks the category") << QStringList{"chkGxType", "chkGx"} << QStringList{};
    QTest::newRow("unticking a category keeps its records") << QStringList{"chkGxType", "chkGxType"} << QStringList{"chkGx"};
}

// Checks the captions of all thirteen boxes, plays the clicks, then checks every box. The order,
// piecework and wage data boxes must be ticked and disabled, and every other box enabled and
// ticked exactly when its row lists it.
void TestInitBackupParams::initBoxesAndCoupling()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, ticked);
    TfrmInit form;
    const QList<std::pair<QString, QString>> captions = {
        {"chkBm", "部门信息"},   {"chkPerson", "职员信息"},    {"chkGoodsType", "产品类别"}, {"chkGoods", "产品信息"},
        {"chkGxType", "工序类别"}, {"chkGx", "工序信息"},       {"chkGzxm", "工资项目、工资公式"},
        {"chkOper", "操作员信息"}, {"chkItem", "系统代码"},    {"chkLog", "系统日志"},
        {"chkDjdata", "订单数据"}, {"chkJjdata", "计件数据"}, {"chkGzdata", "工资数据"},
    };
    for (const auto& [name, caption] : captions)
        QCOMPARE(box(form, name)->text(), caption);
    for (const QString& name : clicks)
        box(form, name)->click();
    for (const auto& [name, caption] : captions) {
        const bool always = name == QLatin1String("chkDjdata") || name == QLatin1String("chkJjdata") || name == QLatin1String("chkGzdata");
        QVERIFY2(box(form, name)->isChecked() == (always || ticked.contains(name)), qPrintable(name));
        QCOMPARE(box(form, name)->isEnabled(), !always);
    }
}

// The piecework row exists only so that emptying the always-ticked data tables can be seen.
void TestInitBackupParams::initAsksThenEmptiesWhatIsTicked()
{
    Query(QStringLiteral("insert into jjdata (pid, je) values (1, 5)")).exec();
    TfrmInit form;
    box(form, QStringLiteral("chkPerson"))->click();
    // The first click gets No, so only the question is shown and both tables keep their row.
    boxes_->queueAnswer(MsgAnswer::No);
    form.findChild<QPushButton*>(QStringLiteral("btnDel"))->click();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("数据删除后将不可恢复，继续吗？"));
    QCOMPARE(boxes_->last().title, QStringLiteral("询问"));
    QCOMPARE(count(QStringLiteral("select count(*) from person")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from jjdata")), 1);

    // With nothing queued, the second click goes ahead. Its question and the success message take
    // the count from 1 to 3.
    form.findChild<QPushButton*>(QStringLiteral("btnDel"))->click();
    QCOMPARE(boxes_->count(), 3);
    QCOMPARE(boxes_->last().text, QStringLiteral("删除成功"));
    QCOMPARE(boxes_->last().title, QStringLiteral("成功"));
    QCOMPARE(count(QStringLiteral("select count(*) from person")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from jjdata")), 0);
    // Departments stay because only chkPerson was ticked; clicking it does not tick chkBm.
    QCOMPARE(count(QStringLiteral("select count(*) from depart")), 1);
}

// The operator added here is refused: the last message is the no-permission text and the employee
// row survives.
void TestInitBackupParams::initFailureShowsTheErrorAndChangesNothing()
{
    addOperator(QStringLiteral("002"), QStringLiteral("张三"));
    logInAs(QStringLiteral("002"), QStringLiteral("张三"));
    TfrmInit form;
    box(form, QStringLiteral("chkPerson"))->click();
    form.findChild<QPushButton*>(QStringLiteral("btnDel"))->click();
    QCOMPARE(boxes_->last().text, QStringLiteral("无操作权限"));
    QCOMPARE(count(QStringLiteral("select count(*) from person")), 1);
}

void TestInitBackupParams::paramsLoadSaveAndFollowOther()
{
    Query(QStringLiteral("update params set pvalue = '1' where pcode = 'PRICE'")).exec();
    Query(QStringLiteral("update params set pvalue = '2' where pcode = 'MDYPS'")).exec();   // anything but "1" is off
    // Without OVERGO and DW rows, the form must load an empty unit name and an unticked overflow
    // box.
    Query(QStringLiteral("delete from params where pcode in ('OVERGO', 'DW')")).exec();
    TfrmParams form;
    RunFormCreate(&form);
    QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("edtDw"))->text(), QString());
    QVERIFY(box(form, QStringLiteral("chkPrice"))->isChecked());
    QVERIFY(!box(form, QStringLiteral("chkPs"))->isChecked());
    QVERIFY(!box(form, QStringLiteral("chkOver"))->isChecked());

    // The apostrophe and the mixed scripts check that the unit name comes back from params exactly
    // as typed.
    form.findChild<QLineEdit*>(QStringLiteral("edtDw"))->setText(QStringLiteral("澄溪 O'Brien 车间"));
    box(form, QStringLiteral("chkOther"))->setChecked(true);
    box(form, QStringLiteral("chkOver"))->setChecked(true);
    box(form, QStringLiteral("chkPrice"))->setChecked(false);
    // A single save shows one notice, accepts the dialog and sets AllowEditOthers at once. It also
    // writes all five codes, including DW and OVERGO, whose rows were deleted above. MDYPS is
    // stored as "0" because its value '2' loaded as unticked.
    form.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("参数已保存"));
    QCOMPARE(boxes_->last().title, QStringLiteral("提示"));
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(AllowEditOthers);
    const QList<std::pair<QString, QString>> stored = {
        {"DW", "澄溪 O'Brien 车间"}, {"OTHER", "1"}, {"PRICE", "0"}, {"MDYPS", "0"}, {"OVERGO", "1"}};
    for (const auto& [pcode, pvalue] : stored) {
        Query q(QStringLiteral("select pvalue from params where pcode = :c"));
        q.bind(QStringLiteral(":c"), pcode).exec();
        QVERIFY2(q.next(), qPrintable(pcode));
        QCOMPARE(q.text(QStringLiteral("pvalue")), pvalue);
    }
    // The save also writes an operation-log entry whose text is the dialog's caption.
    QCOMPARE(lastLog(), QStringLiteral("参数设置"));

    // Unticked again: the run follows at once.
    TfrmParams again;
    RunFormCreate(&again);
    QVERIFY(box(again, QStringLiteral("chkOther"))->isChecked());
    box(again, QStringLiteral("chkOther"))->setChecked(false);
    again.btnSaveClick();
    QVERIFY(!AllowEditOthers);
}

void TestInitBackupParams::paramsRefusedSaveKeepsEverything()
{
    addOperator(QStringLiteral("002"), QStringLiteral("张三"));
    logInAs(QStringLiteral("002"), QStringLiteral("张三"));
    // Lists the table as "pcode=pvalue" entries ordered by pcode, so the before and after
    // snapshots compare in a stable order.
    const auto params = [] {
        Query q(QStringLiteral("select pcode, pvalue from params order by pcode"));
        q.exec();
        QStringList all;
        while (q.next())
            all << q.text(QStringLiteral("pcode")) + QLatin1Char('=') + q.text(QStringLiteral("pvalue"));
        return all;
    };
    const QStringList before = params();
    TfrmParams form;
    RunFormCreate(&form);
    box(form, QStringLiteral("chkOther"))->setChecked(true);
    form.findChild<QLineEdit*>(QStringLiteral("edtDw"))->setText(QStringLiteral("新名称"));
    // The refused save shows only the no-permission message. It leaves AllowEditOthers false,
    // every params row unchanged and the dialog rejected.
    form.btnSaveClick();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("无操作权限"));
    QVERIFY(!AllowEditOthers);
    QCOMPARE(params(), before);
    QCOMPARE(form.result(), int(QDialog::Rejected));
}

void TestInitBackupParams::backupAsksWritesAndSaysWhere()
{
    // Skipped when the database is on a server, because backups work on the local database file.
    SKIP_ON_SERVER("backups hold the local file");
    TfrmBackup form;
    RunFormCreate(&form);
    const QString folder = BackupFolder();
    // The folder box shows the default backup folder with native separators.
    QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("edtFolder"))->text(), QDir::toNativeSeparators(folder));
    QVERIFY(form.findChild<QPushButton*>(QStringLiteral("btnYes"))->isDefault());
    QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("btnYes"))->text(), QStringLiteral("备份(&B)"));
    QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("btnCancel"))->text(), QStringLiteral("取消(&C)"));

    // Answering No must leave no .baz file behind; the folder may not even exist yet, which the
    // check below allows.
    boxes_->queueAnswer(MsgAnswer::No);
    form.btnYesClick();
    QCOMPARE(boxes_->last().text, QStringLiteral("确认操作吗？"));
    QVERIFY(!QDir(folder).exists() || QDir(folder).entryList({QStringLiteral("*.baz")}).isEmpty());

    // With nothing queued, the backup goes ahead and writes exactly one archive. The notice must
    // name it by its full native path.
    form.btnYesClick();
    const QStringList made = QDir(folder).entryList({QStringLiteral("*.baz")});
    QCOMPARE(made.size(), 1);
    QCOMPARE(boxes_->last().title, QStringLiteral("提示"));
    QVERIFY2(boxes_->last().text.contains(QDir::toNativeSeparators(folder + QLatin1Char('/') + made.first())),
             qPrintable(boxes_->last().text));
}

void TestInitBackupParams::backupFolderIsChosenAndRemembered()
{
    SKIP_ON_SERVER("backups hold the local file");
    // Another disk where the machine has one (a memory file system stands in for the USB stick).
    QTemporaryDir otherDisk(QStringLiteral("/dev/shm/tqsl-backup-XXXXXX"));
    const bool elsewhere = otherDisk.isValid() && !BackupFolderOnDatabaseDisk(otherDisk.path());
    // The folder name holds a space and non-Latin letters, so the path must survive the round trip
    // through the dialog and the stored setting.
    const QString chosen = (elsewhere ? otherDisk.path() : db_->dir()) + QStringLiteral("/U盘 备份");
    QVERIFY(QDir().mkpath(chosen));
    {
        TfrmBackup form;
        RunFormCreate(&form);
        // The default folder sits in the data folder, on the database's disk: the form says so.
        auto* sameDisk = form.findChild<QLabel*>(QStringLiteral("lblSameDisk"));
        QVERIFY(sameDisk && !sameDisk->isHidden());
        QVERIFY2(sameDisk->text().startsWith(QStringLiteral("这是默认的备份文件夹，在数据文件夹中，与数据库在同一个磁盘上")),
                 qPrintable(sameDisk->text()));
        // The first answer is empty, which cancels the choice; the second picks the chosen folder.
        FileAnswers answers({QString(), chosen});
        form.btnFolderClick();   // cancelled: nothing changes
        QVERIFY(form.findChild<QLineEdit*>(QStringLiteral("edtFolder"))->text() != QDir::toNativeSeparators(chosen));
        form.btnFolderClick();
        QCOMPARE(answers.asked.last().kind, FileDialogRequest::Kind::Folder);
        QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("edtFolder"))->text(), QDir::toNativeSeparators(chosen));
        // The same-disk warning hides only when the chosen folder is really on another disk.
        QCOMPARE(sameDisk->isHidden(), elsewhere);
        // Closing this block destroys the form and the FileAnswers, which restores the earlier
        // dialog handler before the checks below.
        form.btnYesClick();
    }
    QCOMPARE(QDir(chosen).entryList({QStringLiteral("*.baz")}).size(), 1);
    TfrmBackup next;
    RunFormCreate(&next);
    // A new form starts in the chosen folder, so the choice outlives the form that made it.
    QCOMPARE(next.findChild<QLineEdit*>(QStringLiteral("edtFolder"))->text(), QDir::toNativeSeparators(chosen));
}

void TestInitBackupParams::restoreChecksAsksAndEndsTheRun()
{
    SKIP_ON_SERVER("backups hold the local file");
    // The archive holds the one employee; deleting that employee afterwards makes a completed
    // restore visible.
    const QString archive = BackupDatabase(BackupFolder());
    Query(QStringLiteral("delete from person")).exec();
    TfrmBackup form;
    RunFormCreate(&form);
    // Both restore attempts pick the same archive.
    FileAnswers answers({archive, archive});
    // Declining must still show that an open dialog filtered on *.baz was used and that the
    // question named the archive. The employee table must stay empty and the run must not be
    // ended.
    boxes_->queueAnswer(MsgAnswer::No);
    form.btnRestoreClick();
    QCOMPARE(answers.asked.first().kind, FileDialogRequest::Kind::Open);
    QVERIFY(answers.asked.first().filters.contains(QStringLiteral("*.baz")));
    QVERIFY(boxes_->last().text.contains(QDir::toNativeSeparators(archive)));
    QCOMPARE(boxes_->last().title, QStringLiteral("询问"));
    QCOMPARE(count(QStringLiteral("select count(*) from person")), 0);
    QCOMPARE(runsEnded_, 0);

    // With nothing queued, the restore goes ahead. It brings the employee back, asks for a
    // restart, calls the run ender once and accepts the dialog.
    form.btnRestoreClick();
    QCOMPARE(count(QStringLiteral("select count(*) from person")), 1);
    QVERIFY(boxes_->last().text.contains(QStringLiteral("请重新启动")));
    QCOMPARE(runsEnded_, 1);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // Two archives: the one made at the start of this test and one the restore adds.
    QCOMPARE(QDir(BackupFolder()).entryList({QStringLiteral("*.baz")}).size(), 2);   // the data before, kept
}

void TestInitBackupParams::restoreOfABadFileChangesNothing()
{
    SKIP_ON_SERVER("backups hold the local file");
    // The file starts with "PK" but holds no valid archive, so the restore must reject it as not a
    // backup.
    const QString bad = db_->dir() + QStringLiteral("/bad.baz");
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("PK but not really");
    f.close();
    TfrmBackup form;
    RunFormCreate(&form);
    FileAnswers answers({bad});
    form.btnRestoreClick();
    // Only the error box appears, with no question, and neither the data nor the run is touched.
    QCOMPARE(boxes_->count(), 1);
    QVERIFY2(boxes_->last().text.startsWith(QStringLiteral("出现错误(不是有效的备份文件")), qPrintable(boxes_->last().text));
    QCOMPARE(count(QStringLiteral("select count(*) from person")), 1);
    QCOMPARE(runsEnded_, 0);
}

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    // Forms are registered before any test runs, because one of them creates forms by class name
    // through the registry.
    RegisterAdminForms();
    app.setUp();
    TestInitBackupParams test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_initbackupparams.moc"
