#include "services/Params.h"

#include "platform/Database.h"
#include "platform/Transaction.h"
#include "services/Rights.h"
#include "store/ChangeNotifier.h"
#include "store/OperationLog.h"

void SaveParams(const ParamValues& values)
{
    Transaction tx;
    RequireRight(kMenuParams);
    for (const auto& [pcode, pvalue] : values) {
        Query q(QStringLiteral("insert into params (pcode, pvalue) values (:pcode, :pvalue) "
                               "on conflict (pcode) do update set pvalue = excluded.pvalue"));
        q.bind(QStringLiteral(":pcode"), pcode).bind(QStringLiteral(":pvalue"), pvalue).exec();
    }
    WriteLog(QStringLiteral("参数设置"));
    tx.commit();
    AnnounceChange(RecordKind::Params);
}
