#pragma once

#include "kit/CatalogueEntry.h"
#include "store/CatalogueRecords.h"

// "工序详情": adds steps one after another (the category stays for the next one) or changes one.
// Each save goes to the database first and is then mirrored in the step list.
class TfrmGxMdy : public TCatalogueEntryOf<TGx> {
    Q_OBJECT
public:
    explicit TfrmGxMdy(QWidget* owner = nullptr);

    QString OldGxno() const { return OldCode(); }

};
