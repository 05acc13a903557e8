/*
 * Page that lists every product's route lines in a read-only, row-selecting grid and saves them as
 * a workbook. FormCreate loads GetAllGoodsGxList into cds, and the toolbar's 导出 button runs
 * btnExportClick inside Guard, which passes the grid to ExportGridToXls.
 */
#include "masterdata/GoodsGxExport.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/GridExport.h"
#include "services/GoodsGx.h"

#include <QGroupBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmGoodsGxExport::TfrmGoodsGxExport(QWidget* owner) : TfrmInBase(owner)
{
    setObjectName(QStringLiteral("frmGoodsGxExport"));
    setWindowTitle(QStringLiteral("商品工序导出"));

    ToolBar1 = MakeToolBar(this);
    btnExport = MakeToolButton(ToolBar1, QStringLiteral("btnExport"), QStringLiteral("导出"), QStyle::SP_DialogSaveButton);

    auto* group = new QGroupBox(QStringLiteral("商品工序列表"), this);
    group->setObjectName(QStringLiteral("grpList"));
    cds = new ClientDataSet(this);
    cds->setObjectName(QStringLiteral("cds"));
    grid = new DBGrid(group);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(cds);
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    // The columns the route import reads, in its order.
    grid->setColumns({
        {.field = "spno", .title = "商品编码", .width = 100},
        {.field = "spname", .title = "商品名称", .width = 140},
        {.field = "gxno", .title = "工序编码", .width = 100},
        {.field = "gxname", .title = "工序名称", .width = 140},
        {.field = "sl", .title = "单位数量"},
        {.field = "pxh", .title = "排序号"},
    });
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(2, 2, 2, 2);
    groupLayout->addWidget(grid);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(group, 1);

    // The export goes through Guard, like the service calls on the other pages, and its result is
    // not used.
    connect(btnExport, &QToolButton::clicked, this, [this] { Guard([this] { btnExportClick(); }); });
}

// The whole list is fetched once, when the form is created, and nothing on this page reloads it
// later.
void TfrmGoodsGxExport::FormCreate() { cds->load(GetAllGoodsGxList()); }

// The grid is exported rather than cds, so the file follows the grid's columns and titles.
void TfrmGoodsGxExport::btnExportClick() { ExportGridToXls(grid); }
