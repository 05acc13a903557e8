#include "shell/DataCheckRunner.h"

#include "kit/FormKit.h"
#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Transaction.h"
#include "platform/widgets/Messages.h"
#include "services/Backup.h"
#include "services/DataCheck.h"
#include "shell/RestoreChoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

namespace {

// The check's result travels back to the window's thread by value.
struct CheckResult {
    QStringList faults;
    QString failure;
};

CheckResult runCheck(Db::FileCheck& check)
{
    CheckResult result;
    try {
        result.faults = check.run();
    } catch (const std::exception& e) {
        result.failure = ErrorText(e);
    }
    return result;
}

void recordClean(const QString& file)
{
    try {
        DataCheck::RecordCleanCheck(file, QDateTime::currentDateTime());
    } catch (const AppError&) {
        // A config.ini that cannot be written only means the next start checks again.
    }
}

// The restore of a running session: the same archive choice and question as at the start; the
// run ends after it, since every open form holds what was read before.
bool restoreWhileWorking()
{
    const QString folder = BackupFolder();
    const QString archive = ChooseArchiveForDamagedDatabase(
        folder, QStringLiteral("恢复完成后程序将退出，其他窗口中未保存的内容将丢失。"));
    if (archive.isEmpty())
        return false;
    QString before;
    try {
        WaitCursor wait;
        // The cure is offered to whoever sits at the damaged file, as it is at the start.
        before = RestoreDatabase(archive, folder, BackupBy::CommandLine);
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
    ShowInfo(QStringLiteral("数据已恢复。恢复前的数据库已另存为：\n%1\n\n程序将退出，请重新启动。").arg(QDir::toNativeSeparators(before)));
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    return true;
}

} // namespace

void ReportDamageWhileWorking(const QStringList& faults)
{
    Transaction::RefuseWrites(DataCheck::SavingStoppedText());
    while (ShowMessageWithAction(DataCheck::DamageText(faults), QStringLiteral("提示"), MsgIcon::Error,
                                 QStringLiteral("从备份恢复…")))
        if (restoreWhileWorking())
            return;
    if (ShowMessageWithAction(QStringLiteral("数据库文件已损坏，现在只能查看和导出，不能保存修改。\n\n"
                                             "如确需在这个文件上继续工作，请按“继续使用”；损坏可能因此扩大，请尽快从备份恢复。"),
                              QStringLiteral("提示"), MsgIcon::Warning, QStringLiteral("继续使用")))
        Transaction::AllowWrites();
}

TDataCheckRunner::TDataCheckRunner(const QString& file, QObject* parent)
    : QObject(parent), file_(file), status_(DataCheck::LastCheckText(file))
{
}

TDataCheckRunner::~TDataCheckRunner()
{
    if (!thread_)
        return;
    check_->cancel();
    thread_->wait();
}

bool TDataCheckRunner::Running() const { return thread_ != nullptr; }

void TDataCheckRunner::setStatus(const QString& text)
{
    status_ = text;
    emit StatusChanged(text);
}

void TDataCheckRunner::Start()
{
    if (thread_)
        return;
    check_ = std::make_unique<Db::FileCheck>(file_);
    Db::FileCheck* check = check_.get();
    // The worker makes, uses and closes its own connection; the answer comes back queued to this
    // object, which drops it when the window has gone meanwhile.
    thread_ = QThread::create([this, check] {
        const CheckResult result = runCheck(*check);
        QMetaObject::invokeMethod(this, [this, result] { done(result.faults, result.failure); }, Qt::QueuedConnection);
    });
    thread_->setParent(this);
    setStatus(QStringLiteral("数据检查中…"));
    thread_->start(QThread::LowPriority);
}

void TDataCheckRunner::done(const QStringList& faults, const QString& failure)
{
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    const bool cancelled = check_->cancelled();
    check_.reset();
    if (cancelled) {
        setStatus(DataCheck::LastCheckText(file_));
    } else if (!failure.isEmpty()) {
        // A busy or unreadable file is no finding: the next start checks again.
        setStatus(QStringLiteral("数据检查未完成"));
    } else if (faults.isEmpty()) {
        recordClean(file_);
        setStatus(DataCheck::LastCheckText(file_));
    } else {
        setStatus(QStringLiteral("数据已损坏，已停止保存"));
        ReportDamageWhileWorking(faults);
        if (Transaction::WritesRefused().isEmpty())
            setStatus(QStringLiteral("数据已损坏"));
    }
    emit Finished();
}

CheckOutcome CheckBeforeLogin(const QString& file, QStringList* faults)
{
    Db::FileCheck check(file);
    CheckResult result;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = runCheck(check); }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);

    QProgressDialog progress(QStringLiteral("正在检查整个数据库文件，请稍候…"), QStringLiteral("跳过"), 0, 0);
    progress.setWindowTitle(QStringLiteral("数据检查"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(400);
    progress.setMinimumWidth(360);
    QObject::connect(&progress, &QProgressDialog::canceled, [&check] { check.cancel(); });
    // A busy bar says nothing of how long: the seconds so far do.
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        progress.setLabelText(QStringLiteral("正在检查整个数据库文件，请稍候…（已用 %1 秒）").arg(elapsed.elapsed() / 1000));
    });
    tick.start(1000);
    progress.setValue(0);   // starts the wait after which the dialog shows itself

    worker->start();
    loop.exec();
    worker->wait();
    tick.stop();
    progress.reset();
    if (check.cancelled() || !result.failure.isEmpty())
        return CheckOutcome::Skipped;
    if (!result.faults.isEmpty()) {
        if (faults)
            *faults = result.faults;
        return CheckOutcome::Damaged;
    }
    recordClean(file);
    return CheckOutcome::Clean;
}
