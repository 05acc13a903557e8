#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <utility>
#include <vector>

// Reads a statement whose first column is an integer key and whose further columns are values,
// as fast as the engine allows: on the file engine straight through SQLite's own interface on the
// session connection (a month of keys in milliseconds, not the driver's per-value overhead), on
// the server through the driver. Every value is bound by name. A read that stops early throws,
// as every read does. Equal texts of a column share one string, so a column of a few hundred
// names over millions of rows costs millions of references, not millions of strings.
struct KeyScan {
    std::vector<std::int64_t> keys;
    std::vector<std::vector<QVariant>> values;   // one vector per value column, parallel to keys
};

using Binds = std::vector<std::pair<QString, QVariant>>;

KeyScan ScanKeys(const QString& sql, const Binds& binds);

// The keys, and each further column (numbers) summed in the order read with CompensatedSum,
// empty values left out: a list's keys and its footer totals in one pass.
struct KeyTotals {
    std::vector<std::int64_t> keys;
    std::vector<double> totals;   // one per further column
};

KeyTotals ScanKeysAndTotals(const QString& sql, const Binds& binds);
