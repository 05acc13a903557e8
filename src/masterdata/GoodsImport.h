#pragma once

#include "masterdata/ImportForm.h"

// "产品导入": products from a workbook into the catalogue.
class TfrmGoodsImport : public TImportForm {
    Q_OBJECT
public:
    explicit TfrmGoodsImport(QWidget* owner = nullptr);
};
