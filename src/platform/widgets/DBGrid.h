#pragma once

#include "platform/ClientDataSet.h"
#include "platform/widgets/GridColumn.h"

#include <QWidget>

#include <vector>

class GridFooter;
class GridModel;
class GridView;
class QLabel;
class QLineEdit;
class QScrollBar;
class QTableView;

// The data grid of every list form: a table over a ClientDataSet with the form's columns, a
// footer row of fixed texts, sums and counts, row numbers, red rows, tinted and read-only
// columns, an optional tick column, sorting by clicking a title, and a find bar (Ctrl+F).
//
// Rows are the dataset's visible rows: currentRow() and every row argument can be handed to the
// dataset as they are. The dataset is not owned; one dataset may serve one grid at a time.
class DBGrid : public QWidget {
    Q_OBJECT
public:
    // The extra field that holds the ticks of the tick column.
    static constexpr const char* kTickField = "grid_tick";

    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    void setDataSet(ClientDataSet* dataSet);
    ClientDataSet* dataSet() const;
    bool isOpen() const;   // a dataset is set and open

    // ---- columns (logical indexes, as given; the user may reorder them on screen)
    // Replaces the columns, their widths, visibility and order on screen. Without a call the
    // grid shows every dataset field under its name.
    void setColumns(std::vector<GridColumn> columns);
    // One column per dataset field, titled by its name: a starting point for forms whose columns
    // follow the query (the wage sheet); change them and hand them back to setColumns.
    std::vector<GridColumn> columnsFromFields() const;
    const std::vector<GridColumn>& columns() const;
    int columnCount() const;
    int columnOf(const QString& field) const;    // -1 when no column shows the field
    GridColumn column(int column) const;
    void setColumn(int column, const GridColumn& definition);   // keeps its place and width on screen
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    int columnWidth(int column) const;           // as on screen now
    // Visible columns in their on-screen order (what export, print and wage slips use).
    std::vector<int> visibleColumns() const;
    QString columnTitle(int column) const;

    // ---- behaviour
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setRowSelect(bool wholeRow);
    void setSortable(bool sortable);             // clicking a title sorts (default on)
    void setRedRows(RowPredicate predicate);     // rows drawn in red
    bool isRowRed(int row) const;
    void setTintedRows(RowPredicate predicate);  // rows on the info-tip background
    bool isRowTinted(int row) const;

    // ---- tick column: the first column, a box per row in the extra field kTickField. It can
    // be ticked even in a read-only grid; ticks are cleared by every load.
    void setTickColumn(bool enabled, const QString& title = QString());
    bool hasTickColumn() const { return tick_; }
    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);
    void setAllTicked(bool ticked);
    std::vector<int> tickedRows() const;

    // ---- rows
    int currentRow() const;                      // -1 when the grid has no current row
    void setCurrentRow(int row);
    QString displayText(int row, int column) const;   // as the cell shows it

    // ---- footer
    bool hasFooter() const;
    QString footerText(int column) const;
    double footerValue(int column) const;

    // ---- find
    void showFindBar();
    // Moves to the next cell after the current one (row by row, wrapping) whose shown text
    // contains the text, without regard to case; false when there is none.
    bool findNext(const QString& text);

    QTableView* view() const;
    GridModel* gridModel() const { return model_; }

signals:
    void currentRowChanged(int row);
    void rowDoubleClicked(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyColumnLayout();
    void widenColumnsToContent();
    void ensureTickField();
    void updateFooterAndScrollBar();
    void updateSortIndicator();
    void headerClicked(int column);
    void afterReset();
    void moveTo(const QModelIndex& index);
    void scrollToCurrent();
    void pendingScroll();
    const std::vector<int>& rowsShowing(const QString& text, const std::vector<int>& columns);

    GridModel* model_;
    GridView* view_;
    GridFooter* footer_;
    QScrollBar* hbar_;
    QWidget* corner_;
    QWidget* findBar_;
    QLineEdit* findEdit_;
    QLabel* findResult_;
    bool sortable_ = true;
    bool tick_ = false;
    bool scrollPending_ = false;
    // The rows the last find looked up, while valid.
    QString findText_;
    std::vector<int> findColumns_;
    std::vector<int> findRows_;
    bool findRowsValid_ = false;
};
