#include "wages/Gzxm.h"

#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Messages.h"
#include "services/Gzxm.h"
#include "shell/FormWidgets.h"
#include "wages/GzxmMdy.h"

#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmGzxm::TfrmGzxm(QWidget* owner) : TfrmInBase(owner)
{
    setObjectName(QStringLiteral("frmGzxm"));
    setWindowTitle(QStringLiteral("工资项目定义"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(20, 20));
    btnRefresh = MakeToolButton(ToolBar1, QStringLiteral("btnRefresh"), QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    btnAppend = MakeToolButton(ToolBar1, QStringLiteral("btnAppend"), QStringLiteral("添加"), QStyle::SP_FileIcon);
    btnMdy = MakeToolButton(ToolBar1, QStringLiteral("btnMdy"), QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    btnDel = MakeToolButton(ToolBar1, QStringLiteral("btnDel"), QStringLiteral("删除"), QStyle::SP_TrashIcon);

    cdsGzxm = new ClientDataSet(this);
    cdsGzxm->setObjectName(QStringLiteral("cdsGzxm"));
    grid = new DBGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(cdsGzxm);
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setColumns({
        {.field = QStringLiteral("xmcode"), .title = QStringLiteral("项目编码"), .width = 80},
        {.field = QStringLiteral("xmname"), .title = QStringLiteral("项目名称"), .width = 160},
        {.field = QStringLiteral("ftypename"), .title = QStringLiteral("数据类型"), .width = 80},
        {.field = QStringLiteral("fsize"), .title = QStringLiteral("数据宽度"), .width = 80},
        {.field = QStringLiteral("xh"), .title = QStringLiteral("序号"), .width = 60},
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(grid, 1);

    connect(btnRefresh, &QToolButton::clicked, this, &TfrmGzxm::btnRefreshClick);
    connect(btnAppend, &QToolButton::clicked, this, &TfrmGzxm::btnAppendClick);
    connect(btnMdy, &QToolButton::clicked, this, &TfrmGzxm::btnMdyClick);
    connect(btnDel, &QToolButton::clicked, this, &TfrmGzxm::btnDelClick);
    connect(grid, &DBGrid::rowDoubleClicked, this, &TfrmGzxm::btnMdyClick);
}

void TfrmGzxm::FormShow() { btnRefreshClick(); }

void TfrmGzxm::btnRefreshClick()
{
    try {
        cdsGzxm->load(GetGzxmList());
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TfrmGzxm::btnAppendClick()
{
    {
        TfrmGzxmMdy dialog(this);
        dialog.AppendTo(cdsGzxm);
        dialog.exec();
    }
    // Reloading puts the new items in their place by order number.
    btnRefreshClick();
}

void TfrmGzxm::btnMdyClick()
{
    const int row = grid->currentRow();
    if (row < 0) {
        ShowInfo(QStringLiteral("请选择项目"));
        return;
    }
    TGzxm item;
    item.xmcode = cdsGzxm->value(row, QStringLiteral("xmcode")).toString();
    item.xmname = cdsGzxm->value(row, QStringLiteral("xmname")).toString();
    item.ftype = cdsGzxm->value(row, QStringLiteral("ftype")).toInt();
    item.fsize = cdsGzxm->value(row, QStringLiteral("fsize")).toInt();
    item.xh = cdsGzxm->value(row, QStringLiteral("xh")).toInt();
    {
        TfrmGzxmMdy dialog(this);
        dialog.Change(cdsGzxm, item);
        dialog.exec();
    }
    btnRefreshClick();
    const int again = cdsGzxm->locate(QStringLiteral("xmcode"), item.xmcode);
    if (again >= 0)
        grid->setCurrentRow(again);
}

void TfrmGzxm::btnDelClick()
{
    const int row = grid->currentRow();
    if (row < 0) {
        ShowInfo(QStringLiteral("请选择项目"));
        return;
    }
    if (!Confirm(QStringLiteral("确认操作吗？")))
        return;
    try {
        DeleteGzxm(cdsGzxm->value(row, QStringLiteral("xmcode")).toString());
        cdsGzxm->deleteRow(row);
    } catch (const std::exception& e) {
        ShowError(e);
    }
}
