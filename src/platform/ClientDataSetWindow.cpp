#include "platform/ClientDataSet.h"

#include "platform/AppError.h"
#include "platform/FieldValues.h"

#include <QDebug>

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

using namespace FieldValues;

namespace {

// Rows read in one go: a screenful and its neighbours on either side, so that scrolling reads
// seldom; and the most asked of the source at once when every row is wanted.
constexpr int kPage = 200;
constexpr int kPageBefore = 60;
constexpr int kBulk = 4000;
// Keys read when a long list opens, at either end: a screen and several pages.
constexpr std::int64_t kFirstKeys = 1000;

} // namespace

void ClientDataSet::loadWindowed(std::shared_ptr<RowSource> source)
{
    if (!source)
        throw AppError(QStringLiteral("数据集没有数据来源"));
    // A long list opens with its count and the first screen's keys, unless a sort or filter in
    // force needs every key at once.
    const bool everyKey = !sortField_.isEmpty() || isFiltered();
    const std::int64_t count = everyKey ? 0 : source->count();
    std::vector<std::int64_t> keys, lastKeys;
    std::vector<std::pair<QString, double>> totals;
    bool pending = !everyKey && count > 2 * kFirstKeys;
    if (pending) {
        keys = source->firstKeys(kFirstKeys);
        lastKeys = source->lastKeys(kFirstKeys);
        // Shorter, or meeting: the list shrank meanwhile.
        const std::unordered_set<std::int64_t> first(keys.begin(), keys.end());
        pending = std::int64_t(keys.size()) == kFirstKeys && std::int64_t(lastKeys.size()) == kFirstKeys
            && std::none_of(lastKeys.begin(), lastKeys.end(), [&](std::int64_t k) { return first.contains(k); });
    }
    if (!pending) {
        KeyList all = source->keys();
        keys = std::move(all.keys);
        totals = std::move(all.totals);
    }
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
    keysKnown_ = keys.size();
    keysPending_ = pending;
    rows_.assign(pending ? size_t(count) : keys.size(), QVariantList());
    suffixFrom_ = rows_.size() - (pending ? lastKeys.size() : 0);
    recordKeys_ = std::move(keys);
    recordKeys_.resize(suffixFrom_, 0);
    if (pending)
        recordKeys_.insert(recordKeys_.end(), lastKeys.begin(), lastKeys.end());
    openFields(head);
    keySlot_ = keyColumn;
    unread_ = QVariantList(sourceColumns_);
    for (const AddedField& added : addedFields_)
        appendField(added);
    totals_.clear();
    noteTotals(totals);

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

void ClientDataSet::noteTotals(const std::vector<std::pair<QString, double>>& totals) const
{
    for (const auto& [name, value] : totals) {
        const int column = fieldIndex(name);
        if (column < 0 || column >= sourceColumns_)
            continue;
        CompensatedSum sum;
        sum.add(value);
        totals_[fields_[size_t(column)].slot] = sum;
    }
}

void ClientDataSet::addToTotals(const QVariantList& row, double sign)
{
    for (auto& [slot, sum] : totals_) {
        const QVariant& v = row.at(slot);
        if (!IsEmpty(v))
            sum.add(sign * NumberOf(v));
    }
}

// Until now only the first and last screens' keys are known, and nothing has changed, been
// sorted or filtered: records are in the list's order. The whole list's keys are read with the
// totals; the rows of those screens stay where they are and the other keys fill the middle in
// the list's order. Had the list changed meanwhile, the middle grows or shrinks to it.
bool ClientDataSet::completeKeys(std::optional<std::int64_t> arriving) const
{
    if (!keysPending_)
        return false;
    keysPending_ = false;
    KeyList all;
    try {
        all = source_->keys();
    } catch (const AppError& e) {
        // Painting cannot take an exception; the rows between those screens stay blank.
        qWarning("%s", e.what());
        return false;
    }
    std::unordered_set<std::int64_t> shown(recordKeys_.begin(), recordKeys_.begin() + long(keysKnown_));
    shown.insert(recordKeys_.begin() + long(suffixFrom_), recordKeys_.end());
    std::vector<std::int64_t> middle;
    middle.reserve(all.keys.size());
    bool arrived = false;
    for (const std::int64_t key : all.keys) {
        if (key == arriving)
            arrived = true;
        else if (!shown.contains(key))
            middle.push_back(key);
    }
    noteTotals(all.totals);
    const size_t had = suffixFrom_ - keysKnown_;
    if (middle.size() == had) {
        std::copy(middle.begin(), middle.end(), recordKeys_.begin() + long(keysKnown_));
        return arrived;
    }
    // Rows come or go at the end of the middle, before the last screen.
    auto* self = const_cast<ClientDataSet*>(this);
    const bool grows = middle.size() > had;
    const int at = int(keysKnown_ + std::min(had, middle.size()));
    const int n = int(grows ? middle.size() - had : had - middle.size());
    if (grows)
        self->beginInsertRows({}, at, at + n - 1);
    else
        self->beginRemoveRows({}, at, at + n - 1);
    std::vector<std::int64_t> keys(recordKeys_.begin(), recordKeys_.begin() + long(keysKnown_));
    keys.insert(keys.end(), middle.begin(), middle.end());
    keys.insert(keys.end(), recordKeys_.begin() + long(suffixFrom_), recordKeys_.end());
    recordKeys_ = std::move(keys);
    if (grows) {
        rows_.insert(rows_.begin() + at, size_t(n), QVariantList());
        self->meta_.insert(self->meta_.begin() + at, size_t(n), RowMeta{});
    } else {
        rows_.erase(rows_.begin() + at, rows_.begin() + at + n);
        self->meta_.erase(self->meta_.begin() + at, self->meta_.begin() + at + n);
    }
    self->order_.resize(rows_.size());
    std::iota(self->order_.begin(), self->order_.end(), 0);
    self->view_ = order_;
    positionOf_ = order_;
    if (grows)
        self->endInsertRows();
    else
        self->endRemoveRows();
    return arrived;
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
    if (keysPending_ && std::any_of(records.begin(), records.end(), [&](int r) { return !keyKnown(r); }))
        completeKeys();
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
    completeKeys();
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

std::vector<int> ClientDataSet::borrowRows(int from, int count) const
{
    if (!source_)
        return {};
    completeKeys();
    std::vector<int> wanted;
    for (int i = std::max(from, 0); i < int(order_.size()) && i < from + count; ++i) {
        if (!isFetched(order_[size_t(i)]))
            wanted.push_back(order_[size_t(i)]);
    }
    if (!wanted.empty())
        fetchRecords(wanted);
    return wanted;
}

// A row read only for writing out is unchanged: letting it go loses nothing, as its ticks are
// those every unread row shows.
void ClientDataSet::releaseRows(const std::vector<int>& borrowed) const
{
    for (const int record : borrowed) {
        if (size_t(record) < rows_.size() && meta_[size_t(record)].status == RowStatus::Unchanged)
            rows_[size_t(record)] = QVariantList();
    }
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
    completeKeys();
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
