// The eight piece-work summaries: totals to the cent per grouping, filters alone and combined,
// literal quotes and percent signs, whole days, deleted departments and employees, both parts of
// the department and employee totals, totals against the records of a sample month, and the
// date index under every summary.
#include "JjSumFixture.h"
#include "TestDb.h"

#include "SampleWorkshop.h"
#include "platform/Numbers.h"
#include "services/JjShares.h"
#include "services/JjSummary.h"

#include <QtTest>

Q_DECLARE_METATYPE(TQryRep)
Q_DECLARE_METATYPE(JjSumKind)

namespace {

// The statement over the records, run bare; the fixture stamps one time a day, so its rows by
// date need no folding.
ResultSet fromRecords(JjSumKind kind, const TQryRep& qry)
{
    const JjSumStatement st = JjdataRecordSumStatement(kind, qry);
    Query q(st.sql);
    for (const auto& [name, value] : st.values)
        q.bind(name, value);
    ResultSet rs = FetchAll(q);
    if (kind == JjSumKind::Date)
        for (QVariantList& row : rs.rows)
            row[0] = row[0].toString().left(10);
    return rs;
}

// "key|key|...|sl|je" per row, amounts with two decimals.
QStringList rows(const ResultSet& rs)
{
    const int sl = rs.columnIndex(QStringLiteral("sl"));
    const int je = rs.columnIndex(QStringLiteral("je"));
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs.columnCount(); ++c)
            if (c != sl && c != je)
                cells << rs.value(r, c).toString();
        cells << QString::number(rs.value(r, sl).toDouble()) << QString::number(rs.value(r, je).toDouble(), 'f', 2);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

double total(const ResultSet& rs, const char* column)
{
    double sum = 0;
    for (int r = 0; r < rs.rowCount(); ++r)
        sum += rs.value(r, QLatin1String(column)).toDouble();
    return sum;
}

double scalar(const QString& statement)
{
    Query q(statement);
    q.exec();
    return q.next() ? q.value(0).toDouble() : 0;
}

TQryRep with(std::initializer_list<std::pair<QString TQryRep::*, const char*>> fields)
{
    TQryRep qry = jjsum::march();
    for (const auto& [field, value] : fields)
        qry.*field = QString::fromUtf8(value);
    return qry;
}

} // namespace

class TestJjSummary : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void summaries_data();
    void summaries();
    void columnsAndTypesWithoutRows();
    void undistributedRow_data();
    void undistributedRow();
    void sampleMonthTotalsMatchRecords();
    void dateRangeUsesDateIndex();

private:
    std::unique_ptr<TestDb> db_;
};

void TestJjSummary::init()
{
    db_ = std::make_unique<TestDb>();
    jjsum::seed();
}

void TestJjSummary::cleanup() { db_.reset(); }

void TestJjSummary::summaries_data()
{
    QTest::addColumn<JjSumKind>("kind");
    QTest::addColumn<TQryRep>("qry");
    QTest::addColumn<QStringList>("expected");
    using K = JjSumKind;
    const TQryRep march = jjsum::march();

    // No filter: every grouping over the month, records of the first and last day included.
    QTest::newRow("by date, whole end day") << K::Date << march
        << QStringList{"2024-03-01|10|12.34", "2024-03-10|1|7.77", "2024-03-15|25|150.00", "2024-03-20|8|50.00",
                       "2024-03-31|3|0.01"};
    QTest::newRow("by order, empty order number too") << K::Order << march
        << QStringList{"|8|50.00", "5%|3|0.01", "A%|1|7.77", "A1|30|112.34", "O'1|5|50.00"};
    QTest::newRow("by order and step, records without step left out") << K::OrderGx << march
        << QStringList{"5%|G1|上领|3|0.01", "A%|G2|锁边|1|7.77", "A1|G1|上领|30|112.34", "O'1|G2|锁边|5|50.00"};
    QTest::newRow("by product, time wage left out") << K::Goods << march
        << QStringList{"SP1|衬衫|35|162.34", "SP2|裤子|4|7.78"};
    QTest::newRow("by product and step") << K::GoodsGx << march
        << QStringList{"SP1|衬衫|G1|上领|30|112.34", "SP1|衬衫|G2|锁边|5|50.00", "SP2|裤子|G1|上领|3|0.01",
                       "SP2|裤子|G2|锁边|1|7.77"};
    QTest::newRow("by step, shared record whole") << K::Gx << march
        << QStringList{"G1|上领|33|112.35", "G2|锁边|6|57.77"};
    QTest::newRow("by department, shares under their own, deleted kept") << K::Depart << march
        << QStringList{"01|裁剪车间|0|112.35", "02|缝制车间|0|100.00", "09||0|7.77"};
    QTest::newRow("by employee, own records and shares") << K::Person << march
        << QStringList{"01|裁剪车间|P1|张三|0|112.35", "02|缝制车间|P2|李四|0|100.00", "09||P9||0|7.77"};

    // The step filter plays no part by order and by product; it restricts the others.
    QTest::newRow("step filter ignored by order") << K::Order << with({{&TQryRep::gxno, "G2"}})
        << QStringList{"|8|50.00", "5%|3|0.01", "A%|1|7.77", "A1|30|112.34", "O'1|5|50.00"};
    QTest::newRow("step filter ignored by product") << K::Goods << with({{&TQryRep::gxno, "G2"}})
        << QStringList{"SP1|衬衫|35|162.34", "SP2|裤子|4|7.78"};
    QTest::newRow("step filter by order and step") << K::OrderGx << with({{&TQryRep::gxno, "G1"}})
        << QStringList{"5%|G1|上领|3|0.01", "A1|G1|上领|30|112.34"};
    QTest::newRow("step filter by department") << K::Depart << with({{&TQryRep::gxno, "G1"}})
        << QStringList{"01|裁剪车间|0|62.35", "02|缝制车间|0|50.00"};

    // The employee filter plays no part by department; elsewhere it drops multi-worker records.
    QTest::newRow("employee filter ignored by department") << K::Depart << with({{&TQryRep::psno, "P2"}})
        << QStringList{"01|裁剪车间|0|112.35", "02|缝制车间|0|100.00", "09||0|7.77"};
    QTest::newRow("employee filter by employee, share included") << K::Person << with({{&TQryRep::psno, "P2"}})
        << QStringList{"02|缝制车间|P2|李四|0|100.00"};
    QTest::newRow("employee filter by date, whole records only") << K::Date << with({{&TQryRep::psno, "P1"}})
        << QStringList{"2024-03-01|10|12.34", "2024-03-20|8|50.00", "2024-03-31|3|0.01"};
    QTest::newRow("department filter by department") << K::Depart << with({{&TQryRep::bmno, "02"}})
        << QStringList{"02|缝制车间|0|100.00"};
    QTest::newRow("deleted department filter") << K::Gx << with({{&TQryRep::bmno, "09"}})
        << QStringList{"G2|锁边|1|7.77"};
    QTest::newRow("product filter by product and step") << K::GoodsGx << with({{&TQryRep::spno, "SP2"}})
        << QStringList{"SP2|裤子|G1|上领|3|0.01", "SP2|裤子|G2|锁边|1|7.77"};

    // Order numbers match as in the lists: containing the text, letter case aside, literally.
    QTest::newRow("order with a quote") << K::Date << with({{&TQryRep::orderno, "O'1"}})
        << QStringList{"2024-03-15|5|50.00"};
    QTest::newRow("order A% is not a pattern") << K::Order << with({{&TQryRep::orderno, "A%"}})
        << QStringList{"A%|1|7.77"};
    QTest::newRow("order a: every number holding it, either case") << K::Order << with({{&TQryRep::orderno, "a"}})
        << QStringList{"A%|1|7.77", "A1|30|112.34"};
    QTest::newRow("order 1: inside the number") << K::OrderGx << with({{&TQryRep::orderno, "1"}})
        << QStringList{"A1|G1|上领|30|112.34", "O'1|G2|锁边|5|50.00"};
    QTest::newRow("order % only the numbers holding one") << K::Order << with({{&TQryRep::orderno, "%"}})
        << QStringList{"5%|3|0.01", "A%|1|7.77"};
    QTest::newRow("order with a quote by department") << K::Depart << with({{&TQryRep::orderno, "O'1"}})
        << QStringList{"02|缝制车间|0|50.00"};
    QTest::newRow("order and step and product combined") << K::GoodsGx
        << with({{&TQryRep::orderno, "A1"}, {&TQryRep::gxno, "G1"}, {&TQryRep::spno, "SP1"}})
        << QStringList{"SP1|衬衫|G1|上领|30|112.34"};
    QTest::newRow("order and department combined by employee") << K::Person
        << with({{&TQryRep::orderno, "A1"}, {&TQryRep::bmno, "01"}})
        << QStringList{"01|裁剪车间|P1|张三|0|62.34"};

    // Ranges.
    QTest::newRow("one end day with a time") << K::Date
        << with({{&TQryRep::djdate, "2024-03-31"}, {&TQryRep::djdate2, "2024-03-31"}})
        << QStringList{"2024-03-31|3|0.01"};
    QTest::newRow("end before start") << K::Person
        << with({{&TQryRep::djdate, "2024-03-31"}, {&TQryRep::djdate2, "2024-03-01"}}) << QStringList{};
    QTest::newRow("month without records") << K::Gx
        << with({{&TQryRep::djdate, "2023-01-01"}, {&TQryRep::djdate2, "2023-01-31"}}) << QStringList{};
}

// Each case twice: as the service answers it (from the stored totals where they carry the
// filters) and by its statement over the records.
void TestJjSummary::summaries()
{
    QFETCH(JjSumKind, kind);
    QFETCH(TQryRep, qry);
    QFETCH(QStringList, expected);
    QCOMPARE(rows(jjsum::run(kind, qry)), expected);
    QCOMPARE(rows(fromRecords(kind, qry)), expected);
}

// The grid lays out its columns from the result even when the range holds nothing.
// A record of 10.00 on 03-20 whose shares 0.5 and 0.4 leave 1.00 to nobody: by department and by
// employee it is a row of its own, so their totals are those by date; a department or employee
// filter leaves it out, as it belongs to neither.
void TestJjSummary::undistributedRow_data()
{
    QTest::addColumn<JjSumKind>("kind");
    QTest::addColumn<TQryRep>("qry");
    QTest::addColumn<QString>("lastRow");   // empty: no row of what is undistributed
    using K = JjSumKind;
    QTest::newRow("by employee") << K::Person << jjsum::march() << "||||0|1.00";
    QTest::newRow("by employee, from the records") << K::Person << with({{&TQryRep::orderno, "A1"}}) << "||||0|1.00";
    QTest::newRow("by department") << K::Depart << jjsum::march() << "||0|1.00";
    QTest::newRow("by department, employee filter ignored") << K::Depart << with({{&TQryRep::psno, "P1"}})
                                                            << "||0|1.00";
    QTest::newRow("department filter") << K::Person << with({{&TQryRep::bmno, "01"}}) << "";
    QTest::newRow("employee filter") << K::Person << with({{&TQryRep::psno, "P1"}}) << "";
    QTest::newRow("other order") << K::Person << with({{&TQryRep::orderno, "O'1"}}) << "";
}

void TestJjSummary::undistributedRow()
{
    QFETCH(JjSumKind, kind);
    QFETCH(TQryRep, qry);
    QFETCH(QString, lastRow);
    Db::Exec(QStringLiteral("insert into jjdata (pid, jjtype, pstype, djdate, orderno, psno, bmno, spno, gxno, price, sl, je)"
                            " values (20, '203', '302', '2024-03-20 00:00:00', 'A1', '', '', '', 'G1', 0.5, 20, 10)"));
    Db::Exec(QStringLiteral("insert into jjdata_ps (pid, psno, bmno, xs, je) values (20, 'P1', '01', 0.5, 5), (20, 'P2', '02', 0.4, 4)"));
    JjTotals::Rebuild();
    const ResultSet rs = jjsum::run(kind, qry);
    const QStringList got = rows(rs);
    const int name = rs.columnIndex(kind == JjSumKind::Person ? QStringLiteral("psname") : QStringLiteral("bmname"));
    if (lastRow.isEmpty()) {
        QVERIFY(!got.isEmpty());
        QVERIFY(rs.value(rs.rowCount() - 1, name).toString() != kUndistributed);
        return;
    }
    QCOMPARE(rs.value(rs.rowCount() - 1, name).toString(), kUndistributed);
    QCOMPARE(QString(got.last()).remove(kUndistributed), lastRow);
    TQryRep byDate = qry;
    if (kind == JjSumKind::Depart)
        byDate.psno.clear();
    QCOMPARE(Cents(total(rs, "je")), Cents(total(jjsum::run(JjSumKind::Date, byDate), "je")));
}

void TestJjSummary::columnsAndTypesWithoutRows()
{
    const TQryRep empty = with({{&TQryRep::djdate, "2030-01-01"}, {&TQryRep::djdate2, "2030-01-31"}});
    const ResultSet person = GetJjdataSumByPerson(empty);
    QCOMPARE(person.columns, (QStringList{"bmno", "bmname", "psno", "psname", "je", "sl"}));
    QCOMPARE(person.types[person.columnIndex(QStringLiteral("je"))], QMetaType::fromType<double>());
    QCOMPARE(person.types[person.columnIndex(QStringLiteral("sl"))], QMetaType::fromType<double>());
    QCOMPARE(GetJjdataSumByGoodsGx(empty).columns, (QStringList{"spno", "spname", "gxno", "gxname", "sl", "je"}));
    QCOMPARE(GetJjdataSumByDate(empty).columns, (QStringList{"djdate", "sl", "je"}));
    QVERIFY_THROWS_EXCEPTION(std::exception, GetJjdataSumByOrder(with({{&TQryRep::djdate, ""}})));
}

// A generated month: each summary's total against sums taken straight from the records and the
// shares, with every share counted (many are equal to each other and to single-worker rows).
void TestJjSummary::sampleMonthTotalsMatchRecords()
{
    db_.reset();
    db_ = std::make_unique<TestDb>();
    SampleOptions options;
    options.employees = 30;
    options.year = 2024;
    options.month = 3;
    const SampleSummary sample = FillSampleWorkshop(options);
    QVERIFY(sample.sharedRecords > 0);
    const TQryRep qry = jjsum::march();

    const double all = scalar(QStringLiteral("select sum(je) from jjdata"));
    const double allSl = scalar(QStringLiteral("select sum(sl) from jjdata"));
    const double withStep = scalar(QStringLiteral("select sum(je) from jjdata where gxno <> ''"));
    const double withGoods = scalar(QStringLiteral("select sum(je) from jjdata where spno <> ''"));
    const double byWorker = scalar(QStringLiteral("select sum(je) from jjdata where pstype = '301'"))
                            + scalar(QStringLiteral("select sum(d.je) from jjdata_ps d join jjdata j on j.pid = d.pid"
                                                    " where j.pstype = '302'"));
    QCOMPARE(RoundDecimals(total(GetJjdataSumByDate(qry), "je"), 2), RoundDecimals(all, 2));
    QCOMPARE(RoundDecimals(total(GetJjdataSumByDate(qry), "sl"), 4), RoundDecimals(allSl, 4));
    QCOMPARE(RoundDecimals(total(GetJjdataSumByOrder(qry), "je"), 2), RoundDecimals(all, 2));
    QCOMPARE(RoundDecimals(total(GetJjdataSumByGx(qry), "je"), 2), RoundDecimals(withStep, 2));
    QCOMPARE(RoundDecimals(total(GetJjdataSumByOrderGx(qry), "je"), 2), RoundDecimals(withStep, 2));
    QCOMPARE(RoundDecimals(total(GetJjdataSumByGoods(qry), "je"), 2), RoundDecimals(withGoods, 2));
    QCOMPARE(RoundDecimals(total(GetJjdataSumByDepart(qry), "je"), 2), RoundDecimals(byWorker, 2));
    QCOMPARE(RoundDecimals(total(GetJjdataSumByPerson(qry), "je"), 2), RoundDecimals(byWorker, 2));
}

// Every summary over a date range reads through a date-first index, never by a scan of the
// whole table or through another index that ignores the range: the stored totals' where they
// carry the filters, jjdata's where not, and jjdata's in the statement over the records.
void TestJjSummary::dateRangeUsesDateIndex()
{
    SKIP_ON_SERVER("the plan is read from SQLite's own explain");
    const QString totals = QStringLiteral("^SEARCH j USING (COVERING )?INDEX uq_jjsum_(ps_)?day_djdate\\w* \\(djdate>\\? AND djdate<\\?\\)");
    // The date index, or the list index whose worker mode comes before the date.
    const QString records = QStringLiteral(
        "^SEARCH j USING (COVERING )?INDEX ix_jjdata_(pstype_)?djdate\\w* \\((pstype=\\? AND )?djdate>\\? AND djdate<\\?\\)");
    TQryRep byEmployee = jjsum::march();
    byEmployee.psno = QStringLiteral("P1");
    TQryRep byStep = jjsum::march();
    byStep.gxno = QStringLiteral("G1");
    // A filter the totals do not carry: the records, by whichever of their indexes fits.
    const QString someRecordIndex = QStringLiteral("^SEARCH j USING (COVERING )?INDEX ix_jjdata_");
    std::vector<std::tuple<JjSumKind, JjSumStatement, QString>> all = {
        {JjSumKind::Date, JjdataSumStatement(JjSumKind::Date, byEmployee), someRecordIndex},
        {JjSumKind::Depart, JjdataSumStatement(JjSumKind::Depart, byStep), someRecordIndex},
        {JjSumKind::Person, JjdataSumStatement(JjSumKind::Person, byStep), someRecordIndex},
    };
    for (const JjSumKind kind : {JjSumKind::Date, JjSumKind::Order, JjSumKind::OrderGx, JjSumKind::Goods,
                                 JjSumKind::GoodsGx, JjSumKind::Gx, JjSumKind::Depart, JjSumKind::Person}) {
        all.emplace_back(kind, JjdataSumStatement(kind, jjsum::march()), totals);
        all.emplace_back(kind, JjdataRecordSumStatement(kind, jjsum::march()), records);
    }
    for (const auto& [kind, st, expectedRead] : all) {
        Query q(QStringLiteral("explain query plan ") + st.sql);
        for (const auto& [name, value] : st.values)
            q.bind(name, value);
        q.exec();
        QStringList plan;
        while (q.next())
            plan << q.value(3).toString();
        const QString message = QStringLiteral("kind %1:\n%2").arg(int(kind)).arg(plan.join(QLatin1Char('\n')));
        const QStringList reads = plan.filter(QRegularExpression(QStringLiteral("^(SCAN|SEARCH) j\\b")));
        QVERIFY2(!reads.isEmpty(), qPrintable(message));
        for (const QString& read : reads)
            QVERIFY2(read.contains(QRegularExpression(expectedRead)), qPrintable(message));
    }
}

QTEST_GUILESS_MAIN(TestJjSummary)
#include "tst_jjsummary.moc"
