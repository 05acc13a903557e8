#pragma once

#include "kit/CatalogueEntry.h"
#include "store/CatalogueRecords.h"

// "产品详情": adds products one after another (category and model stay for the next one) or
// changes one. Each save goes to the database first and is then mirrored in the list's dataset.
class TfrmGoodsMdy : public TCatalogueEntryOf<TGood> {
    Q_OBJECT
public:
    explicit TfrmGoodsMdy(QWidget* owner = nullptr);

    QString OldSpno() const { return OldCode(); }

};
