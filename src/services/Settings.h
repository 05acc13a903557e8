#pragma once

#include "platform/Database.h"

#include <QString>

// The settings of the office and of this workstation, typed, each with its default in one place.

// The office's parameters, as the parameter form edits them. A missing or blank value reads as
// the default below, and so does a switch that is not a whole number.
struct OfficeSettings {
    QString unitName;               // the organisation using the system, in the main window
    bool allowEditOthers = false;   // operators may change records other operators entered
    bool priceEditable = true;      // the unit price may differ from the catalogue's; only "0" locks it
    bool workersEditable = false;   // the workers of a multi-worker record may be chosen by hand
    bool entryByOrder = false;      // piece-work entry against an order is offered
    bool entryByProduct = false;    // by product
    bool entryByStep = false;       // by process step
    bool timeWageEntry = false;     // time wage (single-worker list only)
    bool overOrderGoesOn = false;   // entry goes on when a step's total exceeds the order

    // Whether entry of the piece-work kind jjtype ("201" … "204") is offered.
    bool entryOffered(const QString& jjtype) const;
};

// As stored at this moment: another workstation may have changed them since the login, so a
// form reads them when it needs them and a service inside its write transaction.
OfficeSettings ReadOfficeSettings();

// Stores every parameter in one transaction (the right to the parameter entry is checked there),
// logs it, and brings the run's settings in line with what was stored.
void SaveOfficeSettings(const OfficeSettings& settings);

// Which database this workstation works on: the file beside the program, or a PostgreSQL server
// shared by several workstations. Kept in config.ini; the password never is.
struct TDbConnSettings {
    bool server = false;
    Db::ServerSettings serverSettings;
};

// This workstation's own settings, kept in config.ini beside the program. Reads give the default
// when the file or the key is missing; writes throw AppError when the file cannot be saved.
namespace Workstation {

// The operator code of the last login, offered at the next (empty when none).
QString LastOperNo();
void SetLastOperNo(const QString& operno);

// The navigation group left open at the last close (1 when none).
int NavigationGroup();
void SetNavigationGroup(int index);

// The backup folder chosen last (empty when none was chosen).
QString BackupFolder();
void SetBackupFolder(const QString& folder);

// Days between full checks of the database file (7; never negative, 0 checks at every start), and
// the last check that found the file clean: which file and when ("yyyy-MM-dd HH:mm:ss").
int DataCheckDays();
QString CleanCheckFile();
QString CleanCheckTime();
void SetCleanCheck(const QString& file, const QString& time);

// The bank payment file's layout as last written here (BankFileLayoutText; empty when none).
QString BankFileLayout();
void SetBankFileLayout(const QString& text);

// Whether the scan desk sounds a tone for each accepted and refused scan (on unless turned off).
bool ScanSounds();
void SetScanSounds(bool on);

// Which database this workstation works on (the local file unless a server is set).
TDbConnSettings DatabaseConnection();
void SetDatabaseConnection(const TDbConnSettings& settings);

} // namespace Workstation

// The run's session: who is logged in (store/Session.h) and what the run keeps for its whole
// length, read once the operator is known and again when the office's settings are saved.

// Empties the identity and the settings: nobody is logged in yet.
void ClearSession();
// Reads the stored parameters into the run: whether operators may change other operators' records.
void LoadSessionSettings();
// Whether this run lets an operator change records other operators entered.
bool SessionAllowsEditingOthers();
