// A full disk and a read-only database during each kind of save: the save fails with the office's
// message and everything stored before it is still there. A backup either works or says why.

#include "TestDb.h"

#include "SampleWorkshop.h"
#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/WorkbookReader.h"
#include "services/Backup.h"
#include "services/Gzdata.h"
#include "services/Imports.h"
#include "services/JjShares.h"
#include "services/Jjdata.h"
#include "store/Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// The texts a failed save's AppError must contain for each fault. The final check uses contains,
// so the full message may carry more around them.
const QString kFull = QStringLiteral("磁盘空间已满，数据未能保存");
const QString kReadOnly = QStringLiteral("数据库文件或其所在文件夹是只读的，不能保存修改");

// Every row of every table, hashed: "nothing lost" means exactly this stays the same.
QByteArray contents()
{
    // The table names are hashed too, and each value is followed by '|', so ("ab","c") and
    // ("a","bc") give different hashes. Type 'table' also lists sqlite_sequence, so autoincrement
    // counters count as stored data.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Query tables(QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
    tables.exec();
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString& name : names) {
        // Rows are sorted by their first two columns so the hash does not depend on the order in
        // which SQLite happens to return them.
        Query rows(QStringLiteral("select * from \"%1\" order by 1, 2").arg(name));
        rows.exec();
        hash.addData(name.toUtf8());
        while (rows.next())
            for (int c = 0; c < rows.raw().record().count(); ++c)
                hash.addData(rows.value(c).toString().toUtf8() + '|');
    }
    return hash.result();
}

void addSharedRecord()
{
    // Finds the lowest step code with at least two assigned workers. Rows come sorted by step and
    // then worker, so the loop below collects that step's workers until the code changes. QVERIFY
    // returns early if the sample has no such step.
    Query q(QStringLiteral("select gxno, psno from jjgx_ps where gxno in "
                           "(select gxno from jjgx_ps group by gxno having count(*) >= 2) order by gxno, psno"));
    q.exec();
    QVERIFY(q.next());
    const QString gxno = q.value(0).toString();
    QStringList workers{q.value(1).toString()};
    while (q.next() && q.value(0).toString() == gxno)
        workers << q.value(1).toString();
    TJjdata r;
    r.jjtype = kJjtypeStep;
    r.pstype = kPstypeShared;
    r.djdate = QStringLiteral("2024-06-03");
    r.gxno = gxno;
    // Quantity 1000 at price 0.5 gives the amount 500 that the shares split.
    r.price = 0.5;
    r.sl = 1000;
    r.je = 500;
    std::vector<ShareBasis> basis;
    for (const QString& psno : workers)
        basis.push_back({1.0 / double(workers.size()), 0, QVariant(), psno});
    const std::vector<QVariant> amounts = ShareAmounts(r.je, r.sl, basis);
    ChangeSet shares;
    for (int i = 0; i < workers.size(); ++i)
        shares.insert({{QStringLiteral("pid"), 0}, {QStringLiteral("psno"), workers[i]}, {QStringLiteral("xs"), basis[size_t(i)].xs},
                       {QStringLiteral("je"), amounts[size_t(i)]}});
    // Each call adds a new record, so repeated calls keep growing the database until the page cap
    // is reached.
    SaveJjdata(kSaveAdd, r, shares);
}

void saveMonth(int year, int month)
{
    ResultSet sheet = GetGzdataList(year, month, false);
    const QStringList codes = GetGzdataItemCodes(year, month);
    // Every item cell gets 1000 plus its row index, so row 0 holds 1000 and row 3 holds 1003. The
    // save therefore always has values to write.
    for (int r = 0; r < sheet.rowCount(); ++r)
        for (const QString& code : codes)
            sheet.rows[size_t(r)][sheet.columnIndex(code)] = 1000 + r;
    SaveGzdata(year, month, sheet);
}

void importPersons(int batch)
{
    WorkbookSheet sheet;
    sheet.rows.push_back({QStringLiteral("员工编码"), QStringLiteral("员工姓名"), QString(), QStringLiteral("部门编码")});
    // Codes are "Y" + three-digit batch + four-digit row; batch 7, row 42 gives "Y0070042". Each
    // call imports 500 codes no earlier batch used.
    for (int k = 0; k < 500; ++k)
        sheet.rows.push_back({QStringLiteral("Y%1%2").arg(batch, 3, 10, QLatin1Char('0')).arg(k, 4, 10, QLatin1Char('0')),
                              QStringLiteral("导入员工"), QString(), QStringLiteral("0101")});
    ImportList list(ImportKind::Persons);
    list.appendSheet(sheet, QStringLiteral("faults.xlsx"));
    // The sheet must pass validation, so any failure comes from save() and not from the data.
    QCOMPARE(list.firstProblem(), QString());
    list.save();
}

// The session connection again, opened read-only; a second, writable connection keeps the
// journal files, as another workstation would.
void reopenReadOnly(const QString& path)
{
    // The session connection is closed before its name is registered again below. The keeper
    // connection stays open after this block, because only the handle goes out of scope; its query
    // makes it actually read the file.
    Db::Close();
    {
        QSqlDatabase keeper = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("keeper"));
        keeper.setDatabaseName(path);
        QVERIFY(keeper.open());
        QSqlQuery(keeper).exec(QStringLiteral("select count(*) from sqlite_master"));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(Db::kConnectionName));
    // The path goes in as an encoded file URL so that characters in the folder name survive.
    // QSQLITE_OPEN_URI makes the driver honour the mode=ro parameter.
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    QVERIFY(db.open());
}

void closeKeeper()
{
    // database(name, false) fetches the handle without reopening it. Removal lets the next
    // read-only row register "keeper" again.
    if (QSqlDatabase::contains(QStringLiteral("keeper"))) {
        QSqlDatabase::database(QStringLiteral("keeper"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("keeper"));
    }
}

} // namespace

class tst_Faults : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls cleanup after every data row, so a keeper left by a read-only row is gone
    // before the next row starts.
    void cleanup() { closeKeeper(); }
    void saveUnderFault_data();
    void saveUnderFault();
};

void tst_Faults::saveUnderFault_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("readOnly");
    // Five kinds times two faults give ten rows.
    for (const char* kind : {"piece-work", "month", "import", "restore", "backup"}) {
        QTest::addRow("%s, disk full", kind) << QString::fromLatin1(kind) << false;
        QTest::addRow("%s, read-only", kind) << QString::fromLatin1(kind) << true;
    }
}

void tst_Faults::saveUnderFault()
{
    QFETCH(QString, kind);
    QFETCH(bool, readOnly);
    TestDb db;
    SampleOptions options;
    options.employees = 20;
    options.records = 100;
    options.year = 2024;
    options.month = 5;
    FillSampleWorkshop(options);
    // The backup is taken after the sample month is generated, so the restore rows have a full
    // workshop to restore.
    GetGzdataList(2024, 5, true);
    const QString archive = BackupDatabase(db.dir() + QStringLiteral("/backup"), BackupBy::CommandLine);
    if (kind == QLatin1String("restore") && !readOnly) {
        // Restoring a workshop into a fresh database has to grow it.
        Db::Close();
        // All three files go, so no stale WAL content is replayed into the new empty file.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(db.dbPath() + suffix);
        Schema::CreateDatabaseFile(db.dbPath());
    }

    // One save after another; under a full disk the sequence goes on until the disk is full.
    std::function<void(int)> save;
    if (kind == QLatin1String("piece-work"))
        save = [](int) { addSharedRecord(); };
    else if (kind == QLatin1String("month"))
        save = [](int i) {
            // The sample month first; then new months, each generated and then saved.
            const int month = i / 2 % 12 + 1;
            const int year = 2025 + i / 24;
            if (i == 0)
                saveMonth(2024, 5);
            else if (i % 2)
                GetGzdataList(year, month, true);
            else
                saveMonth(year, month);
        };
    else if (kind == QLatin1String("import"))
        save = [](int i) { importPersons(i); };
    else if (kind == QLatin1String("restore"))
        save = [&](int) { RestoreDatabase(archive, db.dir() + QStringLiteral("/before"), BackupBy::CommandLine); };
    else
        save = [&](int) {
            const QString made = BackupDatabase(db.dir() + QStringLiteral("/more"), BackupBy::CommandLine);
            CheckBackupFile(made);
        };

    if (readOnly) {
        reopenReadOnly(db.dbPath());
    } else {
        // Capping max_page_count at the current size means any write that needs one more page
        // fails as if the disk were full. In the fresh-file restore case the cap is the empty
        // schema's size.
        Query pages(QStringLiteral("pragma page_count"));
        pages.exec();
        QVERIFY(pages.next());
        Db::Exec(QStringLiteral("pragma max_page_count = %1").arg(pages.value(0).toLongLong()));
    }

    const bool backup = kind == QLatin1String("backup");
    QString message;
    QByteArray before;
    // The snapshot is retaken before each attempt, so after the loop it holds the state just
    // before the save that failed. If 400 saves all succeed, the message stays empty and the final
    // check fails.
    for (int i = 0; i < 400 && message.isEmpty(); ++i) {
        before = contents();
        try {
            save(i);
        } catch (const AppError& e) {
            message = e.text();
        }
        // A backup is attempted once; with or without an error the loop ends.
        if (backup)
            break;
        if (readOnly)
            QVERIFY2(!message.isEmpty(), "a save into a read-only database went through");
    }
    // A backup that went through has been read back and checked; it may have logged itself.
    if (backup && message.isEmpty())
        return;
    // The failed save must leave every row as it was before that attempt.
    QCOMPARE(contents(), before);
    QVERIFY2(message.contains(readOnly ? kReadOnly : kFull), qPrintable(message));
}

QTEST_GUILESS_MAIN(tst_Faults)
#include "tst_faults.moc"
