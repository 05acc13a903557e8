#include "services/GzSumDepart.h"

#include "platform/Database.h"
#include "services/GzColumns.h"
#include "services/GzMonth.h"
#include "services/Gzdata.h"

#include <algorithm>

namespace {

// The month's item codes in snapshot order with whether their column holds numbers.
std::vector<GzdataColumn> monthItems(int year, int month)
{
    const std::vector<GzdataColumn> present = GzdataItemColumns();
    std::vector<GzdataColumn> items;
    for (const QString& code : GetGzdataItemCodes(year, month)) {
        const auto it = std::find_if(present.begin(), present.end(), [&](const GzdataColumn& c) { return c.name == code; });
        items.push_back({code, it == present.end() || it->numeric});
    }
    return items;
}

// The column types the forms format and sum by, whatever the driver reports for an expression
// column that starts with an empty value.
ResultSet typed(ResultSet rs, const std::vector<GzdataColumn>& items)
{
    for (int c = 0; c < rs.columnCount(); ++c) {
        const QString& name = rs.columns[c];
        if (name == QLatin1String("typecount") || name == QLatin1String("xcount")) {
            rs.types[c] = QMetaType::fromType<int>();
            continue;
        }
        const auto it = std::find_if(items.begin(), items.end(), [&](const GzdataColumn& i) { return i.name == name; });
        if (it != items.end())
            rs.types[c] = it->numeric ? QMetaType::fromType<double>() : QMetaType::fromType<QString>();
    }
    return rs;
}

Query& bindMonth(Query& q, const TQryRep& qry)
{
    return q.bind(QStringLiteral(":xyear"), qry.xyear).bind(QStringLiteral(":xmonth"), qry.xmonth);
}

} // namespace

ResultSet GetGzSumDepartList(const TQryRep& qry)
{
    RequireGzMonth(qry.xyear, qry.xmonth);
    const std::vector<GzdataColumn> items = monthItems(qry.xyear, qry.xmonth);
    QString sums;
    for (const GzdataColumn& item : items) {
        const QString quoted = QuotedGzColumn(item.name);
        // Summed doubles drift in the last binary places; the summary is money, to the cent.
        sums += item.numeric ? QStringLiteral(", round(sum(j.") + quoted + QStringLiteral("), 2) as ") + quoted
                             : QStringLiteral(", null as ") + quoted;
    }
    // A department's employees are those whose department code begins with its code: itself and
    // every department below it. substr compares exactly, where LIKE would read "_" and "%".
    const QString level = qry.bmno_pno.isEmpty() ? QStringLiteral("(t.pno is null or t.pno = '')")
                                                 : QStringLiteral("t.pno = :pno");
    Query q(QStringLiteral("select t.bmno, t.bmname, "
                           "(select count(*) from depart t2 where t2.pno = t.bmno) as typecount, "
                           "(select count(*) from person p2 where p2.bmno = t.bmno) as xcount")
            + sums
            + QStringLiteral(" from depart t "
                             "left join person p on substr(p.bmno, 1, length(t.bmno)) = t.bmno "
                             "left join gzdata j on j.psno = p.psno and j.xyear = :xyear and j.xmonth = :xmonth "
                             "where ")
            + level + QStringLiteral(" group by t.bmno, t.bmname order by t.bmno"));
    bindMonth(q, qry);
    if (!qry.bmno_pno.isEmpty())
        q.bind(QStringLiteral(":pno"), qry.bmno_pno);
    return typed(FetchAll(q), items);
}

ResultSet GetGzSumPersonList(const TQryRep& qry)
{
    RequireGzMonth(qry.xyear, qry.xmonth);
    const std::vector<GzdataColumn> items = monthItems(qry.xyear, qry.xmonth);
    QString values;
    for (const GzdataColumn& item : items) {
        const QString quoted = QuotedGzColumn(item.name);
        values += QStringLiteral(", d.") + quoted + QStringLiteral(" as ") + quoted;
    }
    Query q(QStringLiteral("select p.psno as bmno, ") + GzShownNameSql(QStringLiteral("p"))
            + QStringLiteral(" as bmname, 0 as typecount, 0 as xcount") + values
            + QStringLiteral(" from person p "
                             "left join gzdata d on d.psno = p.psno and d.xyear = :xyear and d.xmonth = :xmonth")
            + (qry.bmno_pno.isEmpty() ? QString() : QStringLiteral(" where p.bmno = :pno"))
            + QStringLiteral(" order by p.psno"));
    bindMonth(q, qry);
    BindGzLeaverMark(q);
    if (!qry.bmno_pno.isEmpty())
        q.bind(QStringLiteral(":pno"), qry.bmno_pno);
    return typed(FetchAll(q), items);
}
