#include "services/JjSummary.h"

#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/LikePattern.h"
#include "platform/Numbers.h"
#include "services/JjShares.h"
#include "services/Jjdata.h"
#include "services/QueryHelpers.h"

namespace {

enum Filter : unsigned {
    ByOrder = 1,
    ByGoods = 2,
    ByStep = 4,
    ByDepart = 8,
    ByPerson = 16,
    AllFilters = ByOrder | ByGoods | ByStep | ByDepart | ByPerson,
};

// Where a filter compares: the record's own columns, or a share's department and employee.
struct FilterColumns {
    QString bmno = QStringLiteral("j.bmno");
    QString psno = QStringLiteral("j.psno");
};

// The whole-day range as a half-open interval, so a record stamped at any time of the end day
// counts; then the filters that apply, each bound. `part` keeps the placeholders of the two parts
// of one statement apart.
Conditions recordConditions(const TQryRep& qry, unsigned filters, const QString& part = QString(),
                            const FilterColumns& columns = {})
{
    const QDate start = RequireDate(qry.djdate);
    const QDate end = RequireDate(qry.djdate2);
    auto name = [&part](const char* base) { return QLatin1Char(':') + QLatin1String(base) + part; };
    Conditions c;
    c.add(QStringLiteral("j.djdate >= ") + name("sdt"), name("sdt"), DayStartText(start));
    c.add(QStringLiteral("j.djdate < ") + name("edt"), name("edt"), DayStartText(end.addDays(1)));
    auto filter = [&](unsigned which, const QString& column, const char* placeholder, const QString& value) {
        if ((filters & which) && !value.isEmpty())
            c.add(column + QStringLiteral(" = ") + name(placeholder), name(placeholder), value);
    };
    // The order matches as in the lists: any number containing the text, letter case aside.
    if ((filters & ByOrder) && !qry.orderno.isEmpty())
        c.add(QStringLiteral("j.orderno %1 %2").arg(CaseFreeLike(), name("orderno")) + QLatin1String(kLikeEscape),
              name("orderno"), LikeContains(qry.orderno));
    filter(ByGoods, QStringLiteral("j.spno"), "spno", qry.spno);
    filter(ByStep, QStringLiteral("j.gxno"), "gxno", qry.gxno);
    filter(ByDepart, columns.bmno, "bmno", qry.bmno);
    filter(ByPerson, columns.psno, "psno", qry.psno);
    return c;
}

QString whereClause(const Conditions& c) { return QStringLiteral(" where ") + c.sql.mid(int(qstrlen(" and "))); }

// Records that name a product or a step; NULL and empty text both mean none.
QString named(const char* column) { return QStringLiteral(" and coalesce(j.%1, '') <> ''").arg(QLatin1String(column)); }

// Sums come back exact to what the records hold: quantities to 4 places, amounts to cents, and
// typed as numbers even when there is no row to tell.
void settleTypes(ResultSet& rs)
{
    for (int c = 0; c < rs.columnCount(); ++c) {
        const QString column = rs.columns[c].toLower();
        const int decimals = column == QLatin1String("je") ? 2 : column == QLatin1String("sl") ? 4 : -1;
        rs.types[c] = decimals < 0 ? QMetaType::fromType<QString>() : QMetaType::fromType<double>();
        for (QVariantList& row : rs.rows)
            row[c] = decimals < 0 ? QVariant(row[c].toString()) : QVariant(RoundDecimals(row[c].toDouble(), decimals));
    }
}

JjSumStatement statement(const QString& sql, const std::vector<const Conditions*>& parts)
{
    JjSumStatement st{sql, {}};
    for (const Conditions* c : parts)
        st.values.insert(st.values.end(), c->values.begin(), c->values.end());
    return st;
}

ResultSet fetchTotals(const JjSumStatement& st)
{
    Query q(st.sql);
    for (const auto& [name, value] : st.values)
        q.bind(name, value);
    ResultSet rs = FetchAll(q);
    settleTypes(rs);
    return rs;
}

// Where a summary reads: the records themselves, or their stored totals per date stamp
// (store/JjTotals), which hold the same sums under the same keys and stamps, so the same
// conditions and groupings give the same rows.
enum class Source { Records, Totals };

QString recordSource(Source source)
{
    return source == Source::Totals ? QStringLiteral("jjsum_day j") : QStringLiteral("jjdata j");
}

// The stored totals carry the order, product, step and department of a record, not its
// employee; by department and employee they carry those two and no order, product or step. A
// filter they cannot answer sends the summary to the records.
bool totalsServe(JjSumKind kind, const TQryRep& qry)
{
    if (kind == JjSumKind::Depart || kind == JjSumKind::Person)
        return qry.orderno.isEmpty() && qry.spno.isEmpty() && qry.gxno.isEmpty();
    return qry.psno.isEmpty();
}

// One row per key of the records, with the names looked up after grouping: the join runs once
// per group instead of once per record, and a key whose catalogue row is gone keeps its code.
JjSumStatement recordTotals(Source source, const TQryRep& qry, unsigned filters, const QString& keys,
                            const QString& extraWhere, const QString& select, const QString& joins,
                            const QString& order)
{
    const Conditions c = recordConditions(qry, filters);
    QStringList columns;
    QStringList groups;
    for (const QString& key : keys.split(QLatin1Char(','))) {
        columns << QStringLiteral("j.%1 as %1").arg(key);
        groups << QStringLiteral("j.") + key;
    }
    return statement(QStringLiteral("select ") + select + QStringLiteral(", s.sl, s.je from (select ")
                         + columns.join(QStringLiteral(", "))
                         + QStringLiteral(", sum(j.sl) as sl, sum(j.je) as je from ")
                         + recordSource(source) + whereClause(c)
                         + extraWhere + QStringLiteral(" group by ") + groups.join(QStringLiteral(", "))
                         + QStringLiteral(") s") + joins + QStringLiteral(" order by ") + order,
                     {&c});
}

const QString kStepName = QStringLiteral(" left join jjgx gx on gx.gxno = s.gxno");
const QString kGoodsName = QStringLiteral(" left join goods g on g.spno = s.spno");

Conditions workerKinds()
{
    Conditions kinds;
    kinds.values = {{QStringLiteral(":single"), kPstypeSingle}, {QStringLiteral(":shared"), kPstypeShared}};
    return kinds;
}

// Both parts are grouped first and then added with UNION ALL: UNION would drop a share that
// happens to equal a single-worker row of the same department.
JjSumStatement departTotals(const TQryRep& qry)
{
    const Conditions single = recordConditions(qry, ByOrder | ByGoods | ByStep | ByDepart);
    const Conditions shared = recordConditions(qry, ByOrder | ByGoods | ByStep | ByDepart, QStringLiteral("2"),
                                               {.bmno = QStringLiteral("d.bmno")});
    const Conditions kinds = workerKinds();
    return statement(
        QStringLiteral("select s.bmno, coalesce(dp.bmname, '') as bmname, s.je, 0 as sl from ("
                       "select bmno, sum(je) as je from ("
                       "select j.bmno as bmno, sum(j.je) as je from jjdata j")
            + whereClause(single)
            + QStringLiteral(" and j.pstype = :single group by j.bmno"
                             " union all "
                             "select d.bmno as bmno, sum(d.je) as je from jjdata j inner join jjdata_ps d on d.pid = j.pid")
            + whereClause(shared)
            + QStringLiteral(" and j.pstype = :shared group by d.bmno) aa group by bmno) s"
                             " left join depart dp on dp.bmno = s.bmno order by s.bmno"),
        {&single, &shared, &kinds});
}

// Both parts are already added per date stamp in the stored totals.
JjSumStatement storedWorkerTotals(const TQryRep& qry, bool byPerson)
{
    const Conditions c = recordConditions(qry, byPerson ? ByDepart | ByPerson : ByDepart);
    const QString keys = byPerson ? QStringLiteral("j.bmno as bmno, j.psno as psno") : QStringLiteral("j.bmno as bmno");
    const QString groups = byPerson ? QStringLiteral("j.bmno, j.psno") : QStringLiteral("j.bmno");
    return statement(
        QStringLiteral("select s.bmno, coalesce(dp.bmname, '') as bmname, ")
            + (byPerson ? QStringLiteral("s.psno, coalesce(p.psname, '') as psname, ") : QString())
            + QStringLiteral("s.je, 0 as sl from (select ") + keys
            + QStringLiteral(", sum(j.je) as je from jjsum_ps_day j") + whereClause(c) + QStringLiteral(" group by ")
            + groups + QStringLiteral(") s left join depart dp on dp.bmno = s.bmno")
            + (byPerson ? QStringLiteral(" left join person p on p.psno = s.psno order by s.bmno, s.psno")
                        : QStringLiteral(" order by s.bmno")),
        {&c});
}

JjSumStatement personTotals(const TQryRep& qry)
{
    const Conditions single = recordConditions(qry, AllFilters);
    const Conditions shared = recordConditions(qry, AllFilters, QStringLiteral("2"),
                                               {.bmno = QStringLiteral("d.bmno"), .psno = QStringLiteral("d.psno")});
    const Conditions kinds = workerKinds();
    return statement(
        QStringLiteral("select s.bmno, coalesce(dp.bmname, '') as bmname, s.psno, coalesce(p.psname, '') as psname,"
                       " s.je, 0 as sl from ("
                       "select bmno, psno, sum(je) as je from ("
                       "select j.bmno as bmno, j.psno as psno, sum(j.je) as je from jjdata j")
            + whereClause(single)
            + QStringLiteral(" and j.pstype = :single group by j.bmno, j.psno"
                             " union all "
                             "select d.bmno as bmno, d.psno as psno, sum(d.je) as je from jjdata j"
                             " inner join jjdata_ps d on d.pid = j.pid")
            + whereClause(shared)
            + QStringLiteral(" and j.pstype = :shared group by d.bmno, d.psno) aa group by bmno, psno) s"
                             " left join depart dp on dp.bmno = s.bmno"
                             " left join person p on p.psno = s.psno"
                             " order by s.bmno, s.psno"),
        {&single, &shared, &kinds});
}

const unsigned kWholeRecordNoStep = ByOrder | ByGoods | ByDepart | ByPerson;

// Records are stamped at the start of their day; one stamped at another time of the same day
// still belongs to that day's row. Stamps sort by day, so a day's stamps are neighbours.
ResultSet foldedByDay(ResultSet stamped)
{
    ResultSet days;
    days.columns = stamped.columns;
    days.types = stamped.types;
    for (QVariantList& row : stamped.rows) {
        const QString day = DateText(DateOfText(row[0].toString()));
        if (!days.rows.empty() && days.rows.back()[0].toString() == day) {
            QVariantList& into = days.rows.back();
            into[1] = RoundDecimals(into[1].toDouble() + row[1].toDouble(), 4);
            into[2] = RoundDecimals(into[2].toDouble() + row[2].toDouble(), 2);
        } else {
            row[0] = day;
            days.rows.push_back(std::move(row));
        }
    }
    return days;
}

JjSumStatement sumStatement(Source source, JjSumKind kind, const TQryRep& qry)
{
    switch (kind) {
    case JjSumKind::Date: {
        const Conditions c = recordConditions(qry, AllFilters);
        return statement(QStringLiteral("select j.djdate, sum(j.sl) as sl, sum(j.je) as je from ") + recordSource(source)
                             + whereClause(c) + QStringLiteral(" group by j.djdate order by j.djdate"),
                         {&c});
    }
    case JjSumKind::Order:
        return recordTotals(source, qry, kWholeRecordNoStep, QStringLiteral("orderno"), QString(),
                            QStringLiteral("s.orderno"), QString(), QStringLiteral("s.orderno"));
    case JjSumKind::OrderGx:
        return recordTotals(source, qry, AllFilters, QStringLiteral("orderno,gxno"), named("gxno"),
                            QStringLiteral("s.orderno, s.gxno, coalesce(gx.gxname, '') as gxname"), kStepName,
                            QStringLiteral("s.orderno, s.gxno"));
    case JjSumKind::Goods:
        return recordTotals(source, qry, kWholeRecordNoStep, QStringLiteral("spno"), named("spno"),
                            QStringLiteral("s.spno, coalesce(g.spname, '') as spname"), kGoodsName,
                            QStringLiteral("s.spno"));
    case JjSumKind::GoodsGx:
        return recordTotals(
            source, qry, AllFilters, QStringLiteral("spno,gxno"), named("spno") + named("gxno"),
            QStringLiteral("s.spno, coalesce(g.spname, '') as spname, s.gxno, coalesce(gx.gxname, '') as gxname"),
            kGoodsName + kStepName, QStringLiteral("s.spno, s.gxno"));
    case JjSumKind::Gx:
        return recordTotals(source, qry, AllFilters, QStringLiteral("gxno"), named("gxno"),
                            QStringLiteral("s.gxno, coalesce(gx.gxname, '') as gxname"), kStepName,
                            QStringLiteral("s.gxno"));
    case JjSumKind::Depart:
        return source == Source::Totals ? storedWorkerTotals(qry, false) : departTotals(qry);
    case JjSumKind::Person:
        return source == Source::Totals ? storedWorkerTotals(qry, true) : personTotals(qry);
    }
    return {};
}

} // namespace

JjSumStatement JjdataSumStatement(JjSumKind kind, const TQryRep& qry)
{
    return sumStatement(totalsServe(kind, qry) ? Source::Totals : Source::Records, kind, qry);
}

JjSumStatement JjdataRecordSumStatement(JjSumKind kind, const TQryRep& qry)
{
    return sumStatement(Source::Records, kind, qry);
}

ResultSet GetJjdataSumByDate(const TQryRep& qry)
{
    return foldedByDay(fetchTotals(JjdataSumStatement(JjSumKind::Date, qry)));
}

ResultSet GetJjdataSumByOrder(const TQryRep& qry) { return fetchTotals(JjdataSumStatement(JjSumKind::Order, qry)); }
ResultSet GetJjdataSumByOrderGx(const TQryRep& qry) { return fetchTotals(JjdataSumStatement(JjSumKind::OrderGx, qry)); }
ResultSet GetJjdataSumByGoods(const TQryRep& qry) { return fetchTotals(JjdataSumStatement(JjSumKind::Goods, qry)); }
ResultSet GetJjdataSumByGoodsGx(const TQryRep& qry) { return fetchTotals(JjdataSumStatement(JjSumKind::GoodsGx, qry)); }
ResultSet GetJjdataSumByGx(const TQryRep& qry) { return fetchTotals(JjdataSumStatement(JjSumKind::Gx, qry)); }
namespace {

long long centsOf(const ResultSet& rs)
{
    const int je = rs.columns.indexOf(QStringLiteral("je"));
    long long cents = 0;
    for (const QVariantList& row : rs.rows)
        cents += Cents(row[je].toDouble());
    return cents;
}

// What the shares of multi-worker records leave of their amounts belongs to no department and no
// employee; a row of its own keeps the total equal to the records' total of the same range.
ResultSet withUndistributed(ResultSet rs, TQryRep qry, bool byPerson)
{
    // The summary by department does not filter by employee.
    if (!byPerson)
        qry.psno.clear();
    if (!qry.bmno.isEmpty() || !qry.psno.isEmpty())
        return rs;
    const QString nameColumn = byPerson ? QStringLiteral("psname") : QStringLiteral("bmname");
    const long long left = centsOf(fetchTotals(JjdataSumStatement(JjSumKind::Date, qry))) - centsOf(rs);
    if (left == 0)
        return rs;
    QVariantList row;
    for (const QString& column : rs.columns) {
        if (column == QLatin1String("je"))
            row << double(left) / 100.0;
        else if (column == QLatin1String("sl"))
            row << 0.0;
        else
            row << (column == nameColumn ? kUndistributed : QString());
    }
    rs.rows.push_back(row);
    return rs;
}

} // namespace

ResultSet GetJjdataSumByDepart(const TQryRep& qry)
{
    return withUndistributed(fetchTotals(JjdataSumStatement(JjSumKind::Depart, qry)), qry, false);
}

ResultSet GetJjdataSumByPerson(const TQryRep& qry)
{
    return withUndistributed(fetchTotals(JjdataSumStatement(JjSumKind::Person, qry)), qry, true);
}
