#include "platform/BatchInsert.h"

#include "platform/AppError.h"
#include "platform/Database.h"

#include <algorithm>

BatchInsert::BatchInsert(QString table, QStringList columns, int rowsPerStatement)
    : table_(std::move(table)), columns_(std::move(columns)), rowsPerStatement_(std::max(1, rowsPerStatement))
{
    pending_.reserve(size_t(rowsPerStatement_) * size_t(columns_.size()));
}

void BatchInsert::add(const QVariantList& row)
{
    if (row.size() != columns_.size())
        throw AppError(QStringLiteral("%1 的一行应有 %2 个值").arg(table_).arg(columns_.size()));
    pending_.insert(pending_.end(), row.begin(), row.end());
    if (pending_.size() >= size_t(rowsPerStatement_) * size_t(columns_.size()))
        send();
}

void BatchInsert::finish() { send(); }

void BatchInsert::send()
{
    if (pending_.empty())
        return;
    const qsizetype width = columns_.size();
    const qsizetype rows = qsizetype(pending_.size()) / width;
    // Values bound by name: for every value bound by position Qt spells out a name of its own,
    // which cost as much as the insert itself at a thousand values a statement.
    while (names_.size() < pending_.size())
        names_.push_back(QStringLiteral(":v%1").arg(names_.size()));
    QStringList tuples;
    for (qsizetype r = 0; r < rows; ++r) {
        QStringList one;
        for (qsizetype c = 0; c < width; ++c)
            one << names_[size_t(r * width + c)];
        tuples << QLatin1Char('(') + one.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    const QString sql = QStringLiteral("insert into %1 (%2) values ").arg(table_, columns_.join(QStringLiteral(", ")))
                        + tuples.join(QLatin1Char(','));
    Query insert(sql);
    for (size_t i = 0; i < pending_.size(); ++i)
        insert.raw().bindValue(names_[i], pending_[i]);
    pending_.clear();
    insert.exec();
}

BatchInsert::~BatchInsert() = default;
