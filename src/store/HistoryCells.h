#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

// The cells a save of a sheet (a wage month) changed, kept in ONE history line for the save: a
// month of thousands of changed cells costs one line, not thousands. The line's key and label are
// the sheet's; its field is kCellsField and its new value packs every changed cell (the row's code
// and name, what happened to the row, the item, old and new value) as text. The viewer unpacks it
// into one row per cell, keyed "<sheet key>/<row code>" and labelled "<sheet label> <code> <name>",
// as lines of single cells are. Written inside the caller's transaction like every line; nothing
// is written under History::MeasureWithout.
namespace History {

// The field of a line whose new value holds packed cells.
inline const QString kCellsField = QStringLiteral("[单元格]");

struct Cell {
    QString rowCode;
    QString rowName;
    QString action;     // kChange, or kAdd for a row the sheet did not hold
    QString field;      // the item's name
    QString oldValue;
    QString newValue;
};

class CellWriter {
public:
    CellWriter(QString kind, QString key, QString label);
    CellWriter(const CellWriter&) = delete;
    CellWriter& operator=(const CellWriter&) = delete;

    // The cells added next belong to this row.
    void beginRow(const QString& code, const QString& name, const QString& action);
    void add(const QString& field, const QString& oldValue, const QString& newValue);
    // Writes the line when any cell was added; call once at the end.
    void finish();
    int count() const { return count_; }

private:
    QString kind_;
    QString key_;
    QString label_;
    QString packed_;                 // the rows, each after a newline
    QHash<QString, int> fieldAt_;    // each item's place in the first line
    int count_ = 0;
};

// The cells of a packed value in the order they were added; with a row code, only that row's
// (letter case aside, as codes compare); with keepRow, only the rows it keeps (it sees a row's code,
// name and action before any of its cells is read).
std::vector<Cell> UnpackCells(const QString& packed, const QString& rowCode = {},
                              const std::function<bool(const Cell& row)>& keepRow = {});

// The key and label of one cell as the viewer shows them.
QString CellKey(const QString& sheetKey, const Cell& cell);
QString CellLabel(const QString& sheetLabel, const Cell& cell);

} // namespace History
