// The wage reports at workshop scale: 10,000 employees and 40 wage items in a month. The
// department summary at each level of the tree, its employee level, and the sheet query of the
// month, each beside its floor: the same statement prepared and read into memory by a bare
// QSqlQuery, timed in the same run, turn about with the service.
#include "BenchTimer.h"

#include "SampleWorkshop.h"

#include "platform/Database.h"
#include "services/GzSumDepart.h"
#include "services/Gzdata.h"
#include "store/Session.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kYear = 2026;
constexpr int kMonth = 3;
constexpr int kEmployees = 10000;
constexpr int kItems = 40;
constexpr int kRuns = 7;

// ---- the floors: the services' statements, written out here

struct Statement {
    QString sql;
    QVector<QPair<QString, QVariant>> binds;
};

// Prepares, binds, runs and reads every row into memory; returns the rows read.
size_t bareRead(const Statement& s)
{
    QSqlQuery q(Db::Connection());
    q.setForwardOnly(true);
    if (!q.prepare(s.sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    for (const auto& [name, value] : s.binds)
        q.bindValue(name, value);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    std::vector<QVariantList> rows;
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        rows.push_back(std::move(row));
    }
    return rows.size();
}

QVector<QPair<QString, QVariant>> monthBinds()
{
    return {{QStringLiteral(":xyear"), kYear}, {QStringLiteral(":xmonth"), kMonth}};
}

// Builds the statement the department summary is held to. Each department at the level sums every
// item over the people whose bmno starts with its code, so its whole subtree counts: t.bmno '01'
// takes people in '01', '0102' and '010203'. typecount counts its direct child departments, and
// xcount counts only the people whose bmno equals its code exactly. Both %1 in each item's text
// take the same code, giving a quoted column and its alias.
Statement departSummary(const QStringList& codes, const QString& pno)
{
    QString sums;
    for (const QString& code : codes)
        sums += QStringLiteral(", round(sum(j.\"%1\"), 2) as \"%1\"").arg(code);
    Statement s;
    s.sql = QStringLiteral("select t.bmno, t.bmname, "
                           "(select count(*) from depart t2 where t2.pno = t.bmno) as typecount, "
                           "(select count(*) from person p2 where p2.bmno = t.bmno) as xcount")
        + sums
        + QStringLiteral(" from depart t "
                         "left join person p on substr(p.bmno, 1, length(t.bmno)) = t.bmno "
                         "left join gzdata j on j.psno = p.psno and j.xyear = :xyear and j.xmonth = :xmonth where ")
        + (pno.isEmpty() ? QStringLiteral("(t.pno is null or t.pno = '')") : QStringLiteral("t.pno = :pno"))
        + QStringLiteral(" group by t.bmno, t.bmname order by t.bmno");
    s.binds = monthBinds();
    if (!pno.isEmpty())
        s.binds.append({QStringLiteral(":pno"), pno});
    return s;
}

// A left join keeps people who have no wage row this month, with null items. The zero typecount
// and xcount keep the columns in the same layout as the department summary. A non-empty pno
// matches bmno exactly, not by prefix.
Statement personSummary(const QStringList& codes, const QString& pno)
{
    QString values;
    for (const QString& code : codes)
        values += QStringLiteral(", d.\"%1\" as \"%1\"").arg(code);
    Statement s;
    s.sql = QStringLiteral("select p.psno as bmno, p.psname as bmname, 0 as typecount, 0 as xcount") + values
        + QStringLiteral(" from person p "
                         "left join gzdata d on d.psno = p.psno and d.xyear = :xyear and d.xmonth = :xmonth")
        + (pno.isEmpty() ? QString() : QStringLiteral(" where p.bmno = :pno")) + QStringLiteral(" order by p.psno");
    s.binds = monthBinds();
    if (!pno.isEmpty())
        s.binds.append({QStringLiteral(":pno"), pno});
    return s;
}

// The inner joins drop anyone without a wage row for the month or without a matching department. A
// null state counts as 0.
Statement sheet(const QStringList& codes)
{
    QString items;
    for (const QString& code : codes)
        items += QStringLiteral(", g.\"%1\" as \"%1\"").arg(code);
    Statement s;
    s.sql = QStringLiteral("select p.psno, dp.bmname, p.psname") + items
        + QStringLiteral(" from gzdata g inner join person p on g.psno = p.psno "
                         "inner join depart dp on p.bmno = dp.bmno "
                         "where coalesce(p.state, 0) = 0 and g.xyear = :xyear and g.xmonth = :xmonth "
                         "order by p.bmno, p.psno");
    s.binds = monthBinds();
    return s;
}

// ---- timing

struct Pair {
    // Both figures are medians in milliseconds.
    double service = 0;
    double floor = 0;
};

// Service and floor take turns within each run, so that the machine's load falls on both; the
// median of the runs for each. Both must read the same number of rows.
Pair timed(const char* label, const std::function<int()>& service, const Statement& floor)
{
    std::vector<double> serviceMs;
    std::vector<double> floorMs;
    int serviceRows = 0;
    size_t floorRows = 0;
    // Each run times the service first and then its floor, so every run pays the same order.
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        serviceRows = service();
        serviceMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        floorRows = bareRead(floor);
        floorMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // Only the last run's counts are compared; one query always reads the same rows, so any run
    // would do.
    if (size_t(serviceRows) != floorRows)
        throw std::runtime_error(std::string(label) + ": the service and its floor read different rows");
    std::sort(serviceMs.begin(), serviceMs.end());
    std::sort(floorMs.begin(), floorMs.end());
    // With kRuns = 7, the sorted index 3 is the true middle of the runs.
    const Pair p{serviceMs[kRuns / 2], floorMs[kRuns / 2]};
    // The last column is the service's median divided by the floor's; 1.00 means the service costs
    // no more than the bare read.
    std::printf("%-40s %6d rows %9.1f ms  floor %9.1f ms  %5.2f x\n", label, serviceRows, p.service, p.floor,
                p.service / p.floor);
    return p;
}

TQryRep level(const QString& pno)
{
    // A report request for the benchmark's month at the level under pno, with empty meaning the
    // top.
    TQryRep q;
    q.xyear = kYear;
    q.xmonth = kMonth;
    q.bmno_pno = pno;
    return q;
}

// Gives every item of every row a value with cents, as a calculated month has.
void fillValues(const QStringList& codes)
{
    // Item i of a row gets ((rowid × (37 + 2i) + i) mod 500000) / 100.0. For item 0 at rowid 1
    // that is 37 / 100 = 0.37, so values run from 0 to 4999.99. The multiplier differs per item so
    // the columns differ.
    QStringList sets;
    for (int i = 0; i < codes.size(); ++i)
        sets << QStringLiteral("\"%1\" = ((rowid * %2 + %3) %  500000) / 100.0").arg(codes[i]).arg(37 + 2 * i).arg(i);
    // Only the benchmark month's wage rows are changed.
    Db::Exec(QStringLiteral("update gzdata set ") + sets.join(QStringLiteral(", "))
             + QStringLiteral(" where xyear = %1 and xmonth = %2").arg(kYear).arg(kMonth));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The session's operator is set before any data is made.
    CurrentOperNo = QStringLiteral("001");
    CurrentOperName = QStringLiteral("系统管理员");

    SampleOptions options;
    options.employees = kEmployees;
    options.records = kEmployees;   // the reports read the sheet, not the records
    options.items = kItems;
    options.formulas = 10;
    options.year = kYear;
    options.month = kMonth;
    QElapsedTimer seeding;
    seeding.start();
    // The order matters: the workshop comes first, then the month's wage rows, then their item
    // codes, then the values. fillValues and the statements need the codes that the month holds.
    const SampleSummary summary = CreateSampleWorkshop(dir.filePath(QStringLiteral("data/tqsl.db")), options);
    GenerateGzdataMonth(kYear, kMonth);
    const QStringList codes = GetGzdataItemCodes(kYear, kMonth);
    fillValues(codes);
    std::printf("generated the sample workshop and its month in %.1f s:\n%s\n%lld sheet columns of items\n\n",
                double(seeding.elapsed()) / 1000, qUtf8Printable(SampleSummaryText(summary)), qlonglong(codes.size()));

    // The biggest group of the tree, for the employee level.
    QSqlQuery biggest(Db::Connection());
    // The group with the most employees; on a tie, whichever row the database returns first.
    biggest.exec(QStringLiteral("select bmno from person group by bmno order by count(*) desc limit 1"));
    biggest.next();
    const QString group = biggest.value(0).toString();

    std::vector<Pair> pairs;
    // The service lambda captures pno by reference, which is sound because timed calls it only
    // while pno is alive.
    auto departs = [&](const char* label, const QString& pno) {
        pairs.push_back(timed(label, [&] { return GetGzSumDepartList(level(pno)).rowCount(); },
                              departSummary(codes, pno)));
    };
    auto persons = [&](const char* label, const QString& pno) {
        pairs.push_back(timed(label, [&] { return GetGzSumPersonList(level(pno)).rowCount(); },
                              personSummary(codes, pno)));
    };
    departs("summary: top level", QString());
    departs("summary: under 01", QStringLiteral("01"));
    departs("summary: under 0102", QStringLiteral("0102"));
    // The label's bytes live until the end of this statement, which is long enough for timed to
    // print them.
    persons(qPrintable(QStringLiteral("summary: employees of %1").arg(group)), group);
    persons("summary: every employee", QString());
    pairs.push_back(timed("sheet query: GetGzdataList", [&] { return GetGzdataList(kYear, kMonth, false).rowCount(); },
                          sheet(codes)));

    double worst = 0;
    // The worst ratio over all six timed pairs, set against the 1.5 × goal.
    for (const Pair& p : pairs)
        worst = std::max(worst, p.service / p.floor);
    std::printf("\nworst service against its floor: %.2f x (goal: at most 1.5 x)\n", worst);
    // The exit code is 0 even when the goal is missed; the figure is only printed.
    return 0;
}
