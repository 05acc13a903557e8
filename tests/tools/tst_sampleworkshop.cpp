// The sample workshop: a small one must be whole and consistent, its orders and their records must
// agree, and its month must calculate.
#include "SampleWorkshop.h"
#include "SqlHelpers.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Numbers.h"
#include "services/GzCalc.h"
#include "services/Gzdata.h"
#include "services/Gzjj.h"
#include "store/Session.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The month being filled. The date check in summaryMatchesTheTables spells it out as '2026-03-01'
// to '2026-04-01', so those literals must change along with these values.
constexpr int kYear = 2026;
constexpr int kMonth = 3;

// Fixed options with a fixed seed. The last test depends on the same seed producing the same
// counts and the same amount.
SampleOptions smallWorkshop()
{
    SampleOptions o;
    o.employees = 20;
    o.records = 500;
    o.year = kYear;
    o.month = kMonth;
    o.seed = 7;
    return o;
}

// Equal to the cent when both values times 100 round to the same integer. For example, 12.344 and
// 12.341 both give 1234, while 12.346 gives 1235.
bool sameCents(double a, double b) { return std::llround(a * 100) == std::llround(b * 100); }

} // namespace

class TestSampleWorkshop : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> db_;
    // Filled once in initTestCase and read by every slot, so a slot that changed the data would
    // change what the later ones see.
    SampleSummary summary_;

private slots:
    // One database and one fill serve the whole class. The slots run in declaration order, and the
    // last one switches the session to another file.
    void initTestCase()
    {
        db_ = std::make_unique<TestDb>();
        CurrentOperNo = QStringLiteral("001");
        // Fills the session database that TestDb opened; the counts below read that same database.
        summary_ = FillSampleWorkshop(smallWorkshop());
    }

    // Destroying TestDb logs out, and its QTemporaryDir removes the folder along with any files
    // the tests wrote there.
    void cleanupTestCase() { db_.reset(); }

    void summaryMatchesTheTables()
    {
        QCOMPARE(summary_.employees, 20);
        QCOMPARE(count("select count(*) from person"), 20);
        QCOMPARE(count("select count(*) from jjdata"), 500);
        QCOMPARE(summary_.records, 500);
        // jjdata_ps holds the shares, the split of a shared record among its workers.
        QCOMPARE(count("select count(*) from jjdata_ps"), summary_.shares);
        // Shared records are marked pstype '302'; records of one worker are marked '301', as
        // everyWorkerExists checks.
        QCOMPARE(count("select count(*) from jjdata where pstype = '302'"), summary_.sharedRecords);
        QCOMPARE(count("select count(*) from jjdata where jjtype = '204'"), summary_.timeRecords);
        // The usual seven items and five formulas, and the four items and three formulas of the tax.
        QCOMPARE(count("select count(*) from gzxm"), 11);
        QCOMPARE(count("select count(*) from gzgs"), 8);
        QCOMPARE(summary_.items, 11);
        QCOMPARE(summary_.formulas, 8);
        // Every employee can be paid through the bank.
        QCOMPARE(count("select count(*) from person where length(sfz) = 18 and bankacct <> ''"), 20);
        // Each kind of record is there, and departments sit in three levels under their parents.
        QVERIFY(summary_.sharedRecords > 0 && summary_.timeRecords > 0);
        QVERIFY(count("select count(*) from jjdata where jjtype = '202'") > 0);
        QVERIFY(count("select count(*) from jjdata where jjtype = '203'") > 0);
        // No department sits deeper than the third level.
        QCOMPARE(count("select max(xlevel) from depart"), 3);
        // Every department below the top level has a parent one level up, found through pno.
        QCOMPARE(count("select count(*) from depart c where xlevel > 1 and not exists "
                       "(select 1 from depart p where p.bmno = c.pno and p.xlevel = c.xlevel - 1)"),
                 0);
        QCOMPARE(count("select count(*) from person where coalesce(hlpcode, '') = ''"), 0);
        // Every record is dated within March 2026.
        QCOMPARE(count("select count(*) from jjdata where djdate < '2026-03-01' or djdate >= '2026-04-01'"), 0);
    }

    void everyWorkerExists()
    {
        // Every one-worker record names an existing person in the department the record gives.
        QCOMPARE(count("select count(*) from jjdata j where j.pstype = '301' and not exists "
                       "(select 1 from person p where p.psno = j.psno and p.bmno = j.bmno)"),
                 0);
        QCOMPARE(count("select count(*) from jjdata_ps s where not exists "
                       "(select 1 from person p where p.psno = s.psno and p.bmno = s.bmno)"),
                 0);
        // No share lacks its record, and below, no shared record has fewer than two shares.
        QCOMPARE(count("select count(*) from jjdata_ps s where not exists (select 1 from jjdata j where j.pid = s.pid)"), 0);
        QCOMPARE(count("select count(*) from jjdata j where j.pstype = '302' and "
                       "(select count(*) from jjdata_ps s where s.pid = j.pid) < 2"),
                 0);
        QCOMPARE(count("select count(*) from jjgx_ps a where not exists (select 1 from person p where p.psno = a.psno)"), 0);
        // A non-empty step code must exist among the steps.
        QCOMPARE(count("select count(*) from jjdata j where coalesce(j.gxno, '') <> '' and not exists "
                       "(select 1 from jjgx g where g.gxno = j.gxno)"),
                 0);
        // A record by product names a product whose route has the step.
        QCOMPARE(count("select count(*) from jjdata j where j.jjtype = '202' and not exists "
                       "(select 1 from goods_gx r where r.spno = j.spno and r.gxno = j.gxno)"),
                 0);
    }

    // Orders carry their products' routes; records against a line name its order, product, step and
    // price, and no line is booked past its quantity. Job titles come from the dictionary.
    void ordersAndTheirRecordsAgree()
    {
        QVERIFY(summary_.orders > 0);
        QCOMPARE(count("select count(*) from djdata"), summary_.orders);
        QCOMPARE(count("select count(*) from djdata_gx"), summary_.orderLines);
        // Each order has exactly as many lines as its product's route has steps.
        QCOMPARE(count("select count(*) from djdata d where (select count(*) from djdata_gx g where g.pid = d.pid) <> "
                       "(select count(*) from goods_gx r where r.spno = d.spno)"),
                 0);
        // Each line's quantity is the order quantity times the route's quantity for that step.
        QCOMPARE(count("select count(*) from djdata d inner join djdata_gx g on g.pid = d.pid where g.sl <> d.spsl * "
                       "(select r.sl from goods_gx r where r.spno = d.spno and r.gxno = g.gxno)"),
                 0);
        QCOMPARE(count("select count(*) from jjdata where jjtype = '201'"), summary_.orderRecords);
        QVERIFY(count("select count(*) from jjdata where jjtype = '201' and pstype = '301'") > 0);
        QVERIFY(count("select count(*) from jjdata where jjtype = '201' and pstype = '302'") > 0);
        // Each order record (jjtype '201') matches its order line on order, product, step and
        // price, and is dated strictly after the order.
        QCOMPARE(count("select count(*) from jjdata j where j.jjtype = '201' and not exists (select 1 from djdata d "
                       "inner join djdata_gx g on g.pid = d.pid where g.xno = j.dj_xno and d.djno = j.dj_djno and "
                       "d.orderno = j.orderno and d.spno = j.spno and g.gxno = j.gxno and g.price = j.price "
                       "and d.djdate < j.djdate)"),
                 0);
        // No line is overbooked. A line with no records has a NULL sum, and the comparison then is
        // not true, so that line is not counted here.
        QCOMPARE(count("select count(*) from djdata_gx g where g.sl < (select sum(j.sl) from jjdata j where j.dj_xno = g.xno)"), 0);
        // At least one line is booked exactly to its quantity, so the limit is actually reached
        // and not merely respected.
        QVERIFY(count("select count(*) from djdata_gx g where g.sl = (select sum(j.sl) from jjdata j where j.dj_xno = g.xno)") > 0);
        // Some orders are still open to change: no records against them.
        QVERIFY(count("select count(*) from djdata d where not exists (select 1 from jjdata j where j.dj_djno = d.djno)") > 0);

        QVERIFY(summary_.jobTitles > 0);
        QCOMPARE(count("select count(*) from item where itemtype = 'job'"), summary_.jobTitles);
        // Every person's job title appears as a 'job' item in the dictionary.
        QCOMPARE(count("select count(*) from person p where not exists "
                       "(select 1 from item i where i.itemtype = 'job' and i.itemname = p.job)"),
                 0);
    }

    void amountsArePriceTimesQuantity()
    {
        Query q(QStringLiteral("select pid, price, sl, je from jjdata"));
        q.exec();
        int rows = 0;
        while (q.next()) {
            ++rows;
            const double price = q.toDouble(QStringLiteral("price"));
            const double je = q.toDouble(QStringLiteral("je"));
            QVERIFY2(price > 0, qPrintable(q.text(QStringLiteral("pid"))));
            // Prices have at most five decimals, because rounding to five changes nothing.
            QCOMPARE(RoundDecimals(price, 5), price);
            // The amount is price times quantity rounded to cents. For example, 0.12345 × 80 =
            // 9.876, which is stored as 9.88.
            QCOMPARE(je, RoundDecimals(price * q.toDouble(QStringLiteral("sl")), 2));
        }
        QCOMPARE(rows, 500);
        QCOMPARE(count("select count(*) from jjgx where price <= 0 or price <> round(price, 5)"), 0);
    }

    void sharesAddUpToTheRecord()
    {
        // One row per record that has shares. The inner join leaves out records without any.
        Query q(QStringLiteral("select j.pid, j.je, sum(s.je) as shared, sum(s.xs) as xs from jjdata j "
                               "inner join jjdata_ps s on s.pid = j.pid group by j.pid, j.je"));
        q.exec();
        int records = 0;
        while (q.next()) {
            ++records;
            const QString pid = q.text(QStringLiteral("pid"));
            QVERIFY2(sameCents(q.toDouble(QStringLiteral("shared")), q.toDouble(QStringLiteral("je"))), qPrintable(pid));
            // The share coefficients of a record add up to 1, allowing for floating-point error.
            QVERIFY2(std::abs(q.toDouble(QStringLiteral("xs")) - 1) < 1e-9, qPrintable(pid));
        }
        // The number of records that have shares equals the summary's count of shared records.
        QCOMPARE(records, summary_.sharedRecords);
    }

    void monthLoadsAndCalculatesWithoutMessage()
    {
        GzMonthSheet sheet = LoadGzdataMonth(kYear, kMonth);
        QCOMPARE(sheet.data.rowCount(), 20);
        QCOMPARE(sheet.formulas.rowCount(), 8);
        QStringList messages;
        // Record totals for the month come from CalcGzjj. Any message reported through the
        // callback fails the test.
        CalculateGzdata(sheet.data, sheet.formulas, CalcGzjj(kYear, kMonth), [&](const QString& m) { messages << m; });
        QCOMPARE(messages, QStringList());

        // Every recorded cent reaches the sheet: piece work in f01, time wage in f02.
        double paid = 0;
        for (int r = 0; r < sheet.data.rowCount(); ++r) {
            auto cell = [&](const char* code) { return sheet.data.value(r, QString::fromLatin1(code)).toDouble(); };
            paid += cell("f01") + cell("f02");
            // f03 is 200 when f01 exceeds 3000, and 0 otherwise.
            QVERIFY(sameCents(cell("f03"), cell("f01") > 3000 ? 200 : 0));
            QVERIFY(sameCents(cell("f05"), cell("f01") + cell("f02") + cell("f03") + cell("f04")));
            // Withheld: social insurance f08 and the income tax f11, here without earlier months.
            QVERIFY(sameCents(cell("f08"), RoundDecimals(cell("f05") * 0.105, 2)));
            // The taxable base may come out negative; the tax check below clamps it at zero.
            QVERIFY(sameCents(cell("f10"), cell("f05") - 5000 - cell("f08") - cell("f09")));
            QVERIFY(sameCents(cell("f11"), std::max(0.0, GzCumulativeTax(cell("f10"), DefaultGzTaxTable()))));
            QVERIFY(sameCents(cell("f07"), cell("f05") - cell("f06") - cell("f08") - cell("f11")));
        }
        // Summed over every employee, f01 plus f02 equals the sample's recorded amount, so no
        // record amount is lost on the way to the sheet.
        QVERIFY(sameCents(paid, summary_.amount));
        // One row is saved per employee.
        QCOMPARE(SaveGzdata(kYear, kMonth, sheet.data), 20);
    }

    // Runs last: it leaves another file open as the session.
    void sameSeedGivesTheSameWorkshopAndExistingFilesAreKept()
    {
        SKIP_ON_SERVER("the sample command writes a database file");
        const QString existing = db_->dbPath();
        // Creating a sample over an existing file is refused, and the session's 500 records are
        // left untouched.
        QVERIFY_THROWS_EXCEPTION(AppError, CreateSampleWorkshop(existing, smallWorkshop()));
        QCOMPARE(count("select count(*) from jjdata"), 500);

        // The new file sits in the temporary folder and is removed along with it.
        const QString again = db_->dir() + QStringLiteral("/again.db");
        // Built with the same options and seed, the second workshop must match the first in every
        // count and in the amount.
        const SampleSummary second = CreateSampleWorkshop(again, smallWorkshop());
        QCOMPARE(second.records, summary_.records);
        QCOMPARE(second.shares, summary_.shares);
        QCOMPARE(second.timeRecords, summary_.timeRecords);
        QVERIFY(sameCents(second.amount, summary_.amount));
        QCOMPARE(second.orderRecords, summary_.orderRecords);
        // Per the comment above, this count now reads the newly created file, which has been left
        // open as the session.
        QCOMPARE(count("select count(*) from jjdata where jjtype = '201'"), summary_.orderRecords);
    }
};

QTEST_GUILESS_MAIN(TestSampleWorkshop)
#include "tst_sampleworkshop.moc"
