#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;
namespace Db {
class FileCheck;
}

// The whole-file check of the session's database while the office works: on a read-only
// connection of its own in a worker thread, so nothing waits for it. Damage is reported at once;
// saving then stops until the office restores or chooses to go on.
class TDataCheckRunner : public QObject {
    Q_OBJECT
public:
    explicit TDataCheckRunner(const QString& file, QObject* parent = nullptr);
    // A check still running is stopped and waited for.
    ~TDataCheckRunner() override;

    void Start();
    bool Running() const;
    // "数据检查中…", the last clean check, or what the check found.
    QString StatusText() const { return status_; }

signals:
    void StatusChanged(const QString& text);
    // After every outcome, the damage report and the office's answers included.
    void Finished();

private:
    void done(const QStringList& faults, const QString& failure);
    void setStatus(const QString& text);

    QString file_;
    QString status_;
    std::unique_ptr<Db::FileCheck> check_;
    QThread* thread_ = nullptr;
};

// The same check before the login, when the last clean one is too long ago, under a progress
// dialog whose "跳过" leaves it to the check after the main window opens.
enum class CheckOutcome { Clean, Damaged, Skipped };
CheckOutcome CheckBeforeLogin(const QString& file, QStringList* faults);

// Tells the office that the file is damaged, stops saving and offers the restore; pressing
// "继续使用" lets saving go on.
void ReportDamageWhileWorking(const QStringList& faults);
