#pragma once

#include <QString>

#include <functional>

// "变更记录" of one record, opened from any list. The viewer lives above the kit, so the form
// folder that holds it says here how it is opened; until then the action does nothing.
using RecordHistoryOpener = std::function<void(const QString& kind, const QString& key, const QString& label)>;

void SetRecordHistoryOpener(RecordHistoryOpener opener);
// Opens the history of the record (kind as the history stores it, its key, a label for the title).
void OpenRecordHistory(const QString& kind, const QString& key, const QString& label);
