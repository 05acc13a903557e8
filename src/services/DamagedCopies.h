#pragma once

#include <QString>

#include <functional>

// The safety copy of a database too damaged for a snapshot: the file and its journal as they are,
// zipped under their own names as zt001yyyyMMdd_HHmmss-damaged.baz in folder (made when missing).
// It is for someone who wants to rescue what can be read; it does not pass as a backup to restore.
// Each returns the copy's path.

// Of file, which the session does not hold. abandon (when given) ends what kept the journal still
// while the files were copied; it runs once, whether the copy succeeds or not.
QString CopyDamagedFile(const QString& folder, const QString& file, const std::function<void()>& abandon = {});

// Of the open session's file, read inside a read transaction so the journal does not start over
// while the two files are copied.
QString CopyDamagedSession(const QString& folder);
