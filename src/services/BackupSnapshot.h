#pragma once

#include <QString>

// Takes a consistent snapshot of the open database while the program and others keep working,
// zips it in folder (made when missing), reads the archive back and checks its database, and only
// then gives it its final name. Returns the archive's path. A copy that fails its check because
// the open database itself is damaged throws Db::DamagedDatabase pointing to restore. No right is
// checked and nothing is logged: that is for the caller.
QString TakeBackupSnapshot(const QString& folder);
