/*
 * Every file and folder question goes through Ask, which builds a FileDialogRequest and gives it
 * to the installed handler, or to the real Qt dialog when none is set. Ask then supplies the first
 * filter when the answerer named none, and returns no filter on cancel. SetHandler swaps the
 * handler and returns the previous one, so a test can put it back. The three public functions
 * differ only in the kind they pass and in the fields they fill.
 */
#include "platform/widgets/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace {

FileDialogs::Handler& handler()
{
    // A function-local static, so it is built on first use; while it is an empty std::function,
    // Ask shows the real dialogs.
    static FileDialogs::Handler h;
    return h;
}

FileDialogAnswer ShowDialog(const FileDialogRequest& r)
{
    FileDialogAnswer answer;
    QWidget* parent = QApplication::activeWindow();
    if (r.kind == FileDialogRequest::Kind::Save) {
        // With a proposed name the dialog opens on startDir joined with that name, so the name is
        // already filled in.
        const QString start = r.proposedName.isEmpty() ? r.startDir : QDir(r.startDir).filePath(r.proposedName);
        answer.fileName = QFileDialog::getSaveFileName(parent, r.title, start, r.filters, &answer.selectedFilter,
                                                       QFileDialog::DontConfirmOverwrite);
    }
    else if (r.kind == FileDialogRequest::Kind::Open)
        answer.fileName = QFileDialog::getOpenFileName(parent, r.title, r.startDir, r.filters, &answer.selectedFilter);
    else
        answer.fileName = QFileDialog::getExistingDirectory(parent, r.title, r.startDir);
    return answer;
}

QString Ask(FileDialogRequest::Kind kind, const QString& title, const QString& startDir, const QString& filters,
            QString* selectedFilter, const QString& proposedName = QString())
{
    const FileDialogRequest request{kind, title, startDir, filters, proposedName};
    FileDialogAnswer answer = handler() ? handler()(request) : ShowDialog(request);
    // section takes the text before the first ";;", e.g. "A(*.a);;B(*.b)" gives "A(*.a)"; with no
    // filters it stays empty.
    if (answer.selectedFilter.isEmpty())
        answer.selectedFilter = filters.section(QStringLiteral(";;"), 0, 0);
    if (selectedFilter)
        *selectedFilter = answer.fileName.isEmpty() ? QString() : answer.selectedFilter;
    return answer.fileName;
}

} // namespace

namespace FileDialogs {

Handler SetHandler(Handler h)
{
    Handler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace FileDialogs

QString AskSaveFileName(const QString& title, const QString& startDir, const QString& filters, QString* selectedFilter,
                        const QString& proposedName)
{
    return Ask(FileDialogRequest::Kind::Save, title, startDir, filters, selectedFilter, proposedName);
}

QString AskOpenFileName(const QString& title, const QString& startDir, const QString& filters, QString* selectedFilter)
{
    return Ask(FileDialogRequest::Kind::Open, title, startDir, filters, selectedFilter);
}

QString AskFolderName(const QString& title, const QString& startDir)
{
    return Ask(FileDialogRequest::Kind::Folder, title, startDir, QString(), nullptr);
}
