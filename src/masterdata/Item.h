#pragma once

#include "kit/ModalBase.h"
#include "kit/RecordHistory.h"

class ClientDataSet;
class DBGrid;
class QToolButton;
class QTreeWidget;
class RowEditState;

// "代码设置": the dictionary items of each item type, edited in place in the grid.
class TfrmItem : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmItem(QWidget* owner = nullptr);
    ~TfrmItem() override;

    void btnRefreshClick();
    void btnAppendClick();
    void btnMdyClick();
    void btnDelClick();
    void btnSaveClick();
    void btnCancelClick();
    // The change history of the current row's item; "请选择记录" without a stored one.
    void btnHistoryClick();

    // Checks and stores the row in edit or insert; false leaves it in edit (its message shown).
    bool PostRow();
    // The item type of the selected tree node.
    QString SelectedType() const;

public slots:
    // Esc, "退出" and the window's close button come here: unposted changes are offered for saving.
    void reject() override;

private:
    void buildLayout();
    void tvChange();
    void updateButtons();
    HistoryTarget historyTarget() const;

    QToolButton* btnRefresh = nullptr;
    QToolButton* btnAppend = nullptr;
    QToolButton* btnMdy = nullptr;
    QToolButton* btnDel = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnCancel = nullptr;
    QToolButton* btnHistory = nullptr;
    QToolButton* btnClose = nullptr;
    QTreeWidget* tv = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    ClientDataSet* ClientDataSet1 = nullptr;
    RowEditState* editState_ = nullptr;
};
