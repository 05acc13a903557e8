#include "platform/StatementCache.h"

#include <QRegularExpression>

#include <array>
#include <limits>
#include <unordered_map>
#include <vector>

namespace Db::Statements {

namespace {

struct Entry {
    std::unique_ptr<Kept> statement;
    quint64 lastUse = 0;
};

using Entries = std::unordered_map<QString, Entry>;

struct Cache {
    std::array<Entries, 2> byKind;
    quint64 generation = 1;
    quint64 clock = 0;
    bool server = false;
    bool serverLost = false;
    bool unitOpen = false;
    bool statementFailed = false;   // in the open unit, since it began or went back to a savepoint
    // Freed once the failed unit has ended.
    std::vector<std::unique_ptr<Kept>> waiting;
};

Cache& cache()
{
    static Cache c;
    return c;
}

Entries& kept(Kind kind) { return cache().byKind[kind == Kind::Driver ? 0 : 1]; }

// Freeing a statement must wait while the server would refuse it: after a statement failed in a
// unit the server refuses everything until the unit ends (or goes back to a savepoint), and a
// connection found gone takes nothing.
bool serverRefuses()
{
    const Cache& c = cache();
    return c.server && (c.serverLost || c.statementFailed);
}

void freeWaiting()
{
    if (!cache().waiting.empty() && !serverRefuses())
        cache().waiting.clear();
}

void evictOldest(Entries& entries)
{
    auto oldest = entries.end();
    quint64 use = std::numeric_limits<quint64>::max();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->second.lastUse < use) {
            use = it->second.lastUse;
            oldest = it;
        }
    }
    if (oldest == entries.end())
        return;
    std::unique_ptr<Kept> statement = std::move(oldest->second.statement);
    entries.erase(oldest);
    Release(std::move(statement));
}

} // namespace

quint64 Generation() { return cache().generation; }

std::unique_ptr<Kept> Take(Kind kind, const QString& sql)
{
    freeWaiting();
    Entries& entries = kept(kind);
    const auto it = entries.find(sql);
    if (it == entries.end())
        return nullptr;
    std::unique_ptr<Kept> statement = std::move(it->second.statement);
    entries.erase(it);
    return statement;
}

void Give(Kind kind, const QString& sql, std::unique_ptr<Kept> statement, quint64 generation)
{
    if (!statement)
        return;
    Entries& entries = kept(kind);
    // Two users of one text at once: the first one back stays kept.
    if (generation != cache().generation || entries.count(sql) != 0) {
        Release(std::move(statement));
        return;
    }
    if (entries.size() >= size_t(kKeptStatements))
        evictOldest(entries);
    entries.emplace(sql, Entry{std::move(statement), ++cache().clock});
}

void Release(std::unique_ptr<Kept> statement)
{

    if (!statement)
        return;
    if (serverRefuses())
        cache().waiting.push_back(std::move(statement));
    else
        statement.reset();
}

void DropAll()
{

    Cache& c = cache();
    ++c.generation;
    for (Entries& entries : c.byKind) {
        Entries dropped;
        dropped.swap(entries);
        for (auto& [sql, e] : dropped)
            Release(std::move(e.statement));
    }
    freeWaiting();
}

void SetServerSession(bool open)
{
    cache().server = open;
    cache().serverLost = false;
    cache().unitOpen = false;
    cache().statementFailed = false;
}

void ServerConnectionLost() { cache().serverLost = true; }

void ServerStatementFailed()
{
    if (cache().unitOpen)
        cache().statementFailed = true;
}

void ServerUnit(UnitStep step)
{
    Cache& c = cache();
    c.unitOpen = step != UnitStep::End;
    c.statementFailed = false;
    freeWaiting();
}

bool ChangesSchema(const QString& sql)
{
    static const QRegularExpression first(QStringLiteral("^\\s*(create|alter|drop|attach|detach|vacuum|reindex|pragma|set)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return first.match(sql).hasMatch();
}

} // namespace Db::Statements
