/*
 * Keeps the workers assigned to each step in jjgx_ps. Each write checks the step editor's right,
 * opens a Transaction and validates. It sets up a History::RowWatch on the (gxno, psno) row, runs
 * one statement, then records history under the step's code and writes an operation log line. It
 * commits and only then announces the change. A throw anywhere before the commit skips both the
 * commit and the announcement. The list read joins employees and departments.
 */
#include "services/GxPs.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Transaction.h"
#include "services/CatalogueRules.h"
#include "services/RowChecks.h"
#include "services/Rights.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/DBFun.h"
#include "store/OperationLog.h"

namespace {

// Log text for one assignment, e.g. step G01 and worker P007 give "G01/P007".
QString pairText(const QString& gxno, const QString& psno) { return gxno + QLatin1Char('/') + psno; }

} // namespace

ResultSet GetGxPsList(const QString& gxno)
{
    // Inner joins to person and depart hide assignments whose employee or department is unknown.
    Query q(QStringLiteral("select d.gxno, d.psno, coalesce(d.xs, 0) as xs, coalesce(d.xje, 0) as xje, p.psname, "
                           "p.bmno, dp.bmname, p.job "
                           "from jjgx_ps d inner join person p on d.psno = p.psno "
                           "inner join depart dp on p.bmno = dp.bmno "
                           "where d.gxno = :gxno order by d.psno"));
    q.bind(QStringLiteral(":gxno"), gxno);
    return FetchAll(q);
}

void AddGxPs(const QString& gxno, const QString& psno)
{
    RequireRight(kMenuGx);
    Transaction tx;
    // Both codes must exist before the pair may be added.
    if (!RecordExists(QStringLiteral("jjgx"), QStringLiteral("gxno"), gxno)
        || !RecordExists(QStringLiteral("person"), QStringLiteral("psno"), psno))
        throw AppError(QStringLiteral("对象不存在"));
    Query exists(QStringLiteral("select 1 from jjgx_ps where gxno = :gxno and psno = :psno"));
    exists.bind(QStringLiteral(":gxno"), gxno).bind(QStringLiteral(":psno"), psno);
    if (AnyRow(exists))
        throw Refusal(QStringLiteral("员工已存在"));
    // The watch is created before the insert and recorded after it, so history sees the row as it
    // was and as it becomes.
    History::RowWatch history(History::Kind::Gx, QStringLiteral("jjgx_ps"), {{QStringLiteral("gxno"), gxno}, {QStringLiteral("psno"), psno}}, {QStringLiteral("psno")});
    Query q(QStringLiteral("insert into jjgx_ps (gxno, psno) values (:gxno, :psno)"));
    q.bind(QStringLiteral(":gxno"), gxno).bind(QStringLiteral(":psno"), psno).exec();
    history.record(gxno, gxno + QStringLiteral(" 工序员工"));
    WriteLog(QStringLiteral("新增工序员工 ") + pairText(gxno, psno));
    tx.commit();
    // Only reached after a successful commit, so listeners are told only of saved changes.
    AnnounceChange(RecordKind::GxPs, gxno);
}

void DeleteGxPs(const QString& gxno, const QString& psno)
{
    RequireRight(kMenuGx);
    Transaction tx;
    History::RowWatch history(History::Kind::Gx, QStringLiteral("jjgx_ps"), {{QStringLiteral("gxno"), gxno}, {QStringLiteral("psno"), psno}}, {QStringLiteral("psno")});
    Query q(QStringLiteral("delete from jjgx_ps where gxno = :gxno and psno = :psno"));
    q.bind(QStringLiteral(":gxno"), gxno).bind(QStringLiteral(":psno"), psno).exec();
    // A delete that touches no row is refused, which covers an unknown pair.
    RequireRowTouched(q);
    history.record(gxno, gxno + QStringLiteral(" 工序员工"));
    WriteLog(QStringLiteral("删除工序员工 ") + pairText(gxno, psno));
    tx.commit();
    AnnounceChange(RecordKind::GxPs, gxno);
}

// xje comes before xs in the parameters. Callers must keep that order; the SQL binds by name.
void UpdateGxPs(const QString& gxno, const QString& psno, double xje, double xs)
{
    RequireRight(kMenuGx);
    Transaction tx;
    // Negative values are refused before any write.
    RequireNoProblem(StepWorkerProblem(xs, xje));
    History::RowWatch history(History::Kind::Gx, QStringLiteral("jjgx_ps"), {{QStringLiteral("gxno"), gxno}, {QStringLiteral("psno"), psno}}, {QStringLiteral("psno")});
    Query q(QStringLiteral("update jjgx_ps set xs = :xs, xje = :xje where gxno = :gxno and psno = :psno"));
    q.bind(QStringLiteral(":xs"), xs)
        .bind(QStringLiteral(":xje"), xje)
        .bind(QStringLiteral(":gxno"), gxno)
        .bind(QStringLiteral(":psno"), psno)
        .exec();
    // No row updated means the pair does not exist, and the update is refused.
    RequireRowTouched(q);
    history.record(gxno, gxno + QStringLiteral(" 工序员工"));
    WriteLog(QStringLiteral("修改工序员工 ") + pairText(gxno, psno));
    tx.commit();
    AnnounceChange(RecordKind::GxPs, gxno);
}
