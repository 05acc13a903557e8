#pragma once

// One editor for the three category trees (departments, goods categories, step categories). The
// kind's services decide what may be stored; the editor checks only what the form itself knows:
// empty fields, the root, a node with children, and asks before deleting.

#include "kit/ChangeWatch.h"
#include "kit/RecordHistory.h"
#include "platform/ResultSet.h"
#include "services/CodeScheme.h"
#include "kit/InBase.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// A category row as the editor hands it to the kind's add and update services.
struct CategoryEntry {
    QString code;
    QString name;
    QString pno;      // parent code, empty at level 1
    int xlevel = 0;
    int tstate = 0;   // 1 stopped
};

// What differs between the three kinds.
struct TreeEditorKind {
    QString caption;       // window caption and title panel
    QString codeKind;      // the code scheme's row in codes
    QString rootCaption;
    QString codeLabel;
    QString nameLabel;
    QString codeColumn;    // columns of the list rows
    QString nameColumn;
    std::function<ResultSet()> listAll;
    std::function<int(const QString& code)> stopFlag;
    std::function<void(const CategoryEntry&)> add;
    std::function<void(const CategoryEntry&)> update;   // name and stop flag
    std::function<void(const QString& code)> remove;
    // Why remove would refuse (members, sub-categories); empty when it would not.
    std::function<QString(const QString& code)> deleteRefusal;
    // The kind the change history keeps the categories under; empty for no "变更记录".
    QString historyKind;
};

enum class TreeEditMode { Adding = 1, Modifying = 2, Browsing = 3 };

class TTreeEditor : public TfrmInBase {
    Q_OBJECT
public:
    TTreeEditor(TreeEditorKind kind, QWidget* owner);

    void FormShow() override;

    void btnAppendClick();
    void btnMdyClick();
    void btnDelClick();
    void btnSaveClick();
    void btnCancelClick();
    // The change history of the selected node; "请选择记录" on the root.
    void btnHistoryClick();

    TreeEditMode EditMode() const { return editMode_; }

    // The kinds of record the tree shows: a change announced elsewhere rebuilds it on the same
    // node, once the clerk is not adding or changing a category here.
    void WatchChanges(RecordKinds kinds);

protected:
    // Enter moves to the next control, as Tab does; on a button it presses it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void setEditMode(TreeEditMode mode);
    // Shows the node's code, name and stop flag and returns to browsing.
    void tvChange(QTreeWidgetItem* node);
    // Rebuilds the tree and selects the node of code (the root when it is not there).
    void rebuildAndSelect(const QString& code, bool expand);
    void save();
    QString selectedCode() const;
    HistoryTarget historyTarget() const;

    TreeEditorKind kind_;
    CodeSteps steps_{};
    TreeEditMode editMode_ = TreeEditMode::Browsing;

    QToolButton* btnAppend = nullptr;
    QToolButton* btnMdy = nullptr;
    QToolButton* btnDel = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnCancel = nullptr;
    QToolButton* btnHistory = nullptr;
    QTreeWidget* tv = nullptr;
    QLineEdit* edtNo = nullptr;
    QLineEdit* edtName = nullptr;
    QLabel* lblStep = nullptr;
    QCheckBox* chkFlag = nullptr;
    ChangeWatch* watch_ = nullptr;
};
