#include "services/GzYearToDate.h"

#include "platform/AppError.h"
#include "platform/CodeCase.h"
#include "platform/Database.h"
#include "platform/Numbers.h"
#include "platform/Transaction.h"
#include "services/GzColumns.h"
#include "services/GzMonth.h"
#include "services/Rights.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/MenuIds.h"
#include "store/OperationLog.h"

namespace {

// The month's item codes, each checked to be a sheet column; empty for a month without a sheet.
QStringList monthItems(int year, int m)
{
    Query q(QStringLiteral("select xmcode from gzxm_m where xyear = :xyear and xmonth = :xmonth"));
    q.bind(QStringLiteral(":xyear"), year).bind(QStringLiteral(":xmonth"), m).exec();
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    RequireGzdataColumns(codes);
    return codes;
}

void addMonth(GzYearToDate& ytd, int year, int m)
{
    const QStringList stored = monthItems(year, m);
    if (stored.isEmpty())
        return;   // no sheet that month
    std::vector<int> itemOf;   // per selected column: its index in ytd.items
    QString columns;
    for (int i = 0; i < ytd.items.size(); ++i) {
        if (stored.contains(ytd.items[i], Qt::CaseInsensitive)) {
            itemOf.push_back(i);
            columns += QLatin1Char(',') + QuotedGzColumn(ytd.items[i]);
        } else {
            ytd.lacking[CodeKey(ytd.items[i])] |= 1u << (m - 1);
        }
    }
    Query q(QStringLiteral("select psno") + columns
            + QStringLiteral(" from gzdata where xyear = :xyear and xmonth = :xmonth"));
    q.bind(QStringLiteral(":xyear"), year).bind(QStringLiteral(":xmonth"), m).exec();
    while (q.next()) {
        GzPersonYear& p = ytd.byPerson[CodeKey(q.value(0).toString())];
        if (p.sums.empty()) {
            p.sums.assign(size_t(ytd.items.size()), 0.0);
            p.unusable.assign(size_t(ytd.items.size()), 0u);
        }
        p.monthMask |= 1u << (m - 1);
        ++p.months;
        for (size_t c = 0; c < itemOf.size(); ++c) {
            const size_t i = size_t(itemOf[c]);
            try {
                p.sums[i] += VarToFloatOrZero(q.value(int(c) + 1));
            } catch (const AppError&) {
                p.unusable[i] |= 1u << (m - 1);
            }
        }
    }
}

} // namespace

GzYearToDate LoadGzYearToDate(int year, int month, const QStringList& items)
{
    RequireGzMonth(year, month);
    GzYearToDate ytd;
    ytd.year = year;
    ytd.month = month;
    ytd.items = items;
    for (int m = 1; m < month; ++m)
        addMonth(ytd, year, m);
    for (GzPersonYear& p : ytd.byPerson)
        for (double& s : p.sums)
            s = RoundDecimals(s, 2);
    return ytd;
}

GzYearInputs LoadGzYearInputs(int year, int month, const ResultSet& sheet, const ResultSet& formulas)
{
    GzYearInputs in;
    bool ytd = false;
    bool tax = false;
    for (const char* column : {"gs", "con"}) {
        const int c = formulas.columnIndex(QString::fromLatin1(column));
        for (int r = 0; c >= 0 && r < formulas.rowCount(); ++r) {
            const QString text = formulas.value(r, c).toString();
            ytd = ytd || text.contains(QStringLiteral("ytd"), Qt::CaseInsensitive);
            tax = tax || text.contains(QStringLiteral("tax"), Qt::CaseInsensitive);
        }
    }
    if (ytd) {
        QStringList items;
        for (const QString& column : sheet.columns)
            if (IsGzItemCode(column))
                items << column;
        in.yearToDate = LoadGzYearToDate(year, month, items);
    }
    in.taxTable = tax ? ReadGzTaxTable() : DefaultGzTaxTable();
    return in;
}

GzTaxTable ReadGzTaxTable()
{
    Query q(QStringLiteral("select pvalue from params where pcode = :pcode"));
    q.bind(QStringLiteral(":pcode"), kGzTaxTableParam).exec();
    const QString text = q.next() ? q.value(0).toString().trimmed() : QString();
    if (text.isEmpty())
        return DefaultGzTaxTable();
    QString problem;
    GzTaxTable table = ParseGzTaxTable(text, &problem);
    if (!problem.isEmpty())
        throw AppError(QStringLiteral("个税税率表参数有误：") + problem);
    return table;
}

void SaveGzTaxTable(const GzTaxTable& table)
{
    const QString problem = GzTaxTableProblem(table);
    Transaction tx;
    RequireRight(kMenuGzgs);
    if (!problem.isEmpty())
        throw Refusal(problem);
    History::RowWatch history(History::Kind::Params, QStringLiteral("params"), {{QStringLiteral("pcode"), kGzTaxTableParam}});
    history.setAction(History::kParams);
    Query q(QStringLiteral("insert into params (pcode, pvalue) values (:pcode, :pvalue) "
                           "on conflict (pcode) do update set pvalue = excluded.pvalue"));
    q.bind(QStringLiteral(":pcode"), kGzTaxTableParam).bind(QStringLiteral(":pvalue"), GzTaxTableText(table)).exec();
    history.record(kGzTaxTableParam, QStringLiteral("个税税率表"));
    WriteLog(QStringLiteral("修改个税税率表"));
    tx.commit();
    AnnounceChange(RecordKind::Params);
}
