#pragma once

#include "kit/FormEvents.h"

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
    // The operator's next try waits this long from now (the database counts; this only shows it).
    void rememberWait(const QString& operno, qint64 waitMs);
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
    bool shown_ = false;

    // Per code (lower case: codes match without regard to case), the moment of the clock below
    // before which its next try waits, as the database last said.
    QHash<QString, qint64> waitUntil_;
    QElapsedTimer clock_;
    QTimer* waitTimer_ = nullptr;

    // Moving and sizing by hand where the window system cannot do it for us.
    DragMode drag_ = DragMode::None;
    QPoint dragStart_;
    QRect geometryAtStart_;
};
