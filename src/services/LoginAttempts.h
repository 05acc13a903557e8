#pragma once

#include <QString>

// Wrong passwords at the login, counted per operator in the database: the wait they bring holds
// on every desk and across restarts, and ends with a good login or a reset of the password on the
// command line.

// Seconds to wait after this many wrong passwords in a row: none for the first two, 2 after the
// third, doubling with each further one, at most 60.
int LoginWaitSeconds(int failures);

enum class LoginOutcome {
    Accepted,        // the password is right: the count starts again
    WrongPassword,   // counted; waitMs is the wait it brings (0 for the first two)
    Waiting,         // tried while a wait holds: the password was not looked at, nothing counted
    Disabled,        // the password is right but the operator is disabled; the count stays
};

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::WrongPassword;
    qint64 waitMs = 0;   // until the operator may try again
};

// Checks operno's password and counts a wrong one, inside one write so that two desks trying at
// once count both. An unknown operator is a wrong password counted nowhere; a read-only database
// is checked and counts nothing.
LoginResult TryLogin(const QString& operno, const QString& password);

// Milliseconds until operno may try again; 0 when he may now or does not exist.
qint64 LoginWaitLeftMs(const QString& operno);

// The count starts again (inside the caller's write).
void ClearLoginFailures(const QString& operno);
