/*
 * Turns each row's status and baseline into a ChangeSet, and folds pending changes into a new
 * baseline. keyOf, hasChanges and changes read old values through baselineOf and compare only Data
 * fields, so edits to extra fields never count. changes() gathers inserted, modified and deleted
 * rows and orders them by changeSeq. acceptChanges drops Deleted and Dropped tombstones from
 * storage and renumbers order_ and view_ to the new record numbers; when windowed it also
 * renumbers recordKeys_ and the column caches.
 */
#include "platform/ClientDataSet.h"

#include "platform/AppError.h"
#include "platform/FieldValues.h"

#include <algorithm>

using namespace FieldValues;

// ---- change tracking --------------------------------------------------------------------------

void ClientDataSet::setKeyFields(const QStringList& fields) { keyFields_ = fields; }

QVariantMap ClientDataSet::keyOf(int record) const
{
    if (keyFields_.isEmpty())
        throw AppError(QStringLiteral("数据集没有设置关键字段，不能记录修改和删除"));
    // Keys come from the baseline, so a row whose key field was edited is still identified by its
    // old key.
    const QVariantList& old = baselineOf(record);
    QVariantMap key;
    for (const QString& name : keyFields_) {
        const Field& f = fields_[size_t(field(name))];
        // A calculated field has slot -1 and no stored value to read.
        if (f.slot < 0)
            throw AppError(QStringLiteral("计算字段不能作关键字段：") + name);
        key.insert(f.name, old.at(f.slot));
    }
    return key;
}

bool ClientDataSet::hasChanges() const
{
    for (size_t r = 0; r < meta_.size(); ++r) {
        switch (meta_[r].status) {
        case RowStatus::Inserted:
        case RowStatus::Deleted:
            return true;
        // A Modified row may have been edited back to its loaded values, so it counts only if some
        // Data field still differs.
        case RowStatus::Modified: {
            const QVariantList& old = baselineOf(int(r));
            for (const Field& f : fields_) {
                if (f.kind == FieldKind::Data && !SameValue(old.at(f.slot), rows_[r].at(f.slot)))
                    return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return false;
}

ChangeSet ClientDataSet::changes() const
{
    std::vector<std::pair<std::uint32_t, ChangeRow>> found;
    for (size_t r = 0; r < meta_.size(); ++r) {
        const RowMeta& m = meta_[r];
        const int record = int(r);
        switch (m.status) {
        case RowStatus::Inserted: {
            QVariantMap values;
            for (const Field& f : fields_) {
                if (f.kind == FieldKind::Data)
                    values.insert(f.name, rows_[r].at(f.slot));
            }
            found.push_back({m.changeSeq, {ChangeRow::Kind::Inserted, values, {}}});
            break;
        }
        case RowStatus::Modified: {
            const QVariantList& old = baselineOf(record);
            QVariantMap changed;
            for (const Field& f : fields_) {
                if (f.kind == FieldKind::Data && !SameValue(old.at(f.slot), rows_[r].at(f.slot)))
                    changed.insert(f.name, rows_[r].at(f.slot));
            }
            // A row edited back has no differing field and is left out, though its status stays
            // Modified.
            if (!changed.isEmpty())
                found.push_back({m.changeSeq, {ChangeRow::Kind::Modified, changed, keyOf(record)}});
            break;
        }
        case RowStatus::Deleted:
            found.push_back({m.changeSeq, {ChangeRow::Kind::Deleted, {}, keyOf(record)}});
            break;
        default:
            break;
        }
    }
    // Orders rows by when they were first changed, not by storage slot: a row with changeSeq 3
    // comes before one with 7.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ChangeSet set;
    set.rows.reserve(found.size());
    for (auto& [seq, row] : found)
        set.rows.push_back(std::move(row));
    return set;
}

void ClientDataSet::acceptChanges()
{
    // Tombstones go; the visible rows and their order stay, so the model does not change.
    std::vector<int> newIndex(rows_.size(), -1);
    // newIndex maps old record to new record, with -1 for tombstones; for records 0..3 with record
    // 1 deleted it holds 0, -1, 1, 2.
    std::vector<QVariantList> rows;
    rows.reserve(rows_.size());
    for (size_t r = 0; r < rows_.size(); ++r) {
        const RowStatus s = meta_[r].status;
        if (s == RowStatus::Deleted || s == RowStatus::Dropped)
            continue;
        newIndex[r] = int(rows.size());
        rows.push_back(std::move(rows_[r]));
    }
    rows_ = std::move(rows);
    if (source_) {
        // Keeps the entries of surviving records in order. The size check and the final min cover
        // a per-record vector shorter than rows_.
        const auto compact = [&](auto& byRecord) {
            size_t to = 0;
            for (size_t r = 0; r < newIndex.size(); ++r) {
                if (newIndex[r] >= 0 && r < byRecord.size())
                    byRecord[to++] = std::move(byRecord[r]);
            }
            byRecord.resize(std::min(to, byRecord.size()));
        };
        compact(recordKeys_);
        for (auto& column : columnCache_)
            compact(column);
    }
    // A tombstone left in order_ or view_ would become -1 here.
    for (int& record : order_)
        record = newIndex[size_t(record)];
    for (int& record : view_)
        record = newIndex[size_t(record)];
    // Every row starts again as Unchanged with changeSeq 0, and baseline_ is emptied along with
    // it.
    meta_.assign(rows_.size(), RowMeta{});
    baseline_.clear();
    changeCounter_ = 0;
    // positionOf_ is indexed by record number, so it must be rebuilt after renumbering.
    notePositions();
}
