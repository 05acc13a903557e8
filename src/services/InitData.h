#pragma once

#include "store/AdminRecords.h"

#include <QString>

#include <utility>
#include <vector>

// Data initialisation: empties the chosen groups of tables. "001", the operator who runs it and
// the fixed catalogues (params, codes, modules, menus, menus2, djparams) always survive.

// Empties the groups in one transaction and logs it; either every chosen group is emptied or
// none. Needs the right to the initialisation entry. The change history keeps a line per emptied
// table with its count, written after the wipe, so it survives even when the history is emptied.
void InitData(const TInitItem& selection);

// The statements of the chosen groups, in their order, on the session connection; the caller
// holds the transaction. Gives each emptied table with the number of rows it held.
std::vector<std::pair<QString, int>> WipeData(const TInitItem& selection);
