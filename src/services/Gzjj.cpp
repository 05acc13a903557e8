#include "services/Gzjj.h"

#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/Numbers.h"
#include "platform/RowStream.h"
#include "platform/Transaction.h"
#include "services/GzMonth.h"

#include <map>

namespace {

struct PersonTotal {
    QString psno;
    double jje = 0;
    double sje = 0;
};

// The day totals per employee hold every amount of the month already summed per stamp,
// department and employee (store/JjTotals), time wage apart: the month is their rows, not its
// records. Summed per employee by the database and combined here, keyed the way the database
// compares codes.
std::map<QString, PersonTotal> monthAmounts(const MonthRange& range)
{
    // The codes come out as the employee list writes them, however a record spelt them.
    Query q(QStringLiteral(
        "select coalesce(p.psno, t.psno) as psno, t.jje, t.sje from ("
        "select s.psno as psno, sum(s.je) - sum(s.sje) as jje, sum(s.sje) as sje "
        "from jjsum_ps_day s where s.djdate >= :from and s.djdate < :to group by s.psno"
        ") t left join person p on p.psno = t.psno"));
    q.bind(QStringLiteral(":from"), range.from).bind(QStringLiteral(":to"), range.to).exec();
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

    // A month's totals in one statement on a server (each column one array), straight into the file.
    RowInserter insert(QStringLiteral("gzjj"),
                       {QStringLiteral("xyear"), QStringLiteral("xmonth"), QStringLiteral("psno"), QStringLiteral("jje"), QStringLiteral("sje")},
                       {QStringLiteral("integer"), QStringLiteral("integer"), QStringLiteral("text"), QStringLiteral("float8"),
                        QStringLiteral("float8")});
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
