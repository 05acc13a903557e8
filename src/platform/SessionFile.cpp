#include "platform/SessionFile.h"

#include "platform/AppError.h"
#include "platform/Database.h"

#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

namespace SessionFile {

sqlite3* Handle()
{
    if (Db::IsServer())
        return nullptr;
    const QVariant handle = Db::Connection().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

void Fail(sqlite3* db)
{
    const int code = sqlite3_extended_errcode(db);
    const QSqlError error(QString(), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError, QString::number(code));
    if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB)
        throw Db::DamagedDatabase(Db::DamagedText());
    throw AppError(Db::ErrorText(error));
}

void Bind(sqlite3* db, sqlite3_stmt* st, int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    // A null text is NULL, as the driver binds it.
    if (!value.isValid() || value.isNull()
        || (value.typeId() == QMetaType::QString && static_cast<const QString*>(value.constData())->isNull())) {
        rc = sqlite3_bind_null(st, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool: rc = sqlite3_bind_int64(st, index, value.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(st, index, value.toDouble()); break;
        default: {
            // UTF-8, the file's own encoding: SQLite then stores the bytes as they are.
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(st, index, text.isNull() ? "" : text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        Fail(db);
}

} // namespace SessionFile
