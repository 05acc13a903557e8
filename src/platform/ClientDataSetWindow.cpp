#include "platform/ClientDataSet.h"

#include "platform/AppError.h"
#include "platform/FieldValues.h"

#include <QDebug>

#include <algorithm>
#include <numeric>
#include <unordered_map>

using namespace FieldValues;

namespace {

// Rows read in one go: a screenful and its neighbours on either side, so that scrolling reads
// seldom; and the most asked of the source at once when every row is wanted.
constexpr int kPage = 200;
constexpr int kPageBefore = 60;
constexpr int kBulk = 4000;

} // namespace

void ClientDataSet::loadWindowed(std::shared_ptr<RowSource> source)
{
    if (!source)
        throw AppError(QStringLiteral("数据集没有数据来源"));
    std::vector<std::int64_t> keys = source->keys();
    const std::vector<std::int64_t> headKeys(keys.begin(), keys.begin() + std::min<size_t>(keys.size(), kPage));
    ResultSet head = source->rows(headKeys);
    for (const AddedField& added : addedFields_) {
        if (head.columnIndex(added.name) >= 0)
            throw AppError(QStringLiteral("数据集的附加字段与查询结果的列重名：") + added.name);
    }
    const int keyColumn = head.columnIndex(source->keyField());
    if (keyColumn < 0)
        throw AppError(QStringLiteral("数据集中没有字段 ") + source->keyField());

    beginResetModel();
    source_ = std::move(source);
    columnCache_.clear();
    rows_.assign(keys.size(), QVariantList());
    recordKeys_ = std::move(keys);
    openFields(head);
    keySlot_ = keyColumn;
    unread_ = QVariantList(sourceColumns_);
    for (const AddedField& added : addedFields_)
        appendField(added);

    std::unordered_map<std::int64_t, int> recordOfHead;
    for (size_t i = 0; i < headKeys.size(); ++i)
        recordOfHead.emplace(headKeys[i], int(i));
    for (QVariantList& row : head.rows) {
        const auto it = recordOfHead.find(row.at(keyColumn).toLongLong());
        if (it == recordOfHead.end())
            continue;
        normaliseRow(row);
        for (int s = sourceColumns_; s < storedCount_; ++s)
            row.append(unread_.at(s));
        rows_[size_t(it->second)] = std::move(row);
    }

    finishOpen();
}

int ClientDataSet::fetchedRowCount() const
{
    if (!source_)
        return int(rows_.size());
    return int(std::count_if(rows_.begin(), rows_.end(), [](const QVariantList& row) { return !row.isEmpty(); }));
}

const QVariantList& ClientDataSet::stored(int record) const
{
    if (source_ && !isFetched(record))
        fetchAround(record);
    return rows_[size_t(record)];
}

// The row and the rows around its place in the present order that are not read yet.
void ClientDataSet::fetchAround(int record) const
{
    std::vector<int> wanted{record};
    const int place = record < int(positionOf_.size()) ? positionOf_[size_t(record)] : -1;
    if (place >= 0) {
        const int from = std::max(0, place - kPageBefore);
        const int to = std::min(int(order_.size()), from + kPage);
        for (int i = from; i < to; ++i) {
            const int r = order_[size_t(i)];
            if (r != record && !isFetched(r))
                wanted.push_back(r);
        }
    }
    fetchRecords(wanted);
}

void ClientDataSet::fetchRecords(const std::vector<int>& records) const
{
    std::vector<std::int64_t> keys;
    keys.reserve(records.size());
    std::unordered_map<std::int64_t, int> recordOfKey;
    for (const int r : records) {
        keys.push_back(recordKeys_[size_t(r)]);
        recordOfKey.emplace(recordKeys_[size_t(r)], r);
    }
    // A row the source no longer has (deleted meanwhile) shows its key and nothing else.
    for (const int r : records) {
        QVariantList blank = unread_;
        if (keySlot_ >= 0)
            blank[keySlot_] = qlonglong(recordKeys_[size_t(r)]);
        rows_[size_t(r)] = std::move(blank);
    }
    ResultSet rs;
    try {
        rs = source_->rows(keys);
    } catch (const AppError& e) {
        // Painting cannot take an exception; the rows stay blank until the next load.
        qWarning("%s", e.what());
        return;
    }
    std::vector<int> slotOf(size_t(rs.columnCount()), -1);
    for (int c = 0; c < rs.columnCount(); ++c) {
        const int column = fieldIndex(rs.columns[c]);
        if (column >= 0 && column < sourceColumns_)
            slotOf[size_t(c)] = fields_[size_t(column)].slot;
    }
    const int keyColumn = rs.columnIndex(source_->keyField());
    if (keyColumn < 0)
        return;
    for (const QVariantList& in : rs.rows) {
        const auto it = recordOfKey.find(in.at(keyColumn).toLongLong());
        if (it == recordOfKey.end())
            continue;
        QVariantList row(sourceColumns_);
        for (int c = 0; c < int(slotOf.size()) && c < in.size(); ++c) {
            if (slotOf[size_t(c)] >= 0)
                row[slotOf[size_t(c)]] = in.at(c);
        }
        normaliseRow(row);
        for (int s = sourceColumns_; s < storedCount_; ++s)
            row.append(unread_.at(s));
        rows_[size_t(it->second)] = std::move(row);
    }
}

// Every row not read yet, in the present order, a large batch at a time.
void ClientDataSet::fetchAll() const
{
    if (!source_)
        return;
    std::vector<int> wanted;
    for (const int record : order_) {
        if (isFetched(record))
            continue;
        wanted.push_back(record);
        if (int(wanted.size()) == kBulk) {
            fetchRecords(wanted);
            wanted.clear();
        }
    }
    if (!wanted.empty())
        fetchRecords(wanted);
}

void ClientDataSet::fetchAhead(int index) const
{
    std::vector<int> wanted;
    for (size_t i = size_t(index); i < order_.size() && int(wanted.size()) < kBulk; ++i) {
        if (!isFetched(order_[i]))
            wanted.push_back(order_[i]);
    }
    if (!wanted.empty())
        fetchRecords(wanted);
}

void ClientDataSet::notePositions()
{
    if (!source_)
        return;
    positionOf_.assign(rows_.size(), -1);
    for (size_t i = 0; i < order_.size(); ++i)
        positionOf_[size_t(order_[i])] = int(i);
}

const std::vector<QVariant>* ClientDataSet::sourceColumn(const Field& f) const
{
    if (f.kind != FieldKind::Data || f.slot < 0 || f.slot >= sourceColumns_ || f.slot == keySlot_)
        return nullptr;
    auto cached = columnCache_.find(f.name);
    if (cached != columnCache_.end())
        return &cached.value();
    std::optional<KeyedColumn> column;
    try {
        column = source_->column(f.name);
    } catch (const AppError& e) {
        // Sorting and footers run inside the view's handlers: the rows are read instead.
        qWarning("%s", e.what());
    }
    if (!column)
        return nullptr;
    // Straight after a load the source's order is the records' order; otherwise by key.
    const size_t n = std::min(recordKeys_.size(), rows_.size());
    const bool sameOrder = column->keys.size() >= n && std::equal(recordKeys_.begin(), recordKeys_.begin() + n, column->keys.begin());
    std::unordered_map<std::int64_t, size_t> placeOfKey;
    if (!sameOrder) {
        placeOfKey.reserve(column->keys.size());
        for (size_t i = 0; i < column->keys.size(); ++i)
            placeOfKey.emplace(column->keys[i], i);
    }
    std::vector<QVariant> byRecord(rows_.size());
    const int typeId = f.type.id();
    for (size_t r = 0; r < n; ++r) {
        size_t place = r;
        if (!sameOrder) {
            const auto it = placeOfKey.find(recordKeys_[r]);
            if (it == placeOfKey.end())
                continue;
            place = it->second;
        }
        const QVariant& v = column->values[place];
        byRecord[r] = (IsEmpty(v) ? v.isValid() : (IsNumberType(typeId) && v.metaType().id() == QMetaType::QString))
            ? NormaliseLoaded(v, typeId)
            : v;
    }
    return &columnCache_.insert(f.name, std::move(byRecord)).value();
}

// A row read (and perhaps changed since) holds its own value; the others the source's.
const QVariant& ClientDataSet::windowValue(int record, const Field& f, const std::vector<QVariant>& column) const
{
    if (isFetched(record) || size_t(record) >= column.size())
        return stored(record).at(f.slot);
    return column[size_t(record)];
}
