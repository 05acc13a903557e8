#pragma once

#include "platform/ClientDataSet.h"
#include "platform/widgets/GridColumn.h"

#include <QAbstractTableModel>
#include <QPersistentModelIndex>
#include <QPointer>

#include <optional>
#include <vector>

// What a DBGrid's view shows: the dataset's visible rows, one to one, under the grid's column
// definitions (titles, formats, colours, read-only, tick boxes, red rows). It holds no data of
// its own; the dataset's signals pass through with the columns mapped.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    void setDataSet(ClientDataSet* dataSet);
    ClientDataSet* dataSet() const { return ds_; }
    bool isOpen() const { return ds_ && ds_->isOpen(); }

    // Without definitions every data field is a column, titled by its name.
    void setColumns(std::vector<GridColumn> columns);
    // A column kept in front of the others, whatever setColumns is given (the tick column).
    void setLeadingColumn(std::optional<GridColumn> column);
    bool hasLeadingColumn() const { return leading_.has_value(); }
    const std::vector<GridColumn>& columns() const { return columns_; }
    bool hasDefinedColumns() const { return defined_; }
    void setColumn(int column, const GridColumn& definition);
    int columnOfField(const QString& field) const;   // -1 when no column shows the field
    int fieldOf(int column) const;                     // dataset field, -1 when absent

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    void setRedRows(RowPredicate predicate);
    bool isRed(int row) const;
    // Rows drawn on the info-tip background where the column has no colour of its own.
    void setTintedRows(RowPredicate predicate);
    bool isTinted(int row) const;

    bool isNumericColumn(int column) const;
    bool isIntegerColumn(int column) const;
    bool isCheckColumn(int column) const { return columns_.at(size_t(column)).checkBox; }
    // A tick box of an extra field stays usable in a read-only grid: it marks rows, not data.
    bool isEditable(int column) const;
    bool isTicked(int row, int column) const;

    QString title(int column) const;
    QString displayText(int row, int column) const;
    // The text the column shows for a value of its field.
    QString shownText(int column, const QVariant& value) const;
    // Whether a value of the column can show text containing this only where its stored text
    // holds it: a text field without a format, or a date whose format cannot show it.
    bool showsAsStored(int column, const QString& text) const;
    // False when no value of the column can show text containing this (letters in a number column).
    bool mayShowText(int column, const QString& text) const;
    Qt::Alignment alignment(int column) const;

    bool hasFooter() const;
    QString footerText(int column) const;
    double footerValue(int column) const;   // sums and counts; 0 for other footers
    // What the footer row shows now: a windowed dataset's sums come a moment after its first
    // screen (they read the whole list), empty until then; footerText computes them when asked.
    QString shownFooterText(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The footer's texts may have changed (rows, values, filter, columns).
    void footerChanged();

private:
    void resolveFields();
    void autoColumns();
    void composeColumns();
    void markFooterDirty();
    static bool tickedValue(const QVariant& value);

    void sourceAboutToBeReset();
    void sourceReset();
    void sourceLayoutAboutToBeChanged();
    void sourceLayoutChanged();
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    QPointer<ClientDataSet> ds_;
    std::vector<QMetaObject::Connection> connections_;
    std::vector<GridColumn> base_;      // the form's columns, or one per field
    std::optional<GridColumn> leading_;
    std::vector<GridColumn> columns_;   // what the view shows: leading_ then base_
    std::vector<int> fieldOf_;
    bool defined_ = false;
    bool readOnly_ = false;
    RowPredicate redRows_;
    RowPredicate tintedRows_;

    mutable bool footerDirty_ = true;
    bool sumsPending_ = false;
    mutable std::vector<QString> footerTexts_;
    mutable std::vector<double> footerValues_;

    QModelIndexList layoutBefore_;
    std::vector<QPersistentModelIndex> layoutSource_;
};
