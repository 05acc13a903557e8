/*
 * Lists the formulas that compute wage items and opens TfrmGzgsMdy to add or change one. Rows come
 * from GetGzgsList and are keyed by xh for editing, deleting, change watching and history.
 */
#include "wages/Gzgs.h"

#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "services/Gzxm.h"
#include "store/WageRows.h"
#include "wages/GzTaxTable.h"
#include "wages/GzgsMdy.h"
#include "store/ChangeHistory.h"

TfrmGzgs::TfrmGzgs(QWidget* owner)
    : TListForm(owner, QStringLiteral("frmGzgs"), QStringLiteral("计算公式定义"), QStringLiteral("请选择项目"))
{
    cds->setObjectName(QStringLiteral("cdsGzgs"));
    grid->setColumns({
        {.field = QStringLiteral("xh"), .title = QStringLiteral("序号"), .width = 50},
        {.field = QStringLiteral("xmcode"), .title = QStringLiteral("项目编码"), .width = 70},
        {.field = QStringLiteral("xmname"), .title = QStringLiteral("项目名称"), .width = 110},
        {.field = QStringLiteral("gs"), .title = QStringLiteral("计算公式"), .width = 190},
        {.field = QStringLiteral("gsdesc"), .title = QStringLiteral("公式描述"), .width = 260},
        {.field = QStringLiteral("con"), .title = QStringLiteral("采用条件"), .width = 120},
        {.field = QStringLiteral("condesc"), .title = QStringLiteral("条件描述"), .width = 160},
    });
    SetNoRowTexts(QStringLiteral("请选择项目"), QStringLiteral("请选择公式"));
    // The dialog puts its formula into the list itself; the list is read again only by "刷新".
    SetReloadAfterEditor(false);
    // Changes to items are watched as well as changes to formulas, with rows matched by xh.
    WatchChanges({RecordKind::Gzgs, RecordKind::Gzxm}, QStringLiteral("xh"));
    // Opens the tax bracket editor modally; the formula list is not touched by it.
    AddToolButton(QStringLiteral("btnTaxTable"), QStringLiteral("个税税率表"), QStyle::SP_FileDialogDetailedView, [this] {
        TfrmGzTaxTable dialog(this);
        dialog.exec();
    });
    UseRecordHistory(History::Kind::Gzgs, QStringLiteral("xh"), QStringLiteral("xmname"));
}

ResultSet TfrmGzgs::LoadRows() { return GetGzgsList(); }

void TfrmGzgs::RunEditor(int row)
{
    TfrmGzgsMdy dialog(this);
    // A negative row means add, and the dialog appends its saved formula to cds. Otherwise it
    // edits the formula read from that row.
    if (row < 0)
        dialog.AppendTo(cds);
    else
        dialog.Change(cds, GzgsRows().fromRow(*cds, row));
    dialog.exec();
}

// Deletes by the row's xh, read as an integer.
void TfrmGzgs::DeleteRecord(int row) { DeleteGzgs(cds->value(row, QStringLiteral("xh")).toInt()); }
