/*
 * Serves a long list as a windowed dataset built from the parts of a ListStatement. The list's
 * order and conditions are read through the narrower keyFrom joins when given, and its rows are
 * then fetched by key through the full from clause, with no conditions. SqlListSource remembers
 * the column names of the first row read and uses them to accept or refuse field names, quoted,
 * for whole-column reads and text search. ReadListWhole reads the same list in one statement for
 * callers that need no window.
 */
#include "services/ListSource.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/KeyScan.h"
#include "platform/LikePattern.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Bound values per statement stay well under what either engine allows.
constexpr size_t kKeysPerStatement = 500;

class SqlListSource : public RowSource {
public:
    explicit SqlListSource(ListStatement st) : st_(std::move(st)) {}

    QString keyField() const override { return st_.keyField; }

    // Uses the stored count statement when given, otherwise counts the keys; the values of the
    // conditions are bound in both cases.
    std::int64_t count() override
    {
        Query q(st_.countSql.isEmpty() ? QStringLiteral("select count(*)") + keyFrom() + QStringLiteral(" where 1 = 1") + st_.where.sql
                                       : st_.countSql);
        st_.where.bindTo(q);
        q.exec();
        return q.next() ? q.value(0).toLongLong() : 0;
    }

    std::vector<std::int64_t> firstKeys(std::int64_t limit) override
    {
        Binds binds = st_.where.values;
        binds.emplace_back(QStringLiteral(":list_limit"), qlonglong(limit));
        return ScanKeys(keysSql(QString()) + QStringLiteral(" limit :list_limit"), binds).keys;
    }

    // Reads the tail backwards, ordered by orderHead then key, both descending, and reverses it,
    // so the keys come back in list order; this matches the list order only while order is
    // orderHead followed by the key.
    std::vector<std::int64_t> lastKeys(std::int64_t limit) override
    {
        Binds binds = st_.where.values;
        binds.emplace_back(QStringLiteral(":list_limit"), qlonglong(limit));
        const QString backwards = QStringLiteral("select ") + st_.key + keyFrom() + QStringLiteral(" where 1 = 1")
            + st_.where.sql + QStringLiteral(" order by ") + st_.orderHead + QStringLiteral(" desc, ") + st_.key
            + QStringLiteral(" desc limit :list_limit");
        std::vector<std::int64_t> keys = ScanKeys(backwards, binds).keys;
        std::reverse(keys.begin(), keys.end());
        return keys;
    }

    // Each footer expression becomes a further select column of the key pass. The totals are
    // paired with the footer names by position, and only as many as both lists hold.
    KeyList keys() override
    {
        QString sums;
        for (const auto& [name, footerExpression] : st_.footer)
            sums += QStringLiteral(", ") + footerExpression;
        KeyTotals scan = ScanKeysAndTotals(keysSql(sums), st_.where.values);
        KeyList out;
        out.keys = std::move(scan.keys);
        for (size_t i = 0; i < st_.footer.size() && i < scan.totals.size(); ++i)
            out.totals.emplace_back(st_.footer[i].first, scan.totals[i]);
        return out;
    }

    // Keys are bound in chunks of kKeysPerStatement, each chunk numbering its names from :k0. An
    // empty key list still runs once with "1 = 0", giving no rows but the column layout. The
    // statement has no order by, so rows follow the database and not the order of keys.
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
            // The first chunk supplies the columns of the result, and the first read of any kind
            // fills columnNames_. Later chunks add only their rows.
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
        // A column the statement names, quoted, over the whole list in its order.
        const QString name = knownColumn(field);
        if (name.isEmpty())
            return std::nullopt;
        // The inner select gives every list row its key and order head, so the column comes back
        // in the list's order even when the column itself is not part of that order.
        const QString sql = QStringLiteral("select list_key, \"%1\" from (select %2 as list_key, %3 as list_head, %4%5"
                                           " where 1 = 1%6) t order by list_head, list_key")
                                .arg(name, st_.key, st_.orderHead, st_.columns, st_.from, st_.where.sql);
        KeyScan scan = ScanKeys(sql, st_.where.values);
        // values[0] is the single column read after the key.
        return KeyedColumn{std::move(scan.keys), std::move(scan.values[0])};
    }

    std::optional<std::vector<std::int64_t>> keysContaining(const QStringList& fields, const QString& text) override
    {
        // Columns the statement names, quoted, each compared with its own bound pattern.
        QStringList terms;
        Binds binds = st_.where.values;
        // A single field that is not a known plain column refuses the whole search with nullopt
        // rather than searching the remaining fields.
        for (const QString& field : fields) {
            const QString name = knownColumn(field);
            if (name.isEmpty())
                return std::nullopt;
            const QString bind = QStringLiteral(":find%1").arg(terms.size());
            terms << QStringLiteral("\"%1\" %2 %3%4").arg(name, CaseFreeLike(), bind, QLatin1String(kLikeEscape));
            binds.emplace_back(bind, LikeContains(text));
        }
        // No fields gives an empty key list, without running a statement.
        if (terms.isEmpty())
            return std::vector<std::int64_t>{};
        // Terms are joined with or, so a key matches when any field contains the text; the list's
        // own conditions still apply inside the subquery.
        const QString sql = QStringLiteral("select list_key from (select %1 as list_key, %2%3 where 1 = 1%4) t where %5")
                                .arg(st_.key, st_.columns, st_.from, st_.where.sql, terms.join(QStringLiteral(" or ")));
        return ScanKeys(sql, binds).keys;
    }

private:
    // The column's name as the statement gives it, when it is a plain name; empty otherwise.
    QString knownColumn(const QString& field)
    {
        // Calling rows with no keys reads the column layout once, so names can be checked before
        // any row has been shown.
        if (columnNames_.isEmpty())
            rows({});
        const auto known = std::find_if(columnNames_.cbegin(), columnNames_.cend(),
                                        [&](const QString& c) { return c.compare(field, Qt::CaseInsensitive) == 0; });
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        // A name is matched without regard to case, but the statement's own spelling is returned.
        // It must be a plain identifier, so that it can stand inside double quotes in the
        // statement text; anything else gives an empty string.
        return known == columnNames_.cend() || !plainName.match(*known).hasMatch() ? QString() : *known;
    }

    const QString& keyFrom() const { return st_.keyFrom.isEmpty() ? st_.from : st_.keyFrom; }

    // The list's keys in its order, with further columns after the key.
    QString keysSql(const QString& further) const
    {
        return QStringLiteral("select ") + st_.key + further + keyFrom() + QStringLiteral(" where 1 = 1") + st_.where.sql
            + QStringLiteral(" order by ") + st_.order;
    }

    ListStatement st_;
    QStringList columnNames_;
};

} // namespace

std::shared_ptr<RowSource> OpenListSource(ListStatement statement)
{
    return std::make_shared<SqlListSource>(std::move(statement));
}

// One statement with the full joins, the conditions and the list order, read completely.
ResultSet ReadListWhole(const ListStatement& st)
{
    Query q(QStringLiteral("select ") + st.columns + st.from + QStringLiteral(" where 1 = 1") + st.where.sql
            + QStringLiteral(" order by ") + st.order);
    st.where.bindTo(q);
    return FetchAll(q);
}
