#pragma once

#include "services/BackupCheck.h"
#include "services/BackupFolder.h"

#include <QDateTime>
#include <QString>

// Backups of the open database: zip archives named zt001yyyyMMdd_HHmmss.baz ("001" is the only
// account set) that hold the database as tqsl.db, so any unzip tool opens them.

// Who asks: an operator needs the right to the backup entry; the command line runs on the
// machine, where whoever can start it can copy the file anyway.
enum class BackupBy { Operator, CommandLine };

// Takes a consistent snapshot of the open database while the program and others keep working,
// archives it in folder (made when missing), reads the archive back and checks its database,
// and only then gives it its final name (readable by its owner only). Returns the archive's path.
// A copy that fails its check because the open database itself is damaged says so and points to
// restore. A backup only reads: a read-only database is backed up as well (without the log line,
// which would be a write). The archive decides success: a log line that cannot be written (another
// desk holds the write lock) does not fail the backup; its reason goes to unlogged when given.
// Work folders that killed backups left behind are cleared as a backup starts.
QString BackupDatabase(const QString& folder, BackupBy by = BackupBy::Operator, QString* unlogged = nullptr);

// Replaces the content of the open database with the archive's: the archive is checked, the
// current database is backed up to folder, then every table is rebuilt and refilled in one
// transaction. On any failure the current database is as it was. Returns the path of the backup
// taken before; for a database too damaged for a snapshot, of its raw copy (the file and its
// journal as they are, zt001yyyyMMdd_HHmmss-damaged.baz), after which the restore goes on and the
// file is compacted. A restore ends only on a database that passes the check the start makes: one
// that an earlier, interrupted restore left unfinished is compacted, so restoring again cures it.
// A read-only database is refused. The caller must not rely on anything read before (the run
// should start again).
QString RestoreDatabase(const QString& archive, const QString& folder, BackupBy by = BackupBy::Operator);

// The restore of the machine (the start of a run on a damaged file, the command line): opens file
// as the session and restores it as above, without an operator's right. A file too damaged to be
// opened at all is kept as it is (its -damaged.baz copy), replaced by a new one and filled from
// the archive. The archive is checked before anything is touched. Leaves the file open as the
// session; returns the path of what was saved before.
QString RestoreDatabaseFile(const QString& archive, const QString& file, const QString& folder);
