/*
 * Checks a piece-work record and its worker shares against the stored data while a save is in
 * progress. RequireJjEntry runs the field rules of JjRules, then the catalogue lookups, the order
 * line match, the figures, the listed price and the amount, in that order. The first rule that
 * fails gives the refusal. RequireJjShares reads the record and its shares back by pid, so it must
 * run after the shares are written. It recomputes the share rule with ShareAmounts, compares
 * amounts in whole cents, and then checks the step's assigned workers when workers may not be
 * chosen by hand.
 */
#include "services/JjEntryChecks.h"

#include "platform/AppError.h"
#include "platform/CodeCase.h"
#include "platform/Database.h"
#include "platform/Numbers.h"
#include "services/JjRules.h"
#include "services/JjShares.h"


#include <algorithm>
#include <vector>

namespace {

// An empty text means the rule holds.
void refuseIf(const QString& fault)
{
    if (!fault.isEmpty())
        throw Refusal(fault);
}

// The statement must bind :code; the result is true as soon as one row comes back.
bool exists(const QString& sql, const QString& code)
{
    Query q(sql);
    q.bind(QStringLiteral(":code"), code).exec();
    return q.next();
}

void requireCatalogue(const TJjdata& rec)
{
    // Only a single-worker record's own psno is looked up here; the workers of a multi-worker
    // record are checked in RequireJjShares. An empty product or step is skipped, since
    // JjMissingField already asks for them where the kind needs them.
    if (rec.pstype == kPstypeSingle
        && !exists(QStringLiteral("select 1 from person where psno = :code"), rec.psno))
        throw Refusal(QStringLiteral("员工不存在：") + rec.psno);
    if (!rec.spno.isEmpty() && !exists(QStringLiteral("select 1 from goods where spno = :code"), rec.spno))
        throw Refusal(QStringLiteral("产品不存在：") + rec.spno);
    if (!rec.gxno.isEmpty() && !exists(QStringLiteral("select 1 from jjgx where gxno = :code"), rec.gxno))
        throw Refusal(QStringLiteral("工序不存在：") + rec.gxno);
}

struct OrderLine {
    QString djno;
    QString spno;
    QString gxno;
    double price = 0;
};

// Finds an order line by its xno and joins its order for the order number and product. A line that
// is gone gives nullopt, and a NULL price gives 0.
std::optional<OrderLine> orderLine(const QString& xno)
{
    Query q(QStringLiteral("select d.djno, d.spno, l.gxno, coalesce(l.price, 0) as price from djdata_gx l"
                           " inner join djdata d on d.pid = l.pid where l.xno = :xno"));
    q.bind(QStringLiteral(":xno"), xno).exec();
    if (!q.next())
        return std::nullopt;
    return OrderLine{q.text(QStringLiteral("djno")), q.text(QStringLiteral("spno")), q.text(QStringLiteral("gxno")),
                     q.toDouble(QStringLiteral("price"))};
}

// Work against an order names one of its lines, and the line's order, product and step.
void requireOrderLine(const TJjdata& rec)
{
    if (rec.jjtype != kJjtypeOrder)
        return;
    if (rec.dj_xno.isEmpty())
        throw Refusal(QStringLiteral("订单工序不能为空"));
    const std::optional<OrderLine> line = orderLine(rec.dj_xno);
    if (!line)
        throw Refusal(QStringLiteral("订单工序不存在，可能已被删除"));
    // All three codes must agree with the line, so a record cannot point at a line of another
    // order, product or step.
    if (!SameCode(line->djno, rec.dj_djno) || !SameCode(line->spno, rec.spno) || !SameCode(line->gxno, rec.gxno))
        throw Refusal(QStringLiteral("订单工序与订单、产品或工序不符"));
}

// The price the editor fills in for the record's kind: the order line's, the product route's, the
// step's, or the employee's hourly price.
double cataloguePrice(const TJjdata& rec)
{
    // Runs the query and takes the first column of the first row, so a missing catalogue row gives
    // a listed price of 0.
    auto first = [](Query& q) {
        q.exec();
        return q.next() ? q.value(0).toDouble() : 0.0;
    };
    if (rec.jjtype == kJjtypeOrder)
        return orderLine(rec.dj_xno)->price;
    if (rec.jjtype == kJjtypeProduct) {
        Query q(QStringLiteral("select coalesce(price, 0) from goods_gx where spno = :spno and gxno = :gxno"));
        q.bind(QStringLiteral(":spno"), rec.spno).bind(QStringLiteral(":gxno"), rec.gxno);
        return first(q);
    }
    if (rec.jjtype == kJjtypeStep) {
        Query q(QStringLiteral("select coalesce(price, 0) from jjgx where gxno = :gxno"));
        q.bind(QStringLiteral(":gxno"), rec.gxno);
        return first(q);
    }
    // Any kind not matched above, such as time wage, takes the employee's tprice.
    Query q(QStringLiteral("select coalesce(tprice, 0) from person where psno = :psno"));
    q.bind(QStringLiteral(":psno"), rec.psno);
    return first(q);
}

// What the price is taken from did not change: a changed record may keep the price it has.
bool sameSource(const TJjdata& a, const TJjdata& b)
{
    if (a.jjtype == kJjtypeOrder)
        return SameCode(a.dj_xno, b.dj_xno);
    if (a.jjtype == kJjtypeProduct)
        return SameCode(a.spno, b.spno) && SameCode(a.gxno, b.gxno);
    if (a.jjtype == kJjtypeStep)
        return SameCode(a.gxno, b.gxno);
    return SameCode(a.psno, b.psno);
}

// Compares at 5 decimals: 1.234561 and 1.234559 both round to 1.23456 and count as the same price.
bool samePrice(double a, double b) { return RoundDecimals(a, 5) == RoundDecimals(b, 5); }

void requireListedPrice(const TJjdata& rec, const std::optional<TJjdata>& stored)
{
    if (JjPriceEditable())
        return;
    // A change that keeps the price's source and the stored price passes even if the catalogue
    // price has changed since.
    if (stored && sameSource(rec, *stored) && samePrice(rec.price, stored->price))
        return;
    // Otherwise the price must equal the current catalogue price, and the refusal shows that price
    // rounded to 5 decimals.
    const double listed = cataloguePrice(rec);
    if (!samePrice(rec.price, listed))
        throw Refusal(QStringLiteral("不允许修改单价，单价应为 %1").arg(RoundDecimals(listed, 5)));
}

struct Share {
    QString psno;
    double xs = 0;
    double xje = 0;
    QVariant je;
    bool person = false;   // the worker exists
};

struct StepWorker {
    double xs = 0;
    double xje = 0;
};

// Keys are upper-cased so lookups by psno ignore letter case; two rows differing only in case
// leave the later one.
std::map<QString, StepWorker> stepWorkers(const QString& gxno)
{
    std::map<QString, StepWorker> out;
    Query q(QStringLiteral("select psno, coalesce(xs, 0) as xs, coalesce(xje, 0) as xje from jjgx_ps where gxno = :gxno"));
    q.bind(QStringLiteral(":gxno"), gxno).exec();
    while (q.next())
        out[q.text(QStringLiteral("psno")).toUpper()] = {q.toDouble(QStringLiteral("xs")), q.toDouble(QStringLiteral("xje"))};
    return out;
}

// Without "MDYPS" the step decides who shares the work and at which factor and price.
void requireStepWorkers(const QString& gxno, const std::vector<Share>& shares, const JjShareWrites& touch)
{
    // When the change set neither wrote nor removed any worker of this record, nothing is checked,
    // so untouched shares are not held to the step's list.
    if (touch.written.isEmpty() && touch.removed.isEmpty())
        return;
    if (JjWorkersEditable())
        return;
    const std::map<QString, StepWorker> assigned = stepWorkers(gxno);
    const QString refusal = QStringLiteral("不允许调整人员：员工 %1 须按工序 %2 指定的人员、系数和单价分配");
    // Only the workers this change wrote are checked; each must be assigned to the step with
    // factor and fixed price equal to 6 decimals.
    for (const Share& s : shares) {
        if (!touch.written.contains(s.psno.toUpper()))
            continue;
        const auto it = assigned.find(s.psno.toUpper());
        if (it == assigned.end() || RoundDecimals(it->second.xs - s.xs, 6) != 0
            || RoundDecimals(it->second.xje - s.xje, 6) != 0)
            throw Refusal(refusal.arg(s.psno, gxno));
    }
    // A removed worker is refused only when the step assigns him and he is no longer among the
    // stored shares.
    for (const QString& psno : touch.removed) {
        const bool listed = std::any_of(shares.begin(), shares.end(),
                                        [&](const Share& s) { return s.psno.toUpper() == psno; });
        if (!listed && assigned.count(psno))
            throw Refusal(refusal.arg(psno, gxno));
    }
}

} // namespace

// Field rules come before the lookups, and requireOrderLine comes before requireListedPrice, which
// depends on the order line existing.
void RequireJjEntry(const TJjdata& rec, const std::optional<TJjdata>& stored)
{
    // The workers of a multi-worker record are checked with its shares.
    refuseIf(JjMissingField(rec, true));
    requireCatalogue(rec);
    requireOrderLine(rec);
    refuseIf(JjFigureFault(rec.price, rec.sl));
    requireListedPrice(rec, stored);
    refuseIf(JjAmountFault(rec.price, rec.sl, rec.je));
}

void RequireJjShares(int pid, const JjShareWrites& touch)
{
    // The record is read as stored now, inside the same transaction as the writes being checked.
    Query rec(QStringLiteral("select pstype, gxno, coalesce(sl, 0) as sl, coalesce(je, 0) as je from jjdata where pid = :pid"));
    rec.bind(QStringLiteral(":pid"), pid).exec();
    if (!rec.next())
        throw AppError(QStringLiteral("计件数据不存在"));
    const bool shared = rec.text(QStringLiteral("pstype")) == kPstypeShared;
    const double amount = rec.toDouble(QStringLiteral("je"));
    const double quantity = rec.toDouble(QStringLiteral("sl"));

    std::vector<Share> shares;
    // The left join keeps a share whose worker is missing, with person = 0, so that share is
    // refused by name rather than silently dropped.
    Query q(QStringLiteral("select d.psno, coalesce(d.xs, 0) as xs, coalesce(d.xje, 0) as xje, d.je,"
                           " case when p.psno is null then 0 else 1 end as person"
                           " from jjdata_ps d left join person p on p.psno = d.psno where d.pid = :pid order by d.psno"));
    q.bind(QStringLiteral(":pid"), pid).exec();
    while (q.next())
        shares.push_back({q.text(QStringLiteral("psno")), q.toDouble(QStringLiteral("xs")), q.toDouble(QStringLiteral("xje")),
                          q.value(QStringLiteral("je")), q.toInt(QStringLiteral("person")) == 1});
    // A single-worker record may have no shares at all.
    if (!shared) {
        if (!shares.empty())
            throw Refusal(QStringLiteral("单人计件不能分配给多名员工"));
        return;
    }
    if (shares.empty())
        throw Refusal(QStringLiteral("员工不能为空"));

    // total collects the stored share amounts in cents, and factors the factor sum used in the
    // total refusal's text.
    std::vector<ShareBasis> basis;
    long long total = 0;
    double factors = 0;
    for (const Share& s : shares) {
        if (!s.person)
            throw Refusal(QStringLiteral("员工不存在：") + s.psno);
        refuseIf(JjShareFault(s.xs, s.xje, VarToFloatOrZero(s.je)));
        basis.push_back({s.xs, s.xje, s.je, s.psno});
        total += Cents(VarToFloatOrZero(s.je));
        factors += s.xs;
    }
    // rule[i] belongs to shares[i], because basis was built in the same order.
    const std::vector<QVariant> rule = ShareAmounts(amount, quantity, basis);
    for (size_t i = 0; i < shares.size(); ++i) {
        const Share& s = shares[i];
        // A share with neither factor nor fixed price keeps its own amount, so only the others are
        // compared. Take factors 0.5 and 0.5 of 15.01: each exact part is 750.5 cents with equal
        // remainders, so the smaller code gets the cent. If both hold 7.50, that worker is refused
        // with the amount 7.51.
        if ((s.xs > 0 || s.xje > 0) && Cents(VarToFloatOrZero(s.je)) != Cents(rule[i].toDouble()))
            throw Refusal(QStringLiteral("员工 %1 的分配金额应为 %2").arg(s.psno, QString::number(rule[i].toDouble(), 'f', 2)));
    }
    // Each share can match the rule while the sum still exceeds the amount. With factors 1 and 1
    // of 10.00, each share is 10.00 and the total of 2000 cents is refused here.
    refuseIf(JjShareTotalFault(total, amount, factors));
    // The step's workers are checked last, after the amounts are known to be right.
    requireStepWorkers(rec.text(QStringLiteral("gxno")), shares, touch);
}
