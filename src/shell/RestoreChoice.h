#pragma once

#include <QString>

// The archive to restore over a damaged database: chosen through the file-dialog seam in the backup
// folder, checked, and confirmed with the clerk ("…替换当前已损坏的数据库…", with `consequence`
// before the question when the restore has more to say). Empty when cancelled, declined or when
// the archive is refused (the refusal is shown).
QString ChooseArchiveForDamagedDatabase(const QString& folder, const QString& consequence = QString());
