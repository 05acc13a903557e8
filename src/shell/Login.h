#pragma once

#include "shell/FormEvents.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QPoint>
#include <QRect>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The login dialog "系统登陆": identifies the operator before the main window exists. Accepted
// only after a successful check, with CurrentOperNo and CurrentOperName set for the run.
class TfrmLogin : public QDialog, public TFormEvents {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    ~TfrmLogin() override;

    void FormShow() override;
    // Looks up the operator typed in the code box; true when found.
    bool edtCodeExit();
    void btnOkClick();
    // Starts moving or sizing the borderless dialog from a press on the background.
    void Image1MouseDown(const QPoint& pos, const QPoint& globalPos);

    // Seconds to wait before the next try after this many wrong passwords in a row for one code:
    // 1, 2, 4 … up to 30; never a lock that only an administrator could lift.
    static int LoginDelaySeconds(int failures);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class DragMode { None, Move, SizeTopLeft, SizeTopRight, SizeTop };

    void buildLayout();
    // Enter in the code and password boxes moves on as Tab does; true when handled.
    bool edtCodeKeyPress(QKeyEvent* key);
    void paintBackground();
    void clearFound();
    void refuse(const QString& message, const QString& logReason);
    // A wrong password for the code found: the next try of that code waits, growing each time.
    void slowDown();
    // The OK button and the wait shown follow the code in the box now.
    void updateWait();
    qint64 waitLeftMs() const;
    // "001" logged in with the empty password: he is asked to set one (he may decline).
    void askForPassword();
    void dragTo(const QPoint& globalPos);

    QLabel* Image1 = nullptr;
    QLabel* lblCode = nullptr;
    QLineEdit* edtCode = nullptr;
    QLabel* lblPwd = nullptr;
    QLineEdit* edtPwd = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtName = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblWait = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // The operator of the last successful lookup; the password stays in the database.
    QString foundCode_;
    QString foundName_;
    int foundState_ = 0;
    bool shown_ = false;

    // Wrong passwords in a row per code (lower case: codes match without regard to case) and the
    // moment of the clock below before which that code's next try waits.
    struct Failures {
        int count = 0;
        qint64 until = 0;
    };
    QHash<QString, Failures> failures_;
    QElapsedTimer clock_;
    QTimer* waitTimer_ = nullptr;

    // Moving and sizing by hand where the window system cannot do it for us.
    DragMode drag_ = DragMode::None;
    QPoint dragStart_;
    QRect geometryAtStart_;
};
