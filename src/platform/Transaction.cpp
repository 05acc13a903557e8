#include "platform/Transaction.h"

#include "platform/AppError.h"
#include "platform/Database.h"

#include <utility>
#include <vector>

namespace {
int g_depth = 0;
QString g_refused;

// Actions waiting for the outermost commit, with the level of the unit that registered them.
struct PendingAction {
    int level;
    std::function<void()> action;
};
std::vector<PendingAction> g_afterCommit;

void dropActionsFrom(int level)
{
    std::erase_if(g_afterCommit, [level](const PendingAction& p) { return p.level >= level; });
}

// The inner unit's actions now stand or fall with the unit around it.
void handActionsUp(int level)
{
    for (PendingAction& p : g_afterCommit)
        if (p.level >= level)
            p.level = level - 1;
}

void runAfterCommit()
{
    std::vector<PendingAction> due = std::exchange(g_afterCommit, {});
    for (PendingAction& p : due) {
        try {
            p.action();
        } catch (const std::exception&) {
            // The data is stored; a listener that fails must not report the write as failed.
        }
    }
}

QString savepoint(int level) { return QStringLiteral("sp%1").arg(level); }
} // namespace

Transaction::Transaction() : level_(g_depth)
{
    if (level_ == 0) {
        if (!g_refused.isEmpty())
            throw AppError(g_refused);
        const QStringList begin = Db::BeginWriteStatements();
        Db::Exec(begin.front());
        try {
            for (qsizetype i = 1; i < begin.size(); ++i)
                Db::Exec(begin[i]);
        } catch (...) {
            Db::Exec(QStringLiteral("rollback"));
            throw;
        }
    } else
        Db::Exec(QStringLiteral("savepoint ") + savepoint(level_));
    ++g_depth;
}

Transaction::~Transaction()
{
    if (done_)
        return;
    --g_depth;
    dropActionsFrom(level_);
    // A server that dropped the connection has rolled the unit back itself.
    if (Db::ConnectionLost())
        return;
    try {
        if (level_ == 0) {
            Db::Exec(QStringLiteral("rollback"));
        } else {
            Db::Exec(QStringLiteral("rollback to ") + savepoint(level_));
            Db::Exec(QStringLiteral("release ") + savepoint(level_));
        }
    } catch (const std::exception&) {
        // The original failure is what the user must see; a failed rollback ends with the connection.
    }
}

void Transaction::commit()
{
    if (done_)
        throw AppError(QStringLiteral("事务已结束"));
    if (level_ + 1 != g_depth)
        throw AppError(QStringLiteral("内层事务尚未结束"));
    if (level_ == 0)
        Db::Exec(QStringLiteral("commit"));
    else
        Db::Exec(QStringLiteral("release ") + savepoint(level_));
    done_ = true;
    --g_depth;
    if (level_ == 0)
        runAfterCommit();
    else
        handActionsUp(level_);
}

bool Transaction::active() { return g_depth > 0; }

void Transaction::AfterCommit(std::function<void()> action)
{
    if (g_depth == 0) {
        g_afterCommit.push_back({0, std::move(action)});
        runAfterCommit();
        return;
    }
    g_afterCommit.push_back({g_depth - 1, std::move(action)});
}

void Transaction::RefuseWrites(const QString& why) { g_refused = why; }

void Transaction::AllowWrites() { g_refused.clear(); }

QString Transaction::WritesRefused() { return g_refused; }

Transaction::RestoreScope::RestoreScope() : refused_(g_refused) { g_refused.clear(); }

Transaction::RestoreScope::~RestoreScope() { g_refused = refused_; }
