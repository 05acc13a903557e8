#include "kit/TreeEditor.h"

#include "kit/CodeTree.h"
#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/AppError.h"
#include "platform/widgets/Messages.h"
#include "services/CatalogueRules.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TTreeEditor::TTreeEditor(TreeEditorKind kind, QWidget* owner) : TfrmInBase(owner), kind_(std::move(kind))
{
    setWindowTitle(kind_.caption);
    buildLayout();

    connect(btnAppend, &QToolButton::clicked, this, &TTreeEditor::btnAppendClick);
    connect(btnMdy, &QToolButton::clicked, this, &TTreeEditor::btnMdyClick);
    connect(btnDel, &QToolButton::clicked, this, &TTreeEditor::btnDelClick);
    connect(btnSave, &QToolButton::clicked, this, &TTreeEditor::btnSaveClick);
    connect(btnCancel, &QToolButton::clicked, this, &TTreeEditor::btnCancelClick);
    if (btnHistory) {
        connect(btnHistory, &QToolButton::clicked, this, &TTreeEditor::btnHistoryClick);
        AddRecordHistoryMenu(tv, [this] { return historyTarget(); });
    }
    connect(tv, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { tvChange(node); });

    // The scheme is read once: a change in codes takes effect in editors opened afterwards.
    LoadCodeSteps(kind_.codeKind, steps_);
    lblStep->setText(CodeStepLabel(steps_));
    setEditMode(TreeEditMode::Browsing);
}

void TTreeEditor::buildLayout()
{
    auto* bar = MakeToolBar(this);
    btnAppend = MakeToolButton(bar, QStringLiteral("btnAppend"), QStringLiteral("添加"), QStyle::SP_FileIcon);
    btnMdy = MakeToolButton(bar, QStringLiteral("btnMdy"), QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    btnDel = MakeToolButton(bar, QStringLiteral("btnDel"), QStringLiteral("删除"), QStyle::SP_TrashIcon);
    btnSave = MakeToolButton(bar, QStringLiteral("btnSave"), QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    btnCancel = MakeToolButton(bar, QStringLiteral("btnCancel"), QStringLiteral("取消"), QStyle::SP_DialogCancelButton);
    if (!kind_.historyKind.isEmpty()) {
        bar->addSeparator();
        btnHistory = MakeToolButton(bar, QStringLiteral("btnHistory"), QStringLiteral("变更记录"),
                                    QStyle::SP_FileDialogContentsView);
    }

    tv = new QTreeWidget(this);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    tv->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlEdit"));
    edtNo = MakeEdit(QStringLiteral("edtNo"), panel);
    edtName = MakeEdit(QStringLiteral("edtName"), panel);
    for (QLineEdit* edit : {edtNo, edtName})
        edit->setMinimumWidth(220);
    lblStep = MakeLabel(QString(), panel, QStringLiteral("lblStep"));
    chkFlag = new QCheckBox(QStringLiteral("停用"), panel);
    chkFlag->setObjectName(QStringLiteral("chkFlag"));
    auto* fields = new QGridLayout(panel);
    fields->setContentsMargins(24, 24, 24, 24);
    fields->setVerticalSpacing(12);
    fields->addWidget(MakeLabel(kind_.codeLabel, panel), 0, 0);
    fields->addWidget(edtNo, 0, 1);
    fields->addWidget(MakeLabel(kind_.nameLabel, panel), 1, 0);
    fields->addWidget(edtName, 1, 1);
    fields->addWidget(MakeLabel(QStringLiteral("编码规则"), panel), 2, 0);
    fields->addWidget(lblStep, 2, 1);
    fields->addWidget(chkFlag, 3, 1);
    fields->setColumnStretch(2, 1);
    fields->setRowStretch(4, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(tv);
    splitter->addWidget(panel);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 520});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(MakeTitlePanel(kind_.caption, this));
    layout->addWidget(splitter, 1);
}

void TTreeEditor::FormShow() { rebuildAndSelect(QString(), false); }

void TTreeEditor::WatchChanges(RecordKinds kinds)
{
    watch_ = new ChangeWatch(this, kinds, [this] {
        const QStringList open = ExpandedCodes(tv);
        rebuildAndSelect(selectedCode(), false);
        const QSignalBlocker quiet(tv);
        ExpandCodes(tv, open);
    });
    watch_->SetHold([this] { return editMode_ != TreeEditMode::Browsing; });
}

void TTreeEditor::setEditMode(TreeEditMode mode)
{
    editMode_ = mode;
    const bool browsing = mode == TreeEditMode::Browsing;
    btnAppend->setEnabled(browsing);
    btnMdy->setEnabled(browsing);
    btnSave->setEnabled(!browsing);
    btnCancel->setEnabled(!browsing);
    edtNo->setEnabled(mode == TreeEditMode::Adding);
    edtName->setEnabled(!browsing);
    chkFlag->setEnabled(!browsing);
}

QString TTreeEditor::selectedCode() const
{
    const QTreeWidgetItem* node = tv->currentItem();
    return node ? node->data(0, kCodeRole).toString() : QString();
}

HistoryTarget TTreeEditor::historyTarget() const
{
    const QTreeWidgetItem* node = tv->currentItem();
    const QString code = selectedCode();
    // The label the services write with each line: code and name.
    const QString label = code.isEmpty() ? QString() : code + QLatin1Char(' ') + node->data(0, kNameRole).toString();
    return {kind_.historyKind, code, label};
}

void TTreeEditor::btnHistoryClick()
{
    const HistoryTarget target = historyTarget();
    OpenRecordHistory(target.kind, target.key, target.label);
}

void TTreeEditor::tvChange(QTreeWidgetItem* node)
{
    setEditMode(TreeEditMode::Browsing);
    const QString code = node ? node->data(0, kCodeRole).toString() : QString();
    edtNo->setText(code);
    edtName->setText(node ? node->data(0, kNameRole).toString() : QString());
    chkFlag->setChecked(false);
    if (code.isEmpty())
        return;   // the root is no row
    Guard([&] { chkFlag->setChecked(kind_.stopFlag(code) == 1); });
}

void TTreeEditor::rebuildAndSelect(const QString& code, bool expand)
{
    if (watch_)
        watch_->Refreshed();
    {
        // The rebuild passes through several current nodes; only the final one is shown.
        const QSignalBlocker quiet(tv);
        LoadCodeTree(tv, kind_.rootCaption, kind_.listAll, kind_.codeColumn, kind_.nameColumn, steps_);
        if (!code.isEmpty()) {
            if (QTreeWidgetItem* node = TreeNodeAt(tv, FindTreeNodeByCode(tv, code))) {
                tv->setCurrentItem(node);
                if (expand)
                    node->setExpanded(true);
            }
        }
    }
    tvChange(tv->currentItem());
}

void TTreeEditor::btnAppendClick()
{
    setEditMode(TreeEditMode::Adding);
    edtName->clear();
    // The selected node's code stays, so only the new segment is typed.
    edtNo->setFocus();
    edtNo->end(false);
}

void TTreeEditor::btnMdyClick()
{
    if (selectedCode().isEmpty()) {
        ShowInfo(QStringLiteral("根目录不允许修改"));
        return;
    }
    setEditMode(TreeEditMode::Modifying);
    edtName->setFocus();
    edtName->end(false);
}

void TTreeEditor::btnCancelClick() { tvChange(tv->currentItem()); }

void TTreeEditor::btnSaveClick()
{
    // The write shows its own failures (Guard); this catches what fails around it.
    try {
        save();
    } catch (const std::exception& e) {
        ShowInfo(QStringLiteral("保存失败(") + ErrorText(e) + QStringLiteral(")"));
    }
}

void TTreeEditor::save()
{
    if (editMode_ == TreeEditMode::Browsing)
        return;
    const QString code = edtNo->text().trimmed();
    const QString name = edtName->text().trimmed();
    if (const EntryProblem problem = CategoryProblem(code, name)) {
        ShowInfo(problem.text);
        return;
    }
    CategoryEntry entry;
    entry.code = code;
    entry.name = name;
    entry.pno = ParentCode(code, steps_);
    entry.xlevel = CodeLevel(code, steps_);
    entry.tstate = chkFlag->isChecked() ? 1 : 0;
    const bool stored = Guard([&] {
        if (editMode_ == TreeEditMode::Adding)
            kind_.add(entry);
        else
            kind_.update(entry);
    });
    if (stored)
        rebuildAndSelect(code, false);
}

void TTreeEditor::btnDelClick()
{
    // The selected node, not the code box: while adding, the box holds a code that is not stored.
    QTreeWidgetItem* node = tv->currentItem();
    const QString code = selectedCode();
    if (code.isEmpty()) {
        ShowInfo(QStringLiteral("根目录不允许删除"));
        return;
    }
    if (node->childCount() > 0) {
        ShowInfo(QStringLiteral("包含下级编码，不允许删除"));
        return;
    }
    // A refusal comes before the question; a lookup that fails is shown and the delete, which
    // asks again, goes on.
    QString refusal;
    if (kind_.deleteRefusal)
        Guard([&] { refusal = kind_.deleteRefusal(code); });
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return;
    }
    if (!Confirm(QStringLiteral("确认要删除类别吗？")))
        return;
    const QString parent = ParentCode(code, steps_);
    // A failed delete is a notice titled "提示" in this form, not Guard's error box.
    try {
        kind_.remove(code);
    } catch (const Refusal& refusal) {
        ShowInfo(refusal.text());
        return;
    } catch (const std::exception& e) {
        ShowInfo(QStringLiteral("删除失败(") + ErrorText(e) + QStringLiteral(")"));
        return;
    }
    rebuildAndSelect(parent, true);
}

void TTreeEditor::keyPressEvent(QKeyEvent* event)
{
    if (!EnterMovesOn(event))
        TfrmInBase::keyPressEvent(event);
}
