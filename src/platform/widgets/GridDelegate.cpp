/*
 * Paints and edits GridModel cells, asking its own GridModel, not the model the view passes in,
 * whether a column is a tick column, numeric, integer or editable. Tick cells are drawn by hand as
 * a plain cell with a centred indicator. editorEvent toggles them by writing the opposite
 * CheckStateRole value through setData. Every other cell gets a frameless QLineEdit; numeric
 * columns add a regular-expression validator and right alignment. setModelData turns the text back
 * into a double or a null. The event filter makes Return and Enter commit the editor and close it
 * with EditNextItem.
 */
#include "platform/widgets/GridDelegate.h"

#include "platform/DisplayFormat.h"
#include "platform/widgets/GridModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

GridDelegate::GridDelegate(GridModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only tick columns are drawn by hand; every other cell keeps the default painting.
    if (!model_->isCheckColumn(index.column())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The cell's background and selection, then the box in its middle.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QStyleOptionViewItem box = opt;
    const int size = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, widget);
    // Centres a square of the style's indicator size; e.g. a 100×20 cell at the origin has centre
    // (49, 9), and with size 13 the box starts at (43, 3).
    box.rect = QRect(opt.rect.center().x() - size / 2, opt.rect.center().y() - size / 2, size, size);
    // The on/off bits come from the model's tick and replace whatever initStyleOption set.
    box.state = (box.state & ~(QStyle::State_On | QStyle::State_Off))
              | (model_->isTicked(index.row(), index.column()) ? QStyle::State_On : QStyle::State_Off);
    // A cell the user may not change shows its box greyed out.
    if (!model_->isEditable(index.column()))
        box.state &= ~QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    if (!model_->isCheckColumn(index.column()))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // flags gives ItemIsUserCheckable only to editable tick cells, so on a read-only one the event
    // is left unhandled and nothing changes.
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* me = static_cast<QMouseEvent*>(event);
        // The release must be a left click inside the cell's rect, so the whole cell acts as the
        // box, not only the indicator.
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
        break;
    }
    case QEvent::MouseButtonDblClick:
        return true;   // the two clicks have toggled already
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
    }
    default:
        break;
    }
    if (!toggle)
        return false;
    // The new state is read from the model, not from the event, so each toggle flips the stored
    // value; setData's result tells the view whether the event was used.
    const bool ticked = model_->isTicked(index.row(), index.column());
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// A plain line for every value: spin boxes (Qt's choice for numbers) would step amounts by one
// and show their own number of decimals.
QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // No editor for tick cells: they change only through editorEvent.
    if (model_->isCheckColumn(index.column()))
        return nullptr;
    auto* line = new QLineEdit(parent);
    line->setFrame(false);
    line->setObjectName(QStringLiteral("cellEditor"));
    if (model_->isNumericColumn(index.column())) {
        // Integers take an optional leading minus and digits; other numeric types also take one
        // point, e.g. "-12.5" passes and "1.2.3" is refused.
        const QString pattern = model_->isIntegerColumn(index.column()) ? QStringLiteral("-?[0-9]*")
                                                                       : QStringLiteral("-?[0-9]*\\.?[0-9]*");
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), line));
        line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return line;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QVariant v = index.data(Qt::EditRole);
    // A missing or null value opens an empty editor.
    if (!v.isValid() || v.isNull())
        line->clear();
    else if (model_->isNumericColumn(index.column()))
        line->setText(PlainNumberText(v.toDouble()));
    else
        line->setText(v.toString());
    // Everything is selected, so typing replaces the old value.
    line->selectAll();
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && model_->isNumericColumn(index.column())) {
        const QString text = line->text().trimmed();
        // Clearing a numeric cell stores a null, not zero.
        if (text.isEmpty()) {
            model->setData(index, QVariant(), Qt::EditRole);
            return;
        }
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok)   // a lone sign or point changes nothing
            model->setData(index, value, Qt::EditRole);
        return;
    }
    if (line) {
        // Text columns store the text as typed, without trimming.
        model->setData(index, line->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// Enter in an editor commits and asks the view for the next cell, like Tab.
bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Only widget editors are handled; commitData goes first, so setModelData stores the
            // value before the editor closes.
            if (auto* editor = qobject_cast<QWidget*>(object)) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
