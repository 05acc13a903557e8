#pragma once

#include <QString>
#include <vector>

// The rows every new database starts with: code schemes, parameters, numbering rules, the
// administrator and the navigation catalogue.
struct DeliveredModule {
    int moduleid;
    QString modulename;
    int imageindex;
};

struct DeliveredMenu {
    int menuid;
    QString menuname;
    int moduleid;
    QString classname;
    QString showtype;   // "IN" opens in a page, "MD" as a dialog
    int imageindex;
};

struct DeliveredFunction {
    int menuid;
    int funcid;
    QString funcname;
};

const std::vector<DeliveredModule>& DeliveredModules();
const std::vector<DeliveredMenu>& DeliveredMenus();
const std::vector<DeliveredFunction>& DeliveredFunctions();

// The individual income tax table delivered in the parameter "TAXTABLE" (upper bound:rate %:quick
// deduction per step, the last step open).
inline constexpr const char* kDeliveredTaxTable =
    "36000.00:3:0.00;144000.00:10:2520.00;300000.00:20:16920.00;420000.00:25:31920.00;"
    "660000.00:30:52920.00;960000.00:35:85920.00;:45:181920.00";

// Inserts all delivered rows on the session connection (inside the caller's transaction).
void InsertDeliveredRows();
// The delivered modules, menu entries and functions an older database lacks; the upgrade runs it,
// so a new navigation entry reaches installed databases with the next version.
void InsertMissingNavigation();
