#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

// A connection of its own to a database file that is not the session's (the database taken out
// of a backup archive, to be checked before it is used), closed and removed on leaving. The file
// must exist: it is never created. Failures throw AppError saying the backup's database is faulty.
class SideConnection {
public:
    explicit SideConnection(const QString& path);
    ~SideConnection();
    SideConnection(const SideConnection&) = delete;
    SideConnection& operator=(const SideConnection&) = delete;

    // The first column of every row; throws with the driver's words on failure.
    QStringList column(const QString& sql) const;

private:
    static inline std::atomic<int> counter_ = 0;
    QString name_;
};
