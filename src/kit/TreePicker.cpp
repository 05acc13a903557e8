#include "kit/TreePicker.h"

#include "kit/CodeTree.h"
#include "kit/FormKit.h"
#include "kit/LookupField.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TTreePicker::TTreePicker(TreePickerKind kind, QWidget* owner) : TfrmModalBase(owner), kind_(std::move(kind))
{
    setWindowTitle(kind_.caption);
    resize(320, 440);

    auto* group = new QGroupBox(kind_.groupCaption, this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    tv = new QTreeWidget(group);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    // A double click chooses; letting it also fold the node would undo the step into a branch.
    tv->setExpandsOnDoubleClick(false);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(tv);

    const PickerButtons buttons = MakePickerButtons(this);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons.row);

    connect(btnOk, &QPushButton::clicked, this, &TTreePicker::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tv, &QTreeWidget::itemDoubleClicked, this, [this] { btnOkClick(); });

    LoadCodeSteps(kind_.codeKind, steps_);
}

void TTreePicker::FormShow()
{
    rebuild(currentNo_);
    tv->setFocus();
}

void TTreePicker::rebuild(const QString& code)
{
    LoadCodeTree(tv, kind_.rootCaption, kind_.listInUse, kind_.codeColumn, kind_.nameColumn, steps_);
    QTreeWidgetItem* current = code.isEmpty() ? nullptr : TreeNodeAt(tv, FindTreeNodeByCode(tv, code));
    if (current) {
        for (QTreeWidgetItem* up = current->parent(); up; up = up->parent())
            up->setExpanded(true);
        tv->setCurrentItem(current);
        tv->scrollToItem(current);
    } else if (QTreeWidgetItem* root = tv->topLevelItem(0); root && root->childCount() > 0) {
        tv->setCurrentItem(root->child(0));
    }
}

void TTreePicker::WatchChanges(RecordKinds kinds)
{
    new ChangeWatch(this, kinds, [this] {
        const QTreeWidgetItem* node = tv->currentItem();
        const QStringList open = ExpandedCodes(tv);
        rebuild(node ? node->data(0, kCodeRole).toString() : QString());
        ExpandCodes(tv, open);
    });
}

void TTreePicker::btnOkClick()
{
    QTreeWidgetItem* node = tv->currentItem();
    if (!node)
        return;
    if (node->childCount() > 0) {
        node->setExpanded(true);
        tv->setCurrentItem(node->child(0));
        return;
    }
    selectedNo_ = node->data(0, kCodeRole).toString();
    selectedName_ = node->data(0, kNameRole).toString();
    accept();
}

QString TTreePicker::SelectedText() const
{
    return selectedNo_.isEmpty() ? QString() : CodeCaption(selectedNo_, selectedName_);
}

void TTreePicker::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != btnCancel) {
        btnOkClick();
        return;
    }
    TfrmModalBase::keyPressEvent(event);
}

std::optional<QVariantMap> PickCategory(TTreePicker& picker, QWidget* owner, const QString& codeField,
                                        const QString& nameField)
{
    if (const auto* field = qobject_cast<const LookupField*>(owner))
        picker.SetCurrentNo(field->code());
    if (picker.exec() != QDialog::Accepted || picker.SelectedNo().isEmpty())
        return std::nullopt;
    return QVariantMap{{codeField, picker.SelectedNo()}, {nameField, picker.SelectedName()}};
}
