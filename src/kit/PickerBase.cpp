/*
 * A picker built from a PickerSetup: a search box, an optional category tree and a grid. All rows
 * are loaded once into a ClientDataSet, and the list is narrowed by giving the dataset a row
 * predicate each time the search text or the current tree node changes. Choosing stores either the
 * current row's values or every ticked row, then accepts. An event filter on the search box, the
 * grid view, the buttons and the tree sends key presses through handleKey before those controls
 * act, and the dialog's own keyPressEvent uses the same routine. WatchChanges reloads the rows on
 * announced changes and restores the category, current row, ticks and scroll position.
 */
#include "kit/PickerBase.h"

#include "kit/CodeTree.h"
#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Messages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

TfrmPickerBase::TfrmPickerBase(PickerSetup setup, QWidget* owner)
    : TfrmModalBase(owner), setup_(std::move(setup))
{
    setWindowTitle(setup_.title);
    // The wider window leaves room for the 220-pixel tree box beside the grid; a picker without a
    // tree gets 720.
    resize(setup_.treeCaption.isEmpty() ? 720 : 900, 540);
    // Order matters: applyFilter reads edt, tv and cds, so the widgets and the rows must exist
    // first. The connections are made after, so building and loading trigger no filtering through
    // them.
    buildLayout();
    loadLists();
    applyFilter();

    connect(edt, &QLineEdit::textChanged, this, &TfrmPickerBase::applyFilter);
    if (tv)
        connect(tv, &QTreeWidget::currentItemChanged, this, &TfrmPickerBase::applyFilter);
    connect(grid, &DBGrid::rowDoubleClicked, this, &TfrmPickerBase::btnOkClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmPickerBase::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Filtering these widgets lets the picker's keys act before the focused control handles them.
    for (QWidget* w : {static_cast<QWidget*>(edt), static_cast<QWidget*>(grid->view()),
                       static_cast<QWidget*>(btnOk), static_cast<QWidget*>(btnCancel)})
        w->installEventFilter(this);
    if (tv)
        tv->installEventFilter(this);
    edt->setFocus();
}

void TfrmPickerBase::buildLayout()
{
    edt = MakeEdit(QStringLiteral("edt"), this);
    btnOk = MakeDialogButton(QStringLiteral("btnOk"), QStringLiteral("选中(Enter)"), this);
    btnOk->setDefault(true);
    btnCancel = MakeDialogButton(QStringLiteral("btnCancel"), QStringLiteral("取消(Esc)"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(MakeLabel(setup_.searchLabel, this, QStringLiteral("lblSearch")));
    top->addWidget(edt, 1);
    top->addWidget(MakeLabel(QStringLiteral("(F1获取焦点)"), this, QStringLiteral("lblF1")));
    top->addSpacing(12);
    top->addWidget(btnOk);
    top->addWidget(btnCancel);

    auto* lists = new QHBoxLayout;
    if (!setup_.treeCaption.isEmpty()) {
        auto* treeBox = new QGroupBox(setup_.treeCaption, this);
        treeBox->setObjectName(QStringLiteral("grpTree"));
        tv = new QTreeWidget(treeBox);
        tv->setObjectName(QStringLiteral("tv"));
        tv->setHeaderHidden(true);
        auto* treeLayout = new QVBoxLayout(treeBox);
        treeLayout->addWidget(tv);
        treeBox->setFixedWidth(220);
        lists->addWidget(treeBox);
    }
    auto* listBox = new QGroupBox(setup_.listCaption, this);
    listBox->setObjectName(QStringLiteral("grpList"));
    cds = new ClientDataSet(this);
    grid = new DBGrid(listBox);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(cds);
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setColumns(setup_.columns);
    // Multi-select adds a tick column to the grid; tickedRows and ReloadKeepingPlace find it later
    // by DBGrid::kTickField.
    if (setup_.multiSelect)
        grid->setTickColumn(true);
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(grid);
    lists->addWidget(listBox, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
}

void TfrmPickerBase::loadLists()
{
    if (tv) {
        CodeSteps steps{};
        // codeKind selects the code steps that LoadCodeTree gets for building the category tree.
        LoadCodeSteps(setup_.codeKind, steps);
        LoadCodeTree(tv, setup_.rootCaption, setup_.loadCategories, setup_.categoryCodeColumn,
                     setup_.categoryNameColumn, steps);
    }
    // If the load fails, Guard handles the error and cds may stay unopened, which applyFilter and
    // btnOkClick both check for.
    Guard([this] { cds->load(setup_.loadRows()); });
}

// Setting the text emits textChanged, so the list is filtered to it at once.
void TfrmPickerBase::setSearchText(const QString& text) { edt->setText(text); }

QString TfrmPickerBase::currentCategory() const
{
    const QTreeWidgetItem* node = tv ? tv->currentItem() : nullptr;
    // An empty string means no category: there is no tree, no current node, or a node without a
    // code.
    return node ? node->data(0, kCodeRole).toString() : QString();
}

// Rows whose category lies under the chosen node and whose code, name or mnemonic holds the
// typed text; letter case is ignored in both, as the database ignores it in codes.
void TfrmPickerBase::applyFilter()
{
    // Before a successful load there are no rows to filter.
    if (!cds->isOpen())
        return;
    const QString text = edt->text().trimmed();
    const QString category = currentCategory();
    // Search fields that the loaded rows lack are skipped rather than searched.
    std::vector<int> searchColumns;
    for (const QString& field : setup_.searchFields) {
        const int column = cds->fieldIndex(field);
        if (column >= 0)
            searchColumns.push_back(column);
    }
    // A value of -1 turns the category test off when the setup names no field or the rows lack it.
    const int categoryColumn = setup_.categoryField.isEmpty() ? -1 : cds->fieldIndex(setup_.categoryField);

    // There are three cases. An empty box on a listOnlyWhenTyped picker hides every row. No text
    // and no usable category removes the filter. Otherwise a predicate runs on each row. Example:
    // category "01" with text "ab" keeps a row under "0103" whose name holds "AB", and drops a row
    // under "02".
    if (text.isEmpty() && setup_.listOnlyWhenTyped) {
        cds->setFilter([](const DataRow&) { return false; });
    } else if (text.isEmpty() && (category.isEmpty() || categoryColumn < 0)) {
        cds->setFilter({});
    } else {
        // The predicate captures by value because the dataset keeps it after this call returns.
        cds->setFilter([=](const DataRow& row) {
            if (!category.isEmpty() && categoryColumn >= 0
                && !row.value(categoryColumn).toString().startsWith(category, Qt::CaseInsensitive))
                return false;
            if (text.isEmpty())
                return true;
            for (int column : searchColumns) {
                if (row.value(column).toString().contains(text, Qt::CaseInsensitive))
                    return true;
            }
            return false;
        });
    }
    // Each change of filter puts the grid back on its first row.
    grid->setCurrentRow(0);
}

std::vector<QVariantMap> TfrmPickerBase::tickedRows() const
{
    std::vector<QVariantMap> rows;
    // Ticks are read across all rows, not only the filtered ones, so rows hidden by the current
    // search still count.
    const int tick = cds->fieldIndex(QString::fromLatin1(DBGrid::kTickField));
    if (tick < 0)
        return rows;
    for (int i = 0; i < cds->allRowCount(); ++i) {
        if (!cds->allRowValue(i, tick).toBool())
            continue;
        QVariantMap row;
        for (int c = 0; c < cds->fieldCount(); ++c) {
            // Only data fields go into the map; the tick column and fields of other kinds are left
            // out.
            if (c != tick && cds->fieldKind(c) == FieldKind::Data)
                row.insert(cds->fieldName(c), cds->allRowValue(i, c));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void TfrmPickerBase::btnOkClick()
{
    if (!cds->isOpen())
        return;
    // Multi-select ignores the current row and counts only ticked rows. With none ticked, the
    // dialog stays open after showing noTickMessage.
    if (setup_.multiSelect) {
        std::vector<QVariantMap> rows = tickedRows();
        if (rows.empty()) {
            ShowInfo(setup_.noTickMessage);
            return;
        }
        selectedRows_ = std::move(rows);
        accept();
        return;
    }
    const int row = grid->currentRow();
    if (row < 0 || row >= cds->rowCount())
        return;   // an empty list chooses nothing
    // row indexes the filtered rows, so rowCount and rowValues are used here, not the allRow
    // functions.
    selected_ = cds->rowValues(row);
    accept();
}

void TfrmPickerBase::moveInGrid(int step)
{
    const int rows = cds->rowCount();
    if (rows == 0)
        return;
    // Clamped at both ends. With 5 rows, Down from index 4 gives min(5, 4) = 4. With no current
    // row (-1), Up gives -2, clamped to 0.
    const int row = std::clamp(grid->currentRow() + step, 0, rows - 1);
    grid->setCurrentRow(row);
}

bool TfrmPickerBase::handleKey(QObject* watched, QKeyEvent* key)
{
    const int k = key->key();
    if (isEnter(k)) {
        // Enter on the cancel button cancels; in every other watched widget, the tree and the grid
        // included, it chooses.
        if (watched == btnCancel)
            reject();
        else
            btnOkClick();
        // Returning true stops the event here, so the focused control never sees it.
        return true;
    }
    switch (k) {
    case Qt::Key_F1:
        edt->setFocus(Qt::ShortcutFocusReason);
        edt->selectAll();
        return true;
    case Qt::Key_F2:
        // F2 is consumed even without a tree, so there it does nothing.
        if (tv)
            tv->setFocus(Qt::ShortcutFocusReason);
        return true;
    case Qt::Key_F3:
        grid->view()->setFocus(Qt::ShortcutFocusReason);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The grid and the tree move on their own.
        if (watched == grid->view() || (tv && watched == tv))
            return false;
        // From the search box or a button, the arrows move the grid's current row, so the user can
        // choose without leaving the search box.
        moveInGrid(k == Qt::Key_Up ? -1 : 1);
        return true;
    default:
        return false;
    }
}

bool TfrmPickerBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && handleKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return TfrmModalBase::eventFilter(watched, event);
}

void TfrmPickerBase::keyPressEvent(QKeyEvent* event)
{
    // Keys that reach the dialog itself get the same handling; watched is the dialog here, so
    // Enter chooses.
    if (handleKey(this, event))
        return;
    TfrmModalBase::keyPressEvent(event);
}

std::optional<QVariantMap> RunPicker(TfrmPickerBase& picker, const QString& text)
{
    picker.setSearchText(text);
    // An accepted dialog without a choice also gives nullopt. On a multi-select picker the result
    // is the empty SelectedRow, because the ticked rows are held in SelectedRows.
    if (picker.exec() != QDialog::Accepted || !picker.hasChoice())
        return std::nullopt;
    return picker.SelectedRow();
}

// ---- open view

void TfrmPickerBase::WatchChanges(RecordKinds kinds, const QString& keyField)
{
    // Without a key field, the first search field identifies rows; with no search fields at all
    // the key is empty and no place is restored.
    watchKey_ = keyField.isEmpty() ? setup_.searchFields.value(0) : keyField;
    new ChangeWatch(this, kinds, [this] { ReloadKeepingPlace(); });
}

void TfrmPickerBase::ReloadKeepingPlace()
{
    // Everything needed to restore the view is captured before the reload: the current row's key,
    // the keys of ticked rows across all rows, the category and the scroll offset.
    const bool keyed = cds->isOpen() && cds->fieldIndex(watchKey_) >= 0;
    const int row = grid->currentRow();
    const QVariant current = keyed && row >= 0 ? cds->value(row, watchKey_) : QVariant();
    const int tick = cds->fieldIndex(QString::fromLatin1(DBGrid::kTickField));
    const int keyColumn = keyed ? cds->fieldIndex(watchKey_) : -1;
    QSet<QString> ticked;
    if (tick >= 0 && keyColumn >= 0)
        for (int i = 0; i < cds->allRowCount(); ++i)
            if (cds->allRowValue(i, tick).toBool())
                ticked.insert(cds->allRowValue(i, keyColumn).toString());
    const QString category = currentCategory();
    const int top = grid->view()->verticalScrollBar()->value();

    if (tv) {
        // Signals are blocked so that rebuilding the tree does not run applyFilter on the old rows
        // part way through.
        const QSignalBlocker quiet(tv);
        const QStringList open = ExpandedCodes(tv);
        CodeSteps steps{};
        LoadCodeSteps(setup_.codeKind, steps);
        LoadCodeTree(tv, setup_.rootCaption, setup_.loadCategories, setup_.categoryCodeColumn,
                     setup_.categoryNameColumn, steps);
        ExpandCodes(tv, open);
        // The previous category is found again by its code; if it is gone, the tree keeps whatever
        // current node the rebuild left.
        if (QTreeWidgetItem* node = category.isEmpty() ? nullptr : TreeNodeAt(tv, FindTreeNodeByCode(tv, category)))
            tv->setCurrentItem(node);
    }
    // A failed reload stops here, with the tree already rebuilt and the filter not applied again.
    if (!Guard([this] { cds->load(setup_.loadRows()); }))
        return;
    // Ticks live in the rows, hidden ones too, so that a later search keeps them.
    const int newTick = cds->fieldIndex(QString::fromLatin1(DBGrid::kTickField));
    if (!ticked.isEmpty() && newTick >= 0) {
        const int newKey = cds->fieldIndex(watchKey_);
        // The filter is cleared so that rowCount and value reach every row, hidden ones too;
        // applyFilter sets it again below.
        cds->clearFilter();
        for (int r = 0; r < cds->rowCount(); ++r)
            if (ticked.contains(cds->value(r, newKey).toString()))
                cds->setValue(r, newTick, true);
    }
    applyFilter();
    // When locate finds no row (-1), the grid stays on the row that applyFilter chose.
    const int again = current.isValid() ? cds->locate(watchKey_, current) : -1;
    if (again >= 0)
        grid->setCurrentRow(again);
    // Layout runs first so the scroll bar's range fits the new rows before the old offset is set;
    // otherwise the value could be clamped to the old range.
    grid->view()->doItemsLayout();
    grid->view()->verticalScrollBar()->setValue(top);
}
