#pragma once

#include <QString>

// Where the program finds its own files and keeps the office's data. Never the current directory.
//
// A build or a portable copy keeps everything in the executable's folder. An installed program
// (its folder not writable, or laid out as <prefix>/bin beside <prefix>/share/tqsl) reads its
// own files from <prefix>/share/tqsl and keeps the database and config.ini in the user's data
// and configuration folders, since /usr/bin is no place for them even when root runs it.

// The program's own files: help files, report templates, description texts.
QString AppDir();                                 // always ends with '/'
QString AppFile(const QString& relativePath);     // AppDir() + relativePath

// The folder holding data/tqsl.db and the one holding config.ini; both end with '/'.
QString DataDir();
QString ConfigDir();
// Where open and save dialogs start: the program's folder for a build or a portable copy, the
// user's documents for an installed program (its own folder is not the user's to write).
QString DocumentDir();

enum class DataHome { BesideProgram, UserFolders };
// The rule above for an executable in exeDir; DataDir and ConfigDir apply it to the running one.
DataHome DataHomeFor(const QString& exeDir);
DataHome CurrentDataHome();

// Tests run the program's code from their own executable; they point every folder above at one
// temporary folder, which counts as beside the program.
void SetAppDirOverride(const QString& dir);       // empty restores the executable's folder
