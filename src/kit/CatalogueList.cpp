/*
 * A generic catalogue list on top of TListForm, driven by CatalogueListRules. The constructor
 * renames the inherited append button. It adds "复制添加", then "停用" only when setState is given, then
 * "导入" and "导出". RunEditor chooses a blank add, a copy or a change from the row and CopySource,
 * and runs the dialog that the rules make. Deleting first checks the catalogue's refusal. "停用"
 * flips the state, reloads the list and finds the record again by its code.
 */
#include "kit/CatalogueList.h"

#include "kit/CatalogueEntry.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/Messages.h"

#include <QTableView>
#include <QToolButton>

namespace {
// Any nonzero state counts as stopped; this drives both the red rows and the stop button's
// caption.
bool isStopped(const DataRow& row) { return row.value(QStringLiteral("state")).toInt() != 0; }
} // namespace

TCatalogueList::TCatalogueList(QWidget* owner, const QString& objectName, const QString& caption,
                               const QString& noRowText, CatalogueListRules rules)
    : TListForm(owner, objectName, caption, noRowText), rules_(std::move(rules))
{
    // btnAdd is the base form's btnAppend under a new name and caption, not a new button.
    btnAdd = btnAppend;
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setText(QStringLiteral("空白添加"));
    btnAdd2 = AddToolButton(QStringLiteral("btnAdd2"), QStringLiteral("复制添加"), QStyle::SP_FileDialogNewFolder,
                            [this] { btnAdd2Click(); }, btnMdy);
    if (rules_.setState) {
        btnStop = AddToolButton(QStringLiteral("btnStop"), QStringLiteral("停用"), QStyle::SP_MediaPause,
                                [this] { btnStopClick(); });
        grid->setRedRows(isStopped);
        connect(grid, &DBGrid::currentRowChanged, this, &TCatalogueList::showStopCaption);
    }
    AddToolSeparator();
    btnImport = AddToolButton(QStringLiteral("btnImport"), rules_.importCaption, QStyle::SP_DialogOpenButton,
                              [this] { btnImportClick(); });
    btnExport = AddToolButton(QStringLiteral("btnExport"), rules_.exportCaption, QStyle::SP_DialogSaveButton,
                              [this] { btnExportClick(); });
    // The dialog mirrors each save into the list itself, so the list is not reloaded after the
    // editor.
    SetReloadAfterEditor(false);
}

QString TCatalogueList::CodeAt(int row) const { return cds->value(row, rules_.codeField).toString(); }

void TCatalogueList::RunEditor(int row)
{
    // A negative row with no copy source is a blank add, a negative row with a copy source is a
    // copy, and row >= 0 is a change of that row.
    const bool blank = row < 0 && CopySource() < 0;
    // A blank record belongs to a leaf category.
    if (blank && !LeafCategoryChosen(rules_.noCategoryText))
        return;
    // The unique_ptr destroys the dialog once exec returns.
    const std::unique_ptr<TCatalogueEntry> dialog = rules_.dialog(this);
    if (blank)
        dialog->AppendTo(cds, SelectedCategoryCaption());
    else if (row < 0)
        dialog->CopyFromRow(cds, CopySource());
    else
        dialog->ChangeRow(cds, row);
    dialog->exec();
}

bool TCatalogueList::MayDelete(int row)
{
    // Asked before the question; the delete asks it again when it writes.
    const QString refusal = DeleteRefusal(rules_.kind, CodeAt(row));
    // An empty refusal allows the delete; any other text is shown and stops it.
    if (!refusal.isEmpty())
        ShowInfo(refusal);
    return refusal.isEmpty();
}

void TCatalogueList::DeleteRecord(int row) { rules_.remove(CodeAt(row)); }

void TCatalogueList::btnStopClick()
{
    const int row = grid->currentRow();
    if (row < 0 || !rules_.setState)
        return;
    const QString code = CodeAt(row);
    // The state flips between stopped and active: 0 becomes 1, and any nonzero value becomes 0.
    rules_.setState(code, cds->value(row, QStringLiteral("state")).toInt() == 0 ? 1 : 0);
    // The list comes back from whatever produced it (a tree node, a keyword).
    btnRefreshClick();
    // After the reload the row index may have moved, so the record is found again by its code. If
    // it is gone, the row the reload left stays current.
    const int again = cds->locate(rules_.codeField, code);
    if (again >= 0)
        grid->setCurrentRow(again);
    // The caption follows whichever row is current after the reload.
    showStopCaption(grid->currentRow());
}

void TCatalogueList::showStopCaption(int row)
{
    // When no row is current, the button reads "停用".
    const bool stopped = row >= 0 && cds->value(row, QStringLiteral("state")).toInt() != 0;
    btnStop->setText(stopped ? QStringLiteral("启用") : QStringLiteral("停用"));
}

void TCatalogueList::btnImportClick() { rules_.openImport(); }

void TCatalogueList::btnExportClick() { ExportGridToXls(grid); }
