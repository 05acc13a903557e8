#pragma once

#include "store/AdminRecords.h"

// Data initialisation: empties the chosen groups of tables. "001", the operator who runs it and
// the fixed catalogues (params, codes, modules, menus, menus2, djparams) always survive.

// Empties the groups in one transaction and logs it; either every chosen group is emptied or
// none. Needs the right to the initialisation entry.
void InitData(const TInitItem& selection);

// The statements of the chosen groups, in their order, on the session connection; the caller
// holds the transaction.
void WipeData(const TInitItem& selection);
