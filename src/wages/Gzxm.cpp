/*
 * Lists the wage items and opens TfrmGzxmMdy to add or change one. Rows come from GetGzxmList and
 * are keyed by xmcode for editing, deletion, change watching and history.
 */
#include "wages/Gzxm.h"

#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "services/Gzxm.h"
#include "store/WageRows.h"
#include "wages/GzxmMdy.h"
#include "store/ChangeHistory.h"

TfrmGzxm::TfrmGzxm(QWidget* owner)
    : TListForm(owner, QStringLiteral("frmGzxm"), QStringLiteral("工资项目定义"), QStringLiteral("请选择项目"))
{
    cds->setObjectName(QStringLiteral("cdsGzxm"));
    grid->setColumns({
        {.field = QStringLiteral("xmcode"), .title = QStringLiteral("项目编码"), .width = 80},
        {.field = QStringLiteral("xmname"), .title = QStringLiteral("项目名称"), .width = 160},
        {.field = QStringLiteral("ftypename"), .title = QStringLiteral("数据类型"), .width = 80},
        {.field = QStringLiteral("fsize"), .title = QStringLiteral("数据宽度"), .width = 80},
        {.field = QStringLiteral("xh"), .title = QStringLiteral("序号"), .width = 60},
    });
    // Reloading puts new and changed items in their place by order number.
    SetReloadAfterEditor(true, QStringLiteral("xmcode"));
    WatchChanges({RecordKind::Gzxm});
    UseRecordHistory(History::Kind::Gzxm, QStringLiteral("xmcode"), QStringLiteral("xmname"));
}

ResultSet TfrmGzxm::LoadRows() { return GetGzxmList(); }

void TfrmGzxm::RunEditor(int row)
{
    TfrmGzxmMdy dialog(this);
    // A negative row opens the dialog in add mode on cds. Otherwise it edits the item read from
    // that row.
    if (row < 0)
        dialog.AppendTo(cds);
    else
        dialog.Change(cds, GzxmRows().fromRow(*cds, row));
    dialog.exec();
}

// Deletes by the row's item code, read as a string.
void TfrmGzxm::DeleteRecord(int row) { DeleteGzxm(cds->value(row, QStringLiteral("xmcode")).toString()); }
