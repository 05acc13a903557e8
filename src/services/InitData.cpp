#include "services/InitData.h"

#include "platform/Database.h"
#include "platform/Transaction.h"
#include "services/Gzdata.h"
#include "services/Rights.h"
#include "store/ChangeNotifier.h"
#include "store/JjTotals.h"
#include "store/OperationLog.h"
#include "store/Session.h"

namespace {

void run(const char* sql) { Query(QString::fromLatin1(sql)).exec(); }

// Step-worker rows name a step and an employee; with either catalogue gone they point at nobody.
void wipeStepWorkers() { run("delete from jjgx_ps"); }

} // namespace

void WipeData(const TInitItem& s)
{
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
        Query funcs(QStringLiteral("delete from rolelist2 where operno <> :me"));
        funcs.bind(QStringLiteral(":me"), CurrentOperNo).exec();
        Query ops(QStringLiteral("delete from operator where operno <> :super and operno <> :me"));
        ops.bind(QStringLiteral(":super"), kSuperOperNo).bind(QStringLiteral(":me"), CurrentOperNo).exec();
    }
    if (s.gzxm) {
        run("delete from gzxm");
        run("delete from gzgs");
    }
    if (s.item)
        run("delete from item");
    if (s.log)
        run("delete from xlogs");
}

void InitData(const TInitItem& selection)
{
    Transaction tx;
    RequireRight(kMenuInit);
    WipeData(selection);
    // Written after the wipe, so an emptied log still tells who emptied it.
    WriteLog(QStringLiteral("数据初始化"));
    tx.commit();
    AnnounceChange(RecordKind::Everything);
}
