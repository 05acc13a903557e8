#include "services/GzTax.h"

#include "platform/Numbers.h"
#include "store/DeliveredRows.h"

#include <QStringList>

const GzTaxTable& DefaultGzTaxTable()
{
    static const GzTaxTable table = ParseGzTaxTable(QString::fromLatin1(kDeliveredTaxTable), nullptr);
    return table;
}

double GzCumulativeTax(double amount, const GzTaxTable& table)
{
    if (amount <= 0 || table.empty())
        return 0;
    // Cents first: a sum of cents read back as 36000.000000001 must stay in the 3 % step.
    const double cents = RoundDecimals(amount, 2);
    for (size_t i = 0; i < table.size(); ++i) {
        const GzTaxBracket& b = table[i];
        if (i + 1 == table.size() || cents <= b.upTo)
            return RoundDecimals(cents * b.rate / 100.0 - b.deduction, 2);
    }
    return 0;
}

QString GzTaxTableProblem(const GzTaxTable& table)
{
    if (table.empty())
        return QStringLiteral("税率表至少要有一级");
    double previous = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        const GzTaxBracket& b = table[i];
        const QString step = QStringLiteral("第%1级").arg(i + 1);
        const bool last = i + 1 == table.size();
        if (!last && b.upTo <= previous)
            return step + QStringLiteral("的上限必须大于上一级的上限");
        if (b.rate < 0 || b.rate > 100)
            return step + QStringLiteral("的税率必须在0到100之间");
        if (b.deduction < 0)
            return step + QStringLiteral("的速算扣除数不能为负数");
        previous = b.upTo;
    }
    return {};
}

QString GzTaxTableText(const GzTaxTable& table)
{
    QStringList steps;
    for (size_t i = 0; i < table.size(); ++i) {
        const GzTaxBracket& b = table[i];
        const QString upTo = i + 1 == table.size() ? QString() : QString::number(b.upTo, 'f', 2);
        steps << upTo + QLatin1Char(':') + QString::number(b.rate, 'g', 10) + QLatin1Char(':')
                     + QString::number(b.deduction, 'f', 2);
    }
    return steps.join(QLatin1Char(';'));
}

GzTaxTable ParseGzTaxTable(const QString& text, QString* problem)
{
    GzTaxTable table;
    const QStringList steps = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < steps.size(); ++i) {
        const QStringList parts = steps[i].split(QLatin1Char(':'));
        bool upOk = true;
        bool rateOk = false;
        bool dedOk = false;
        GzTaxBracket b;
        if (parts.size() == 3) {
            const bool last = i + 1 == steps.size();
            if (!(last && parts[0].trimmed().isEmpty()))
                b.upTo = parts[0].trimmed().toDouble(&upOk);
            b.rate = parts[1].trimmed().toDouble(&rateOk);
            b.deduction = parts[2].trimmed().toDouble(&dedOk);
        }
        if (parts.size() != 3 || !upOk || !rateOk || !dedOk) {
            if (problem)
                *problem = QStringLiteral("税率表第%1级的格式有误").arg(i + 1);
            return {};
        }
        table.push_back(b);
    }
    const QString why = GzTaxTableProblem(table);
    if (problem)
        *problem = why;
    return why.isEmpty() ? table : GzTaxTable{};
}
