#pragma once

#include "kit/ModalBase.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct TDbConnSettings;

// "连接设置": the file beside the program, or a PostgreSQL server shared by several workstations
// (address, port, database, user). Kept in config.ini; a password goes to the user's PostgreSQL
// password file or is typed for this run only. A change takes effect at the next start.
class TfrmRoConn : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmRoConn(QWidget* owner = nullptr);

    void FormShow() override;
    void btnOkClick();
    void btnTestClick();

private:
    void modeChanged();
    bool readFields(TDbConnSettings& settings);

    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* rbLocal = nullptr;
    QRadioButton* rbServer = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edtUrl = nullptr;
    QLineEdit* edtPort = nullptr;
    QLineEdit* edtDatabase = nullptr;
    QLineEdit* edtUser = nullptr;
    QLineEdit* edtPassword = nullptr;
    QCheckBox* chkSavePassword = nullptr;
    QPushButton* btnTest = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btn5 = nullptr;
};
