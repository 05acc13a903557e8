#include "services/GzdataSave.h"

#include "platform/AppError.h"
#include "platform/CodeCase.h"
#include "platform/Database.h"
#include "platform/Numbers.h"
#include "platform/RowStream.h"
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

// Rows per statement: on a server a month goes in one statement, each column's values bound as
// one array (a statement is a round trip there, and the driver's work grows with the values it
// binds); the file takes its rows as fast one by one.
int rowsPerStatement()
{
    return Db::IsServer() ? kServerRowsPerStatement : 1;
}

QString updateClause(const std::vector<GzSaveColumn>& columns)
{
    QStringList updates;
    for (const GzSaveColumn& c : columns) {
        const QString quoted = QuotedGzColumn(c.target.name);
        updates << quoted + QStringLiteral(" = excluded.") + quoted;
    }
    return QStringLiteral(" on conflict (xyear, xmonth, psno) do ")
           + (updates.isEmpty() ? QStringLiteral("nothing") : QStringLiteral("update set ") + updates.join(QStringLiteral(", ")));
}

QString columnNames(const std::vector<GzSaveColumn>& columns)
{
    QString names = QStringLiteral("xyear, xmonth, psno");
    for (const GzSaveColumn& c : columns)
        names += QStringLiteral(", ") + QuotedGzColumn(c.target.name);
    return names;
}

QString fileUpsertSql(const std::vector<GzSaveColumn>& columns)
{
    return QStringLiteral("insert into gzdata (") + columnNames(columns) + QStringLiteral(") values (")
           + QStringList(qsizetype(columns.size()) + 3, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')')
           + updateClause(columns);
}

QString serverArrays(const std::vector<GzSaveColumn>& columns, const QString& codeType)
{
    QString arrays = QStringLiteral("?::") + codeType + QStringLiteral("[]");
    for (const GzSaveColumn& c : columns)
        arrays += c.target.numeric ? QStringLiteral(", ?::float8[]") : QStringLiteral(", ?::text[]");
    return arrays;
}

// Year and month once, then the employees and every column as arrays of the rows.
QString serverUpsertSql(const std::vector<GzSaveColumn>& columns)
{
    return QStringLiteral("insert into gzdata (") + columnNames(columns) + QStringLiteral(") select ?::integer, ?::integer, u.* from unnest(")
           + serverArrays(columns, QStringLiteral("text")) + QStringLiteral(") as u") + updateClause(columns);
}

// Rows the month holds: a plain update, which a server does faster than the insert that turns
// into one. The employees as citext, so that they match the stored codes in any letter case.
QString serverUpdateSql(const std::vector<GzSaveColumn>& columns)
{
    QStringList sets;
    QString names = QStringLiteral("psno");
    for (const GzSaveColumn& c : columns) {
        const QString quoted = QuotedGzColumn(c.target.name);
        sets << quoted + QStringLiteral(" = u.") + quoted;
        names += QStringLiteral(", ") + quoted;
    }
    if (sets.isEmpty())
        sets << QStringLiteral("psno = g.psno");
    return QStringLiteral("update gzdata g set ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" from unnest(")
           + serverArrays(columns, QStringLiteral("citext")) + QStringLiteral(") as u(") + names
           + QStringLiteral(") where g.xyear = ?::integer and g.xmonth = ?::integer and g.psno = u.psno");
}

// A stored or given amount, NULL as 0; a double is read straight (a month compares hundreds of
// thousands of cells).
double amount(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double && !v.isNull())
        return *static_cast<const double*>(v.constData());
    return VarToFloatOrZero(v);
}

} // namespace

GzRowWriter::GzRowWriter(int year, int month, const std::vector<GzSaveColumn>& columns)
    : year_(year), month_(month), columns_(columns), width_(int(columns.size()) + 1), rowsPerStatement_(rowsPerStatement())
{
}

GzRowWriter::~GzRowWriter() = default;

void GzRowWriter::add(const QString& psno, const QVariantList& cells, bool stored)
{
    // One statement must not touch a row twice (a server refuses it): the earlier row goes first.
    const QString key = CodeKey(psno);
    if (pendingKeys_.contains(key))
        send();
    pendingKeys_.insert(key);
    std::vector<QVariant>& rows = stored && Db::IsServer() ? pendingStored_ : pending_;
    rows.push_back(psno);
    rows.insert(rows.end(), cells.begin(), cells.end());
    if (pending_.size() + pendingStored_.size() >= size_t(rowsPerStatement_) * size_t(width_))
        send();
}

void GzRowWriter::finish() { send(); }

void GzRowWriter::send()
{
    pendingKeys_.clear();
    if (Db::IsServer()) {
        sendServer(pendingStored_, true);
        sendServer(pending_, false);
        return;
    }
    if (pending_.empty())
        return;
    if (!statement_)
        statement_ = std::make_unique<RowStatement>(fileUpsertSql(columns_));
    values_.clear();
    values_.push_back(year_);
    values_.push_back(month_);
    values_.insert(values_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    statement_->run(values_);
}

void GzRowWriter::sendServer(std::vector<QVariant>& rows, bool update)
{
    if (rows.empty())
        return;
    const int count = int(rows.size() / size_t(width_));
    Query q(update ? serverUpdateSql(columns_) : serverUpsertSql(columns_));
    int i = 0;
    if (!update) {
        q.raw().bindValue(i++, year_);
        q.raw().bindValue(i++, month_);
    }
    for (int c = 0; c < width_; ++c)
        q.raw().bindValue(i++, ServerArrayLiteral(rows, width_, c));
    if (update) {
        q.raw().bindValue(i++, year_);
        q.raw().bindValue(i++, month_);
    }
    rows.clear();
    q.exec();
    // The rows were read in this write unit: one that is gone now would be a save that did nothing.
    if (update && q.numRowsAffected() != count)
        throw AppError(QStringLiteral("工资表已被其他用户修改，请重新调出"));
}

namespace {

bool isEmpty(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isNull());
}

// Stored exactly so: NULL stays NULL, a number the same number, a text the same text.
bool storedAs(const QVariant& stored, const QVariant& value, bool numeric)
{
    const bool emptyStored = isEmpty(stored);
    if (emptyStored || isEmpty(value))
        return emptyStored == isEmpty(value);
    if (numeric) {
        const int type = stored.typeId();
        return (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int) && amount(stored) == amount(value);
    }
    return stored.typeId() == QMetaType::QString && stored.toString() == value.toString();
}

} // namespace

namespace {

const QString kStoredFrom = QStringLiteral(" from gzdata g left join person p on g.psno = p.psno where g.xyear = :xyear and g.xmonth = :xmonth");

// psno, psname, then the columns, a row per employee.
std::vector<QVariantList> storedInFile(const RowBinds& binds, const std::vector<GzSaveColumn>& columns)
{
    QString cols;
    for (const GzSaveColumn& c : columns)
        cols += QStringLiteral(", g.") + QuotedGzColumn(c.target.name);
    return ReadRows(QStringLiteral("select g.psno, p.psname") + cols + kStoredFrom, binds);
}

// The same from a server, each column as one array: the driver then turns a few long texts into
// values instead of every cell of the month.
std::vector<QVariantList> storedOnServer(int year, int month, const std::vector<GzSaveColumn>& columns)
{
    // One aggregate feeds every array the rows in the same order.
    QString arrays = QStringLiteral("array_agg(g.psno::text), array_agg(p.psname)");
    for (const GzSaveColumn& c : columns)
        arrays += QStringLiteral(", array_agg(g.") + QuotedGzColumn(c.target.name) + QLatin1Char(')');
    Query q(QStringLiteral("select ") + arrays + kStoredFrom);
    q.bind(QStringLiteral(":xyear"), year).bind(QStringLiteral(":xmonth"), month).exec();
    std::vector<QVariantList> rows;
    if (!q.next())
        return rows;
    const std::vector<QVariant> codes = ServerArrayValues(q.value(0).toString(), false);
    rows.resize(codes.size());
    for (size_t r = 0; r < codes.size(); ++r) {
        rows[r].reserve(qsizetype(columns.size()) + 2);
        rows[r] << codes[r];
    }
    for (int c = 1; c < int(columns.size()) + 2; ++c) {
        const bool numeric = c >= 2 && columns[size_t(c - 2)].target.numeric;
        const std::vector<QVariant> values = ServerArrayValues(q.value(c).toString(), numeric);
        if (values.size() != rows.size())
            throw AppError(QStringLiteral("数据库服务器返回的数组长度不一致"));
        for (size_t r = 0; r < rows.size(); ++r)
            rows[r] << values[r];
    }
    return rows;
}

} // namespace

GzStoredSheet::GzStoredSheet(int year, int month, const std::vector<GzSaveColumn>& columns)
    : columns_(columns), recording_(History::Recording()),
      out_(History::Kind::Gzdata, GzHistoryMonthKey(year, month), GzMonthText(year, month))
{
    const RowBinds binds{{QStringLiteral(":xyear"), year}, {QStringLiteral(":xmonth"), month}};
    if (recording_) {
        for (const QVariantList& item : ReadRows(QStringLiteral("select xmcode, xmname from gzxm_m where xyear = :xyear and xmonth = :xmonth"), binds))
            itemNames_.insert(item[0].toString(), item[1].toString());
    }
    std::vector<QVariantList> stored = Db::IsServer() ? storedOnServer(year, month, columns) : storedInFile(binds, columns);
    rows_.reserve(qsizetype(stored.size()));
    for (QVariantList& row : stored) {
        const QString key = CodeKey(row.front().toString());
        row.removeFirst();
        rows_.insert(key, std::move(row));
    }
}

void GzStoredSheet::beginRow(const QString& psno)
{
    psno_ = psno;
    const QString key = CodeKey(psno);
    const auto found = rows_.constFind(key);
    row_ = found == rows_.constEnd() ? nullptr : &*found;
    rowUnchanged_ = row_ && !given_.contains(key);
    given_.insert(key);
    rowInHistory_ = false;
}

void GzStoredSheet::compare(size_t column, const QVariant& value)
{
    static const QVariant none;
    const QVariant& old = row_ ? row_->at(qsizetype(column) + 1) : none;
    const GzSaveColumn& c = columns_[column];
    if (rowUnchanged_ && !storedAs(old, value, c.target.numeric))
        rowUnchanged_ = false;
    if (!recording_)
        return;
    // The history's sense of a change: NULL reads as 0 in a number.
    const bool same = c.target.numeric ? amount(old) == amount(value) : History::ValueText(old) == History::ValueText(value);
    if (same)
        return;
    if (!rowInHistory_) {
        out_.beginRow(psno_, row_ ? row_->at(0).toString() : QString(), row_ ? History::kChange : History::kAdd);
        rowInHistory_ = true;
    }
    out_.add(itemNames_.value(c.target.name, c.target.name), History::ValueText(old), History::ValueText(value));
}
