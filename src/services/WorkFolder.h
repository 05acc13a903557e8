#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A work folder for one backup or restore, made inside the backup folder so the finished archive
// is renamed on the same disk, and removed when the returned object goes. Work folders that
// killed backups or restores left behind (a whole database copy each) are cleared first. Throws
// when the folder cannot be written.
std::unique_ptr<QTemporaryDir> MakeWorkFolder(const QString& backupFolder);
