#pragma once

#include <QString>

#include <memory>

// Prepared statements of the session connection, kept by their text for the next statement with
// the same text: on a server Qt's driver spends round trips preparing each statement and another
// freeing it; on the file each is parsed anew. Query and the row streams take their statements
// here. The contract:
// - A kept statement serves one user at a time: Take hands it over (or nothing, and the user
//   prepares one), Give hands it back reset and without values.
// - Nothing kept outlives what it was prepared for: closing the session, connecting again after a
//   drop and a statement that changes the schema drop everything; a statement taken before that
//   is freed, not kept, when it is given back.
// - A server refuses every statement inside a unit that has failed, even the one that frees a
//   statement: what is freed then waits until the unit has ended.
// - At most kKeptStatements are kept; the one used longest ago goes first.
// Everything here runs on the session's thread and never calls into QSqlDatabase (a driver being
// destroyed gives its statements back from inside QSqlDatabase).
namespace Db::Statements {

inline constexpr int kKeptStatements = 128;

// A statement the cache holds: its destructor frees it.
class Kept {
public:
    virtual ~Kept() = default;
};

// Driver statements (Query) and the file's own statements (the row streams) are kept apart.
enum class Kind { Driver, File };

// Changes whenever everything kept is dropped; a statement is kept only under the one it was taken in.
quint64 Generation();

std::unique_ptr<Kept> Take(Kind kind, const QString& sql);
void Give(Kind kind, const QString& sql, std::unique_ptr<Kept> statement, quint64 generation);
// Frees a statement now, or once a failed server unit has ended.
void Release(std::unique_ptr<Kept> statement);

// Drops everything kept (the session closes or connected again, or the schema changes).
void DropAll();

// A server session's connection is open. Cleared before it closes: what is dropped after its
// driver has gone is freed without asking the server.
void SetServerSession(bool open);
// A statement found the server connection gone: nothing is freed through it any more.
void ServerConnectionLost();
// A statement failed on the server: the unit around it refuses every statement until it ends or
// goes back to a savepoint, and freeing waits until then.
void ServerStatementFailed();
// The session's unit began (or went back to a savepoint: healthy again) or ended.
enum class UnitStep { Begin, Restored, End };
void ServerUnit(UnitStep step);

// True for a statement after which nothing kept may be used: DDL, attaching, vacuum, settings.
bool ChangesSchema(const QString& sql);

} // namespace Db::Statements
