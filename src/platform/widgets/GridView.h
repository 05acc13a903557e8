#pragma once

#include <QTableView>

class GridModel;

// The table of a DBGrid. Enter moves to the next editable cell when the grid can be edited
// (a read-only grid leaves Enter to the form); Tab in an editor does the same.
class GridView : public QTableView {
    Q_OBJECT
public:
    GridView(GridModel* model, QWidget* parent);

    // The next (or previous) cell that can be edited, row after row in on-screen column order.
    // Returns false at the end of the grid.
    bool moveToNextEditable(bool forward = true);
    bool hasEditableColumn() const;

signals:
    void geometryChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    GridModel* model_;
};

// The footer row under a grid: one cell per visible column, aligned with the columns as they
// scroll, move and resize. Texts come from the model's footer definitions, right-aligned.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    GridFooter(GridView* view, GridModel* model, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GridView* view_;
    GridModel* model_;
};
