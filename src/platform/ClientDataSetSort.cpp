#include "platform/ClientDataSet.h"

#include "platform/AppError.h"
#include "platform/FieldValues.h"
#include "platform/TextCollation.h"

#include <QHash>

#include <algorithm>
#include <limits>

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
// rank among the column's distinct texts in collation order.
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
    if (IsNumberType(typeId) || typeId == QMetaType::Bool || typeId == QMetaType::QString || !typeId) {
        // Empty values get the lowest key.
        std::vector<double> key(rows_.size(), -std::numeric_limits<double>::infinity());
        if (IsNumberType(typeId) || typeId == QMetaType::Bool) {
            for (int record : order_) {
                const QVariant& v = cellRef(record, f, scratch);
                if (!IsEmpty(v))
                    key[size_t(record)] = NumberOf(v);
            }
        } else {
            QHash<QString, int> distinct;
            std::vector<int> textIndex(rows_.size(), -1);
            QStringList texts;
            distinct.reserve(qsizetype(order_.size()));
            for (int record : order_) {
                const QVariant& v = cellRef(record, f, scratch);
                if (IsEmpty(v))
                    continue;
                const QString t = TextOf(v);
                auto it = distinct.constFind(t);
                if (it == distinct.cend()) {
                    it = distinct.insert(t, int(texts.size()));
                    texts << t;
                }
                textIndex[size_t(record)] = it.value();
            }
            const std::vector<int> rank = CollationRanks(texts);
            for (int record : order_) {
                const int ti = textIndex[size_t(record)];
                if (ti >= 0)
                    key[size_t(record)] = rank[size_t(ti)];
            }
        }
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            return descending ? key[size_t(b)] < key[size_t(a)] : key[size_t(a)] < key[size_t(b)];
        });
    } else {
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            const int c = compareRecords(a, b, column);
            return descending ? c > 0 : c < 0;
        });
    }
    rebuildView();
}
