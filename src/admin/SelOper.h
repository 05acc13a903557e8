#pragma once

#include "kit/LookupField.h"
#include "kit/NodePicker.h"

// "请选择操作员": every operator as "[code]name"; OK hands back the chosen code and name.
class TfrmSelOper : public TNodePicker {
    Q_OBJECT
public:
    explicit TfrmSelOper(QWidget* owner = nullptr);

    void FormCreate() override;

    QString operno() const { return operno_; }
    QString opername() const { return opername_; }

    // Nothing without a selected node.
    void btnOkClick() override;

private:
    QString operno_;
    QString opername_;
};

// The operator filter of a list: codeField "operno", nameField "opername", chosen in TfrmSelOper.
LookupSource OperatorLookup();
