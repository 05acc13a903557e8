#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class Query;

// Rows for one table, sent many to a statement (`insert … values (…), (…), …`): a server answers
// each statement over the network, so a month of rows takes a few round trips instead of thousands.
// Call finish() at the end; rows not yet sent are dropped when a failure passes. Each statement
// shape is prepared once per connection (Query keeps it).
class BatchInsert {
public:
    // `table` and `columns` are our own names (or checked item columns), never input.
    BatchInsert(QString table, QStringList columns, int rowsPerStatement = 200);
    ~BatchInsert();
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;

    // One value per column, in the columns' order.
    void add(const QVariantList& row);
    void finish();

private:
    void send();

    QString table_;
    QStringList columns_;
    int rowsPerStatement_;
    std::vector<QVariant> pending_;
    std::vector<QString> names_;   // ":v0", ":v1", ... as far as a statement has needed them
};
