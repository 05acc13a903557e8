// What the change history costs: a piece-work save, and a wage month of 5,000 employees × 40
// items saved with a tenth of its cells changed, each with and without the history; then a
// year of history of a workshop with 300,000 records a month, searched by record.
// `bench_history --server "host=… dbname=… user=…"` runs it on a PostgreSQL server; `--wage` runs
// only the wage month part, `--piece-work` stops after the piece-work saves.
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
#include "store/Session.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr int kYear = 2026;
constexpr int kMonth = 3;
constexpr int kRuns = 5;
constexpr int kSaves = 200;            // piece-work saves per timed run
constexpr int kPairs = 11;             // piece-work runs with and without the history, in turns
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
    double added = 0;   // the median of each pair's share added by the history, in percent
};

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
    for (int run = 0; run < kPairs; ++run) {
        // Which goes first changes from pair to pair: neither always finds the other's warm pages.
        const bool order[2] = {run % 2 == 0, run % 2 != 0};
        for (const bool history : order) {
            std::optional<History::MeasureWithout> off;
            if (!history)
                off.emplace();
            QElapsedTimer clock;
            clock.start();
            saveEach(records, ++round);
            (history ? with : without).push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        added.push_back((with.back() / without.back() - 1) * 100);
    }
    const PieceWorkCost cost{median(with), median(without), median(added)};
    std::printf("%-40s median %7.1f ms with history, %7.1f ms without, %d runs each\n", label, cost.with, cost.without, kPairs);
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

// The lines the last wage month save wrote (one save's lines share their time).
std::vector<QVariantList> lastSaveLines()
{
    Query q(QStringLiteral("select dt, operno, opername, sitename, kind, xkey, label, action, field, oldval, newval "
                           "from xhistory where kind = 'gzdata' and dt = (select max(dt) from xhistory where kind = 'gzdata')"));
    q.exec();
    std::vector<QVariantList> lines;
    while (q.next()) {
        QVariantList line;
        for (int c = 0; c < 11; ++c)
            line << q.value(c);
        lines.push_back(std::move(line));
    }
    return lines;
}

void check(sqlite3* db, int rc, int expected = SQLITE_OK)
{
    if (rc != expected)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The same lines inserted bare through SQLite's own interface, 100 to a statement prepared once,
// in a committed transaction of their own.
void bareLines(const std::vector<QVariantList>& lines)
{
    const QVariant handle = Db::Connection().driver()->handle();
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    const QString one = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?)");
    const QByteArray sql = (QStringLiteral("insert into xhistory (dt, operno, opername, sitename, kind, xkey, label, action, "
                                           "field, oldval, newval) values ")
                            + QStringList(100, one).join(QLatin1Char(',')))
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    check(db, sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr));
    check(db, sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr));
    const size_t whole = lines.size() / 100 * 100;   // the remainder is left out: a floor
    for (size_t from = 0; from < whole; from += 100) {
        int n = 0;
        for (size_t i = from; i < from + 100; ++i)
            for (const QVariant& v : lines[i]) {
                const QByteArray text = v.toString().toUtf8();
                check(db, sqlite3_bind_text(st, ++n, text.constData(), int(text.size()), SQLITE_TRANSIENT));
            }
        check(db, sqlite3_step(st), SQLITE_DONE);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(db, sqlite3_exec(db, "commit", nullptr, nullptr, nullptr));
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

// The month saved with a tenth of its cells changed, with and without the history, beside each
// other in one run; returns what the history adds, in per cent.
double wageMonthFigures()
{
    int round = 0;
    GetGzdataList(kYear, kMonth, true);
    ResultSet sheet;
    const double gzWith = MedianMs("wage month: 5,000 × 40, 10% changed, with history", kRuns,
                                   [&] { sheet = changedSheet(++round); }, [&] { SaveGzdata(kYear, kMonth, sheet); });
    double gzWithout = 0;
    {
        History::MeasureWithout off;
        gzWithout = MedianMs("wage month: 5,000 × 40, 10% changed, without history", kRuns,
                             [&] { sheet = changedSheet(++round); }, [&] { SaveGzdata(kYear, kMonth, sheet); });
    }

    // What the lines cost at the least, beside what the rows cost at the least (file only: the
    // lines go bare through SQLite's own interface).
    if (!Db::IsServer()) {
        const std::vector<QVariantList> lines = lastSaveLines();
        const double rows = MedianMs("floor: the sheet's rows, one bare update each", kRuns,
                                     [&] { sheet = changedSheet(++round); }, [&] { bareSheet(sheet); });
        const double cells = MedianMs("floor: the changed cells' lines, bare", kRuns, [&] { bareLines(lines); });
        std::printf("%d lines a save; the lines' floor adds %.1f %% to the rows' floor\n", int(lines.size()),
                    cells / rows * 100);
    }
    return (gzWith / gzWithout - 1) * 100;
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
    if (wageOnly)
        return wageMonthFigures() > 0 ? 0 : 1;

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
    return 0;
}
