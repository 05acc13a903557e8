#pragma once

#include <QDateTime>
#include <QString>

// Where backups go and what they are called. The folder functions the forms use are declared in
// services/Backup.h; these are the pieces the backup files share.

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
