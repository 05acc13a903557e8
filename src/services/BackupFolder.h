#pragma once

#include <QDateTime>
#include <QString>

// Where backups go and what they are called.

// backup/ beside the open database.
QString DefaultBackupFolder();
// The folder chosen last (config.ini), else the default.
QString BackupFolder();
void RememberBackupFolder(const QString& folder);
// True when folder (or, while it does not exist yet, the folder it would be made in) lies on the
// same disk as the open database file: a failing disk would take the backups with it.
bool BackupFolderOnDatabaseDisk(const QString& folder);

// The pieces below are shared by the backup files.

// The entry that holds the database inside every archive, and the archives' names:
// zt001yyyyMMdd_HHmmss.baz ("001" is the only account set).
inline const QString kBackupEntry = QStringLiteral("tqsl.db");
inline const QString kBackupPrefix = QStringLiteral("zt001");
inline const QString kBackupNameTime = QStringLiteral("yyyyMMdd_HHmmss");

QString NativePath(const QString& path);

// The file of the open session; throws when no database is open.
QString OpenDatabaseFile();

// The archives hold the local file; a server keeps its own backups. Throws on a server.
void RequireLocalDatabaseFile();

// Makes folder (readable by its owner only) when missing; returns its absolute path.
QString MakeBackupFolder(const QString& folder);

// Gives the finished archive made its name in folder, by the time taken (plus suffix): a name
// already taken (two backups in one second) moves on to the next second, so the names keep their
// pattern and nothing is overwritten. Returns the archive's path.
QString PlaceArchive(const QString& made, const QString& folder, const QDateTime& taken, const QString& suffix = QString());
