/*
 * A shared import screen. The constructor builds a toolbar and a read-only grid whose columns come
 * from ImportColumns(kind), and FormCreate creates the ImportList that holds the rows. ImportFile
 * reads a workbook on a worker thread while a progress dialog and a local event loop keep the
 * window live, then appends the sheet to the list. btnSaveClick checks the list, asks for
 * confirmation, saves it with progress and then clears it. showList reloads the grid from the list
 * after each change; until FormCreate has run, import, save and showList do nothing.
 */
#include "masterdata/ImportForm.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/ClientDataSet.h"
#include "platform/WorkbookReader.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/Messages.h"
#include "shell/Desc.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <optional>

TImportForm::TImportForm(QWidget* owner, ImportKind kind, const QString& name, const QString& caption,
                         const QString& groupCaption, const QString& descFile)
    : TfrmInBase(owner), kind_(kind), descFile_(descFile)
{
    setObjectName(name);
    setWindowTitle(caption);

    ToolBar1 = MakeToolBar(this);
    btnExport = MakeToolButton(ToolBar1, QStringLiteral("btnExport"), QStringLiteral("导出模板"), QStyle::SP_DialogSaveButton);
    btnImport = MakeToolButton(ToolBar1, QStringLiteral("btnImport"), QStringLiteral("导入"), QStyle::SP_DialogOpenButton);
    btnSave = MakeToolButton(ToolBar1, QStringLiteral("btnSave"), QStringLiteral("保存"), QStyle::SP_DialogApplyButton);
    btnDesc = MakeToolButton(ToolBar1, QStringLiteral("btnDesc"), QStringLiteral("说明"), QStyle::SP_MessageBoxQuestion);

    auto* group = new QGroupBox(groupCaption, this);
    group->setObjectName(QStringLiteral("grpList"));
    cds = new ClientDataSet(this);
    cds->setObjectName(QStringLiteral("cds"));
    grid = new DBGrid(group);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(cds);
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setSortable(false);   // row numbers are the positions the checks name
    std::vector<GridColumn> columns;
    for (const ImportColumn& c : ImportColumns(kind))
        columns.push_back({.field = c.field, .title = c.title, .width = c.reading == ImportColumn::Reading::Text ? 100 : 80});
    grid->setColumns(std::move(columns));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(2, 2, 2, 2);
    groupLayout->addWidget(grid);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(group, 1);

    // Export and the description run inside Guard; import and save catch and report their own
    // failures.
    connect(btnExport, &QToolButton::clicked, this, [this] { Guard([this] { btnExportClick(); }); });
    connect(btnImport, &QToolButton::clicked, this, [this] { btnImportClick(); });
    connect(btnSave, &QToolButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnDesc, &QToolButton::clicked, this, [this] { Guard([this] { btnDescClick(); }); });
}

void TImportForm::FormCreate()
{
    Guard([this] {
        // The list is created here rather than in the constructor, so every action checks list_
        // before using it.
        list_ = std::make_unique<ImportList>(kind_);
        showList();
    });
}

void TImportForm::btnExportClick()
{
    // With an empty list the file holds only the titles: the template.
    ExportGridToXls(grid, windowTitle() + QStringLiteral("模板"));
}

void TImportForm::btnImportClick()
{
    const QString path = AskOpenFileName(QString(), DocumentDir(),
                                         QStringLiteral("Excel Files(*.xls *.xlsx);;Excel 97(*.xls);;Excel 2007(*.xlsx)"));
    // A cancelled file dialog gives an empty path.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    ImportFile(path);
}

void TImportForm::ImportFile(const QString& path)
{
    if (!list_)
        return;
    const QString name = QFileInfo(path).fileName();
    // A maximum of 0 shows a busy indicator until a total is known, and the 300 ms minimum keeps
    // the dialog hidden for quick reads.
    QProgressDialog progress(QStringLiteral("正在读取 %1 …").arg(name), QStringLiteral("取消"), 0, 0, this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);

    // The file is read on a worker thread so that the window keeps drawing and the user can stop.
    std::atomic_bool stop = false;
    // These counters are atomic because the reader thread writes them and the GUI-thread ticker
    // reads them.
    std::atomic_int rowsDone = 0;
    std::atomic_int rowCount = 0;
    // sheet and error are written only by the reader and read only after wait(), so no lock is
    // needed for them.
    std::optional<WorkbookSheet> sheet;
    QString error;
    QThread* reader = QThread::create([&] {
        try {
            // Returning false from the callback asks the reader to stop; the last argument is the
            // largest sheetColumn among this kind's columns.
            sheet = ReadWorkbook(path, [&](int done, int total) {
                rowsDone = done;
                rowCount = total;
                return !stop.load();
            }, std::ranges::max(ImportColumns(kind_), {}, &ImportColumn::sheetColumn).sheetColumn);
        } catch (const WorkbookReadStopped&) {
        } catch (const std::exception& e) {
            // A stopped read is swallowed above because stop is already set and the form returns
            // quietly. Any other failure is turned into text for the GUI thread.
            error = ErrorText(e);
        }
    });
    // The local loop keeps events flowing, so the dialog, its Cancel and the ticker work, until
    // the reader thread finishes.
    QEventLoop loop;
    connect(reader, &QThread::finished, &loop, &QEventLoop::quit);
    connect(&progress, &QProgressDialog::canceled, this, [&] { stop = true; });
    QTimer ticker;
    // The ticker polls every 100 ms. The dialog gets a real range only once the reader has
    // reported a total above zero.
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (rowCount > 0) {
            progress.setMaximum(rowCount);
            progress.setValue(rowsDone);
            progress.setLabelText(QStringLiteral("正在读取 %1：%2 / %3 行").arg(name).arg(rowsDone.load()).arg(rowCount.load()));
        }
    });
    ticker.start(100);
    reader->start();
    loop.exec();
    // finished is emitted from the ending thread, so wait() is what makes sure the thread has
    // returned before it is deleted and its results are read.
    reader->wait();
    delete reader;
    ticker.stop();
    progress.reset();

    // After Cancel, whatever was read is dropped, even if the read had already completed.
    if (stop)
        return;
    if (!error.isEmpty()) {
        ShowMessage(QStringLiteral("导入错误(") + error + QLatin1Char(')'), QStringLiteral("错误"), MsgIcon::Error);
        return;
    }
    try {
        const ImportReadOutcome outcome = list_->appendSheet(*sheet, name);
        showList();
        // A notice is shown only when ImportReadNotice has something to say about the append.
        if (const QString notice = ImportReadNotice(outcome); !notice.isEmpty())
            ShowInfo(notice);
    } catch (const std::exception& e) {
        ShowMessage(QStringLiteral("导入错误(") + ErrorText(e) + QLatin1Char(')'), QStringLiteral("错误"), MsgIcon::Error);
    }
}

void TImportForm::btnSaveClick()
{
    // An empty list gives no message and no save.
    if (!list_ || list_->rowCount() == 0)
        return;
    // The first problem found blocks the whole save.
    if (const QString problem = list_->firstProblem(); !problem.isEmpty()) {
        ShowInfo(problem);
        return;
    }
    if (!Confirm(QStringLiteral("确认操作吗？")))
        return;
    const int total = list_->rowCount();
    // Once the save has begun it runs to its end: it writes all rows or none.
    QProgressDialog progress(QStringLiteral("正在保存 %1 行…").arg(total), QString(), 0, total, this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    ImportSaveOutcome outcome;
    const bool saved = Guard([&] {
        outcome = list_->save([&](int done, int all) {
            progress.setValue(done);
            progress.setLabelText(QStringLiteral("正在保存：%1 / %2 行").arg(done).arg(all));
            // Excluding user input lets the dialog repaint without letting clicks reach the form
            // in the middle of the save.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    });
    progress.reset();
    // On failure the list is kept, so the same rows can be saved again.
    if (!saved)
        return;
    // For example, written 40 and existing 3 gives "操作成功(40)，已存在 3 行未导入".
    QString text = QStringLiteral("操作成功(%1)").arg(outcome.written);
    if (outcome.existing > 0)
        text += QStringLiteral("，已存在 %1 行未导入").arg(outcome.existing);
    if (outcome.withoutPrice)
        text += QStringLiteral("。新加的工序没有单价，请在产品中对这些产品执行\"更新单价\"");
    ShowInfo(text);
    // The list is cleared only after a successful save, so the same rows cannot be saved twice.
    list_->clear();
    showList();
}

void TImportForm::btnDescClick() { ShowDescFile(descFile_); }

void TImportForm::showList()
{
    if (list_)
        cds->load(list_->rows());
}
