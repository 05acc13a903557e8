#include "admin/SelOper.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "services/Operators.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kCodeRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

// One picture when the node is not selected, another when it is.
QIcon operatorIcon(const QStyle* style)
{
    QIcon icon;
    icon.addPixmap(style->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16), QIcon::Normal);
    icon.addPixmap(style->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16), QIcon::Selected);
    return icon;
}

} // namespace

TfrmSelOper::TfrmSelOper(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmSelOper"));
    setWindowTitle(QStringLiteral("请选择操作员"));
    resize(300, 420);

    auto* group = new QGroupBox(QStringLiteral("操作员列表"), this);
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
    layout->addWidget(group);
    layout->addLayout(buttons.row);

    connect(btnOk, &QPushButton::clicked, this, &TfrmSelOper::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tv, &QTreeWidget::itemDoubleClicked, this, [this] { btnOkClick(); });
}

void TfrmSelOper::FormCreate()
{
    tv->clear();
    Guard([this] {
        const ResultSet rs = GetOperatorList();
        const QIcon icon = operatorIcon(style());
        for (int r = 0; r < rs.rowCount(); ++r) {
            const QString code = rs.value(r, QStringLiteral("operno")).toString();
            const QString name = rs.value(r, QStringLiteral("opername")).toString();
            auto* node = new QTreeWidgetItem(tv, {QStringLiteral("[") + code + QStringLiteral("]") + name});
            node->setData(0, kCodeRole, code);
            node->setData(0, kNameRole, name);
            node->setIcon(0, icon);
        }
    });
}

void TfrmSelOper::btnOkClick()
{
    const QTreeWidgetItem* node = tv->currentItem();
    if (!node || !node->isSelected())
        return;
    operno_ = node->data(0, kCodeRole).toString();
    opername_ = node->data(0, kNameRole).toString();
    accept();
}

void TfrmSelOper::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == btnCancel)
            reject();
        else
            btnOkClick();
        return;
    }
    TfrmModalBase::keyPressEvent(event);
}
