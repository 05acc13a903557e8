#pragma once

#include "kit/InBase.h"
#include "store/AdminRecords.h"

class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;

// "操作员权限设置": per operator, ticks for the menu entries he may open and the functions he may
// use inside them, against the catalogue of active entries. "001" holds every right and is not
// offered. Ticks are written only by "保存".
class TfrmRoleList : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmRoleList(QWidget* owner = nullptr);

    void FormCreate() override;

    void cboNameChange();
    void btnSelectClick();
    void btnEmptyClick();
    void btnSaveClick();

private:
    QString shownOperNo() const;
    bool fillOperators();
    void loadMenuRights(const QString& operno);
    void loadFuncRights(const QString& operno);

    QComboBox* cboName = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnEmpty = nullptr;
    QPushButton* btnSave = nullptr;
    QTabWidget* pages = nullptr;
    QListWidget* list = nullptr;
    QListWidget* list2 = nullptr;
    // Item i of each list belongs to element i of its catalogue.
    std::vector<TMenu> menus_;
    std::vector<TMenu2> funcs_;
};
