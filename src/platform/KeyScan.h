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
// as every read does.
struct KeyScan {
    std::vector<std::int64_t> keys;
    std::vector<std::vector<QVariant>> values;   // one vector per value column, parallel to keys
};

KeyScan ScanKeys(const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds);
