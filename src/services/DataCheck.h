#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The whole-file check of the database: when it last passed, and when a start must make it again
// before the login. Kept in this workstation's config.ini with the file it is about, so that a
// check never writes into the data (a read-only file, or one whose saving was stopped, records it
// too) and a backup or a copy of the file does not carry this desk's knowledge along.
namespace DataCheck {

// Days a file may go without a clean whole-file check before a start makes one before the login
// (config.ini [DataCheck] Days, default 7; 0 checks at every start).
int IntervalDays();
// The last clean check of file on this workstation; invalid when none is known.
QDateTime LastCleanCheck(const QString& file);
void RecordCleanCheck(const QString& file, const QDateTime& at);
// True when the start must check file before the login: never checked here, checked more than
// IntervalDays() days before now, or a recorded time after now (the clock was wrong).
bool CheckDue(const QString& file, const QDateTime& now);

// "上次检查：yyyy-MM-dd HH:mm" for the status bar; "数据未检查" when none is known.
QString LastCheckText(const QString& file);
// What the office reads when the check found damage, with the way to restore.
QString DamageText(const QStringList& faults);
// Why saving is refused for the rest of the run after that.
QString SavingStoppedText();

} // namespace DataCheck
