#pragma once

#include "masterdata/ImportForm.h"

// "工序导入": process steps with their prices from a workbook into the catalogue.
class TfrmGxImport : public TImportForm {
    Q_OBJECT
public:
    explicit TfrmGxImport(QWidget* owner = nullptr);
};
