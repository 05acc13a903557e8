#pragma once

// ID card and bank account numbers are shown in full only to operators with the right to see them
// (function kFuncPersonPrivate of the employee entry); everyone else reads them masked, in lists
// and on slips alike.

#include "platform/ResultSet.h"
#include "services/CatalogueRules.h"
#include "store/CatalogueRecords.h"

#include <QString>

// Whether the logged-in operator sees the numbers in full.
bool MayViewPersonPrivate();

// "110105********123X": the region and the last four kept; anything else but its last four hidden.
QString MaskedIdCard(const QString& sfz);
// "************5678": the last four kept.
QString MaskedAccount(const QString& account);
bool IsMaskedText(const QString& text);

// Masks the sfz and bankacct columns a list has, unless the operator may see them.
void MaskPersonPrivate(ResultSet& rows);

// The employee dialog's rule: PersonProblem, with a number still masked as shown left to the
// service, which puts the stored one back (RestoreMaskedPrivate) before the same rule.
EntryProblem PersonEntryProblem(const TPerson& person);

// A record coming back from a dialog that showed masked numbers: a number still masked as shown
// stands for the stored one; a masked number that is not the stored one's mask is refused
// ("身份证号不完整，请重新输入", "银行账号不完整，请重新输入"). stored is null for a new employee.
void RestoreMaskedPrivate(TPerson& given, const TPerson* stored);
