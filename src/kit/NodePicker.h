#pragma once

// A small picker whose choices are the nodes of a tree view "tv" in a titled group, with
// "选中(Enter)" (the default button) and "取消(Esc)" under it. Enter chooses unless "取消(Esc)" has
// the focus, a double click chooses, Esc cancels. A subclass fills the tree and decides in
// btnOkClick what the current node gives.

#include "kit/ModalBase.h"
#include "platform/ResultSet.h"

#include <QSize>

#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TNodePicker : public TfrmModalBase {
    Q_OBJECT
public:
    virtual void btnOkClick() = 0;

protected:
    TNodePicker(QWidget* owner, const QString& title, const QString& groupTitle, QSize size);

    // The tree as a flat list of the rows, one node "[code]name" a row keeping the code and the
    // name (kCodeRole, kNameRole). A failed read is shown, and lists the rows read before it.
    void FillList(const std::function<ResultSet()>& rows, const QString& codeColumn, const QString& nameColumn);
    static QString NodeCode(const QTreeWidgetItem* node);
    static QString NodeName(const QTreeWidgetItem* node);

    void keyPressEvent(QKeyEvent* event) override;

    QTreeWidget* tv = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
