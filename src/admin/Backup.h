#pragma once

#include "kit/ModalBase.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// "数据备份": writes a checked backup archive of the database to the backup folder, and restores
// the database from such an archive. After a restore the run ends: every open page, the login
// and the menus were read from the data that is gone.
class TfrmBackup : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmBackup(QWidget* owner = nullptr);

    void FormCreate() override;
    void btnYesClick();
    void btnFolderClick();
    void btnRestoreClick();

    // What ends the run after a restore (tests put their own); empty restores the default.
    static void SetRunEnder(std::function<void()> ender);

private:
    // The folder the backup goes to, with the warning when it shares the database's disk.
    void showFolder(const QString& folder);

    QString folder_;
    QLabel* lblSameDisk = nullptr;
    QLineEdit* edtFolder = nullptr;
    QPushButton* btnFolder = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnCancel = nullptr;
};
