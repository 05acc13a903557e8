#pragma once

// A list form: a tool bar "刷新" "添加" "修改" "删除", a read-only grid over the form's dataset,
// and optionally a category tree on the left and a detail grid below. A subclass gives its
// columns (grid->setColumns), LoadRows, RunEditor and DeleteRecord, and little else:
//
//     ResultSet LoadRows() override { return GetGzxmList(); }
//     void RunEditor(int row) override { TfrmGzxmMdy d(this); ...; d.exec(); }
//     void DeleteRecord(int row) override { DeleteGzxm(cds->value(row, "xmcode").toString()); }
//
// The caller may rely on this:
// - Showing the form builds the category tree (when there is one) and then refreshes once.
// - "刷新" loads LoadRows() into cds; a failure is shown (ShowError) and the rows stay as they were.
// - "修改", a double click and "删除" without a current row show their no-row text (none when it is
//   empty) and do nothing else.
// - "删除" asks MayDelete, then the delete question ("确认操作吗？" unless set); a Yes runs
//   DeleteRecord and removes the row; a failure is shown and the row stays.
// - After RunEditor the list reloads and returns to the row of the same key (reloading), or keeps
//   its rows and moves to a row the editor appended (not reloading).
// - Failures in the handlers are shown through Guard (Refusal bare, others "出现错误(...)").
// - With a category tree, selecting a node refreshes; SelectedCategory() is its code ("" for the root).
// - With a detail grid, cdsDetail shows LoadDetailRows(current row); it follows the current row
//   unless told not to, in which case it is closed on every move until ShowDetail.
// - With WatchChanges, a change the services announce for one of the form's kinds reloads the
//   list by itself (see ChangeWatch for when), keeping the category, the current row (by key),
//   the ticks and the scroll position, and the detail grid when it was open.

#include "kit/ChangeWatch.h"
#include "kit/Guard.h"
#include "kit/RecordHistory.h"
#include "platform/ResultSet.h"
#include "platform/RowSource.h"
#include "platform/widgets/GridColumn.h"
#include "kit/InBase.h"

#include <QStyle>

#include <functional>
#include <memory>
#include <vector>

class ClientDataSet;
class DBGrid;
class TDetailLines;
struct DetailLinesSetup;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;

class TListForm : public TfrmInBase {
    Q_OBJECT
public:
    ~TListForm() override;

    void FormShow() override;

    void btnRefreshClick();
    void btnAppendClick();
    void btnMdyClick();
    void btnDelClick();

    // Runs the editor over the row (-1: add) and puts the list in step afterwards.
    void EditRow(int row);
    // "复制添加": the editor runs in add mode, starting from a copy of the current row; nothing
    // without one. RunEditor(-1) finds that row in CopySource().
    void CopyAdd();

    // ---- category tree
    QString SelectedCategory() const;
    QString SelectedCategoryCaption() const;   // "[code]name"; the root's caption for the root
    bool SelectedCategoryHasChildren() const;
    void LoadCategoryTree();

    // ---- detail grid
    void ShowDetail();
    void CloseDetail();

    // ---- open view
    // Reloads the list in place: same category, current row (by key), ticks, scroll and detail.
    void ReloadKeepingPlace();

protected:
    // noRowText: what "修改" and "删除" say without a current row (SetNoRowTexts to tell them apart).
    TListForm(QWidget* owner, const QString& objectName, const QString& caption, const QString& noRowText);

    // The rows of the list. A form whose list grows with the months gives LoadSource instead, and
    // its grid reads rows as they are reached (ClientDataSet::loadWindowed).
    virtual ResultSet LoadRows() { return {}; }
    virtual std::shared_ptr<RowSource> LoadSource() { return nullptr; }
    virtual void RunEditor(int row) = 0;
    virtual void DeleteRecord(int row) = 0;
    // Checks before the delete question (a record in use); shows its own message.
    virtual bool MayDelete(int row) { return row >= 0; }
    virtual ResultSet LoadDetailRows(int row) { (void)row; return {}; }
    // After every move to another row (also to none, -1).
    virtual void CurrentRowChanged(int row) { (void)row; }
    // Shows the detail grid again after ReloadKeepingPlace, when it was open before: the lines
    // of UseDetailLines when the form has them, else ShowDetail.
    virtual void ReopenDetail() { reopenDetail_ ? reopenDetail_() : ShowDetail(); }
    // A node of the category tree was selected: refreshes unless overridden.
    virtual void CategorySelected() { btnRefreshClick(); }

    // The row a "复制添加" starts from while its editor runs; -1 for a blank add.
    int CopySource() const { return copySource_; }
    // Members belong to a leaf category: false, after showing noCategoryText (root chosen) or
    // "请选择子类别" (a category with sub-categories), when the tree's choice is not one.
    bool LeafCategoryChosen(const QString& noCategoryText) const;

    void SetNoRowTexts(const QString& change, const QString& remove);
    void SetDeleteQuestion(const QString& question) { deleteQuestion_ = question; }
    void SetDeleteFailure(Failure failure) { deleteFailure_ = failure; }
    // Reloading: the field whose value finds the changed row again after the reload.
    void SetReloadAfterEditor(bool reload, const QString& keyField = QString());
    // The kinds of record the form shows, and the field that finds a row again after a reload
    // (the key of SetReloadAfterEditor when empty).
    void WatchChanges(RecordKinds kinds, const QString& keyField = QString());

    // "变更记录" as a tool button and in the grid's right-click menu: the change history of the
    // current row's record, whose kind (as the history stores it) and key field are given.
    void UseRecordHistory(const QString& kind, const QString& keyField, const QString& labelField = QString());
    // The history of the current row; "请选择记录" without one.
    void btnHistoryClick();

    // A further tool button at the end of the bar, or in front of `before`.
    QToolButton* AddToolButton(const QString& name, const QString& caption, QStyle::StandardPixmap icon,
                               const std::function<void()>& handler, QToolButton* before = nullptr);
    void AddToolSeparator();
    // The grid in a group box titled title.
    void SetListGroup(const QString& title);
    // A line above the grid (a filter field), inside its group box when it has one.
    void AddAboveList(QLayout* line);

    // The tree on the left in a group box titled groupTitle, built from the rows of a code kind.
    void UseCategoryTree(const QString& groupTitle, const QString& codeno, const QString& rootCaption,
                         std::function<ResultSet()> rows, const QString& codeColumn, const QString& nameColumn);
    // A grid under the list, with a caption line above it; with a groupTitle, both in a group box.
    void UseDetailGrid(const QString& caption, std::vector<GridColumn> columns, bool followsRow = true,
                       const QString& groupTitle = QString());
    // A button on the detail grid's caption line, after the caption and the buttons before it.
    QPushButton* AddDetailButton(const QString& name, const QString& caption, const std::function<void()>& handler);
    // The detail grid as lines opened for one row at a time (kit/DetailLines.h), with their buttons.
    TDetailLines* UseDetailLines(const DetailLinesSetup& setup);

    QToolBar* ToolBar1 = nullptr;
    QToolButton* btnRefresh = nullptr;
    QToolButton* btnAppend = nullptr;
    QToolButton* btnMdy = nullptr;
    QToolButton* btnDel = nullptr;
    ClientDataSet* cds = nullptr;
    DBGrid* grid = nullptr;
    QTreeWidget* tv = nullptr;               // with a category tree
    ClientDataSet* cdsDetail = nullptr;      // with a detail grid
    DBGrid* gridDetail = nullptr;
    QLabel* lblDetail = nullptr;
    QToolButton* btnHistory = nullptr;       // with UseRecordHistory

private:
    void rowChanged(int row);
    void loadList();
    HistoryTarget historyTarget() const;
    QString placeKey() const;

    QHBoxLayout* body_ = nullptr;         // the tree, and the list column beside it
    QVBoxLayout* listColumn_ = nullptr;   // the grid, and the detail grid under it
    QHBoxLayout* detailBar_ = nullptr;    // the detail caption and its buttons
    QVBoxLayout* listGroup_ = nullptr;    // the grid's group box, with SetListGroup
    QString noRowChange_;
    QString noRowDelete_;
    QString deleteQuestion_ = QStringLiteral("确认操作吗？");
    Failure deleteFailure_ = Failure::Error;
    bool reloadAfterEditor_ = true;
    QString keyField_;
    bool detailFollowsRow_ = true;
    int copySource_ = -1;

    ChangeWatch* watch_ = nullptr;
    QString watchKey_;

    QString historyKind_;
    QString historyKeyField_;
    QString historyLabelField_;

    QString codeno_;
    QString rootCaption_;
    std::function<ResultSet()> treeRows_;
    QString codeColumn_;
    QString nameColumn_;
    std::function<void()> reopenDetail_;
};
