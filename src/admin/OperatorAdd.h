#pragma once

#include "kit/EntryDialog.h"

class NewPassword;
class QLineEdit;

// "创建操作员": stays open for the next operator after each save; closes only with "取消".
class TfrmOperatorAdd : public TEntryDialog {
    Q_OBJECT
public:
    explicit TfrmOperatorAdd(QWidget* owner = nullptr);

    void btnYesClick() { SaveEntry(); }
    // How many operators this dialog has created (the list reloads when any were).
    int addedCount() const { return added_; }

protected:
    bool CheckEntry() override;
    void StoreEntry() override;

private:
    QLineEdit* edtNo = nullptr;
    QLineEdit* edtName = nullptr;
    NewPassword* pwd_ = nullptr;
    int added_ = 0;
};
