#pragma once

#include <QString>

// The database, its journal and its backups hold wages and password hashes: the folders the
// program makes for them and the files it writes there are readable by their owner only.

// Makes path and any missing folder above it; the folders made here are the owner's alone
// (0700). A folder that exists keeps its mode. False when a folder cannot be made.
bool MakePrivateFolder(const QString& path);

// Gives an existing file the owner's read and write only (0600). False when that fails.
bool MakePrivateFile(const QString& path);
