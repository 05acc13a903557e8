#pragma once

#include "kit/CatalogueList.h"

// "员工信息": the employees of the department chosen in the tree and every department below it,
// employed and left (left ones in red); employees are added and changed in TfrmPersonMdy.
class TfrmPerson : public TCatalogueList {
    Q_OBJECT
public:
    explicit TfrmPerson(QWidget* owner = nullptr);

protected:
    ResultSet LoadRows() override;
};
