#pragma once

#include "platform/ChangeSet.h"
#include "platform/CompensatedSum.h"
#include "platform/ResultSet.h"
#include "platform/RowSource.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QMetaType>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <optional>
#include <vector>

class ClientDataSet;

// Read access to one row of a dataset, handed to filters, calculated fields and row colours.
class DataRow {
public:
    DataRow(const ClientDataSet& dataSet, int record) : ds_(&dataSet), record_(record) {}

    const ClientDataSet& dataSet() const { return *ds_; }
    QVariant value(int column) const;
    QVariant value(const QString& field) const;   // AppError for a field the dataset lacks

private:
    const ClientDataSet* ds_;
    int record_;   // storage slot, not a visible row
};

using RowPredicate = std::function<bool(const DataRow&)>;
using CalcFunction = std::function<QVariant(const DataRow&)>;

// Data fields come from the result set or are added as data: they are edited, tracked and handed
// to services. Extra fields hold state of the screen (a tick per row): editable, never tracked.
// Calculated fields are computed from the row whenever they are read.
enum class FieldKind { Data, Extra, Calculated };

struct LocateOptions {
    bool caseInsensitive = false;
    bool partial = false;   // the field's text starts with the value's text
};

// A result set held in memory for a list form: the rows a grid shows, filtered and sorted without
// going back to the database, changed in place after a dialog has saved, and summed for footers.
// Pending changes since the baseline (the load, or the last acceptChanges) form a ChangeSet.
//
// Rows are addressed in two ways:
// - row: a visible row, 0..rowCount()-1, in the current order after the filter; this is also the
//   model's row, so a view over the dataset shows exactly these rows.
// - all rows: allRowCount()/allRowValue() reach every row, filtered-out ones included, in the
//   current order (exports write these).
//
// Sorting is stable. Numeric fields compare as numbers, other fields as text by the Chinese
// collation (pinyin order for Chinese, letters without regard to case); empty values come first.
// A sort stays in force across loads while the field exists; appended rows take their sorted
// place; edited rows stay where they are until the next sort.
//
// The filter also stays in force: an appended or edited row that fails it is hidden at once.
//
// A windowed dataset (loadWindowed) holds a long list by its keys only and reads rows from its
// RowSource as they are reached, a page at a time; everything above still holds. A long list
// opens with its row count and the keys of its first and last screens; the other keys, with the
// footer totals, are read when first needed (the footer, a row between those screens, a sort, a
// filter, any change). Footer sums of source columns, sorting by a source column and locating by the key
// field ask the source or the keys instead of reading every row; a filter, or a sort or sum of a
// calculated or extra field, first reads the rows still missing. Ticks (extra fields) of rows
// not yet read are held apart.
class ClientDataSet : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    // ---- opening
    // Takes the columns and rows of the result set; extra and calculated fields declared before
    // follow its columns. Pending changes are dropped; the loaded rows become the baseline.
    void load(ResultSet rs);
    // Opens the source's list: its keys now, its rows as they are reached. AppError from the
    // source leaves the dataset as it was.
    void loadWindowed(std::shared_ptr<RowSource> source);
    void close();
    bool isOpen() const { return open_; }
    bool isWindowed() const { return bool(source_); }
    // Windowed: rows read from the source so far (a loaded dataset: every row).
    int fetchedRowCount() const;

    // ---- fields (columns)
    int fieldCount() const { return int(fields_.size()); }
    QString fieldName(int column) const;
    QMetaType fieldType(int column) const;
    FieldKind fieldKind(int column) const;
    bool isNumeric(int column) const;
    int fieldIndex(const QString& name) const;   // -1 when absent; compared without case
    int field(const QString& name) const;        // AppError when absent
    // Fixes a field's type for this and every later load (a computed column that SQLite reports
    // as text, an amount held as text); present values are converted.
    void setFieldType(const QString& name, QMetaType type);
    // Adds a field after the result set's columns, for this and every later load; loaded and
    // appended rows start with the default value.
    void addField(const QString& name, QMetaType type, FieldKind kind = FieldKind::Data,
                  const QVariant& defaultValue = {});
    void addCalcField(const QString& name, QMetaType type, CalcFunction calc);
    // Whether addField/addCalcField has declared the name (also while the dataset is closed).
    bool hasAddedField(const QString& name) const;

    // ---- visible rows
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& field) const;
    DataRow rowAt(int row) const { return DataRow(*this, recordOf(row)); }
    // Data and extra fields of the row by name (what an edit dialog starts from).
    QVariantMap rowValues(int row) const;

    // In-place changes after a dialog has saved; nothing goes to the database. Values are
    // converted to the field's type: a numeric field takes numbers or numeric text, and blank
    // text or an invalid variant stores an empty (NULL) value. AppError for unknown fields,
    // calculated fields and text that is not a number.
    void setValue(int row, int column, const QVariant& value);
    void setValue(int row, const QString& field, const QVariant& value);
    void editRow(int row, const QVariantMap& values);
    int appendRow(const QVariantMap& values);    // the new visible row, -1 when the filter hides it
    void deleteRow(int row);
    // The same value in every visible row (tick all, clear all), announced to views at once.
    void fillColumn(int column, const QVariant& value);

    // ---- every row, filtered-out ones included, in the current order
    int allRowCount() const { return int(order_.size()); }
    QVariant allRowValue(int index, int column) const;
    // Writing out a long list without holding it: the rows [from, from + count) of every row,
    // read now if they are not yet; rows read only for this are let go again by releaseRows (a
    // dataset that holds its rows has nothing to read or let go). Nothing may change between.
    std::vector<int> borrowRows(int from, int count) const;
    void releaseRows(const std::vector<int>& borrowed) const;

    // ---- filter: a row is visible when it passes both the predicate and the text filter.
    // Both stay in force across loads.
    void setFilter(RowPredicate predicate);
    // "field=value", several joined by " and "; a value may stand in single quotes. Numeric
    // fields compare as numbers, others as exact text. Empty text removes the text filter.
    void setFilterText(const QString& text);
    void clearFilter();
    bool isFiltered() const { return bool(predicate_) || !textFilter_.empty(); }

    // ---- locate: the first visible row from fromRow on whose field matches, or -1
    int locate(const QString& field, const QVariant& value, LocateOptions options = {}, int fromRow = 0) const;

    // ---- find: where fields show a text, as a grid shows them
    struct ShownField {
        int column = -1;
        std::function<QString(const QVariant&)> shown;   // the text shown for a value
        // Shows the text only where its stored text holds it: the database may look.
        bool asStored = false;
    };
    // The visible rows, in order, in which one of the fields may show text containing `text`
    // without regard to case: every row that does, and perhaps some that do not, as a database
    // compares letter case its own way; the caller checks the rows it goes to. A windowed dataset
    // reads no rows for it: the source looks in the fields shown as stored, and the other
    // fields' values come from the source by column.
    std::vector<int> rowsShowing(const std::vector<ShownField>& fields, const QString& text) const;

    // ---- sort
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void sortBy(const QString& field, Qt::SortOrder order = Qt::AscendingOrder);
    void clearSort();   // back to the order of loading (appended rows last)
    int sortColumn() const;   // -1 when unsorted
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    // ---- aggregates over the visible rows; empty values count as 0
    double sum(int column) const;
    double sum(const QString& field) const;

    // ---- change tracking
    // The fields whose loaded values identify a row to the service (old keys of modified and
    // deleted rows).
    void setKeyFields(const QStringList& fields);
    QStringList keyFields() const { return keyFields_; }
    bool hasChanges() const;
    // Inserted rows with every data field, modified rows with the data fields that differ from
    // the baseline and their old keys, deleted rows with their old keys; in the order in which
    // the rows were first changed. A row inserted and deleted again is not in it; a row edited
    // back to its loaded values is not either. AppError when rows were modified or deleted and
    // no key fields were set.
    ChangeSet changes() const;
    // After a successful save: the rows as they stand become the baseline.
    void acceptChanges();

    // ---- model
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    friend class DataRow;

    enum class RowStatus : std::uint8_t { Unchanged, Inserted, Modified, Deleted, Dropped };
    struct RowMeta {
        RowStatus status = RowStatus::Unchanged;
        std::uint32_t changeSeq = 0;   // when the row was first changed
    };
    struct Field {
        QString name;
        QMetaType type;
        FieldKind kind = FieldKind::Data;
        int slot = -1;                 // position in the stored row; -1 for calculated fields
        QVariant defaultValue;
        CalcFunction calc;
    };
    struct AddedField {
        QString name;
        QMetaType type;
        FieldKind kind;
        QVariant defaultValue;
        CalcFunction calc;
    };
    struct FilterTerm {
        QString field;
        QString text;
        int column = -1;   // resolved against the present fields
    };

    void openFields(const ResultSet& head);
    void finishOpen();
    void normaliseRow(QVariantList& row) const;
    void appendField(const AddedField& added);
    // Windowed: the stored row, read from the source (with a page of its neighbours) first.
    const QVariantList& stored(int record) const;
    void fetchAround(int record) const;
    void fetchRecords(const std::vector<int>& records) const;
    void fetchAll() const;
    void fetchAhead(int index) const;   // rows not read yet from order_[index] on, a batch
    bool isFetched(int record) const { return !rows_[size_t(record)].isEmpty(); }
    void notePositions();
    // Leaves windowed reading: no source, keys, totals or cached columns.
    void forgetWindow();
    // Windowed: the keys past the first screen's, read now if they are not yet. A record being
    // appended (already saved, so already among the stored keys) is left to the append; true when
    // it was among them, so the totals read with the keys already count it.
    bool completeKeys(std::optional<std::int64_t> arriving = std::nullopt) const;
    bool keyKnown(int record) const
    {
        return !keysPending_ || size_t(record) < keysKnown_ || size_t(record) >= suffixFrom_;
    }
    void noteTotals(const std::vector<std::pair<QString, double>>& totals) const;
    void addToTotals(const QVariantList& row, double sign);
    // Windowed: the field's value of every stored row, from the source for rows not yet read;
    // null when the source does not have the column.
    const std::vector<QVariant>* sourceColumn(const Field& f) const;
    const QVariant& windowValue(int record, const Field& f, const std::vector<QVariant>& column) const;
    void resolveFilterTerms();
    QVariant cell(int record, int column) const;
    const QVariant& cellRef(int record, const Field& f, QVariant& scratch) const;
    int recordOf(int row) const;
    void checkRow(int row) const;
    QVariant convertForField(const Field& f, const QVariant& value) const;
    void storeValue(int record, const Field& f, const QVariant& converted);
    void markChanged(int record, bool dataChanged);
    bool passesFilter(int record) const;
    int compareRecords(int a, int b, int column) const;
    void sortOrderInPlace(int column, Qt::SortOrder order);
    void rebuildView();
    void relayout(const std::function<void()>& change);
    void afterRowEdit(int row);
    QVariantMap keyOf(int record) const;
    const QVariantList& baselineOf(int record) const;

    bool open_ = false;
    std::vector<Field> fields_;
    QHash<QString, int> exactNames_;
    std::vector<AddedField> addedFields_;
    std::vector<std::pair<QString, QMetaType>> typeOverrides_;
    int storedCount_ = 0;

    // Storage, tombstones included; a windowed row not yet read is an empty list.
    mutable std::vector<QVariantList> rows_;
    std::vector<RowMeta> meta_;
    std::unordered_map<int, QVariantList> baseline_;   // loaded values of changed rows
    std::uint32_t changeCounter_ = 0;

    std::vector<int> order_;   // live records in the current order
    std::vector<int> view_;    // the visible ones among them

    RowPredicate predicate_;
    std::vector<FilterTerm> textFilter_;
    QString sortField_;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QStringList keyFields_;

    // ---- windowed
    std::shared_ptr<RowSource> source_;
    mutable std::vector<std::int64_t> recordKeys_;   // the key of each stored row
    // While keys are pending, records [0, keysKnown_) and [suffixFrom_, end) have their key.
    mutable size_t keysKnown_ = 0;
    mutable size_t suffixFrom_ = 0;
    mutable bool keysPending_ = false;
    // The footer columns' totals over the live rows, by slot, from the source and every change since.
    mutable std::unordered_map<int, CompensatedSum> totals_;
    int keySlot_ = -1;
    QVariantList unread_;                    // what a row not yet read holds: extras only
    mutable std::vector<int> positionOf_;    // record -> place in order_, for reading neighbours
    int sourceColumns_ = 0;                  // the source's columns come first among the fields
    mutable QHash<QString, std::vector<QVariant>> columnCache_;   // by field, indexed by record
    // While set, a row not yet read shows its source fields from the source's columns (a
    // calculated field computed for every row without reading them).
    mutable bool byColumn_ = false;
};
