#pragma once

#include <QString>

#include <functional>

// A write unit on the session connection. The outermost guard starts with BEGIN IMMEDIATE, so
// another copy of the program on the same file waits instead of drawing the same numbers; a guard
// inside another joins it through a savepoint. Call commit() at the end of the unit; a guard that
// is destroyed uncommitted (an exception is passing) rolls its part back and lets the exception go
// on with its message unchanged.
class Transaction {
public:
    Transaction();
    ~Transaction();

    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

    static bool active();

    // Runs action once the outermost unit has committed, or at once when no unit is open. A unit
    // that rolls back drops the actions registered inside it, so what they announce never
    // happened. An action that throws is ignored: the write it follows is already stored.
    static void AfterCommit(std::function<void()> action);

    // Saving stops for the rest of the run (a damaged file was found while working): every new
    // write unit is refused with why, until AllowWrites. A unit already under way finishes.
    static void RefuseWrites(const QString& why);
    static void AllowWrites();
    // Why saving is stopped; empty while it goes on.
    static QString WritesRefused();

    // A restore is the cure of a damaged file: it writes while saving is stopped, which holds
    // again afterwards (the run ends after a restore anyway).
    class RestoreScope {
    public:
        RestoreScope();
        ~RestoreScope();
        RestoreScope(const RestoreScope&) = delete;
        RestoreScope& operator=(const RestoreScope&) = delete;

    private:
        QString refused_;
    };

private:
    int level_;
    bool done_ = false;
};
