#include "store/HistoryCells.h"

#include "store/ChangeHistory.h"

namespace History {

CellWriter::CellWriter(QString kind) : kind_(std::move(kind)) {}

void CellWriter::add(const QString& key, const QString& label, const QString& action, const QString& field,
                     const QString& oldValue, const QString& newValue)
{
    if (!Recording())
        return;
    if (!out_) {
        out_ = std::make_unique<RowInserter>(QStringLiteral("xhistory"), LineColumns());
        now_ = LineTimeNow();
    }
    out_->add(LineValues({kind_, key, label, action, field, oldValue, newValue}, now_));
    ++count_;
}

void CellWriter::finish()
{
    if (out_)
        out_->finish();
}

} // namespace History
