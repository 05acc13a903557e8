#include "kit/RecordHistory.h"

namespace {
RecordHistoryOpener& opener()
{
    static RecordHistoryOpener fn;
    return fn;
}
} // namespace

void SetRecordHistoryOpener(RecordHistoryOpener fn) { opener() = std::move(fn); }

void OpenRecordHistory(const QString& kind, const QString& key, const QString& label)
{
    if (opener())
        opener()(kind, key, label);
}
