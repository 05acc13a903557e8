/*
 * Keeps the process routes in goods_gx: each row ties a product to a jjgx step with a quantity sl,
 * a piece price, an amount je and a sort number pxh. The lists join each line to its step and step
 * category. Writes follow one order: check the right, open a transaction, check, watch history,
 * write, log, commit, announce. Where this file writes an amount, it is sl × price rounded to
 * cents; copied and imported lines get no price and no amount.
 */
#include "services/GoodsGx.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Numbers.h"
#include "platform/Transaction.h"
#include "services/CatalogueRules.h"
#include "services/RowChecks.h"
#include "services/Rights.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/DBFun.h"
#include "store/OperationLog.h"

#include <algorithm>
#include <limits>

namespace {

// Columns and joins are split so GetAllGoodsGxList can put sp.spname between them. The inner joins
// drop lines whose step or step category is gone.
const QString kRouteColumns = QStringLiteral(
    "select g.spno, g.gxno, g.sl, g.price, g.je, g.pxh, j.gxname, j.unit, j.typeno, t.typename");
const QString kRouteJoins = QStringLiteral(
    " from goods_gx g inner join jjgx j on g.gxno = j.gxno inner join jjgxtype t on j.typeno = t.typeno");

void requireGoods(const QString& spno)
{
    Query q(QStringLiteral("select 1 from goods where spno = :spno"));
    q.bind(QStringLiteral(":spno"), spno);
    if (!AnyRow(q))
        throw AppError(QStringLiteral("对象不存在"));
}

// limit 1 because only the presence of a line matters.
bool hasRoute(const QString& spno)
{
    Query q(QStringLiteral("select 1 from goods_gx where spno = :spno limit 1"));
    q.bind(QStringLiteral(":spno"), spno);
    return AnyRow(q);
}

bool hasLine(const QString& spno, const QString& gxno)
{
    Query q(QStringLiteral("select 1 from goods_gx where spno = :spno and gxno = :gxno"));
    q.bind(QStringLiteral(":spno"), spno).bind(QStringLiteral(":gxno"), gxno);
    return AnyRow(q);
}

// A step with no row gives price 0.
double stepPrice(const QString& gxno)
{
    Query q(QStringLiteral("select price from jjgx where gxno = :gxno"));
    q.bind(QStringLiteral(":gxno"), gxno).exec();
    return q.next() ? q.toDouble(QStringLiteral("price")) : 0.0;
}

// New lines follow the route in steps of ten, after its largest sort number, so a line can later
// be put between two others without renumbering the rest.
qint64 nextSortNumber(const QString& spno)
{
    Query q(QStringLiteral("select max(pxh) as pxh from goods_gx where spno = :spno"));
    q.bind(QStringLiteral(":spno"), spno).exec();
    const qint64 largest = q.next() ? q.toInt(QStringLiteral("pxh")) : 0;
    // Examples: a largest value of 25 gives 30, 30 gives 40, and 0 or less gives 10.
    return largest > 0 ? largest / 10 * 10 + 10 : 10;
}

// Line key for the operation log, written as spno/gxno.
QString lineText(const QString& spno, const QString& gxno) { return spno + QLatin1Char('/') + gxno; }

// The product a route line belongs to, as the history shows it.
QString routeLabel(const QString& spno)
{
    // An unknown product leaves the name empty in the label.
    Query q(QStringLiteral("select spname from goods where spno = :spno"));
    q.bind(QStringLiteral(":spno"), spno).exec();
    return spno + QLatin1Char(' ') + (q.next() ? q.text(QStringLiteral("spname")) : QString()) + QStringLiteral(" 工序");
}

} // namespace

ResultSet GetGoodsGxList(const QString& spno)
{
    // Lines with equal pxh fall back to step code order.
    Query q(kRouteColumns + kRouteJoins + QStringLiteral(" where g.spno = :spno order by g.pxh, j.gxno"));
    q.bind(QStringLiteral(":spno"), spno);
    return FetchAll(q);
}

ResultSet GetAllGoodsGxList()
{
    // Only products with state NULL or 0 are exported. They are ordered by category, product code
    // and step code, not by sort number.
    Query q(kRouteColumns + QStringLiteral(", sp.spname") + kRouteJoins
            + QStringLiteral(" inner join goods sp on g.spno = sp.spno where coalesce(sp.state, 0) = 0 "
                             "order by sp.typeno, g.spno, g.gxno"));
    return FetchAll(q);
}

int AddGoodsGx(const QString& spno, const QStringList& gxnos)
{
    RequireRight(kMenuGoods);
    Transaction tx;
    requireGoods(spno);
    History::RowWatch history(History::Kind::Goods, QStringLiteral("goods_gx"), {{QStringLiteral("spno"), spno}}, {QStringLiteral("gxno")});
    QStringList added;
    // The sort number is read once and advances by 10 only for inserted steps, so skipped ones use
    // no number. Example: largest pxh 25 and steps a, b (already there), c give a 30 and c 40.
    qint64 pxh = nextSortNumber(spno);
    for (const QString& gxno : gxnos) {
        if (gxno.isEmpty() || hasLine(spno, gxno))
            continue;
        const double price = stepPrice(gxno);
        Query q(QStringLiteral("insert into goods_gx (spno, gxno, sl, price, je, pxh) "
                               "values (:spno, :gxno, 1, :price, :je, :pxh)"));
        q.bind(QStringLiteral(":spno"), spno)
            .bind(QStringLiteral(":gxno"), gxno)
            .bind(QStringLiteral(":price"), price)
            .bind(QStringLiteral(":je"), RoundDecimals(price, 2))   // one unit's amount, to the cent like every amount
            .bind(QStringLiteral(":pxh"), int(std::min<qint64>(pxh, std::numeric_limits<int>::max())))
            .exec();
        added << gxno;
        pxh += 10;
    }
    // The history is recorded even when nothing was added; the log is written only when something
    // was.
    history.record(spno, routeLabel(spno));
    if (!added.isEmpty())
        WriteLog(QStringLiteral("新增产品工序 ") + spno + QLatin1Char(' ') + added.join(QLatin1Char(',')));
    tx.commit();
    AnnounceChange(RecordKind::GoodsGx, spno);
    return int(added.size());
}

void UpdateGoodsGx(const QString& spno, const QString& gxno, int pxh, double price, double sl)
{
    RequireRight(kMenuGoods);
    Transaction tx;
    // The figures are checked before the write, inside the transaction; pxh is not checked.
    RequireNoProblem(RouteLineProblem(sl, price));
    History::RowWatch history(History::Kind::Goods, QStringLiteral("goods_gx"), {{QStringLiteral("spno"), spno}}, {QStringLiteral("gxno")});
    Query q(QStringLiteral("update goods_gx set sl = :sl, price = :price, je = :je, pxh = :pxh "
                           "where spno = :spno and gxno = :gxno"));
    // Example: sl 4 and price 1.25 store je 5.00.
    q.bind(QStringLiteral(":sl"), sl)
        .bind(QStringLiteral(":price"), price)
        .bind(QStringLiteral(":je"), RoundDecimals(sl * price, 2))
        .bind(QStringLiteral(":pxh"), pxh)
        .bind(QStringLiteral(":spno"), spno)
        .bind(QStringLiteral(":gxno"), gxno)
        .exec();
    // Touching no row means there is no line with this product and step, which is an error.
    RequireRowTouched(q);
    history.record(spno, routeLabel(spno));
    WriteLog(QStringLiteral("修改产品工序 ") + lineText(spno, gxno));
    tx.commit();
    AnnounceChange(RecordKind::GoodsGx, spno);
}

void DeleteGoodsGx(const QString& spno, const QString& gxno)
{
    RequireRight(kMenuGoods);
    Transaction tx;
    History::RowWatch history(History::Kind::Goods, QStringLiteral("goods_gx"), {{QStringLiteral("spno"), spno}}, {QStringLiteral("gxno")});
    Query q(QStringLiteral("delete from goods_gx where spno = :spno and gxno = :gxno"));
    q.bind(QStringLiteral(":spno"), spno).bind(QStringLiteral(":gxno"), gxno).exec();
    // The other lines keep their sort numbers.
    RequireRowTouched(q);
    history.record(spno, routeLabel(spno));
    WriteLog(QStringLiteral("删除产品工序 ") + lineText(spno, gxno));
    tx.commit();
    AnnounceChange(RecordKind::GoodsGx, spno);
}

int RepriceGoodsGx(const QString& spno)
{
    RequireRight(kMenuGoods);
    struct Line {
        QString gxno;
        double sl;
        double price;
    };
    Transaction tx;
    requireGoods(spno);
    // Lines are read into a vector inside their own block, so the reading query goes out of scope
    // before the updates run on the same table.
    std::vector<Line> lines;
    {
        // The left join keeps lines whose step is gone, and coalesce makes their price 0. A NULL
        // sl reads as 0, so je becomes 0. Example: sl 2 and step price 1.5 give je 3.00.
        Query q(QStringLiteral("select g.gxno, coalesce(g.sl, 0) as sl, coalesce(j.price, 0) as price "
                               "from goods_gx g left join jjgx j on j.gxno = g.gxno where g.spno = :spno"));
        q.bind(QStringLiteral(":spno"), spno).exec();
        while (q.next())
            lines.push_back({q.text(QStringLiteral("gxno")), q.toDouble(QStringLiteral("sl")),
                             q.toDouble(QStringLiteral("price"))});
    }
    History::RowWatch history(History::Kind::Goods, QStringLiteral("goods_gx"), {{QStringLiteral("spno"), spno}}, {QStringLiteral("gxno")});
    for (const Line& line : lines) {
        Query q(QStringLiteral("update goods_gx set price = :price, je = :je where spno = :spno and gxno = :gxno"));
        q.bind(QStringLiteral(":price"), line.price)
            .bind(QStringLiteral(":je"), RoundDecimals(line.price * line.sl, 2))
            .bind(QStringLiteral(":spno"), spno)
            .bind(QStringLiteral(":gxno"), line.gxno)
            .exec();
    }
    history.record(spno, routeLabel(spno));
    if (!lines.empty())
        WriteLog(QStringLiteral("更新产品工序单价 ") + spno);
    tx.commit();
    AnnounceChange(RecordKind::GoodsGx, spno);
    // Counts every line of the route, whether its price changed or not.
    return int(lines.size());
}

int CopyGoodsGx(const QString& spnoSrc, const QString& spnoDest)
{
    RequireRight(kMenuGoods);
    Transaction tx;
    // Refusals come in this order: the dialog's rule, then a destination that already has lines,
    // then a source without lines, and only then an unknown destination product.
    RequireNoProblem(RouteCopyProblem(spnoSrc, spnoDest));
    if (hasRoute(spnoDest))
        throw AppError(QStringLiteral("目标产品已包含工序，不能操作"));
    if (!hasRoute(spnoSrc))
        throw AppError(QStringLiteral("来源产品未包含工序，不能操作"));
    requireGoods(spnoDest);
    History::RowWatch history(History::Kind::Goods, QStringLiteral("goods_gx"), {{QStringLiteral("spno"), spnoDest}}, {QStringLiteral("gxno")});
    // Only gxno, sl and pxh are copied. price and je are left out, so the new lines hold neither
    // until edited or repriced.
    Query q(QStringLiteral("insert into goods_gx (spno, gxno, sl, pxh) "
                           "select :dest, gxno, sl, pxh from goods_gx where spno = :src"));
    q.bind(QStringLiteral(":dest"), spnoDest).bind(QStringLiteral(":src"), spnoSrc).exec();
    // The insert…select's affected row count is the number of lines copied.
    const int copied = q.numRowsAffected();
    history.record(spnoDest, routeLabel(spnoDest));
    WriteLog(QStringLiteral("复制产品工序 ") + spnoSrc + QStringLiteral(" 到 ") + spnoDest);
    tx.commit();
    AnnounceChange(RecordKind::GoodsGx, spnoDest);
    return copied;
}

int ImportGoodsGx(const std::vector<TGoodsGxLine>& lines)
{
    RequireRight(kMenuGoodsGxImport);
    Transaction tx;
    int matched = 0;
    int added = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        TGoodsGxLine line = lines[i];
        // Codes are trimmed before they are checked and looked up.
        line.spno = line.spno.trimmed();
        line.gxno = line.gxno.trimmed();
        RequireImportCode(line.spno, int(i) + 1);
        RequireImportCode(line.gxno, int(i) + 1);
        RequireImportRow(ImportedRouteLineProblem(line.sl), int(i) + 1);
        // Lines naming an unknown step or product are skipped without error and are not counted.
        if (!RecordExistsIn(QStringLiteral("jjgx"), QStringLiteral("gxno"), line.gxno)
            || !RecordExistsIn(QStringLiteral("goods"), QStringLiteral("spno"), line.spno))
            continue;
        // matched counts lines already in the route as well as added ones. Example: four lines,
        // one with an unknown product, one already there and two new, add 2 and return 3.
        ++matched;
        if (hasLine(line.spno, line.gxno))
            continue;
        History::RowWatch history(History::Kind::Goods, QStringLiteral("goods_gx"),
                                  {{QStringLiteral("spno"), line.spno}, {QStringLiteral("gxno"), line.gxno}}, {QStringLiteral("gxno")});
        // A quantity of 0 is stored as 1, and pxh is stored as given, without the numbering
        // AddGoodsGx uses.
        Query q(QStringLiteral("insert into goods_gx (gxno, spno, sl, pxh) values (:gxno, :spno, :sl, :pxh)"));
        q.bind(QStringLiteral(":gxno"), line.gxno)
            .bind(QStringLiteral(":spno"), line.spno)
            .bind(QStringLiteral(":sl"), line.sl == 0 ? 1.0 : line.sl)
            .bind(QStringLiteral(":pxh"), line.pxh)
            .exec();
        history.record(line.spno, routeLabel(line.spno));
        ++added;
    }
    if (added > 0) {
        History::Write(History::Kind::Goods, QString(), QStringLiteral("导入产品工序 %1 条").arg(added), History::kImport);
        WriteLog(QStringLiteral("导入产品工序 %1 条").arg(added));
    }
    tx.commit();
    // Announced with no product, since one import can touch several.
    AnnounceChange(RecordKind::GoodsGx);
    return matched;
}
