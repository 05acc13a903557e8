#include "services/ListSource.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/KeyScan.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace {

// Bound values per statement stay well under what either engine allows.
constexpr size_t kKeysPerStatement = 500;

class SqlListSource : public RowSource {
public:
    explicit SqlListSource(ListStatement st) : st_(std::move(st)) {}

    QString keyField() const override { return st_.keyField; }

    std::vector<std::int64_t> keys() override
    {
        KeyScan scan = ScanKeys(QStringLiteral("select ") + st_.key + QStringLiteral(", ") + st_.orderHead + keyFrom()
                                    + QStringLiteral(" where 1 = 1") + st_.where.sql + QStringLiteral(" order by ")
                                    + st_.orderHead,
                                st_.where.values);
        // Equal head values in key order: the list's order.
        const std::vector<QVariant>& head = scan.values[0];
        std::vector<size_t> place(scan.keys.size());
        std::iota(place.begin(), place.end(), size_t(0));
        for (size_t from = 0; from < place.size();) {
            size_t to = from + 1;
            while (to < place.size() && head[to] == head[from])
                ++to;
            if (to - from > 1)
                std::sort(place.begin() + long(from), place.begin() + long(to),
                          [&](size_t a, size_t b) { return scan.keys[a] < scan.keys[b]; });
            from = to;
        }
        std::vector<std::int64_t> keys(place.size());
        for (size_t i = 0; i < place.size(); ++i)
            keys[i] = scan.keys[place[i]];
        return keys;
    }

    ResultSet rows(const std::vector<std::int64_t>& keys) override
    {
        ResultSet all;
        for (size_t from = 0; from < keys.size() || from == 0; from += kKeysPerStatement) {
            const size_t to = std::min(keys.size(), from + kKeysPerStatement);
            QStringList names;
            for (size_t i = from; i < to; ++i)
                names << QStringLiteral(":k%1").arg(i - from);
            const QString in = names.isEmpty() ? QStringLiteral("1 = 0")
                                               : QStringLiteral("%1 in (%2)").arg(st_.key, names.join(QLatin1Char(',')));
            Query q(QStringLiteral("select ") + st_.columns + st_.from + QStringLiteral(" where ") + in);
            for (size_t i = from; i < to; ++i)
                q.bind(names[int(i - from)], qlonglong(keys[i]));
            ResultSet part = FetchAll(q);
            if (from == 0) {
                all = std::move(part);
                if (columnNames_.isEmpty())
                    columnNames_ = all.columns;
            } else {
                all.rows.insert(all.rows.end(), std::make_move_iterator(part.rows.begin()),
                                std::make_move_iterator(part.rows.end()));
            }
            if (keys.empty())
                break;
        }
        return all;
    }

    std::optional<KeyedColumn> column(const QString& field) override
    {
        // A footer column by its expression; any other only when the statement names it, quoted.
        QString expression;
        for (const auto& [name, footerExpression] : st_.footer)
            if (name.compare(field, Qt::CaseInsensitive) == 0)
                expression = footerExpression;
        if (expression.isEmpty()) {
            if (columnNames_.isEmpty())
                rows({});
            const auto known = std::find_if(columnNames_.cbegin(), columnNames_.cend(),
                                            [&](const QString& c) { return c.compare(field, Qt::CaseInsensitive) == 0; });
            static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
            if (known == columnNames_.cend() || !plainName.match(*known).hasMatch())
                return std::nullopt;
            const QString sql = QStringLiteral("select list_key, \"%1\" from (select %2 as list_key, %3%4 where 1 = 1%5) t")
                                    .arg(*known, st_.key, st_.columns, st_.from, st_.where.sql);
            KeyScan scan = ScanKeys(sql, st_.where.values);
            return KeyedColumn{std::move(scan.keys), std::move(scan.values[0])};
        }
        // Every footer column in one pass; the others wait in the cache for their turn.
        const auto cached = footerValues_.constFind(field.toLower());
        if (cached != footerValues_.cend())
            return KeyedColumn{footerKeys_, cached.value()};
        QString sql = QStringLiteral("select ") + st_.key;
        for (const auto& [name, footerExpression] : st_.footer)
            sql += QStringLiteral(", ") + footerExpression;
        KeyScan scan = ScanKeys(sql + keyFrom() + QStringLiteral(" where 1 = 1") + st_.where.sql, st_.where.values);
        footerKeys_ = std::move(scan.keys);
        for (size_t i = 0; i < st_.footer.size(); ++i)
            footerValues_.insert(st_.footer[i].first.toLower(), std::move(scan.values[i]));
        return KeyedColumn{footerKeys_, footerValues_.value(field.toLower())};
    }

private:
    const QString& keyFrom() const { return st_.keyFrom.isEmpty() ? st_.from : st_.keyFrom; }

    ListStatement st_;
    std::vector<std::int64_t> footerKeys_;
    QHash<QString, std::vector<QVariant>> footerValues_;
    QStringList columnNames_;
};

} // namespace

std::shared_ptr<RowSource> OpenListSource(ListStatement statement)
{
    return std::make_shared<SqlListSource>(std::move(statement));
}

ResultSet ReadListWhole(const ListStatement& st)
{
    Query q(QStringLiteral("select ") + st.columns + st.from + QStringLiteral(" where 1 = 1") + st.where.sql
            + QStringLiteral(" order by ") + st.order);
    st.where.bindTo(q);
    return FetchAll(q);
}
