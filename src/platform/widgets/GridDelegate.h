#pragma once

#include <QStyledItemDelegate>

class GridModel;

// Draws and edits the cells of a DBGrid: tick boxes centred and toggled by a click anywhere in
// the cell or by Space; numbers typed into a box that takes only digits, a sign and (for
// fractional fields) one decimal point; Enter in an editor commits and moves on.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridDelegate(GridModel* model, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    GridModel* model_;
};
