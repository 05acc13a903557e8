#include "platform/ClientDataSet.h"

#include "platform/AppError.h"
#include "platform/CompensatedSum.h"
#include "platform/FieldValues.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace FieldValues;

namespace {

QString FilterError(const QString& text) { return QStringLiteral("过滤条件有误：") + text; }

} // namespace

// ---- DataRow ----------------------------------------------------------------------------------

QVariant DataRow::value(int column) const { return ds_->cell(record_, column); }

QVariant DataRow::value(const QString& field) const { return ds_->cell(record_, ds_->field(field)); }

// ---- opening ----------------------------------------------------------------------------------

ClientDataSet::ClientDataSet(QObject* parent) : QAbstractTableModel(parent) {}

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::load(ResultSet rs)
{
    for (const AddedField& added : addedFields_) {
        if (rs.columnIndex(added.name) >= 0)
            throw AppError(QStringLiteral("数据集的附加字段与查询结果的列重名：") + added.name);
    }

    beginResetModel();
    forgetWindow();
    rows_ = std::move(rs.rows);
    openFields(rs);
    for (QVariantList& row : rows_)
        normaliseRow(row);
    for (const AddedField& added : addedFields_)
        appendField(added);

    finishOpen();
}

// Both opens end here: fresh row states in the list's order, filter and sort applied again.
void ClientDataSet::finishOpen()
{
    meta_.assign(rows_.size(), RowMeta{});
    baseline_.clear();
    changeCounter_ = 0;
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), 0);
    open_ = true;
    resolveFilterTerms();
    const int sortCol = sortColumn();
    if (sortCol >= 0)
        sortOrderInPlace(sortCol, sortOrder_);
    else
        rebuildView();
    endResetModel();
}

// The fields of the result's columns. A column without a declared type (an expression, or NULL
// in the first row) takes the type of its first value among the rows at hand.
void ClientDataSet::openFields(const ResultSet& head)
{
    const int resultColumns = head.columnCount();
    fields_.clear();
    exactNames_.clear();
    for (int c = 0; c < resultColumns; ++c) {
        Field f;
        f.name = head.columns[c];
        f.type = c < head.types.size() ? head.types[c] : QMetaType();
        for (const auto& [name, type] : typeOverrides_) {
            if (name.compare(f.name, Qt::CaseInsensitive) == 0)
                f.type = type;
        }
        f.slot = c;
        exactNames_.insert(f.name, c);
        fields_.push_back(std::move(f));
    }
    storedCount_ = resultColumns;
    sourceColumns_ = resultColumns;
    const std::vector<QVariantList>& sample = head.rows.empty() ? rows_ : head.rows;
    for (Field& f : fields_) {
        if (f.type.isValid())
            continue;
        for (const QVariantList& row : sample) {
            if (f.slot < row.size() && !IsEmpty(row.at(f.slot))) {
                f.type = TypeOfValue(row.at(f.slot));
                break;
            }
        }
    }
}

// A row as read: as many values as the result has columns, empty and numeric-text values in the
// form of their field.
void ClientDataSet::normaliseRow(QVariantList& row) const
{
    if (row.size() != sourceColumns_)
        row.resize(sourceColumns_);
    for (int c = 0; c < sourceColumns_; ++c) {
        const QVariant& v = row.at(c);
        const int typeId = fields_[size_t(c)].type.id();
        if (IsEmpty(v) ? v.isValid() : (IsNumberType(typeId) && v.metaType().id() == QMetaType::QString))
            row[c] = NormaliseLoaded(v, typeId);
    }
}

void ClientDataSet::forgetWindow()
{
    source_.reset();
    recordKeys_.clear();
    keysPending_ = false;
    totals_.clear();
    positionOf_.clear();
    columnCache_.clear();
    keySlot_ = -1;
}

void ClientDataSet::close()
{
    beginResetModel();
    open_ = false;
    forgetWindow();
    unread_.clear();
    fields_.clear();
    exactNames_.clear();
    storedCount_ = 0;
    rows_.clear();
    meta_.clear();
    baseline_.clear();
    order_.clear();
    view_.clear();
    endResetModel();
}

// Adds the field to fields_ and its default to every stored row.
void ClientDataSet::appendField(const AddedField& added)
{
    Field f;
    f.name = added.name;
    f.type = added.type;
    f.kind = added.kind;
    f.defaultValue = added.defaultValue;
    f.calc = added.calc;
    if (added.kind != FieldKind::Calculated) {
        f.slot = storedCount_++;
        for (QVariantList& row : rows_) {
            if (!source_ || !row.isEmpty())
                row.append(f.defaultValue);
        }
        if (source_)
            unread_.append(f.defaultValue);
        for (auto& [record, values] : baseline_)
            values.append(f.defaultValue);
    }
    exactNames_.insert(f.name, int(fields_.size()));
    fields_.push_back(std::move(f));
}

// ---- fields -----------------------------------------------------------------------------------

QString ClientDataSet::fieldName(int column) const { return fields_.at(size_t(column)).name; }

QMetaType ClientDataSet::fieldType(int column) const { return fields_.at(size_t(column)).type; }

FieldKind ClientDataSet::fieldKind(int column) const { return fields_.at(size_t(column)).kind; }

bool ClientDataSet::isNumeric(int column) const { return IsNumberType(fields_.at(size_t(column)).type.id()); }

int ClientDataSet::fieldIndex(const QString& name) const
{
    const auto exact = exactNames_.constFind(name);
    if (exact != exactNames_.cend())
        return exact.value();
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int ClientDataSet::field(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw AppError(QStringLiteral("数据集中没有字段 ") + name);
    return index;
}

void ClientDataSet::setFieldType(const QString& name, QMetaType type)
{
    auto existing = std::find_if(typeOverrides_.begin(), typeOverrides_.end(),
                                 [&](const auto& o) { return o.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (existing != typeOverrides_.end())
        existing->second = type;
    else
        typeOverrides_.emplace_back(name, type);

    const int column = fieldIndex(name);
    if (column < 0)
        return;
    Field& f = fields_[size_t(column)];
    f.type = type;
    if (f.slot >= 0) {
        for (QVariantList& row : rows_) {
            if (!row.isEmpty())
                row[f.slot] = NormaliseLoaded(row.at(f.slot), type.id());
        }
        columnCache_.remove(f.name);
        for (auto& [record, values] : baseline_)
            values[f.slot] = NormaliseLoaded(values.at(f.slot), type.id());
    }
    if (!view_.empty())
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

bool ClientDataSet::hasAddedField(const QString& name) const
{
    return std::any_of(addedFields_.begin(), addedFields_.end(),
                       [&](const AddedField& a) { return a.name.compare(name, Qt::CaseInsensitive) == 0; });
}

void ClientDataSet::addField(const QString& name, QMetaType type, FieldKind kind, const QVariant& defaultValue)
{
    if (kind == FieldKind::Calculated)
        throw AppError(QStringLiteral("计算字段需要计算函数：") + name);
    if (fieldIndex(name) >= 0 || hasAddedField(name))
        throw AppError(QStringLiteral("数据集中已有字段 ") + name);
    AddedField added{name, type, kind, defaultValue, {}};
    addedFields_.push_back(added);
    if (open_) {
        beginInsertColumns({}, fieldCount(), fieldCount());
        appendField(added);
        endInsertColumns();
    }
}

void ClientDataSet::addCalcField(const QString& name, QMetaType type, CalcFunction calc)
{
    if (fieldIndex(name) >= 0 || hasAddedField(name))
        throw AppError(QStringLiteral("数据集中已有字段 ") + name);
    AddedField added{name, type, FieldKind::Calculated, {}, std::move(calc)};
    addedFields_.push_back(added);
    if (open_) {
        beginInsertColumns({}, fieldCount(), fieldCount());
        appendField(added);
        endInsertColumns();
    }
}

// ---- visible rows -----------------------------------------------------------------------------

int ClientDataSet::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(view_.size()); }

int ClientDataSet::recordOf(int row) const
{
    checkRow(row);
    return view_[size_t(row)];
}

void ClientDataSet::checkRow(int row) const
{
    if (row < 0 || row >= int(view_.size()))
        throw AppError(QStringLiteral("数据集中没有第 %1 行").arg(row + 1));
}

QVariant ClientDataSet::cell(int record, int column) const
{
    if (column < 0 || column >= fieldCount())
        throw AppError(QStringLiteral("数据集中没有第 %1 列").arg(column + 1));
    const Field& f = fields_[size_t(column)];
    if (f.slot >= 0) {
        QVariant scratch;
        return cellRef(record, f, scratch);
    }
    return f.calc ? f.calc(DataRow(*this, record)) : QVariant();
}

// The stored value itself, without a copy, or the calculated one in `scratch`. For the loops
// over every row (sort, sum, filter, locate).
const QVariant& ClientDataSet::cellRef(int record, const Field& f, QVariant& scratch) const
{
    if (f.slot >= 0) {
        // What a row not yet read already shows: its key and its ticks.
        if (source_ && !isFetched(record)) {
            if (f.slot == keySlot_) {
                if (!keyKnown(record))
                    completeKeys();
                scratch = qlonglong(recordKeys_[size_t(record)]);
                return scratch;
            }
            if (f.kind == FieldKind::Extra)
                return unread_.at(f.slot);
            if (byColumn_) {
                if (const std::vector<QVariant>* column = sourceColumn(f))
                    return windowValue(record, f, *column);
            }
        }
        return stored(record).at(f.slot);
    }
    scratch = f.calc ? f.calc(DataRow(*this, record)) : QVariant();
    return scratch;
}

QVariant ClientDataSet::value(int row, int column) const { return cell(recordOf(row), column); }

QVariant ClientDataSet::value(int row, const QString& field) const { return cell(recordOf(row), this->field(field)); }

QVariantMap ClientDataSet::rowValues(int row) const
{
    const int record = recordOf(row);
    const QVariantList& stored = this->stored(record);
    QVariantMap values;
    for (const Field& f : fields_) {
        if (f.slot >= 0)
            values.insert(f.name, stored.at(f.slot));
    }
    return values;
}

QVariant ClientDataSet::allRowValue(int index, int column) const
{
    if (index < 0 || index >= allRowCount())
        throw AppError(QStringLiteral("数据集中没有第 %1 行").arg(index + 1));
    const int record = order_[size_t(index)];
    // Exports and prints walk every row: read ahead in large batches, not a screenful at a time.
    if (source_ && !isFetched(record))
        fetchAhead(index);
    return cell(record, column);
}

// ---- changing rows ----------------------------------------------------------------------------

QVariant ClientDataSet::convertForField(const Field& f, const QVariant& value) const
{
    if (f.kind == FieldKind::Calculated)
        throw AppError(QStringLiteral("计算字段不能修改：") + f.name);
    if (IsEmpty(value))
        return {};
    const int typeId = f.type.id();
    const int valueId = value.metaType().id();
    if (IsNumberType(typeId)) {
        const bool integer = IsIntegerType(typeId);
        if (valueId == QMetaType::QString) {
            bool ok = false;
            const QVariant n = NumberFromText(value.toString(), integer, &ok);
            if (!ok)
                throw AppError(QStringLiteral("'%1' 不是有效的%2").arg(value.toString(), integer ? QStringLiteral("整数") : QStringLiteral("数值")));
            return n;
        }
        if (valueId == QMetaType::Bool)
            return integer ? QVariant(qlonglong(value.toBool())) : QVariant(double(value.toBool()));
        if (IsNumberType(valueId)) {
            if (!integer)
                return value.toDouble();
            if (IsIntegerType(valueId))
                return value.toLongLong();
            const double d = value.toDouble();
            if (d != std::floor(d))
                throw AppError(QStringLiteral("'%1' 不是有效的整数").arg(d));
            return qlonglong(d);
        }
        throw AppError(QStringLiteral("字段 %1 只能保存数值").arg(f.name));
    }
    if (typeId == QMetaType::Bool) {
        if (valueId == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            return t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        }
        return value.toBool();
    }
    if (typeId == QMetaType::QString) {
        if (valueId == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (valueId == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (valueId == QMetaType::QTime)
            return value.toTime().toString(QStringLiteral("HH:mm:ss"));
        return value.toString();
    }
    return value;
}

const QVariantList& ClientDataSet::baselineOf(int record) const
{
    const auto it = baseline_.find(record);
    return it != baseline_.end() ? it->second : stored(record);
}

void ClientDataSet::markChanged(int record, bool dataChanged)
{
    if (!dataChanged)
        return;
    RowMeta& m = meta_[size_t(record)];
    if (m.status == RowStatus::Unchanged) {
        baseline_.emplace(record, stored(record));
        m.status = RowStatus::Modified;
        m.changeSeq = ++changeCounter_;
    }
}

void ClientDataSet::storeValue(int record, const Field& f, const QVariant& converted)
{
    completeKeys();
    const QVariant& old = stored(record).at(f.slot);
    if (SameValue(old, converted))
        return;
    const auto total = totals_.find(f.slot);
    if (total != totals_.end()) {
        if (!IsEmpty(old))
            total->second.add(-NumberOf(old));
        if (!IsEmpty(converted))
            total->second.add(NumberOf(converted));
    }
    markChanged(record, f.kind == FieldKind::Data);
    rows_[size_t(record)][f.slot] = converted;
    if (source_ && f.slot == keySlot_)
        recordKeys_[size_t(record)] = converted.toLongLong();
}

void ClientDataSet::setValue(int row, int column, const QVariant& value)
{
    const int record = recordOf(row);
    if (column < 0 || column >= fieldCount())
        throw AppError(QStringLiteral("数据集中没有第 %1 列").arg(column + 1));
    const Field& f = fields_[size_t(column)];
    storeValue(record, f, convertForField(f, value));
    afterRowEdit(row);
}

void ClientDataSet::setValue(int row, const QString& field, const QVariant& value) { setValue(row, this->field(field), value); }

void ClientDataSet::editRow(int row, const QVariantMap& values)
{
    const int record = recordOf(row);
    // Convert everything first, so that a bad value changes nothing.
    std::vector<std::pair<const Field*, QVariant>> converted;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const Field& f = fields_[size_t(field(it.key()))];
        converted.emplace_back(&f, convertForField(f, it.value()));
    }
    for (const auto& [f, v] : converted)
        storeValue(record, *f, v);
    afterRowEdit(row);
}

void ClientDataSet::fillColumn(int column, const QVariant& value)
{
    if (column < 0 || column >= fieldCount())
        throw AppError(QStringLiteral("数据集中没有第 %1 列").arg(column + 1));
    if (view_.empty())
        return;
    const Field& f = fields_[size_t(column)];
    const QVariant converted = convertForField(f, value);
    // Ticks of rows not yet read are held once, not read row by row.
    const bool heldApart = source_ && f.kind == FieldKind::Extra;
    if (heldApart)
        unread_[f.slot] = converted;
    for (int record : view_) {
        if (!heldApart || isFetched(record))
            storeValue(record, f, converted);
    }
    emit dataChanged(index(0, 0), index(rowCount() - 1, fieldCount() - 1));
    if (isFiltered()) {
        relayout([&] { rebuildView(); });
    }
}

void ClientDataSet::afterRowEdit(int row)
{
    emit dataChanged(index(row, 0), index(row, fieldCount() - 1));
    if (isFiltered() && !passesFilter(view_[size_t(row)])) {
        beginRemoveRows({}, row, row);
        view_.erase(view_.begin() + row);
        endRemoveRows();
    }
}

int ClientDataSet::appendRow(const QVariantMap& values)
{
    if (!open_)
        throw AppError(QStringLiteral("数据集没有打开"));
    QVariantList row;
    row.reserve(storedCount_);
    for (int s = 0; s < storedCount_; ++s)
        row.append(QVariant());
    for (const Field& f : fields_) {
        if (f.slot >= 0)
            row[f.slot] = f.defaultValue;
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const Field& f = fields_[size_t(field(it.key()))];
        row[f.slot] = convertForField(f, it.value());
    }
    // The record is usually saved before it is appended: the keys read now must not hold it too.
    const bool counted =
        completeKeys(keySlot_ >= 0 ? std::optional<std::int64_t>(row.at(keySlot_).toLongLong()) : std::nullopt);

    const int record = int(rows_.size());
    if (source_) {
        recordKeys_.push_back(keySlot_ >= 0 ? row.at(keySlot_).toLongLong() : 0);
        positionOf_.push_back(int(order_.size()));
    }
    if (!counted)
        addToTotals(row, 1);
    rows_.push_back(std::move(row));
    meta_.push_back({RowStatus::Inserted, ++changeCounter_});

    const int sortCol = sortColumn();
    auto placeIn = [&](std::vector<int>& list) {
        if (sortCol < 0)
            return list.insert(list.end(), record);
        const auto pos = std::upper_bound(list.begin(), list.end(), record, [&](int a, int b) {
            const int c = compareRecords(a, b, sortCol);
            return sortOrder_ == Qt::AscendingOrder ? c < 0 : c > 0;
        });
        return list.insert(pos, record);
    };
    placeIn(order_);
    if (!passesFilter(record))
        return -1;
    // Find the visible position without inserting, so that the model hears of it first.
    int row0 = int(view_.size());
    if (sortCol >= 0) {
        const auto pos = std::upper_bound(view_.begin(), view_.end(), record, [&](int a, int b) {
            const int c = compareRecords(a, b, sortCol);
            return sortOrder_ == Qt::AscendingOrder ? c < 0 : c > 0;
        });
        row0 = int(pos - view_.begin());
    }
    beginInsertRows({}, row0, row0);
    view_.insert(view_.begin() + row0, record);
    endInsertRows();
    return row0;
}

void ClientDataSet::deleteRow(int row)
{
    completeKeys();
    const int record = recordOf(row);
    // A windowed row is read first: its loaded values stay known.
    addToTotals(stored(record), -1);
    beginRemoveRows({}, row, row);
    view_.erase(view_.begin() + row);
    order_.erase(std::find(order_.begin(), order_.end(), record));
    RowMeta& m = meta_[size_t(record)];
    if (m.status == RowStatus::Inserted) {
        m.status = RowStatus::Dropped;
    } else {
        if (m.status == RowStatus::Unchanged)
            m.changeSeq = ++changeCounter_;
        m.status = RowStatus::Deleted;
    }
    endRemoveRows();
}

// ---- filter -----------------------------------------------------------------------------------

void ClientDataSet::setFilter(RowPredicate predicate)
{
    completeKeys();
    relayout([&] {
        predicate_ = std::move(predicate);
        rebuildView();
    });
}

void ClientDataSet::setFilterText(const QString& text)
{
    std::vector<FilterTerm> terms;
    if (!text.trimmed().isEmpty()) {
        static const QRegularExpression andWord(QStringLiteral("\\s+and\\s+"), QRegularExpression::CaseInsensitiveOption);
        for (const QString& part : text.split(andWord)) {
            const qsizetype eq = part.indexOf(QLatin1Char('='));
            if (eq <= 0)
                throw AppError(FilterError(text));
            FilterTerm term;
            term.field = part.left(eq).trimmed();
            QString value = part.mid(eq + 1).trimmed();
            if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
                value = value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            term.text = value;
            if (term.field.isEmpty() || (open_ && fieldIndex(term.field) < 0))
                throw AppError(FilterError(text));
            terms.push_back(term);
        }
    }
    completeKeys();
    relayout([&] {
        textFilter_ = std::move(terms);
        resolveFilterTerms();
        rebuildView();
    });
}

void ClientDataSet::clearFilter()
{
    completeKeys();
    relayout([&] {
        predicate_ = nullptr;
        textFilter_.clear();
        rebuildView();
    });
}

void ClientDataSet::resolveFilterTerms()
{
    for (FilterTerm& term : textFilter_)
        term.column = fieldIndex(term.field);
}

bool ClientDataSet::passesFilter(int record) const
{
    for (const FilterTerm& term : textFilter_) {
        if (term.column < 0)
            return false;
        QVariant scratch;
        const Field& f = fields_[size_t(term.column)];
        const QVariant& v = cellRef(record, f, scratch);
        if (IsNumberType(f.type.id())) {
            bool ok = false;
            const double target = term.text.toDouble(&ok);
            if (!ok || IsEmpty(v) || v.toDouble() != target)
                return false;
        } else if (TextOf(v) != term.text) {
            return false;
        }
    }
    return !predicate_ || predicate_(DataRow(*this, record));
}

void ClientDataSet::rebuildView()
{
    view_.clear();
    notePositions();
    if (!isFiltered()) {
        view_ = order_;
        return;
    }
    fetchAll();
    view_.reserve(order_.size());
    for (int record : order_) {
        if (passesFilter(record))
            view_.push_back(record);
    }
}

// Runs a change of the visible rows' order or membership and keeps the views' persistent
// indexes (current row, selection) on their rows.
void ClientDataSet::relayout(const std::function<void()>& change)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> records;
    records.reserve(size_t(before.size()));
    for (const QModelIndex& index : before)
        records.push_back(index.row() >= 0 && index.row() < int(view_.size()) ? view_[size_t(index.row())] : -1);
    change();
    if (!before.isEmpty()) {
        std::vector<int> rowOfRecord(rows_.size(), -1);
        for (size_t r = 0; r < view_.size(); ++r)
            rowOfRecord[size_t(view_[r])] = int(r);
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            const int record = records[size_t(i)];
            const int row = record >= 0 ? rowOfRecord[size_t(record)] : -1;
            after << (row >= 0 ? index(row, before[i].column()) : QModelIndex());
        }
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- locate -----------------------------------------------------------------------------------

int ClientDataSet::locate(const QString& fieldName, const QVariant& value, LocateOptions options, int fromRow) const
{
    const int column = field(fieldName);
    const bool asText = options.caseInsensitive || options.partial;
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString wantedText = value.toString();
    QVariant wanted = value;
    if (!asText && !IsEmpty(value) && isNumeric(column) && !IsNumberType(value.metaType().id())) {
        bool ok = false;
        wanted = NumberFromText(value.toString(), false, &ok);
        if (!ok)
            return -1;
    }
    const Field& f = fields_[size_t(column)];
    if (source_ && f.slot == keySlot_ && !asText && !IsEmpty(wanted)) {
        const std::int64_t key = wanted.toLongLong();
        // The first and last screens' keys first: finding the current row again after a reload
        // needs no more.
        if (keysPending_) {
            for (int row = std::max(0, fromRow); row < rowCount(); ++row) {
                if (!keyKnown(view_[size_t(row)]))
                    row = int(suffixFrom_);
                if (row < rowCount() && recordKeys_[size_t(view_[size_t(row)])] == key)
                    return row;
            }
            completeKeys();
        }
        for (int row = std::max(0, fromRow); row < rowCount(); ++row) {
            if (recordKeys_[size_t(view_[size_t(row)])] == key)
                return row;
        }
        return -1;
    }
    QVariant scratch;
    for (int row = std::max(0, fromRow); row < rowCount(); ++row) {
        const QVariant& v = cellRef(view_[size_t(row)], f, scratch);
        if (asText) {
            const QString t = IsEmpty(v) ? QString() : TextOf(v);
            if (options.partial ? t.startsWith(wantedText, cs) : t.compare(wantedText, cs) == 0)
                return row;
        } else if (IsEmpty(wanted) || IsEmpty(v)) {
            if (IsEmpty(wanted) && IsEmpty(v))
                return row;
        } else if (isNumeric(column) ? SameValue(v, wanted) : TextOf(v) == wantedText) {
            return row;
        }
    }
    return -1;
}

// ---- aggregates -------------------------------------------------------------------------------

double ClientDataSet::sum(int column) const
{
    if (column < 0 || column >= fieldCount())
        throw AppError(QStringLiteral("数据集中没有第 %1 列").arg(column + 1));
    const Field& f = fields_[size_t(column)];
    // Windowed: a footer column's total as the database added it up with the keys, kept up to
    // date by every change since; other columns from the source's values, without reading rows.
    if (source_ && !isFiltered() && f.kind == FieldKind::Data) {
        completeKeys();
        const auto total = totals_.find(f.slot);
        if (total != totals_.end())
            return total->second.value();
    }
    CompensatedSum total;
    const std::vector<QVariant>* fromSource = source_ ? sourceColumn(f) : nullptr;
    if (source_ && !fromSource)
        fetchAll();
    QVariant scratch;
    for (int record : view_) {
        const QVariant& v = fromSource ? windowValue(record, f, *fromSource) : cellRef(record, f, scratch);
        if (IsEmpty(v))
            continue;
        total.add(NumberOf(v));
    }
    return total.value();
}

double ClientDataSet::sum(const QString& field) const { return sum(this->field(field)); }

// ---- model ------------------------------------------------------------------------------------

int ClientDataSet::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : fieldCount(); }

QVariant ClientDataSet::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= fieldCount())
        return {};
    const bool isBool = fields_[size_t(index.column())].type.id() == QMetaType::Bool;
    if (role == Qt::CheckStateRole && isBool)
        return value(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DisplayRole && isBool)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return value(index.row(), index.column());
    return {};
}

bool ClientDataSet::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= fieldCount())
        return false;
    try {
        if (role == Qt::CheckStateRole)
            setValue(index.row(), index.column(), value.toInt() == Qt::Checked);
        else if (role == Qt::EditRole)
            setValue(index.row(), index.column(), value);
        else
            return false;
    } catch (const AppError&) {
        return false;   // a view cannot take an exception; the cell keeps its value
    }
    return true;
}

QVariant ClientDataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < fieldCount() ? QVariant(fields_[size_t(section)].name) : QVariant();
}

Qt::ItemFlags ClientDataSet::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() >= fieldCount())
        return Qt::NoItemFlags;
    const Field& f = fields_[size_t(index.column())];
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (f.kind == FieldKind::Calculated)
        return flags;
    if (f.type.id() == QMetaType::Bool)
        return flags | Qt::ItemIsUserCheckable;
    return flags | Qt::ItemIsEditable;
}
