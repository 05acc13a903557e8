#pragma once

#include "kit/CatalogueList.h"

class QLineEdit;
class TDetailLines;

// "产品信息": the products of the category chosen in the tree (or found by a keyword), stopped
// ones in red, and below them the route of the product the user opens: its steps with quantity,
// price, amount and sort number. Products are edited in TfrmGoodsMdy, route lines in TfrmInputSl.
class TfrmGoods : public TCatalogueList {
    Q_OBJECT
public:
    explicit TfrmGoods(QWidget* owner = nullptr);

    void btnRefreshClick();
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
    void CurrentRowChanged(int row) override;
    void CategorySelected() override;

private:
    enum class Source { Tree, Search };

    QString routeSpno() const;   // the product whose route is shown; empty while closed
    QString currentSpno() const;

    Source source_ = Source::Tree;   // what produced the product list
    TDetailLines* route_ = nullptr;

    QToolButton* btnImportGx = nullptr;
    QToolButton* btnExportGx = nullptr;
    QToolButton* btnCopy = nullptr;
    QLineEdit* edt = nullptr;
};
