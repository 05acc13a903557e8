#pragma once

#include "kit/CatalogueEntry.h"
#include "store/CatalogueRecords.h"

class QLineEdit;

// "员工详情": adds employees one after another (department and state stay for the next one) or
// changes one. Each save goes to the database first and is then mirrored in the list's dataset.
class TfrmPersonMdy : public TCatalogueEntryOf<TPerson> {
    Q_OBJECT
public:
    explicit TfrmPersonMdy(QWidget* owner = nullptr);

    QString OldPsno() const { return OldCode(); }

    void edtJobPick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edtJob = nullptr;
};
