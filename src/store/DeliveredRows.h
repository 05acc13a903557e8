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

// Inserts all delivered rows on the session connection (inside the caller's transaction).
void InsertDeliveredRows();
// The delivered modules, menu entries and functions an older database lacks; the upgrade runs it,
// so a new navigation entry reaches installed databases with the next version.
void InsertMissingNavigation();
