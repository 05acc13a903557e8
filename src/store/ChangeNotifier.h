#pragma once

// What the services changed, for the open views that show it. A write announces the kind of
// record and the keys it touched; the announcement reaches the listeners only once the write unit
// it belongs to has committed (at once outside a unit), and never when the unit rolls back. So a
// listener that reads sees the stored data.

#include <QObject>
#include <QVariantList>

#include <initializer_list>

enum class RecordKind {
    Everything,   // a restore or an initialisation: every view reloads
    Departs,
    Persons,
    GoodsTypes,
    Goods,
    GoodsGx,      // the process route of a product
    GxTypes,
    Gx,
    GxPs,         // the workers of a step
    Items,        // dictionary items
    Djdata,       // orders and their lines
    Jjdata,       // piece-work and time-wage records and their shares
    Gzxm,         // wage items
    Gzgs,         // wage formulas
    Gzdata,       // wage sheets
    Operators,
    Rights,
    Log,
    Params,
    Tickets,      // bundle tickets and their stubs
};

using RecordKinds = std::initializer_list<RecordKind>;

class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    static ChangeNotifier& instance();

signals:
    // ids: the keys of the changed records; empty when many or unknown.
    void changed(RecordKind kind, const QVariantList& ids);
};

void AnnounceChange(RecordKind kind, const QVariantList& ids = {});
inline void AnnounceChange(RecordKind kind, const QVariant& id) { AnnounceChange(kind, QVariantList{id}); }
