#include "platform/KeyScan.h"

#include "platform/AppError.h"
#include "platform/Database.h"

#include <QSqlDriver>
#include <QSqlRecord>

#include <sqlite3.h>

namespace {

sqlite3* fileHandle()
{
    const QVariant handle = Db::Connection().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

[[noreturn]] void fail(sqlite3* db) { throw AppError(QString::fromUtf8(sqlite3_errmsg(db))); }

void bind(sqlite3* db, sqlite3_stmt* st, const QString& name, const QVariant& value)
{
    const int index = sqlite3_bind_parameter_index(st, name.toUtf8().constData());
    if (index == 0)
        return;   // the statement does not use it
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(st, index);
    } else {
        switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(st, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(st, index, value.toDouble());
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(db);
}

QVariant columnValue(sqlite3_stmt* st, int column)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, column));
    case SQLITE_NULL: return QVariant();
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(st, column)));
    }
    }
}

struct Statement {
    sqlite3_stmt* st = nullptr;
    ~Statement() { sqlite3_finalize(st); }
};

KeyScan scanFile(sqlite3* db, const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds)
{
    Statement s;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &s.st, nullptr) != SQLITE_OK)
        fail(db);
    for (const auto& [name, value] : binds)
        bind(db, s.st, name, value);
    KeyScan out;
    const int valueColumns = sqlite3_column_count(s.st) - 1;
    out.values.resize(size_t(std::max(valueColumns, 0)));
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        out.keys.push_back(sqlite3_column_int64(s.st, 0));
        for (int c = 0; c < valueColumns; ++c)
            out.values[size_t(c)].push_back(columnValue(s.st, c + 1));
    }
    if (rc != SQLITE_DONE)
        fail(db);
    return out;
}

KeyScan scanServer(const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds)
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

KeyScan ScanKeys(const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds)
{
    if (!Db::IsServer()) {
        if (sqlite3* db = fileHandle())
            return scanFile(db, sql, binds);
    }
    return scanServer(sql, binds);
}
