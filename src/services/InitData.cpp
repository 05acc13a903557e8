#include "services/InitData.h"

#include "platform/Database.h"
#include "platform/Transaction.h"
#include "services/Gzdata.h"
#include "services/Rights.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/JjTotals.h"
#include "store/OperationLog.h"
#include "store/Session.h"

namespace {

using Emptied = std::vector<std::pair<QString, int>>;

// "delete from <table>": the table and its count go to emptied.
void run(Emptied& emptied, const char* sql)
{
    Query q(QString::fromLatin1(sql));
    q.exec();
    emptied.push_back({QString::fromLatin1(sql).section(QLatin1Char(' '), 2, 2), q.numRowsAffected()});
}

} // namespace

std::vector<std::pair<QString, int>> WipeData(const TInitItem& s)
{
    Emptied emptied;
    auto run = [&](const char* sql) { ::run(emptied, sql); };
    // Step-worker rows name a step and an employee; with either catalogue gone they point at nobody.
    auto wipeStepWorkers = [&] { run("delete from jjgx_ps"); };
    if (s.djdata) {
        run("delete from djdata_gx");
        run("delete from djdata");
    }
    if (s.jjdata) {
        run("delete from jjdata_ps");
        run("delete from jjdata");
        JjTotals::Clear();
    }
    if (s.gzdata) {
        // Before the rows go: they tell which months are emptied.
        CountEveryGzdataMonthChange();
        run("delete from gzdata");
        run("delete from gzxm_m");
        run("delete from gzjj");
    }
    if (s.depart)
        run("delete from depart");
    if (s.person) {
        run("delete from person");
        wipeStepWorkers();
    }
    if (s.gx) {
        run("delete from jjgx");
        wipeStepWorkers();
    }
    if (s.gxtype)
        run("delete from jjgxtype");
    if (s.goods) {
        run("delete from goods");
        run("delete from goods_gx");
    }
    if (s.goodstype)
        run("delete from goodstype");
    if (s.operator_) {
        // The operator at the keyboard keeps his row and his rights: he is still working.
        Query rights(QStringLiteral("delete from rolelist where operno <> :me"));
        rights.bind(QStringLiteral(":me"), CurrentOperNo).exec();
        emptied.push_back({QStringLiteral("rolelist"), rights.numRowsAffected()});
        Query funcs(QStringLiteral("delete from rolelist2 where operno <> :me"));
        funcs.bind(QStringLiteral(":me"), CurrentOperNo).exec();
        emptied.push_back({QStringLiteral("rolelist2"), funcs.numRowsAffected()});
        Query ops(QStringLiteral("delete from operator where operno <> :super and operno <> :me"));
        ops.bind(QStringLiteral(":super"), kSuperOperNo).bind(QStringLiteral(":me"), CurrentOperNo).exec();
        emptied.push_back({QStringLiteral("operator"), ops.numRowsAffected()});
    }
    if (s.gzxm) {
        run("delete from gzxm");
        run("delete from gzgs");
    }
    if (s.item)
        run("delete from item");
    if (s.log)
        run("delete from xlogs");
    if (s.history)
        run("delete from xhistory");
    return emptied;
}

void InitData(const TInitItem& selection)
{
    Transaction tx;
    RequireRight(kMenuInit);
    // Written after the wipe, so an emptied history still tells who emptied what.
    History::Writer history;
    for (const auto& [table, count] : WipeData(selection))
        if (count > 0)
            history.add({History::Kind::Database, QStringLiteral("init"), QStringLiteral("数据初始化"), History::kInitialise,
                         table, QStringLiteral("%1 条").arg(count), QStringLiteral("0 条")});
    history.add({History::Kind::Database, QStringLiteral("init"), QStringLiteral("数据初始化"), History::kInitialise,
                 QStringLiteral("变更记录"), {}, selection.history ? QStringLiteral("清空") : QStringLiteral("保留")});
    history.finish();
    // Written after the wipe, so an emptied log still tells who emptied it.
    WriteLog(QStringLiteral("数据初始化"));
    tx.commit();
    AnnounceChange(RecordKind::Everything);
}
