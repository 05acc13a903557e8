#pragma once

#include "platform/ResultSet.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Where a windowed dataset (ClientDataSet::loadWindowed) takes its rows from: a list too long to
// read whole. The source fixes the list once, as its keys in the list's order; rows are read by
// key as the grid reaches them; totals and sort values come from the database for the whole list.
// Every call may throw AppError.
struct KeyedColumn {
    std::vector<std::int64_t> keys;
    std::vector<QVariant> values;
};

class RowSource {
public:
    virtual ~RowSource() = default;

    // The field that identifies a row (an integer), among the columns rows() returns.
    virtual QString keyField() const = 0;
    // Every key of the list, in the list's order.
    virtual std::vector<std::int64_t> keys() = 0;
    // The rows of these keys, in any order; with no keys, the columns and no rows.
    virtual ResultSet rows(const std::vector<std::int64_t>& keys) = 0;
    // A column's value for every key of the list, keys and values parallel, in the list's order
    // (footer sums, sorting); nothing when the source does not have the column.
    virtual std::optional<KeyedColumn> column(const QString& field) = 0;
};
