// Rows sent many to a statement arrive whole, whatever the count against the batch size.
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/BatchInsert.h"
#include "platform/Database.h"

#include <QtTest>

class TestBatchInsert : public QObject {
    Q_OBJECT
private slots:
    void everyRowArrives_data();
    void everyRowArrives();
    void aRowOfTheWrongWidthIsRefused();
};

// The row counts sit around a statement size of 200: empty, one, one short, exactly one, one over,
// and 450, which is two full statements and 50 left over. The last case at one row a statement
// makes each row its own statement.
void TestBatchInsert::everyRowArrives_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("perStatement");
    QTest::newRow("none") << 0 << 200;
    QTest::newRow("one") << 1 << 200;
    QTest::newRow("one short of a batch") << 199 << 200;
    QTest::newRow("a batch") << 200 << 200;
    QTest::newRow("a batch and one") << 201 << 200;
    QTest::newRow("several and a part") << 450 << 200;
    QTest::newRow("one a statement") << 3 << 1;
}

void TestBatchInsert::everyRowArrives()
{
    QFETCH(int, rows);
    QFETCH(int, perStatement);
    TestDb db;
    BatchInsert insert(QStringLiteral("gzjj"), {QStringLiteral("xyear"), QStringLiteral("xmonth"), QStringLiteral("psno"),
                                                 QStringLiteral("jje"), QStringLiteral("sje")},
                       perStatement);
    // The expected total is summed the same way the rows are built, so for 450 rows it is 0.01 ×
    // 450 × 451 / 2 = 1014.75; the check allows a 1e-6 gap for floating-point error.
    double expected = 0;
    for (int i = 1; i <= rows; ++i) {
        // Each row gives five values in the column order above; the empty QVariant is the sje
        // value later counted as NULL.
        insert.add({2026, 5, QStringLiteral("P%1").arg(i), i * 0.01, QVariant()});
        expected += i * 0.01;
    }
    insert.finish();
    // count(distinct psno) equals rows only if no row was dropped or written twice; coalesce makes
    // the sum 0 instead of NULL in the "none" case.
    Query q(QStringLiteral("select count(*), count(distinct psno), coalesce(sum(jje), 0), count(sje) from gzjj"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), rows);
    QCOMPARE(q.value(1).toInt(), rows);
    QVERIFY(qAbs(q.value(2).toDouble() - expected) < 1e-6);
    QCOMPARE(q.value(3).toInt(), 0);   // NULL stays NULL
}

void TestBatchInsert::aRowOfTheWrongWidthIsRefused()
{
    TestDb db;
    BatchInsert insert(QStringLiteral("params"), {QStringLiteral("pcode"), QStringLiteral("pvalue")});
    // One value against two columns must throw from add itself, before anything reaches the table.
    QVERIFY_THROWS_EXCEPTION(AppError, insert.add({QStringLiteral("X")}));
}

QTEST_GUILESS_MAIN(TestBatchInsert)
#include "tst_batchinsert.moc"
