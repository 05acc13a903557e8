/*
 * Wage sheet form for one month. A month is loaded into the dataset behind the grid together with
 * its item and formula snapshots and its change counter. Every later action works on that loaded
 * month, not on the picker. Calculation copies the data columns out of the dataset and has the
 * service calculate and save them against the loaded counter. It then copies the item values back,
 * so the grid shows what was calculated. year_ 0 marks that nothing is loaded.
 */
#include "wages/GzData.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridPrinter.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/ReportEngine.h"
#include "services/GzCalc.h"
#include "services/GzColumns.h"
#include "services/Gzdata.h"
#include "services/GzdataSave.h"
#include "store/ChangeHistory.h"
#include "wages/GzBankFile.h"
#include "wages/GzSheet.h"
#include "wages/GzSlipFiles.h"

#include <QAbstractItemDelegate>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A null cell matches only another null. A null cell and a filled cell count as different, so a
// value cleared by the calculation is written back to the grid.
bool SameCell(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

} // namespace

TfrmGzData::TfrmGzData(QWidget* owner) : TfrmInBase(owner)
{
    setWindowTitle(QStringLiteral("工资表录入"));

    const GzMonthPanel top = MakeGzMonthPanel(this);
    QGroupBox* panel = top.panel;
    edtDt_ = top.picker;
    btnQuery_ = MakeButton(QStringLiteral("btnQuery"), QStringLiteral("调出"), panel);
    btnCalc_ = MakeButton(QStringLiteral("btnCalc"), QStringLiteral("计算保存"), panel);
    btnReCreate_ = MakeButton(QStringLiteral("btnReCreate"), QStringLiteral("重新生成"), panel);
    btnGzRep_ = MakeButton(QStringLiteral("btnGzRep"), QStringLiteral("工资表"), panel);
    btnGzBar_ = MakeButton(QStringLiteral("btnGzBar"), QStringLiteral("工资条"), panel);
    btnExport_ = MakeButton(QStringLiteral("btnExport"), QStringLiteral("导出"), panel);
    btnGzBarPdf_ = MakeButton(QStringLiteral("btnGzBarPdf"), QStringLiteral("工资条PDF"), panel);
    btnBankFile_ = MakeButton(QStringLiteral("btnBankFile"), QStringLiteral("银行代发"), panel);

    QHBoxLayout* row = top.row;
    for (QPushButton* b : {btnQuery_, btnCalc_, btnReCreate_, btnGzRep_, btnGzBar_, btnExport_, btnGzBarPdf_, btnBankFile_})
        row->addWidget(b);
    row->addStretch(1);

    grid_ = new DBGrid(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setDataSet(&cdsData_);
    // The history menu asks historyTarget when it is used, so it always refers to the current row
    // of the month on screen.
    AddRecordHistoryMenu(grid_->view(), [this] { return historyTarget(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(grid_, 1);

    connect(btnQuery_, &QPushButton::clicked, this, &TfrmGzData::btnQueryClick);
    connect(btnCalc_, &QPushButton::clicked, this, &TfrmGzData::btnCalcClick);
    connect(btnReCreate_, &QPushButton::clicked, this, &TfrmGzData::btnReCreateClick);
    connect(btnGzRep_, &QPushButton::clicked, this, &TfrmGzData::btnGzRepClick);
    connect(btnGzBar_, &QPushButton::clicked, this, &TfrmGzData::btnGzBarClick);
    connect(btnExport_, &QPushButton::clicked, this, &TfrmGzData::btnExportClick);
    connect(btnGzBarPdf_, &QPushButton::clicked, this, &TfrmGzData::btnGzBarPdfClick);
    connect(btnBankFile_, &QPushButton::clicked, this, &TfrmGzData::btnBankFileClick);
}

TfrmGzData::~TfrmGzData()
{
    // The grid refers to the dataset, which is destroyed before the child widgets.
    grid_->setDataSet(nullptr);
}

// The picker opens on the current month. Nothing is loaded until 调出 is clicked.
void TfrmGzData::FormCreate() { edtDt_->setDate(QDate::currentDate()); }

// ---- handlers

void TfrmGzData::btnQueryClick() { loadMonth(edtDt_->date().year(), edtDt_->date().month()); }

// Flow: the open cell edit is committed, the calculation is confirmed, the data columns are
// calculated and saved, the calculated values are copied back, the notes are shown, and the grid
// is marked saved only when the save went through.
void TfrmGzData::btnCalcClick()
{
    // This runs before the checks and the copy in sheetRows, so a value still in an open editor is
    // calculated and saved too.
    commitGridEdit();
    if (!cdsData_.isOpen() || cdsData_.rowCount() == 0 || year_ == 0)
        return;
    if (!Confirm(QStringLiteral("确认要计算") + QDate(year_, month_, 1).toString(QStringLiteral("yyyy-MM"))
                 + QStringLiteral("月份工资并保存吗？")))
        return;

    // The copy is what the service calculates and saves. The grid only receives the item columns
    // back through takeCalculatedValues.
    ResultSet sheet = sheetRows();
    QStringList notes;   // shown once the save is over: no box while the month is locked
    std::vector<GzFailedCell> failed;
    const bool saved = Guard([&] {
        struct Frozen {
            QWidget* grid;
            ~Frozen() { grid->setUpdatesEnabled(true); }   // also before a failure is shown
        } frozen{grid_};
        WaitCursor wait;
        grid_->setUpdatesEnabled(false);
        // Each distinct note is kept once, however many rows report it.
        const auto collect = [&notes](const QString& text) {
            if (!notes.contains(text))
                notes << text;
        };
        // The values are copied back before the exception is rethrown. Guard still sees the
        // failure and saved becomes false, but the grid shows what was calculated.
        try {
            failed = CalculateAndSaveGzdata(year_, month_, sheet, gzgs_, collect, version_);
        } catch (...) {
            takeCalculatedValues(sheet);   // the grid keeps what was calculated, so the user can retry
            throw;
        }
        takeCalculatedValues(sheet);
    });
    // The notes are shown after Guard returns, whether or not the save succeeded.
    for (const QString& text : notes)
        ShowErrorBox(text);
    if (!saved)
        return;
    // The dataset's changes are accepted only after a successful save. A failed save leaves them
    // pending, so the bank file warning still applies.
    cdsData_.acceptChanges();
    // If some cells could not be calculated, they are listed with their rows and item captions
    // instead of the success message.
    if (failed.empty())
        ShowInfo(QStringLiteral("操作成功"));
    else
        ShowMessage(GzFailedCellsText(failed, sheet, gzxm_), QStringLiteral("提示"), MsgIcon::Warning);
}

// Acts on the month on screen: the picker may have been moved since it was loaded.
void TfrmGzData::btnReCreateClick()
{
    // This acts only on a loaded month. The values are copied so the confirmation text and the
    // regenerated sheet name the same month.
    if (year_ == 0)
        return;
    const int year = year_;
    const int month = month_;
    if (!Confirm(QStringLiteral("确定要重新生成") + GzMonthText(year, month) + QStringLiteral("的工资表吗？")))
        return;
    GzMonthSheet sheet;
    if (Guard([&] {
            WaitCursor wait;
            // A successful regeneration replaces the data, the snapshots and the counter through
            // showMonth. A failure leaves the loaded month on screen.
            sheet = RegenerateGzdataMonth(year, month);
        }))
        showMonth(year, month, std::move(sheet));
}

void TfrmGzData::btnGzRepClick()
{
    if (!cdsData_.isOpen())
        return;
    // The print takes the grid as shown, with its captions, hidden column and sum footers.
    GridPrinter prt(grid_);
    SetUpGzSheetPrint(prt, QStringLiteral("工资发放表"), year_, month_);
    prt.preview(this);
}

void TfrmGzData::btnGzBarClick()
{
    if (!cdsData_.isOpen())
        return;
    ReportEngine rep;
    // If the slip report cannot be set up, no preview opens.
    if (Guard([&] { SetUpGzWageSlips(rep, *grid_, year_, month_); }))
        rep.preview(this);
}

void TfrmGzData::btnExportClick()
{
    // The file name is built from the loaded year and month.
    Guard([this] { ExportGridToXls(grid_, ExportNameOfMonth(QStringLiteral("工资表"), year_, month_)); });
}

// Slips of the selected rows when several are selected, of every row otherwise.
void TfrmGzData::btnGzBarPdfClick()
{
    if (!cdsData_.isOpen() || cdsData_.rowCount() == 0)
        return;
    std::vector<int> rows;
    // The selection yields one index per selected cell, so one row can appear many times. Sorting
    // and removing duplicates leaves each row once.
    for (const QModelIndex& index : grid_->view()->selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // A single selected row counts as no selection. Selecting three cells of row 4 gives {4},
    // which is cleared, so a slip is written for every row.
    if (rows.size() < 2)
        rows.clear();
    // This count is used only for the question. WriteGzSlipPdfs reports how many slips it actually
    // wrote.
    const int count = rows.empty() ? cdsData_.rowCount() : int(rows.size());
    // Either answer writes; cancelling the file dialog that follows writes nothing.
    const bool perEmployee = Confirm(QStringLiteral("输出 %1 张工资条。每位员工单独保存一个PDF文件（以编码和姓名命名）吗？\n"
                                                    "选“否”则全部保存在一个PDF文件中，每人一页。")
                                         .arg(count));
    const QString target = perEmployee
        ? AskFolderName(QStringLiteral("选择保存工资条的文件夹"), QString())
        : AskSaveFileName(QStringLiteral("保存工资条"), QString(), QStringLiteral("PDF 文件(*.pdf)"), nullptr,
                          ExportNameOfMonth(QStringLiteral("工资条"), year_, month_) + QStringLiteral(".pdf"));
    // An empty target means the folder or file dialog was cancelled, and nothing is written.
    if (target.isEmpty())
        return;
    int written = 0;
    if (Guard([&] {
            WaitCursor wait;
            written = WriteGzSlipPdfs(*grid_, year_, month_, rows, perEmployee ? GzSlipFiles::PerEmployee : GzSlipFiles::OneFile,
                                      target);
        }))
        ShowInfo(QStringLiteral("已输出 %1 张工资条").arg(written));
}

void TfrmGzData::btnBankFileClick()
{
    if (!cdsData_.isOpen() || year_ == 0)
        return;
    // The dialog computes the payment from the saved data, so unsaved grid edits are not in the
    // file. The user chooses whether to go on anyway.
    if (cdsData_.hasChanges() && !Confirm(QStringLiteral("工资表有未保存的修改，代发文件按已保存的数据生成。继续吗？")))
        return;
    // The item snapshot gives the dialog its xmcode and xmname lists.
    TfrmGzBankFile dialog(year_, month_, gzxm_, this);
    dialog.exec();
}

// ---- helpers

HistoryTarget TfrmGzData::historyTarget() const
{
    // An empty key is returned when no month is loaded, no row is current, or the row has no psno.
    const int row = grid_->currentRow();
    if (year_ == 0 || row < 0 || !cdsData_.isOpen())
        return {History::Kind::Gzdata, {}, {}};
    const QString psno = cdsData_.value(row, QStringLiteral("psno")).toString();
    if (psno.isEmpty())
        return {History::Kind::Gzdata, {}, {}};
    QString name = cdsData_.value(row, QStringLiteral("psname")).toString();
    // The leaver mark is cut from the end of the name, so the history caption shows the plain
    // name.
    if (IsGzLeaverName(name))
        name.chop(kGzLeaverMark.size());
    // The key is the month key, '/', then psno. The caption is the month text, psno and name
    // separated by spaces.
    return {History::Kind::Gzdata, GzHistoryMonthKey(year_, month_) + QLatin1Char('/') + psno,
            GzMonthText(year_, month_) + QLatin1Char(' ') + psno + QLatin1Char(' ') + name};
}

// A load that fails leaves nothing loaded: a sheet of another month must never be saved under
// the month that failed to load.
void TfrmGzData::loadMonth(int year, int month)
{
    GzMonthSheet sheet;
    const bool loaded = Guard([&] {
        WaitCursor wait;
        sheet = LoadGzdataMonth(year, month);
    });
    if (!loaded) {
        // Every piece of loaded state is cleared, and the columns are laid out again for the
        // closed dataset.
        year_ = month_ = 0;
        cdsData_.close();
        gzxm_ = gzgs_ = ResultSet();
        layOutColumns();
        return;
    }
    showMonth(year, month, std::move(sheet));
}

// This replaces all loaded state at once. version_ is the counter that the next calculate and save
// compares against.
void TfrmGzData::showMonth(int year, int month, GzMonthSheet sheet)
{
    year_ = year;
    month_ = month;
    gzxm_ = std::move(sheet.items);
    gzgs_ = std::move(sheet.formulas);
    version_ = sheet.version;
    // The data is loaded before the columns are laid out, because the layout reads the dataset's
    // fields and their types.
    cdsData_.load(std::move(sheet.data));
    layOutColumns();
}

void TfrmGzData::layOutColumns() { LayOutGzSheetColumns(*grid_, cdsData_, gzxm_, gzgs_); }

// A value typed into a cell counts even when the user clicks a button without leaving the cell.
void TfrmGzData::commitGridEdit()
{
    QTableView* view = grid_->view();
    const QModelIndex current = view->currentIndex();
    // When no editor is open on the current cell, there is nothing to commit and the method
    // returns.
    QWidget* editor = current.isValid() ? view->indexWidget(current) : nullptr;
    if (!editor)
        return;
    QAbstractItemDelegate* delegate = view->itemDelegateForIndex(current);
    // commitData must come before closeEditor: closing first would drop the value that was typed.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Only fields of kind Data are copied, in the dataset's field order. The rows are copied in grid
// order, so row r of the result is row r of cdsData_. takeCalculatedValues relies on that.
ResultSet TfrmGzData::sheetRows() const
{
    ResultSet rs;
    std::vector<int> fields;
    for (int f = 0; f < cdsData_.fieldCount(); ++f) {
        if (cdsData_.fieldKind(f) != FieldKind::Data)
            continue;
        fields.push_back(f);
        rs.columns << cdsData_.fieldName(f);
        rs.types << cdsData_.fieldType(f);
    }
    rs.rows.reserve(size_t(cdsData_.rowCount()));
    for (int r = 0; r < cdsData_.rowCount(); ++r) {
        QVariantList row;
        row.reserve(qsizetype(fields.size()));
        for (int f : fields)
            row << cdsData_.value(r, f);
        rs.rows.push_back(std::move(row));
    }
    return rs;
}

// Only columns named by an item code are copied back, and only cells whose value differs are set,
// so cells the calculation left alone are not set again.
void TfrmGzData::takeCalculatedValues(const ResultSet& sheet)
{
    for (int c = 0; c < sheet.columnCount(); ++c) {
        if (!IsGzItemCode(sheet.columns[c]))
            continue;
        const int field = cdsData_.field(sheet.columns[c]);
        for (int r = 0; r < sheet.rowCount(); ++r) {
            const QVariant& v = sheet.value(r, c);
            if (!SameCell(v, cdsData_.value(r, field)))
                cdsData_.setValue(r, field, v.isNull() ? QVariant() : v);
        }
    }
}
