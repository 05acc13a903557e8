#pragma once

class QString;
class TApplication;

// The start sequence of an interactive run, once the forms are registered; returns the process
// exit code.
int RunProgram(TApplication& app);

// Writes a new, empty data/tqsl.db in the data folder (setup); returns the process exit code.
int CreateDatabaseCommand();

// The scheduled backup and restore: no window and no question, 0 on success, a message on stderr
// otherwise. An empty folder is the one chosen last in the backup dialog, else backup/ beside
// the database. A restore backs the current database up first.
int BackupCommand(const QString& folder);
int RestoreCommand(const QString& archive);

// Sets the empty password of the operator: how a forgotten password of "001" is recovered. Run on
// the machine, where whoever can start it can read the database file anyway. 0 on success, 1 with
// a message on stderr (unknown code, no database, a read-only file).
int ResetPasswordCommand(const QString& operno);

// Answers what needs no window before anything starts: --help and --version (0), an unknown
// option (the usage on stderr, 2). -1 when the run goes on.
int AnswerCommandLine(int argc, char** argv);
