/*
 * Masks ID card and bank account numbers for operators who lack the private-data function right,
 * and puts the stored numbers back when a masked value returns from a form. A value counts as
 * masked when it contains an asterisk; it is accepted only if it equals the mask of the stored
 * number.
 */
#include "services/PersonPrivate.h"

#include "platform/AppError.h"
#include "services/Rights.h"
#include "store/MenuIds.h"
#include "store/Session.h"

namespace {

// Keeps head leading and tail trailing characters and stars the rest; text no longer than
// head+tail becomes all stars. For example, 8 characters with head 0 and tail 4 give 4 stars
// followed by the last 4.
QString keepLast(const QString& text, int head, int tail)
{
    if (text.size() <= head + tail)
        return QString(text.size(), QLatin1Char('*'));
    return text.left(head) + QString(text.size() - head - tail, QLatin1Char('*')) + text.right(tail);
}

// Unmasked input is kept as typed. Masked input must equal the stored number's mask, and with no
// stored number (a new record) it is refused.
void restore(QString& given, const QString& stored, const char* refusal, QString (*mask)(const QString&))
{
    if (!IsMaskedText(given))
        return;
    if (stored.isEmpty() || mask(stored) != given)
        throw Refusal(QString::fromUtf8(refusal));
    given = stored;
}

} // namespace

bool MayViewPersonPrivate() { return HasFuncRight(CurrentOperNo, kMenuPerson, kFuncPersonPrivate); }

// An 18-character number also keeps its first 6 characters; any other length keeps only the last
// 4.
QString MaskedIdCard(const QString& sfz) { return sfz.isEmpty() ? sfz : keepLast(sfz, sfz.size() == 18 ? 6 : 0, 4); }

QString MaskedAccount(const QString& account) { return account.isEmpty() ? account : keepLast(account, 0, 4); }

bool IsMaskedText(const QString& text) { return text.contains(QLatin1Char('*')); }

void MaskPersonPrivate(ResultSet& rows)
{
    const int sfz = rows.columnIndex(QStringLiteral("sfz"));
    const int acct = rows.columnIndex(QStringLiteral("bankacct"));
    // Skips the right lookup when the list has neither column or has no rows.
    if ((sfz < 0 && acct < 0) || rows.rowCount() == 0 || MayViewPersonPrivate())
        return;
    for (QVariantList& row : rows.rows) {
        if (sfz >= 0)
            row[sfz] = MaskedIdCard(row[sfz].toString());
        if (acct >= 0)
            row[acct] = MaskedAccount(row[acct].toString());
    }
}

EntryProblem PersonEntryProblem(const TPerson& person)
{
    TPerson checked = person;
    if (IsMaskedText(checked.sfz))
        checked.sfz.clear();
    if (IsMaskedText(checked.bankacct))
        checked.bankacct.clear();
    return PersonProblem(checked);
}

void RestoreMaskedPrivate(TPerson& given, const TPerson* stored)
{
    restore(given.sfz, stored ? stored->sfz : QString(), "身份证号不完整，请重新输入", MaskedIdCard);
    restore(given.bankacct, stored ? stored->bankacct : QString(), "银行账号不完整，请重新输入", MaskedAccount);
}
