#include "services/GzdataSave.h"

#include "platform/CodeCase.h"
#include "platform/Database.h"
#include "platform/Numbers.h"
#include "services/GzMonth.h"
#include "store/ChangeHistory.h"

#include <QStringList>

#include <algorithm>

QString GzHistoryMonthKey(int year, int month)
{
    return QStringLiteral("%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

std::vector<GzSaveColumn> GzSaveColumns(const ResultSet& rows)
{
    const std::vector<GzdataColumn> present = GzdataItemColumns();
    std::vector<GzSaveColumn> out;
    for (int c = 0; c < rows.columnCount(); ++c) {
        const QString& name = rows.columns[c];
        if (!IsGzItemCode(name))
            continue;
        const bool taken = std::any_of(out.begin(), out.end(), [&](const GzSaveColumn& s) { return s.target.name == name; });
        const auto it = std::find_if(present.begin(), present.end(), [&](const GzdataColumn& g) { return g.name == name; });
        if (!taken && it != present.end())
            out.push_back({c, *it});
    }
    return out;
}

namespace {

// Rows per statement: a server answers each statement over the network, so a month goes in a few
// dozen statements; the file takes them as fast one by one (SQLite's driver looks every bound
// value up by its position, which grows with the statement). A server binds at most 65,535 values.
int rowsPerStatement(int width)
{
    if (!Db::IsServer())
        return 1;
    return std::clamp(30000 / width, 1, 200);
}

QString upsertSql(const std::vector<GzSaveColumn>& columns, qsizetype rows)
{
    QString names = QStringLiteral("xyear, xmonth, psno");
    QStringList updates;
    for (const GzSaveColumn& c : columns) {
        const QString quoted = QuotedGzColumn(c.target.name);
        names += QStringLiteral(", ") + quoted;
        updates << quoted + QStringLiteral(" = excluded.") + quoted;
    }
    const QString oneRow = QLatin1Char('(') + QStringList(qsizetype(columns.size()) + 3, QStringLiteral("?")).join(QLatin1Char(','))
                           + QLatin1Char(')');
    QString sql = QStringLiteral("insert into gzdata (") + names + QStringLiteral(") values ")
                  + QStringList(rows, oneRow).join(QLatin1Char(',')) + QStringLiteral(" on conflict (xyear, xmonth, psno) do ");
    sql += updates.isEmpty() ? QStringLiteral("nothing") : QStringLiteral("update set ") + updates.join(QStringLiteral(", "));
    return sql;
}

} // namespace

GzRowWriter::GzRowWriter(int year, int month, const std::vector<GzSaveColumn>& columns)
    : year_(year), month_(month), columns_(columns), width_(int(columns.size()) + 3), rowsPerStatement_(rowsPerStatement(width_))
{
    pending_.reserve(qsizetype(rowsPerStatement_) * width_);
}

GzRowWriter::~GzRowWriter() = default;

void GzRowWriter::add(const QString& psno, const QVariantList& cells)
{
    // One statement must not touch a row twice (a server refuses it): the earlier row goes first.
    const QString key = CodeKey(psno);
    if (pendingKeys_.contains(key))
        send();
    pendingKeys_.insert(key);
    pending_ << year_ << month_ << psno;
    pending_ += cells;
    if (pending_.size() >= qsizetype(rowsPerStatement_) * width_)
        send();
}

void GzRowWriter::finish() { send(); }

void GzRowWriter::send()
{
    if (pending_.isEmpty())
        return;
    const qsizetype rows = pending_.size() / width_;
    std::unique_ptr<Query> last;
    if (rows == rowsPerStatement_ && !full_)
        full_ = std::make_unique<Query>(upsertSql(columns_, rows));
    else if (rows != rowsPerStatement_)
        last = std::make_unique<Query>(upsertSql(columns_, rows));
    Query& q = last ? *last : *full_;
    QSqlQuery& raw = q.raw();
    for (qsizetype i = 0; i < pending_.size(); ++i)
        raw.bindValue(int(i), pending_[i]);
    pending_.clear();
    pendingKeys_.clear();
    q.exec();
}

GzCellHistory::GzCellHistory(int year, int month, const std::vector<GzSaveColumn>& columns)
    : columns_(columns), recording_(History::Recording()), monthKey_(GzHistoryMonthKey(year, month) + QLatin1Char('/')),
      monthTitle_(GzMonthText(year, month) + QLatin1Char(' ')), out_(History::Kind::Gzdata)
{
    if (!recording_)
        return;
    const RowBinds binds{{QStringLiteral(":xyear"), year}, {QStringLiteral(":xmonth"), month}};
    for (const QVariantList& item : ReadRows(QStringLiteral("select xmcode, xmname from gzxm_m where xyear = :xyear and xmonth = :xmonth"), binds))
        itemNames_.insert(item[0].toString(), item[1].toString());
    QString cols;
    for (const GzSaveColumn& c : columns)
        cols += QStringLiteral(", g.") + QuotedGzColumn(c.target.name);
    std::vector<QVariantList> stored = ReadRows(QStringLiteral("select g.psno, p.psname") + cols
                                                    + QStringLiteral(" from gzdata g left join person p on g.psno = p.psno "
                                                                     "where g.xyear = :xyear and g.xmonth = :xmonth"),
                                                binds);
    rows_.reserve(qsizetype(stored.size()));
    for (QVariantList& row : stored) {
        const QString key = CodeKey(row.front().toString());
        row.removeFirst();
        rows_.insert(key, std::move(row));
    }
}

void GzCellHistory::compare(const QString& psno, size_t column, const QVariant& value)
{
    if (!recording_)
        return;
    if (!rowKnown_ || psno != rowPsno_) {
        rowKnown_ = true;
        rowPsno_ = psno;
        const auto found = rows_.constFind(CodeKey(psno));
        row_ = found == rows_.constEnd() ? nullptr : &*found;
        rowKey_.clear();
    }
    static const QVariant none;
    const QVariant& old = row_ ? row_->at(qsizetype(column) + 1) : none;
    const GzSaveColumn& c = columns_[column];
    const bool same = c.target.numeric ? VarToFloatOrZero(old) == VarToFloatOrZero(value)
                                       : History::ValueText(old) == History::ValueText(value);
    if (same)
        return;
    if (rowKey_.isEmpty()) {
        rowKey_ = monthKey_ + psno;
        rowLabel_ = monthTitle_ + psno + QLatin1Char(' ') + (row_ ? row_->at(0).toString() : QString());
    }
    out_.add(rowKey_, rowLabel_, row_ ? History::kChange : History::kAdd, itemNames_.value(c.target.name, c.target.name),
             History::ValueText(old), History::ValueText(value));
}
