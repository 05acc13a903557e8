#pragma once

#include "platform/ResultSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Where a windowed dataset (ClientDataSet::loadWindowed) takes its rows from: a list too long to
// read whole. The source fixes the list as its keys in the list's order; rows are read by key as
// the grid reaches them; totals and sort values come from the database for the whole list.
// Every call may throw AppError.
struct KeyedColumn {
    std::vector<std::int64_t> keys;
    std::vector<QVariant> values;
};

struct KeyList {
    std::vector<std::int64_t> keys;
    // The footer fields' sums over these rows, added up in list order as ClientDataSet::sum adds
    // up a column (empty values left out), by field name.
    std::vector<std::pair<QString, double>> totals;
};

class RowSource {
public:
    virtual ~RowSource() = default;

    // The field that identifies a row (an integer), among the columns rows() returns.
    virtual QString keyField() const = 0;
    // How many rows the list has, without reading their keys.
    virtual std::int64_t count() = 0;
    // The first keys of the list, at most `limit`, in the list's order: the first screen.
    virtual std::vector<std::int64_t> firstKeys(std::int64_t limit) = 0;
    // The last keys of the list, at most `limit`, in the list's order: the last screen, where a
    // list of the newest records opens.
    virtual std::vector<std::int64_t> lastKeys(std::int64_t limit) = 0;
    // Every key of the list, in the list's order, with the footer totals.
    virtual KeyList keys() = 0;
    // The rows of these keys, in any order; with no keys, the columns and no rows.
    virtual ResultSet rows(const std::vector<std::int64_t>& keys) = 0;
    // A column's value for every key of the list, keys and values parallel, in the list's order
    // (sorting, sums of other columns); nothing when the source does not have the column.
    virtual std::optional<KeyedColumn> column(const QString& field) = 0;
    // The keys of the list in whose value of one of the fields the text stands, letter case
    // aside as the database compares it, in any order; nothing when the source cannot look.
    virtual std::optional<std::vector<std::int64_t>> keysContaining(const QStringList& fields, const QString& text)
    {
        (void)fields;
        (void)text;
        return std::nullopt;
    }
};
