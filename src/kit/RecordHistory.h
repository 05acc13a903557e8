#pragma once

#include <QString>

#include <functional>

class QAction;
class QWidget;

// "变更记录" of one record, opened from any list, tree or dialog. The viewer lives above the kit,
// so the form folder that holds it says here how it is opened; until then the action does nothing.
using RecordHistoryOpener = std::function<void(const QString& kind, const QString& key, const QString& label)>;

void SetRecordHistoryOpener(RecordHistoryOpener opener);
// Opens the history of the record (kind as the history stores it, its key, a label for the title).
// Without a key (no row chosen, a tree's root) the clerk is told "请选择记录" and nothing opens.
void OpenRecordHistory(const QString& kind, const QString& key, const QString& label);

// The record a list or tree has chosen at the moment of asking; an empty key when none.
struct HistoryTarget {
    QString kind;
    QString key;
    QString label;
};

// "变更记录" in the right-click menu of view (object name actHistory): the history of what chosen
// names when it is picked. The view's context menu becomes its actions.
QAction* AddRecordHistoryMenu(QWidget* view, std::function<HistoryTarget()> chosen);
