#include "services/Settings.h"

#include "platform/ConfigFile.h"
#include "platform/Database.h"
#include "platform/Numbers.h"
#include "services/Params.h"
#include "store/Session.h"
#include "store/WorkRecords.h"

#include <QHash>

#include <algorithm>

namespace {

// The codes of the params rows; nothing outside this file names them.
const QString kUnitName = QStringLiteral("DW");
const QString kAllowEditOthers = QStringLiteral("OTHER");
const QString kPriceEditable = QStringLiteral("PRICE");
const QString kWorkersEditable = QStringLiteral("MDYPS");
const QString kEntryByOrder = QStringLiteral("JJTYPE_DD");
const QString kEntryByProduct = QStringLiteral("JJTYPE_SP");
const QString kEntryByStep = QStringLiteral("JJTYPE_GX");
const QString kTimeWageEntry = QStringLiteral("JJTYPE_TM");
const QString kOverOrderGoesOn = QStringLiteral("OVERGO");

// A switch stored as a whole number; blank or anything else reads as 0.
int switchValue(const QString& stored)
{
    const QString text = stored.trimmed();
    return IsDecimalInteger(text) ? text.toInt() : 0;
}

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

bool OfficeSettings::entryOffered(const QString& jjtype) const
{
    if (jjtype == kJjtypeOrder)
        return entryByOrder;
    if (jjtype == kJjtypeProduct)
        return entryByProduct;
    if (jjtype == kJjtypeStep)
        return entryByStep;
    if (jjtype == kJjtypeTime)
        return timeWageEntry;
    return false;
}

OfficeSettings ReadOfficeSettings()
{
    // Codes compare without regard to letter case, as the table's key does.
    QHash<QString, QString> stored;
    Query q(QStringLiteral("select pcode, pvalue from params"));
    q.exec();
    while (q.next())
        stored.insert(q.text(QStringLiteral("pcode")).toUpper(), q.text(QStringLiteral("pvalue")));

    OfficeSettings s;
    s.unitName = stored.value(kUnitName);
    s.allowEditOthers = stored.value(kAllowEditOthers).trimmed() == QLatin1String("1");
    s.priceEditable = stored.value(kPriceEditable).trimmed() != QLatin1String("0");
    s.workersEditable = stored.value(kWorkersEditable).trimmed() == QLatin1String("1");
    s.entryByOrder = switchValue(stored.value(kEntryByOrder)) == 1;
    s.entryByProduct = switchValue(stored.value(kEntryByProduct)) == 1;
    s.entryByStep = switchValue(stored.value(kEntryByStep)) == 1;
    s.timeWageEntry = switchValue(stored.value(kTimeWageEntry)) == 1;
    s.overOrderGoesOn = switchValue(stored.value(kOverOrderGoesOn)) != 0;
    return s;
}

void SaveOfficeSettings(const OfficeSettings& s)
{
    SaveParams({{kUnitName, s.unitName},
                {kAllowEditOthers, flag(s.allowEditOthers)},
                {kPriceEditable, flag(s.priceEditable)},
                {kWorkersEditable, flag(s.workersEditable)},
                {kEntryByOrder, flag(s.entryByOrder)},
                {kEntryByProduct, flag(s.entryByProduct)},
                {kEntryByStep, flag(s.entryByStep)},
                {kTimeWageEntry, flag(s.timeWageEntry)},
                {kOverOrderGoesOn, flag(s.overOrderGoesOn)}});
    LoadSessionSettings();
}

namespace Workstation {

namespace {

const QString kLogin = QStringLiteral("Login");
const QString kSystem = QStringLiteral("System");
const QString kDatabase = QStringLiteral("Database");
const QString kDataCheck = QStringLiteral("DataCheck");
constexpr int kDefaultGroup = 1;
constexpr int kDefaultCheckDays = 7;
const QString kDefaultHost = QStringLiteral("127.0.0.1");
constexpr int kDefaultPort = 5432;
const QString kDefaultDatabase = QStringLiteral("tqsl");

} // namespace

QString LastOperNo() { return ReadConfigString(kLogin, QStringLiteral("OperNo"), QString()); }
void SetLastOperNo(const QString& operno) { WriteConfigString(kLogin, QStringLiteral("OperNo"), operno); }

int NavigationGroup() { return ReadConfigInt(kSystem, QStringLiteral("GroupIndex"), kDefaultGroup); }
void SetNavigationGroup(int index) { WriteConfigInt(kSystem, QStringLiteral("GroupIndex"), index); }

QString BackupFolder() { return ReadConfigString(kSystem, QStringLiteral("BackupDir"), QString()).trimmed(); }
void SetBackupFolder(const QString& folder) { WriteConfigString(kSystem, QStringLiteral("BackupDir"), folder); }

QString BankFileLayout() { return ReadConfigString(QStringLiteral("BankFile"), QStringLiteral("Layout"), QString()); }
void SetBankFileLayout(const QString& text) { WriteConfigString(QStringLiteral("BankFile"), QStringLiteral("Layout"), text); }

int DataCheckDays() { return std::max(0, ReadConfigInt(kDataCheck, QStringLiteral("Days"), kDefaultCheckDays)); }
QString CleanCheckFile() { return ReadConfigString(kDataCheck, QStringLiteral("File"), QString()); }
QString CleanCheckTime() { return ReadConfigString(kDataCheck, QStringLiteral("Clean"), QString()); }

void SetCleanCheck(const QString& file, const QString& time)
{
    WriteConfigString(kDataCheck, QStringLiteral("File"), file);
    WriteConfigString(kDataCheck, QStringLiteral("Clean"), time);
}

bool ScanSounds() { return ReadConfigInt(QStringLiteral("Scan"), QStringLiteral("Sound"), 1) != 0; }
void SetScanSounds(bool on) { WriteConfigInt(QStringLiteral("Scan"), QStringLiteral("Sound"), on ? 1 : 0); }

TDbConnSettings DatabaseConnection()
{
    TDbConnSettings s;
    s.server = ReadConfigString(kDatabase, QStringLiteral("Engine"), QStringLiteral("local")) == QLatin1String("server");
    s.serverSettings.host = ReadConfigString(kSystem, QStringLiteral("URL"), kDefaultHost);
    s.serverSettings.port = ReadConfigInt(kSystem, QStringLiteral("Port"), kDefaultPort);
    s.serverSettings.database = ReadConfigString(kDatabase, QStringLiteral("Name"), kDefaultDatabase);
    s.serverSettings.user = ReadConfigString(kDatabase, QStringLiteral("User"), kDefaultDatabase);
    return s;
}

void SetDatabaseConnection(const TDbConnSettings& settings)
{
    WriteConfigString(kDatabase, QStringLiteral("Engine"), settings.server ? QStringLiteral("server") : QStringLiteral("local"));
    WriteConfigString(kSystem, QStringLiteral("URL"), settings.serverSettings.host);
    WriteConfigInt(kSystem, QStringLiteral("Port"), settings.serverSettings.port);
    WriteConfigString(kDatabase, QStringLiteral("Name"), settings.serverSettings.database);
    WriteConfigString(kDatabase, QStringLiteral("User"), settings.serverSettings.user);
}

} // namespace Workstation

void ClearSession()
{
    CurrentOperNo.clear();
    CurrentOperName.clear();
    AllowEditOthers = false;
}

void LoadSessionSettings() { AllowEditOthers = ReadOfficeSettings().allowEditOthers; }

bool SessionAllowsEditingOthers() { return AllowEditOthers; }
