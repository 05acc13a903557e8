// Backup archives and restore: a consistent snapshot while another connection writes, the
// checks an archive must pass, a restore that is all or nothing, and the command line.
#include "TestDb.h"
#include "TestHelpers.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "services/Backup.h"
#include "services/BackupArchive.h"
#include "services/Rights.h"
#include "store/Schema.h"
#include "store/Session.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSysInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QtTest>

#include <QSqlDriver>

#include <atomic>
#include <csignal>
#include <dlfcn.h>
#include <sys/time.h>
#include <thread>

namespace {

// Returns an invalid QVariant when the statement yields no row, so toInt() then gives 0 and
// toString() gives an empty string.
QVariant scalar(const QString& sql)
{
    Query q(sql);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

// Every row of every table except the log (backup and restore write their own lines there).
QByteArray fingerprint()
{
    // Builds one SHA-1 over every listed table, so two database states compare as a single value.
    // The hex form lets QCOMPARE print a readable difference.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const Schema::Table& table : Schema::Tables()) {
        // The summaries' totals and the lists' counts are counted again from the records by a restore.
        if (table.name == QLatin1String("xlogs") || table.name.startsWith(QLatin1String("jjsum_"))
            || table.name == QLatin1String("jjcount_day"))
            continue;
        // The history is carried; only the line of the restore itself is new.
        const QString where = table.name == QLatin1String("xhistory") ? QStringLiteral(" where action <> '恢复'") : QString();
        // Placeholders are filled in argument order: %1 is the table name, %2 the key columns
        // joined by commas (or rowid when the table declares none), %3 the optional filter. For
        // example, xhistory with key {id} becomes "select * from xhistory where action <> '恢复'
        // order by id". The fixed order keeps the hash independent of how rows happen to be
        // stored.
        Query q(QStringLiteral("select * from %1%3 order by %2").arg(table.name, table.key.isEmpty() ? QStringLiteral("rowid") : table.key.join(u','), where));
        q.exec();
        // The table name goes in before its rows, so an empty table still changes the hash and
        // equal values in two tables do not collide.
        hash.addData(table.name.toUtf8());
        // Each value is hashed as text followed by '|', so the rows ("ab","c") and ("a","bc") give
        // different hashes.
        while (q.next())
            for (int i = 0; i < q.raw().record().count(); ++i)
                hash.addData(q.value(i).toString().toUtf8() + '|');
    }
    return hash.result().toHex();
}

// Only plain files ending in .baz, sorted by name; hidden work folders and other files beside the
// archives are not counted.
QStringList archivesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.baz")}, QDir::Files, QDir::Name);
}

void addDepart(const QString& bmno, const QString& bmname)
{
    // Values are bound rather than spliced into the SQL, so names with quotes or non-ASCII text go
    // in unchanged.
    Query q(QStringLiteral("insert into depart (bmno, bmname) values (:no, :name)"));
    q.bind(QStringLiteral(":no"), bmno).bind(QStringLiteral(":name"), bmname).exec();
}

// Piece-work record k with its two shares: amounts k + 2k = 3k, so whole records sum to 3·n(n+1)/2.
bool writeRecord(QSqlDatabase& db, int k)
{
    // Runs on the caller's own connection, never on the session's Db connection, so the writer
    // competes with the backup like another desk would.
    QSqlQuery q(db);
    // "begin immediate" takes the write lock at once, so the three inserts become one commit. With
    // the busy timeout the writer waits for a lock rather than failing.
    if (!q.exec(QStringLiteral("begin immediate")))
        return false;
    // For k = 4 this writes jjdata je 12 and shares of 4 and 8, so a record's shares always sum to
    // its own amount.
    bool ok = q.exec(QStringLiteral("insert into jjdata (pid, je) values (%1, %2)").arg(k).arg(3 * k))
        && q.exec(QStringLiteral("insert into jjdata_ps (pid, psno, je) values (%1, 'A', %1)").arg(k))
        && q.exec(QStringLiteral("insert into jjdata_ps (pid, psno, je) values (%1, 'B', %2)").arg(k).arg(2 * k));
    ok = ok && q.exec(QStringLiteral("commit"));
    // On any failure the transaction is rolled back so the connection is not left inside it. The
    // false result ends the writer's loop.
    if (!ok)
        q.exec(QStringLiteral("rollback"));
    return ok;
}

// Proves a database holds whole records 1..n only. A snapshot that caught one record without its
// shares would break the share count or one of the two sums.
void checkWholeRecords(int atLeast)
{
    const int n = scalar(QStringLiteral("select count(*) from jjdata")).toInt();
    QVERIFY2(n >= atLeast, qPrintable(QString::number(n)));
    // The writer numbers records 1, 2, 3… in order, so max(pid) equal to the count means no record
    // is missing from the middle.
    QCOMPARE(scalar(QStringLiteral("select max(pid) from jjdata")).toInt(), n);
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata_ps")).toInt(), 2 * n);
    // For n = 3 this is 3·3·4/2 = 18 = 3 + 6 + 9. The 3LL keeps the product in 64 bits for long
    // runs.
    const qint64 whole = 3LL * n * (n + 1) / 2;
    QCOMPARE(scalar(QStringLiteral("select sum(je) from jjdata")).toLongLong(), whole);
    QCOMPARE(scalar(QStringLiteral("select sum(je) from jjdata_ps")).toLongLong(), whole);
}

// The database of an archive changed on its way into a new archive.
QString rewrittenArchive(const QString& archive, const QString& folder, const QString& name,
                         const std::function<void(const QString& dbFile)>& change)
{
    // Archives carry a single entry named tqsl.db. It is unpacked to folder/name.db, changed, and
    // packed again as folder/name.baz.
    const QString db = folder + QLatin1Char('/') + name + QStringLiteral(".db");
    UnzipOneFile(archive, QStringLiteral("tqsl.db"), db);
    change(db);
    const QString out = folder + QLatin1Char('/') + name + QStringLiteral(".baz");
    ZipOneFile(out, QStringLiteral("tqsl.db"), db);
    return out;
}

// Uses its own named connection "edit" so the session's connection is not disturbed. On a failed
// QVERIFY only this helper returns; callers must check QTest::currentTestFailed().
void execOn(const QString& dbFile, const QStringList& statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
        db.setDatabaseName(dbFile);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(s + QStringLiteral(": ") + q.lastError().text()));
    }
    // The inner scope destroys the QSqlDatabase and query first; Qt's removeDatabase warns about,
    // and does not cleanly drop, a connection still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("edit"));
}

// A table of many pages, then garbage over one page three quarters into the file.
void damageTheDatabase(const QString& path)
{
    // Twenty thousand rows of 100 characters spread the file over many pages, so a page three
    // quarters in holds table data.
    Db::Exec(QStringLiteral("create table filler (id integer primary key, t text)"));
    // A single transaction around the inserts keeps them to one commit.
    Db::Exec(QStringLiteral("begin"));
    for (int i = 0; i < 20000; ++i)
        Query(QStringLiteral("insert into filler (id, t) values (:id, :t)"))
            .bind(QStringLiteral(":id"), i)
            .bind(QStringLiteral(":t"), QString(100, QLatin1Char('a' + i % 26)))
            .exec();
    Db::Exec(QStringLiteral("commit"));
    // The TRUNCATE checkpoint moves everything from the WAL into the main file, so the overwritten
    // bytes land on pages the database actually reads.
    Db::Exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
    // Closed first so no connection holds the file or caches its pages while it is overwritten.
    Db::Close();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Rounded down to a 4096-byte boundary. A 3,000,000-byte file gives 2,250,000 / 4096 = 549, so
    // writing starts at 2,248,704.
    QVERIFY(file.seek((file.size() * 3 / 4) / 4096 * 4096));
    QVERIFY(file.write(QByteArray(4096, char(0x5a))) == 4096);
    file.close();
    Db::Open(path);
}

// Readable and writable by the owner only: wages and password hashes are nobody else's.
bool ownerOnly(const QString& path)
{
    // Masks out the current-user bits and then requires exactly owner read and write, plus owner
    // execute for a directory. Any group or other bit makes the result false, and so does a
    // missing path.
    return QFileInfo::exists(path) && (QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser))
        == (QFile::ReadOwner | QFile::WriteOwner | (QFileInfo(path).isDir() ? QFile::ExeOwner : QFile::Permissions()));
}

// An index whose entries no longer match its table: the quick check at start does not see it,
// SQLite's full check does. The index is declared on another column than the one it was built on.
void mismatchAnIndex(const QString& path)
{
    // Built over bmname, so the index b-tree holds names.
    Db::Exec(QStringLiteral("create index depart_name_check on depart (bmname)"));
    Db::Exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
    Db::Close();
    // With writable_schema the stored SQL is changed to name bmno while the entries stay as built.
    // Only a full check that compares index to table notices this.
    execOn(path, {QStringLiteral("pragma writable_schema = on"),
                  QStringLiteral("update sqlite_master set sql = 'CREATE INDEX depart_name_check on depart (bmno)' "
                                 "where name = 'depart_name_check'")});
    // Reopened and given the session settings, so later calls see the same connection setup as the
    // program.
    Db::Open(path);
    Db::ApplySessionSettings();
}

// Kills the compaction of the session as it runs: SQLite's interrupt, raised a little way into the
// VACUUM, leaves the file as a killed process would (the statement is one transaction). Reached
// through the library the driver loaded, whose handle the driver hands out.
class CompactionKiller {
public:
    // RTLD_NOLOAD only finds a library already in the process, never loads a second copy. Unless
    // the driver's handle is a "sqlite3*", both function pointers stay null and ready() reports
    // false.
    CompactionKiller()
    {
        void* lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        const QVariant handle = Db::Connection().driver()->handle();
        if (!lib || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            return;
        // The QVariant stores the sqlite3 pointer itself; constData() points at that pointer.
        db_ = *static_cast<void* const*>(handle.constData());
        trace_ = reinterpret_cast<TraceFn>(dlsym(lib, "sqlite3_trace_v2"));
        progress_ = reinterpret_cast<ProgressFn>(dlsym(lib, "sqlite3_progress_handler"));
        if (!trace_ || !progress_)
            return;
        // Traces every statement the connection starts and calls the progress handler every 50
        // virtual-machine steps. Both act on the session's own connection, so the killer must be
        // built after the last Db::Open.
        trace_(db_, 1 /* SQLITE_TRACE_STMT */, &CompactionKiller::onStatement, this);
        progress_(db_, 50, &CompactionKiller::onProgress, this);
    }
    // Removes both hooks so SQLite never calls into a destroyed object. Only does so when both
    // were installed.
    ~CompactionKiller()
    {
        if (trace_ && progress_) {
            trace_(db_, 0, nullptr, nullptr);
            progress_(db_, 0, nullptr, nullptr);
        }
    }
    bool ready() const { return trace_ && progress_; }
    bool killed() const { return killed_; }

private:
    using TraceFn = int (*)(void*, unsigned, int (*)(unsigned, void*, void*, void*), void*);
    using ProgressFn = void (*)(void*, int, int (*)(void*), void*);

    // For statement tracing SQLite passes the unexpanded SQL text as the last argument. The
    // comparison is exact and case-sensitive, so only a statement written exactly "vacuum" arms
    // the killer.
    static int onStatement(unsigned, void* self, void*, void* sql)
    {
        auto* k = static_cast<CompactionKiller*>(self);
        if (!k->killed_ && qstrcmp(static_cast<const char*>(sql), "vacuum") == 0)
            k->armed_ = true;
        return 0;
    }
    // A nonzero return makes SQLite interrupt the running statement. Steps are counted only while
    // armed, because the || stops before ++. The 20th call, about 1000 steps into the VACUUM,
    // interrupts it.
    static int onProgress(void* self)
    {
        auto* k = static_cast<CompactionKiller*>(self);
        if (!k->armed_ || ++k->steps_ < 20)
            return 0;
        // Fires once: disarmed and marked killed, and killed_ keeps a later "vacuum" from arming
        // it again.
        k->armed_ = false;
        k->killed_ = true;
        return 1;
    }

    void* db_ = nullptr;
    TraceFn trace_ = nullptr;
    ProgressFn progress_ = nullptr;
    bool armed_ = false;
    bool killed_ = false;
    int steps_ = 0;
};

// A work folder (with one file) last touched secondsAgo.
void makeWorkFolder(const QString& path, int secondsAgo)
{
    // A file inside gives the folder content, as a half-written snapshot would.
    QVERIFY(QDir().mkpath(path));
    QFile f(path + QStringLiteral("/tqsl.db"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("half a snapshot");
    f.close();
    // The same time is used for access and modification. Both the file and the folder are stamped,
    // so either one may be what the clearing looks at.
    const struct timeval then[2] = {{time(nullptr) - secondsAgo, 0}, {time(nullptr) - secondsAgo, 0}};
    for (const QString& p : {f.fileName(), path})
        QCOMPARE(::utimes(QFile::encodeName(p).constData(), then), 0);
}

} // namespace

// Qt runs init() before and cleanup() after each slot, so every case starts on a fresh TestDb with
// departments 01 and 02.
class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void archiveIsAZipNamedByTimeInTheChosenFolder();
    void snapshotWhileAnotherConnectionWrites();
    void restoreBringsBackTheDataAndKeepsWhatWasThere();
    void refusedArchivesLeaveTheDatabaseUntouched_data();
    void refusedArchivesLeaveTheDatabaseUntouched();
    void aRestoreFailingHalfwayLeavesTheDatabaseUntouched();
    void operatorsNeedTheRight();
    void commandLine();
    void interruptedSetupNeverLeavesAHalfFile();
    void staleWorkFoldersAreClearedWhenABackupStarts();
    void readOnlyDatabaseIsBackedUpWithoutALogLineAndNotRestored();
    void restoreOverADatabaseTooDamagedToSnapshot();
    void restoreKilledWhileCompactingIsCuredByRestoringAgain();
    void aMismatchedIndexIsTheDatabasesFaultNotTheCopys();
    void scheduledBackupWhileAnotherDeskHoldsTheLock();

private:
    // Reset by the command-line cases, which work on a database beside a copy of the program
    // instead.
    std::unique_ptr<TestDb> db_;
    QString folder_;
};

void TestBackup::init()
{
    db_ = std::make_unique<TestDb>();
    // A folder name with non-ASCII characters and a space, so archive paths are exercised with
    // both.
    folder_ = db_->dir() + QStringLiteral("/备份 文件夹");
    addDepart(QStringLiteral("01"), QStringLiteral("车间"));
    addDepart(QStringLiteral("02"), QStringLiteral("办公室"));
}

void TestBackup::cleanup() { db_.reset(); }

void TestBackup::archiveIsAZipNamedByTimeInTheChosenFolder()
{
    // Until a folder is remembered, backups go to data/backup beside the database.
    QCOMPARE(QDir::cleanPath(BackupFolder()), QDir::cleanPath(db_->dir() + QStringLiteral("/data/backup")));
    RememberBackupFolder(folder_);
    QCOMPARE(BackupFolder(), folder_);

    const QString first = BackupDatabase(BackupFolder());
    // Two archives taken in the same second must both survive under different names.
    const QString second = BackupDatabase(BackupFolder());
    QCOMPARE(QFileInfo(first).absolutePath(), folder_);
    static const QRegularExpression named(QStringLiteral("^zt001\\d{8}_\\d{6}\\.baz$"));
    QVERIFY(named.match(QFileInfo(first).fileName()).hasMatch());
    QVERIFY2(first != second, "two backups in one second keep both");
    QCOMPARE(archivesIn(folder_).size(), 2);
    // Counting hidden entries too shows that no work folder or temporary file is left beside the
    // archives.
    QCOMPARE(QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);   // no work files left
    // A zip any unzip tool reads: the PK signature and one entry.
    QFile f(first);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // "PK\3\4" is the zip local file header signature.
    QCOMPARE(f.read(4), QByteArray("PK\x03\x04", 4));
    const BackupFileInfo info = CheckBackupFile(first);
    QVERIFY(info.size > 0);
    // The time read back from the archive must be within a minute of now.
    QVERIFY(qAbs(info.taken.secsTo(QDateTime::currentDateTime())) < 60);
    QVERIFY(scalar(QStringLiteral("select mm from xlogs order by rowid desc limit 1")).toString().contains(QStringLiteral("数据备份")));
}

void TestBackup::snapshotWhileAnotherConnectionWrites()
{
    // The main thread only reads these flags and counters while the writer thread sets them, hence
    // atomics.
    std::atomic<int> written = 0;
    std::atomic<bool> stop = false;
    std::atomic<bool> failed = false;
    const QString path = db_->dbPath();
    std::thread writer([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            db.setDatabaseName(path);
            // With the 5000 ms busy timeout the writer waits out short locks taken by the backup
            // instead of failing at once.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            if (!db.open())
                failed = true;
            for (int k = 1; !stop && !failed; ++k) {
                if (!writeRecord(db, k))
                    failed = true;
                else
                    written = k;
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    });
    // Also stops waiting if the writer failed, so the test cannot spin forever.
    while (written < 50 && !failed)
        QThread::msleep(5);
    const int before = written;
    QString busy;
    try {
        busy = BackupDatabase(folder_);
    } catch (...) {
        stop = true;
        writer.join();
        throw;
    }
    const int during = written;
    stop = true;
    writer.join();
    QVERIFY(!failed);
    // The writer gaining records while BackupDatabase ran shows the snapshot did not block other
    // connections.
    QVERIFY2(during > before, "the writer went on while the snapshot was taken");

    // Quiet now: a second archive must give back exactly what is there.
    checkWholeRecords(during);
    const QByteArray quietPrint = fingerprint();
    const QString quiet = BackupDatabase(folder_);

    RestoreDatabase(busy, folder_);
    // The busy archive must hold at least the records written before it started, at most those
    // written by its end, and only whole ones.
    checkWholeRecords(before);   // whole records only, a consistent moment between start and end
    QVERIFY(scalar(QStringLiteral("select count(*) from jjdata")).toInt() <= during);
    RestoreDatabase(quiet, folder_);
    QCOMPARE(fingerprint(), quietPrint);
    QCOMPARE(scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
}

// A deleted autonumbered row: the restore must bring back the counter as well as the rows.
void TestBackup::restoreBringsBackTheDataAndKeepsWhatWasThere()
{
    // An autonumbered formula deleted before the backup: its number is never given out again.
    Query(QStringLiteral("insert into gzgs (xmcode, gs) values ('f01', '1'), ('f02', '2')")).exec();
    Query(QStringLiteral("delete from gzgs where xmcode = 'f02'")).exec();
    const QByteArray atBackup = fingerprint();
    const QString archive = BackupDatabase(folder_);

    addDepart(QStringLiteral("03"), QStringLiteral("新部门"));
    Query(QStringLiteral("update depart set bmname = '改名' where bmno = '01'")).exec();
    const QByteArray changed = fingerprint();

    // RestoreDatabase returns the path of the archive it takes of the current data before
    // replacing it.
    const QString before = RestoreDatabase(archive, folder_);
    QCOMPARE(fingerprint(), atBackup);
    QCOMPARE(scalar(QStringLiteral("pragma user_version")).toInt(), Schema::kVersion);
    QCOMPARE(scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));
    const QString logged = scalar(QStringLiteral("select mm from xlogs order by rowid desc limit 1")).toString();
    // The log line names that safety archive, in the platform's native separators.
    QVERIFY2(logged.contains(QStringLiteral("数据恢复")) && logged.contains(QDir::toNativeSeparators(before)), qPrintable(logged));
    Query(QStringLiteral("insert into gzgs (xmcode, gs) values ('f03', '3')")).exec();
    // Number 3, not 2: the counter had passed 2 before the backup and came back with it.
    QCOMPARE(scalar(QStringLiteral("select xh from gzgs where xmcode = 'f03'")).toInt(), 3);
    Query(QStringLiteral("delete from gzgs where xmcode = 'f03'")).exec();

    // The archive taken before the restore holds the data as it was just before.
    RestoreDatabase(before, folder_);
    // Restoring the safety archive gives back the state changed after the first backup.
    QCOMPARE(fingerprint(), changed);
}

void TestBackup::refusedArchivesLeaveTheDatabaseUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // Each row names how to build the bad archive and a fragment its refusal text must contain.
    QTest::newRow("missing file") << "missing" << "备份文件不存在";
    QTest::newRow("text file") << "text" << "不是有效的备份文件";
    QTest::newRow("truncated archive") << "truncated" << "备份文件";
    QTest::newRow("zip of something else") << "otherzip" << "不是本系统的备份文件";
    // An empty fragment: QString::contains of an empty string is true, so any refusal text passes.
    QTest::newRow("damaged database inside") << "damaged" << "";
    QTest::newRow("another program's database") << "foreign" << "不是本系统的备份文件";
    QTest::newRow("newer version") << "newer" << "高于本程序支持的版本";
}

void TestBackup::refusedArchivesLeaveTheDatabaseUntouched()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString good = BackupDatabase(folder_);
    // Bad archives are built outside folder_, so they never change archivesIn(folder_). The
    // "missing" kind simply leaves x.baz uncreated.
    const QString work = db_->dir() + QStringLiteral("/work");
    QVERIFY(QDir().mkpath(work));
    QString archive = work + QStringLiteral("/x.baz");
    if (kind == QLatin1String("text")) {
        QFile f(archive);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a zip at all\n");
    } else if (kind == QLatin1String("truncated")) {
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QFile out(archive);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Half of a good archive, cut mid-stream.
        out.write(in.read(in.size() / 2));
    } else if (kind == QLatin1String("otherzip")) {
        QFile note(work + QStringLiteral("/note.txt"));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("hello");
        note.close();
        // A well-formed zip whose only entry is not tqsl.db.
        ZipOneFile(archive, QStringLiteral("note.txt"), note.fileName());
    } else if (kind == QLatin1String("damaged")) {
        archive = rewrittenArchive(good, work, kind, [](const QString& db) {
            QFile f(db);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The file has more than four pages, so several b-tree pages get damaged.
            QVERIFY(f.size() > 4 * 4096);
            // Every b-tree page from the second on loses its header.
            for (qint64 page = 1; page * 4096 < f.size(); ++page) {
                f.seek(page * 4096);
                // The first 12 bytes of a page hold its b-tree header, and page one is left as it
                // is, so the file still opens as SQLite but its trees are unreadable.
                f.write(QByteArray(12, '\x5a'));
            }
        });
    } else if (kind == QLatin1String("foreign")) {
        archive = rewrittenArchive(good, work, kind, [](const QString& db) {
            QFile::remove(db);
            // A fresh SQLite file with an unrelated table: a readable database that is not this
            // program's.
            execOn(db, {QStringLiteral("create table t (a)"), QStringLiteral("insert into t values (1)")});
        });
    } else if (kind == QLatin1String("newer")) {
        archive = rewrittenArchive(good, work, kind, [](const QString& db) {
            // One version above what Schema supports.
            execOn(db, {QStringLiteral("pragma user_version = %1").arg(Schema::kVersion + 1)});
        });
    }
    // Failures inside the lambdas and helpers only return from them; this stops the test before it
    // restores a half-built archive.
    if (QTest::currentTestFailed())
        return;
    const QByteArray print = fingerprint();
    const QStringList archives = archivesIn(folder_);
    try {
        RestoreDatabase(archive, folder_);
        QFAIL("the archive was taken");
    } catch (const AppError& e) {
        QVERIFY2(e.text().contains(message), qPrintable(e.text()));
    }
    QCOMPARE(fingerprint(), print);
    // No safety archive was written, so the refusal came before any work.
    QCOMPARE(archivesIn(folder_), archives);   // refused before anything was done
    QVERIFY_THROWS_EXCEPTION(AppError, CheckBackupFile(archive));
}

void TestBackup::aRestoreFailingHalfwayLeavesTheDatabaseUntouched()
{
    // Two rows under one wage item code: the table is refilled late, after most others.
    const QString good = BackupDatabase(folder_);
    const QString work = db_->dir() + QStringLiteral("/work");
    QVERIFY(QDir().mkpath(work));
    const QString bad = rewrittenArchive(good, work, QStringLiteral("dup"), [](const QString& db) {
        // CREATE TABLE AS copies columns but not constraints, so the duplicated xmcode can be
        // inserted. It clashes with UNIQUE only when the restore refills gzxm under the real
        // schema.
        execOn(db, {QStringLiteral("alter table gzxm rename to gzxm_old"), QStringLiteral("create table gzxm as select * from gzxm_old"),
                    QStringLiteral("drop table gzxm_old"), QStringLiteral("insert into gzxm (xmcode, xmname) values ('f99', 'a'), ('f99', 'b')")});
    });
    addDepart(QStringLiteral("09"), QStringLiteral("后来的"));
    const QByteArray print = fingerprint();
    try {
        RestoreDatabase(bad, folder_);
        QFAIL("the archive was taken");
    } catch (const AppError& e) {
        // The office's words first, SQLite's after them.
        QVERIFY2(e.text().startsWith(QStringLiteral("备份中数据表 gzxm 的数据不符合本版本数据库的要求，没有恢复(")), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QStringLiteral("UNIQUE")), qPrintable(e.text()));
    }
    QCOMPARE(fingerprint(), print);
    QCOMPARE(scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    // The backup's database, attached as bazsrc during a restore, must be detached again after the
    // failure.
    QCOMPARE(scalar(QStringLiteral("select count(*) from pragma_database_list where name = 'bazsrc'")).toInt(), 0);   // nothing left attached
}

void TestBackup::operatorsNeedTheRight()
{
    Query(QStringLiteral("insert into operator (operno, opername, pwd) values ('002', '张三', '')")).exec();
    const QString archive = BackupDatabase(folder_);
    // From here on the operator is one granted no menus.
    CurrentOperNo = QStringLiteral("002");
    QVERIFY_THROWS_EXCEPTION(Refusal, BackupDatabase(folder_));
    QVERIFY_THROWS_EXCEPTION(Refusal, RestoreDatabase(archive, folder_));
    // The refused backup wrote no archive.
    QCOMPARE(archivesIn(folder_).size(), 1);
    GrantMenu(QStringLiteral("002"), kMenuBackup);
    BackupDatabase(folder_);
    QCOMPARE(archivesIn(folder_).size(), 2);
}

namespace {

struct Run {
    // -1 when the program did not finish within the wait, -2 when it crashed, else its exit code.
    int code = -1;
    QString out, err;
};

Run runProgram(const QString& exe, const QStringList& args)
{
    QProcess p;
    p.start(exe, args);
    Run r;
    // Two minutes at most, so a hung program fails the case instead of the whole run.
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Copies the built program into its own folder, so it works on a data folder beside that copy. An
// empty result makes the callers skip.
QString copyProgram(const QString& folder)
{
    const QString built = qEnvironmentVariable("TQSL_BIN_DIR") + QStringLiteral("/tqsl");
    if (!QFile::exists(built))
        return {};
    QDir().mkpath(folder);
    const QString exe = folder + QStringLiteral("/tqsl");
    return QFile::copy(built, exe) ? exe : QString();
}

} // namespace

void TestBackup::commandLine()
{
    db_.reset();   // the program works on its own database beside its copy
    QTemporaryDir root;
    const QString exe = copyProgram(root.path() + QStringLiteral("/程序"));
    if (exe.isEmpty())
        QSKIP("the program is not built beside the tests");
    const QString data = root.path() + QStringLiteral("/程序/data");
    QCOMPARE(runProgram(exe, {QStringLiteral("--create-database")}).code, 0);

    const Run backup = runProgram(exe, {QStringLiteral("--backup")});
    QCOMPARE(backup.code, 0);
    QCOMPARE(archivesIn(data + QStringLiteral("/backup")).size(), 1);
    // The data folder, the database and its journal files, the backups and their folder: the owner's alone.
    Db::Open(data + QStringLiteral("/tqsl.db"));
    Db::ApplySessionSettings();
    addDepart(QStringLiteral("76"), QStringLiteral("写入日志"));
    for (const QString& path : {data, data + QStringLiteral("/tqsl.db"), data + QStringLiteral("/tqsl.db-wal"),
                                data + QStringLiteral("/tqsl.db-shm"), data + QStringLiteral("/backup"),
                                data + QStringLiteral("/backup/") + archivesIn(data + QStringLiteral("/backup")).value(0)})
        QVERIFY2(ownerOnly(path), qPrintable(path));
    Db::Close();
    QVERIFY2(backup.out.contains(QStringLiteral("zt001")), qPrintable(backup.out));

    const QString chosen = root.path() + QStringLiteral("/定时 备份");
    // A chosen folder with a space and non-ASCII characters, as a scheduled task might pass it.
    QCOMPARE(runProgram(exe, {QStringLiteral("--backup"), chosen}).code, 0);
    const QStringList archives = archivesIn(chosen);
    QCOMPARE(archives.size(), 1);

    // Change the database, then take it back to the archive: no question, the current data saved first.
    SetAppDirOverride(root.path() + QStringLiteral("/程序"));
    Db::Open(data + QStringLiteral("/tqsl.db"));
    addDepart(QStringLiteral("77"), QStringLiteral("命令行之后"));
    Db::Close();
    // A restore from the command line asks nothing; per the checks below it first saves the
    // current data into data/backup.
    const Run restore = runProgram(exe, {QStringLiteral("--restore"), chosen + QLatin1Char('/') + archives.first()});
    QCOMPARE(restore.code, 0);
    QVERIFY(restore.err.isEmpty());
    QCOMPARE(archivesIn(data + QStringLiteral("/backup")).size(), 2);
    for (const QString& name : archivesIn(data + QStringLiteral("/backup")))   // the safety copy too
        QVERIFY2(ownerOnly(data + QStringLiteral("/backup/") + name), qPrintable(name));
    Db::Open(data + QStringLiteral("/tqsl.db"));
    // Department 77, added after the archive, is gone, and the log records the command line as
    // operator.
    QCOMPARE(scalar(QStringLiteral("select count(*) from depart where bmno = '77'")).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("select opername from xlogs order by rowid desc limit 1")).toString(), QStringLiteral("命令行"));
    addDepart(QStringLiteral("78"), QStringLiteral("保留"));
    Db::Close();

    // A restore without a file, a restore of a file that does not exist, and a backup into a place
    // that cannot be created must each exit with 1 and a message on stderr.
    for (const QStringList& args : {QStringList{QStringLiteral("--restore")},
                                    QStringList{QStringLiteral("--restore"), root.path() + QStringLiteral("/none.baz")},
                                    QStringList{QStringLiteral("--backup"), QStringLiteral("/proc/no-such-place")}}) {
        const Run refused = runProgram(exe, args);
        QVERIFY2(refused.code == 1, qPrintable(args.join(u' ')));
        QVERIFY2(!refused.err.trimmed().isEmpty(), qPrintable(args.join(u' ')));
    }
    Db::Open(data + QStringLiteral("/tqsl.db"));
    // Department 78 survives, so the refused calls changed nothing.
    QCOMPARE(scalar(QStringLiteral("select count(*) from depart where bmno = '78'")).toInt(), 1);
    Db::Close();
    SetAppDirOverride(QString());
}

void TestBackup::interruptedSetupNeverLeavesAHalfFile()
{
    db_.reset();
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/程序");
    const QString exe = copyProgram(folder);
    if (exe.isEmpty())
        QSKIP("the program is not built beside the tests");
    // Delays of 0, 40, … 400 ms, until the database file appears. Whenever it appears it must
    // already be a whole database with its menus.
    const QString path = folder + QStringLiteral("/data/tqsl.db");
    // Killed at growing moments: the name either does not exist or names a whole database.
    for (int delay = 0; delay <= 400 && !QFile::exists(path); delay += 40) {
        QProcess p;
        p.start(exe, {QStringLiteral("--create-database")});
        QVERIFY(p.waitForStarted());
        QThread::msleep(delay);
        p.kill();
        p.waitForFinished();
        if (QFile::exists(path)) {
            Db::Open(path);
            QCOMPARE(scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
            Schema::CheckVersion();
            QVERIFY(scalar(QStringLiteral("select count(*) from menus")).toInt() > 0);
            Db::Close();
        }
    }
    if (!QFile::exists(path))
        QCOMPARE(runProgram(exe, {QStringLiteral("--create-database")}).code, 0);
    QVERIFY(QFile::exists(path));
    // With a database already there, setup refuses and exits 1.
    QCOMPARE(runProgram(exe, {QStringLiteral("--create-database")}).code, 1);
}

void TestBackup::staleWorkFoldersAreClearedWhenABackupStarts()
{
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_]"));
    // Every character outside letters, digits and '_' becomes '_', so "my-pc.local" gives
    // "my_pc_local", as it appears in work folder names.
    const QString host = QSysInfo::machineHostName().replace(other, QStringLiteral("_"));
    qint64 deadPid = 4000000;
    // kill with signal 0 only probes: ESRCH means no such process. Any other outcome, including
    // EPERM, means the pid is taken, so the search goes on.
    while (::kill(pid_t(deadPid), 0) == 0 || errno != ESRCH)
        ++deadPid;
    const QString mine = QString::number(QCoreApplication::applicationPid());
    // name, last touched (seconds ago), cleared
    const QList<std::tuple<QString, int, bool>> cases = {
        {QStringLiteral(".zt001-work-%1-%2-aaaaaa").arg(host).arg(deadPid), 10, true},      // killed here just now
        {QStringLiteral(".zt001-work-%1-%2-bbbbbb").arg(host, mine), 10, false},             // a running backup
        {QStringLiteral(".zt001-work-%1-%2-cccccc").arg(host, mine), 7200, true},            // running for hours: hung
        {QStringLiteral(".zt001-work-elsewhere-1-dddddd"), 60, false},                      // another machine's, recent
        {QStringLiteral(".zt001-work-elsewhere-1-eeeeee"), 7200, true},                     // another machine's, old
        {QStringLiteral(".zt001-Xy12Zq"), 7200, true},                                      // named before names said who
        {QStringLiteral(".zt001-Xy12Zr"), 60, false},
        {QStringLiteral("zt001-not-ours"), 7200, false},                                     // not a work folder
    };
    for (const auto& [name, age, cleared] : cases)
        makeWorkFolder(folder_ + QLatin1Char('/') + name, age);
    if (QTest::currentTestFailed())
        return;
    // Starting one backup is enough to sweep the folder; only the new archive is left as a .baz.
    BackupDatabase(folder_);
    for (const auto& [name, age, cleared] : cases)
        QVERIFY2(QFileInfo::exists(folder_ + QLatin1Char('/') + name) != cleared, qPrintable(name));
    QCOMPARE(archivesIn(folder_).size(), 1);
}

void TestBackup::readOnlyDatabaseIsBackedUpWithoutALogLineAndNotRestored()
{
    const QString earlier = BackupDatabase(folder_);
    // The log line count is taken while still writable; the read-only backup must not add one.
    const int logLines = scalar(QStringLiteral("select count(*) from xlogs")).toInt();
    const QByteArray print = fingerprint();
    Db::Close();
    Db::OpenReadOnly(db_->dbPath());

    // A backup only reads: it is taken, checked and named as ever.
    const QString archive = BackupDatabase(folder_);
    QVERIFY(CheckBackupFile(archive).size > 0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from xlogs")).toInt(), logLines);
    // A restore writes: refused before anything is done.
    try {
        RestoreDatabase(earlier, folder_);
        QFAIL("a read-only database was restored");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), QStringLiteral("数据库文件或其所在文件夹是只读的，不能保存修改"));
    }
    // The earlier archive and the read-only one; the refused restore wrote no safety archive.
    QCOMPARE(archivesIn(folder_).size(), 2);
    QCOMPARE(fingerprint(), print);
    // Nothing but the database file is left in its folder, no journal or work files.
    QCOMPARE(QDir(db_->dir() + QStringLiteral("/data")).entryList(QDir::Files), QStringList{QStringLiteral("tqsl.db")});
}

void TestBackup::restoreOverADatabaseTooDamagedToSnapshot()
{
    const QByteArray atBackup = fingerprint();
    const QString good = BackupDatabase(folder_);
    damageTheDatabase(db_->dbPath());
    if (QTest::currentTestFailed())
        return;
    // A damaged file is not snapshotted.
    QVERIFY_THROWS_EXCEPTION(AppError, BackupDatabase(folder_));   // no snapshot of a damaged file
    const QByteArray damagedFile = fileBytes(db_->dbPath());

    // The current file, damaged as it is, is kept in an archive named with the -damaged suffix.
    const QString saved = RestoreDatabase(good, folder_);
    static const QRegularExpression named(QStringLiteral("^zt001\\d{8}_\\d{6}-damaged\\.baz$"));
    QVERIFY2(named.match(QFileInfo(saved).fileName()).hasMatch(), qPrintable(saved));
    QVERIFY(ownerOnly(saved));
    // The damaged file as it was, for whoever wants to rescue from it; it never passes as a backup.
    const QString unpacked = db_->dir() + QStringLiteral("/unpacked.db");
    UnzipOneFile(saved, QStringLiteral("tqsl.db"), unpacked);
    // Byte for byte the file as it was before the restore.
    QCOMPARE(fileBytes(unpacked), damagedFile);
    QVERIFY_THROWS_EXCEPTION(AppError, CheckBackupFile(saved));

    // The data of the archive, in a whole file: the start's check passes again, nothing is left over.
    QCOMPARE(fingerprint(), atBackup);
    QCOMPARE(scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    Db::CheckIntegrity();
    // The filler table lived only in the damaged file and must not survive into the restored one.
    QCOMPARE(scalar(QStringLiteral("select count(*) from sqlite_master where name = 'filler'")).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));
    const QString logged = scalar(QStringLiteral("select mm from xlogs order by rowid desc limit 1")).toString();
    QVERIFY2(logged.contains(QStringLiteral("恢复前已损坏的数据库原样保存在")) && logged.contains(QDir::toNativeSeparators(saved)),
             qPrintable(logged));
    // And backups work again.
    QVERIFY(CheckBackupFile(BackupDatabase(folder_)).size > 0);
}

void TestBackup::restoreKilledWhileCompactingIsCuredByRestoringAgain()
{
    const QByteArray atBackup = fingerprint();
    const QString good = BackupDatabase(folder_);
    damageTheDatabase(db_->dbPath());
    if (QTest::currentTestFailed())
        return;
    // The connection reopened by damageTheDatabase gets the session settings before the killer
    // hooks its handle.
    Db::ApplySessionSettings();
    {
        CompactionKiller killer;
        // QSKIP returns from the test; the killer's destructor still runs on leaving the scope.
        if (!killer.ready())
            QSKIP("SQLite's interrupt cannot be reached through this driver");
        try {
            RestoreDatabase(good, folder_);
            QFAIL("the compaction was not interrupted");
        } catch (const AppError& e) {
            // The restore reports that the data is back but compacting the file failed.
            QVERIFY2(e.text().startsWith(QStringLiteral("数据已恢复，但整理数据库文件失败(")), qPrintable(e.text()));
        }
        QVERIFY(killer.killed());
    }
    // The data is back, behind the pages of the old tables: the start's check fails.
    QCOMPARE(fingerprint(), atBackup);
    // The quick check that Db::CheckIntegrity runs at start does not pass on this file.
    QVERIFY(scalar(QStringLiteral("pragma quick_check")).toString() != QStringLiteral("ok"));

    // Restoring again ends on a file that passes it.
    RestoreDatabase(good, folder_);
    QCOMPARE(fingerprint(), atBackup);
    QCOMPARE(scalar(QStringLiteral("pragma quick_check")).toString(), QStringLiteral("ok"));
    Db::CheckIntegrity();
    QCOMPARE(scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
}

void TestBackup::aMismatchedIndexIsTheDatabasesFaultNotTheCopys()
{
    const QByteArray atBackup = fingerprint();
    const QString good = BackupDatabase(folder_);
    mismatchAnIndex(db_->dbPath());
    // The start's check does not notice the mismatched index.
    Db::CheckIntegrity();   // the quick check passes it
    try {
        BackupDatabase(folder_);
        QFAIL("a backup of a damaged database was taken");
    } catch (const Db::DamagedDatabase& e) {
        QVERIFY2(e.text().startsWith(QStringLiteral("当前的数据库已损坏(")), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QStringLiteral("depart_name_check")), qPrintable(e.text()));
        // The message ends by pointing the office to a restore from the latest backup.
        QVERIFY2(e.text().endsWith(QStringLiteral("请用“数据备份”中的“恢复”从最近的备份恢复")), qPrintable(e.text()));
    }
    // Only the earlier archive is there; the refused backup left nothing.
    QCOMPARE(archivesIn(folder_), QStringList{QFileInfo(good).fileName()});
    // Restore takes the file as it is aside and leaves a whole one.
    const QString saved = RestoreDatabase(good, folder_);
    QVERIFY2(saved.endsWith(QStringLiteral("-damaged.baz")), qPrintable(saved));
    QCOMPARE(fingerprint(), atBackup);
    QCOMPARE(scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
}

void TestBackup::scheduledBackupWhileAnotherDeskHoldsTheLock()
{
    db_.reset();
    QTemporaryDir root;
    const QString exe = copyProgram(root.path() + QStringLiteral("/程序"));
    if (exe.isEmpty())
        QSKIP("the program is not built beside the tests");
    QCOMPARE(runProgram(exe, {QStringLiteral("--create-database")}).code, 0);
    const QString path = root.path() + QStringLiteral("/程序/data/tqsl.db");
    // Another desk in the middle of a save for longer than the program waits.
    {
        // A second connection stands in for another desk on the same file.
        QSqlDatabase desk = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("desk"));
        desk.setDatabaseName(path);
        QVERIFY(desk.open());
        QSqlQuery q(desk);
        QVERIFY(q.exec(QStringLiteral("pragma journal_mode=WAL")));
        // Holding the write lock while the program runs, and for longer than it waits for that
        // lock.
        QVERIFY(q.exec(QStringLiteral("begin immediate")));
        QVERIFY(q.exec(QStringLiteral("insert into xlogs (dt, mm) values ('2026-12-01 08:00:00', '另一台')")));
        const QString out = root.path() + QStringLiteral("/定时");
        const Run backup = runProgram(exe, {QStringLiteral("--backup"), out});
        // Rolled back, so the other desk's log line never reaches the file.
        QVERIFY(q.exec(QStringLiteral("rollback")));
        // The archive decides: written and whole, so the run succeeded; the missing log line is a warning.
        QCOMPARE(backup.code, 0);
        QVERIFY2(backup.err.startsWith(QStringLiteral("警告：备份已完成，但未能写入操作日志(数据库正被其他用户使用")), qPrintable(backup.err));
        QCOMPARE(archivesIn(out).size(), 1);
        QVERIFY2(backup.out.contains(archivesIn(out).value(0)), qPrintable(backup.out));
        QVERIFY(CheckBackupFile(out + QLatin1Char('/') + archivesIn(out).value(0)).size > 0);
    }
    // Called after the scope so the "desk" connection object is already destroyed.
    QSqlDatabase::removeDatabase(QStringLiteral("desk"));
}

// Runs the tests under a QCoreApplication without a GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
