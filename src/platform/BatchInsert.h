#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class Query;

// Rows for one table, sent many to a statement (`insert … values (…), (…), …`) on a server, which
// answers each statement over the network, so a month of rows takes a few round trips instead of
// thousands. The file's engine has no round trips and binds a long statement's values slowly: there
// one statement, prepared once, takes each row. Call finish() at the end; rows not yet sent are
// dropped when a failure passes.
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
    std::unique_ptr<Query> oneRow_;   // the file's statement, once prepared
};
