// Moving an office to a server: the sample workshop copied from its file, identical on both sides.
#include "TestDb.h"

#include "SampleWorkshop.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "services/DatabaseCopy.h"
#include "services/Gzdata.h"
#include "services/GzColumns.h"
#include "services/Gzxm.h"
#include "store/Schema.h"
#include "store/Session.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Row count and the sum of every number column of every table, computed on the open connection.
QStringList fingerprint()
{
    QStringList out;
    for (const Schema::Table& table : Schema::Tables()) {
        QStringList sums{QStringLiteral("count(*)")};
        for (const Schema::Column& c : table.columns)
            if (c.kind == Schema::ColumnKind::Long || c.kind == Schema::ColumnKind::Double)
                sums << QStringLiteral("sum(%1)").arg(c.name);
        if (table.name == QLatin1String("gzdata"))
            for (const GzdataColumn& item : GzdataItemColumns())
                if (item.numeric)
                    sums << QStringLiteral("sum(%1)").arg(QuotedGzColumn(item.name));
        Query q(QStringLiteral("select %1 from %2").arg(sums.join(QStringLiteral(", ")), table.name));
        q.exec();
        QStringList row{table.name};
        if (q.next())
            for (int i = 0; i < sums.size(); ++i)
                row << QString::number(q.value(i).toDouble(), 'f', 4);
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class TestDatabaseCopy : public QObject {
    Q_OBJECT
private slots:
    void sampleWorkshopArrivesWhole();
};

void TestDatabaseCopy::sampleWorkshopArrivesWhole()
{
    if (!TestOnServer())
        QSKIP("needs a PostgreSQL server (TQSL_TEST_PG)");
    QTemporaryDir dir;
    SetAppDirOverride(dir.path());
    const QString file = dir.filePath(QStringLiteral("tqsl.db"));
    SampleOptions options;
    options.employees = 40;
    options.year = 2026;
    options.month = 11;
    CreateSampleWorkshop(file, options);
    CurrentOperNo = kSuperOperNo;
    CurrentOperName = QStringLiteral("系统管理员");
    GetGzdataList(2026, 11, true);   // a wage month with its item columns
    const QStringList local = fingerprint();
    Db::Close();

    ResetServerSchema();
    const std::vector<TTableCount> counts = CopyDatabaseToServer(file, TestServer());
    QCOMPARE(int(counts.size()), int(Schema::Tables().size()));
    for (const TTableCount& c : counts)
        QCOMPARE(c.target, c.source);
    QCOMPARE(fingerprint(), local);
    QCOMPARE(Db::UserVersion(), Schema::kVersion);
    // The server's formula numbers go on after the file's.
    Query before(QStringLiteral("select max(xh) from gzgs"));
    before.exec();
    QVERIFY(before.next());
    TGzgs formula;
    formula.xmcode = QStringLiteral("f01");
    formula.gs = QStringLiteral("1");
    QCOMPARE(AddGzgs(formula), before.value(0).toInt() + 1);
    Db::Close();

    // A database that holds anything is never written into.
    QVERIFY_THROWS_EXCEPTION(AppError, CopyDatabaseToServer(file, TestServer()));
    QVERIFY(!Db::IsOpen());
    DropServerSchema();
    SetAppDirOverride(QString());
    CurrentOperNo.clear();
}

QTEST_GUILESS_MAIN(TestDatabaseCopy)
#include "tst_databasecopy.moc"
