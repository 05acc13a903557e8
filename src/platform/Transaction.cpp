#include "platform/Transaction.h"

#include "platform/AppError.h"
#include "platform/Database.h"

namespace {
int g_depth = 0;
QString g_refused;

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
}

bool Transaction::active() { return g_depth > 0; }

void Transaction::RefuseWrites(const QString& why) { g_refused = why; }

void Transaction::AllowWrites() { g_refused.clear(); }

QString Transaction::WritesRefused() { return g_refused; }

Transaction::RestoreScope::RestoreScope() : refused_(g_refused) { g_refused.clear(); }

Transaction::RestoreScope::~RestoreScope() { g_refused = refused_; }
