#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QTemporaryDir;

// Checks on both sides of a backup: the database inside an archive, and the open database itself.

struct BackupFileInfo {
    QDateTime taken;   // the archive entry's time
    qint64 size = 0;   // of the database inside
};
// Throws AppError unless the archive holds a database of this program, at a version it can use,
// that passes the integrity check.
BackupFileInfo CheckBackupFile(const QString& archive);

// Extracts the archive's database into work and checks it: whole, of this program, at a version
// it can use. Returns the extracted file's path; throws AppError in the user's words.
QString ExtractCheckedDatabase(const QString& archive, const QTemporaryDir& work);

// True when the open database fails SQLite's full check (every index against its table too): a
// list of faults, or a read that stops on a damaged page. A database that is merely busy is not.
bool SessionDamaged(QStringList* faults = nullptr);

// Faults of a check as one line for a message, at most the first three.
QString FaultLine(const QStringList& faults);
