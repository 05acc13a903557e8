#include "platform/ClientDataSet.h"

#include "platform/AppError.h"
#include "platform/FieldValues.h"
#include "platform/TextCollation.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <unordered_map>

using namespace FieldValues;

// ---- sort -------------------------------------------------------------------------------------

int ClientDataSet::sortColumn() const { return sortField_.isEmpty() ? -1 : fieldIndex(sortField_); }

void ClientDataSet::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= fieldCount())
        throw AppError(QStringLiteral("数据集中没有第 %1 列").arg(column + 1));
    completeKeys();
    relayout([&] {
        sortField_ = fields_[size_t(column)].name;
        sortOrder_ = order;
        sortOrderInPlace(column, order);
    });
}

void ClientDataSet::sortBy(const QString& field, Qt::SortOrder order) { sort(this->field(field), order); }

void ClientDataSet::clearSort()
{
    relayout([&] {
        sortField_.clear();
        sortOrder_ = Qt::AscendingOrder;
        std::sort(order_.begin(), order_.end());
        rebuildView();
    });
}

int ClientDataSet::compareRecords(int a, int b, int column) const
{
    const QVariant va = cell(a, column), vb = cell(b, column);
    const bool ea = IsEmpty(va), eb = IsEmpty(vb);
    if (ea || eb)
        return ea && eb ? 0 : (ea ? -1 : 1);
    const int typeId = fields_[size_t(column)].type.id();
    if (IsNumberType(typeId) || typeId == QMetaType::Bool) {
        const double x = va.toDouble(), y = vb.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (typeId == QMetaType::QString || !typeId)
        return ChineseCollator().compare(va.toString(), vb.toString());
    const QPartialOrdering o = QVariant::compare(va, vb);
    return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
}

// Sorts every live row by the column, keeping the present order among equal values, then
// rebuilds the visible rows. Keys are computed once per row: numbers as doubles, texts as their
// rank among the column's distinct texts in collation order (equal texts read from the database
// share one string, so most are found by their address before their letters are compared).
void ClientDataSet::sortOrderInPlace(int column, Qt::SortOrder order)
{
    const int typeId = fields_[size_t(column)].type.id();
    const bool descending = order == Qt::DescendingOrder;
    const Field& f = fields_[size_t(column)];
    // Windowed: the source's values for the rows not yet read; a calculated field needs its rows.
    const std::vector<QVariant>* fromSource = source_ ? sourceColumn(f) : nullptr;
    if (source_ && !fromSource && f.kind == FieldKind::Calculated)
        fetchAll();
    QVariant scratch;
    const auto cellRef = [&](int record, const Field& field, QVariant& s) -> const QVariant& {
        return fromSource ? windowValue(record, field, *fromSource) : this->cellRef(record, field, s);
    };
    if (IsNumberType(typeId) || typeId == QMetaType::Bool) {
        // Empty values get the lowest key; the rows as (key, record) side by side sort fastest.
        std::vector<std::pair<double, int>> keyed;
        keyed.reserve(order_.size());
        for (int record : order_) {
            const QVariant& v = cellRef(record, f, scratch);
            keyed.emplace_back(IsEmpty(v) ? -std::numeric_limits<double>::infinity() : NumberOf(v), record);
        }
        if (descending)
            std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
        else
            std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i)
            order_[i] = keyed[i].second;
    } else if (typeId == QMetaType::QString || !typeId) {
        // Each row's text as an index among the distinct texts (-1: empty), then a counting sort
        // by rank, which keeps the present order among equals.
        QHash<QString, int> distinct;
        std::unordered_map<const void*, int> byAddress;
        QStringList texts;
        std::vector<int> textIndex;
        textIndex.reserve(order_.size());
        for (int record : order_) {
            const QVariant& v = cellRef(record, f, scratch);
            if (IsEmpty(v)) {
                textIndex.push_back(-1);
                continue;
            }
            // A calculated value lives in `scratch` only for this turn: its address says nothing.
            const bool lasting = &v != &scratch && v.metaType().id() == QMetaType::QString;
            const void* address = lasting ? static_cast<const QString*>(v.constData())->constData() : nullptr;
            if (address) {
                const auto known = byAddress.find(address);
                if (known != byAddress.end()) {
                    textIndex.push_back(known->second);
                    continue;
                }
            }
            const QString t = TextOf(v);
            auto it = distinct.constFind(t);
            if (it == distinct.cend()) {
                it = distinct.insert(t, int(texts.size()));
                texts << t;
            }
            if (address)
                byAddress.emplace(address, it.value());
            textIndex.push_back(it.value());
        }
        const std::vector<int> rank = CollationRanks(texts);
        const int ranks = rank.empty() ? 0 : *std::max_element(rank.begin(), rank.end()) + 1;
        // Bucket 0 holds the empty values; texts follow by rank.
        const auto bucketOf = [&](size_t i) {
            const int ti = textIndex[i];
            const int b = ti < 0 ? 0 : rank[size_t(ti)] + 1;
            return descending ? ranks - b : b;
        };
        std::vector<int> start(size_t(ranks) + 2, 0);
        for (size_t i = 0; i < textIndex.size(); ++i)
            ++start[size_t(bucketOf(i)) + 1];
        for (size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        std::vector<int> sorted(order_.size());
        for (size_t i = 0; i < textIndex.size(); ++i)
            sorted[size_t(start[size_t(bucketOf(i))]++)] = order_[i];
        order_ = std::move(sorted);
    } else {
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            const int c = compareRecords(a, b, column);
            return descending ? c > 0 : c < 0;
        });
    }
    rebuildView();
}
