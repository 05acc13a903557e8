#pragma once

#include "kit/ModalBase.h"
#include "kit/RecordHistory.h"

class ClientDataSet;
class DBGrid;
class QPushButton;

// "操作员设置": the operators, created, deleted, disabled and enabled here, and the password an
// operator forgot cleared ("001"'s only by himself). The list follows each change locally; "刷新"
// reloads it.
class TfrmOperator : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmOperator(QWidget* owner = nullptr);
    ~TfrmOperator() override;

    void FormCreate() override;

    void btnRefreshClick();
    void btnAppendClick();
    void btnDelClick();
    void btnPwdClick();
    void btnStopClick();
    // The change history of the current operator: added, stopped, rights, password changes.
    void btnHistoryClick();

private:
    void cdsAfterScroll();
    // The changes made here need the right to this form, checked at the moment of acting.
    bool mayChange();
    QString currentOperNo() const;
    HistoryTarget historyTarget() const;

    ClientDataSet* cds = nullptr;
    DBGrid* grid = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnAppend = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnPwd = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnHistory = nullptr;
    QPushButton* btnClose = nullptr;
};
