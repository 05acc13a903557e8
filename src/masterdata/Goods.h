#pragma once

#include "kit/ListForm.h"

class QLineEdit;

// "产品信息": the products of the category chosen in the tree (or found by a keyword), stopped
// ones in red, and below them the route of the product the user opens: its steps with quantity,
// price, amount and sort number. Products are edited in TfrmGoodsMdy, route lines in TfrmInputSl.
class TfrmGoods : public TListForm {
    Q_OBJECT
public:
    explicit TfrmGoods(QWidget* owner = nullptr);

    void btnRefreshClick();
    void btnAdd2Click() { CopyAdd(); }
    void btnStopClick();
    void btnImportClick();
    void btnExportClick();
    void btnImportGxClick();
    void btnExportGxClick();
    void btnCopyClick();
    void edtChange(const QString& text);
    // Double click or Space on a product, and route "刷新".
    void ShowRoute();
    void btnAddGxClick();
    void btnDelGxClick();
    void btnMdyGxClick();
    void btnAutoPriceClick();

    bool RouteShown() const;

protected:
    ResultSet LoadRows() override;
    void RunEditor(int row) override;
    void DeleteRecord(int row) override;
    bool MayDelete(int row) override;
    void CurrentRowChanged(int row) override;
    void CategorySelected() override;

private:
    enum class Source { Tree, Search };

    void runBlankAdd();
    QString routeSpno() const;   // the product whose route is shown; empty while closed
    QString currentSpno() const;

    Source source_ = Source::Tree;   // what produced the product list
    TDetailLines* route_ = nullptr;

    QToolButton* btnAdd = nullptr;
    QToolButton* btnAdd2 = nullptr;
    QToolButton* btnStop = nullptr;
    QToolButton* btnImport = nullptr;
    QToolButton* btnExport = nullptr;
    QToolButton* btnImportGx = nullptr;
    QToolButton* btnExportGx = nullptr;
    QToolButton* btnCopy = nullptr;
    QLineEdit* edt = nullptr;
};
