/*
 * Holds the piece-work rules the editors and the services share, each giving a refusal text or an
 * empty string. Figures are compared after rounding: quantities to 4 decimals, prices to 5, and
 * amounts in whole cents. The two settings are read from ReadOfficeSettings on each call.
 */
#include "services/JjRules.h"

#include "platform/DisplayFormat.h"
#include "platform/Numbers.h"
#include "services/JjShares.h"
#include "services/Settings.h"

QString JjMissingField(const TJjdata& rec, bool workersListed)
{
    const bool shared = rec.pstype == kPstypeShared;
    // A multi-worker record depends on workersListed alone, while a single-worker record needs a
    // non-blank psno. RequireJjEntry passes true, so a multi-worker record passes here.
    if (shared ? !workersListed : rec.psno.trimmed().isEmpty())
        return QStringLiteral("员工不能为空");
    if ((rec.jjtype == kJjtypeOrder || rec.jjtype == kJjtypeProduct) && rec.spno.trimmed().isEmpty())
        return QStringLiteral("产品不能为空");
    if (rec.jjtype != kJjtypeTime && rec.gxno.trimmed().isEmpty())
        return QStringLiteral("工序不能为空");
    return {};
}

QString JjFigureFault(double price, double quantity)
{
    // Four decimals are what a quantity holds: anything below is no quantity at all.
    const double sl = RoundDecimals(quantity, 4);
    // A quantity of -0.00001 rounds to 0 and is refused as zero, not as negative.
    if (sl == 0)
        return QStringLiteral("数量不能为0");
    if (sl < 0)
        return QStringLiteral("数量不能为负数");
    // A price such as -0.000001 rounds to 0 and is accepted.
    if (RoundDecimals(price, 5) < 0)
        return QStringLiteral("单价不能为负数");
    return {};
}

double JjAmount(double price, double quantity) { return RoundDecimals(price * quantity, 2); }

QString JjAmountFault(double price, double quantity, double amount)
{
    const double expected = JjAmount(price, quantity);
    // With price 2.5 and quantity 3 the expected amount is 7.50, so an amount of 7.49 is refused
    // with both figures shown.
    if (Cents(amount) == Cents(expected))
        return {};
    return QStringLiteral("计件金额应为 %1（单价×数量，保留两位小数），不是 %2")
        .arg(QString::number(expected, 'f', 2), QString::number(RoundDecimals(amount, 2), 'f', 2));
}

QString JjShareFault(double xs, double xje, double je)
{
    if (xs < 0)
        return QStringLiteral("分配系数不能为负数");
    if (xje < 0)
        return QStringLiteral("固定单价不能为负数");
    if (Cents(je) < 0)
        return QStringLiteral("分配金额不能为负数");
    return {};
}

QString JjShareTotalFault(long long shareCents, double amount, double factorTotal)
{
    // Shares equal to the amount are accepted, and fewer cents leave the rest undistributed.
    if (shareCents <= Cents(amount))
        return {};
    return QStringLiteral("分配金额不能超过计件金额（分配系数合计 %1，分配金额合计 %2，计件金额 %3）")
        .arg(PlainNumberText(RoundDecimals(factorTotal, 5)), QString::number(double(shareCents) / 100.0, 'f', 2),
             QString::number(RoundDecimals(amount, 2), 'f', 2));
}

// With an amount of 10.00 and shares of 950 cents, 50 cents are left.
long long JjUndistributedCents(double amount, long long shareCents) { return Cents(amount) - shareCents; }

// The setting is read again on each call, with no caching here.
bool JjPriceEditable() { return ReadOfficeSettings().priceEditable; }

bool JjWorkersEditable() { return ReadOfficeSettings().workersEditable; }
