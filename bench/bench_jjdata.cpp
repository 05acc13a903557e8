// Piece-work records at workshop scale: the list over 100,000 records (3,000 employees, 200 steps,
// four months, a tenth of them shared by three workers) and 10,000 saves one after another, each in
// its own transaction as the editors make them.
//   bench_jjdata concurrent [--server "host=… dbname=… user=…"]
// runs only two desks saving 1,000 records each into one month at the same moment, as two
// processes, on a new file and (given a server) on the server, the two side by side.
#include "BenchTimer.h"

#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/Numbers.h"
#include "platform/Transaction.h"
#include "services/Jjdata.h"
#include "store/Schema.h"
#include "store/Session.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Catalogue sizes and record counts for the generated data; pids above kRecords are the ones the
// save benchmark adds and removes again.
constexpr int kDeparts = 20;
constexpr int kPersons = 3000;
constexpr int kSteps = 200;
constexpr int kGoods = 60;
constexpr int kRecords = 100000;
constexpr int kSaves = 10000;
const QDate kFirstDay(2019, 3, 1);
// 31 + 30 + 31 + 30 days, so day offsets 0 to 121 run from 1 March to 30 June 2019.
constexpr int kDays = 122;   // March to June

// Zero-padded codes, for example psno(7) gives "P0007", bmno(7) "07" and gxno(5) "G005"; the same
// index always yields the same code, so records and filters can refer to catalogue rows by number.
QString psno(int i) { return QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')); }
QString bmno(int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); }
QString gxno(int i) { return QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')); }
QString spno(int i) { return QStringLiteral("SP%1").arg(i, 3, 10, QLatin1Char('0')); }

// Writes departments, employees, one step type, the steps and the goods in a single transaction;
// each prepared Query is reused and its bindings are overwritten on every pass.
void seedCatalogue()
{
    const QStringList surnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴"};
    const QStringList given = {"小明", "建国", "秀英", "丽娟", "志强", "海燕", "国平", "桂兰"};
    Transaction tx;
    Query dep(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values (:bmno, :bmname, '', 1)"));
    for (int i = 1; i <= kDeparts; ++i)
        dep.bind(QStringLiteral(":bmno"), bmno(i)).bind(QStringLiteral(":bmname"), QStringLiteral("车间%1").arg(i)).exec();
    // Person i gets surname i % 10 and given name (i / 10) % 8, and department 1 + i % 20, so
    // department "07" holds persons 6, 26, 46 and so on.
    Query per(QStringLiteral("insert into person (psno, psname, bmno, tprice) values (:psno, :psname, :bmno, 12)"));
    for (int i = 1; i <= kPersons; ++i)
        per.bind(QStringLiteral(":psno"), psno(i))
            .bind(QStringLiteral(":psname"), surnames[i % surnames.size()] + given[(i / 10) % given.size()])
            .bind(QStringLiteral(":bmno"), bmno(1 + i % kDeparts))
            .exec();
    Db::Exec(QStringLiteral("insert into jjgxtype (typeno, typename, pno, xlevel) values ('01', '缝制', '', 1)"));
    Query gx(QStringLiteral("insert into jjgx (gxno, gxname, typeno, price, unit) values (:gxno, :gxname, '01', :price, '件')"));
    // Step prices run from 0.05 (i % 40 == 0) to 0.5375 (i % 40 == 39) in steps of 0.0125.
    for (int i = 1; i <= kSteps; ++i)
        gx.bind(QStringLiteral(":gxno"), gxno(i))
            .bind(QStringLiteral(":gxname"), QStringLiteral("缝制工序%1").arg(i))
            .bind(QStringLiteral(":price"), 0.05 + (i % 40) * 0.0125)
            .exec();
    Query sp(QStringLiteral("insert into goods (spno, spname, typeno) values (:spno, :spname, '01')"));
    for (int i = 1; i <= kGoods; ++i)
        sp.bind(QStringLiteral(":spno"), spno(i)).bind(QStringLiteral(":spname"), QStringLiteral("衬衫款%1").arg(i)).exec();
    tx.commit();
}

// Records as the editors would have saved them, numbered the same way, written in one go.
void seedRecords()
{
    // Generates every record with its own random values, all inside one transaction, so the
    // seeding cost is not one commit per record.
    auto* rng = QRandomGenerator::global();
    const QStringList jjtypes = {kJjtypeOrder, kJjtypeProduct, kJjtypeStep, kJjtypeTime};
    const QStringList prefixes = {"JD", "JS", "JG", "JT"};
    std::map<std::pair<int, int>, int> nextXid;   // (mode, month) -> sequence
    Transaction tx;
    Query rec(QStringLiteral(
        "insert into jjdata (pid, xid, jjtype, pstype, djno, operno, djdate, orderno, psno, bmno, spno, gxno, price, sl, je,"
        " dj_djno, dj_xno, mm, check_state, check_operno, check_time)"
        " values (:pid, :xid, :jjtype, :pstype, :djno, '001', :djdate, :orderno, :psno, :bmno, :spno, :gxno, :price, :sl, :je,"
        " '', '', '', :check_state, :check_operno, :check_time)"));
    Query share(QStringLiteral("insert into jjdata_ps (pid, psno, bmno, xs, je) values (:pid, :psno, :bmno, :xs, :je)"));
    for (int pid = 1; pid <= kRecords; ++pid) {
        // Dates spread evenly by pid: pid 1 gives offset 0 (1 March) and pid 100,000 gives 99,999
        // * 122 / 100,000 = 121 (30 June), about 820 records a day.
        const QDate day = kFirstDay.addDays((pid - 1) * kDays / kRecords);
        // Every twentieth pid is mode 3, the time kind; bounded(3) yields only 0 to 2, so no other
        // pid gets mode 3.
        const int mode = pid % 20 == 0 ? 3 : int(rng->bounded(3));
        // Each (mode, month) pair keeps its own counter from 1, so xid restarts every month for
        // each kind.
        const int xid = ++nextXid[{mode, day.month()}];
        // Multiples of 20 are already time records, so only pids with pid % 20 == 10 end up
        // shared, 5,000 in all.
        const bool shared = mode != 3 && pid % 10 == 0;
        const int person = 1 + int(rng->bounded(kPersons));
        // Price is 0.05 plus 0 to 39 steps of 0.0125, and sl runs from 10 to 199; for example
        // price 0.1 and sl 50 give je 5.00.
        const double price = 0.05 + rng->bounded(40) * 0.0125;
        const double sl = 10 + rng->bounded(190);
        const double je = RoundDecimals(price * sl, 2);
        // Every record before June counts as reviewed and about half of June's do; the unreviewed
        // ones keep null check fields.
        const bool reviewed = day.month() < 6 || rng->bounded(2) == 0;
        rec.bind(QStringLiteral(":pid"), pid)
            .bind(QStringLiteral(":xid"), xid)
            .bind(QStringLiteral(":jjtype"), jjtypes[mode])
            .bind(QStringLiteral(":pstype"), shared ? kPstypeShared : kPstypeSingle)
            .bind(QStringLiteral(":djno"), prefixes[mode] + day.toString(QStringLiteral("yyyyMMdd")) + ZeroPadInt(xid, 4))
            .bind(QStringLiteral(":djdate"), DayStartText(day))
            .bind(QStringLiteral(":orderno"), QStringLiteral("PO-%1").arg(1 + pid % 500))
            .bind(QStringLiteral(":psno"), shared ? QString() : psno(person))
            .bind(QStringLiteral(":bmno"), shared ? QString() : bmno(1 + person % kDeparts))
            .bind(QStringLiteral(":spno"), mode == 2 ? QString() : spno(1 + pid % kGoods))
            .bind(QStringLiteral(":gxno"), gxno(1 + int(rng->bounded(kSteps))))
            .bind(QStringLiteral(":price"), price)
            .bind(QStringLiteral(":sl"), sl)
            .bind(QStringLiteral(":je"), je)
            .bind(QStringLiteral(":check_state"), reviewed ? QVariant(1) : QVariant())
            .bind(QStringLiteral(":check_operno"), reviewed ? QVariant(QStringLiteral("001")) : QVariant())
            .bind(QStringLiteral(":check_time"), reviewed ? QVariant(DayEndText(day)) : QVariant())
            .exec();
        // A shared record leaves psno and bmno empty on the record itself and lists its workers in
        // jjdata_ps instead.
        if (!shared)
            continue;
        for (int k = 0; k < 3; ++k) {
            // The three workers are person, person + 7 and person + 14, wrapped around the staff:
            // person 2999 with k = 2 gives (2999 + 14) % 3000 = 13, so worker 14.
            const int worker = 1 + (person + k * 7) % kPersons;
            share.bind(QStringLiteral(":pid"), pid)
                .bind(QStringLiteral(":psno"), psno(worker))
                .bind(QStringLiteral(":bmno"), bmno(1 + worker % kDeparts))
                .bind(QStringLiteral(":xs"), k == 0 ? 0.4 : 0.3)
                .bind(QStringLiteral(":je"), RoundDecimals(je * (k == 0 ? 0.4 : 0.3), 2))
                .exec();
        }
    }
    tx.commit();
}

// Single-worker records from the first to the last day of the month; for month 6, 1 July minus one
// day gives 30 June.
TQryRep monthFilter(int month)
{
    TQryRep q;
    q.pstype = kPstypeSingle;
    q.djdate = DateText(QDate(2019, month, 1));
    q.djdate2 = DateText(QDate(2019, month, 1).addMonths(1).addDays(-1));
    return q;
}

// Holds the last row count so the timed call has an observed result and the count can be printed
// after timing.
int listRows = 0;

void list(const TQryRep& q) { listRows = GetJjdataList(q).rowCount(); }

void benchList(const char* label, const TQryRep& q)
{
    // The timing itself is left to MedianMs, given the label, a count of 7 and the call.
    list(q);   // warm the page cache once, as a list opened a second time would be
    MedianMs(label, 7, [&] { list(q); });
    std::printf("%-48s        %9d rows\n", "", listRows);
}


// Each run times 10,000 separate SaveJjdata calls; totals are kept in ms, single calls in
// microseconds.
void benchSaves(const char* label)
{
    constexpr int kRuns = 3;
    std::vector<double> totals;
    std::vector<double> perSave;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer all;
        all.start();
        for (int i = 0; i < kSaves; ++i) {
            TJjdata r;
            r.jjtype = i % 3 == 0 ? kJjtypeProduct : kJjtypeStep;
            r.pstype = kPstypeSingle;
            // Dates cycle through 1 to 30 June, and sl through 10 to 59; at i = 7 that gives sl 17
            // and je 0.25 * 17 = 4.25.
            r.djdate = DateText(QDate(2019, 6, 1 + i % 30));
            r.psno = psno(1 + i % kPersons);
            r.bmno = bmno(1 + i % kDeparts);
            r.gxno = gxno(1 + i % kSteps);
            if (r.jjtype == kJjtypeProduct)
                r.spno = spno(1 + i % kGoods);
            r.price = 0.25;
            r.sl = 10 + i % 50;
            r.je = RoundDecimals(r.price * r.sl, 2);
            QElapsedTimer one;
            one.start();
            SaveJjdata(kSaveAdd, r);
            perSave.push_back(double(one.nsecsElapsed()) / 1e3);
        }
        totals.push_back(double(all.nsecsElapsed()) / 1e6);
        // Removes what the run added, records above the seeded pids and every xlogs row, so the
        // next run starts from the seeded data.
        Db::Exec(QStringLiteral("delete from jjdata where pid > %1").arg(kRecords));
        Db::Exec(QStringLiteral("delete from xlogs"));
    }
    std::sort(totals.begin(), totals.end());
    std::sort(perSave.begin(), perSave.end());
    // With three runs the median is totals[1]; the single-call 99th percentile is element 29,700
    // of the 30,000 sorted times, divided by 1000 to print ms.
    std::printf("%-48s median %9.1f ms over %d runs\n", label, totals[totals.size() / 2], kRuns);
    std::printf("%-48s median %9.2f ms, 99th percentile %.2f ms\n", "  one call", perSave[perSave.size() / 2] / 1000,
                perSave[perSave.size() * 99 / 100] / 1000);
}

// ---- two desks at once

constexpr int kDeskSaves = 1000;

// One desk: its saves, each in its own transaction as the editor makes them.
int runDesk(int desk, const QString& where, const QString& schema)
{
    try {
        // A connection string starting with "host=" means the server, opened in the given schema;
        // anything else is taken as a database file path.
        if (where.startsWith(QLatin1String("host="))) {
            Db::ServerSettings server = Db::ServerSettings::FromConnInfo(where);
            server.schema = schema;
            Db::OpenServer(server);
        } else {
            Db::Open(where);
        }
        Db::ApplySessionSettings();
        CurrentOperNo = QStringLiteral("001");
        CurrentOperName = QStringLiteral("系统管理员");
        for (int i = 0; i < kDeskSaves; ++i) {
            TJjdata r;
            r.jjtype = i % 2 ? kJjtypeTime : kJjtypeStep;
            r.pstype = kPstypeSingle;
            r.djdate = DateText(QDate(2019, 6, 1 + i % 28));
            // Desk 1 uses persons P0100 to P0149 and desk 2 P0200 to P0249, so the desks never
            // save for the same employee.
            r.psno = psno(desk * 100 + i % 50);
            r.gxno = gxno(1 + i % kSteps);
            // Time records cost 12 per unit; step records take the catalogue price of their step,
            // for example i = 0 uses G001 at 0.05 + 1 * 0.0125 = 0.0625.
            r.price = r.jjtype == kJjtypeTime ? 12 : 0.05 + ((1 + i % kSteps) % 40) * 0.0125;
            r.sl = 1 + i % 9;
            r.je = RoundDecimals(r.price * r.sl, 2);
            SaveJjdata(kSaveAdd, r);
        }
        Db::Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "desk %d: %s\n", desk, e.what());
        return 1;
    }
    return 0;
}

// Both desks started together; the time until the last one is done.
double twoDesks(const QString& where, const QString& schema)
{
    QElapsedTimer clock;
    clock.start();
    // Each desk is this same program started again with "--desk", its number, the connection and
    // the schema, which is the five-argument form main tests for; the measured time includes
    // starting the processes.
    std::vector<std::unique_ptr<QProcess>> desks;
    for (int desk = 1; desk <= 2; ++desk) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--desk"), QString::number(desk), where, schema});
        desks.push_back(std::move(p));
    }
    bool ok = true;
    for (auto& p : desks)
        ok = p->waitForFinished(-1) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && ok;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    Query q(QStringLiteral("select count(*), count(distinct djno) from jjdata"));
    q.exec();
    q.next();
    // The database starts the run with no records, so 2,000 rows and 2,000 distinct djno values
    // mean both desks saved everything and no number was issued twice; anything else ends the
    // program.
    if (!ok || q.value(0).toInt() != 2 * kDeskSaves || q.value(1).toInt() != 2 * kDeskSaves) {
        std::printf("two desks: a desk failed or numbers were drawn twice (%d records, %d numbers)\n",
                    q.value(0).toInt(), q.value(1).toInt());
        std::exit(1);
    }
    return ms;
}

// Takes the settings by value and clears the schema, so create and drop schema run outside the
// schema being made or removed; it closes the connection afterwards, so the caller opens its own.
void adminExec(Db::ServerSettings server, const QString& sql)
{
    server.schema.clear();
    Db::OpenServer(server);
    Db::ApplySessionSettings();
    Db::Exec(sql);
    Db::Close();
}

// Each engine gets a new database with the catalogue, then the two desks, three times.
void benchTwoDesks(const QString& serverInfo)
{
    constexpr int kRuns = 3;
    std::vector<double> file;
    std::vector<double> server;
    for (int run = 0; run < kRuns; ++run) {
        {
            // The temporary directory, and the file in it, is deleted when this block ends, after
            // the connection is closed.
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("data/tqsl.db"));
            Schema::CreateDatabaseFile(path);
            // seedCatalogue runs straight after CreateDatabaseFile, on the connection it leaves
            // open.
            seedCatalogue();
            Db::Close();
            Db::Open(path);
            Db::ApplySessionSettings();
            file.push_back(twoDesks(path, QString()));
            Db::Close();
        }
        if (serverInfo.isEmpty())
            continue;
        Db::ServerSettings settings = Db::ServerSettings::FromConnInfo(serverInfo);
        // The process id in the schema name keeps runs from different processes apart; the schema
        // is dropped with cascade at the end of each run.
        settings.schema = QStringLiteral("tqsl_desks_%1").arg(QCoreApplication::applicationPid());
        adminExec(settings, QStringLiteral("create schema \"%1\"").arg(settings.schema));
        Db::OpenServer(settings);
        Db::ApplySessionSettings();
        Schema::CreateAll();
        seedCatalogue();
        server.push_back(twoDesks(serverInfo, settings.schema));
        Db::Close();
        adminExec(settings, QStringLiteral("drop schema \"%1\" cascade").arg(settings.schema));
    }
    std::sort(file.begin(), file.end());
    std::sort(server.begin(), server.end());
    std::printf("%-48s %12s %12s\n", "two desks, 1,000 saves each, at once", "file", "server");
    if (server.empty())
        std::printf("%-48s %9.1f ms %12s\n", "  median of 3 runs", file[kRuns / 2], "-");
    else
        std::printf("%-48s %9.1f ms %9.1f ms   server %.2f x file\n", "  median of 3 runs", file[kRuns / 2],
                    server[kRuns / 2], server[kRuns / 2] / file[kRuns / 2]);
}

QString serverOption(int argc, char** argv)
{
    // Stopping at i + 1 < argc means "--server" given last with no value is ignored, and the
    // server column stays empty.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--server") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The desk check comes first because benchTwoDesks starts this program again with "--desk"
    // arguments.
    if (argc == 5 && std::strcmp(argv[1], "--desk") == 0)
        return runDesk(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc > 1 && std::strcmp(argv[1], "concurrent") == 0) {
        benchTwoDesks(serverOption(argc, argv));
        return 0;
    }
    QTemporaryDir dir;
    Schema::CreateDatabaseFile(dir.filePath(QStringLiteral("data/tqsl.db")));
    CurrentOperNo = QStringLiteral("001");
    CurrentOperName = QStringLiteral("系统管理员");

    QElapsedTimer seeding;
    seeding.start();
    seedCatalogue();
    seedRecords();
    std::printf("generated %d records (%d employees, %d steps) in %.1f s\n", kRecords, kPersons, kSteps,
                double(seeding.elapsed()) / 1000);

    benchList("GetJjdataList one month, single-worker", monthFilter(5));
    // The filter covers 1 March to 30 June, all four months of generated data.
    TQryRep all = monthFilter(3);
    all.djdate2 = QStringLiteral("2019-06-30");
    benchList("GetJjdataList four months (all single-worker)", all);
    TQryRep shared = all;
    shared.pstype = kPstypeShared;
    benchList("GetJjdataList four months, multi-worker", shared);
    TQryRep day = monthFilter(5);
    // Using the same day as both bounds limits the list to that one day.
    day.djdate = day.djdate2 = QStringLiteral("2019-05-20");
    benchList("GetJjdataList one day", day);
    TQryRep worker = all;
    worker.psno = psno(1234);
    benchList("GetJjdataList one worker, four months", worker);
    TQryRep unreviewed = monthFilter(6);
    unreviewed.check_state = 0;
    benchList("GetJjdataList June, unreviewed", unreviewed);
    TQryRep text = monthFilter(5);
    text.orderno = QStringLiteral("PO-12");
    benchList("GetJjdataList one month, order number text", text);
    TQryRep dept = monthFilter(5);
    // Department "07" holds every person whose number leaves remainder 6 when divided by 20.
    dept.bmno = bmno(7);
    benchList("GetJjdataList one month, one department", dept);

    // Saves as the editors make them: one record per call, each its own transaction, into June,
    // which already holds some 24,000 records. Each run starts from the same data.
    benchSaves("SaveJjdata x 10,000 into a full month");
    // Numbering takes the month's largest xid of the kind; an index that covers it spares the
    // table lookups.
    Db::Exec(QStringLiteral("create index bench_jjdata_xid on jjdata (jjtype, djdate, xid)"));
    // The index is built on the seeded data before the second run; both runs delete their own
    // saves, so they start from the same records.
    benchSaves("  the same with index (jjtype, djdate, xid)");
    return 0;
}
