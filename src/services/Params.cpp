/*
 * Saves the parameter form's values as upserts in one transaction. It records a single history
 * entry for the watched params table and one log line, then announces the change after the commit.
 */
#include "services/Params.h"

#include "platform/Database.h"
#include "platform/Transaction.h"
#include "services/Rights.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/OperationLog.h"

void SaveParams(const ParamValues& values)
{
    Transaction tx;
    RequireRight(kMenuParams);
    History::RowWatch history(History::Kind::Params, QStringLiteral("params"), {}, {QStringLiteral("pcode")});
    history.setAction(History::kParams);
    // Each pair inserts a missing pcode or overwrites its value; a pcode repeated in values ends
    // up with its last value.
    for (const auto& [pcode, pvalue] : values) {
        Query q(QStringLiteral("insert into params (pcode, pvalue) values (:pcode, :pvalue) "
                               "on conflict (pcode) do update set pvalue = excluded.pvalue"));
        q.bind(QStringLiteral(":pcode"), pcode).bind(QStringLiteral(":pvalue"), pvalue).exec();
    }
    history.record(QStringLiteral("params"), QStringLiteral("系统参数"));
    WriteLog(QStringLiteral("参数设置"));
    tx.commit();
    AnnounceChange(RecordKind::Params);
}
