#pragma once

#include "platform/BatchInsert.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

// Many rows into or out of a table as fast as the engine takes them. On the file engine straight
// through SQLite's own interface on the session connection: one statement, prepared once, values
// bound without the driver's bookkeeping, which costs more than the row itself when a save moves
// hundreds of thousands of values. On a server through the driver, many rows to a statement (each
// statement is a round trip there). Every value is bound; table and column names are ours, never
// input. Failures throw AppError with the engine's message in the office's words.

// Rows for one table. Call finish() at the end; rows not yet sent are dropped when a failure passes.
class RowInserter {
public:
    RowInserter(QString table, QStringList columns);
    ~RowInserter();
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    // One value per column, in the columns' order. An invalid or null value stores NULL.
    void add(const QVariantList& row);
    void finish();

private:
    void sendFile();

    struct File;
    QString table_;
    QStringList columns_;
    std::unique_ptr<File> file_;
    std::unique_ptr<BatchInsert> server_;
};

using RowBinds = std::vector<std::pair<QString, QVariant>>;

// Every row of the statement with its values as the engine stores them (NULL as an invalid value,
// whole numbers as qlonglong on the file). Binds are by name (":xyear").
std::vector<QVariantList> ReadRows(const QString& sql, const RowBinds& binds);
