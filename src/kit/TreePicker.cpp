#include "kit/TreePicker.h"

#include "kit/CodeTree.h"
#include "kit/LookupField.h"

#include <QTreeWidget>

TTreePicker::TTreePicker(TreePickerKind kind, QWidget* owner)
    : TNodePicker(owner, kind.caption, kind.groupCaption, QSize(320, 440)), kind_(std::move(kind))
{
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
    selectedNo_ = NodeCode(node);
    selectedName_ = NodeName(node);
    accept();
}

QString TTreePicker::SelectedText() const
{
    return selectedNo_.isEmpty() ? QString() : CodeCaption(selectedNo_, selectedName_);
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
