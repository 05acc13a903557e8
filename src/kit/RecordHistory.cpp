/*
 * Holds one opener for the whole process in a function-local static. OpenRecordHistory refuses an
 * empty key with a message, and otherwise calls the opener if one has been set.
 * AddRecordHistoryMenu adds a context-menu action that asks for its target only when it is
 * triggered.
 */
#include "kit/RecordHistory.h"

#include "platform/widgets/Messages.h"

#include <QAction>
#include <QWidget>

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
    if (key.isEmpty()) {
        ShowInfo(QStringLiteral("请选择记录"));
        return;
    }
    // Until SetRecordHistoryOpener is called, the opener is empty and a request with a key does
    // nothing.
    if (opener())
        opener()(kind, key, label);
}

QAction* AddRecordHistoryMenu(QWidget* view, std::function<HistoryTarget()> chosen)
{
    auto* action = new QAction(QStringLiteral("变更记录"), view);
    action->setObjectName(QStringLiteral("actHistory"));
    QObject::connect(action, &QAction::triggered, view, [chosen = std::move(chosen)] {
        // The target is read when the action fires, not when the menu is added, so it names the
        // record chosen at that moment.
        const HistoryTarget target = chosen();
        OpenRecordHistory(target.kind, target.key, target.label);
    });
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->addAction(action);
    return action;
}
