// The monthly wage sheet at workshop scale: 5,000 employees, 40 wage items, 10 formulas and
// 300,000 records in the month. Each phase as the wage sheet form runs it (load = generate the
// month and rebuild its totals, calculate, save), and beside it the same database work written as
// bare statements, the floor the services are measured against.
// `bench_gzdata --server "host=… dbname=… user=…"` runs it on a PostgreSQL server; the sizes are
// options: `--employees 20000 --items 60 --records 1200000 --formulas 10`.
#include "BenchDatabase.h"
#include "BenchSql.h"
#include "BenchTimer.h"

#include "platform/BatchInsert.h"
#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/Numbers.h"
#include "platform/RowStream.h"
#include "services/GzCalc.h"
#include "services/Gzdata.h"
#include "services/Gzjj.h"
#include "store/ChangeHistory.h"
#include "store/Session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int kYear = 2026;
constexpr int kMonth = 3;
constexpr int kRuns = 5;

// ---- bare statements ----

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

// Generate the month, read the sheet and rebuild the month totals with one grouped statement over
// the stored day totals, which the service reads too.
void bareLoad(const QString& sheetColumns)
{
    const MonthRange range = MonthOf(kYear, kMonth);
    BareBeginWrite();
    QSqlQuery items = BarePrepared(QStringLiteral("insert into gzxm_m (xyear, xmonth, xmcode, xmname, ftype, fsize, xh) "
                                          "select :y, :m, xmcode, xmname, ftype, fsize, xh from gzxm"));
    bindMonth(items);
    BareRun(items);
    QSqlQuery rows = BarePrepared(QStringLiteral("insert into gzdata (xyear, xmonth, psno) "
                                         "select :y, :m, psno from person where coalesce(state, 0) = 0"));
    bindMonth(rows);
    BareRun(rows);
    QSqlQuery sheet = BarePrepared(QStringLiteral("select p.psno, dp.bmname, p.psname") + sheetColumns
                           + QStringLiteral(" from gzdata g inner join person p on g.psno = p.psno "
                                            "inner join depart dp on p.bmno = dp.bmno "
                                            "where coalesce(p.state, 0) = 0 and g.xyear = :y and g.xmonth = :m "
                                            "order by p.bmno, p.psno"));
    bindMonth(sheet);
    BareRun(sheet);
    readAll(sheet);
    QSqlQuery clear = BarePrepared(QStringLiteral("delete from gzjj where xyear = :y and xmonth = :m"));
    bindMonth(clear);
    BareRun(clear);
    QSqlQuery totals = BarePrepared(QStringLiteral(
        "insert into gzjj (xyear, xmonth, psno, jje, sje) "
        "select :y, :m, psno, round(sum(je) - sum(sje), 2), round(sum(sje), 2) from jjsum_ps_day "
        "where djdate >= :f1 and djdate < :t1 group by psno"));
    bindMonth(totals);
    totals.bindValue(QStringLiteral(":f1"), range.from);
    totals.bindValue(QStringLiteral(":t1"), range.to);
    BareRun(totals);
    QSqlQuery back = BarePrepared(QStringLiteral("select xyear, xmonth, psno, jje, sje from gzjj "
                                         "where xyear = :y and xmonth = :m order by psno"));
    bindMonth(back);
    BareRun(back);
    readAll(back);
    Db::Exec(QStringLiteral("commit"));
}

// The whole sheet as one update on a server: the employees and every column bound as arrays.
void bareArraySave(const ResultSet& sheet, const QStringList& codes)
{
    QStringList sets;
    QString arrays = QStringLiteral("?::text[]");
    QString names = QStringLiteral("psno");
    std::vector<int> source{sheet.columnIndex(QStringLiteral("psno"))};
    for (const QString& code : codes) {
        sets << QStringLiteral("\"%1\" = u.\"%1\"").arg(code);
        names += QStringLiteral(", \"%1\"").arg(code);
        const int c = sheet.columnIndex(code);
        const bool text = !sheet.rows.empty() && sheet.value(0, c).typeId() == QMetaType::QString;
        arrays += text ? QStringLiteral(", ?::text[]") : QStringLiteral(", ?::float8[]");
        source.push_back(c);
    }
    std::vector<QVariant> rows;
    for (int r = 0; r < sheet.rowCount(); ++r)
        for (int c : source)
            rows.push_back(sheet.value(r, c));
    BareBeginWrite();
    QSqlQuery q = BarePrepared(QStringLiteral("update gzdata g set ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" from unnest(")
                       + arrays + QStringLiteral(") as u(") + names
                       + QStringLiteral(") where g.xyear = ? and g.xmonth = ? and g.psno = u.psno"));
    const int width = int(source.size());
    for (int c = 0; c < width; ++c)
        q.bindValue(c, ServerArrayLiteral(rows, width, c));
    q.bindValue(width, kYear);
    q.bindValue(width + 1, kMonth);
    BareRun(q);
    Db::Exec(QStringLiteral("commit"));
}

// Each run saves a changed sheet, as a calculation after new records does: one amount of every
// row moves by a cent.
void changeEveryRow(ResultSet& sheet, int run)
{
    int c = -1;
    for (const QString& code : GetGzdataItemCodes(kYear, kMonth))
        if (c < 0 && !sheet.rows.empty() && sheet.value(0, sheet.columnIndex(code)).typeId() == QMetaType::Double)
            c = sheet.columnIndex(code);
    if (c < 0)
        throw std::runtime_error("no amount column on the sheet");
    for (auto& row : sheet.rows)
        row[c] = row[c].toDouble() + 0.01 * (run % 2 == 0 ? 1 : -1);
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

// 10,000 rows into gzjj through BatchInsert, beside the same rows 200 to a bound statement, on the
// open connection; each in a transaction rolled back.
void batchInsertFigures()
{
    const QStringList columns{QStringLiteral("xyear"), QStringLiteral("xmonth"), QStringLiteral("psno"),
                              QStringLiteral("jje"), QStringLiteral("sje")};
    auto rowOf = [](int i) { return QVariantList{1999, 1, QStringLiteral("B%1").arg(i), i * 0.01, 0.0}; };
    MedianMs("rows: BatchInsert, 10,000 rows", kRuns, [&] {
        BareBeginWrite();
        BatchInsert insert(QStringLiteral("gzjj"), columns);
        for (int i = 0; i < 10000; ++i)
            insert.add(rowOf(i));
        insert.finish();
        Db::Exec(QStringLiteral("rollback"));
    });
    MedianMs("rows: 200 to a statement, 10,000 rows", kRuns, [&] {
        BareBeginWrite();
        const QString one = QStringLiteral("(?,?,?,?,?)");
        QSqlQuery q = BarePrepared(QStringLiteral("insert into gzjj (xyear, xmonth, psno, jje, sje) values ")
                           + QStringList(200, one).join(QLatin1Char(',')));
        for (int from = 0; from < 10000; from += 200) {
            int n = 0;
            for (int i = from; i < from + 200; ++i)
                for (const QVariant& v : rowOf(i))
                    q.bindValue(n++, v);
            BareRun(q);
        }
        Db::Exec(QStringLiteral("rollback"));
    });
}

struct Figures {
    double load = 0;
    double rebuild = 0;
    double calc = 0;
    double save = 0;
    double saveWithoutHistory = 0;   // measurement only: the program always writes it
    double bareLoad = 0;
    double bareSave = 0;

    double loadAndTotals() const { return load + rebuild; }
    double monthEnd() const { return load + rebuild + calc + save; }
    double floor() const { return bareLoad + bareSave; }
};

// Pieces of work timed in turns, run after run, so that a shared machine whose load changes
// meanwhile weighs on the service and its floor alike; prints and returns each one's median.
struct Turn {
    const char* label;
    std::function<void()> prepare;
    std::function<void()> work;
};

std::vector<double> mediansInTurns(const std::vector<Turn>& turns)
{
    std::vector<std::vector<double>> times(turns.size());
    for (int run = 0; run < kRuns; ++run) {
        for (size_t t = 0; t < turns.size(); ++t) {
            turns[t].prepare();
            QElapsedTimer clock;
            clock.start();
            turns[t].work();
            times[t].push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    std::vector<double> medians;
    for (size_t t = 0; t < turns.size(); ++t) {
        std::sort(times[t].begin(), times[t].end());
        medians.push_back(times[t][times[t].size() / 2]);
        std::printf("%-48s median %9.1f ms over %d runs\n", turns[t].label, medians.back(), kRuns);
    }
    return medians;
}

// The month end as the wage sheet form runs it and its floor, on one engine, each phase in turns
// with the floor's.
Figures monthEndOn(const QString& serverInfo, const SampleOptions& options)
{
    const BenchDatabase database(serverInfo, options);
    Figures f;
    // The month's item columns, for the bare statements.
    GzMonthSheet loaded = LoadGzdataMonth(kYear, kMonth);
    ResultSet totals;
    const QString sheetColumns = itemColumns("g.");
    const QStringList codes = GetGzdataItemCodes(kYear, kMonth);
    const std::vector<double> load = mediansInTurns({
        {"load: LoadGzdataMonth (generate)", clearMonth, [&] { loaded = LoadGzdataMonth(kYear, kMonth); }},
        {"totals: CalcGzjj", [] {}, [&] { totals = CalcGzjj(kYear, kMonth); }},
        {"floor: generate, read sheet, grouped totals", clearMonth, [&] { bareLoad(sheetColumns); }},
    });
    f.load = load[0];
    f.rebuild = load[1];
    f.bareLoad = load[2];
    loaded = LoadGzdataMonth(kYear, kMonth);
    std::printf("%-48s        %9d rows, %d totals, %d columns\n", "", loaded.data.rowCount(), totals.rowCount(),
                loaded.data.columnCount());
    ResultSet sheet;
    int messages = 0;
    f.calc = MedianMs("calculate: CalculateGzdata", kRuns, [&] { sheet = loaded.data; },
        [&] { CalculateGzdata(sheet, loaded.formulas, totals, [&](const QString&) { ++messages; }); });
    if (messages > 0)
        std::printf("  %d messages during the calculation\n", messages);

    int round = 0;
    const auto change = [&] { changeEveryRow(sheet, ++round); };
    std::vector<Turn> saves{
        {"save: SaveGzdata, every row changed", change, [&] { SaveGzdata(kYear, kMonth, sheet); }},
        {"save: the same without the change history", change,
         [&] {
             History::MeasureWithout off;
             SaveGzdata(kYear, kMonth, sheet);
         }},
        {"floor: update every row in one transaction", change, [&] { BareSheetUpdate(sheet, codes, kYear, kMonth); }},
    };
    // A server takes the rows faster in one statement: the floor is the faster of the two.
    if (Db::IsServer())
        saves.push_back({"floor: every row in one update, as arrays", change, [&] { bareArraySave(sheet, codes); }});
    const std::vector<double> save = mediansInTurns(saves);
    f.save = save[0];
    f.saveWithoutHistory = save[1];
    f.bareSave = *std::min_element(save.begin() + 2, save.end());
    batchInsertFigures();
    std::printf("\n");
    return f;
}

void row(const char* label, const std::vector<Figures>& engines, const std::function<double(const Figures&)>& figure,
         const std::function<double(const Figures&)>& floor = {})
{
    std::printf("%-40s", label);
    for (const Figures& f : engines) {
        if (floor)
            std::printf(" %9.1f ms %5.2f x", figure(f), figure(f) / floor(f));
        else
            std::printf(" %9.1f ms        ", figure(f));
    }
    std::printf("\n");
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
    roundingFigures();

    // The file always; the server beside it when one is given.
    std::vector<Figures> engines{monthEndOn(QString(), options)};
    const QString server = BenchDatabase::ServerOption(argc, argv);
    if (!server.isEmpty())
        engines.push_back(monthEndOn(server, options));

    std::printf("%-40s %20s%s\n", "", "file (x floor)", server.isEmpty() ? "" : "     server (x floor)");
    row("load and totals", engines, &Figures::loadAndTotals, [](const Figures& f) { return f.bareLoad; });
    row("  of which CalcGzjj", engines, [](const Figures& f) { return f.rebuild; });
    row("save", engines, [](const Figures& f) { return f.save; }, [](const Figures& f) { return f.bareSave; });
    row("  of which the change history", engines, [](const Figures& f) { return f.save - f.saveWithoutHistory; });
    row("calculate (no database work)", engines, [](const Figures& f) { return f.calc; });
    row("month end (load, calculate, save)", engines, &Figures::monthEnd, &Figures::floor);
    row("  database floor", engines, &Figures::floor);
    return 0;
}
