/*
 * Employee catalogue services: listing and searching with private numbers masked, adding, updating
 * (including code changes), deleting and bulk import. Most writes check the menu right and trim
 * the record first. Inside one transaction they then restore masked numbers, validate the record,
 * watch the row for change history, write, log and commit, and only then announce the change. A
 * code change also moves the employee's step assignments and default-worker marks to the new code.
 */
#include "services/Persons.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/LikePattern.h"
#include "platform/Pinyin.h"
#include "platform/Transaction.h"
#include "services/CatalogueRules.h"
#include "services/PersonPrivate.h"
#include "services/Rights.h"
#include "services/RowChecks.h"
#include "services/TextSearch.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/DBFun.h"
#include "store/OperationLog.h"

namespace {

// The shared select list; each caller appends its own join and where clause. NULL tprice and NULL
// state both read as 0.
const QString kPersonColumns = QStringLiteral(
    "select p.psno, p.psname, p.hlpcode, p.bmno, coalesce(p.tprice, 0) as tprice, p.job, p.sex, p.age, p.birthday, "
    "p.degree, p.sfz, p.addr, p.phone, p.mm, coalesce(p.state, 0) as state, dp.bmname, p.bankname, p.bankacct "
    "from person p ");

// Blank text is stored as NULL. Other text must parse through DateOfText and is stored in
// DateText's form; otherwise the AppError quotes the text.
QVariant birthdayValue(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    const QDate date = DateOfText(text.trimmed());
    if (!date.isValid())
        throw AppError(QStringLiteral("出生日期无效：") + text);
    return DateText(date);
}

// Birthday is converted while binding, so an invalid date throws here, before exec.
void bindPerson(Query& q, const TPerson& p)
{
    q.bind(QStringLiteral(":psno"), p.psno)
        .bind(QStringLiteral(":psname"), p.psname)
        .bind(QStringLiteral(":hlpcode"), p.hlpcode)
        .bind(QStringLiteral(":bmno"), p.bmno)
        .bind(QStringLiteral(":tprice"), p.tprice)
        .bind(QStringLiteral(":job"), p.job)
        .bind(QStringLiteral(":sex"), p.sex)
        .bind(QStringLiteral(":age"), p.age)
        .bind(QStringLiteral(":birthday"), birthdayValue(p.birthday))
        .bind(QStringLiteral(":degree"), p.degree)
        .bind(QStringLiteral(":sfz"), p.sfz)
        .bind(QStringLiteral(":addr"), p.addr)
        .bind(QStringLiteral(":phone"), p.phone)
        .bind(QStringLiteral(":mm"), p.mm)
        .bind(QStringLiteral(":state"), p.xstate)
        .bind(QStringLiteral(":bankname"), p.bankname)
        .bind(QStringLiteral(":bankacct"), p.bankacct);
}

// The numbers as stored, for a record whose masked numbers stand for them.
TPerson storedPrivate(const QString& psno)
{
    // An unknown code gives empty numbers, so RestoreMaskedPrivate then refuses any masked value.
    Query q(QStringLiteral("select sfz, bankacct from person where psno = :psno"));
    q.bind(QStringLiteral(":psno"), psno).exec();
    TPerson p;
    if (q.next()) {
        p.sfz = q.value(0).toString();
        p.bankacct = q.value(1).toString();
    }
    return p;
}

bool personExists(const QString& psno)
{
    Query q(QStringLiteral("select 1 from person where psno = :psno"));
    q.bind(QStringLiteral(":psno"), psno);
    return AnyRow(q);
}

// An unreferenced employee's step assignments and default-worker marks follow his new code.
// Assignments left under the new code by a deleted employee give way where they would collide.
void moveStepReferences(const QString& oldCode, const QString& newCode)
{
    // Runs first: it drops the new code's assignments for steps the old code also has, so the
    // update below leaves one row per step under the new code, not two.
    Query clash(QStringLiteral("delete from jjgx_ps where psno = :new "
                               "and gxno in (select gxno from jjgx_ps where psno = :old)"));
    clash.bind(QStringLiteral(":new"), newCode).bind(QStringLiteral(":old"), oldCode).exec();
    Query assignments(QStringLiteral("update jjgx_ps set psno = :new where psno = :old"));
    assignments.bind(QStringLiteral(":new"), newCode).bind(QStringLiteral(":old"), oldCode).exec();
    // The default-worker marks in jjgx follow the new code as well.
    Query defaults(QStringLiteral("update jjgx set psno = :new where psno = :old"));
    defaults.bind(QStringLiteral(":new"), newCode).bind(QStringLiteral(":old"), oldCode).exec();
}

} // namespace

ResultSet GetPersonList(const QString& bmno, int state)
{
    // The inner join leaves out employees whose department is missing. bmno is matched as a LIKE
    // prefix built by LikePrefix, with kLikeEscape as the escape clause; a state below 0 lists
    // every state.
    QString sql = kPersonColumns
        + QStringLiteral("inner join depart dp on p.bmno = dp.bmno where p.bmno like :bmno")
        + QLatin1String(kLikeEscape);
    if (state >= 0)
        sql += QStringLiteral(" and coalesce(p.state, 0) = :state");
    sql += QStringLiteral(" order by p.psno");
    Query q(sql);
    q.bind(QStringLiteral(":bmno"), LikePrefix(bmno));
    if (state >= 0)
        q.bind(QStringLiteral(":state"), state);
    ResultSet rows = FetchAll(q);
    MaskPersonPrivate(rows);
    return rows;
}

ResultSet SearchPerson(const QString& text, int state)
{
    // The left join also finds employees without a department. BindContainsAny's count of 3 must
    // match the three columns given to ContainsAnyClause.
    QString sql = kPersonColumns + QStringLiteral("left join depart dp on p.bmno = dp.bmno where ")
        + ContainsAnyClause({"p.psno", "p.psname", "p.hlpcode"});
    if (state >= 0)
        sql += QStringLiteral(" and coalesce(p.state, 0) = :state");
    sql += QStringLiteral(" order by p.psno");
    Query q(sql);
    BindContainsAny(q, 3, text);
    if (state >= 0)
        q.bind(QStringLiteral(":state"), state);
    ResultSet rows = FetchAll(q);
    MaskPersonPrivate(rows);
    return rows;
}

void AddPerson(const TPerson& entry)
{
    RequireRight(kMenuPerson);
    TPerson person = entry;
    TrimPerson(person);
    Transaction tx;
    // A new employee has no stored numbers, so any value containing an asterisk is refused.
    RestoreMaskedPrivate(person, nullptr);
    RequireNoProblem(PersonProblem(person));
    RequireNoProblem(CodeProblem(CatalogueKind::Person, person.psno, QString(), true));
    History::RowWatch history(History::Kind::Person, QStringLiteral("person"), {{QStringLiteral("psno"), person.psno}});
    Query q(QStringLiteral("insert into person (psno, psname, hlpcode, bmno, tprice, job, sex, age, birthday, degree, "
                           "sfz, addr, phone, mm, state, bankname, bankacct) values (:psno, :psname, :hlpcode, :bmno, "
                           ":tprice, :job, :sex, :age, :birthday, :degree, :sfz, :addr, :phone, :mm, :state, :bankname, "
                           ":bankacct)"));
    bindPerson(q, person);
    q.exec();
    history.record(person.psno, person.psno + QLatin1Char(' ') + person.psname);
    WriteLog(QStringLiteral("新增员工 ") + person.psno);
    tx.commit();
    AnnounceChange(RecordKind::Persons, person.psno);
}

void UpdatePerson(const TPerson& entry)
{
    RequireRight(kMenuPerson);
    TPerson person = entry;
    TrimPerson(person);
    // psno2 holds the code before editing; when it is empty, the current code is the one looked
    // up.
    const QString oldCode = person.psno2.isEmpty() ? person.psno : person.psno2;
    const bool renamed = IsOtherCode(oldCode, person.psno);
    Transaction tx;
    if (!personExists(oldCode))
        throw AppError(QStringLiteral("对象不存在"));
    // The stored numbers are read inside the transaction under the old code, so a mask is compared
    // with the values about to be overwritten.
    const TPerson stored = storedPrivate(oldCode);
    RestoreMaskedPrivate(person, &stored);
    RequireNoProblem(PersonProblem(person));
    RequireNoProblem(CodeProblem(CatalogueKind::Person, person.psno, oldCode, false));
    History::RowWatch history(History::Kind::Person, QStringLiteral("person"), {{QStringLiteral("psno"), oldCode}});
    Query q(QStringLiteral("update person set psno = :psno, psname = :psname, hlpcode = :hlpcode, bmno = :bmno, "
                           "tprice = :tprice, job = :job, sex = :sex, age = :age, birthday = :birthday, "
                           "degree = :degree, sfz = :sfz, addr = :addr, phone = :phone, mm = :mm, state = :state, "
                           "bankname = :bankname, bankacct = :bankacct where psno = :old"));
    bindPerson(q, person);
    // The where clause uses the old code, so one statement both updates the row and changes its
    // code.
    q.bind(QStringLiteral(":old"), oldCode).exec();
    // References move only on a code change, and only after the person row already carries its new
    // code.
    if (renamed)
        moveStepReferences(oldCode, person.psno);
    // After a code change, the history is filed under the new code.
    history.record(person.psno, person.psno + QLatin1Char(' ') + person.psname, {{QStringLiteral("psno"), person.psno}});
    WriteLog(QStringLiteral("修改员工 ") + CodeChangeText(oldCode, person.psno));
    tx.commit();
    // Both codes are announced, so listeners that know either one hear of the change.
    AnnounceChange(RecordKind::Persons, QVariantList{oldCode, person.psno});
}

void DeletePerson(const QString& psno)
{
    RequireRight(kMenuPerson);
    Transaction tx;
    if (!personExists(psno))
        throw AppError(QStringLiteral("对象不存在"));
    // The catalogue's delete rule is asked inside the transaction, after the existence check.
    if (const QString refusal = DeleteRefusal(CatalogueKind::Person, psno); !refusal.isEmpty())
        throw Refusal(refusal);
    History::RowWatch history(History::Kind::Person, QStringLiteral("person"), {{QStringLiteral("psno"), psno}});
    Query q(QStringLiteral("delete from person where psno = :psno"));
    q.bind(QStringLiteral(":psno"), psno).exec();
    // The name comes from the row as watched before the delete.
    history.record(psno, psno + QLatin1Char(' ') + history.before().value(QStringLiteral("psname")).toString());
    WriteLog(QStringLiteral("删除员工 ") + psno);
    tx.commit();
    AnnounceChange(RecordKind::Persons, psno);
}

// A row whose code already exists is skipped, not updated. A bad code or a bad row throws with its
// 1-based number (the third row reports 3), which stops the whole import before commit.
int ImportPersons(const std::vector<TPerson>& rows)
{
    RequireRight(kMenuPersonImport);
    Transaction tx;
    int added = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        TPerson p = rows[i];
        TrimPerson(p);
        RequireImportCode(p.psno, int(i) + 1);
        // Validation comes before the existence check, so an invalid row still fails even when its
        // code exists.
        RequireImportRow(PersonProblem(p), int(i) + 1);
        if (RecordExistsIn(QStringLiteral("person"), QStringLiteral("psno"), p.psno))
            continue;
        // A blank help code is filled in from the name through MakeHlpCode.
        if (p.hlpcode.isEmpty())
            p.hlpcode = MakeHlpCode(p.psname);
        History::RowWatch history(History::Kind::Person, QStringLiteral("person"), {{QStringLiteral("psno"), p.psno}});
        // Only the listed columns are inserted; tprice, birthday, degree, addr, phone, mm and
        // state are left out of the statement.
        Query q(QStringLiteral("insert into person (psno, psname, hlpcode, bmno, sex, age, job, sfz, bankname, bankacct) "
                               "values (:psno, :psname, :hlpcode, :bmno, :sex, :age, :job, :sfz, :bankname, :bankacct)"));
        q.bind(QStringLiteral(":psno"), p.psno)
            .bind(QStringLiteral(":psname"), p.psname)
            .bind(QStringLiteral(":hlpcode"), p.hlpcode)
            .bind(QStringLiteral(":bmno"), p.bmno)
            .bind(QStringLiteral(":sex"), p.sex)
            .bind(QStringLiteral(":age"), p.age)
            .bind(QStringLiteral(":job"), p.job)
            .bind(QStringLiteral(":sfz"), p.sfz)
            .bind(QStringLiteral(":bankname"), p.bankname)
            .bind(QStringLiteral(":bankacct"), p.bankacct)
            .exec();
        history.record(p.psno, p.psno + QLatin1Char(' ') + p.psname);
        ++added;
    }
    // The summary history entry and log line are written only when something was added; the
    // announcement below is sent regardless.
    if (added > 0) {
        History::Write(History::Kind::Person, QString(), QStringLiteral("导入员工 %1 条").arg(added), History::kImport);
        WriteLog(QStringLiteral("导入员工 %1 条").arg(added));
    }
    tx.commit();
    AnnounceChange(RecordKind::Persons);
    return added;
}
