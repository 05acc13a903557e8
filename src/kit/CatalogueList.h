#pragma once

// The list form of a catalogue (employees, products, steps): the records of the category chosen in
// the tree, and on the tool bar "空白添加", "复制添加", "修改", "删除", "停用" where records can be
// stopped, then "导入" and "导出". A form gives its tree, its columns, LoadRows and these rules:
//
//     TCatalogueList(owner, "frmGx", "工序信息", "请选择工序", {.kind = CatalogueKind::Gx, ...})
//
// The caller may rely on this, beside the contract of TListForm:
// - "空白添加" needs a leaf category (noCategoryText on the root, "请选择子类别" on a category with
//   sub-categories) and opens the dialog in it; "复制添加" opens it from a copy of the current
//   row, "修改" on the current row. The dialog mirrors each save in the list: no reload after it.
// - "删除" shows the catalogue's refusal of a record in use before it asks.
// - "停用" turns the current record's state over, reloads the list and returns to the record;
//   the button reads "启用" on a stopped record, and stopped records are red.
// - "导出" writes the grid to a workbook; "导入" runs openImport.

#include "kit/ListForm.h"
#include "services/CatalogueRules.h"

#include <functional>
#include <memory>

class TCatalogueEntry;

struct CatalogueListRules {
    CatalogueKind kind;
    QString codeField;        // the code's column, which the services take
    QString noCategoryText;   // "空白添加" on the root of the tree
    std::function<std::unique_ptr<TCatalogueEntry>(QWidget* owner)> dialog;
    std::function<void(const QString& code)> remove;
    std::function<void()> openImport;
    std::function<void(const QString& code, int state)> setState = {};   // none: records are not stopped
    QString importCaption = QStringLiteral("导入");
    QString exportCaption = QStringLiteral("导出");
};

class TCatalogueList : public TListForm {
    Q_OBJECT
public:
    void btnAdd2Click() { CopyAdd(); }
    void btnStopClick();
    void btnImportClick();
    void btnExportClick();

protected:
    TCatalogueList(QWidget* owner, const QString& objectName, const QString& caption, const QString& noRowText,
                   CatalogueListRules rules);

    void RunEditor(int row) override;
    bool MayDelete(int row) override;
    void DeleteRecord(int row) override;

    QString CodeAt(int row) const;

    QToolButton* btnAdd = nullptr;
    QToolButton* btnAdd2 = nullptr;
    QToolButton* btnStop = nullptr;   // with setState
    QToolButton* btnImport = nullptr;
    QToolButton* btnExport = nullptr;

private:
    void showStopCaption(int row);

    CatalogueListRules rules_;
};
