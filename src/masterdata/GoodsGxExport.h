#pragma once

#include "kit/InBase.h"

class ClientDataSet;
class DBGrid;
class QToolBar;
class QToolButton;

// "商品工序导出": every product's route in the layout the route import reads, saved as a workbook.
class TfrmGoodsGxExport : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmGoodsGxExport(QWidget* owner = nullptr);

    void FormCreate() override;

    void btnExportClick();

private:
    QToolBar* ToolBar1 = nullptr;
    QToolButton* btnExport = nullptr;
    ClientDataSet* cds = nullptr;
    DBGrid* grid = nullptr;
};
