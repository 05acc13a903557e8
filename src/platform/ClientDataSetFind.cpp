#include "platform/ClientDataSet.h"

#include "platform/AppError.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <unordered_map>

namespace {

// Whether a database's LIKE without regard to case finds what Qt's comparison finds for this
// text: SQLite folds only ASCII letters, so a typed letter with a case outside ASCII (a
// full-width Ａ, a Greek or Cyrillic letter) is looked for by the values themselves.
bool DatabaseFoldsLike(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x80 || (c.toCaseFolded() == c && c.toUpper() == c && c.toLower() == c);
    });
}

} // namespace

std::vector<int> ClientDataSet::rowsShowing(const std::vector<ShownField>& fields, const QString& text) const
{
    std::vector<int> rows;
    if (text.isEmpty() || fields.empty() || !open_)
        return rows;
    for (const ShownField& sf : fields) {
        if (sf.column < 0 || sf.column >= fieldCount())
            throw AppError(QStringLiteral("数据集中没有第 %1 列").arg(sf.column + 1));
    }
    const auto showsIn = [&](int record) {
        return std::any_of(fields.begin(), fields.end(), [&](const ShownField& sf) {
            return sf.shown(cell(record, sf.column)).contains(text, Qt::CaseInsensitive);
        });
    };
    if (!source_) {
        for (size_t row = 0; row < view_.size(); ++row)
            if (showsIn(view_[row]))
                rows.push_back(int(row));
        return rows;
    }

    completeKeys();
    // Records not read yet that may show the text.
    std::vector<char> may(rows_.size(), 0);
    QStringList inDatabase;
    std::vector<const ShownField*> byColumn;
    const bool folds = DatabaseFoldsLike(text);
    for (const ShownField& sf : fields) {
        const Field& f = fields_[size_t(sf.column)];
        if (sf.asStored && folds && f.kind == FieldKind::Data && f.slot >= 0 && f.slot < sourceColumns_ && f.slot != keySlot_)
            inDatabase << f.name;
        else
            byColumn.push_back(&sf);
    }
    if (!inDatabase.isEmpty()) {
        std::optional<std::vector<std::int64_t>> keys;
        try {
            keys = source_->keysContaining(inDatabase, text);
        } catch (const AppError& e) {
            // The grid's find runs inside a handler: the values are read by column instead.
            qWarning("%s", e.what());
        }
        if (keys) {
            std::unordered_map<std::int64_t, int> recordOfKey;
            recordOfKey.reserve(recordKeys_.size());
            for (size_t r = 0; r < recordKeys_.size(); ++r)
                recordOfKey.emplace(recordKeys_[r], int(r));
            for (const std::int64_t key : *keys) {
                const auto it = recordOfKey.find(key);
                if (it != recordOfKey.end())
                    may[size_t(it->second)] = 1;
            }
        } else {
            for (const ShownField& sf : fields)
                if (inDatabase.contains(fields_[size_t(sf.column)].name))
                    byColumn.push_back(&sf);
        }
    }
    if (!byColumn.empty()) {
        // Texts repeat (dates, names): each shown once.
        std::vector<QHash<QString, bool>> seen(byColumn.size());
        const auto shows = [&](size_t i, const QVariant& v) {
            if (v.metaType().id() != QMetaType::QString)
                return byColumn[i]->shown(v).contains(text, Qt::CaseInsensitive);
            const QString& t = *static_cast<const QString*>(v.constData());
            const auto known = seen[i].constFind(t);
            if (known != seen[i].cend())
                return known.value();
            const bool hit = byColumn[i]->shown(v).contains(text, Qt::CaseInsensitive);
            seen[i].insert(t, hit);
            return hit;
        };
        byColumn_ = true;
        try {
            for (const int record : view_) {
                if (may[size_t(record)] || isFetched(record))
                    continue;
                QVariant scratch;
                for (size_t i = 0; i < byColumn.size(); ++i) {
                    if (shows(i, cellRef(record, fields_[size_t(byColumn[i]->column)], scratch))) {
                        may[size_t(record)] = 1;
                        break;
                    }
                }
            }
        } catch (...) {
            byColumn_ = false;
            throw;
        }
        byColumn_ = false;
    }
    // Rows read show their values as they stand now, changed in place or appended.
    for (size_t row = 0; row < view_.size(); ++row) {
        const int record = view_[row];
        if (isFetched(record) ? showsIn(record) : may[size_t(record)] != 0)
            rows.push_back(int(row));
    }
    return rows;
}
