#include "wages/Gzgs.h"

#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Messages.h"
#include "services/Gzxm.h"
#include "shell/FormWidgets.h"
#include "wages/GzgsMdy.h"

#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmGzgs::TfrmGzgs(QWidget* owner) : TfrmInBase(owner)
{
    setObjectName(QStringLiteral("frmGzgs"));
    setWindowTitle(QStringLiteral("计算公式定义"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(20, 20));
    btnRefresh = MakeToolButton(ToolBar1, QStringLiteral("btnRefresh"), QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    btnAppend = MakeToolButton(ToolBar1, QStringLiteral("btnAppend"), QStringLiteral("添加"), QStyle::SP_FileIcon);
    btnMdy = MakeToolButton(ToolBar1, QStringLiteral("btnMdy"), QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    btnDel = MakeToolButton(ToolBar1, QStringLiteral("btnDel"), QStringLiteral("删除"), QStyle::SP_TrashIcon);

    cdsGzgs = new ClientDataSet(this);
    cdsGzgs->setObjectName(QStringLiteral("cdsGzgs"));
    grid = new DBGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(cdsGzgs);
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setColumns({
        {.field = QStringLiteral("xh"), .title = QStringLiteral("序号"), .width = 50},
        {.field = QStringLiteral("xmcode"), .title = QStringLiteral("项目编码"), .width = 70},
        {.field = QStringLiteral("xmname"), .title = QStringLiteral("项目名称"), .width = 110},
        {.field = QStringLiteral("gs"), .title = QStringLiteral("计算公式"), .width = 190},
        {.field = QStringLiteral("gsdesc"), .title = QStringLiteral("公式描述"), .width = 260},
        {.field = QStringLiteral("con"), .title = QStringLiteral("采用条件"), .width = 120},
        {.field = QStringLiteral("condesc"), .title = QStringLiteral("条件描述"), .width = 160},
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(grid, 1);

    connect(btnRefresh, &QToolButton::clicked, this, &TfrmGzgs::btnRefreshClick);
    connect(btnAppend, &QToolButton::clicked, this, &TfrmGzgs::btnAppendClick);
    connect(btnMdy, &QToolButton::clicked, this, &TfrmGzgs::btnMdyClick);
    connect(btnDel, &QToolButton::clicked, this, &TfrmGzgs::btnDelClick);
    connect(grid, &DBGrid::rowDoubleClicked, this, &TfrmGzgs::btnMdyClick);
}

void TfrmGzgs::FormShow() { btnRefreshClick(); }

void TfrmGzgs::btnRefreshClick()
{
    try {
        cdsGzgs->load(GetGzgsList());
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TfrmGzgs::btnAppendClick()
{
    TfrmGzgsMdy dialog(this);
    dialog.AppendTo(cdsGzgs);
    if (dialog.exec() == QDialog::Accepted && cdsGzgs->rowCount() > 0)
        grid->setCurrentRow(cdsGzgs->rowCount() - 1);
}

void TfrmGzgs::btnMdyClick()
{
    const int row = grid->currentRow();
    if (row < 0) {
        ShowInfo(QStringLiteral("请选择项目"));
        return;
    }
    TGzgs formula;
    formula.xh = cdsGzgs->value(row, QStringLiteral("xh")).toInt();
    formula.xmcode = cdsGzgs->value(row, QStringLiteral("xmcode")).toString();
    formula.gs = cdsGzgs->value(row, QStringLiteral("gs")).toString();
    formula.con = cdsGzgs->value(row, QStringLiteral("con")).toString();
    TfrmGzgsMdy dialog(this);
    dialog.Change(cdsGzgs, formula);
    dialog.exec();
}

void TfrmGzgs::btnDelClick()
{
    const int row = grid->currentRow();
    if (row < 0) {
        ShowInfo(QStringLiteral("请选择公式"));
        return;
    }
    if (!Confirm(QStringLiteral("确认操作吗？")))
        return;
    try {
        DeleteGzgs(cdsGzgs->value(row, QStringLiteral("xh")).toInt());
        cdsGzgs->deleteRow(row);
    } catch (const std::exception& e) {
        ShowError(e);
    }
}
