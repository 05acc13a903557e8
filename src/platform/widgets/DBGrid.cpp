#include "platform/widgets/DBGrid.h"

#include "platform/widgets/GridDelegate.h"
#include "platform/widgets/GridModel.h"
#include "platform/widgets/GridView.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

DBGrid::DBGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("grid"));
    model_ = new GridModel(this);
    view_ = new GridView(model_, this);
    view_->setObjectName(QStringLiteral("view"));
    view_->setItemDelegate(new GridDelegate(model_, view_));
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view_->setWordWrap(false);
    view_->setTabKeyNavigation(false);

    QHeaderView* header = view_->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSortIndicatorShown(false);
    // A click on a title sorts (in single selection it selects no column and keeps the row).
    connect(header, &QHeaderView::sectionClicked, this, &DBGrid::headerClicked);

    QHeaderView* rows = view_->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(view_->fontMetrics().height() + 8);
    rows->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rows->setHighlightSections(false);

    footer_ = new GridFooter(view_, model_, this);
    // With a footer the view's own horizontal scroll bar would sit between the rows and the
    // footer; a bar of our own goes under the footer instead and follows the view's.
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    corner_ = new QWidget(this);
    QScrollBar* inner = view_->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, &DBGrid::updateFooterAndScrollBar);
    connect(inner, &QScrollBar::valueChanged, hbar_, &QScrollBar::setValue);
    connect(hbar_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    connect(view_, &GridView::geometryChanged, this, &DBGrid::updateFooterAndScrollBar);

    findBar_ = new QWidget(this);
    findBar_->setObjectName(QStringLiteral("findBar"));
    auto* findLabel = new QLabel(QStringLiteral("查找："), findBar_);
    findEdit_ = new QLineEdit(findBar_);
    findEdit_->setObjectName(QStringLiteral("edtFind"));
    auto* findButton = new QPushButton(QStringLiteral("查找下一个"), findBar_);
    findButton->setObjectName(QStringLiteral("btnFindNext"));
    findButton->setAutoDefault(false);
    findResult_ = new QLabel(findBar_);
    findResult_->setObjectName(QStringLiteral("lblFindResult"));
    auto* closeButton = new QToolButton(findBar_);
    closeButton->setText(QStringLiteral("×"));
    closeButton->setAutoRaise(true);
    auto* findLayout = new QHBoxLayout(findBar_);
    findLayout->setContentsMargins(4, 2, 4, 2);
    findLayout->addWidget(findLabel);
    findLayout->addWidget(findEdit_, 1);
    findLayout->addWidget(findButton);
    findLayout->addWidget(findResult_, 1);
    findLayout->addWidget(closeButton);
    findBar_->hide();
    auto findFromBar = [this] { findNext(findEdit_->text()); };
    connect(findEdit_, &QLineEdit::returnPressed, this, findFromBar);
    connect(findButton, &QPushButton::clicked, this, findFromBar);
    connect(closeButton, &QToolButton::clicked, this, [this] {
        findBar_->hide();
        view_->setFocus();
    });
    auto* find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &DBGrid::showFindBar);
    // No function key here: the list forms give F2 to F5 to their editors.
    auto* closeFind = new QShortcut(QKeySequence(Qt::Key_Escape), findEdit_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(closeFind, &QShortcut::activated, closeButton, &QToolButton::click);

    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(0);
    barRow->addWidget(hbar_, 1);
    barRow->addWidget(corner_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(footer_);
    layout->addLayout(barRow);
    layout->addWidget(findBar_);
    setFocusProxy(view_);

    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { emit currentRowChanged(current.isValid() ? current.row() : -1); });
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowDoubleClicked(index.row());
    });
    connect(model_, &QAbstractItemModel::modelReset, this, &DBGrid::afterReset);
    // What a find has looked up holds while the rows and their values stay as they are.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { findRowsValid_ = false; });
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { findRowsValid_ = false; });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { findRowsValid_ = false; });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { findRowsValid_ = false; });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { findRowsValid_ = false; });
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] {
        updateSortIndicator();
        scrollToCurrent();
    });
    updateFooterAndScrollBar();
}

// The children die after this destructor; their last signals must not reach a grid that is no
// longer one.
DBGrid::~DBGrid()
{
    for (QObject* sender : std::initializer_list<QObject*>{model_, view_, view_->selectionModel(), view_->horizontalHeader(),
                                                           view_->horizontalScrollBar(), hbar_, findEdit_})
        sender->disconnect(this);
}

// ---- dataset ----------------------------------------------------------------------------------

void DBGrid::setDataSet(ClientDataSet* dataSet)
{
    model_->setDataSet(dataSet);
    ensureTickField();
}

ClientDataSet* DBGrid::dataSet() const { return model_->dataSet(); }

bool DBGrid::isOpen() const { return model_->isOpen(); }

QTableView* DBGrid::view() const { return view_; }

// A new load or new columns: the first row becomes current, as when a list is opened.
void DBGrid::afterReset()
{
    updateSortIndicator();
    widenColumnsToContent();
    updateFooterAndScrollBar();
    if (model_->rowCount() > 0) {
        const std::vector<int> visible = visibleColumns();
        const int column = visible.empty() ? 0 : visible.front();
        moveTo(model_->index(0, column));
    } else {
        emit currentRowChanged(-1);
    }
}

// ---- columns ----------------------------------------------------------------------------------

void DBGrid::setColumns(std::vector<GridColumn> columns)
{
    model_->setColumns(std::move(columns));
    applyColumnLayout();
}

std::vector<GridColumn> DBGrid::columnsFromFields() const
{
    std::vector<GridColumn> columns;
    const ClientDataSet* ds = dataSet();
    if (!ds)
        return columns;
    for (int f = 0; f < ds->fieldCount(); ++f) {
        if (ds->fieldKind(f) == FieldKind::Extra)
            continue;
        GridColumn c;
        c.field = ds->fieldName(f);
        c.checkBox = ds->fieldType(f).id() == QMetaType::Bool;
        columns.push_back(c);
    }
    return columns;
}

const std::vector<GridColumn>& DBGrid::columns() const { return model_->columns(); }

int DBGrid::columnCount() const { return model_->columnCount(); }

int DBGrid::columnOf(const QString& field) const { return model_->columnOfField(field); }

GridColumn DBGrid::column(int column) const
{
    GridColumn c = model_->columns().at(size_t(column));
    c.width = columnWidth(column);
    c.visible = isColumnVisible(column);
    return c;
}

void DBGrid::setColumn(int column, const GridColumn& definition)
{
    model_->setColumn(column, definition);
    view_->horizontalHeader()->resizeSection(column, definition.width);
    view_->setColumnHidden(column, !definition.visible);
}

void DBGrid::setColumnVisible(int column, bool visible)
{
    GridColumn c = model_->columns().at(size_t(column));
    c.visible = visible;
    model_->setColumn(column, c);
    view_->setColumnHidden(column, !visible);
}

bool DBGrid::isColumnVisible(int column) const { return !view_->isColumnHidden(column); }

int DBGrid::columnWidth(int column) const { return view_->horizontalHeader()->sectionSize(column); }

QString DBGrid::columnTitle(int column) const { return model_->title(column); }

std::vector<int> DBGrid::visibleColumns() const
{
    std::vector<int> columns;
    const QHeaderView* header = view_->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (c >= 0 && c < model_->columnCount() && !view_->isColumnHidden(c))
            columns.push_back(c);
    }
    return columns;
}

// The columns as defined: on-screen order back to the given order, widths and visibility.
void DBGrid::applyColumnLayout()
{
    QHeaderView* header = view_->horizontalHeader();
    const auto& columns = model_->columns();
    for (int c = 0; c < int(columns.size()); ++c) {
        const int visual = header->visualIndex(c);
        if (visual != c)
            header->moveSection(visual, c);
        header->resizeSection(c, columns[size_t(c)].width);
        view_->setColumnHidden(c, !columns[size_t(c)].visible);
    }
    widenColumnsToContent();
    updateSortIndicator();
    updateFooterAndScrollBar();
}

// A column as wide as its title, its footer and the longest text of the first screenful, so the
// last digits that tell document numbers apart are not cut off; never narrower than the form
// made it (or the user dragged it), never wider than a third of a screen.
void DBGrid::widenColumnsToContent()
{
    constexpr int kSampledRows = 60;
    constexpr int kWidest = 420;
    const QFontMetrics cells(view_->font());
    const QFontMetrics titles(view_->horizontalHeader()->font());
    const int rows = std::min(model_->rowCount(), kSampledRows);
    QHeaderView* header = view_->horizontalHeader();
    const auto& defined = model_->columns();
    for (int c = 0; c < model_->columnCount() && c < header->count(); ++c) {
        if (view_->isColumnHidden(c) || (size_t(c) < defined.size() && defined[size_t(c)].checkBox))
            continue;
        int needed = titles.horizontalAdvance(model_->title(c)) + 16;
        needed = std::max(needed, cells.horizontalAdvance(model_->shownFooterText(c)) + 12);
        for (int r = 0; r < rows; ++r)
            needed = std::max(needed, cells.horizontalAdvance(model_->displayText(r, c)) + 12);
        needed = std::min(needed, kWidest);
        if (needed > header->sectionSize(c))
            header->resizeSection(c, needed);
    }
}

// ---- behaviour --------------------------------------------------------------------------------

void DBGrid::setReadOnly(bool readOnly)
{
    model_->setReadOnly(readOnly);
    view_->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                    : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                          | QAbstractItemView::AnyKeyPressed);
}

bool DBGrid::isReadOnly() const { return model_->isReadOnly(); }

void DBGrid::setRowSelect(bool wholeRow)
{
    view_->setSelectionBehavior(wholeRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void DBGrid::setSortable(bool sortable)
{
    sortable_ = sortable;
    updateSortIndicator();
}

void DBGrid::setRedRows(RowPredicate predicate) { model_->setRedRows(std::move(predicate)); }

bool DBGrid::isRowRed(int row) const { return model_->isRed(row); }

void DBGrid::setTintedRows(RowPredicate predicate) { model_->setTintedRows(std::move(predicate)); }

bool DBGrid::isRowTinted(int row) const { return model_->isTinted(row); }

void DBGrid::headerClicked(int column)
{
    if (!sortable_ || !isOpen() || model_->isCheckColumn(column))
        return;
    const int field = model_->fieldOf(column);
    if (field < 0)
        return;
    ClientDataSet* ds = dataSet();
    const Qt::SortOrder order = ds->sortColumn() == field && ds->sortOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    ds->sort(field, order);
    updateSortIndicator();
}

// The marker shows the dataset's sort, whoever set it.
void DBGrid::updateSortIndicator()
{
    QHeaderView* header = view_->horizontalHeader();
    const ClientDataSet* ds = dataSet();
    const int field = ds && ds->isOpen() ? ds->sortColumn() : -1;
    int column = -1;
    for (int c = 0; field >= 0 && c < model_->columnCount(); ++c) {
        if (model_->fieldOf(c) == field) {
            column = c;
            break;
        }
    }
    header->setSortIndicatorShown(sortable_ && column >= 0);
    // Qt's styles point the marker down for ascending; office users read an upward marker as
    // ascending (smallest first), so the header is told the other order. The dataset's order is
    // the truth; the header's indicator order is only what is drawn.
    if (column >= 0)
        header->setSortIndicator(column, ds->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// ---- tick column ------------------------------------------------------------------------------

void DBGrid::setTickColumn(bool enabled, const QString& title)
{
    tick_ = enabled;
    ensureTickField();
    if (enabled) {
        GridColumn c;
        c.field = QString::fromLatin1(kTickField);
        c.title = title.isEmpty() ? QStringLiteral(" ") : title;
        c.width = 32;
        c.checkBox = true;
        model_->setLeadingColumn(c);
    } else {
        model_->setLeadingColumn(std::nullopt);
    }
    applyColumnLayout();
}

void DBGrid::ensureTickField()
{
    ClientDataSet* ds = dataSet();
    if (!tick_ || !ds)
        return;
    const QString name = QString::fromLatin1(kTickField);
    if (ds->fieldIndex(name) < 0 && !ds->hasAddedField(name))
        ds->addField(name, QMetaType::fromType<bool>(), FieldKind::Extra, false);
}

bool DBGrid::isTicked(int row) const
{
    return tick_ && isOpen() && dataSet()->value(row, QString::fromLatin1(kTickField)).toBool();
}

void DBGrid::setTicked(int row, bool ticked)
{
    if (tick_ && isOpen())
        dataSet()->setValue(row, QString::fromLatin1(kTickField), ticked);
}

void DBGrid::setAllTicked(bool ticked)
{
    if (tick_ && isOpen())
        dataSet()->fillColumn(dataSet()->field(QString::fromLatin1(kTickField)), ticked);
}

std::vector<int> DBGrid::tickedRows() const
{
    std::vector<int> rows;
    if (!tick_ || !isOpen())
        return rows;
    const ClientDataSet* ds = dataSet();
    const int field = ds->field(QString::fromLatin1(kTickField));
    for (int r = 0; r < ds->rowCount(); ++r) {
        if (ds->value(r, field).toBool())
            rows.push_back(r);
    }
    return rows;
}

// ---- rows -------------------------------------------------------------------------------------

int DBGrid::currentRow() const
{
    const QModelIndex current = view_->currentIndex();
    return current.isValid() && isOpen() ? current.row() : -1;
}

void DBGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    int column = view_->currentIndex().isValid() ? view_->currentIndex().column() : -1;
    if (column < 0 || view_->isColumnHidden(column)) {
        const std::vector<int> visible = visibleColumns();
        column = visible.empty() ? 0 : visible.front();
    }
    moveTo(model_->index(row, column));
}

void DBGrid::moveTo(const QModelIndex& index)
{
    const bool rows = view_->selectionBehavior() == QAbstractItemView::SelectRows;
    view_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | (rows ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    scrollToCurrent();
}

// Scrolling waits until pending layouts are done: a view that has not got its real size yet
// would scroll too far and leave the rows above the current one out of sight. Before the grid
// is shown it waits for the showing.
void DBGrid::scrollToCurrent()
{
    if (scrollPending_)
        return;
    scrollPending_ = true;
    if (isVisible())
        QTimer::singleShot(0, this, &DBGrid::pendingScroll);
}

void DBGrid::pendingScroll()
{
    if (!scrollPending_ || !isVisible())
        return;
    scrollPending_ = false;
    if (view_->currentIndex().isValid())
        view_->scrollTo(view_->currentIndex());
}

void DBGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (scrollPending_)
        QTimer::singleShot(0, this, &DBGrid::pendingScroll);
}

QString DBGrid::displayText(int row, int column) const { return model_->displayText(row, column); }

// ---- footer -----------------------------------------------------------------------------------

bool DBGrid::hasFooter() const { return model_->hasFooter(); }

QString DBGrid::footerText(int column) const { return model_->footerText(column); }

double DBGrid::footerValue(int column) const { return model_->footerValue(column); }

void DBGrid::updateFooterAndScrollBar()
{
    const bool footer = model_->hasFooter();
    footer_->setVisible(footer);
    const Qt::ScrollBarPolicy policy = footer ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (view_->horizontalScrollBarPolicy() != policy)
        view_->setHorizontalScrollBarPolicy(policy);
    const QScrollBar* inner = view_->horizontalScrollBar();
    hbar_->setRange(inner->minimum(), inner->maximum());
    hbar_->setPageStep(inner->pageStep());
    hbar_->setSingleStep(inner->singleStep());
    hbar_->setValue(inner->value());
    const bool bar = footer && inner->maximum() > inner->minimum();
    hbar_->setVisible(bar);
    const QScrollBar* vbar = view_->verticalScrollBar();
    corner_->setFixedWidth(vbar->isVisible() ? vbar->width() : 0);
    corner_->setVisible(bar);
    footer_->update();
}

// ---- find -------------------------------------------------------------------------------------

void DBGrid::showFindBar()
{
    findBar_->show();
    findResult_->clear();
    findEdit_->setFocus();
    findEdit_->selectAll();
}

bool DBGrid::findNext(const QString& text)
{
    findResult_->clear();
    const int rows = model_->rowCount();
    const std::vector<int> columns = visibleColumns();
    if (text.isEmpty() || rows == 0 || columns.empty())
        return false;
    const QModelIndex current = view_->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    int pos = -1;   // position in `columns` of the current cell
    if (current.isValid()) {
        const auto it = std::find(columns.begin(), columns.end(), current.column());
        pos = it == columns.end() ? -1 : int(it - columns.begin());
    }
    // The cells of the row from one position to before another; moves there on a match.
    const auto findIn = [&](int r, int from, int to) {
        for (int p = std::max(from, 0); p < to; ++p) {
            if (model_->displayText(r, columns[size_t(p)]).contains(text, Qt::CaseInsensitive)) {
                moveTo(model_->index(r, columns[size_t(p)]));
                return true;
            }
        }
        return false;
    };
    // After the current cell, row by row, wrapping, the current cell last: among the rows that
    // may show the text.
    const std::vector<int>& candidates = rowsShowing(text, columns);
    const int n = int(candidates.size());
    const int first = int(std::lower_bound(candidates.begin(), candidates.end(), row) - candidates.begin());
    for (int k = 0; k < n; ++k) {
        const int r = candidates[size_t((first + k) % n)];
        if (findIn(r, r == row ? pos + 1 : 0, int(columns.size())))
            return true;
    }
    if (pos >= 0 && std::binary_search(candidates.begin(), candidates.end(), row) && findIn(row, 0, pos + 1))
        return true;
    findResult_->setText(QStringLiteral("找不到“%1”").arg(text));
    return false;
}

// A long list held by keys is looked through in the database, once per text while nothing
// changes; a list held whole is looked through as it is.
const std::vector<int>& DBGrid::rowsShowing(const QString& text, const std::vector<int>& columns)
{
    const ClientDataSet* ds = dataSet();
    if (findRowsValid_ && findText_ == text && findColumns_ == columns)
        return findRows_;
    findRows_.clear();
    if (ds && ds->isWindowed()) {
        std::vector<ClientDataSet::ShownField> fields;
        for (const int c : columns) {
            const int f = model_->fieldOf(c);
            if (f >= 0 && model_->mayShowText(c, text))
                fields.push_back({f, [this, c](const QVariant& v) { return model_->shownText(c, v); }, model_->showsAsStored(c, text)});
        }
        findRows_ = ds->rowsShowing(fields, text);
    } else {
        findRows_.resize(size_t(model_->rowCount()));
        std::iota(findRows_.begin(), findRows_.end(), 0);
    }
    findText_ = text;
    findColumns_ = columns;
    findRowsValid_ = ds && ds->isWindowed();
    return findRows_;
}
