/*
 * Presents a ClientDataSet, which it does not own, as a flat table model whose columns are
 * GridColumn definitions: an optional leading column, then the base columns, which setColumns
 * gives or the dataset's fields supply until then. resolveFields maps each column to a field index
 * after every change, and every role reads through that map. The dataset's reset, insert, remove,
 * data and layout signals are passed on as this model's own, so views and persistent indexes
 * follow the dataset. Each change marks the footer dirty, and footerText recomputes it on the next
 * read.
 */
#include "platform/widgets/GridModel.h"

#include "platform/AppError.h"
#include "platform/DisplayFormat.h"

#include <QBrush>
#include <QTimer>

#include <algorithm>

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setDataSet(ClientDataSet* dataSet)
{
    // The old connections are cut first, so a replaced dataset can no longer drive begin/end calls
    // on this model.
    beginResetModel();
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    ds_ = dataSet;
    if (ds_) {
        // Each source signal is paired with the same begin/end call here; inserted columns count
        // as a full reset, because this model's columns come from definitions, not from the
        // dataset's columns.
        connections_ = {
            connect(ds_, &QAbstractItemModel::modelAboutToBeReset, this, &GridModel::sourceAboutToBeReset),
            connect(ds_, &QAbstractItemModel::modelReset, this, &GridModel::sourceReset),
            connect(ds_, &QAbstractItemModel::columnsAboutToBeInserted, this, &GridModel::sourceAboutToBeReset),
            connect(ds_, &QAbstractItemModel::columnsInserted, this, &GridModel::sourceReset),
            connect(ds_, &QAbstractItemModel::rowsAboutToBeInserted, this,
                    [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); }),
            connect(ds_, &QAbstractItemModel::rowsInserted, this, [this] {
                endInsertRows();
                // Marked after endInsertRows, so the footer's counts and sums include the new
                // rows.
                markFooterDirty();
            }),
            connect(ds_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); }),
            connect(ds_, &QAbstractItemModel::rowsRemoved, this, [this] {
                endRemoveRows();
                markFooterDirty();
            }),
            connect(ds_, &QAbstractItemModel::dataChanged, this, &GridModel::sourceDataChanged),
            connect(ds_, &QAbstractItemModel::layoutAboutToBeChanged, this, &GridModel::sourceLayoutAboutToBeChanged),
            connect(ds_, &QAbstractItemModel::layoutChanged, this, &GridModel::sourceLayoutChanged),
            connect(ds_, &QObject::destroyed, this, [this] { setDataSet(nullptr); }),
        };
    }
    // Columns never fixed by setColumns or setColumn are rebuilt from the new dataset's fields.
    if (!defined_)
        autoColumns();
    resolveFields();
    footerDirty_ = true;   // views that read the footer on the reset see the new columns
    // For a windowed dataset, shownFooterText gives only texts and counts until the zero-delay
    // timer fires and emits footerChanged, which makes views read the sums; sumsPending_ keeps one
    // timer at a time.
    if (isOpen() && ds_->isWindowed() && !sumsPending_) {
        sumsPending_ = true;
        QTimer::singleShot(0, this, [this] {
            sumsPending_ = false;
            emit footerChanged();
        });
    }
    endResetModel();
    // This runs after endResetModel, so views that redraw the footer on footerChanged already see
    // the new row count.
    markFooterDirty();
}

// ---- columns ----------------------------------------------------------------------------------

void GridModel::setColumns(std::vector<GridColumn> columns)
{
    beginResetModel();
    base_ = std::move(columns);
    // Once set, defined_ stops later dataset resets from replacing these columns with field
    // columns.
    defined_ = true;
    composeColumns();
    resolveFields();
    footerDirty_ = true;   // views that read the footer on the reset see the new columns
    if (isOpen() && ds_->isWindowed() && !sumsPending_) {
        sumsPending_ = true;
        QTimer::singleShot(0, this, [this] {
            sumsPending_ = false;
            emit footerChanged();
        });
    }
    endResetModel();
    markFooterDirty();
}

void GridModel::setLeadingColumn(std::optional<GridColumn> column)
{
    beginResetModel();
    // An empty optional removes the leading column, and every later column index moves down by
    // one.
    leading_ = std::move(column);
    composeColumns();
    resolveFields();
    footerDirty_ = true;   // views that read the footer on the reset see the new columns
    if (isOpen() && ds_->isWindowed() && !sumsPending_) {
        sumsPending_ = true;
        QTimer::singleShot(0, this, [this] {
            sumsPending_ = false;
            emit footerChanged();
        });
    }
    endResetModel();
    markFooterDirty();
}

void GridModel::composeColumns()
{
    // columns_ is always the leading column, if any, followed by base_, so with a leading column
    // base_ index = column - 1.
    columns_.clear();
    if (leading_)
        columns_.push_back(*leading_);
    columns_.insert(columns_.end(), base_.begin(), base_.end());
}

void GridModel::setColumn(int column, const GridColumn& definition)
{
    // at() throws std::out_of_range for a column outside columns_.
    columns_.at(size_t(column)) = definition;
    if (leading_ && column == 0) {
        leading_ = definition;
    } else {
        // With automatic columns, base_ is first copied from columns_, which already holds the new
        // definition; after that, defined_ keeps the columns through later resets.
        if (!defined_)
            base_.assign(columns_.begin() + (leading_ ? 1 : 0), columns_.end());
        base_.at(size_t(column - (leading_ ? 1 : 0))) = definition;
        defined_ = true;
    }
    resolveFields();
    // There is no model reset: the header and the cells of this column are refreshed in place, so
    // the view keeps the section's width and position.
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
    markFooterDirty();
}

void GridModel::autoColumns()
{
    base_.clear();
    if (ds_) {
        for (int f = 0; f < ds_->fieldCount(); ++f) {
            // Extra fields get no column; Bool fields become tick-box columns.
            if (ds_->fieldKind(f) == FieldKind::Extra)
                continue;
            GridColumn c;
            c.field = ds_->fieldName(f);
            c.checkBox = ds_->fieldType(f).id() == QMetaType::Bool;
            base_.push_back(c);
        }
    }
    composeColumns();
}

void GridModel::resolveFields()
{
    // Every column starts at -1 and stays there without a dataset; otherwise it takes whatever
    // fieldIndex returns for its field name.
    fieldOf_.assign(columns_.size(), -1);
    if (!ds_)
        return;
    for (size_t c = 0; c < columns_.size(); ++c)
        fieldOf_[c] = ds_->fieldIndex(columns_[c].field);
}

int GridModel::fieldOf(int column) const
{
    // A column out of range counts as one without a field.
    return column >= 0 && column < int(fieldOf_.size()) ? fieldOf_[size_t(column)] : -1;
}

int GridModel::columnOfField(const QString& field) const
{
    // Compares the columns' own field names without case; the first match wins when two columns
    // show one field.
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return int(c);
    }
    return -1;
}

void GridModel::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    // Every cell is reported as changed, so views redraw the tick boxes, whose look follows
    // isEditable.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridModel::setRedRows(RowPredicate predicate)
{
    redRows_ = std::move(predicate);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

// The predicate receives the dataset's rowAt for the view row, and it is never called without an
// open dataset.
bool GridModel::isRed(int row) const { return redRows_ && isOpen() && redRows_(ds_->rowAt(row)); }

void GridModel::setTintedRows(RowPredicate predicate)
{
    tintedRows_ = std::move(predicate);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

bool GridModel::isTinted(int row) const { return tintedRows_ && isOpen() && tintedRows_(ds_->rowAt(row)); }

bool GridModel::isNumericColumn(int column) const
{
    const int f = fieldOf(column);
    // A column without a field is never numeric.
    return f >= 0 && ds_->isNumeric(f);
}

bool GridModel::isIntegerColumn(int column) const
{
    const int f = fieldOf(column);
    if (f < 0 || !ds_->isNumeric(f))
        return false;
    const int id = ds_->fieldType(f).id();
    // Every numeric type except Double and Float counts as an integer, so its editor refuses a
    // decimal point.
    return id != QMetaType::Double && id != QMetaType::Float;
}

bool GridModel::isEditable(int column) const
{
    const int f = fieldOf(column);
    // Columns without a field and calculated fields are never editable, and a column's own
    // readOnly overrides everything below.
    if (f < 0 || ds_->fieldKind(f) == FieldKind::Calculated)
        return false;
    const GridColumn& c = columns_[size_t(column)];
    if (c.readOnly)
        return false;
    // A read-only grid still lets Extra tick-box fields change, which is how the tick column stays
    // clickable.
    return !readOnly_ || (c.checkBox && ds_->fieldKind(f) == FieldKind::Extra);
}

bool GridModel::isTicked(int row, int column) const
{
    const int f = fieldOf(column);
    if (f < 0 || !isOpen())
        return false;
    return tickedValue(ds_->value(row, f));
}

bool GridModel::tickedValue(const QVariant& v)
{
    // A string ticks only when it is exactly "1"; any other value ticks when its number is not
    // zero, e.g. 2.5 and a true bool tick, while "true" as text and null do not.
    return v.isValid() && !v.isNull() && (v.metaType().id() == QMetaType::QString ? v.toString() == QLatin1String("1") : v.toDouble() != 0);
}

QString GridModel::title(int column) const
{
    const GridColumn& c = columns_.at(size_t(column));
    // An empty title falls back to the field name.
    return c.title.isEmpty() ? c.field : c.title;
}

QString GridModel::displayText(int row, int column) const
{
    const int f = fieldOf(column);
    if (f < 0 || !isOpen())
        return {};
    return shownText(column, ds_->value(row, f));
}

QString GridModel::shownText(int column, const QVariant& value) const
{
    // Tick columns have text only here, since DisplayRole gives none, so anything reading
    // displayText sees a ticked cell as "√".
    if (isCheckColumn(column))
        return tickedValue(value) ? QStringLiteral("√") : QString();
    return DisplayText(value, columns_[size_t(column)].format);
}

bool GridModel::mayShowText(int column, const QString& text) const
{
    // Text and tick columns may show any text; the test below applies only to numeric columns.
    if (!isNumericColumn(column) || isCheckColumn(column))
        return true;
    // A number shows digits, signs and what its format adds around them.
    const QString shown = QStringLiteral("0123456789-.,") + columns_[size_t(column)].format;
    // False only when the text holds a character that no value of this column could show, e.g.
    // "ab" in a "0.00" column.
    return std::all_of(text.begin(), text.end(), [&](QChar c) { return shown.contains(c, Qt::CaseInsensitive); });
}

bool GridModel::showsAsStored(int column, const QString& text) const
{
    const int f = fieldOf(column);
    // True means a search can compare the stored string directly: columns without a field, tick
    // columns and non-string fields give false.
    if (f < 0 || isCheckColumn(column) || ds_->fieldType(f).id() != QMetaType::QString)
        return false;
    const QString& format = columns_[size_t(column)].format;
    if (format.isEmpty())
        return true;
    // A date text shows as digits and its format's signs; with anything else in the text, only
    // a value that is not a date can show it, and that shows as stored.
    const QString signs = DateFormatSigns(format);
    // A null result from DateFormatSigns gives false; otherwise only text containing something
    // that is neither a digit nor one of the format's signs gives true.
    return !signs.isNull()
        && std::any_of(text.begin(), text.end(), [&](QChar c) { return !c.isDigit() && !signs.contains(c); });
}

Qt::Alignment GridModel::alignment(int column) const
{
    const GridColumn& c = columns_.at(size_t(column));
    Qt::Alignment a = c.alignment;
    // Only the missing halves are filled in, e.g. an explicit AlignLeft becomes AlignLeft |
    // AlignVCenter.
    if (!(a & Qt::AlignHorizontal_Mask))
        a |= c.checkBox ? Qt::AlignHCenter : (isNumericColumn(column) ? Qt::AlignRight : Qt::AlignLeft);
    if (!(a & Qt::AlignVertical_Mask))
        a |= Qt::AlignVCenter;
    return a;
}

// ---- footer -----------------------------------------------------------------------------------

bool GridModel::hasFooter() const
{
    for (const GridColumn& c : columns_) {
        if (c.footer != FooterKind::None)
            return true;
    }
    return false;
}

void GridModel::markFooterDirty()
{
    // This only sets the flag and signals; the work waits for the next footerText.
    footerDirty_ = true;
    emit footerChanged();
}

QString GridModel::footerText(int column) const
{
    // All columns are recomputed in one pass, so a single dirty flag serves every column's text
    // and value.
    if (footerDirty_) {
        footerTexts_.assign(columns_.size(), QString());
        footerValues_.assign(columns_.size(), 0.0);
        for (size_t c = 0; c < columns_.size(); ++c) {
            const GridColumn& def = columns_[c];
            const int f = fieldOf_[c];
            switch (def.footer) {
            case FooterKind::None:
                break;
            case FooterKind::Text:
                footerTexts_[c] = def.footerText;
                break;
            case FooterKind::Sum:
                if (isOpen() && f >= 0) {
                    // The sum comes from the dataset for the field; the footer format, or else the
                    // column format, is used when it is a number format, and plain number text
                    // otherwise.
                    footerValues_[c] = ds_->sum(f);
                    const QString& format = def.footerFormat.isEmpty() ? def.format : def.footerFormat;
                    footerTexts_[c] = IsNumberFormat(format) ? FormatNumber(footerValues_[c], format)
                                                             : PlainNumberText(footerValues_[c]);
                }
                break;
            case FooterKind::Count:
                if (isOpen()) {
                    // Count is the dataset's rowCount, the same number of rows the view shows.
                    footerValues_[c] = ds_->rowCount();
                    footerTexts_[c] = QString::number(ds_->rowCount());
                }
                break;
            }
        }
        footerDirty_ = false;
    }
    return footerTexts_.at(size_t(column));
}

QString GridModel::shownFooterText(int column) const
{
    if (sumsPending_ && footerDirty_ && column >= 0 && size_t(column) < columns_.size()) {
        // The texts and counts at once, without the sums that footerText would compute with them.
        const GridColumn& def = columns_[size_t(column)];
        switch (def.footer) {
        case FooterKind::Text: return def.footerText;
        case FooterKind::Count: return isOpen() ? QString::number(ds_->rowCount()) : QString();
        default: return QString();
        }
    }
    return footerText(column);
}

double GridModel::footerValue(int column) const
{
    // Called to refill the caches when they are dirty; its text is not needed here.
    footerText(column);
    return footerValues_.at(size_t(column));
}

// ---- model ------------------------------------------------------------------------------------

int GridModel::rowCount(const QModelIndex& parent) const
{
    // Without an open dataset there are no rows; with one, rows match the dataset's rows one for
    // one, so row numbers pass through unchanged.
    return parent.isValid() || !isOpen() ? 0 : ds_->rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    // Indexes past the current size, e.g. ones held over a change, give nothing.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int column = index.column();
    const GridColumn& c = columns_[size_t(column)];
    const int f = fieldOf(column);
    switch (role) {
    case Qt::DisplayRole:
        // Tick columns show no text; their box comes from CheckStateRole and the delegate.
        return c.checkBox ? QVariant() : QVariant(displayText(index.row(), column));
    case Qt::EditRole:
        // EditRole is the raw stored value; the editor formats it for itself.
        return f >= 0 ? ds_->value(index.row(), f) : QVariant();
    case Qt::CheckStateRole:
        if (!c.checkBox)
            return {};
        return isTicked(index.row(), column) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(column));
    case Qt::BackgroundRole:
        // A column's own background wins over the row tint.
        if (c.background.isValid())
            return QBrush(c.background);
        return isTinted(index.row()) ? QVariant(QBrush(InfoColour())) : QVariant();
    case Qt::ForegroundRole:
        return isRed(index.row()) ? QVariant(QBrush(Qt::red)) : QVariant();
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // isEditable covers read-only grids and columns, so a refused cell returns false before the
    // dataset is touched.
    if (!index.isValid() || !isEditable(index.column()) || index.row() >= rowCount())
        return false;
    const int f = fieldOf(index.column());
    try {
        if (role == Qt::CheckStateRole && isCheckColumn(index.column())) {
            const bool ticked = value.toInt() == Qt::Checked;
            const bool numeric = ds_->isNumeric(f);
            // A numeric tick field stores 1 or 0, any other field a bool.
            ds_->setValue(index.row(), f, numeric ? QVariant(ticked ? 1 : 0) : QVariant(ticked));
            return true;
        }
        // Text cells take only EditRole; any other role, or CheckStateRole on a text column,
        // returns false.
        if (role == Qt::EditRole && !isCheckColumn(index.column())) {
            ds_->setValue(index.row(), f, value);
            return true;
        }
    } catch (const AppError&) {
        // A view cannot take an exception; the editor's validator keeps bad numbers out, and
        // whatever slips through leaves the cell as it was.
    }
    return false;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section + 1;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    }
    if (section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return title(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isEditable(index.column()))
        flags |= isCheckColumn(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

// ---- the dataset's signals --------------------------------------------------------------------

void GridModel::sourceAboutToBeReset() { beginResetModel(); }

void GridModel::sourceReset()
{
    // Ends the reset that sourceAboutToBeReset began, after the same column, field and footer
    // steps as setDataSet.
    if (!defined_)
        autoColumns();
    resolveFields();
    footerDirty_ = true;   // views that read the footer on the reset see the new columns
    if (isOpen() && ds_->isWindowed() && !sumsPending_) {
        sumsPending_ = true;
        QTimer::singleShot(0, this, [this] {
            sumsPending_ = false;
            emit footerChanged();
        });
    }
    endResetModel();
    markFooterDirty();
}

void GridModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (columnCount() > 0 && topLeft.isValid() && bottomRight.isValid())
        emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), columnCount() - 1));
    markFooterDirty();
}

// Sorting and filtering reorder the dataset's rows; the view's current row and selection follow
// their rows through the dataset's own persistent indexes.
void GridModel::sourceLayoutAboutToBeChanged()
{
    // Before the dataset reorders, each persistent index here is paired with a persistent index on
    // the dataset's row, which the dataset moves along with that row.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    layoutBefore_ = persistentIndexList();
    layoutSource_.clear();
    layoutSource_.reserve(size_t(layoutBefore_.size()));
    for (const QModelIndex& index : layoutBefore_)
        layoutSource_.emplace_back(ds_->index(index.row(), 0));
}

void GridModel::sourceLayoutChanged()
{
    QModelIndexList after;
    after.reserve(layoutBefore_.size());
    for (qsizetype i = 0; i < layoutBefore_.size(); ++i) {
        const QPersistentModelIndex& source = layoutSource_[size_t(i)];
        // A row whose source index is no longer valid becomes an invalid index; otherwise the
        // column is kept and the row follows its source.
        after << (source.isValid() ? index(source.row(), layoutBefore_[i].column()) : QModelIndex());
    }
    changePersistentIndexList(layoutBefore_, after);
    layoutBefore_.clear();
    layoutSource_.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // Marked dirty because the rows behind the counts and sums may have changed.
    markFooterDirty();
}
