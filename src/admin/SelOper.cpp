/*
 * Lets the user pick one operator from a flat list and hands back that operator's code and name.
 * The constructor sets the caption, the list title and the size. FormCreate fills the list from
 * GetOperatorList, keyed by "operno" and labelled by "opername", then gives every top-level node
 * the same icon. OK keeps the selected node's code and name and accepts. OperatorLookup wraps the
 * dialog for a lookup field: it returns both values on accept and nullopt on cancel.
 */
#include "admin/SelOper.h"

#include "kit/FormEvents.h"
#include "services/Operators.h"

#include <QStyle>
#include <QTreeWidget>

namespace {

// One picture when the node is not selected, another when it is.
QIcon operatorIcon(const QStyle* style)
{
    // Qt shows the Normal pixmap for an unselected node and the Selected pixmap for a selected
    // one.
    QIcon icon;
    icon.addPixmap(style->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16), QIcon::Normal);
    icon.addPixmap(style->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16), QIcon::Selected);
    return icon;
}

} // namespace

TfrmSelOper::TfrmSelOper(QWidget* owner)
    : TNodePicker(owner, QStringLiteral("请选择操作员"), QStringLiteral("操作员列表"), QSize(300, 420))
{
    setObjectName(QStringLiteral("frmSelOper"));
    // Operators have no children, so the root expand markers are hidden.
    tv->setRootIsDecorated(false);
}

void TfrmSelOper::FormCreate()
{
    FillList([] { return GetOperatorList(); }, QStringLiteral("operno"), QStringLiteral("opername"));
    // The icon is built once and set on each top-level node after FillList has created them.
    const QIcon icon = operatorIcon(style());
    for (int i = 0; i < tv->topLevelItemCount(); ++i)
        tv->topLevelItem(i)->setIcon(0, icon);
}

void TfrmSelOper::btnOkClick()
{
    const QTreeWidgetItem* node = tv->currentItem();
    // A current item can exist without being selected, so a missing node and an unselected node
    // both leave the dialog open.
    if (!node || !node->isSelected())
        return;
    operno_ = NodeCode(node);
    opername_ = NodeName(node);
    accept();
}

LookupSource OperatorLookup()
{
    return {
        .codeField = QStringLiteral("operno"),
        .nameField = QStringLiteral("opername"),
        .pick = [](QWidget* owner, const QString&) -> std::optional<QVariantMap> {
            // The text argument is ignored; the picker always offers every operator.
            TfrmSelOper picker(owner);
            // FormCreate fills the list, so it has to run before exec.
            RunFormCreate(&picker);
            if (picker.exec() != QDialog::Accepted)
                return std::nullopt;
            return QVariantMap{{QStringLiteral("operno"), picker.operno()}, {QStringLiteral("opername"), picker.opername()}};
        },
    };
}
