#pragma once

#include <QList>
#include <QString>

#include <utility>

// The zip side of a backup archive: one file stored under one entry name, deflated, so that any
// unzip tool opens it. Both throw AppError in the user's words.

// Writes a new archive at zipPath (which must not exist) holding sourceFile as entryName.
void ZipOneFile(const QString& zipPath, const QString& entryName, const QString& sourceFile);
// The same for several files, each (entry name, file), in this order.
void ZipFiles(const QString& zipPath, const QList<std::pair<QString, QString>>& entries);

// Extracts entryName of the archive to targetFile (replaced when present). The entry's checksum
// is verified while reading; an archive without the entry, damaged or not a zip, throws.
void UnzipOneFile(const QString& zipPath, const QString& entryName, const QString& targetFile);
