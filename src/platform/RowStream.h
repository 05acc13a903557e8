#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

// Many rows into or out of a table as fast as the engine takes them. On the file engine straight
// through SQLite's own interface on the session connection: one statement, prepared once, values
// bound without the driver's bookkeeping, which costs more than the row itself when a save moves
// hundreds of thousands of values. On a server thousands of rows go in one statement, each column's
// values bound as one array (ServerArrayLiteral) and unnested there: one round trip, and the
// driver formats a handful of values instead of every one. Every value is bound; table and column
// names and types are ours, never input. Failures throw AppError with the engine's message in the
// office's words. Statements are prepared once per connection and kept (platform/StatementCache.h).

// Rows for one table. Call finish() at the end; rows not yet sent are dropped when a failure passes.
class RowInserter {
public:
    // serverTypes: each column's type on a server ("float8"), text when not given.
    RowInserter(QString table, QStringList columns, QStringList serverTypes = {});
    ~RowInserter();
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    // One value per column, in the columns' order. An invalid or null value, or a null text, stores NULL.
    void add(const QVariantList& row);
    void finish();

private:
    void sendFile();
    void sendServer();

    struct File;
    QString table_;
    QStringList columns_;
    QStringList serverTypes_;
    std::unique_ptr<File> file_;
    std::vector<QVariant> serverRows_;
};

// Rows per statement on a server, where a column's values travel as one array.
inline constexpr int kServerRowsPerStatement = 10000;

// The values of one column of rows given row after row (width values a row) as a PostgreSQL
// array literal, to bind as one value and unnest: {1.5,NULL,"a\"b"}. Numbers are written
// exactly (the shortest text that reads back as the same double).
QString ServerArrayLiteral(const std::vector<QVariant>& rows, int width, int column);

// The elements of a one-dimensional PostgreSQL array as the server writes it ({1.5,NULL,"a b"}),
// the inverse of ServerArrayLiteral: numbers as doubles when numeric, else texts; NULL as an
// invalid value. A null literal (array_agg of no rows) has none. Throws AppError on a malformed one.
std::vector<QVariant> ServerArrayValues(const QString& literal, bool numeric);

// One statement run once per row with the row's values bound by position: straight through
// SQLite's own interface on the file, through the driver on a server. Prepared once.
class RowStatement {
public:
    explicit RowStatement(const QString& sql);
    ~RowStatement();
    RowStatement(const RowStatement&) = delete;
    RowStatement& operator=(const RowStatement&) = delete;

    void run(const std::vector<QVariant>& values);

private:
    struct File;
    std::unique_ptr<File> file_;
    std::unique_ptr<class Query> server_;
};

using RowBinds = std::vector<std::pair<QString, QVariant>>;

// Every row of the statement with its values as the engine stores them (NULL as an invalid value,
// whole numbers as qlonglong on the file). Binds are by name (":xyear").
std::vector<QVariantList> ReadRows(const QString& sql, const RowBinds& binds);
