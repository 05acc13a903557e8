#pragma once

// The parts of a wage month save (SaveGzdata): which columns are written, the rows sent many to a
// statement, and the stored cells compared for the change history. Used inside the save's
// transaction only.

#include "platform/ResultSet.h"
#include "services/GzColumns.h"
#include "platform/RowStream.h"
#include "store/HistoryCells.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// A month as the history keys it ("2026-03"); a cell's key adds "/" and the employee.
QString GzHistoryMonthKey(int year, int month);

struct GzSaveColumn {
    int source = -1;   // column of the given rows
    GzdataColumn target;
};

// The item columns of the given rows that gzdata has, each once.
std::vector<GzSaveColumn> GzSaveColumns(const ResultSet& rows);

// The rows of one month: each employee's row updated in the given columns, or inserted. On a
// server the rows go many to a statement (rows known to be stored as one update, the others as
// one insert); an employee given twice is written twice, the later row winning, as one statement
// per row would.
class GzRowWriter {
public:
    GzRowWriter(int year, int month, const std::vector<GzSaveColumn>& columns);
    ~GzRowWriter();
    GzRowWriter(const GzRowWriter&) = delete;
    GzRowWriter& operator=(const GzRowWriter&) = delete;

    // cells: one value per column, in the columns' order. stored: the month holds the employee's
    // row (read in the same write unit); an update that then finds no row is refused.
    void add(const QString& psno, const QVariantList& cells, bool stored);
    void finish();

private:
    void send();
    void sendServer(std::vector<QVariant>& rows, bool update);

    int year_;
    int month_;
    std::vector<GzSaveColumn> columns_;
    int width_;   // values a row: the employee, then the columns
    int rowsPerStatement_;
    std::vector<QVariant> pending_;   // the file: every row; a server: the rows to insert
    std::vector<QVariant> pendingStored_;   // a server: the rows to update
    QSet<QString> pendingKeys_;
    std::vector<QVariant> values_;
    std::unique_ptr<RowStatement> statement_;   // prepared once
};

// The month's stored cells, read once, so that a save writes only the rows it changes and the
// history records only the cells it changes, all in one line of the month: "修改" (or "新增" for an
// employee without a row) with the item's name, old and new value.
class GzStoredSheet {
public:
    GzStoredSheet(int year, int month, const std::vector<GzSaveColumn>& columns);

    // The cells of this employee's row follow, column after column.
    void beginRow(const QString& psno);
    // The cell of the row in this column is about to hold value.
    void compare(size_t column, const QVariant& value);
    // Every cell of the row compared: true when the row is stored with exactly these values (an
    // employee given twice is always written, so that the later row wins).
    bool rowUnchanged() const { return rowUnchanged_; }
    // The month holds the row of the employee begun last.
    bool rowStored() const { return row_ != nullptr; }
    void finish() { out_.finish(); }

private:
    const std::vector<GzSaveColumn>& columns_;
    bool recording_;
    QHash<QString, QString> itemNames_;
    QHash<QString, QVariantList> rows_;   // by code key: psname, then the columns' values
    QSet<QString> given_;
    QString psno_;
    const QVariantList* row_ = nullptr;
    bool rowUnchanged_ = false;
    bool rowInHistory_ = false;
    History::CellWriter out_;
};
