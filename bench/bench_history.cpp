// What the change history costs: a piece-work save, and a wage month of 5,000 employees × 40
// items saved with a tenth of its cells changed, each with and without the history; then a
// year of history of a workshop with 300,000 records a month, searched by record, and a year of
// wage month saves (20 a month), searched by an employee's row in a month.
// `bench_history --server "host=… dbname=… user=…"` runs it on a PostgreSQL server; `--wage` runs
// only the wage month parts, `--piece-work` stops after the piece-work saves.
#include "BenchDatabase.h"
#include "BenchSql.h"
#include "BenchTimer.h"

#include "platform/Database.h"
#include "platform/Numbers.h"
#include "platform/Transaction.h"
#include "services/GzColumns.h"
#include "services/Gzdata.h"
#include "services/HistoryList.h"
#include "services/Jjdata.h"
#include "store/ChangeHistory.h"
#include "store/HistoryCells.h"
#include "store/Session.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <time.h>

namespace {

constexpr int kYear = 2026;
constexpr int kMonth = 3;
constexpr int kRuns = 5;
constexpr int kSaves = 200;            // piece-work saves per timed run
constexpr int kPairs = 11;             // piece-work runs with and without the history, in turns
constexpr int kWagePairs = 7;          // wage month saves with and without the history, in turns
constexpr int kSavesAMonth = 20;       // wage month saves a month in the year of history
constexpr qint64 kYearOfLines = 3600000;   // 300,000 records a month, one line each, twelve months

// The first records of the month, as the editor saves them again with a new quantity.
std::vector<TJjdata> someRecords(int n)
{
    std::vector<TJjdata> out;
    Query q(QStringLiteral("select pid from jjdata where pstype = '301' and coalesce(check_state, 0) = 0 order by pid limit :n"));
    q.bind(QStringLiteral(":n"), n).exec();
    std::vector<int> pids;
    while (q.next())
        pids.push_back(q.value(0).toInt());
    const ResultSet rs = GetJjdataRows(QList<int>(pids.begin(), pids.end()));
    for (int r = 0; r < rs.rowCount(); ++r) {
        auto text = [&](const char* c) { return rs.value(r, QString::fromLatin1(c)).toString(); };
        auto number = [&](const char* c) { return rs.value(r, QString::fromLatin1(c)).toDouble(); };
        TJjdata j;
        j.pid = int(number("pid"));
        j.xver = int(number("xver"));
        j.jjtype = text("jjtype");
        j.pstype = text("pstype");
        j.djdate = text("djdate").left(10);
        j.orderno = text("orderno");
        j.psno = text("psno");
        j.bmno = text("bmno");
        j.spno = text("spno");
        j.gxno = text("gxno");
        j.dj_djno = text("dj_djno");
        j.dj_xno = text("dj_xno");
        j.mm = text("mm");
        j.price = number("price");
        j.sl = number("sl");
        j.je = number("je");
        out.push_back(j);
    }
    return out;
}

void saveEach(std::vector<TJjdata>& records, int round)
{
    for (TJjdata& r : records) {
        r.sl = r.sl + (round % 2 == 0 ? 1 : -1);
        r.je = RoundDecimals(r.sl * r.price, 2);
        SaveJjdata(kSaveModify, r);   // r takes the new change counter
    }
}

struct PieceWorkCost {
    double with = 0;
    double without = 0;
    double added = 0;      // the median of each pair's share added by the history, in percent
    double cpuAdded = 0;   // the same of the program's own CPU time
};

// CPU time of the process so far: what the program itself spends, apart from waiting for the disk
// or for other programs on a busy machine.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The saves with and without the history in turns, so that a change of load on the machine
// falls on both of a pair alike.
PieceWorkCost pieceWorkCost(std::vector<TJjdata>& records, const char* label)
{
    static int round = 0;
    std::vector<double> with;
    std::vector<double> without;
    std::vector<double> added;
    std::vector<double> cpuAdded;
    for (int run = 0; run < kPairs; ++run) {
        // Which goes first changes from pair to pair: neither always finds the other's warm pages.
        const bool order[2] = {run % 2 == 0, run % 2 != 0};
        double cpu[2] = {0, 0};
        for (const bool history : order) {
            std::optional<History::MeasureWithout> off;
            if (!history)
                off.emplace();
            const double cpuFrom = CpuMs();
            QElapsedTimer clock;
            clock.start();
            saveEach(records, ++round);
            (history ? with : without).push_back(double(clock.nsecsElapsed()) / 1e6);
            cpu[history ? 1 : 0] = CpuMs() - cpuFrom;
        }
        added.push_back((with.back() / without.back() - 1) * 100);
        cpuAdded.push_back((cpu[1] / cpu[0] - 1) * 100);
    }
    const PieceWorkCost cost{median(with), median(without), median(added), median(cpuAdded)};
    std::printf("%-40s median %7.1f ms with history, %7.1f ms without, %d runs each; CPU time +%.1f %%\n", label, cost.with,
                cost.without, kPairs, cost.cpuAdded);
    return cost;
}

void printPieceWork(const PieceWorkCost& jj, const PieceWorkCost& jjCpu)
{
    std::printf("\nhistory adds %.1f %% to a piece-work save (at most 10 %%; median of the pairs)\n", jj.added);
    if (jjCpu.without > 0)
        std::printf("history adds %.1f %% to a piece-work save without the disk wait\n", jjCpu.added);
}

// The month's sheet with every tenth cell changed from what is stored.
ResultSet changedSheet(int round)
{
    ResultSet sheet = GetGzdataList(kYear, kMonth, true);
    int cell = 0;
    for (auto& row : sheet.rows)
        for (int c = 0; c < sheet.columnCount(); ++c)
            if (IsGzItemCode(sheet.columns[c]) && cell++ % 10 == 0)
                row[c] = double(round * 100 + (cell % 997));
    return sheet;
}

void fillYearOfHistory()
{
    Transaction tx;
    Query q(QStringLiteral(
        "insert into xhistory (dt, operno, opername, sitename, kind, xkey, label, action, field, oldval, newval) "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < :count) "
        "select '2025-' || (case when i % 12 < 9 then '0' else '' end) || cast(i % 12 + 1 as text) || '-15 10:00:00.000', "
        "'001', '系统管理员', 'desk', 'jjdata', cast(i as text), 'JJ' || cast(i as text), '修改', '数量', '1', '2' from n"));
    q.bind(QStringLiteral(":count"), kYearOfLines).exec();
    tx.commit();
}

// The sheet's rows updated bare, one prepared update a row, committed.
void bareSheet(const ResultSet& sheet)
{
    QStringList codes;
    for (const QString& column : sheet.columns)
        if (IsGzItemCode(column))
            codes << column;
    BareSheetUpdate(sheet, codes, kYear, kMonth);
}

// The month saved with a tenth of its cells changed, with and without the history in turns (which
// goes first alternating), beside the floor of its rows; returns the median of the pairs' share
// added by the history, in per cent.
double wageMonthFigures()
{
    int round = 0;
    GetGzdataList(kYear, kMonth, true);
    std::vector<double> with;
    std::vector<double> without;
    std::vector<double> added;
    std::vector<double> cpuWith;
    std::vector<double> cpuWithout;
    for (int run = 0; run < kWagePairs; ++run) {
        const bool order[2] = {run % 2 == 0, run % 2 != 0};
        for (const bool history : order) {
            const ResultSet sheet = changedSheet(++round);
            std::optional<History::MeasureWithout> off;
            if (!history)
                off.emplace();
            const double cpu = CpuMs();
            QElapsedTimer clock;
            clock.start();
            SaveGzdata(kYear, kMonth, sheet);
            (history ? with : without).push_back(double(clock.nsecsElapsed()) / 1e6);
            (history ? cpuWith : cpuWithout).push_back(CpuMs() - cpu);
        }
        added.push_back((with.back() / without.back() - 1) * 100);
    }
    std::printf("%-48s median %9.1f ms with history, %9.1f ms without, %d runs each\n",
                "wage month: 5,000 × 40, 10% changed", median(with), median(without), kWagePairs);
    std::printf("%-48s median %9.1f ms with history, %9.1f ms without\n", "wage month: the program's own CPU time",
                median(cpuWith), median(cpuWithout));
    if (!Db::IsServer()) {
        ResultSet sheet;
        MedianMs("floor: the sheet's rows, one bare update each", kRuns, [&] { sheet = changedSheet(++round); },
                 [&] { bareSheet(sheet); });
    }
    return median(added);
}

// The newest line holding a wage month save's cells: its id and its size in characters.
std::pair<qint64, qint64> lastCellsLine()
{
    Query q(QStringLiteral("select hid, length(newval) from xhistory where kind = 'gzdata' and field = :cells order by hid desc limit 1"));
    q.bind(QStringLiteral(":cells"), History::kCellsField).exec();
    if (!q.next())
        throw std::runtime_error("no wage month line");
    return {q.value(0).toLongLong(), q.value(1).toLongLong()};
}

// A year of wage month saves: each month of 2025 saved kSavesAMonth times, each save's line a copy
// of the one the month save above wrote.
void fillYearOfWageSaves(qint64 source)
{
    Transaction tx;
    Query q(QStringLiteral("insert into xhistory (dt, operno, opername, sitename, kind, xkey, label, action, field, oldval, newval) "
                           "select :dt, operno, opername, sitename, kind, :key, :label, action, field, oldval, newval "
                           "from xhistory where hid = :hid"));
    for (int month = 1; month <= 12; ++month)
        for (int save = 0; save < kSavesAMonth; ++save)
            q.bind(QStringLiteral(":dt"), QStringLiteral("2025-%1-%2 10:00:00.000").arg(month, 2, 10, QLatin1Char('0')).arg(save + 1, 2, 10, QLatin1Char('0')))
                .bind(QStringLiteral(":key"), QStringLiteral("2025-%1").arg(month, 2, 10, QLatin1Char('0')))
                .bind(QStringLiteral(":label"), QStringLiteral("2025年%1月").arg(month))
                .bind(QStringLiteral(":hid"), source)
                .exec();
    tx.commit();
}

// A year of wage month saves, searched by an employee's row in a month.
void searchYearOfWageSaves()
{
    const auto [source, size] = lastCellsLine();
    QElapsedTimer filling;
    filling.start();
    fillYearOfWageSaves(source);
    std::printf("\na year of wage month saves: %d lines of %lld characters each written in %.1f s\n", 12 * kSavesAMonth, size,
                double(filling.elapsed()) / 1000);
    const ResultSet sheet = GetGzdataList(kYear, kMonth, true);
    THistoryFilter employee;
    employee.kind = History::Kind::Gzdata;
    int pick = 0;
    int rows = 0;
    const double byEmployee = MedianMs("search: an employee's cells in a month of the year", 25, [&] {
        ++pick;
        employee.key = QStringLiteral("2025-%1/").arg(pick % 12 + 1, 2, 10, QLatin1Char('0'))
                       + sheet.value(pick * 997 % sheet.rowCount(), QStringLiteral("psno")).toString();
        rows = GetHistoryList(employee).rowCount();
        if (rows < kSavesAMonth)
            throw std::runtime_error("employee's cells not found");
    });
    // An employee's name looked for in the lines of a month, as the viewer's "查找" does.
    THistoryFilter named;
    named.text = sheet.value(0, QStringLiteral("psname")).toString();
    MedianMs("search: an employee's name in a month's lines", kRuns, [&] {
        const int month = ++pick % 12 + 1;
        named.from = QStringLiteral("2025-%1-01 00:00:00").arg(month, 2, 10, QLatin1Char('0'));
        named.to = QStringLiteral("2025-%1-28 23:59:59").arg(month, 2, 10, QLatin1Char('0'));
        if (GetHistoryList(named).rowCount() < 1)
            throw std::runtime_error("name not found");
    });
    // The floor: the month's lines read as text, nothing unpacked.
    qint64 characters = 0;
    MedianMs("floor: a month's lines read bare", 25, [&] {
        Query q(QStringLiteral("select newval from xhistory where kind = :kind and xkey = :key"));
        q.bind(QStringLiteral(":kind"), History::Kind::Gzdata).bind(QStringLiteral(":key"), QStringLiteral("2025-%1").arg(++pick % 12 + 1, 2, 10, QLatin1Char('0'))).exec();
        characters = 0;
        while (q.next())
            characters += q.value(0).toString().size();
    });
    std::printf("\nan employee's wage cells in a month (%d rows) in %.1f ms (at most 100 ms); the month's lines hold %lld characters\n",
                rows, byEmployee, characters);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SampleOptions options;
    options.employees = 5000;
    options.records = 20000;
    options.items = 40;
    options.formulas = 10;
    options.year = kYear;
    options.month = kMonth;
    BenchDatabase db(argc, argv, options);
    CurrentOperNo = QStringLiteral("001");
    CurrentOperName = QStringLiteral("系统管理员");
    AllowEditOthers = true;

    const bool wageOnly = std::any_of(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "--wage") == 0; });
    if (wageOnly) {
        std::printf("history adds %.1f %% to a wage month save (at most 25 %%)\n", wageMonthFigures());
        searchYearOfWageSaves();
        return 0;
    }

    std::vector<TJjdata> records = someRecords(kSaves);
    std::printf("%d unreviewed records saved again in each run\n", int(records.size()));
    const PieceWorkCost jj = pieceWorkCost(records, "piece-work: 200 saves");
    // What the history costs the work itself, once the wait for the disk at each commit is gone.
    PieceWorkCost jjCpu;
    if (!db.onServer()) {
        Db::Exec(QStringLiteral("pragma synchronous=OFF"));
        jjCpu = pieceWorkCost(records, "piece-work: 200 saves, no disk wait");
        Db::ApplySessionSettings();
    }
    if (QCoreApplication::arguments().contains(QStringLiteral("--piece-work"))) {
        printPieceWork(jj, jjCpu);
        return 0;
    }

    const double gzExtra = wageMonthFigures();
    printPieceWork(jj, jjCpu);
    std::printf("history adds %.1f %% to a wage month save (at most 25 %%)\n\n", gzExtra);

    QElapsedTimer filling;
    filling.start();
    fillYearOfHistory();
    std::printf("a year of history: %lld lines written in %.1f s\n", kYearOfLines, double(filling.elapsed()) / 1000);
    THistoryFilter one;
    one.kind = QStringLiteral("jjdata");
    int key = 0;
    const double byRecord = MedianMs("search: one record's lines in a year", kRuns, [&] {
        one.key = QString::number(1000003 * ++key % kYearOfLines + 1);
        if (GetHistoryList(one).rowCount() < 1)
            throw std::runtime_error("record not found");
    });
    std::printf("\none record's history in %.1f ms (at most 100 ms)\n", byRecord);

    searchYearOfWageSaves();
    return 0;
}
