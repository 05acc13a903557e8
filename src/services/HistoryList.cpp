#include "services/HistoryList.h"

#include "platform/Database.h"
#include "platform/LikePattern.h"
#include "store/ChangeHistory.h"
#include "store/HistoryCells.h"

#include <algorithm>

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

// A cell's key is its sheet's key, "/" and the row's code; a sheet's key holds no "/".
struct CellKeyParts {
    QString sheet;
    QString row;
};

CellKeyParts cellKeyParts(const QString& key)
{
    const qsizetype at = key.indexOf(QLatin1Char('/'));
    if (at < 0)
        return {};
    return {key.left(at), key.mid(at + 1)};
}

// Text that a packed value holds as typed when a cell's key or label holds it: it lies within the
// row's code or name, so it spans none of the joints of key and label, and holds no character the
// packing escapes. Other text is looked for in every packed line's cells.
bool foundAsTypedWhenPacked(const QString& text)
{
    for (const QChar c : text)
        if (c == u'/' || c == u' ' || c == u'\\' || c == u'\t' || c == u'\n' || c == u'\r' || c == QChar(0))
            return false;
    return true;
}

struct Columns {
    int key;
    int label;
    int action;
    int field;
    int oldValue;
    int newValue;
};

// The rows of a line holding packed cells, one per cell (only rowCode's when given), as lines of
// single cells read; with text, only the rows whose key or label holds it.
void expandCells(const QVariantList& line, const Columns& c, const QString& rowCode, const QString& text,
                 std::vector<QVariantList>& out)
{
    const QString sheetKey = line.at(c.key).toString();
    const QString sheetLabel = line.at(c.label).toString();
    // A row's cells share its key and label: the text decides by row, before its cells are read.
    std::function<bool(const History::Cell&)> holdsText;
    if (!text.isEmpty())
        holdsText = [&](const History::Cell& r) {
            return History::CellKey(sheetKey, r).contains(text, Qt::CaseInsensitive)
                   || History::CellLabel(sheetLabel, r).contains(text, Qt::CaseInsensitive);
        };
    for (const History::Cell& cell : History::UnpackCells(line.at(c.newValue).toString(), rowCode, holdsText)) {
        QVariantList row = line;
        row[c.key] = History::CellKey(sheetKey, cell);
        row[c.label] = History::CellLabel(sheetLabel, cell);
        row[c.action] = cell.action;
        row[c.field] = cell.field;
        row[c.oldValue] = cell.oldValue;
        row[c.newValue] = cell.newValue;
        out.push_back(std::move(row));
    }
}

// By time, then by id: the order the lines were written in.
void inWrittenOrder(ResultSet& rs)
{
    const int dt = rs.columnIndex(QStringLiteral("dt"));
    const int hid = rs.columnIndex(QStringLiteral("hid"));
    std::stable_sort(rs.rows.begin(), rs.rows.end(), [&](const QVariantList& a, const QVariantList& b) {
        const int byTime = a.at(dt).toString().compare(b.at(dt).toString());
        return byTime != 0 ? byTime < 0 : a.at(hid).toLongLong() < b.at(hid).toLongLong();
    });
}

} // namespace

ResultSet GetHistoryList(const THistoryFilter& f)
{
    const CellKeyParts cellKey = cellKeyParts(f.key);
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
    // One cell's row: its own lines, and the lines of its sheet that hold packed cells.
    if (!cellKey.sheet.isEmpty())
        sql += QStringLiteral(" and xkey in (:key, :sheet) and (xkey = :key2 or field = :cells)");
    else if (!f.key.isEmpty())
        sql += QStringLiteral(" and xkey = :key");
    // Lines holding packed cells are read when their cells may match; the cells are sifted below.
    const bool textInPacked = !f.text.isEmpty() && foundAsTypedWhenPacked(f.text);
    if (!f.text.isEmpty())
        sql += QStringLiteral(" and (xkey %1 :t1%2 or label %1 :t2%2 or (field = :cells2%3))")
                   .arg(CaseFreeLike(), QLatin1String(kLikeEscape),
                        textInPacked ? QStringLiteral(" and newval %1 :t3%2").arg(CaseFreeLike(), QLatin1String(kLikeEscape))
                                     : QString());
    // One record's few lines are put in order here: sorted by the engine, each line would be
    // copied whole, and a line of a month's cells holds a few hundred thousand characters.
    if (f.key.isEmpty())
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
    if (!cellKey.sheet.isEmpty())
        q.bind(QStringLiteral(":key"), f.key)
            .bind(QStringLiteral(":sheet"), cellKey.sheet)
            .bind(QStringLiteral(":key2"), f.key)
            .bind(QStringLiteral(":cells"), History::kCellsField);
    else if (!f.key.isEmpty())
        q.bind(QStringLiteral(":key"), f.key);
    if (!f.text.isEmpty()) {
        q.bind(QStringLiteral(":t1"), LikeContains(f.text))
            .bind(QStringLiteral(":t2"), LikeContains(f.text))
            .bind(QStringLiteral(":cells2"), History::kCellsField);
        if (textInPacked)
            q.bind(QStringLiteral(":t3"), LikeContains(f.text));
    }
    ResultSet rs = FetchAll(q);
    if (!f.key.isEmpty())
        inWrittenOrder(rs);
    const Columns c{rs.columnIndex(QStringLiteral("xkey")),  rs.columnIndex(QStringLiteral("label")),
                    rs.columnIndex(QStringLiteral("action")), rs.columnIndex(QStringLiteral("field")),
                    rs.columnIndex(QStringLiteral("oldval")), rs.columnIndex(QStringLiteral("newval"))};
    // A line holding a save's cells becomes one row per cell.
    std::vector<QVariantList> rows;
    rows.reserve(rs.rows.size());
    for (QVariantList& line : rs.rows) {
        if (line.at(c.field).toString() == History::kCellsField && !line.at(c.key).toString().contains(QLatin1Char('/')))
            expandCells(line, c, cellKey.row, f.text, rows);
        else
            rows.push_back(std::move(line));
    }
    rs.rows = std::move(rows);
    // The kind as the office names it, beside its code.
    const int kindAt = rs.columnIndex(QStringLiteral("kind"));
    rs.columns.insert(kindAt + 1, QStringLiteral("kindname"));
    rs.types.insert(kindAt + 1, QMetaType::fromType<QString>());
    for (QVariantList& row : rs.rows) {
        if (isAmount(row.at(kindAt).toString(), row.at(c.key).toString(), row.at(c.field).toString())) {
            row[c.oldValue] = amountText(row.at(c.oldValue));
            row[c.newValue] = amountText(row.at(c.newValue));
        }
        row.insert(kindAt + 1, History::KindTitle(row.at(kindAt).toString()));
    }
    return rs;
}
