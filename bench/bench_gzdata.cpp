// The monthly wage sheet at workshop scale: 5,000 employees, 40 wage items, 10 formulas and
// 300,000 records in the month. Each phase as the wage sheet form runs it (load = generate the
// month and rebuild its totals, calculate, save), and beside it the same database work written as
// bare statements, the floor the services are measured against.
// `bench_gzdata --server "host=… dbname=… user=…"` runs it on a PostgreSQL server; the sizes are
// options: `--employees 20000 --items 60 --records 1200000 --formulas 10`.
#include "BenchDatabase.h"
#include "BenchTimer.h"

#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/Numbers.h"
#include "services/GzCalc.h"
#include "services/Gzdata.h"
#include "services/Gzjj.h"
#include "store/Session.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int kYear = 2026;
constexpr int kMonth = 3;
constexpr int kRuns = 5;


// ---- bare statements ----

QSqlQuery bare(const QString& sql)
{
    QSqlQuery q(Db::Connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

void run(QSqlQuery& q)
{
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

// A write unit as the engine takes it: BEGIN IMMEDIATE on the file, the write lock on a server.
void beginWrite()
{
    // Unprepared: a server does not prepare transaction control.
    for (const QString& statement : Db::BeginWriteStatements())
        Db::Exec(statement);
}

size_t readAll(QSqlQuery& q)
{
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

QString itemColumns(const char* prefix)
{
    QString columns;
    for (const QString& code : GetGzdataItemCodes(kYear, kMonth))
        columns += QStringLiteral(", %1\"%2\"").arg(QLatin1String(prefix), code);
    return columns;
}

void bindMonth(QSqlQuery& q)
{
    q.bindValue(QStringLiteral(":y"), kYear);
    q.bindValue(QStringLiteral(":m"), kMonth);
}

// Generate the month, read the sheet and rebuild the month totals with one grouped statement.
void bareLoad(const QString& sheetColumns)
{
    const MonthRange range = MonthOf(kYear, kMonth);
    beginWrite();
    QSqlQuery items = bare(QStringLiteral("insert into gzxm_m (xyear, xmonth, xmcode, xmname, ftype, fsize, xh) "
                                          "select :y, :m, xmcode, xmname, ftype, fsize, xh from gzxm"));
    bindMonth(items);
    run(items);
    QSqlQuery rows = bare(QStringLiteral("insert into gzdata (xyear, xmonth, psno) "
                                         "select :y, :m, psno from person where coalesce(state, 0) = 0"));
    bindMonth(rows);
    run(rows);
    QSqlQuery sheet = bare(QStringLiteral("select p.psno, dp.bmname, p.psname") + sheetColumns
                           + QStringLiteral(" from gzdata g inner join person p on g.psno = p.psno "
                                            "inner join depart dp on p.bmno = dp.bmno "
                                            "where coalesce(p.state, 0) = 0 and g.xyear = :y and g.xmonth = :m "
                                            "order by p.bmno, p.psno"));
    bindMonth(sheet);
    run(sheet);
    readAll(sheet);
    QSqlQuery clear = bare(QStringLiteral("delete from gzjj where xyear = :y and xmonth = :m"));
    bindMonth(clear);
    run(clear);
    QSqlQuery totals = bare(QStringLiteral(
        "insert into gzjj (xyear, xmonth, psno, jje, sje) "
        "select :y, :m, psno, round(sum(jje), 2), round(sum(sje), 2) from ("
        "select j.psno as psno, case when j.jjtype = '204' then 0 else j.je end as jje, "
        "case when j.jjtype = '204' then j.je else 0 end as sje "
        "from jjdata j where j.pstype = '301' and j.djdate >= :f1 and j.djdate < :t1 "
        "union all "
        "select d.psno, d.je, 0 from jjdata j inner join jjdata_ps d on d.pid = j.pid "
        "where j.pstype = '302' and j.djdate >= :f2 and j.djdate < :t2) t "
        "group by psno"));
    bindMonth(totals);
    totals.bindValue(QStringLiteral(":f1"), range.from);
    totals.bindValue(QStringLiteral(":t1"), range.to);
    totals.bindValue(QStringLiteral(":f2"), range.from);
    totals.bindValue(QStringLiteral(":t2"), range.to);
    run(totals);
    QSqlQuery back = bare(QStringLiteral("select xyear, xmonth, psno, jje, sje from gzjj "
                                         "where xyear = :y and xmonth = :m order by psno"));
    bindMonth(back);
    run(back);
    readAll(back);
    Db::Exec(QStringLiteral("commit"));
}

// One update per sheet row, all in one transaction.
void bareSave(const ResultSet& sheet, const QStringList& codes)
{
    QStringList sets;
    for (const QString& code : codes)
        sets << QStringLiteral("\"%1\" = ?").arg(code);
    beginWrite();
    QSqlQuery q = bare(QStringLiteral("update gzdata set ") + sets.join(QStringLiteral(", "))
                       + QStringLiteral(" where xyear = ? and xmonth = ? and psno = ?"));
    std::vector<int> source;
    for (const QString& code : codes)
        source.push_back(sheet.columnIndex(code));
    const int psno = sheet.columnIndex(QStringLiteral("psno"));
    for (int r = 0; r < sheet.rowCount(); ++r) {
        int i = 0;
        for (int c : source)
            q.bindValue(i++, sheet.value(r, c));
        q.bindValue(i++, kYear);
        q.bindValue(i++, kMonth);
        q.bindValue(i, sheet.value(r, psno));
        run(q);
    }
    Db::Exec(QStringLiteral("commit"));
}

// A million amounts of the kind the sheet rounds: price times quantity in cents and fractions.
void roundingFigures()
{
    std::vector<double> amounts;
    amounts.reserve(1000000);
    for (int i = 0; i < 1000000; ++i)
        amounts.push_back((i % 9973) * 0.0137 * (1 + i % 17));
    double sink = 0;
    const double integer = MedianMs("rounding: RoundDecimals, 1,000,000 amounts", kRuns, [&] {
        for (const double a : amounts)
            sink += RoundDecimals(a, 2);
    });
    const double text = MedianMs("rounding: through text, the same amounts", kRuns, [&] {
        for (const double a : amounts)
            sink += RoundDecimalsThroughText(a, 2);
    });
    std::printf("rounding %.1f ms against %.1f ms through text: %.1f x faster (checksum %.2f)\n\n", integer, text,
                text / integer, sink);
}

// `--name value`, or the default.
int sizeOption(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

void clearMonth()
{
    DeleteGzdataMonth(kYear, kMonth);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CurrentOperNo = QStringLiteral("001");
    CurrentOperName = QStringLiteral("系统管理员");

    SampleOptions options;
    options.employees = sizeOption(argc, argv, "--employees", 5000);
    options.records = sizeOption(argc, argv, "--records", 300000);
    options.items = sizeOption(argc, argv, "--items", 40);
    options.formulas = sizeOption(argc, argv, "--formulas", 10);
    options.year = kYear;
    options.month = kMonth;
    const BenchDatabase database(argc, argv, options);
    roundingFigures();

    // Services, as the wage sheet form calls them.
    GzMonthSheet loaded;
    const double load = MedianMs("load: LoadGzdataMonth (generate)", kRuns, clearMonth,
                                 [&] { loaded = LoadGzdataMonth(kYear, kMonth); });
    ResultSet totals;
    const double rebuild = MedianMs("totals: CalcGzjj", kRuns, [] {}, [&] { totals = CalcGzjj(kYear, kMonth); });
    std::printf("%-48s        %9d rows, %d totals, %d columns\n", "", loaded.data.rowCount(), totals.rowCount(),
                loaded.data.columnCount());
    ResultSet sheet;
    int messages = 0;
    const double calc = MedianMs("calculate: CalculateGzdata", kRuns, [&] { sheet = loaded.data; },
        [&] { CalculateGzdata(sheet, loaded.formulas, totals, [&](const QString&) { ++messages; }); });
    if (messages > 0)
        std::printf("  %d messages during the calculation\n", messages);
    const double save = MedianMs("save: SaveGzdata", kRuns, [] {}, [&] { SaveGzdata(kYear, kMonth, sheet); });

    // The same database work as bare statements.
    const QString sheetColumns = itemColumns("g.");
    const QStringList codes = GetGzdataItemCodes(kYear, kMonth);
    const double bareLoadMs = MedianMs("floor: generate, read sheet, grouped totals", kRuns, clearMonth,
                                       [&] { bareLoad(sheetColumns); });
    const double bareSaveMs = MedianMs("floor: update every row in one transaction", kRuns, [] {}, [&] { bareSave(sheet, codes); });

    std::printf("\nload and totals %.1f ms = %.2f x floor %.1f ms\n", load + rebuild, (load + rebuild) / bareLoadMs, bareLoadMs);
    std::printf("save %.1f ms = %.2f x floor %.1f ms\n", save, save / bareSaveMs, bareSaveMs);
    std::printf("calculate %.1f ms (%.2f us per row, no database work)\n", calc, calc * 1000 / std::max(1, sheet.rowCount()));
    std::printf("month end (load + calculate + save) %.1f ms against a database floor of %.1f ms: %.2f x\n",
                load + rebuild + calc + save, bareLoadMs + bareSaveMs, (load + rebuild + calc + save) / (bareLoadMs + bareSaveMs));
    return 0;
}
