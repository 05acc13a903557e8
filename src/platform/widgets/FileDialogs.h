#pragma once

#include <QString>
#include <functional>

// Every file dialog of the program passes through here, so that tests can answer them.
//
// Filters are Qt's: "Excel Files(*.xls);;Excel 2007 文件(*.xlsx)". The answer's file name is
// empty when the user cancelled; selectedFilter is the filter in force when the user chose.

struct FileDialogRequest {
    enum class Kind { Save, Open, Folder };   // Folder: an existing folder, no filters
    Kind kind = Kind::Save;
    QString title;
    QString startDir;
    QString filters;
    QString proposedName;   // Save: the file name offered in startDir; empty offers none
};

struct FileDialogAnswer {
    QString fileName;         // empty: cancelled
    QString selectedFilter;   // empty from an answerer that does not say: the first filter
};

namespace FileDialogs {
using Handler = std::function<FileDialogAnswer(const FileDialogRequest&)>;

// Replaces the dialogs with another answerer (tests); returns the previous one. An empty
// handler restores the real dialogs.
Handler SetHandler(Handler handler);
} // namespace FileDialogs

// A file name to write to; an existing file is not questioned here (the caller replaces it).
// proposedName, when given, is offered in startDir for the user to accept or change.
QString AskSaveFileName(const QString& title, const QString& startDir, const QString& filters,
                        QString* selectedFilter = nullptr, const QString& proposedName = QString());
// An existing file to read.
QString AskOpenFileName(const QString& title, const QString& startDir, const QString& filters,
                        QString* selectedFilter = nullptr);
// An existing folder.
QString AskFolderName(const QString& title, const QString& startDir);
