#pragma once

#include "services/Imports.h"
#include "kit/InBase.h"

#include <memory>

class ClientDataSet;
class DBGrid;
class QToolBar;
class QToolButton;

// The one shape of the four catalogue imports: "导出模板", "导入" (one workbook after another into
// the list), "保存" (checks, question, all-or-nothing save) and "说明", over a read-only grid.
class TImportForm : public TfrmInBase {
    Q_OBJECT
public:
    void FormCreate() override;

    void btnExportClick();
    void btnImportClick();
    void btnSaveClick();
    void btnDescClick();

    // The reading behind "导入", for a file already chosen.
    void ImportFile(const QString& path);

protected:
    TImportForm(QWidget* owner, ImportKind kind, const QString& name, const QString& caption,
                const QString& groupCaption, const QString& descFile);

private:
    void showList();

    ImportKind kind_;
    QString descFile_;
    std::unique_ptr<ImportList> list_;

    QToolBar* ToolBar1 = nullptr;
    QToolButton* btnExport = nullptr;
    QToolButton* btnImport = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnDesc = nullptr;
    ClientDataSet* cds = nullptr;
    DBGrid* grid = nullptr;
};
