#include "services/SideConnection.h"

#include "platform/AppError.h"
#include "platform/Database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

SideConnection::SideConnection(const QString& path) : name_(QStringLiteral("tqsl_check_%1").arg(++counter_))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!db.open())
        throw AppError(QStringLiteral("备份中的数据库无法打开(%1)").arg(Db::ErrorText(db.lastError())));
}

SideConnection::~SideConnection()
{
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
}

QStringList SideConnection::column(const QString& sql) const
{
    QSqlQuery q(QSqlDatabase::database(name_, false));
    if (!q.exec(sql))
        throw AppError(QStringLiteral("备份中的数据库已损坏(%1)").arg(Db::ErrorText(q.lastError())));
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    if (q.lastError().isValid())
        throw AppError(QStringLiteral("备份中的数据库已损坏(%1)").arg(Db::ErrorText(q.lastError())));
    return values;
}
