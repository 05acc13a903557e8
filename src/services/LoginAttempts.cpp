/*
 * Counts wrong passwords per operator in the operator table and derives from that count, together
 * with the time of the last failure, how long the next try must wait. TryLogin runs check inside
 * one transaction, reading the stored row with readStored and then either writing a new count with
 * countFailure or clearing it. A read-only database runs the same check without writing anything.
 * LoginWaitLeftMs reads the row and computes the remaining wait without checking a password.
 */
#include "services/LoginAttempts.h"

#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/PasswordHash.h"
#include "platform/Transaction.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace {

constexpr int kFreeFailures = 2;
constexpr int kFirstWaitSeconds = 2;
constexpr int kMaxWaitSeconds = 60;
constexpr int kStateDisabled = 1;
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

struct StoredLogin {
    bool found = false;
    QString hash;
    int state = 0;
    int failures = 0;
    QDateTime lastFailure;   // UTC; invalid when none
};

StoredLogin readStored(const QString& operno)
{
    StoredLogin s;
    Query q(QStringLiteral("select pwd, state, failcount, failtime from operator where operno = :operno"));
    q.bind(QStringLiteral(":operno"), operno).exec();
    if (!q.next())
        return s;
    s.found = true;
    s.hash = q.text(QStringLiteral("pwd"));
    s.state = q.toInt(QStringLiteral("state"));
    s.failures = q.toInt(QStringLiteral("failcount"));
    // A failtime that is empty or does not match kTimeFormat parses as invalid, and an invalid
    // last failure brings no wait.
    s.lastFailure = QDateTime::fromString(q.text(QStringLiteral("failtime")), kTimeFormat);
    s.lastFailure.setTimeZone(QTimeZone::utc());
    return s;
}

qint64 waitLeftMs(const StoredLogin& s)
{
    // Example: 4 failures give 4 s of waiting; with the last failure 1.5 s ago, 2500 ms are left.
    const qint64 waitMs = 1000LL * LoginWaitSeconds(s.failures);
    if (waitMs == 0 || !s.lastFailure.isValid())
        return 0;
    // A desk whose clock is behind the one that counted still waits no longer than the wait.
    return std::clamp<qint64>(waitMs - s.lastFailure.msecsTo(QDateTime::currentDateTimeUtc()), 0, waitMs);
}

void countFailure(const QString& operno, int failures)
{
    Query q(QStringLiteral("update operator set failcount = :n, failtime = :t where operno = :operno"));
    q.bind(QStringLiteral(":n"), failures)
        .bind(QStringLiteral(":t"), DateTimeMsText(QDateTime::currentDateTimeUtc()))
        .bind(QStringLiteral(":operno"), operno)
        .exec();
}

// The steps run in a fixed order. An unknown operator gets a wrong-password answer with nothing
// counted. A wait still running is reported before the password is looked at. A disabled operator
// is only reported after a right password, so that state is not revealed without one.
LoginResult check(const QString& operno, const QString& password, bool counting)
{
    const StoredLogin s = readStored(operno);
    if (!s.found)
        return {LoginOutcome::WrongPassword, 0};
    if (const qint64 left = waitLeftMs(s); left > 0)
        return {LoginOutcome::Waiting, left};
    if (!VerifyPassword(s.hash, password)) {
        if (!counting)
            return {LoginOutcome::WrongPassword, 0};
        countFailure(operno, s.failures + 1);
        // The wait returned comes from the new count, so the third failure already reports 2000
        // ms.
        return {LoginOutcome::WrongPassword, 1000LL * LoginWaitSeconds(s.failures + 1)};
    }
    if (s.state == kStateDisabled)
        return {LoginOutcome::Disabled, 0};
    // The stored row is cleared only when there is a count or a failure time to clear, which
    // spares a write on an ordinary login.
    if (counting && (s.failures != 0 || s.lastFailure.isValid()))
        ClearLoginFailures(operno);
    return {LoginOutcome::Accepted, 0};
}

} // namespace

int LoginWaitSeconds(int failures)
{
    if (failures <= kFreeFailures)
        return 0;
    // Three failures give 2 s, four give 4 s and seven give 32 s. Eight would give 64 s and is
    // capped at 60 s. From eight failures on, 60 s is returned without shifting, so a large count
    // cannot overflow the shift.
    const int doublings = failures - kFreeFailures - 1;
    return doublings >= 5 ? kMaxWaitSeconds : std::min(kFirstWaitSeconds << doublings, kMaxWaitSeconds);
}

LoginResult TryLogin(const QString& operno, const QString& password)
{
    // Without a write, check is told not to count and not to clear, and no transaction is opened.
    if (Db::IsReadOnly())
        return check(operno, password, false);
    Transaction tx;
    const LoginResult result = check(operno, password, true);
    tx.commit();
    return result;
}

qint64 LoginWaitLeftMs(const QString& operno) { return waitLeftMs(readStored(operno)); }

void ClearLoginFailures(const QString& operno)
{
    Query q(QStringLiteral("update operator set failcount = 0, failtime = null where operno = :operno"));
    q.bind(QStringLiteral(":operno"), operno).exec();
}
