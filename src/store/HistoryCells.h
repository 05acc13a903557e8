#pragma once

#include "platform/RowStream.h"

#include <QString>

// The change lines of a save that touches thousands of cells (a wage month): the same lines
// History::Write makes, with who, when and where taken once for the save and every line sent
// through one reused statement. Written inside the caller's transaction like every line; nothing
// is written under History::MeasureWithout.
namespace History {

class CellWriter {
public:
    explicit CellWriter(QString kind);
    CellWriter(const CellWriter&) = delete;
    CellWriter& operator=(const CellWriter&) = delete;

    void add(const QString& key, const QString& label, const QString& action, const QString& field,
             const QString& oldValue, const QString& newValue);
    // Sends what is left; call once at the end.
    void finish();
    int count() const { return count_; }

private:
    QString kind_;
    QString now_;   // one time for the whole save
    std::unique_ptr<RowInserter> out_;
    int count_ = 0;
};

} // namespace History
