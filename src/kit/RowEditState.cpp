/*
 * Tracks browse, edit and insert for a grid edited in place, driven by the grid's current-row
 * changes and by typing in the cell line editors. current_ takes a snapshot of the current row
 * when the grid arrives on it, and begin copies that snapshot to old_ for an edit, so cancel can
 * write it back. An insert is undone instead by deleting the appended row. busy_ marks the
 * object's own row moves and data changes so that its handlers ignore them. Leaving a row under
 * edit calls the post handler; if there is no handler, or it answers false, the grid moves back to
 * the row.
 */
#include "kit/RowEditState.h"

#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"

#include <QEvent>
#include <QLineEdit>
#include <QTableView>

RowEditState::RowEditState(DBGrid* grid) : QObject(grid), grid_(grid)
{
    connect(grid_, &DBGrid::currentRowChanged, this, &RowEditState::currentRowChanged);
    // The cell editors are children of the viewport; the first key typed into one starts the edit.
    grid_->view()->viewport()->installEventFilter(this);
}

ClientDataSet* RowEditState::dataSet() const { return grid_->dataSet(); }

bool RowEditState::eventFilter(QObject* watched, QEvent* event)
{
    // ChildPolished arrives as each editor is added to the viewport; UniqueConnection keeps a
    // repeated event from connecting the same editor twice.
    if (event->type() == QEvent::ChildPolished) {
        if (auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child()))
            connect(editor, &QLineEdit::textEdited, this, &RowEditState::editorTextEdited, Qt::UniqueConnection);
    }
    return QObject::eventFilter(watched, event);
}

QWidget* RowEditState::openCellEditor() const
{
    const QTableView* view = grid_->view();
    // indexWidget gives the editor open at the current cell, or null when none is open.
    return view->currentIndex().isValid() ? view->indexWidget(view->currentIndex()) : nullptr;
}

void RowEditState::commitEditor()
{
    if (QWidget* editor = openCellEditor())
        QMetaObject::invokeMethod(grid_->view(), "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
}

void RowEditState::openEditor()
{
    QTableView* view = grid_->view();
    view->setFocus();
    // An editor that is already open is left alone, so the text typed into it is kept.
    if (view->currentIndex().isValid() && !openCellEditor())
        view->edit(view->currentIndex());
}

int RowEditState::append()
{
    ClientDataSet* ds = dataSet();
    if (isEditing() || !ds || !ds->isOpen())
        return -1;
    // busy_ covers the append and the move of the current index, so currentRowChanged neither
    // posts nor takes a snapshot; begin runs only afterwards.
    busy_ = true;
    const int row = ds->appendRow({});
    if (row >= 0) {
        // The first column: the code is typed first.
        const std::vector<int> visible = grid_->visibleColumns();
        grid_->view()->setCurrentIndex(grid_->view()->model()->index(row, visible.empty() ? 0 : visible.front()));
    }
    busy_ = false;
    if (row >= 0)
        begin(State::Insert, row);
    return row;
}

void RowEditState::edit()
{
    const int row = grid_->currentRow();
    if (!isEditing() && row >= 0)
        begin(State::Edit, row);
}

void RowEditState::cancel()
{
    if (!isEditing())
        return;
    ClientDataSet* ds = dataSet();
    QTableView* view = grid_->view();
    busy_ = true;
    // An open editor would write its text back into the row after it was put back.
    if (QWidget* editor = openCellEditor())
        QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
    // An insert is undone by deleting the appended row; an edit writes back old_, the values
    // current_ held when the edit began.
    if (state_ == State::Insert)
        ds->deleteRow(row_);
    else
        ds->editRow(row_, old_);
    busy_ = false;
    setState(State::Browse);
    // current_ is refreshed so that a later edit of this row starts from the values as they now
    // stand.
    keepCurrentValues();
}

void RowEditState::posted()
{
    setState(State::Browse);
    keepCurrentValues();
}

void RowEditState::reset()
{
    setState(State::Browse);
    keepCurrentValues();
}

void RowEditState::begin(State state, int row)
{
    row_ = row;
    // An insert has no old values; an edit takes current_, which keepCurrentValues filled when the
    // grid arrived on the row.
    old_ = state == State::Edit ? current_ : QVariantMap();
    setState(state);
}

void RowEditState::setState(State state)
{
    if (state == State::Browse) {
        // Browsing clears row_ and old_ even when the state is already Browse, before the early
        // return for no change.
        row_ = -1;
        old_.clear();
    }
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged();
}

void RowEditState::keepCurrentValues()
{
    const ClientDataSet* ds = dataSet();
    const int row = grid_->currentRow();
    current_ = ds && ds->isOpen() && row >= 0 && row < ds->rowCount() ? ds->rowValues(row) : QVariantMap();
}

void RowEditState::editorTextEdited() { dataChanged(grid_->currentRow()); }

void RowEditState::dataChanged(int row)
{
    // Only the first change on the current row starts an edit; later keystrokes find isEditing
    // already true.
    if (busy_ || isEditing() || row < 0 || row != grid_->currentRow())
        return;
    begin(State::Edit, row);
}

void RowEditState::currentRowChanged(int row)
{
    if (busy_)
        return;
    // Example: while row 3 is under edit, a click on row 5 calls post_. A false answer, or no
    // handler, puts the grid back on row 3, and busy_ keeps that move from coming back here.
    if (isEditing() && row != row_) {
        if (!post_ || !post_()) {
            busy_ = true;
            grid_->setCurrentRow(row_);
            busy_ = false;
            return;
        }
    }
    // If the post handler left the edit open, no snapshot is taken, so old_ is not overwritten.
    if (!isEditing())
        keepCurrentValues();
}
