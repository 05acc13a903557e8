#pragma once

// The picker dialogs that choose one catalogue row (or several): a search box, an optional
// category tree, a read-only grid, "选中(Enter)" and "取消(Esc)". The list is loaded once; the
// search text and the tree only filter it, so typing stays fast on long catalogues.
//
// Keys, seen by the dialog before its controls: Enter chooses (Enter on "取消(Esc)" cancels),
// F1 goes to the search box, F2 to the tree, F3 to the grid, Up and Down move in the grid from
// the search box and the buttons. Esc cancels.

#include "kit/ChangeWatch.h"
#include "platform/ResultSet.h"
#include "platform/widgets/GridColumn.h"
#include "kit/ModalBase.h"

#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

class ClientDataSet;
class DBGrid;
class QLineEdit;
class QPushButton;
class QTreeWidget;

struct PickerSetup {
    QString title = {};
    QString searchLabel = {};                  // the words before the search box
    QString listCaption = {};                  // the grid's group, with its key: "员工列表(F3)"
    std::vector<GridColumn> columns = {};
    std::function<ResultSet()> loadRows = {};  // every row the picker can offer
    QStringList searchFields = {};             // code, name, mnemonic: the text may stand anywhere in them
    bool listOnlyWhenTyped = false;            // an empty search box lists nothing (long lists of orders)

    // The category tree; a picker without one leaves treeCaption empty.
    QString treeCaption = {};                  // "部门(F2)"
    QString rootCaption = {};                  // "全部部门"
    QString codeKind = {};                     // "DEPART", "GOODSTYPE", "GXTYPE"
    std::function<ResultSet()> loadCategories = {};
    QString categoryCodeColumn = {};           // in the category rows
    QString categoryNameColumn = {};
    QString categoryField = {};                // the listed row's category code

    // Several rows chosen by ticking them; OK without a tick shows noTickMessage.
    bool multiSelect = false;
    QString noTickMessage = {};
};

class TfrmPickerBase : public TfrmModalBase {
    Q_OBJECT
public:
    TfrmPickerBase(PickerSetup setup, QWidget* owner);

    // What a caller typed already; the list is narrowed to it at once.
    void setSearchText(const QString& text);

    // The chosen row's fields after OK; empty before.
    const QVariantMap& SelectedRow() const { return selected_; }
    bool hasChoice() const { return !selected_.isEmpty() || !selectedRows_.empty(); }
    // The ticked rows after OK (multi-select), in list order, also those the filter hides now:
    // ticks made under one search stay when the user searches again.
    const std::vector<QVariantMap>& SelectedRows() const { return selectedRows_; }

    void btnOkClick();

    // The kinds of record the picker offers: a change announced while it is open reloads its rows,
    // keeping the search, the category, the current row and the ticks (found by keyField, the
    // first search field when empty).
    void WatchChanges(RecordKinds kinds, const QString& keyField = QString());
    void ReloadKeepingPlace();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void loadLists();
    void applyFilter();
    bool handleKey(QObject* watched, QKeyEvent* key);
    void moveInGrid(int step);
    QString currentCategory() const;
    std::vector<QVariantMap> tickedRows() const;

    PickerSetup setup_;
    QLineEdit* edt = nullptr;
    QTreeWidget* tv = nullptr;
    DBGrid* grid = nullptr;
    ClientDataSet* cds = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QVariantMap selected_;
    std::vector<QVariantMap> selectedRows_;
    QString watchKey_;
};

// Shows the picker modally with text in its search box; the chosen row, or nothing when the user
// cancelled.
std::optional<QVariantMap> RunPicker(TfrmPickerBase& picker, const QString& text = QString());
