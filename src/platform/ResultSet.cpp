#include "platform/ResultSet.h"

#include "platform/AppError.h"
#include "platform/Database.h"

#include <QSqlField>
#include <QSqlRecord>

int ResultSet::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ResultSet::value(int row, const QString& column) const
{
    const int index = columnIndex(column);
    if (index < 0)
        throw AppError(QStringLiteral("结果集中没有列 ") + column);
    return value(row, index);
}

ResultSet FetchAll(Query& query)
{
    query.exec();
    ResultSet rs;
    QSqlQuery& q = query.raw();
    const QSqlRecord record = q.record();
    const int n = record.count();
    rs.columns.reserve(n);
    rs.types.reserve(n);
    for (int i = 0; i < n; ++i) {
        rs.columns << record.fieldName(i);
        rs.types << record.field(i).metaType();
    }
    while (query.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        rs.rows.push_back(std::move(row));
    }
    return rs;
}
