/*
 * Builds a modal picker with a tree in a group box and the shared OK and cancel row, then sends
 * OK, a double click on a node and Enter to the subclass's btnOkClick. FillList rebuilds the tree
 * as one top-level node for each row. It stores the code and the name in item roles, so NodeCode
 * and NodeName read them back without parsing the "[code]name" caption.
 */
#include "kit/NodePicker.h"

#include "kit/CodeTree.h"
#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "services/CodeScheme.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TNodePicker::TNodePicker(QWidget* owner, const QString& title, const QString& groupTitle, QSize size)
    : TfrmModalBase(owner)
{
    setWindowTitle(title);
    resize(size);

    auto* group = new QGroupBox(groupTitle, this);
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

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The clicked item is not passed on; btnOkClick works from the tree's own state, as it does
    // for OK and Enter.
    connect(tv, &QTreeWidget::itemDoubleClicked, this, [this] { btnOkClick(); });
}

void TNodePicker::FillList(const std::function<ResultSet()>& rows, const QString& codeColumn, const QString& nameColumn)
{
    // The tree is cleared before Guard runs the read, so a read that fails part way leaves only
    // the nodes added before the failure.
    tv->clear();
    Guard([&] {
        const ResultSet list = rows();
        for (int r = 0; r < list.rowCount(); ++r) {
            const QString code = list.value(r, codeColumn).toString();
            const QString name = list.value(r, nameColumn).toString();
            auto* node = new QTreeWidgetItem(tv, {CodeCaption(code, name)});
            node->setData(0, kCodeRole, code);
            node->setData(0, kNameRole, name);
        }
    });
}

// A node without these roles gives an empty string, since toString of an unset QVariant is empty.
QString TNodePicker::NodeCode(const QTreeWidgetItem* node) { return node->data(0, kCodeRole).toString(); }
QString TNodePicker::NodeName(const QTreeWidgetItem* node) { return node->data(0, kNameRole).toString(); }

void TNodePicker::keyPressEvent(QKeyEvent* event)
{
    // Enter on the cancel button is left to the base class, which clicks the focused button and so
    // rejects; Enter anywhere else chooses.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != btnCancel) {
        btnOkClick();
        return;
    }
    TfrmModalBase::keyPressEvent(event);
}
