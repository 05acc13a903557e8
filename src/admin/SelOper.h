#pragma once

#include "kit/ModalBase.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "请选择操作员": every operator as "[code]name"; OK hands back the chosen code and name.
class TfrmSelOper : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmSelOper(QWidget* owner = nullptr);

    void FormCreate() override;

    QString operno() const { return operno_; }
    QString opername() const { return opername_; }

    void btnOkClick();

protected:
    // Enter chooses (the default button); Esc cancels.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTreeWidget* tv = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QString operno_;
    QString opername_;
};
