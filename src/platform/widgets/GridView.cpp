/*
 * A QTableView over a GridModel in which Enter and Tab move between editable cells, and a footer
 * strip that paints the model's footer texts under the view's columns. moveToNextEditable walks
 * the editable columns in on-screen order and wraps to the next or previous row; keyPressEvent and
 * closeEditor both go through it. GridFooter keeps no layout of its own: it repaints when the
 * footer texts, the column geometry or the horizontal scroll change, and reads the header's
 * section positions at paint time.
 */
#include "platform/widgets/GridView.h"

#include "platform/widgets/GridColumn.h"
#include "platform/widgets/GridModel.h"
#include "platform/widgets/TextFit.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <climits>

GridView::GridView(GridModel* model, QWidget* parent) : QTableView(parent), model_(model) { setModel(model); }

// Tick columns do not count, so in a grid whose only editable cells are ticks, Enter keeps
// QTableView's own behaviour.
bool GridView::hasEditableColumn() const
{
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (!isColumnHidden(c) && model_->isEditable(c) && !model_->isCheckColumn(c))
            return true;
    }
    return false;
}

bool GridView::moveToNextEditable(bool forward)
{
    // Built by walking visual positions, so a column's place in this list is its place on screen,
    // whatever its logical index.
    std::vector<int> editable;   // logical columns in on-screen order
    for (int v = 0; v < horizontalHeader()->count(); ++v) {
        const int c = horizontalHeader()->logicalIndex(v);
        if (!isColumnHidden(c) && model_->isEditable(c) && !model_->isCheckColumn(c))
            editable.push_back(c);
    }
    const int rows = model_->rowCount();
    if (editable.empty() || rows == 0)
        return false;
    const QModelIndex current = currentIndex();
    // With no current cell, a forward search starts before the first column of the first row, and
    // a backward one after the last column of the last row.
    int row = current.isValid() ? current.row() : (forward ? 0 : rows - 1);
    int visual = current.isValid() ? horizontalHeader()->visualIndex(current.column()) : (forward ? -1 : INT_MAX);
    int target = -1;
    // Forward stops at the first editable column right of the current one. Backward keeps
    // overwriting and ends at the nearest one to its left. E.g. editable columns at visual 1, 3
    // and 5 with the cursor at 3: forward gives 5, backward gives 1.
    for (int c : editable) {
        const int vc = horizontalHeader()->visualIndex(c);
        if (forward ? vc > visual : vc < visual) {
            if (forward) {
                target = c;
                break;
            }
            target = c;
        }
    }
    // No such column in this row: go to the first (or last) editable column of the next (or
    // previous) row. At the first or last row nothing moves and false is returned.
    if (target < 0) {
        row += forward ? 1 : -1;
        if (row < 0 || row >= rows)
            return false;
        target = forward ? editable.front() : editable.back();
    }
    const QModelIndex next = model_->index(row, target);
    // In row selection the whole row is selected; otherwise only the cell becomes current.
    selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect
                                                | (selectionBehavior() == SelectRows ? QItemSelectionModel::Rows
                                                                                     : QItemSelectionModel::NoUpdate));
    scrollTo(next);
    return true;
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only a plain Enter outside an editor moves the cursor; while editing, the editor's own
    // handling commits the value.
    if (enter && event->modifiers() == Qt::NoModifier && state() != EditingState && hasEditableColumn()) {
        moveToNextEditable(true);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The editor is closed without a hint so QTableView makes no move of its own, then the cursor
    // jumps to the next editable cell.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        moveToNextEditable(hint == QAbstractItemDelegate::EditNextItem);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    emit geometryChanged();
}

void GridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // A vertical scroll does not move the columns, so only a horizontal one tells the footer.
    if (dx != 0)
        emit geometryChanged();
}

// ---- footer -----------------------------------------------------------------------------------

GridFooter::GridFooter(GridView* view, GridModel* model, QWidget* parent) : QWidget(parent), view_(view), model_(model)
{
    // The height is fixed; sizeHint gives one line of text plus 10 pixels.
    setObjectName(QStringLiteral("footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(model_, &GridModel::footerChanged, this, qOverload<>(&QWidget::update));
    connect(view_, &GridView::geometryChanged, this, qOverload<>(&QWidget::update));
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(view_->horizontalHeader(), &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize GridFooter::sizeHint() const { return {100, fontMetrics().height() + 10}; }

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor line = palette().color(QPalette::Mid);
    p.fillRect(rect(), InfoColour());
    p.setPen(line);
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    // Columns start where the view's cells start: after its frame and row numbers.
    const QHeaderView* header = view_->horizontalHeader();
    // Cells start after the view's frame and, when shown, its row-number column, so the footer's x
    // positions match the cells above.
    const int left = view_->frameWidth() + (view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0);
    const int right = left + view_->viewport()->width();
    // Clipping keeps columns scrolled partly off screen from painting over the left border or
    // beyond the viewport.
    p.setClipRect(QRect(left, 0, right - left, height()));
    p.setPen(palette().color(QPalette::WindowText));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (view_->isColumnHidden(c))
            continue;
        const int x = left + header->sectionViewportPosition(c);
        const int w = header->sectionSize(c);
        if (x + w < left || x > right)
            continue;
        const QRect cell(x, 0, w, height());
        p.setPen(line);
        // The divider is drawn even when the column has no footer text, so the footer's column
        // lines follow the grid's.
        p.drawLine(cell.topRight(), cell.bottomRight());
        // shownFooterText, not footerText, so that painting never starts the sums of a windowed
        // dataset; it shows empty until those sums are ready.
        const QString text = model_->shownFooterText(c);
        if (text.isEmpty())
            continue;
        p.setPen(palette().color(QPalette::WindowText));
        const QRect textRect = cell.adjusted(4, 0, -5, 0);
        DrawTextFitted(p, textRect, text, Qt::AlignRight | Qt::AlignVCenter);
    }
}
