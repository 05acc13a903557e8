/*
 * Builds a list form around a read-only grid over cds: a tool bar of refresh, append, modify and
 * delete buttons, with an optional category tree on the left, detail grid below, record history
 * and change watch. Each button runs a virtual hook the subclass supplies (LoadRows or LoadSource,
 * RunEditor, MayDelete, DeleteRecord, LoadDetailRows) inside Guard, so a throw is shown rather
 * than propagated. The Use* and Set* methods insert widgets into the layouts made in the
 * constructor and set the pointers later steps test (tv, cdsDetail, watch_), so they must run
 * before FormShow to affect the first load. FormShow builds the tree before the first refresh so
 * that SelectedCategory already has a choice.
 */
#include "kit/ListForm.h"

#include "kit/RecordHistory.h"

#include "kit/CodeTree.h"
#include "kit/FormKit.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Messages.h"
#include "services/CodeScheme.h"

#include <QAction>
#include <QTableView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Stretch factors of the list column, so the list and the detail grid split its height roughly
// 3:2; a 500-pixel column gives about 300 to the list and 200 to the detail.
constexpr int kListShare = 3;     // of the height, with a detail grid below
constexpr int kDetailShare = 2;

} // namespace

TListForm::TListForm(QWidget* owner, const QString& objectName, const QString& caption, const QString& noRowText)
    : TfrmInBase(owner), noRowChange_(noRowText), noRowDelete_(noRowText)
{
    setObjectName(objectName);
    setWindowTitle(caption);

    ToolBar1 = MakeToolBar(this);
    btnRefresh = MakeToolButton(ToolBar1, QStringLiteral("btnRefresh"), QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    btnAppend = MakeToolButton(ToolBar1, QStringLiteral("btnAppend"), QStringLiteral("添加"), QStyle::SP_FileIcon);
    btnMdy = MakeToolButton(ToolBar1, QStringLiteral("btnMdy"), QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    btnDel = MakeToolButton(ToolBar1, QStringLiteral("btnDel"), QStringLiteral("删除"), QStyle::SP_TrashIcon);

    cds = new ClientDataSet(this);
    cds->setObjectName(QStringLiteral("cds"));
    grid = new DBGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(cds);
    // Rows are never edited in the grid itself; every change goes through RunEditor or
    // DeleteRecord.
    grid->setReadOnly(true);
    grid->setRowSelect(true);

    // Nesting: the outer layout holds the tool bar, then body_; body_ holds an optional tree
    // group, then listColumn_; listColumn_ holds the grid, then an optional detail grid. The setup
    // methods insert into these by index.
    listColumn_ = new QVBoxLayout;
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    // Stretch 1 lets the grid take all spare height until UseDetailGrid or SetListGroup change the
    // factor.
    listColumn_->addWidget(grid, 1);
    body_ = new QHBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    body_->addLayout(listColumn_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addLayout(body_, 1);

    connect(btnRefresh, &QToolButton::clicked, this, &TListForm::btnRefreshClick);
    connect(btnAppend, &QToolButton::clicked, this, &TListForm::btnAppendClick);
    connect(btnMdy, &QToolButton::clicked, this, &TListForm::btnMdyClick);
    connect(btnDel, &QToolButton::clicked, this, &TListForm::btnDelClick);
    // A double click behaves exactly like the modify button, including the no-row text.
    connect(grid, &DBGrid::rowDoubleClicked, this, &TListForm::btnMdyClick);
    // Every row move, also to -1, drives the detail grid and then the CurrentRowChanged hook.
    connect(grid, &DBGrid::currentRowChanged, this, &TListForm::rowChanged);
}

// The grids announce their last row change while QWidget tears the children down.
TListForm::~TListForm()
{
    // This runs before the QWidget base deletes the children, so their last currentRowChanged or
    // currentItemChanged cannot reach rowChanged, CategorySelected or the subclass hooks of a form
    // already destroyed down to TListForm.
    disconnect(grid, nullptr, this, nullptr);
    if (tv)
        disconnect(tv, nullptr, this, nullptr);
}

void TListForm::FormShow()
{
    if (tv)
        LoadCategoryTree();
    // The tree is loaded first, with its signals blocked, so this refresh is the only one and
    // already sees the first category.
    btnRefreshClick();
}

void TListForm::btnRefreshClick()
{
    if (watch_)
        watch_->Refreshed();
    // LoadRows or LoadSource is evaluated before cds is touched, so when it throws Guard shows the
    // failure and cds keeps the rows it had.
    Guard([this] { loadList(); });
}

void TListForm::btnAppendClick() { EditRow(-1); }

void TListForm::btnMdyClick()
{
    const int row = grid->currentRow();
    if (row < 0) {
        if (!noRowChange_.isEmpty())
            ShowInfo(noRowChange_);
        return;
    }
    EditRow(row);
}

void TListForm::btnDelClick()
{
    const int row = grid->currentRow();
    if (row < 0) {
        if (!noRowDelete_.isEmpty())
            ShowInfo(noRowDelete_);
        return;
    }
    // The OwnChange scope spans the check, the question and the delete.
    const ChangeWatch::OwnChange own(watch_);
    bool mayDelete = false;
    // A throw from MayDelete counts as a refusal, just like a false result.
    if (!Guard([&] { mayDelete = MayDelete(row); }) || !mayDelete)
        return;
    if (!Confirm(deleteQuestion_))
        return;
    // DeleteRecord runs before the grid row is removed, so when it throws the row stays and the
    // failure is shown as deleteFailure_ says.
    Guard([&] {
        DeleteRecord(row);
        cds->deleteRow(row);
    }, deleteFailure_);
}

void TListForm::EditRow(int row)
{
    // The key is read before the editor runs because a reload can shift row indexes; for an add
    // (-1) or with no key field it stays invalid and no row is looked up afterwards.
    const QVariant key = row >= 0 && !keyField_.isEmpty() ? cds->value(row, keyField_) : QVariant();
    // In non-reload mode an append is detected by count: 10 rows before and 11 after moves the
    // current row to index 10.
    const int rowsBefore = cds->rowCount();
    const ChangeWatch::OwnChange own(watch_);
    // A failed editor is shown and the reload or row step below still runs.
    Guard([&] { RunEditor(row); });
    if (reloadAfterEditor_) {
        btnRefreshClick();
        if (key.isValid()) {
            // locate gives -1 when the key is gone, e.g. the editor deleted the record; the grid
            // then stays where the reload left it.
            const int again = cds->locate(keyField_, key);
            if (again >= 0)
                grid->setCurrentRow(again);
        }
    } else if (cds->rowCount() > rowsBefore) {
        grid->setCurrentRow(cds->rowCount() - 1);
    }
}

void TListForm::SetNoRowTexts(const QString& change, const QString& remove)
{
    noRowChange_ = change;
    noRowDelete_ = remove;
}

void TListForm::loadList()
{
    // A source, when the subclass gives one, wins over LoadRows; the default nullptr falls back to
    // LoadRows.
    if (std::shared_ptr<RowSource> source = LoadSource())
        cds->loadWindowed(std::move(source));
    else
        cds->load(LoadRows());
}

void TListForm::SetReloadAfterEditor(bool reload, const QString& keyField)
{
    reloadAfterEditor_ = reload;
    keyField_ = keyField;
}

void TListForm::UseRecordHistory(const QString& kind, const QString& keyField, const QString& labelField)
{
    historyKind_ = kind;
    historyKeyField_ = keyField;
    historyLabelField_ = labelField;
    btnHistory = MakeToolButton(ToolBar1, QStringLiteral("btnHistory"), QStringLiteral("变更记录"),
                                QStyle::SP_FileDialogDetailedView, nullptr);
    connect(btnHistory, &QToolButton::clicked, this, &TListForm::btnHistoryClick);
    // The menu calls the lambda when it is used, so it always takes the row current at that time.
    AddRecordHistoryMenu(grid->view(), [this] { return historyTarget(); });
}

HistoryTarget TListForm::historyTarget() const
{
    const int row = grid->currentRow();
    // Without a current row or with a closed dataset only the kind is passed, with empty key and
    // label.
    if (row < 0 || !cds->isOpen())
        return {historyKind_, {}, {}};
    const QString key = cds->value(row, historyKeyField_).toString();
    QString label = key;
    if (!historyLabelField_.isEmpty())
        label += QLatin1Char(' ') + cds->value(row, historyLabelField_).toString();
    return {historyKind_, key, label};
}

void TListForm::btnHistoryClick()
{
    const HistoryTarget target = historyTarget();
    OpenRecordHistory(target.kind, target.key, target.label);
}

QToolButton* TListForm::AddToolButton(const QString& name, const QString& caption, QStyle::StandardPixmap icon,
                                      const std::function<void()>& handler, QToolButton* before)
{
    QAction* next = nullptr;
    // With before null or not on the bar, next stays null and the button is added at the end.
    for (QAction* a : ToolBar1->actions())
        if (before && ToolBar1->widgetForAction(a) == before)
            next = a;
    QToolButton* button = MakeToolButton(ToolBar1, name, caption, icon, next);
    // The handler is copied into the lambda and runs in the same OwnChange and Guard scope as the
    // built-in buttons.
    connect(button, &QToolButton::clicked, this, [this, handler] {
        const ChangeWatch::OwnChange own(watch_);
        Guard(handler);
    });
    return button;
}

void TListForm::AddToolSeparator() { ToolBar1->addSeparator(); }

void TListForm::SetListGroup(const QString& title)
{
    auto* group = new QGroupBox(title, this);
    group->setObjectName(QStringLiteral("grpList"));
    // The grid moves into the group, and the group takes slot 0 of the column, above any detail
    // grid; it gets the 3 share when a detail grid already exists. UseDetailGrid checks
    // listGroup_, so either call order gives 3:2.
    listColumn_->removeWidget(grid);
    listGroup_ = new QVBoxLayout(group);
    listGroup_->setContentsMargins(2, 2, 2, 2);
    listGroup_->addWidget(grid);
    listColumn_->insertWidget(0, group, cdsDetail ? kListShare : 1);
}

void TListForm::AddAboveList(QLayout* line)
{
    QVBoxLayout* column = listGroup_ ? listGroup_ : listColumn_;
    // Inserting at the grid's index puts each line directly above the grid, so lines added one
    // after another stack top to bottom in call order.
    column->insertLayout(column->indexOf(grid), line);
}

void TListForm::rowChanged(int row)
{
    // A detail that does not follow the row is closed on every move, so it never shows lines of
    // another row.
    if (cdsDetail) {
        if (detailFollowsRow_)
            ShowDetail();
        else
            CloseDetail();
    }
    CurrentRowChanged(row);
}

// ---- category tree

void TListForm::UseCategoryTree(const QString& groupTitle, const QString& codeno, const QString& rootCaption,
                                std::function<ResultSet()> rows, const QString& codeColumn, const QString& nameColumn)
{
    // Kept so LoadCategoryTree can rebuild the tree later, e.g. from ReloadKeepingPlace.
    codeno_ = codeno;
    rootCaption_ = rootCaption;
    treeRows_ = std::move(rows);
    codeColumn_ = codeColumn;
    nameColumn_ = nameColumn;

    auto* group = new QGroupBox(groupTitle, this);
    tv = new QTreeWidget(group);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(2, 2, 2, 2);
    groupLayout->addWidget(tv);
    group->setFixedWidth(200);
    // Index 0 of body_ puts the fixed-width tree to the left of the list column.
    body_->insertWidget(0, group);
    // Each node change runs CategorySelected, by default a refresh.
    connect(tv, &QTreeWidget::currentItemChanged, this, [this] { CategorySelected(); });
}

void TListForm::LoadCategoryTree()
{
    if (!tv)
        return;
    // Blocks currentItemChanged while the tree is rebuilt and its first node chosen, so building
    // it triggers no refresh.
    const QSignalBlocker quiet(tv);
    CodeSteps steps{};
    LoadCodeSteps(codeno_, steps);
    LoadCodeTree(tv, rootCaption_, treeRows_, codeColumn_, nameColumn_, steps);
    // Lists start on the first category rather than on everything.
    QTreeWidgetItem* root = tv->topLevelItemCount() > 0 ? tv->topLevelItem(0) : nullptr;
    // A root without children is left unselected.
    if (root && root->childCount() > 0)
        tv->setCurrentItem(root->child(0));
}

QString TListForm::SelectedCategory() const
{
    const QTreeWidgetItem* node = tv ? tv->currentItem() : nullptr;
    // Empty without a tree or without a current node.
    return node ? node->data(0, kCodeRole).toString() : QString();
}

QString TListForm::SelectedCategoryCaption() const
{
    const QTreeWidgetItem* node = tv ? tv->currentItem() : nullptr;
    return node ? node->text(0) : QString();
}

bool TListForm::SelectedCategoryHasChildren() const
{
    const QTreeWidgetItem* node = tv ? tv->currentItem() : nullptr;
    return node && node->childCount() > 0;
}

// ---- detail grid

void TListForm::UseDetailGrid(const QString& caption, std::vector<GridColumn> columns, bool followsRow,
                              const QString& groupTitle)
{
    detailFollowsRow_ = followsRow;
    lblDetail = MakeLabel(caption, this, QStringLiteral("lblDetail"));
    cdsDetail = new ClientDataSet(this);
    cdsDetail->setObjectName(QStringLiteral("cdsDetail"));
    gridDetail = new DBGrid(this);
    gridDetail->setObjectName(QStringLiteral("gridDetail"));
    gridDetail->setDataSet(cdsDetail);
    gridDetail->setReadOnly(true);
    gridDetail->setRowSelect(true);
    gridDetail->setColumns(std::move(columns));
    detailBar_ = new QHBoxLayout;
    detailBar_->setContentsMargins(4, 2, 4, 2);
    detailBar_->addWidget(lblDetail);
    detailBar_->addStretch(1);
    // A 4-pixel gap between the list and the detail area.
    listColumn_->addSpacing(4);
    // The list keeps the larger part of the height: it is what the clerk scrolls through.
    listColumn_->setStretchFactor(listGroup_ ? listGroup_->parentWidget() : static_cast<QWidget*>(grid), kListShare);
    // Without a group title the caption bar and the grid go straight into the list column.
    if (groupTitle.isEmpty()) {
        listColumn_->addLayout(detailBar_);
        listColumn_->addWidget(gridDetail, kDetailShare);
        return;
    }
    auto* group = new QGroupBox(groupTitle, this);
    group->setObjectName(QStringLiteral("grpDetail"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(2, 2, 2, 2);
    groupLayout->setSpacing(2);
    groupLayout->addLayout(detailBar_);
    groupLayout->addWidget(gridDetail, 1);
    listColumn_->addWidget(group, kDetailShare);
}

QPushButton* TListForm::AddDetailButton(const QString& name, const QString& caption,
                                        const std::function<void()>& handler)
{
    QPushButton* button = MakeButton(name, caption, this);
    // In front of the stretch that closes the line.
    detailBar_->insertWidget(detailBar_->count() - 1, button);
    connect(button, &QPushButton::clicked, this, [this, handler] {
        const ChangeWatch::OwnChange own(watch_);
        Guard(handler);
    });
    return button;
}

void TListForm::ShowDetail()
{
    if (!cdsDetail)
        return;
    const int row = grid->currentRow();
    if (row < 0) {
        CloseDetail();
        return;
    }
    // When loading throws the detail is closed rather than left showing the previous row's lines.
    if (!Guard([&] { cdsDetail->load(LoadDetailRows(row)); }))
        CloseDetail();
}

void TListForm::CloseDetail()
{
    if (cdsDetail)
        cdsDetail->close();
}

void TListForm::CopyAdd()
{
    const int row = grid->currentRow();
    if (row < 0)
        return;
    // Set only while EditRow runs, so RunEditor(-1) sees the source row through CopySource and a
    // later plain add sees -1.
    copySource_ = row;
    EditRow(-1);
    copySource_ = -1;
}

bool TListForm::LeafCategoryChosen(const QString& noCategoryText) const
{
    // Empty with no tree, no current node, or a node without a code.
    if (SelectedCategory().isEmpty()) {
        ShowInfo(noCategoryText);
        return false;
    }
    if (SelectedCategoryHasChildren()) {
        ShowInfo(QStringLiteral("请选择子类别"));
        return false;
    }
    return true;
}

// ---- open view

void TListForm::WatchChanges(RecordKinds kinds, const QString& keyField)
{
    watchKey_ = keyField;
    // watch_ is a child of the form; each change it reports reloads in place.
    watch_ = new ChangeWatch(this, kinds, [this] { ReloadKeepingPlace(); });
}

// Falls back to the key of SetReloadAfterEditor when WatchChanges was given no key field.
QString TListForm::placeKey() const { return watchKey_.isEmpty() ? keyField_ : watchKey_; }

void TListForm::ReloadKeepingPlace()
{
    if (watch_)
        watch_->Refreshed();
    // A list the clerk has not asked for yet (or has emptied) stays as it is.
    if (!cds->isOpen())
        return;
    const bool detailOpen = cdsDetail && cdsDetail->isOpen();
    // The detail row index is taken before the reload, which may close or replace the detail
    // lines.
    const int detailRow = detailOpen ? gridDetail->currentRow() : -1;
    if (tv) {
        const QString category = SelectedCategory();
        // Expanded nodes are remembered before LoadCategoryTree rebuilds the tree, then restored
        // with signals blocked so that reselecting the category runs no extra refresh.
        const QStringList open = ExpandedCodes(tv);
        LoadCategoryTree();
        const QSignalBlocker quiet(tv);
        ExpandCodes(tv, open);
        if (QTreeWidgetItem* node = category.isEmpty() ? tv->topLevelItem(0)
                                                       : TreeNodeAt(tv, FindTreeNodeByCode(tv, category)))
            tv->setCurrentItem(node);
    }
    const KeptPlace kept =
        ReloadGridInPlace(grid, placeKey(), [this] { return Guard([this] { loadList(); }); });
    if (detailOpen && kept.sameRow) {
        ReopenDetail();
        // The line the clerk was on, as near as the lines now allow.
        if (detailRow >= 0 && cdsDetail->isOpen() && cdsDetail->rowCount() > 0)
            gridDetail->setCurrentRow(std::min(detailRow, cdsDetail->rowCount() - 1));
    }
}
