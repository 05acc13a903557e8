#include "services/Tickets.h"
#include "services/ListSource.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/LikePattern.h"
#include "platform/Numbers.h"
#include "platform/Transaction.h"
#include "services/QueryHelpers.h"
#include "services/Rights.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/OperationLog.h"
#include "store/Session.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace {

struct OrderLine {
    QString xno;
    QString gxno;
    double sl = 0;
    double ticketed = 0;   // in stubs that are not void
};

// A size typed one digit short would print a mountain of paper.
constexpr int kMaxBundlesPerCut = 5000;

// Quantities carry four decimals.
double qty(double x) { return RoundDecimals(x, 4); }

QString ticketCode(int tid) { return QStringLiteral("T%1").arg(tid, 9, 10, QLatin1Char('0')); }

int scalarInt(const QString& sql, int djpid)
{
    Query q(sql);
    q.bind(QStringLiteral(":pid"), djpid).exec();
    return q.next() ? q.value(0).toInt() : 0;
}

std::vector<OrderLine> linesOf(int djpid)
{
    Query q(QStringLiteral("select l.xno, l.gxno, coalesce(l.sl, 0) as sl,"
                           " (select coalesce(sum(t.sl), 0) from jjticket t where t.xno = l.xno and t.state <> 2) as ticketed"
                           " from djdata_gx l where l.pid = :pid order by coalesce(l.pxh, 0), l.xh"));
    q.bind(QStringLiteral(":pid"), djpid).exec();
    std::vector<OrderLine> lines;
    while (q.next())
        lines.push_back({q.text(QStringLiteral("xno")), q.text(QStringLiteral("gxno")), q.toDouble(QStringLiteral("sl")),
                         q.toDouble(QStringLiteral("ticketed"))});
    return lines;
}

// Pieces of the order already in bundles that still stand for work.
double livePieces(int djpid)
{
    Query q(QStringLiteral("select coalesce(sum(b.bsl), 0) from (select bundle, max(bsl) as bsl from jjticket"
                           " where djpid = :pid group by bundle having sum(case when state <> 2 then 1 else 0 end) > 0) b"));
    q.bind(QStringLiteral(":pid"), djpid).exec();
    return q.next() ? q.value(0).toDouble() : 0;
}

// The sizes of the new bundles: whole ones of `size`, the last the remainder.
std::vector<double> bundleSizes(double pieces, double size)
{
    std::vector<double> sizes;
    double left = qty(pieces);
    while (left > 0) {
        const double take = left > size ? size : left;
        sizes.push_back(take);
        left = qty(left - take);
    }
    return sizes;
}

void insertStub(int tid, int djpid, const QString& djno, int bundle, double bsl, const OrderLine& line, double sl,
                const QString& now)
{
    Query q(QStringLiteral("insert into jjticket (code, tid, djpid, djno, bundle, bsl, xno, gxno, sl, state, operno, maketime)"
                           " values (:code, :tid, :djpid, :djno, :bundle, :bsl, :xno, :gxno, :sl, 0, :operno, :maketime)"));
    q.bind(QStringLiteral(":code"), ticketCode(tid))
        .bind(QStringLiteral(":tid"), tid)
        .bind(QStringLiteral(":djpid"), djpid)
        .bind(QStringLiteral(":djno"), djno)
        .bind(QStringLiteral(":bundle"), bundle)
        .bind(QStringLiteral(":bsl"), bsl)
        .bind(QStringLiteral(":xno"), line.xno)
        .bind(QStringLiteral(":gxno"), line.gxno)
        .bind(QStringLiteral(":sl"), sl)
        .bind(QStringLiteral(":operno"), CurrentOperNo)
        .bind(QStringLiteral(":maketime"), now)
        .exec();
}

const QString kStateText = QStringLiteral("case coalesce(t.state, 0) when 1 then '已使用' when 2 then '已作废' else '未使用' end");

} // namespace

bool LooksLikeTicketCode(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[Tt][0-9]{9}$"));
    return pattern.match(text).hasMatch();
}

QList<int> CutBundles(int djpid, double bundleSize)
{
    RequireRight(kMenuTickets, kFuncTicketPrint);
    bundleSize = qty(bundleSize);
    if (!(bundleSize > 0))
        throw Refusal(QStringLiteral("每扎数量必须大于0"));
    Transaction tx;
    Query order(QStringLiteral("select djno, coalesce(spsl, 0) as spsl from djdata where pid = :pid"));
    order.bind(QStringLiteral(":pid"), djpid).exec();
    if (!order.next())
        throw Refusal(QStringLiteral("订单不存在"));
    const QString djno = order.text(QStringLiteral("djno"));
    const double spsl = order.toDouble(QStringLiteral("spsl"));
    std::vector<OrderLine> lines = linesOf(djpid);
    if (lines.empty())
        throw Refusal(QStringLiteral("订单没有工序，请先分解工序"));
    const double uncut = qty(spsl - livePieces(djpid));
    if (uncut / bundleSize > kMaxBundlesPerCut)
        throw Refusal(QStringLiteral("一次最多分%1扎，请加大每扎数量").arg(kMaxBundlesPerCut));
    const std::vector<double> sizes = bundleSizes(uncut, bundleSize);
    if (sizes.empty() || spsl <= 0)
        throw Refusal(QStringLiteral("订单数量已全部分扎"));

    int bundle = scalarInt(QStringLiteral("select coalesce(max(bundle), 0) from jjticket where djpid = :pid"), djpid);
    // Codes are drawn under the write lock, so two desks cutting at once never print one code twice.
    Query maxTid(QStringLiteral("select coalesce(max(tid), 0) from jjticket"));
    maxTid.exec();
    int tid = maxTid.next() ? maxTid.value(0).toInt() : 0;
    const QString now = DateTimeText(QDateTime::currentDateTime());
    QList<int> made;
    for (size_t b = 0; b < sizes.size(); ++b) {
        const bool last = b + 1 == sizes.size();
        ++bundle;
        for (OrderLine& line : lines) {
            const double left = qty(line.sl - line.ticketed);
            const double share = last ? left : std::min(left, qty(sizes[b] * line.sl / spsl));
            if (share <= 0)
                continue;
            insertStub(++tid, djpid, djno, bundle, sizes[b], line, share, now);
            line.ticketed = qty(line.ticketed + share);
        }
        made << bundle;
    }
    const QString bundles = QStringLiteral("第%1-%2扎").arg(made.first()).arg(made.last());
    History::Write(History::Kind::Ticket, djno, QStringLiteral("订单 ") + djno, History::kAdd, QStringLiteral("分扎"), {}, bundles);
    WriteLog(QStringLiteral("分扎菲票 %1 ").arg(djno) + bundles);
    tx.commit();
    AnnounceChange(RecordKind::Tickets, djpid);
    return made;
}

std::vector<TicketStub> GetTicketStubs(int djpid, const QList<int>& bundles)
{
    // Every printout of the stubs, a reprint too, is printing.
    RequireRight(kMenuTickets, kFuncTicketPrint);
    Query q(QStringLiteral("select t.code, t.djno, d.orderno, d.spno, g.spname, t.bundle, t.bsl, t.xno, t.gxno,"
                           " x.gxname, t.sl, t.state from jjticket t"
                           " left join djdata d on d.pid = t.djpid"
                           " left join goods g on g.spno = d.spno"
                           " left join jjgx x on x.gxno = t.gxno"
                           " left join djdata_gx l on l.xno = t.xno"
                           " where t.djpid = :pid and t.state <> 2"
                           " order by t.bundle, coalesce(l.pxh, 0), l.xh, t.tid"));
    q.bind(QStringLiteral(":pid"), djpid).exec();
    std::vector<TicketStub> stubs;
    while (q.next()) {
        const int bundle = q.toInt(QStringLiteral("bundle"));
        if (!bundles.isEmpty() && !bundles.contains(bundle))
            continue;
        stubs.push_back({q.text(QStringLiteral("code")), q.text(QStringLiteral("djno")), q.text(QStringLiteral("orderno")),
                         q.text(QStringLiteral("spno")), q.text(QStringLiteral("spname")), bundle,
                         q.toDouble(QStringLiteral("bsl")), q.text(QStringLiteral("xno")), q.text(QStringLiteral("gxno")),
                         q.text(QStringLiteral("gxname")), q.toDouble(QStringLiteral("sl")), q.toInt(QStringLiteral("state"))});
    }
    return stubs;
}

ResultSet GetTicketBundles(int djpid)
{
    Query q(QStringLiteral("select bundle, max(bsl) as bsl, count(*) as stubs,"
                           " sum(case when state = 0 then 1 else 0 end) as opencount,"
                           " sum(case when state = 1 then 1 else 0 end) as usedcount,"
                           " sum(case when state = 2 then 1 else 0 end) as voidcount"
                           " from jjticket where djpid = :pid group by bundle order by bundle"));
    q.bind(QStringLiteral(":pid"), djpid);
    return FetchAll(q);
}

int TicketOrderPid(const QString& code)
{
    Query q(QStringLiteral("select djpid from jjticket where code = :code"));
    q.bind(QStringLiteral(":code"), code).exec();
    return q.next() ? q.value(0).toInt() : 0;
}

void VoidBundle(int djpid, int bundle)
{
    RequireRight(kMenuTickets, kFuncTicketVoid);
    Transaction tx;
    Query q(QStringLiteral("update jjticket set state = 2, void_operno = :operno, voidtime = :now"
                           " where djpid = :pid and bundle = :bundle and state = 0"));
    q.bind(QStringLiteral(":operno"), CurrentOperNo)
        .bind(QStringLiteral(":now"), DateTimeText(QDateTime::currentDateTime()))
        .bind(QStringLiteral(":pid"), djpid)
        .bind(QStringLiteral(":bundle"), bundle)
        .exec();
    if (q.numRowsAffected() == 0)
        throw Refusal(QStringLiteral("该扎没有未使用的菲票"));
    Query djno(QStringLiteral("select max(djno) from jjticket where djpid = :pid"));
    djno.bind(QStringLiteral(":pid"), djpid).exec();
    djno.next();
    const QString bundleText = QStringLiteral("第%1扎").arg(bundle);
    History::Write(History::Kind::Ticket, djno.value(0).toString(), QStringLiteral("订单 ") + djno.value(0).toString(),
                   History::kChange, QStringLiteral("作废"), bundleText, QStringLiteral("作废"));
    WriteLog(QStringLiteral("作废菲票 %1 ").arg(djno.value(0).toString()) + bundleText);
    tx.commit();
    AnnounceChange(RecordKind::Tickets, djpid);
}

namespace {

// The stub list: each stub with its order number, product, step, state text, who used it and
// who cut it, in the order stubs were cut.
ListStatement ticketListStatement(const TicketFilter& filter)
{
    ListStatement st;
    st.columns = QStringLiteral("t.code, t.tid, t.djno, d.orderno, d.spno, g.spname, t.bundle, t.bsl, t.xno, t.gxno, x.gxname,"
                                " t.sl, t.state, ") + kStateText
        + QStringLiteral(" as state_desc, t.psno, p.psname, t.usetime, t.jjpid, t.maketime, o.opername, t.voidtime");
    st.from = QStringLiteral(" from jjticket t"
                             " left join djdata d on d.pid = t.djpid"
                             " left join goods g on g.spno = d.spno"
                             " left join jjgx x on x.gxno = t.gxno"
                             " left join person p on p.psno = t.psno"
                             " left join operator o on o.operno = t.operno");
    // The keys and the sum join the order only when its number is asked for.
    st.keyFrom = QStringLiteral(" from jjticket t")
        + (filter.orderno.isEmpty() ? QString() : QStringLiteral(" left join djdata d on d.pid = t.djpid"));
    st.order = QStringLiteral("t.tid");
    st.orderHead = QStringLiteral("t.tid");
    st.key = QStringLiteral("t.tid");
    st.keyField = QStringLiteral("tid");
    st.footer = {{QStringLiteral("sl"), QStringLiteral("t.sl")}};
    Conditions& c = st.where;
    if (!filter.djdate.isEmpty())
        c.add(QStringLiteral("t.maketime >= :sdt"), QStringLiteral(":sdt"), DayStartText(RequireDate(filter.djdate)));
    if (!filter.djdate2.isEmpty())
        c.add(QStringLiteral("t.maketime <= :edt"), QStringLiteral(":edt"), DayEndText(RequireDate(filter.djdate2)));
    if (!filter.orderno.isEmpty())
        c.add(QStringLiteral("d.orderno ") + CaseFreeLike() + QStringLiteral(" :orderno") + QLatin1String(kLikeEscape),
              QStringLiteral(":orderno"), LikeContains(filter.orderno));
    if (filter.state >= 0)
        c.add(QStringLiteral("coalesce(t.state, 0) = :state"), QStringLiteral(":state"), filter.state);
    return st;
}

} // namespace

ResultSet GetTicketList(const TicketFilter& filter) { return ReadListWhole(ticketListStatement(filter)); }

std::shared_ptr<RowSource> OpenTicketList(const TicketFilter& filter)
{
    return OpenListSource(ticketListStatement(filter));
}
