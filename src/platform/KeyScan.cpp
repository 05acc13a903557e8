#include "platform/KeyScan.h"

#include "platform/CompensatedSum.h"
#include "platform/Database.h"
#include "platform/SessionFile.h"

#include <QSqlRecord>

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace {

using SessionFile::Fail;

// A name the statement does not use is left unbound. Values as Query binds them, so that a list's
// keys and its rows read through Query find the same rows: a null text is '' (nothing typed).
void bind(sqlite3* db, sqlite3_stmt* st, const QString& name, const QVariant& value)
{
    const int index = sqlite3_bind_parameter_index(st, name.toUtf8().constData());
    if (index == 0)
        return;
    const bool nullText = value.typeId() == QMetaType::QString && !value.isNull() && value.toString().isNull();
    SessionFile::Bind(db, st, index, nullText ? QVariant(QStringLiteral("")) : value);
}

// One string per distinct text of a column, up to a bound: a column of unique texts (document
// numbers) is not worth keeping a table of.
class TextPool {
public:
    QVariant text(const char* bytes, int size)
    {
        const std::string_view view(bytes, size_t(size));
        const auto found = pool_.find(view);
        if (found != pool_.end())
            return found->second;
        QVariant value(QString::fromUtf8(bytes, size));
        if (pool_.size() < kMaxDistinct)
            pool_.emplace(std::string(view), value);
        return value;
    }

private:
    static constexpr size_t kMaxDistinct = 100000;
    struct ViewHash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
    };
    std::unordered_map<std::string, QVariant, ViewHash, std::equal_to<>> pool_;
};

QVariant columnValue(sqlite3_stmt* st, int column, TextPool& pool)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, column));
    case SQLITE_NULL: return QVariant();
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        return pool.text(text, sqlite3_column_bytes(st, column));
    }
    }
}

struct Statement {
    sqlite3_stmt* st = nullptr;
    ~Statement() { sqlite3_finalize(st); }
};

struct Prepared {
    Statement s;
    int valueColumns = 0;
};

void prepare(sqlite3* db, const QString& sql, const Binds& binds, Prepared& p)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &p.s.st, nullptr) != SQLITE_OK)
        Fail(db);
    for (const auto& [name, value] : binds)
        bind(db, p.s.st, name, value);
    p.valueColumns = std::max(sqlite3_column_count(p.s.st) - 1, 0);
}

KeyScan scanFile(sqlite3* db, const QString& sql, const Binds& binds)
{
    Prepared p;
    prepare(db, sql, binds, p);
    KeyScan out;
    out.values.resize(size_t(p.valueColumns));
    std::vector<TextPool> pools(size_t(p.valueColumns));
    int rc;
    while ((rc = sqlite3_step(p.s.st)) == SQLITE_ROW) {
        out.keys.push_back(sqlite3_column_int64(p.s.st, 0));
        for (int c = 0; c < p.valueColumns; ++c)
            out.values[size_t(c)].push_back(columnValue(p.s.st, c + 1, pools[size_t(c)]));
    }
    if (rc != SQLITE_DONE)
        Fail(db);
    return out;
}

KeyTotals totalsFile(sqlite3* db, const QString& sql, const Binds& binds)
{
    Prepared p;
    prepare(db, sql, binds, p);
    std::vector<CompensatedSum> sums(size_t(p.valueColumns));
    KeyTotals out;
    int rc;
    while ((rc = sqlite3_step(p.s.st)) == SQLITE_ROW) {
        out.keys.push_back(sqlite3_column_int64(p.s.st, 0));
        for (int c = 0; c < p.valueColumns; ++c) {
            if (sqlite3_column_type(p.s.st, c + 1) != SQLITE_NULL)
                sums[size_t(c)].add(sqlite3_column_double(p.s.st, c + 1));
        }
    }
    if (rc != SQLITE_DONE)
        Fail(db);
    for (const CompensatedSum& sum : sums)
        out.totals.push_back(sum.value());
    return out;
}

KeyScan scanServer(const QString& sql, const Binds& binds)
{
    Query q(sql);
    for (const auto& [name, value] : binds)
        q.bind(name, value);
    q.exec();
    KeyScan out;
    const int valueColumns = q.raw().record().count() - 1;
    out.values.resize(size_t(std::max(valueColumns, 0)));
    while (q.next()) {
        out.keys.push_back(q.value(0).toLongLong());
        for (int c = 0; c < valueColumns; ++c)
            out.values[size_t(c)].push_back(q.value(c + 1));
    }
    return out;
}

} // namespace

KeyScan ScanKeys(const QString& sql, const Binds& binds)
{
    if (sqlite3* db = SessionFile::Handle())
        return scanFile(db, sql, binds);
    return scanServer(sql, binds);
}

KeyTotals ScanKeysAndTotals(const QString& sql, const Binds& binds)
{
    if (sqlite3* db = SessionFile::Handle())
        return totalsFile(db, sql, binds);
    KeyScan scan = scanServer(sql, binds);
    KeyTotals out;
    out.keys = std::move(scan.keys);
    for (const std::vector<QVariant>& column : scan.values) {
        CompensatedSum sum;
        for (const QVariant& v : column) {
            if (!v.isNull())
                sum.add(v.toDouble());
        }
        out.totals.push_back(sum.value());
    }
    return out;
}
