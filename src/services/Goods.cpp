/*
 * Keeps the goods table and lists it. Both lists share one column set joined to the category
 * table. Each write follows one order: check the menu right, trim a private copy of the input,
 * open a transaction, run the checks inside it, start a History::RowWatch before the change and
 * record it after, write the operation log, commit, and only then announce the change. A changed
 * product code carries the product's route rows in goods_gx along with it, and deleting removes
 * the route before the product.
 */
#include "services/Goods.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/LikePattern.h"
#include "platform/Pinyin.h"
#include "platform/Transaction.h"
#include "services/CatalogueRules.h"
#include "services/Rights.h"
#include "services/RowChecks.h"
#include "services/TextSearch.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/DBFun.h"
#include "store/OperationLog.h"

namespace {

// Ends with the from clause and a trailing space, so callers append "where …" directly. The inner
// join drops goods whose category row is missing, and gxsl counts each product's route rows with a
// correlated subquery.
const QString kGoodsColumns = QStringLiteral(
    "select g.spno, g.spname, g.spmodal, g.hlpcode, g.typeno, g.mm, coalesce(g.state, 0) as state, t.typename, "
    "case when coalesce(g.state, 0) = 1 then '停用' else '正常' end as state_desc, "
    "(select count(gx.gxno) from goods_gx gx where gx.spno = g.spno) as gxsl "
    "from goods g inner join goodstype t on g.typeno = t.typeno ");

bool goodsExists(const QString& spno)
{
    Query q(QStringLiteral("select 1 from goods where spno = :spno"));
    q.bind(QStringLiteral(":spno"), spno);
    return AnyRow(q);
}

// Binds the six placeholders that the insert and the update share. The update binds :old itself,
// and state is never written here, so an added product keeps the column's default.
void bindGoods(Query& q, const TGood& g)
{
    q.bind(QStringLiteral(":spno"), g.spno)
        .bind(QStringLiteral(":spname"), g.spname)
        .bind(QStringLiteral(":spmodal"), g.spmodal)
        .bind(QStringLiteral(":hlpcode"), g.hlpcode)
        .bind(QStringLiteral(":typeno"), g.typeno)
        .bind(QStringLiteral(":mm"), g.mm);
}

void insertGoods(const TGood& g)
{
    Query q(QStringLiteral("insert into goods (spno, spname, spmodal, hlpcode, typeno, mm) "
                           "values (:spno, :spname, :spmodal, :hlpcode, :typeno, :mm)"));
    bindGoods(q, g);
    q.exec();
}

// The route goes with the product. Lines under the new code can only be left over from outside
// the program (no product holds that code), so they give way.
void moveRoute(const QString& oldCode, const QString& newCode)
{
    // Runs before the update, so the moved rows never sit beside leftover rows under the same
    // code.
    Query leftover(QStringLiteral("delete from goods_gx where spno = :new"));
    leftover.bind(QStringLiteral(":new"), newCode).exec();
    Query q(QStringLiteral("update goods_gx set spno = :new where spno = :old"));
    q.bind(QStringLiteral(":new"), newCode).bind(QStringLiteral(":old"), oldCode).exec();
}

} // namespace

// typeno becomes a prefix pattern, so "01" also lists "0101". The binds follow the clauses, and
// state -1 adds neither the state clause nor its bind.
ResultSet GetGoodsList(const QString& typeno, int state)
{
    QString sql = kGoodsColumns + QStringLiteral("where g.typeno like :typeno") + QLatin1String(kLikeEscape);
    if (state >= 0)
        sql += QStringLiteral(" and coalesce(g.state, 0) = :state");
    sql += QStringLiteral(" order by g.spno");
    Query q(sql);
    q.bind(QStringLiteral(":typeno"), LikePrefix(typeno));
    if (state >= 0)
        q.bind(QStringLiteral(":state"), state);
    return FetchAll(q);
}

// The count 3 passed to BindContainsAny must match the three columns given to ContainsAnyClause.
// The same state is bound to :state and :tstate, so state 0 asks for a product in use within a
// category in use.
ResultSet SearchGoods(const QString& text, int state)
{
    QString sql = kGoodsColumns + QStringLiteral("where ") + ContainsAnyClause({"g.spno", "g.spname", "g.hlpcode"});
    if (state >= 0)
        sql += QStringLiteral(" and coalesce(g.state, 0) = :state and coalesce(t.tstate, 0) = :tstate");
    sql += QStringLiteral(" order by g.typeno, g.spno");
    Query q(sql);
    BindContainsAny(q, 3, text);
    if (state >= 0)
        q.bind(QStringLiteral(":state"), state).bind(QStringLiteral(":tstate"), state);
    return FetchAll(q);
}

// Unlike ImportGoods, this stores an empty mnemonic code as given.
void AddGoods(const TGood& entry)
{
    RequireRight(kMenuGoods);
    TGood goods = entry;
    TrimGoods(goods);
    Transaction tx;
    RequireNoProblem(GoodsProblem(goods));
    RequireNoProblem(CodeProblem(CatalogueKind::Goods, goods.spno, QString(), true));
    History::RowWatch history(History::Kind::Goods, QStringLiteral("goods"), {{QStringLiteral("spno"), goods.spno}});
    insertGoods(goods);
    history.record(goods.spno, goods.spno + QLatin1Char(' ') + goods.spname);
    WriteLog(QStringLiteral("新增产品 ") + goods.spno);
    tx.commit();
    AnnounceChange(RecordKind::Goods, goods.spno);
}

void UpdateGoods(const TGood& entry)
{
    RequireRight(kMenuGoods);
    TGood goods = entry;
    TrimGoods(goods);
    // The row is found by spno2 when it is given, else by spno. Example: spno2 "A1" and spno "A2"
    // update row A1 to A2, then its route rows move from A1 to A2.
    const QString oldCode = goods.spno2.isEmpty() ? goods.spno : goods.spno2;
    const bool renamed = IsOtherCode(oldCode, goods.spno);
    Transaction tx;
    RequireNoProblem(GoodsProblem(goods));
    if (!goodsExists(oldCode))
        throw AppError(QStringLiteral("对象不存在"));
    RequireNoProblem(CodeProblem(CatalogueKind::Goods, goods.spno, oldCode, false));
    // Watched under the old key and recorded under the new one, since the update may change the
    // key column.
    History::RowWatch history(History::Kind::Goods, QStringLiteral("goods"), {{QStringLiteral("spno"), oldCode}});
    Query q(QStringLiteral("update goods set spno = :spno, spname = :spname, spmodal = :spmodal, hlpcode = :hlpcode, "
                           "typeno = :typeno, mm = :mm where spno = :old"));
    bindGoods(q, goods);
    q.bind(QStringLiteral(":old"), oldCode).exec();
    if (renamed)
        moveRoute(oldCode, goods.spno);
    history.record(goods.spno, goods.spno + QLatin1Char(' ') + goods.spname, {{QStringLiteral("spno"), goods.spno}});
    WriteLog(QStringLiteral("修改产品 ") + CodeChangeText(oldCode, goods.spno));
    tx.commit();
    AnnounceChange(RecordKind::Goods, QVariantList{oldCode, goods.spno});
}

void DeleteGoods(const QString& spno)
{
    RequireRight(kMenuGoods);
    Transaction tx;
    // Existence is checked before DeleteRefusal, so an unknown code gets the not-found error
    // rather than a refusal.
    if (!goodsExists(spno))
        throw AppError(QStringLiteral("对象不存在"));
    if (const QString refusal = DeleteRefusal(CatalogueKind::Goods, spno); !refusal.isEmpty())
        throw Refusal(refusal);
    History::RowWatch history(History::Kind::Goods, QStringLiteral("goods"), {{QStringLiteral("spno"), spno}});
    // A second watch covers the product's route rows, which are deleted first.
    History::RowWatch routeHistory(History::Kind::Goods, QStringLiteral("goods_gx"), {{QStringLiteral("spno"), spno}}, {QStringLiteral("gxno")});
    Query route(QStringLiteral("delete from goods_gx where spno = :spno"));
    route.bind(QStringLiteral(":spno"), spno).exec();
    Query q(QStringLiteral("delete from goods where spno = :spno"));
    q.bind(QStringLiteral(":spno"), spno).exec();
    // The name comes from the watch's before image, because the goods row is already gone at this
    // point.
    const QString label = spno + QLatin1Char(' ') + history.before().value(QStringLiteral("spname")).toString();
    routeHistory.record(spno, label);
    history.record(spno, label);
    WriteLog(QStringLiteral("删除产品 ") + spno);
    tx.commit();
    AnnounceChange(RecordKind::Goods, spno);
    // Both the product and its route changed, so both kinds are announced.
    AnnounceChange(RecordKind::GoodsGx, spno);
}

void SetGoodsState(const QString& spno, int state)
{
    RequireRight(kMenuGoods);
    // The flag is checked before the transaction opens. RequireRowTouched then turns an unknown
    // code, which updates no row, into an error.
    RequireStateFlag(state);
    Transaction tx;
    History::RowWatch history(History::Kind::Goods, QStringLiteral("goods"), {{QStringLiteral("spno"), spno}});
    Query q(QStringLiteral("update goods set state = :state where spno = :spno"));
    q.bind(QStringLiteral(":state"), state).bind(QStringLiteral(":spno"), spno).exec();
    RequireRowTouched(q);
    history.record(spno, spno + QLatin1Char(' ') + history.before().value(QStringLiteral("spname")).toString());
    WriteLog((state == 1 ? QStringLiteral("停用产品 ") : QStringLiteral("启用产品 ")) + spno);
    tx.commit();
    AnnounceChange(RecordKind::Goods, spno);
}

// Existing codes are skipped without counting or error, an empty mnemonic code is made from the
// name, and each check names its 1-based row. Example: five rows, two of whose codes already
// exist, add 3 and return 3. The summary history and log are written only when something was
// added, but the change is announced in every case.
int ImportGoods(const std::vector<TGood>& rows)
{
    RequireRight(kMenuGoodsImport);
    Transaction tx;
    int added = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        TGood g = rows[i];
        TrimGoods(g);
        RequireImportCode(g.spno, int(i) + 1);
        RequireImportRow(GoodsProblem(g), int(i) + 1);
        if (RecordExistsIn(QStringLiteral("goods"), QStringLiteral("spno"), g.spno))
            continue;
        if (g.hlpcode.isEmpty())
            g.hlpcode = MakeHlpCode(g.spname);
        History::RowWatch history(History::Kind::Goods, QStringLiteral("goods"), {{QStringLiteral("spno"), g.spno}});
        insertGoods(g);
        history.record(g.spno, g.spno + QLatin1Char(' ') + g.spname);
        ++added;
    }
    if (added > 0) {
        History::Write(History::Kind::Goods, QString(), QStringLiteral("导入产品 %1 条").arg(added), History::kImport);
        WriteLog(QStringLiteral("导入产品 %1 条").arg(added));
    }
    tx.commit();
    AnnounceChange(RecordKind::Goods);
    return added;
}
