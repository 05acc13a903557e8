/*
 * In-place editing of dictionary items, one item type at a time. The tree lists kItemTypes with
 * each node carrying its type code, and changing the node reloads the grid. RowEditState tracks
 * which grid row is being edited or inserted and its values before the edit. PostRow checks a row
 * with ItemProblem, writes it with AddItem or UpdateItem, and only then updates the grid row and
 * marks it posted. Refresh and closing first post or cancel a pending edit, and history and delete
 * act on the stored code, so typed changes are never dropped or misused silently.
 */
#include "masterdata/Item.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "kit/RecordHistory.h"
#include "kit/RowEditState.h"
#include "masterdata/SelItem.h"
#include "platform/AppError.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Messages.h"
#include "services/Items.h"
#include "services/CatalogueRules.h"
#include "store/ChangeHistory.h"

#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmItem::TfrmItem(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmItem"));
    setWindowTitle(QStringLiteral("代码设置"));
    resize(640, 460);
    buildLayout();

    editState_ = new RowEditState(DBGridEh1);
    // Posts asked for by the edit state go through PostRow, so they get the same checks and writes
    // as 保存.
    editState_->setPostHandler([this] { return PostRow(); });
    // The buttons follow every change of the edit state.
    connect(editState_, &RowEditState::stateChanged, this, &TfrmItem::updateButtons);

    connect(btnRefresh, &QToolButton::clicked, this, &TfrmItem::btnRefreshClick);
    connect(btnAppend, &QToolButton::clicked, this, &TfrmItem::btnAppendClick);
    connect(btnMdy, &QToolButton::clicked, this, &TfrmItem::btnMdyClick);
    connect(btnDel, &QToolButton::clicked, this, &TfrmItem::btnDelClick);
    connect(btnSave, &QToolButton::clicked, this, &TfrmItem::btnSaveClick);
    connect(btnCancel, &QToolButton::clicked, this, &TfrmItem::btnCancelClick);
    connect(btnHistory, &QToolButton::clicked, this, &TfrmItem::btnHistoryClick);
    // The grid's context menu and the 变更记录 button use the same target.
    AddRecordHistoryMenu(DBGridEh1->view(), [this] { return historyTarget(); });
    connect(btnClose, &QToolButton::clicked, this, &TfrmItem::reject);
    connect(tv, &QTreeWidget::currentItemChanged, this, &TfrmItem::tvChange);

    for (const auto& [caption, type] : kItemTypes) {
        auto* node = new QTreeWidgetItem(tv, {QString::fromUtf8(caption)});
        // The type code is kept in UserRole; SelectedType reads it from there.
        node->setData(0, Qt::UserRole, QString::fromLatin1(type));
    }
    // The connection is already made, so selecting the first node here loads its items.
    tv->setCurrentItem(tv->topLevelItem(0));
    updateButtons();
}

// The grid announces its last row change while QWidget tears the children down.
TfrmItem::~TfrmItem()
{
    // Cutting these links before the children are destroyed keeps that last signal from reaching
    // the edit state or updateButtons while they are being torn down.
    disconnect(DBGridEh1, nullptr, editState_, nullptr);
    disconnect(editState_, nullptr, this, nullptr);
}

void TfrmItem::buildLayout()
{
    auto* bar = MakeToolBar(this);
    btnRefresh = MakeToolButton(bar, QStringLiteral("btnRefresh"), QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    btnAppend = MakeToolButton(bar, QStringLiteral("btnAppend"), QStringLiteral("添加"), QStyle::SP_FileIcon);
    btnMdy = MakeToolButton(bar, QStringLiteral("btnMdy"), QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    btnDel = MakeToolButton(bar, QStringLiteral("btnDel"), QStringLiteral("删除"), QStyle::SP_TrashIcon);
    btnSave = MakeToolButton(bar, QStringLiteral("btnSave"), QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    btnCancel = MakeToolButton(bar, QStringLiteral("btnCancel"), QStringLiteral("取消"), QStyle::SP_DialogCancelButton);
    bar->addSeparator();
    btnHistory = MakeToolButton(bar, QStringLiteral("btnHistory"), QStringLiteral("变更记录"), QStyle::SP_FileDialogContentsView);
    btnClose = MakeToolButton(bar, QStringLiteral("btnClose"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    tv = new QTreeWidget(this);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    tv->setRootIsDecorated(false);

    ClientDataSet1 = new ClientDataSet(this);
    ClientDataSet1->setObjectName(QStringLiteral("ClientDataSet1"));
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(ClientDataSet1);
    DBGridEh1->setColumns({{.field = QStringLiteral("itemno"), .title = QStringLiteral("编码"), .width = 120},
                           {.field = QStringLiteral("itemname"), .title = QStringLiteral("名称"), .width = 240}});
    // Unlike the import grid, this grid is editable.
    DBGridEh1->setReadOnly(false);
    // Rows keep their places while one is edited: the row under edit is found by its position.
    DBGridEh1->setSortable(false);
    // The editor is always open on the current cell.
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::AllEditTriggers);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(tv);
    splitter->addWidget(DBGridEh1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({160, 480});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(MakeTitlePanel(QStringLiteral("代码设置"), this));
    layout->addWidget(splitter, 1);
}

QString TfrmItem::SelectedType() const
{
    const QTreeWidgetItem* node = tv->currentItem();
    // With no node selected the type is empty.
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

void TfrmItem::tvChange() { btnRefreshClick(); }

void TfrmItem::btnRefreshClick()
{
    // Typed changes are posted first rather than dropped by the reload.
    if (editState_->isEditing() && !PostRow())
        return;
    const QString type = SelectedType();
    Guard([&] { ClientDataSet1->load(GetItemList(type)); });
    // The edit state is reset because the rows it pointed to have been replaced.
    editState_->reset();
}

void TfrmItem::btnAppendClick()
{
    // Nothing is added before a type is loaded, or when append returns a negative row.
    if (!ClientDataSet1->isOpen() || editState_->append() < 0)
        return;
    editState_->openEditor();
}

void TfrmItem::btnMdyClick()
{
    // Without a current row there is nothing to modify.
    if (DBGridEh1->currentRow() < 0)
        return;
    editState_->edit();
    editState_->openEditor();
}

void TfrmItem::btnSaveClick() { PostRow(); }

void TfrmItem::btnCancelClick() { editState_->cancel(); }

void TfrmItem::btnDelClick()
{
    // Committing the editor first puts any typed text into the data set before the state is read.
    editState_->commitEditor();
    // A row not yet posted has nothing stored to delete.
    if (editState_->state() == RowEditState::State::Insert) {
        editState_->cancel();
        return;
    }
    const int row = DBGridEh1->currentRow();
    if (row < 0 || ClientDataSet1->rowCount() == 0)
        return;
    if (!Confirm(QStringLiteral("确认要删除吗？")))
        return;
    // The stored code, not what was typed over it.
    const QString code = editState_->isEditing() ? editState_->oldValues().value(QStringLiteral("itemno")).toString()
                                                 : ClientDataSet1->value(row, QStringLiteral("itemno")).toString();
    const QString type = SelectedType();
    // The row is removed from the grid only after DeleteItem succeeds; if it throws, the row
    // stays. The reset comes first, so the edit state does not keep pointing at a removed row.
    Guard([&] {
        DeleteItem(type, code);
        editState_->reset();
        ClientDataSet1->deleteRow(row);
    });
}

void TfrmItem::btnHistoryClick()
{
    const HistoryTarget target = historyTarget();
    OpenRecordHistory(target.kind, target.key, target.label);
}

HistoryTarget TfrmItem::historyTarget() const
{
    const int row = DBGridEh1->currentRow();
    // A row not yet posted has no history; one under edit is found by its stored code.
    if (row < 0 || !ClientDataSet1->isOpen() || editState_->state() == RowEditState::State::Insert)
        return {History::Kind::Item, {}, {}};
    // Stored values are used only when the row under edit is the current row.
    const bool edited = editState_->isEditing() && editState_->row() == row;
    const QString code = edited ? editState_->oldValues().value(QStringLiteral("itemno")).toString()
                                : ClientDataSet1->value(row, QStringLiteral("itemno")).toString();
    const QString name = edited ? editState_->oldValues().value(QStringLiteral("itemname")).toString()
                                : ClientDataSet1->value(row, QStringLiteral("itemname")).toString();
    const QTreeWidgetItem* type = tv->currentItem();
    const QString typeCaption = type ? type->text(0) + QLatin1Char(' ') : QString();
    // For example, a type caption "单位", code "01" and name "个" give the label "单位 01 个". With no
    // stored row the key is empty.
    return {History::Kind::Item, code, typeCaption + code + QLatin1Char(' ') + name};
}

bool TfrmItem::PostRow()
{
    // Text still in the cell editor is committed first, or it would be missed by the check below.
    editState_->commitEditor();
    if (!editState_->isEditing())
        return true;
    const int row = editState_->row();
    TItem item;
    item.itemtype = SelectedType();
    // Code and name are trimmed, and these trimmed values are also what gets written back into the
    // grid.
    item.itemno = ClientDataSet1->value(row, QStringLiteral("itemno")).toString().trimmed();
    item.itemname = ClientDataSet1->value(row, QStringLiteral("itemname")).toString().trimmed();
    if (const EntryProblem problem = ItemProblem(item)) {
        ShowEntryError(problem.text);
        return false;
    }
    const bool inserting = editState_->state() == RowEditState::State::Insert;
    // itemno2 carries the code as stored, while itemno holds the possibly retyped one.
    if (!inserting)
        item.itemno2 = editState_->oldValues().value(QStringLiteral("itemno")).toString();
    const bool stored = Guard(
        [&] {
            if (inserting)
                AddItem(item);
            else
                UpdateItem(item);
        },
        Failure::EntryError);
    if (!stored)
        return false;
    // The grid is updated only after the write succeeds, so it never shows a row that was not
    // stored.
    ClientDataSet1->editRow(row, {{QStringLiteral("itemno"), item.itemno}, {QStringLiteral("itemname"), item.itemname}});
    editState_->posted();
    return true;
}

void TfrmItem::reject()
{
    editState_->commitEditor();
    // Committing first makes an edit still in the cell count as a change.
    if (editState_->isEditing()) {
        if (Confirm(QStringLiteral("数据已修改，是否保存？"))) {
            // A row that fails its checks keeps the dialog open: what was typed is not lost unasked.
            if (!PostRow())
                return;
        } else {
            editState_->cancel();
        }
    }
    // The data set is closed only once no edit is pending.
    ClientDataSet1->close();
    TfrmModalBase::reject();
}

void TfrmItem::updateButtons()
{
    // While a row is edited only 保存 and 取消 make sense; delete, refresh and history stay enabled.
    const bool browsing = !editState_->isEditing();
    btnAppend->setEnabled(browsing);
    btnMdy->setEnabled(browsing);
    btnSave->setEnabled(!browsing);
    btnCancel->setEnabled(!browsing);
}
