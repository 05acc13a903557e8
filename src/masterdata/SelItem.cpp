/*
 * Flat list of dictionary items of one ItemType. FormShow fills the list from
 * GetItemList(ItemType) by itemno and itemname, so the caller must set ItemType first. btnOkClick
 * stores the code and name of the current node.
 */
#include "masterdata/SelItem.h"

#include "services/Items.h"

#include <QTreeWidget>

TfrmSelItem::TfrmSelItem(QWidget* owner)
    : TNodePicker(owner, QStringLiteral("请选择项目"), QStringLiteral("项目列表"), QSize(300, 400))
{
    setObjectName(QStringLiteral("frmSelItem"));
    // The items form a single flat level, so no expand decorations are drawn at the root.
    tv->setRootIsDecorated(false);
}

void TfrmSelItem::FormShow()
{
    FillList([this] { return GetItemList(ItemType); }, QStringLiteral("itemno"), QStringLiteral("itemname"));
    // Focus goes to the list, so the arrow keys and Enter work at once.
    tv->setFocus();
}

void TfrmSelItem::btnOkClick()
{
    const QTreeWidgetItem* node = tv->currentItem();
    if (!node)
        return;
    selectedNo_ = NodeCode(node);
    selectedName_ = NodeName(node);
    accept();
}
