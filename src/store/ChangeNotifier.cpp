/*
 * Keeps one process-wide notifier and defers each announcement's signal until the enclosing write
 * unit commits.
 */
#include "store/ChangeNotifier.h"

#include "platform/Transaction.h"

ChangeNotifier& ChangeNotifier::instance()
{
    static ChangeNotifier notifier;
    return notifier;
}

void AnnounceChange(RecordKind kind, const QVariantList& ids)
{
    Transaction::AfterCommit([kind, ids] { emit ChangeNotifier::instance().changed(kind, ids); });
}
