// The summaries' stored totals: after a long mix of saves, changes, deletes, moved shares and
// reviews through the services, after the upgrade of a file of the version before, and after a
// write that went past them, every summary gives what sums taken here straight from the records
// give, and the stored rows are what counting them again from the records makes.
#include "SqlHelpers.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/Numbers.h"
#include "services/Backup.h"
#include "services/Gzjj.h"
#include "services/InitData.h"
#include "services/JjShares.h"
#include "services/JjSummary.h"
#include "JjSumFixture.h"
#include "services/Jjdata.h"
#include "store/JjTotals.h"
#include "store/Schema.h"
#include "store/Session.h"

#include <QRegularExpression>
#include <QtTest>

#include <map>
#include <random>

namespace {

// P9 and D9 are not in the catalogue: deleted since, their records still count.
void seedCatalogue()
{
    // D1 and D2 are the only named departments, so the D9 filter in queries() can match only the
    // 15.00 share that seedOddRecords gives worker P9 on record 9004.
    sql(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('D1', '裁剪', '', 1), ('D2', '缝制', '', 1)"));
    // Each worker has one catalogue department, but the mixed run also writes P1 under D2, and
    // expectedRows groups by the department on the record or share, so P1 can have two employee
    // rows.
    sql(QStringLiteral("insert into person (psno, psname, bmno) values ('P1', '甲', 'D1'), ('P2', '乙', 'D1'),"
                       " ('P3', '丙', 'D2'), ('P4', '丁', 'D2')"));
    sql(QStringLiteral("insert into goods (spno, spname) values ('S1', '衬衫'), ('S2', '裤子')"));
    sql(QStringLiteral("insert into jjgx (gxno, gxname) values ('G1', '上领'), ('G2', '锁边'), ('G3', '整烫')"));
}

// ---- sums taken here from the records, by the summaries' rules written out once more

struct Record {
    // QVariant rather than QString, so a NULL code stays apart from empty text in passes, named
    // and keyOf.
    QVariant djdate, orderno, psno, bmno, spno, gxno, pstype;
    double sl = 0;
    double je = 0;
    // Links each share from storedShares back to its record through byPid in expectedRows.
    int pid = 0;
};

// Only what the department and employee sums need from a jjdata_ps row; every share is added with
// quantity 0.
struct Share {
    int pid = 0;
    QVariant psno, bmno;
    double je = 0;
};

// Reads every record in no order, with no range or filter; expectedRows applies those itself.
std::vector<Record> storedRecords()
{
    std::vector<Record> out;
    Query q(QStringLiteral("select pid, djdate, orderno, psno, bmno, spno, gxno, pstype, sl, je from jjdata"));
    q.exec();
    // The select puts pid first while Record holds it last, so the values are handed over in the
    // struct's field order, not the column order.
    while (q.next())
        out.push_back({q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6), q.value(7),
                       q.value(8).toDouble(), q.value(9).toDouble(), q.value(0).toInt()});
    return out;
}

// Reads every share, including one whose pid has no record (9999) and one on a single-worker
// record (9001); expectedRows is what drops them.
std::vector<Share> storedShares()
{
    std::vector<Share> out;
    Query q(QStringLiteral("select pid, psno, bmno, je from jjdata_ps"));
    q.exec();
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1), q.value(2), q.value(3).toDouble()});
    return out;
}

// A filter given matches only that code; NULL matches no filter.
bool passes(const QVariant& value, const QString& filter)
{
    // Exact, case-sensitive equality. The order numbers filtered on here (O'1, 5%, A1) are never
    // part of another order number these tests write, so equality picks the same records as a
    // match on contained text would.
    return filter.isEmpty() || (!value.isNull() && value.toString() == filter);
}

// A code counts as given only when it is neither NULL nor empty; the by-step and by-product
// groupings skip records without one, while the order grouping keeps them.
bool named(const QVariant& value) { return !value.isNull() && !value.toString().isEmpty(); }

// NULL and empty text are separate groups, shown alike.
QString keyOf(const QVariant& value) { return value.isNull() ? QStringLiteral("\x01") : value.toString(); }
// keyOf marks NULL with \x01 and the leftover row uses \x02, so a NULL order, an empty order and
// the leftover are three map keys. All three print as an empty cell, as the service's NULL cells
// do through toString.
QString shown(QString key) { return key.remove(QLatin1Char('\x01')).remove(QLatin1Char('\x02')); }

// The department and employee kinds add single-worker records and the shares of multi-worker
// records per code, plus one row for what those parts leave of the records' total; the other kinds
// add each passing record under its own codes. Rows come out sorted as "codes|sl|je", in the shape
// serviceRows builds.
QStringList expectedRows(JjSumKind kind, const TQryRep& qry)
{
    // The range is half open, from the start of the first day to the start of the day after the
    // last, and is compared as text. A stamp with a time on the last day, such as 9003's 17:45,
    // still falls inside; an end before the start leaves nothing.
    const QString from = DayStartText(QDate::fromString(qry.djdate, Qt::ISODate));
    const QString to = DayStartText(QDate::fromString(qry.djdate2, Qt::ISODate).addDays(1));
    // A NULL stamp is never in range, so 9006 counts in no summary.
    auto inRange = [&](const QVariant& d) { return !d.isNull() && d.toString() >= from && d.toString() < to; };
    // The step filter is ignored by order and by product; the department and employee kinds apply
    // it through common whatever this flag says.
    const bool step = kind != JjSumKind::Order && kind != JjSumKind::Goods;
    // The key is the list of group codes and the value the summed quantity and amount; sums stay
    // unrounded until they are printed.
    std::map<QStringList, std::pair<double, double>> sums;
    auto add = [&](const QStringList& key, double sl, double je) {
        sums[key].first += sl;
        sums[key].second += je;
    };
    const std::vector<Record> records = storedRecords();
    // A record counts under its own codes only if it is single-worker; a multi-worker record
    // counts only through its shares.
    if (kind == JjSumKind::Depart || kind == JjSumKind::Person) {
        const bool person = kind == JjSumKind::Person;
        // Pointers into records, which lives to the end of the function.
        std::map<int, const Record*> byPid;
        for (const Record& r : records)
            byPid[r.pid] = &r;
        // Filters that belong to the record itself. Department and employee filters are left to
        // part, because a share carries its own codes, which can differ from the record's.
        auto common = [&](const Record& r) {
            return inRange(r.djdate) && passes(r.orderno, qry.orderno) && passes(r.spno, qry.spno)
                   && passes(r.gxno, qry.gxno);
        };
        // By department the employee filter is not applied; by employee both filters test the
        // part's own codes. Every part adds quantity 0, which is why these kinds' sl column reads
        // zero.
        auto part = [&](const QVariant& bmno, const QVariant& psno, double je) {
            if (!passes(bmno, qry.bmno) || (person && !passes(psno, qry.psno)))
                return;
            add(person ? QStringList{keyOf(bmno), keyOf(psno)} : QStringList{keyOf(bmno)}, 0, je);
        };
        // A record of any other worker mode, such as 9005's '303', adds no part here and shows up
        // only in the leftover row.
        for (const Record& r : records)
            if (r.pstype.toString() == kPstypeSingle && common(r))
                part(r.bmno, r.psno, r.je);
        // A share counts only when its record exists, is multi-worker and passes common: 9999 has
        // no record and 9001 is single-worker, so both of those shares drop out.
        for (const Share& s : storedShares()) {
            const auto owner = byPid.find(s.pid);
            if (owner != byPid.end() && owner->second->pstype.toString() == kPstypeShared && common(*owner->second))
                part(s.bmno, s.psno, s.je);
        }
        // Unfiltered by department (and by employee), what the parts leave of the records' total is a
        // row of its own, under no codes.
        if (qry.bmno.isEmpty() && (!person || qry.psno.isEmpty())) {
            // Leftover is the total of every record passing common, whatever its mode, minus every
            // part added so far. In the seeded state, 9004's shares of 25 and 15 use up its 40.00,
            // while 9005's 5.50 has no parts, so a March query by department gets a 5.50 row under
            // no codes.
            double left = 0;
            for (const Record& r : records)
                if (common(r))
                    left += r.je;
            for (const auto& [key, total] : sums)
                left -= total.second;
            // Rounding to the cent before the test keeps float noise from the subtraction from
            // adding a row; any non-zero cent amount, of either sign, does add one.
            if (RoundDecimals(left, 2) != 0)
                add(person ? QStringList{QStringLiteral("\x02"), QStringLiteral("\x02")} : QStringList{QStringLiteral("\x02")},
                    0, RoundDecimals(left, 2));
        }
    } else {
        // Every filter, department and employee included, is tested on the record's own codes, so
        // a multi-worker record counts under those filters only if its own codes match.
        for (const Record& r : records) {
            if (!inRange(r.djdate) || !passes(r.orderno, qry.orderno) || !passes(r.spno, qry.spno)
                || (step && !passes(r.gxno, qry.gxno)) || !passes(r.bmno, qry.bmno) || !passes(r.psno, qry.psno))
                continue;
            switch (kind) {
            // The first ten characters of the stamp, so '2024-03-15 17:45:00' and '2024-03-15
            // 00:00:00' fall on one day.
            case JjSumKind::Date: add({r.djdate.toString().left(10)}, r.sl, r.je); break;
            // No code is required: records without an order number form a NULL group and an empty
            // group, two rows that both begin with an empty cell.
            case JjSumKind::Order: add({keyOf(r.orderno)}, r.sl, r.je); break;
            case JjSumKind::OrderGx:
                // A record needs a step to count here, though its order number may be empty.
                if (named(r.gxno))
                    add({keyOf(r.orderno), keyOf(r.gxno)}, r.sl, r.je);
                break;
            case JjSumKind::Goods:
                if (named(r.spno))
                    add({keyOf(r.spno)}, r.sl, r.je);
                break;
            case JjSumKind::GoodsGx:
                if (named(r.spno) && named(r.gxno))
                    add({keyOf(r.spno), keyOf(r.gxno)}, r.sl, r.je);
                break;
            case JjSumKind::Gx:
                if (named(r.gxno))
                    add({keyOf(r.gxno)}, r.sl, r.je);
                break;
            // Department and employee never reach the switch.
            default: break;
            }
        }
    }
    QStringList rows;
    for (const auto& [key, total] : sums) {
        QStringList cells;
        for (const QString& k : key)
            cells << shown(k);
        // The same formats as serviceRows, so the rows compare as text.
        cells << QString::number(RoundDecimals(total.first, 4), 'f', 4)
              << QString::number(RoundDecimals(total.second, 2), 'f', 2);
        rows << cells.join(QLatin1Char('|'));
    }
    // The map follows the raw keys with their markers, not the printed text, so the rows are
    // sorted again, just as serviceRows sorts the service's rows.
    rows.sort();
    return rows;
}

// These are the service columns that serviceRows turns into key cells, in the order expectedRows
// builds its keys. Name columns are left out, so a deleted code compares without its missing name.
QStringList keyColumns(JjSumKind kind)
{
    switch (kind) {
    case JjSumKind::Date: return {"djdate"};
    case JjSumKind::Order: return {"orderno"};
    case JjSumKind::OrderGx: return {"orderno", "gxno"};
    case JjSumKind::Goods: return {"spno"};
    case JjSumKind::GoodsGx: return {"spno", "gxno"};
    case JjSumKind::Gx: return {"gxno"};
    case JjSumKind::Depart: return {"bmno"};
    case JjSumKind::Person: return {"bmno", "psno"};
    }
    // Reached only for a value outside the eight kinds.
    return {};
}

QStringList serviceRows(JjSumKind kind, const TQryRep& qry)
{
    const ResultSet rs = jjsum::run(kind, qry);
    QStringList rows;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList cells;
        // A NULL cell prints as empty text, which lines the service's NULL groups up with shown.
        for (const QString& column : keyColumns(kind))
            cells << rs.value(r, column).toString();
        cells << QString::number(rs.value(r, QStringLiteral("sl")).toDouble(), 'f', 4)
              << QString::number(rs.value(r, QStringLiteral("je")).toDouble(), 'f', 2);
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

// The eight kinds checkAll runs every query through.
constexpr JjSumKind kKinds[] = {JjSumKind::Date,    JjSumKind::Order, JjSumKind::OrderGx, JjSumKind::Goods,
                                JjSumKind::GoodsGx, JjSumKind::Gx,    JjSumKind::Depart,  JjSumKind::Person};

// Ranges over the month ends the records cross, and every filter alone and in pairs: those the
// stored totals answer and those that send a summary to the records.
std::vector<TQryRep> queries()
{
    std::vector<TQryRep> out;
    // The three-month range covers every date the random runs draw, across both month ends; the
    // one day is the odd records' 2024-03-15; May holds no record, so every summary must come back
    // empty.
    const std::pair<const char*, const char*> ranges[] = {
        {"2024-02-01", "2024-04-30"}, {"2024-03-01", "2024-03-31"}, {"2024-03-15", "2024-03-15"}, {"2024-05-01", "2024-05-31"}};
    using F = QString TQryRep::*;
    // In the seeded data, D9 belongs only to P9's share of 9004: by department and by employee
    // that gives a 15.00 row, and the record-based kinds give none, since no record carries D9.
    const std::vector<std::vector<std::pair<F, const char*>>> filters = {
        {},
        {{&TQryRep::orderno, "O'1"}},
        {{&TQryRep::orderno, "5%"}},
        {{&TQryRep::spno, "S2"}},
        {{&TQryRep::gxno, "G3"}},
        {{&TQryRep::bmno, "D2"}},
        {{&TQryRep::bmno, "D9"}},
        {{&TQryRep::psno, "P3"}},
        {{&TQryRep::bmno, "D1"}, {&TQryRep::psno, "P2"}},
        {{&TQryRep::orderno, "A1"}, {&TQryRep::gxno, "G1"}, {&TQryRep::bmno, "D1"}},
    };
    for (const auto& [from, to] : ranges) {
        for (const auto& set : filters) {
            // Only the range and the set's fields are written on a fresh TQryRep.
            TQryRep q;
            q.djdate = QString::fromLatin1(from);
            q.djdate2 = QString::fromLatin1(to);
            for (const auto& [field, value] : set)
                q.*field = QString::fromUtf8(value);
            out.push_back(q);
        }
    }
    return out;
}

// Names the kind by number and every filter, for the failure message.
QString describe(JjSumKind kind, const TQryRep& q)
{
    return QStringLiteral("kind %1, %2..%3, order '%4' product '%5' step '%6' dept '%7' employee '%8'")
        .arg(int(kind))
        .arg(q.djdate, q.djdate2, q.orderno, q.spno, q.gxno, q.bmno, q.psno);
}

// Every stored row, sums to 6 places: what the upkeep has made.
QStringList storedTotals()
{
    // Both tables go into one list. jjsum_ps_day has no order or product columns, so two empty
    // texts fill those places, and its sje is read where jjsum_day gives sl.
    QStringList rows;
    for (const char* statement :
         {"select djdate, orderno, spno, gxno, bmno, sl, je, cnt from jjsum_day",
          "select djdate, '', '', bmno, psno, sje, je, cnt from jjsum_ps_day"}) {
        Query q(QString::fromLatin1(statement));
        q.exec();
        while (q.next()) {
            QStringList cells;
            // The five code columns print NULL as <null>, so a NULL code and an empty one stay
            // apart when the upkeep is compared with a rebuild.
            for (int c = 0; c < 5; ++c)
                cells << (q.value(c).isNull() ? QStringLiteral("<null>") : q.value(c).toString());
            // Sums are compared to six places, so float drift between adding step by step and
            // summing afresh does not fail; counts compare exactly.
            cells << QString::number(RoundDecimals(q.value(5).toDouble(), 6)) << QString::number(RoundDecimals(q.value(6).toDouble(), 6))
                  << q.value(7).toString();
            rows << cells.join(QLatin1Char('|'));
        }
    }
    rows.sort();
    return rows;
}

// dump gives rows in whatever order the engine returns; sorting makes two lists comparable.
QStringList sortedRows(const QString& statement)
{
    QStringList rows = dump(statement);
    rows.sort();
    return rows;
}

// The lists' counts per stamp and worker mode against counting the records.
void checkDayCounts(const char* when)
{
    // Grouped by the full stamp, not the day, so the 17:45 stamp, the NULL stamp and mode '303'
    // each have a row of their own.
    const QStringList stored = sortedRows(QStringLiteral("select djdate, pstype, cnt from jjcount_day"));
    const QStringList counted = sortedRows(QStringLiteral("select djdate, pstype, count(*) from jjdata group by djdate, pstype"));
    if (stored != counted)
        QFAIL(qPrintable(QStringLiteral("%1: day counts\n got: %2\nwant: %3")
                             .arg(QLatin1String(when), stored.join(QStringLiteral("; ")), counted.join(QStringLiteral("; ")))));
}

// Every summary against the records, and the stored rows against counting them again.
void checkAll(const char* when)
{
    // The day counts first, then the summaries, then the stored totals against a recount.
    checkDayCounts(when);
    // Forty queries times eight kinds makes 320 comparisons; each failure names the kind, the
    // filters and both lists of rows.
    for (const TQryRep& q : queries())
        for (const JjSumKind kind : kKinds) {
            const QStringList got = serviceRows(kind, q);
            const QStringList want = expectedRows(kind, q);
            if (got != want)
                QFAIL(qPrintable(QStringLiteral("%1: %2\n got: %3\nwant: %4")
                                     .arg(QLatin1String(when), describe(kind, q), got.join(QStringLiteral("; ")),
                                          want.join(QStringLiteral("; ")))));
        }
    // A group whose records have all gone must leave no row behind, not a row with a count of
    // zero.
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjsum_day where cnt <= 0")), 0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjsum_ps_day where cnt <= 0")), 0);
    // Rebuild recounts from the records, so equal rows before and after show that the step-by-step
    // upkeep kept up. The rebuilt tables stay, so later steps start from a recount.
    const QStringList kept = storedTotals();
    JjTotals::Rebuild();
    QCOMPARE(kept, storedTotals());
}

// Records written past the services: NULL codes beside empty ones, a stamp with a time, a share
// of a single-worker record and one without a record (neither counts), an unknown worker mode.
void seedOddRecords()
{
    // 9001 has a NULL order beside 9002's empty one on the same day; 9003 has no worker,
    // department or product and a 17:45 stamp; 9004 is multi-worker with empty codes of its own;
    // 9005 has mode '303'; 9006 has no date. None of them has a price.
    sql(QStringLiteral(
        "insert into jjdata (pid, jjtype, pstype, djdate, orderno, psno, bmno, spno, gxno, sl, je, operno) values"
        " (9001, '203', '301', '2024-03-15 00:00:00', null, 'P1', 'D1', 'S1', 'G1', 2, 1.10, '001'),"
        " (9002, '203', '301', '2024-03-15 00:00:00', '', 'P1', 'D1', 'S1', 'G1', 3, 2.20, '001'),"
        " (9003, '203', '301', '2024-03-15 17:45:00', '', null, null, null, 'G2', 4, 3.30, '001'),"
        " (9004, '203', '302', '2024-03-31 00:00:00', 'A1', '', '', 'S2', 'G3', 5, 40.00, '001'),"
        " (9005, '203', '303', '2024-03-16 00:00:00', 'A1', 'P2', 'D1', 'S2', 'G3', 6, 5.50, '001'),"
        " (9006, '203', '301', null, 'A1', 'P2', 'D1', 'S2', 'G3', 7, 6.60, '001')"));
    // 9004's shares of 25 and 15 make up its 40.00 exactly.
    sql(QStringLiteral("insert into jjdata_ps (pid, psno, bmno, je) values (9004, 'P3', 'D2', 25), (9004, 'P9', 'D9', 15),"
                       " (9001, 'P2', 'D1', 1.10), (9999, 'P3', 'D2', 8.88)"));
}

} // namespace

// Every slot starts from init's database, which holds only the catalogue until the test writes
// records.
class TestJjTotals : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void mixedWorkKeepsTotals();
    void upgradeCountsOldFile();
    void upgradeCountsTheListsRecords();
    void writesPastTheTotalsAreCountedAgain();
    void restoreCountsTheArchivesRecords();
    void monthWageTotalsFollowTheRecords();
    void upgradeKeepsTimeWageApart();

private:
    // Created in init and released in cleanup; restoreCountsTheArchivesRecords puts its backup
    // folder under this database's directory.
    std::unique_ptr<TestDb> db_;
};

void TestJjTotals::init()
{
    // The catalogue goes in right after the database is made, before any test writes a record.
    db_ = std::make_unique<TestDb>();
    seedCatalogue();
}

void TestJjTotals::cleanup() { db_.reset(); }

// Seeded random work through the save, share, delete and review services alone. After every step
// each record the run wrote holds round(price × quantity, 2), no record's shares exceed it, and
// the summary by employee (with what is undistributed) adds up to the summary by date over a
// random range; every so often each summary is checked against the records.
namespace {

// The change counter an editor would have loaded with the record.
int loadedVersion(int pid)
{
    // coalesce makes a record without a counter read as 0, and a pid with no record also gives 0.
    Query q(QStringLiteral("select coalesce(xver, 0) from jjdata where pid = :pid"));
    q.bind(QStringLiteral(":pid"), pid).exec();
    return q.next() ? q.value(0).toInt() : 0;
}

// One worker's share basis as jjdata_ps holds it, with NULL read as 0; xs and xje go to
// ShareAmounts.
struct Worker {
    QString psno;
    QString bmno;
    double xs = 0;
    double xje = 0;
};

// Ordered by worker code, so front() is the lowest code, which the move and duplicate steps pick.
std::vector<Worker> workersOf(int pid)
{
    std::vector<Worker> out;
    Query q(QStringLiteral("select psno, bmno, coalesce(xs, 0), coalesce(xje, 0) from jjdata_ps where pid = :pid"
                           " order by psno"));
    q.bind(QStringLiteral(":pid"), pid).exec();
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble()});
    return out;
}

// Each worker's amount by the share rule, as an editor computes it before saving.
std::map<QString, double> ruled(double amount, double quantity, const std::vector<Worker>& workers)
{
    // Each basis carries the worker's xs, xje, an empty QVariant and the code, in the workers'
    // order.
    std::vector<ShareBasis> basis;
    for (const Worker& w : workers)
        basis.push_back({w.xs, w.xje, QVariant(), w.psno});
    // One amount per basis, in the same order, read back by index. Two workers with one code would
    // overwrite each other in the map, and someWorkers never adds a code twice.
    const std::vector<QVariant> je = ShareAmounts(amount, quantity, basis);
    std::map<QString, double> out;
    for (size_t i = 0; i < workers.size(); ++i)
        out[workers[i].psno] = je[i].toDouble();
    return out;
}

// Summed share by share in whole cents, to set against Cents(amount) and predict the refusal of
// shares above the record.
long long totalCents(const std::map<QString, double>& shares)
{
    long long cents = 0;
    for (const auto& [psno, je] : shares)
        cents += Cents(je);
    return cents;
}

// The changes that turn a record's stored shares into `wanted` at the new figures.
void shareChanges(ChangeSet& changes, int pid, int keyPid, const std::vector<Worker>& wanted, double amount,
                  double quantity)
{
    // je holds each wanted worker's amount by the rule at the new figures, before the stored
    // amounts, and figures the stored bases. For an unsaved record pid is 0, nothing is stored,
    // and every wanted worker becomes an insert keyed by keyPid.
    const std::map<QString, double> je = ruled(amount, quantity, wanted);
    Query stored(QStringLiteral("select psno, coalesce(je, 0) from jjdata_ps where pid = :pid"));
    stored.bind(QStringLiteral(":pid"), pid).exec();
    std::map<QString, double> before;
    while (stored.next())
        before[stored.value(0).toString()] = stored.value(1).toDouble();
    std::map<QString, Worker> figures;
    for (const Worker& w : workersOf(pid))
        figures[w.psno] = w;
    // Workers that are stored but no longer wanted are removed.
    for (const auto& [psno, amountBefore] : before)
        if (!je.count(psno))
            changes.remove({{QStringLiteral("pid"), pid}, {QStringLiteral("psno"), psno}});
    // A new worker is inserted, with psname given only here. A worker whose basis changed is
    // modified with basis and amount, one whose cent amount alone differs gets the amount only,
    // and an unchanged one produces no row.
    for (const Worker& w : wanted) {
        const auto it = before.find(w.psno);
        if (it == before.end())
            changes.insert({{QStringLiteral("pid"), keyPid}, {QStringLiteral("psno"), w.psno},
                            {QStringLiteral("bmno"), w.bmno}, {QStringLiteral("psname"), QStringLiteral("显示用")},
                            {QStringLiteral("xs"), w.xs}, {QStringLiteral("xje"), w.xje},
                            {QStringLiteral("je"), je.at(w.psno)}});
        else if (figures[w.psno].xs != w.xs || figures[w.psno].xje != w.xje)
            changes.modify({{QStringLiteral("pid"), pid}, {QStringLiteral("psno"), w.psno}},
                           {{QStringLiteral("xs"), w.xs}, {QStringLiteral("xje"), w.xje}, {QStringLiteral("je"), je.at(w.psno)}});
        else if (Cents(it->second) != Cents(je.at(w.psno)))
            changes.modify({{QStringLiteral("pid"), pid}, {QStringLiteral("psno"), w.psno}},
                           {{QStringLiteral("je"), je.at(w.psno)}});
    }
}

// The invariants of the run's records, numbered after the odd ones written past the services.
void checkAmounts(const char* when)
{
    // Only the run's own records: the odd ones have no price, so they would fail the first rule.
    Query q(QStringLiteral("select pid, coalesce(price, 0), coalesce(sl, 0), coalesce(je, 0),"
                           " (select coalesce(sum(d.je), 0) from jjdata_ps d where d.pid = j.pid)"
                           " from jjdata j where pid > 9006"));
    q.exec();
    while (q.next()) {
        // The rule content follows: price × quantity rounded to the cent, compared in whole cents.
        const double expected = RoundDecimals(q.value(1).toDouble() * q.value(2).toDouble(), 2);
        if (Cents(q.value(3).toDouble()) != Cents(expected))
            QFAIL(qPrintable(QStringLiteral("%1: record %2 holds %3, not %4").arg(QLatin1String(when)).arg(q.value(0).toInt())
                                 .arg(q.value(3).toDouble()).arg(expected)));
        // A record with no shares sums to 0 and passes, and shares equal to the amount pass too.
        if (Cents(q.value(4).toDouble()) > Cents(q.value(3).toDouble()))
            QFAIL(qPrintable(QStringLiteral("%1: shares of record %2 exceed it").arg(QLatin1String(when)).arg(q.value(0).toInt())));
    }
}

// Summed row by row in whole cents, so two summaries compare as integers.
long long summaryCents(const ResultSet& rs)
{
    long long cents = 0;
    for (int r = 0; r < rs.rowCount(); ++r)
        cents += Cents(rs.value(r, QStringLiteral("je")).toDouble());
    return cents;
}

} // namespace

void TestJjTotals::mixedWorkKeepsTotals()
{
    // The odd records go in past the services, so the rebuild is what first counts them.
    seedOddRecords();
    JjTotals::Rebuild();
    checkAll("seeded");
    // Records with NULL codes change and go like any other.
    TJjdata odd;
    // 9002 is changed through the service to a dated record with codes and 0.50 = 0.5 × 1; 9001
    // and 9003, with their NULL codes, are then deleted.
    odd.pid = 9002;
    odd.djdate = QStringLiteral("2024-03-16");
    odd.orderno = QStringLiteral("A1");
    odd.psno = QStringLiteral("P1");
    odd.bmno = QStringLiteral("D1");
    odd.gxno = QStringLiteral("G1");
    odd.price = 0.5;
    odd.sl = 1;
    odd.je = 0.5;
    SaveJjdata(kSaveModify, odd);
    DeleteJjdata(9001, 0);
    DeleteJjdata(9003, 0);
    checkAll("odd records changed");

    // A fixed seed, so each run takes the same 400 steps and a failing step repeats.
    std::mt19937 rng(20240315);
    // 0 to n−1.
    auto below = [&](int n) { return int(rng() % unsigned(n)); };
    auto pick = [&](const QStringList& from) { return from[below(int(from.size()))]; };
    const QStringList orders{"", "A1", "O'1", "5%"};
    const QStringList people{"P1|D1", "P2|D1", "P3|D2", "P4|D2", "P1|D2"};
    const QStringList goods{"S1", "S2"};
    const QStringList steps{"G1", "G2", "G3"};
    // Dates run from 2024-02-27 for 36 days, to 2024-04-02, across both month ends. A product is
    // always drawn for product work and half the time otherwise; a step is always drawn except for
    // time wage, where it is drawn half the time.
    auto content = [&](TJjdata& r) {
        r.djdate = DateText(QDate(2024, 2, 27).addDays(below(36)));
        r.orderno = pick(orders);
        r.spno = r.jjtype == kJjtypeProduct || below(2) ? pick(goods) : QString();
        r.gxno = r.jjtype != kJjtypeTime || below(2) ? pick(steps) : QString();
        // Price runs from 0 to 1.99999 in steps of 0.00001 and quantity from 0.01 to 500.00; the
        // amount is their product rounded to the cent, the rule checkAmounts tests.
        r.price = below(200000) / 100000.0;
        r.sl = (1 + below(50000)) / 100.0;
        r.je = RoundDecimals(r.price * r.sl, 2);
        if (r.pstype == kPstypeSingle) {
            const QStringList who = pick(people).split(QLatin1Char('|'));
            r.psno = who[0];
            r.bmno = who[1];
        }
    };
    // One to three workers, by factor or fixed price: together they may come to more than the amount.
    auto someWorkers = [&](std::vector<Worker> kept) {
        // One to three tries, and a worker already listed is skipped, so fewer may join. xs and
        // xje come from separate draws, so a worker may get both or neither.
        for (int k = below(3); k >= 0; --k) {
            const QStringList who = pick(people).split(QLatin1Char('|'));
            if (std::none_of(kept.begin(), kept.end(), [&](const Worker& w) { return w.psno == who[0]; }))
                kept.push_back({who[0], who[1], below(4) ? (1 + below(6)) / 10.0 : 0, below(4) ? 0 : (1 + below(9)) / 100.0});
        }
        return kept;
    };
    // Only the run's records. The where text is joined into the statement as given, and every
    // caller passes fixed text.
    auto pids = [](const QString& where) {
        QList<int> out;
        Query q(QStringLiteral("select pid from jjdata where pid > 9006 and ") + where + QStringLiteral(" order by pid"));
        q.exec();
        while (q.next())
            out << q.value(0).toInt();
        return out;
    };
    // Each record goes through CheckJjdata with the current operator before it is changed, deleted
    // or has a share moved.
    auto open = [&](int pid) {
        CheckJjdata(pid, 0, CurrentOperNo);
        return pid;
    };
    // Reads only type, mode and counter; content or the step fills in the rest. The pid always
    // comes from pids, so the row exists.
    auto stored = [](int pid) {
        TJjdata r;
        Query q(QStringLiteral("select jjtype, pstype, coalesce(xver, 0) from jjdata where pid = :pid"));
        q.bind(QStringLiteral(":pid"), pid).exec();
        q.next();
        r.pid = pid;
        r.jjtype = q.value(0).toString();
        r.pstype = q.value(1).toString();
        r.xver = q.value(2).toInt();
        return r;
    };
    // The refusals the run expects; the catch compares the error text against them.
    const QString tooMuch = QStringLiteral("分配金额不能超过计件金额");
    const QString changedElsewhere = QStringLiteral("计件单已被其他用户修改，请重新调出");

    int refused = 0;
    for (int step = 1; step <= 400; ++step) {
        // Below 25 adds a single-worker record (always while fewer than 5 exist), below 42 a
        // multi-worker one, below 60 changes, below 72 deletes, below 82 moves a share, below 88
        // lists a worker twice, else CheckJjdataBatch. A move without two multi-worker records, or
        // a duplicate without one, falls through to the later branches.
        const int roll = below(100);
        const QList<int> all = pids(QStringLiteral("1 = 1"));
        const QList<int> shared = pids(QStringLiteral("pstype = '302'"));
        // Empty means the step must go through; any text means it must be refused with that text.
        QString expectedRefusal;
        try {
            if (roll < 25 || all.size() < 5) {
                TJjdata r;
                r.pstype = kPstypeSingle;
                r.jjtype = pick({kJjtypeProduct, kJjtypeStep, kJjtypeTime});
                content(r);
                SaveJjdata(kSaveAdd, r);
            } else if (roll < 42) {
                TJjdata r;
                r.pstype = kPstypeShared;
                r.jjtype = pick({kJjtypeProduct, kJjtypeStep});
                content(r);
                const std::vector<Worker> workers = someWorkers({});
                ChangeSet shares;
                // With pid and keyPid both 0, the unsaved record has no shares, so every worker is
                // an insert.
                shareChanges(shares, 0, 0, workers, r.je, r.sl);
                // The same test the editor's figures allow: shares above the amount in whole
                // cents.
                if (totalCents(ruled(r.je, r.sl, workers)) > Cents(r.je))
                    expectedRefusal = tooMuch;
                SaveJjdata(kSaveAdd, r, shares);
            } else if (roll < 60) {
                // New date, codes and figures; a shared record's shares follow, one worker may go
                // and others come.
                const int pid = open(all[below(int(all.size()))]);
                TJjdata r = stored(pid);
                content(r);
                ChangeSet changes;
                if (r.pstype == kPstypeShared) {
                    std::vector<Worker> workers = workersOf(pid);
                    // Half the time one of several workers goes, which becomes a remove in
                    // shareChanges, before others may join.
                    if (workers.size() > 1 && below(2))
                        workers.erase(workers.begin() + below(int(workers.size())));
                    workers = someWorkers(workers);
                    shareChanges(changes, pid, pid, workers, r.je, r.sl);
                    if (totalCents(ruled(r.je, r.sl, workers)) > Cents(r.je))
                        expectedRefusal = tooMuch;
                }
                SaveJjdata(kSaveModify, r, changes);
            } else if (roll < 72) {
                // Deleted from a list loaded now, or from one loaded before another desk's change.
                const int pid = open(all[below(int(all.size()))]);
                int xver = loadedVersion(pid);
                // A quarter of the deletes pass a counter one below the loaded one, as a desk that
                // loaded the record before another change would, and must be refused.
                if (below(4) == 0) {
                    --xver;
                    expectedRefusal = changedElsewhere;
                }
                DeleteJjdata(pid, xver);
            } else if (roll < 82 && shared.size() >= 2) {
                // A share moved to another record, by a change set that names both; the shares of
                // both follow the rule afterwards.
                const int from = open(shared[below(int(shared.size()))]);
                const int to = open(shared[below(int(shared.size()))]);
                std::vector<Worker> source = workersOf(from);
                std::vector<Worker> target = workersOf(to);
                const Worker moved = source.front();
                if (from != to && source.size() > 1
                    && std::none_of(target.begin(), target.end(), [&](const Worker& w) { return w.psno == moved.psno; })) {
                    source.erase(source.begin());
                    target.push_back(moved);
                    auto figures = [](int pid) {
                        Query q(QStringLiteral("select je, sl from jjdata where pid = :pid"));
                        q.bind(QStringLiteral(":pid"), pid).exec();
                        q.next();
                        return std::pair{q.value(0).toDouble(), q.value(1).toDouble()};
                    };
                    const auto [fromJe, fromSl] = figures(from);
                    const auto [toJe, toSl] = figures(to);
                    const std::map<QString, double> toShares = ruled(toJe, toSl, target);
                    // One modify row rekeys the moved share from (from, worker) to the target pid,
                    // with its amount by the target's rule.
                    ChangeSet move;
                    move.modify({{QStringLiteral("pid"), from}, {QStringLiteral("psno"), moved.psno}},
                                {{QStringLiteral("pid"), to}, {QStringLiteral("je"), toShares.at(moved.psno)}});
                    ChangeSet rest;
                    shareChanges(rest, from, from, source, fromJe, fromSl);
                    shareChanges(rest, to, to, target, toJe, toSl);
                    // Only modifies are kept from the two diffs: the single rekey row already does
                    // what their remove and insert of the moved worker would. With source P1 and
                    // P3 and target P2, moving P1 drops P1's remove and insert and keeps any new
                    // amounts for P3 and P2.
                    for (const ChangeRow& row : rest.rows)
                        if (row.kind == ChangeRow::Kind::Modified)
                            move.rows.push_back(row);
                    // Only the target gains a worker, so only its shares are tested against its
                    // amount.
                    if (totalCents(toShares) > Cents(toJe))
                        expectedRefusal = tooMuch;
                    SaveJjdataPs(move, 0);
                }
            } else if (roll < 88 && !shared.isEmpty()) {
                // A worker listed twice, refused after the record and its totals were written.
                const int pid = open(shared[below(int(shared.size()))]);
                // The record keeps its price, quantity and amount but gets another day, step and
                // product, so there is something to write before the duplicate is met.
                TJjdata r = stored(pid);
                Query q(QStringLiteral("select price, sl, je from jjdata where pid = :pid"));
                q.bind(QStringLiteral(":pid"), pid).exec();
                q.next();
                r.djdate = QStringLiteral("2024-03-01");
                r.gxno = QStringLiteral("G1");
                r.spno = QStringLiteral("S1");
                r.price = q.value(0).toDouble();
                r.sl = q.value(1).toDouble();
                r.je = q.value(2).toDouble();
                ChangeSet twice;
                // Inserts the record's first worker again, with no pid; the expected refusal has
                // that worker's code after the colon.
                twice.insert({{QStringLiteral("psno"), workersOf(pid).front().psno}, {QStringLiteral("je"), 0.0}});
                expectedRefusal = QStringLiteral("员工已存在：") + workersOf(pid).front().psno;
                SaveJjdata(kSaveModify, r, twice);
            } else {
                // Three picks, repeats allowed; below(2) varies the second argument.
                QList<int> batch;
                for (int k = 0; k < 3; ++k)
                    batch << all[below(int(all.size()))];
                CheckJjdataBatch(batch, below(2), CurrentOperNo);
            }
            // Reaching here while a refusal is expected means the step went through, which fails.
            QVERIFY2(expectedRefusal.isEmpty(), qPrintable(QStringLiteral("went through: ") + expectedRefusal));
        } catch (const AppError& e) {
            // The share refusal goes on with the factor total and the amounts.
            QCOMPARE(e.text().left(expectedRefusal.size()), expectedRefusal);
            // Every other refusal must match in full.
            QVERIFY2(expectedRefusal == tooMuch || e.text() == expectedRefusal, qPrintable(e.text()));
            ++refused;
        }
        // Runs after refused steps too, so a refusal must leave the amounts and totals as the
        // records give them.
        checkAmounts(qPrintable(QStringLiteral("step %1").arg(step)));
        TQryRep range;
        // A range of up to 40 days from a start between 2024-02-25 and 2024-04-04, never ending
        // before it starts. With no department or employee filter the leftover row is included, so
        // the employee and department totals must equal the date total.
        const QDate first = QDate(2024, 2, 25).addDays(below(40));
        range.djdate = DateText(first);
        range.djdate2 = DateText(first.addDays(below(40)));
        QCOMPARE(summaryCents(GetJjdataSumByPerson(range)), summaryCents(GetJjdataSumByDate(range)));
        QCOMPARE(summaryCents(GetJjdataSumByDepart(range)), summaryCents(GetJjdataSumByDate(range)));
        // The full check every 100 steps, four times in the run.
        if (step % 100 == 0)
            checkAll(qPrintable(QStringLiteral("after %1 steps").arg(step)));
    }
    // Guards that the run did share work and met refusals, so the checks above had something to
    // catch.
    QVERIFY(scalar(QStringLiteral("select count(*) from jjdata_ps")) > 20);
    QVERIFY(refused > 5);

    // Wiping the record data must also empty the stored totals and the day counts.
    TInitItem wipe;
    wipe.jjdata = true;
    WipeData(wipe);
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjsum_day")) + scalar(QStringLiteral("select count(*) from jjsum_ps_day")), 0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjcount_day")), 0);
}

namespace {

// The open file as version 2 left it: no stored totals, nor the change counters of version 4.
void makeVersion2()
{
    // Drops the three total tables, gzdata_ver and both change-counter columns, then sets
    // user_version to 2, so CheckVersion and Upgrade treat the file as that version.
    for (const char* statement : {"drop table jjsum_day", "drop table jjsum_ps_day", "drop table jjcount_day", "drop table gzdata_ver",
                                  "alter table djdata drop column xver", "alter table jjdata drop column xver",
                                  "pragma user_version=2"})
        sql(QString::fromLatin1(statement));
}

} // namespace

// A file of version 2 has records and no totals: the upgrade makes the tables and counts them.
void TestJjTotals::upgradeCountsOldFile()
{
    SKIP_ON_SERVER("an old file is a file");
    // A multi-worker record whose one share of 30.00 takes the whole amount is saved through the
    // service before the file is rolled back.
    seedOddRecords();
    TJjdata r;
    r.pstype = kPstypeShared;
    r.jjtype = kJjtypeStep;
    r.djdate = QStringLiteral("2024-03-15");
    r.gxno = QStringLiteral("G1");
    r.price = 3;
    r.sl = 10;
    r.je = 30;
    ChangeSet shares;
    shares.insert({{QStringLiteral("psno"), QStringLiteral("P1")}, {QStringLiteral("bmno"), QStringLiteral("D1")},
                   {QStringLiteral("je"), 30.0}});
    SaveJjdata(kSaveAdd, r, shares);
    makeVersion2();

    // The stored version is checked first, then the upgrade runs.
    Schema::CheckVersion();
    Schema::Upgrade();
    QCOMPARE(scalar(QStringLiteral("pragma user_version")), Schema::kVersion);
    checkAll("upgraded");
    // NULL and empty order numbers stay two groups, as the records give them.
    TQryRep march;
    march.djdate = QStringLiteral("2024-03-01");
    march.djdate2 = QStringLiteral("2024-03-31");
    // Two rows begin with an empty order cell: the NULL group of 9001 and the empty group of 9002
    // and 9003.
    QCOMPARE(serviceRows(JjSumKind::Order, march).filter(QRegularExpression(QStringLiteral("^\\|"))).size(), 2);
}

// A database of the version before has records and no list counts: the upgrade counts them, on
// either engine.
void TestJjTotals::upgradeCountsTheListsRecords()
{
    seedOddRecords();
    // Only the day counts go; the summaries' total tables stay.
    sql(QStringLiteral("drop table jjcount_day"));
    Db::SetUserVersion(11);
    Schema::CheckVersion();
    Schema::Upgrade();
    QCOMPARE(Db::UserVersion(), Schema::kVersion);
    // The odd records alone give five groups of stamp and mode: 9001 with 9002, 9003's 17:45,
    // 9004, 9005's '303' and 9006's NULL stamp.
    QVERIFY(scalar(QStringLiteral("select count(*) from jjcount_day")) > 3);
    checkDayCounts("upgraded");
}

// A record written past the totals is found missing when a service takes it out: they are
// counted again from the records within that save, and stay right after it.
void TestJjTotals::writesPastTheTotalsAreCountedAgain()
{
    TJjdata r;
    r.pstype = kPstypeSingle;
    r.jjtype = kJjtypeStep;
    r.djdate = QStringLiteral("2024-03-10");
    r.psno = QStringLiteral("P1");
    r.bmno = QStringLiteral("D1");
    r.gxno = QStringLiteral("G1");
    r.price = 1.5;
    r.sl = 3;
    r.je = 4.5;
    // Counted by the service; its pid is kept to check that the later change to another record
    // leaves it.
    const int kept = SaveJjdata(kSaveAdd, r);
    sql(QStringLiteral("insert into jjdata (pid, jjtype, pstype, djdate, orderno, psno, bmno, spno, gxno, sl, je, operno)"
                       " values (500, '203', '301', '2024-03-10 00:00:00', '', 'P3', 'D2', '', 'G2', 1, 9.99, '001')"));
    // 500 was never added to the totals, yet deleting it through the service must leave them
    // matching the records.
    DeleteJjdata(500, 0);
    checkAll("deleted");

    sql(QStringLiteral("insert into jjdata (pid, jjtype, pstype, djdate, orderno, psno, bmno, spno, gxno, sl, je, operno)"
                       " values (501, '203', '301', '2024-03-11 00:00:00', '', 'P3', 'D2', '', 'G2', 1, 9.99, '001')"));
    // 501 is rewritten with the first record's codes at 1.25 = 1.25 × 1, though it was never
    // counted at 9.99.
    TJjdata changed = r;
    changed.pid = 501;
    changed.price = 1.25;
    changed.sl = 1;
    changed.je = 1.25;
    SaveJjdata(kSaveModify, changed);
    checkAll("changed");
    // Both records still exist, so changing 501 did not touch the record it was copied from.
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata where pid in (%1, 501)").arg(kept)), 2);

    // A share moved from a counted record to one written past the totals: the counted one is
    // taken out first, then the other is found missing.
    TJjdata counted = r;
    counted.pstype = kPstypeShared;
    counted.psno.clear();
    counted.bmno.clear();
    ChangeSet shares;
    shares.insert({{QStringLiteral("psno"), QStringLiteral("P2")}, {QStringLiteral("bmno"), QStringLiteral("D1")},
                   {QStringLiteral("je"), 2.0}});
    shares.insert({{QStringLiteral("psno"), QStringLiteral("P1")}, {QStringLiteral("bmno"), QStringLiteral("D1")},
                   {QStringLiteral("je"), 2.5}});
    // P2's 2.00 and P1's 2.50 make up the 4.50, so nothing is left undistributed.
    const int from = SaveJjdata(kSaveAdd, counted, shares);
    // 600 and its 7.00 share of 9.50 go in past the totals.
    sql(QStringLiteral("insert into jjdata (pid, jjtype, pstype, djdate, orderno, psno, bmno, spno, gxno, sl, je, operno)"
                       " values (600, '203', '302', '2024-03-12 00:00:00', '', '', '', '', 'G3', 1, 9.5, '001')"));
    sql(QStringLiteral("insert into jjdata_ps (pid, psno, bmno, je) values (600, 'P4', 'D2', 7)"));
    QVERIFY(from < 600);
    // Rekeys P2's share to 600, keeping its 2.00: 600 then holds 9.00 of 9.50 and the first record
    // 2.50 of 4.50, leaving 0.50 and 2.00 undistributed.
    ChangeSet move;
    move.modify({{QStringLiteral("pid"), from}, {QStringLiteral("psno"), QStringLiteral("P2")}},
                {{QStringLiteral("pid"), 600}});
    SaveJjdataPs(move, 0);
    checkAll("moved");
}

// An archive of the version before holds records and no totals; a restore counts them.
void TestJjTotals::restoreCountsTheArchivesRecords()
{
    SKIP_ON_SERVER("backups hold the local file");
    seedOddRecords();
    TJjdata r;
    r.pstype = kPstypeSingle;
    r.jjtype = kJjtypeStep;
    r.djdate = QStringLiteral("2024-03-20");
    r.psno = QStringLiteral("P4");
    r.bmno = QStringLiteral("D2");
    r.gxno = QStringLiteral("G2");
    r.price = 2.5;
    r.sl = 5;
    r.je = 12.5;
    SaveJjdata(kSaveAdd, r);
    // The archive is taken after the rollback, so it holds a version-2 file with records and no
    // totals.
    makeVersion2();
    const QString folder = db_->dir() + QStringLiteral("/backup");
    const QString archive = BackupDatabase(folder);

    // The checks that follow need the restored file to be at the current version with its totals
    // counted.
    RestoreDatabase(archive, folder);
    QCOMPARE(scalar(QStringLiteral("pragma user_version")), Schema::kVersion);
    QVERIFY(scalar(QStringLiteral("select count(*) from jjsum_day")) > 0);
    checkAll("restored");
}

namespace {

// The month's wage totals counted here from the records, one by one: single-worker records under
// their worker, time wage apart; the shares of multi-worker records under the share's worker;
// codes compared without letter case and shown as the employee list writes them.
QStringList recountedWageTotals(int year, int month)
{
    // MonthOf gives the bounds that both queries below use as a half-open range.
    const MonthRange range = MonthOf(year, month);
    // Maps each lower-case catalogue code to its spelling, so 'p1' and 'P1' add up under 'P1'; a
    // code not in the catalogue, such as P9, keeps its own spelling.
    std::map<QString, QString> shownCode;
    Query persons(QStringLiteral("select psno from person"));
    persons.exec();
    while (persons.next())
        shownCode[persons.value(0).toString().toLower()] = persons.value(0).toString();
    std::map<QString, std::pair<double, double>> sums;   // code as shown -> jje, sje
    auto add = [&](const QVariant& psno, double jje, double sje) {
        // No worker, no row: 9003's NULL worker adds nothing.
        if (psno.isNull() || psno.toString().isEmpty())
            return;
        const auto known = shownCode.find(psno.toString().toLower());
        auto& sum = sums[known == shownCode.end() ? psno.toString() : known->second];
        sum.first += jje;
        sum.second += sje;
    };
    // Single-worker records only, so 9005's mode '303' is in neither query and the share on
    // single-worker 9001 is never read.
    Query single(QStringLiteral("select psno, jjtype, je from jjdata where pstype = '301' and djdate >= :f and djdate < :t"));
    single.bind(QStringLiteral(":f"), range.from).bind(QStringLiteral(":t"), range.to).exec();
    while (single.next()) {
        const double je = single.value(2).toDouble();
        const bool time = single.value(1).toString() == kJjtypeTime;
        add(single.value(0), time ? 0 : je, time ? je : 0);
    }
    // Shares count under the share's worker, all as piece wage: in March, 9004 gives P3 2500 cents
    // and P9 1500.
    Query shares(QStringLiteral("select d.psno, d.je from jjdata j inner join jjdata_ps d on d.pid = j.pid"
                                " where j.pstype = '302' and j.djdate >= :f and j.djdate < :t"));
    shares.bind(QStringLiteral(":f"), range.from).bind(QStringLiteral(":t"), range.to).exec();
    while (shares.next())
        add(shares.value(0), shares.value(1).toDouble(), 0);
    QStringList rows;
    for (const auto& [psno, sum] : sums)
        rows << QStringLiteral("%1|%2|%3").arg(psno).arg(Cents(sum.first)).arg(Cents(sum.second));
    rows.sort();
    return rows;
}

QStringList wageTotals(int year, int month)
{
    // The month's wage rows from CalcGzjj, read back as code, piece cents and time cents.
    const ResultSet rs = CalcGzjj(year, month);
    QStringList rows;
    for (int r = 0; r < rs.rowCount(); ++r)
        rows << QStringLiteral("%1|%2|%3")
                    .arg(rs.value(r, QStringLiteral("psno")).toString())
                    .arg(Cents(rs.value(r, QStringLiteral("jje")).toDouble()))
                    .arg(Cents(rs.value(r, QStringLiteral("sje")).toDouble()));
    rows.sort();
    return rows;
}

void checkWageTotals(const char* when)
{
    // February to April covers every date content draws, 2024-02-25 to 2024-04-04.
    for (const int month : {2, 3, 4}) {
        const QStringList want = recountedWageTotals(2024, month);
        const QStringList got = wageTotals(2024, month);
        if (got != want)
            QFAIL(qPrintable(QStringLiteral("%1, month %2\n got: %3\nwant: %4")
                                 .arg(QLatin1String(when)).arg(month)
                                 .arg(got.join(QStringLiteral("; ")), want.join(QStringLiteral("; ")))));
    }
}

} // namespace

// A generated stretch of months through the services: single and shared records, time wage,
// employees spelt in other letter case, records changed across a month end and deleted, beside
// the odd records without a worker or with an unknown one. The month's wage totals, read from the
// day totals, are what counting the records gives, to the cent.
void TestJjTotals::monthWageTotalsFollowTheRecords()
{
    seedOddRecords();
    // Rebuilt so the odd records are in the totals before the services write.
    JjTotals::Rebuild();
    std::mt19937 rng(20240401);
    auto below = [&](int n) { return int(rng() % unsigned(n)); };
    // Lower-case spellings of P1 and P3 beside upper-case ones; P3 is written only in lower case.
    const QStringList people{"P1|D1", "p1|D1", "P2|D1", "p3|D2", "P4|D2"};
    auto content = [&](TJjdata& r) {
        r.djdate = DateText(QDate(2024, 2, 25).addDays(below(40)));
        // A step is always given; a product only for product work.
        r.gxno = QStringLiteral("G%1").arg(1 + below(3));
        r.spno = r.jjtype == kJjtypeProduct ? QStringLiteral("S1") : QString();
        r.price = below(200000) / 100000.0;
        r.sl = (1 + below(50000)) / 100.0;
        r.je = RoundDecimals(r.price * r.sl, 2);
        if (r.pstype == kPstypeSingle) {
            const QStringList who = people[below(int(people.size()))].split(QLatin1Char('|'));
            r.psno = who[0];
            r.bmno = who[1];
        }
    };
    QList<int> saved;
    for (int i = 0; i < 150; ++i) {
        TJjdata r;
        const int roll = below(10);
        // Rolls 0–6 give single-worker records and 7–9 multi-worker ones.
        r.pstype = roll < 7 ? kPstypeSingle : kPstypeShared;
        // Only rolls 0–2 are time wage, so every multi-worker record is product work (7, 9) or
        // step work (8).
        r.jjtype = roll < 3 ? kJjtypeTime : roll % 2 ? kJjtypeProduct : kJjtypeStep;
        content(r);
        ChangeSet shares;
        // Two workers with factors 0.5 and 0.3, the second spelt in lower case.
        if (r.pstype == kPstypeShared)
            shareChanges(shares, 0, 0, {{QStringLiteral("P1"), QStringLiteral("D1"), 0.5, 0},
                                        {QStringLiteral("p2"), QStringLiteral("D1"), 0.3, 0}},
                         r.je, r.sl);
        saved << SaveJjdata(kSaveAdd, r, shares);
    }
    checkWageTotals("saved");
    // Changed (to another day, worker and amount, maybe another month) and deleted.
    for (int i = 0; i < 40; ++i) {
        // takeAt removes the pid, so the 40 picks are distinct records.
        const int pid = saved.takeAt(below(int(saved.size())));
        // Every third pick, 14 in all, is deleted; the other 26 are changed.
        if (i % 3 == 0) {
            DeleteJjdata(pid, 0);
            continue;
        }
        TJjdata r;
        Query q(QStringLiteral("select jjtype, pstype from jjdata where pid = :pid"));
        q.bind(QStringLiteral(":pid"), pid).exec();
        QVERIFY(q.next());
        r.pid = pid;
        r.jjtype = q.value(0).toString();
        r.pstype = q.value(1).toString();
        // A new date, step and figures, maybe in another month; a single-worker record may also
        // get another worker.
        content(r);
        ChangeSet shares;
        // The same workers, with their amounts worked out again at the new figures.
        if (r.pstype == kPstypeShared)
            shareChanges(shares, pid, pid, workersOf(pid), r.je, r.sl);
        SaveJjdata(kSaveModify, r, shares);
    }
    checkWageTotals("changed and deleted");
    // A row's code keeps the spelling of whichever record came first.
    auto caseFree = [](QStringList rows) {
        for (QString& row : rows)
            row = row.toLower();
        rows.sort();
        return rows;
    };
    const QStringList kept = caseFree(storedTotals());
    JjTotals::Rebuild();
    QCOMPARE(kept, caseFree(storedTotals()));
}

// A file of the version before keeps no time wage in its day totals: the upgrade counts them
// again, and numbering finds its index.
void TestJjTotals::upgradeKeepsTimeWageApart()
{
    SKIP_ON_SERVER("an old file is a file");
    seedOddRecords();
    // Three records of 12.50 for worker p4, spelt in lower case: two of type '204' and one of
    // '203'.
    for (const char* jjtype : {"204", "203", "204"}) {
        TJjdata r;
        r.pstype = kPstypeSingle;
        r.jjtype = QString::fromLatin1(jjtype);
        r.djdate = QStringLiteral("2024-03-20");
        r.psno = QStringLiteral("p4");
        r.bmno = QStringLiteral("D2");
        r.gxno = QStringLiteral("G2");
        r.price = 2.5;
        r.sl = 5;
        r.je = 12.5;
        SaveJjdata(kSaveAdd, r);
    }
    // Rolls back to version 5: the month index gives way to a plain date index, and jjsum_ps_day
    // loses sje.
    for (const char* statement : {"drop index ix_jjdata_jjtype_substr_djdate_1_7_xid",
                                  "create index ix_jjdata_jjtype_djdate_xid on jjdata (jjtype, djdate, xid)",
                                  "alter table jjsum_ps_day drop column sje", "pragma user_version=5"})
        sql(QString::fromLatin1(statement));

    Schema::CheckVersion();
    Schema::Upgrade();
    QCOMPARE(scalar(QStringLiteral("pragma user_version")), Schema::kVersion);
    // P4 as the catalogue spells it: the '203' record's 12.50 as 1250 piece cents and the two
    // '204' records' 25.00 as 2500 time cents.
    QCOMPARE(wageTotals(2024, 3).filter(QStringLiteral("P4|")), QStringList{QStringLiteral("P4|1250|2500")});
    checkWageTotals("upgraded");
    checkAll("upgraded");
    // The plain date index is gone after the upgrade.
    QCOMPARE(scalar(QStringLiteral("select count(*) from sqlite_master where name = 'ix_jjdata_jjtype_djdate_xid'")), 0);
    // The numbering query, the highest xid for one type and month, must read through the index on
    // type, month text and xid.
    Query plan(QStringLiteral("explain query plan select max(xid) from jjdata where jjtype = '204'"
                              " and substr(djdate, 1, 7) = '2024-03'"));
    plan.exec();
    QVERIFY(plan.next());
    QVERIFY2(plan.value(3).toString().contains(QLatin1String("ix_jjdata_jjtype_substr_djdate_1_7_xid")),
             qPrintable(plan.value(3).toString()));
}

QTEST_GUILESS_MAIN(TestJjTotals)
#include "tst_jjtotals.moc"
