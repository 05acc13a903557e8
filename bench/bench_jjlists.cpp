// The piece-work list, review and summaries on the sample workshop's month of 300,000 records and
// a year of such months: each figure beside its floor, the same statement read by a bare query
// into memory in the same run.
//   bench_jjlists [records per month] [months] [summaries [runs over the records]]
// "summaries" leaves out the list and the review. The generated file is kept beside the program.
#include "BenchDatabase.h"
#include "BenchTimer.h"

#include "platform/ClientDataSet.h"
#include "platform/Database.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Messages.h"
#include "platform/DateText.h"
#include "platform/Numbers.h"
#include "platform/Transaction.h"
#include "production/JjData.h"
#include "services/JjSummary.h"
#include "services/QueryHelpers.h"
#include "kit/FormRegistry.h"
#include "store/JjTotals.h"
#include "store/Schema.h"
#include "store/Session.h"
#include "SampleWorkshop.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>

#include <sqlite3.h>

#include <QScrollBar>
#include <QSqlDriver>
#include <QTableView>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <ctime>
#include <tuple>

namespace {

constexpr int kYear = 2023;

// Every value of every row into memory, as the floor every figure is compared against.
qsizetype readAll(const QString& sql, const std::vector<std::pair<QString, QVariant>>& values)
{
    QSqlQuery q(Db::Connection());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const auto& [name, value] : values)
        q.bindValue(name, value);
    if (!q.exec())
        std::abort();
    std::vector<QVariant> cells;
    const int columns = q.record().count();
    while (q.next())
        for (int c = 0; c < columns; ++c)
            cells.push_back(q.value(c));
    return qsizetype(cells.size()) / std::max(columns, 1);
}

// The same statement read through SQLite's own interface: every value of every row (as text,
// integer or double, the least any reader does), at most `limit` rows.
qsizetype readAllCApi(const QString& sql, const std::vector<std::pair<QString, QVariant>>& values, qsizetype limit = -1)
{
    const QVariant handle = Db::Connection().driver()->handle();
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        std::abort();
    for (const auto& [name, value] : values) {
        const QByteArray v = value.toString().toUtf8();
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, name.toUtf8().constData()), v.constData(), int(v.size()),
                          SQLITE_TRANSIENT);
    }
    const int columns = sqlite3_column_count(st);
    qsizetype rows = 0;
    double sink = 0;
    while ((limit < 0 || rows < limit) && sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: sink += double(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: sink += sqlite3_column_double(st, c); break;
            case SQLITE_TEXT: sink += sqlite3_column_bytes(st, c); (void)sqlite3_column_text(st, c); break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    return sink < 0 ? 0 : rows;
}

// The list's statement with its names, as the single-worker list runs it over a month.
QString listSql()
{
    QStringList columns;
    for (const QString& c : ColumnsOf(QStringLiteral("jjdata")))
        columns << QStringLiteral("j.") + c;
    return QStringLiteral("select p.psname, dp.bmname, g.spname, gx.gxname, gx.unit, o.opername,"
                          " case when j.check_state = 1 then '已审核' else '未审核' end as check_state_desc,"
                          " o2.opername as check_opername, ")
        + columns.join(QStringLiteral(", "))
        + QStringLiteral(" from jjdata j"
                         " left join person p on j.psno = p.psno"
                         " left join depart dp on p.bmno = dp.bmno"
                         " left join goods g on j.spno = g.spno"
                         " left join jjgx gx on j.gxno = gx.gxno"
                         " left join operator o on j.operno = o.operno"
                         " left join operator o2 on j.check_operno = o2.operno"
                         " where 1 = 1 and j.djdate >= :sdt and j.djdate <= :edt and j.pstype = :pstype"
                         " order by j.djdate, j.pid");
}

// Months 2.. as copies of the generated first month, shifted by whole months: the generator fills
// one month per database.
void copyMonths(int months)
{
    Query max(QStringLiteral("select max(pid) from jjdata"));
    max.exec();
    max.next();
    const qlonglong step = max.value(0).toLongLong();
    QStringList plain = ColumnsOf(QStringLiteral("jjdata"));
    QStringList shifted;
    for (const QString& c : plain) {
        if (c == QLatin1String("pid"))
            shifted << QStringLiteral("pid + :shift");
        else if (c == QLatin1String("djdate"))
            shifted << (Db::IsServer()
                            ? QStringLiteral("to_char(cast(djdate as timestamp) + cast(:months as interval), "
                                             "'YYYY-MM-DD HH24:MI:SS')")
                            : QStringLiteral("datetime(djdate, :months)"));
        else
            shifted << c;
    }
    QStringList psColumns = ColumnsOf(QStringLiteral("jjdata_ps"));
    QStringList psShifted = psColumns;
    psShifted.replaceInStrings(QRegularExpression(QStringLiteral("^pid$")), QStringLiteral("pid + :shift"));
    Db::Exec(QStringLiteral("begin"));
    for (int k = 1; k < months; ++k) {
        Query rec(QStringLiteral("insert into jjdata (%1) select %2 from jjdata where pid <= :top")
                      .arg(plain.join(QStringLiteral(", ")), shifted.join(QStringLiteral(", "))));
        rec.bind(QStringLiteral(":shift"), step * k)
            .bind(QStringLiteral(":months"), (Db::IsServer() ? QStringLiteral("%1 months") : QStringLiteral("+%1 months")).arg(k))
            .bind(QStringLiteral(":top"), step)
            .exec();
        Query ps(QStringLiteral("insert into jjdata_ps (%1) select %2 from jjdata_ps where pid <= :top")
                     .arg(psColumns.join(QStringLiteral(", ")), psShifted.join(QStringLiteral(", "))));
        ps.bind(QStringLiteral(":shift"), step * k).bind(QStringLiteral(":top"), step).exec();
    }
    Db::Exec(QStringLiteral("commit"));
}

TQryRep range(int fromMonth, int toMonth)
{
    TQryRep q;
    q.djdate = DateText(QDate(kYear, fromMonth, 1));
    q.djdate2 = DateText(QDate(kYear, toMonth, 1).addMonths(1).addDays(-1));
    return q;
}

// The single-worker list of one month (and of every month generated) into the grid with its
// footers, beside the same statement read bare; the first screen beside the first 100 rows read
// through SQLite's own interface; scrolling to far places; sorting by a title; and a single review
// with the record found again.
void listAndReview(QApplication& app, int months)
{
    const auto values = [](int toMonth) {
        return std::vector<std::pair<QString, QVariant>>{
            {QStringLiteral(":sdt"), DayStartText(QDate(kYear, 1, 1))},
            {QStringLiteral(":edt"), DayEndText(QDate(kYear, toMonth, 1).addMonths(1).addDays(-1))},
            {QStringLiteral(":pstype"), QStringLiteral("301")}};
    };
    TfrmJjData form;
    SetFormTag(&form, 2005);
    form.resize(1366, 768);
    form.show();
    auto* grid = form.findChild<DBGrid*>(QStringLiteral("grid"));
    auto* refresh = form.findChild<QToolButton*>(QStringLiteral("btnRefresh"));
    const auto paint = [&] {
        app.processEvents();
        grid->view()->viewport()->repaint();
    };

    for (const int toMonth : {1, months}) {
        const auto listValues = values(toMonth);
        qsizetype rows = 0;
        // A year's whole statement takes minutes through the driver: once.
        const int floorRuns = toMonth == 1 ? 3 : 1;
        const double qtFloor = MedianMs("  floor: list statement, QtSql", floorRuns, [&] { rows = readAll(listSql(), listValues); });
        const double cFloor = MedianMs("  floor: list statement, sqlite3", floorRuns, [&] { rows = readAllCApi(listSql(), listValues); });
        const double first100 = MedianMs("  floor: first 100 rows, sqlite3", 5, [&] { readAllCApi(listSql(), listValues, 100); });
        // What a scroll bar of the right length costs: the list's count alone.
        const double countFloor = MedianMs("  floor: count of the list, sqlite3", 5, [&] {
            readAllCApi(QStringLiteral("select count(*) from jjdata j where 1 = 1 and j.djdate >= :sdt and j.djdate <= :edt"
                                       " and j.pstype = :pstype"),
                        listValues);
        });
        // What the list counts instead: the stored records per stamp and worker mode.
        const double storedCount = MedianMs("  stored count of the list, sqlite3", 5, [&] {
            readAllCApi(QStringLiteral("select coalesce(sum(c.cnt), 0) from jjcount_day c where 1 = 1 and c.djdate >= :sdt"
                                       " and c.djdate <= :edt and c.pstype = :pstype"),
                        listValues);
        });
        form.findChild<QDateTimeEdit*>(QStringLiteral("edtSDT"))->setDate(QDate(kYear, 1, 1));
        form.findChild<QDateTimeEdit*>(QStringLiteral("edtEDT"))->setDate(QDate(kYear, toMonth, 1).addMonths(1).addDays(-1));
        // The rows first, painted before anything queued runs; then the footer's sums, which the
        // grid computes right after.
        std::vector<double> screens, footers;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            refresh->click();
            grid->view()->viewport()->repaint();
            screens.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            paint();
            grid->repaint();
            footers.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::sort(screens.begin(), screens.end());
        std::sort(footers.begin(), footers.end());
        const double firstScreen = screens[2];
        std::printf("  list form: refresh to the first screen painted median %.1f ms, then the footer sums %.1f ms\n",
                    firstScreen, footers[2]);
        const char* span = toMonth == 1 ? "one month" : "the year";
        std::printf("%s (%lld rows): first screen %.1f ms; whole statement %.1f ms sqlite3 (x%.3f), %.1f ms QtSql "
                    "(x%.3f); first 100 rows sqlite3 %.2f ms (x%.1f); count sqlite3 %.1f ms (x%.2f), stored count %.2f ms;"
                    " footer sum je %.2f\n",
                    span, static_cast<long long>(rows), firstScreen, cFloor, firstScreen / cFloor, qtFloor,
                    firstScreen / qtFloor, first100, firstScreen / first100, countFloor, firstScreen / countFloor, storedCount,
                    grid->footerValue(grid->columnOf(QStringLiteral("je"))));

        // Jumps to far places: the rows there read and painted.
        const std::vector<double> jumps = FarJumpsMs(grid->dataSet()->rowCount(), [&](int row) {
            grid->setCurrentRow(row);
            paint();
        });
        std::printf("%s: scroll to a far place, rows painted: median %.1f ms, worst %.1f ms (%d jumps)\n", span,
                    jumps[jumps.size() / 2], jumps.back(), int(jumps.size()));
        const double sortMs = MedianMs("  sort by employee name", 3, [&] {
            grid->dataSet()->sortBy(QStringLiteral("psname"));
            paint();
        });
        const double sortJe = MedianMs("  sort by amount", 3, [&] {
            grid->dataSet()->sortBy(QStringLiteral("je"), Qt::DescendingOrder);
            paint();
        });
        const double sortMode = MedianMs("  sort by entry mode name", 3, [&] {
            grid->dataSet()->sortBy(QStringLiteral("jjtype_desc"));
            paint();
        });
        grid->dataSet()->clearSort();
        std::printf("%s: sort by a title: employee name %.1f ms, amount %.1f ms, entry mode name %.1f ms; rows read so far"
                    " %d of %d\n",
                    span, sortMs, sortJe, sortMode, grid->dataSet()->fetchedRowCount(), grid->dataSet()->rowCount());
        if (toMonth == months)
            break;
    }

    // ---- a single review with the list reloaded and the record found again; its question and
    // its report are answered at once
    Messages::SetHandler([](const MessageRequest&) { return MsgAnswer::Yes; });
    form.findChild<QDateTimeEdit*>(QStringLiteral("edtEDT"))->setDate(QDate(kYear, 1, 31));
    refresh->click();
    paint();
    int flip = 0;
    const double reviewMs = MedianMs("  review one record, list refreshed", 5, [&] {
        if (flip++ % 2 == 0)
            form.btnCheckClick();
        else
            form.btnUnCheckClick();
        paint();
    });
    std::printf("single review with the row put back in place: %.1f ms\n", reviewMs);
}

// Medians of wall and processor time over the runs taken.
class Timings {
public:
    void time(const std::function<void()>& work)
    {
        timespec cpu0{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
        QElapsedTimer clock;
        clock.start();
        work();
        wall_.push_back(double(clock.nsecsElapsed()) / 1e6);
        timespec cpu1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
        cpu_.push_back(double(cpu1.tv_sec - cpu0.tv_sec) * 1e3 + double(cpu1.tv_nsec - cpu0.tv_nsec) / 1e6);
    }
    double wall() const { return median(wall_); }
    double cpu() const { return median(cpu_); }

private:
    static double median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    std::vector<double> wall_;
    std::vector<double> cpu_;
};

// Rows and rounded sums of a summary statement read bare, to hold the service's result against.
struct Sums {
    qsizetype rows = 0;
    double sl = 0;
    double je = 0;
};

Sums sums(const JjSumStatement& st)
{
    QSqlQuery q(Db::Connection());
    q.setForwardOnly(true);
    q.prepare(st.sql);
    for (const auto& [name, value] : st.values)
        q.bindValue(name, value);
    if (!q.exec())
        std::abort();
    const int sl = q.record().indexOf(QStringLiteral("sl"));
    const int je = q.record().indexOf(QStringLiteral("je"));
    Sums out;
    while (q.next()) {
        ++out.rows;
        out.sl += RoundDecimals(q.value(sl).toDouble(), 4);
        out.je += RoundDecimals(q.value(je).toDouble(), 2);
    }
    out.sl = RoundDecimals(out.sl, 4);
    out.je = RoundDecimals(out.je, 2);
    return out;
}

double columnSum(const ResultSet& rs, const char* column)
{
    double sum = 0;
    for (int r = 0; r < rs.rowCount(); ++r)
        sum += rs.value(r, QLatin1String(column)).toDouble();
    return RoundDecimals(sum, QLatin1String(column) == QLatin1String("je") ? 2 : 4);
}

qlonglong count(const char* table)
{
    Query q(QStringLiteral("select count(*) from ") + QLatin1String(table));
    q.exec();
    q.next();
    return q.value(0).toLongLong();
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // progress shows while a long run goes on
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // `--server "host=… dbname=… user=…"` runs on a PostgreSQL server; the other arguments are
    // records, months, "summaries" and the runs over the records, in that order.
    std::vector<char*> args{argv[0]};
    const char* server = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--server") == 0 && i + 1 < argc)
            server = argv[++i];
        else
            args.push_back(argv[i]);
    }
    const int given = int(args.size());
    const int records = given > 1 ? std::atoi(args[1]) : 300000;
    const int months = given > 2 ? std::atoi(args[2]) : 12;
    const bool summariesOnly = given > 3 && QByteArray(args[3]) == "summaries";
    // The same totals from the records take seconds over a year: once each unless asked for more.
    const int recordRuns = given > 4 ? std::max(1, std::atoi(args[4])) : 1;

    // Generating and copying a year takes minutes: the finished file is kept beside the program
    // and reused by later runs with the same sizes (an older schema is upgraded in place).
    const QString cached = QCoreApplication::applicationDirPath()
        + QStringLiteral("/bench_jjlists-%1x%2.db").arg(records).arg(months);
    QElapsedTimer seeding;
    seeding.start();
    std::unique_ptr<BenchDatabase> onServer;
    if (server) {
        // A server is filled afresh in a schema of its own, removed at the end.
        SampleOptions options;
        options.records = records;
        options.employees = 600;
        options.year = kYear;
        options.month = 1;
        const char* serverArgs[] = {argv[0], "--server", server};
        onServer = std::make_unique<BenchDatabase>(3, const_cast<char**>(serverArgs), options);
        seeding.restart();
        copyMonths(months);
        JjTotals::Rebuild();
        // Our tables only: the catalogue's are the superuser's to analyze.
        Db::Exec(QStringLiteral("analyze jjdata, jjdata_ps, jjsum_day, jjsum_ps_day, jjcount_day, person, depart, goods, jjgx"));
        std::printf("copied to %d months and counted the totals in %.1f s\n", months, double(seeding.elapsed()) / 1000);
    } else if (QFileInfo::exists(cached)) {
        Db::Open(cached);
        Db::ApplySessionSettings();
        Schema::CheckVersion();
        Schema::Upgrade();
        std::printf("opened %s in %.1f s\n", qPrintable(cached), double(seeding.elapsed()) / 1000);
    } else {
        const QString part = cached + QStringLiteral(".part");
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(part + suffix);
        SampleOptions options;
        options.records = records;
        options.employees = 600;
        options.year = kYear;
        options.month = 1;
        const SampleSummary made = CreateSampleWorkshop(part, options);
        std::printf("generated %d records (%d shared) in %.1f s\n", made.records, made.sharedRecords,
                    double(seeding.elapsed()) / 1000);
        seeding.restart();
        copyMonths(months);
        std::printf("copied to %d months in %.1f s\n", months, double(seeding.elapsed()) / 1000);
        seeding.restart();
        JjTotals::Rebuild();   // the copies went past the save service
        std::printf("summary totals rebuilt from the records in %.1f s\n", double(seeding.elapsed()) / 1000);
        Db::Exec(QStringLiteral("analyze"));
        Db::Close();   // checkpoints the journal into the file
        if (!QFile::rename(part, cached))
            std::abort();
        Db::Open(cached);
        Db::ApplySessionSettings();
    }
    CurrentOperNo = kSuperOperNo;
    CurrentOperName = QStringLiteral("系统管理员");

    const TQryRep month = range(1, 1);
    const TQryRep year = range(1, months);
    std::printf("%lld records, %lld shares; stored totals %lld + %lld rows\n", count("jjdata"), count("jjdata_ps"),
                count("jjsum_day"), count("jjsum_ps_day"));
    if (!summariesOnly)
        listAndReview(app, months);

    // ---- the eight summaries over one month and over the year
    struct Summary {
        const char* name;
        JjSumKind kind;
        ResultSet (*run)(const TQryRep&);
    };
    const Summary summaries[] = {
        {"by date", JjSumKind::Date, GetJjdataSumByDate},
        {"by order", JjSumKind::Order, GetJjdataSumByOrder},
        {"by order and step", JjSumKind::OrderGx, GetJjdataSumByOrderGx},
        {"by product", JjSumKind::Goods, GetJjdataSumByGoods},
        {"by product and step", JjSumKind::GoodsGx, GetJjdataSumByGoodsGx},
        {"by step", JjSumKind::Gx, GetJjdataSumByGx},
        {"by department", JjSumKind::Depart, GetJjdataSumByDepart},
        {"by employee", JjSumKind::Person, GetJjdataSumByPerson},
    };
    // The service beside its floor (its own statement read bare), runs of the two taken in turn so
    // that the load of a shared machine falls on both alike; and beside the statement over the
    // records, whose totals it must give: rows and sums are compared. Wall and processor time.
    auto measure = [&](const Summary& s, const QString& label, const TQryRep& rep, int runs) {
        const JjSumStatement st = JjdataSumStatement(s.kind, rep);
        const JjSumStatement records = JjdataRecordSumStatement(s.kind, rep);
        Timings floorTimes;
        Timings serviceTimes;
        ResultSet result;
        for (int i = 0; i < runs; ++i) {
            floorTimes.time([&] { readAll(st.sql, st.values); });
            serviceTimes.time([&] { result = s.run(rep); });
        }
        const QString name = QStringLiteral("summary %1, %2").arg(QLatin1String(s.name), label);
        std::printf("%-44s %8.1f ms (cpu %7.1f)  floor %8.1f ms (cpu %7.1f)  x%.2f (cpu x%.2f)  %d rows%s\n",
                    qPrintable(name), serviceTimes.wall(), serviceTimes.cpu(), floorTimes.wall(), floorTimes.cpu(),
                    serviceTimes.wall() / floorTimes.wall(), serviceTimes.cpu() / floorTimes.cpu(), result.rowCount(),
                    st.sql == records.sql ? "  [from the records]" : "");
        if (st.sql == records.sql)
            return;
        Timings recordTimes;
        Sums fromRecords;
        for (int i = 0; i < recordRuns; ++i)
            recordTimes.time([&] { fromRecords = sums(records); });
        const bool same = fromRecords.rows == result.rowCount() && fromRecords.je == columnSum(result, "je")
                          && fromRecords.sl == columnSum(result, "sl");
        std::printf("%-44s   over the records: floor %8.1f ms (cpu %7.1f), %d run(s); %s\n", "", recordTimes.wall(),
                    recordTimes.cpu(), recordRuns, same ? "same rows and totals" : "TOTALS DIFFER");
        if (!same)
            std::exit(1);
    };
    for (const auto& [label, rep, runs] : {std::tuple{"month", month, 5}, std::tuple{"year", year, 3}})
        for (const Summary& s : summaries)
            measure(s, QLatin1String(label), rep, runs);

    // Filters over the year: the department the stored totals carry, and filters that send a
    // summary back to the records.
    auto yearWith = [&](QString TQryRep::*field, const char* value) {
        TQryRep q = year;
        q.*field = QString::fromLatin1(value);
        return q;
    };
    measure(summaries[0], QStringLiteral("year, department 010201"), yearWith(&TQryRep::bmno, "010201"), 3);
    measure(summaries[7], QStringLiteral("year, department 010201"), yearWith(&TQryRep::bmno, "010201"), 3);
    measure(summaries[0], QStringLiteral("year, one employee"), yearWith(&TQryRep::psno, "0042"), 3);
    measure(summaries[6], QStringLiteral("year, one step"), yearWith(&TQryRep::gxno, "G005"), 3);

    // What keeping the totals adds to a save: a multi-worker record taken out and put back, inside
    // the save's transaction (rolled back here, so the file stays as it is).
    Query shared(QStringLiteral("select max(pid) from jjdata where pstype = '302'"));
    shared.exec();
    shared.next();
    const int pid = shared.value(0).toInt();
    const double upkeepMs = MedianMs("  totals upkeep of one saved record", 21, [&] {
        Transaction tx;
        JjTotals::Withdraw({pid});
        JjTotals::Deposit({pid});
    });
    std::printf("totals upkeep of one multi-worker record save: %.3f ms\n", upkeepMs);
    return 0;
}
