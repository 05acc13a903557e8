#pragma once

#include "masterdata/ImportForm.h"

// "员工导入": employees from a workbook into the catalogue.
class TfrmPersonImport : public TImportForm {
    Q_OBJECT
public:
    explicit TfrmPersonImport(QWidget* owner = nullptr);
};
