#include "services/HistoryList.h"

#include "platform/Database.h"
#include "platform/LikePattern.h"
#include "store/ChangeHistory.h"

namespace {

// Amounts (the money of a record and every wage sheet cell) read as the lists show them, "0.00".
bool isAmount(const QString& kind, const QString& key, const QString& field)
{
    return field.endsWith(QStringLiteral("金额")) || (kind == History::Kind::Gzdata && key.contains(QLatin1Char('/')));
}

QVariant amountText(const QVariant& value)
{
    bool ok = false;
    const double d = value.toString().toDouble(&ok);
    return ok ? QVariant(QString::number(d, 'f', 2)) : value;
}

} // namespace

ResultSet GetHistoryList(const THistoryFilter& f)
{
    QString sql = QStringLiteral("select hid, dt, operno, opername, sitename, kind, xkey, label, action, field, oldval, newval "
                                 "from xhistory where 1 = 1");
    if (!f.from.isEmpty())
        sql += QStringLiteral(" and dt >= :from");
    // Stamps carry milliseconds: the end second is whole up to its ".999".
    if (!f.to.isEmpty())
        sql += QStringLiteral(" and dt <= :to");
    if (!f.operno.isEmpty())
        sql += QStringLiteral(" and operno = :operno");
    if (!f.kind.isEmpty())
        sql += QStringLiteral(" and kind = :kind");
    if (!f.key.isEmpty())
        sql += QStringLiteral(" and xkey = :key");
    if (!f.text.isEmpty())
        sql += QStringLiteral(" and (xkey %1 :t1%2 or label %1 :t2%2)").arg(CaseFreeLike(), QLatin1String(kLikeEscape));
    sql += QStringLiteral(" order by dt, hid");
    Query q(sql);
    if (!f.from.isEmpty())
        q.bind(QStringLiteral(":from"), f.from);
    if (!f.to.isEmpty())
        q.bind(QStringLiteral(":to"), f.to + QStringLiteral(".999"));
    if (!f.operno.isEmpty())
        q.bind(QStringLiteral(":operno"), f.operno);
    if (!f.kind.isEmpty())
        q.bind(QStringLiteral(":kind"), f.kind);
    if (!f.key.isEmpty())
        q.bind(QStringLiteral(":key"), f.key);
    if (!f.text.isEmpty())
        q.bind(QStringLiteral(":t1"), LikeContains(f.text)).bind(QStringLiteral(":t2"), LikeContains(f.text));
    ResultSet rs = FetchAll(q);
    // The kind as the office names it, beside its code.
    const int kindAt = rs.columnIndex(QStringLiteral("kind"));
    rs.columns.insert(kindAt + 1, QStringLiteral("kindname"));
    rs.types.insert(kindAt + 1, QMetaType::fromType<QString>());
    const int keyAt = rs.columnIndex(QStringLiteral("xkey"));
    const int fieldAt = rs.columnIndex(QStringLiteral("field"));
    const int oldAt = rs.columnIndex(QStringLiteral("oldval"));
    const int newAt = rs.columnIndex(QStringLiteral("newval"));
    for (QVariantList& row : rs.rows) {
        if (isAmount(row.at(kindAt).toString(), row.at(keyAt).toString(), row.at(fieldAt).toString())) {
            row[oldAt] = amountText(row.at(oldAt));
            row[newAt] = amountText(row.at(newAt));
        }
        row.insert(kindAt + 1, History::KindTitle(row.at(kindAt).toString()));
    }
    return rs;
}
