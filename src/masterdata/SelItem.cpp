#include "masterdata/SelItem.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/ResultSet.h"
#include "services/CodeScheme.h"
#include "services/Items.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kNoRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

} // namespace

TfrmSelItem::TfrmSelItem(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmSelItem"));
    setWindowTitle(QStringLiteral("请选择项目"));
    resize(300, 400);

    auto* group = new QGroupBox(QStringLiteral("项目列表"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    tv = new QTreeWidget(group);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    tv->setRootIsDecorated(false);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(tv);

    const PickerButtons buttons = MakePickerButtons(this);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons.row);

    connect(btnOk, &QPushButton::clicked, this, &TfrmSelItem::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tv, &QTreeWidget::itemDoubleClicked, this, [this] { btnOkClick(); });
}

void TfrmSelItem::FormShow()
{
    tv->clear();
    Guard([&] {
        const ResultSet rows = GetItemList(ItemType);
        const int no = rows.columnIndex(QStringLiteral("itemno"));
        const int name = rows.columnIndex(QStringLiteral("itemname"));
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString code = rows.value(r, no).toString();
            const QString text = rows.value(r, name).toString();
            auto* node = new QTreeWidgetItem(tv, {CodeCaption(code, text)});
            node->setData(0, kNoRole, code);
            node->setData(0, kNameRole, text);
        }
    });
    tv->setFocus();
}

void TfrmSelItem::btnOkClick()
{
    const QTreeWidgetItem* node = tv->currentItem();
    if (!node)
        return;
    selectedNo_ = node->data(0, kNoRole).toString();
    selectedName_ = node->data(0, kNameRole).toString();
    accept();
}

void TfrmSelItem::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != btnCancel) {
        btnOkClick();
        return;
    }
    TfrmModalBase::keyPressEvent(event);
}
