#pragma once

#include "masterdata/ImportForm.h"

// "产品工序导入": the steps of each product's route from a workbook into the catalogue.
class TfrmGoodsGxImport : public TImportForm {
    Q_OBJECT
public:
    explicit TfrmGoodsGxImport(QWidget* owner = nullptr);
};
