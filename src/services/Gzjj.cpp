#include "services/Gzjj.h"

#include "platform/BatchInsert.h"
#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/Numbers.h"
#include "platform/Transaction.h"
#include "services/GzMonth.h"

#include <map>

namespace {

struct PersonTotal {
    QString psno;
    double jje = 0;
    double sje = 0;
};

// Each kind of amount is summed per employee by the database and combined here, keyed the way the
// database compares codes.
std::map<QString, PersonTotal> monthAmounts(const MonthRange& range)
{
    // The codes come out as the employee list writes them, however a record spelt them.
    Query q(QStringLiteral(
        "select coalesce(p.psno, t.psno) as psno, t.jje, t.sje from ("
        "select j.psno as psno, sum(case when j.jjtype = '204' then 0 else j.je end) as jje, "
        "sum(case when j.jjtype = '204' then j.je else 0 end) as sje "
        "from jjdata j where j.pstype = '301' and j.djdate >= :from1 and j.djdate < :to1 group by j.psno "
        "union all "
        "select d.psno as psno, sum(d.je) as jje, 0 as sje "
        "from jjdata j inner join jjdata_ps d on d.pid = j.pid "
        "where j.pstype = '302' and j.djdate >= :from2 and j.djdate < :to2 group by d.psno"
        ") t left join person p on p.psno = t.psno"));
    q.bind(QStringLiteral(":from1"), range.from)
        .bind(QStringLiteral(":to1"), range.to)
        .bind(QStringLiteral(":from2"), range.from)
        .bind(QStringLiteral(":to2"), range.to)
        .exec();
    std::map<QString, PersonTotal> totals;
    while (q.next()) {
        const QString psno = q.text(QStringLiteral("psno"));
        if (psno.isEmpty())
            continue;   // a record without a worker belongs to nobody's wage
        PersonTotal& t = totals[psno.toLower()];
        if (t.psno.isEmpty())
            t.psno = psno;
        t.jje += q.toDouble(QStringLiteral("jje"));
        t.sje += q.toDouble(QStringLiteral("sje"));
    }
    return totals;
}

} // namespace

ResultSet CalcGzjj(int year, int month)
{
    RequireGzMonth(year, month);
    Transaction tx;
    Query clear(QStringLiteral("delete from gzjj where xyear = :xyear and xmonth = :xmonth"));
    clear.bind(QStringLiteral(":xyear"), year).bind(QStringLiteral(":xmonth"), month).exec();

    BatchInsert insert(QStringLiteral("gzjj"), {QStringLiteral("xyear"), QStringLiteral("xmonth"), QStringLiteral("psno"),
                                                 QStringLiteral("jje"), QStringLiteral("sje")});
    for (const auto& [key, t] : monthAmounts(MonthOf(year, month)))
        // Amounts are whole cents; the sum of binary fractions is brought back to them.
        insert.add({year, month, t.psno, RoundDecimals(t.jje, 2), RoundDecimals(t.sje, 2)});
    insert.finish();
    tx.commit();

    Query q(QStringLiteral("select xyear, xmonth, psno, jje, sje from gzjj where xyear = :xyear and xmonth = :xmonth "
                           "order by psno"));
    q.bind(QStringLiteral(":xyear"), year).bind(QStringLiteral(":xmonth"), month);
    return FetchAll(q);
}
