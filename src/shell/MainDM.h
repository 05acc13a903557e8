#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Owns the database connection of the run.
class TdmMain : public QObject {
    Q_OBJECT
public:
    explicit TdmMain(QObject* parent = nullptr);
    ~TdmMain() override;

    // data/tqsl.db in DataDir(): beside the executable, or the user's data folder when installed.
    static QString DatabasePath();

    // True when the database file and its folder can be written.
    static bool DatabaseWritable(const QString& path);
    // Opens path as the session: read-write, or for reading only when the file or its folder cannot
    // be written (an operator can then log in, look and export; every save is refused with the
    // reason). Checks the version and applies the session settings. Throws AppError.
    static void OpenDatabaseFile(const QString& path, bool readOnly);
    // The database the connection settings name: the file (read-only when it cannot be written)
    // or the server; version checked, session settings applied. Throws AppError.
    static void OpenSessionDatabase();

    // Opens the database; on failure shows "连接数据库库失败(...)" titled "提示" and, for a server,
    // offers the connection settings and tries again with them. False when no connection came.
    bool ConnectDatabase();
    bool TryConnectDatabase();

    // The tables the login and the main window's start read: small whatever the years kept, so
    // checking them costs every start the same.
    static const QStringList& LoginTables();
    // The check of an opened session: the login's tables at every start; the whole file as well,
    // under a progress dialog, when its last clean check is too long ago. Throws DamagedDatabase.
    void CheckAtStart();
    // True when this start has checked the whole file, so the check after the window opens is
    // not needed.
    bool CheckedWholeFile() const { return checkedWhole_; }

    // A damaged file: the failure box offers "从备份恢复…" (and names `tqsl --restore`) until a
    // restore succeeds (true) or the box is closed (false).
    bool OfferRestore(const QString& reason);
    // Chooses an archive, checks it, asks, and restores the file from it, saving what was there.
    // False when cancelled or refused (shown).
    bool RestoreAtStart();

    // An installed program starts without a database: offers to create an empty one or the sample
    // workshop in the user's data folder. False when declined or the creation failed (shown).
    bool OfferNewDatabase();

    // The start of the run: (offer a database,) connect, then log in. False when the run must end (connection failed
    // or login cancelled; LoginCancelled is then true).
    bool DataModuleCreate();

private:
    bool checkedWhole_ = false;
};
