/*
 * Services for operators, their menu and function rights, and the menu catalogue, all run through
 * Query against the current database. Changes check rights and Refusal texts first, hash any
 * password before opening a Transaction, and then write, record change history and log a line
 * inside it before committing. Changes to operators, their states and rights are announced through
 * AnnounceChange only after the commit. The pwd column is read through storedHash and written by
 * storePasswordHash or by AddOperator's insert. The Refusal helpers are also public, so forms can
 * show the same texts before anyone tries.
 */
#include "services/Operators.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/PasswordHash.h"
#include "platform/Transaction.h"
#include "services/LoginAttempts.h"
#include "services/Rights.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/OperationLog.h"
#include "store/Session.h"

#include <algorithm>

namespace {

// Runs a query whose parameters the caller has already bound and reports whether it returned at
// least one row.
bool anyRow(Query& q)
{
    q.exec();
    return q.next();
}

// Returns an empty string when no operator has this code.
QString storedHash(const QString& operno)
{
    Query q(QStringLiteral("select pwd from operator where operno = :operno"));
    q.bind(QStringLiteral(":operno"), operno).exec();
    return q.next() ? q.text(QStringLiteral("pwd")) : QString();
}

// Exactly one row must change, so an unknown code throws before the caller's commit.
void storePasswordHash(const QString& operno, const QString& hash)
{
    Query q(QStringLiteral("update operator set pwd = :pwd where operno = :operno"));
    q.bind(QStringLiteral(":pwd"), hash).bind(QStringLiteral(":operno"), operno).exec();
    if (q.numRowsAffected() != 1)
        throw AppError(QStringLiteral("操作员不存在"));
}

// An empty text means the action is allowed; any other text becomes the Refusal message.
void refuseUnless(const QString& refusal)
{
    if (!refusal.isEmpty())
        throw Refusal(refusal);
}

// True when any element's right as edited differs from the right as stored.
template <typename Record>
bool anyChange(const std::vector<Record>& records)
{
    return std::any_of(records.begin(), records.end(), [](const Record& r) { return r.check != r.checknew; });
}

// Gives the before and after texts of a rights history line.
QString rightText(bool held) { return held ? QStringLiteral("有") : QStringLiteral("无"); }

} // namespace

ResultSet GetOperatorList()
{
    // A NULL state is listed as 0, which means enabled.
    Query q(QStringLiteral("select operno, opername, coalesce(state, 0) as state from operator order by operno"));
    return FetchAll(q);
}

// When the code is unknown, every field keeps its default; callers test operno.isEmpty() for that.
TOperator GetOperator(const QString& operno)
{
    TOperator op;
    Query q(QStringLiteral("select operno, opername, state from operator where operno = :operno"));
    q.bind(QStringLiteral(":operno"), operno).exec();
    if (q.next()) {
        op.operno = q.text(QStringLiteral("operno"));
        op.opername = q.text(QStringLiteral("opername"));
        op.xstate = q.toInt(QStringLiteral("state"));
    }
    return op;
}

bool VerifyOperatorPassword(const QString& operno, const QString& password)
{
    return VerifyPassword(storedHash(operno), password);
}

// The checks run in field order and the first failure wins: an empty code with a 60-character name
// gets only the code message. Lengths count UTF-16 units through QString::size.
QString OperatorEntryRefusal(const TOperator& op)
{
    if (op.operno.isEmpty())
        return QStringLiteral("请输入操作员编码");
    if (op.opername.isEmpty())
        return QStringLiteral("请输入操作员名称");
    if (op.operno.size() > kOperNoMaxLength)
        return QStringLiteral("操作员编码不能超过%1个字符").arg(kOperNoMaxLength);
    if (op.opername.size() > kOperNameMaxLength)
        return QStringLiteral("操作员名称不能超过%1个字符").arg(kOperNameMaxLength);
    return PasswordRefusal(op.pwd);
}

QString PasswordRefusal(const QString& password)
{
    if (password.size() > kPasswordMaxLength)
        return QStringLiteral("密码不能超过%1个字符").arg(kPasswordMaxLength);
    return {};
}

void AddOperator(const TOperator& op)
{
    RequireRight(kMenuOperator);
    refuseUnless(OperatorEntryRefusal(op));
    // Hashing is slow on purpose: done before the write lock is taken.
    const QString hash = HashPassword(op.pwd);
    // The existence check runs inside the transaction, so it and the insert see the same state of
    // the table.
    Transaction tx;
    if (OperatorExists(op))
        throw Refusal(QStringLiteral("编码或名称已存在！"));
    // Watches the row by its code before the write; record then files the change under the code
    // with a "code name" label.
    History::RowWatch history(History::Kind::Operator, QStringLiteral("operator"), {{QStringLiteral("operno"), op.operno}});
    Query q(QStringLiteral("insert into operator (operno, opername, pwd) values (:operno, :opername, :pwd)"));
    q.bind(QStringLiteral(":operno"), op.operno)
        .bind(QStringLiteral(":opername"), op.opername)
        .bind(QStringLiteral(":pwd"), hash)
        .exec();
    history.record(op.operno, op.operno + QLatin1Char(' ') + op.opername);
    WriteLog(QStringLiteral("创建操作员 ") + op.operno);
    tx.commit();
    AnnounceChange(RecordKind::Operators, op.operno);
}

void DeleteOperator(const QString& operno)
{
    RequireRight(kMenuOperator);
    refuseUnless(OperatorDeleteRefusal(operno));
    Transaction tx;
    // The piece-work check runs inside the transaction, so a row written before the delete is
    // counted.
    if (OperatorInUse(operno))
        throw Refusal(QStringLiteral("正在使用，不允许删除！"));
    History::RowWatch history(History::Kind::Operator, QStringLiteral("operator"), {{QStringLiteral("operno"), operno}});
    // Rights rows are deleted first and the operator row last. Only the last delete must hit
    // exactly one row; a miss throws before commit.
    for (const char* table : {"rolelist2", "rolelist", "operator"}) {
        Query q(QStringLiteral("delete from %1 where operno = :operno").arg(QLatin1String(table)));
        q.bind(QStringLiteral(":operno"), operno).exec();
        if (QLatin1String(table) == QLatin1String("operator") && q.numRowsAffected() != 1)
            throw AppError(QStringLiteral("操作员不存在"));
    }
    // The name comes from the watched row as it stood before the delete, because the row is gone
    // by now.
    history.record(operno, operno + QLatin1Char(' ') + history.before().value(QStringLiteral("opername")).toString());
    WriteLog(QStringLiteral("删除操作员 ") + operno);
    tx.commit();
    AnnounceChange(RecordKind::Operators, operno);
}

bool OperatorExists(const TOperator& op)
{
    // Matches either column, so a new operator whose name alone clashes is also refused.
    Query q(QStringLiteral("select 1 from operator where operno = :operno or opername = :opername"));
    q.bind(QStringLiteral(":operno"), op.operno).bind(QStringLiteral(":opername"), op.opername);
    return anyRow(q);
}

bool OperatorInUse(const QString& operno)
{
    // limit 1 stops at the first piece-work row that names the operator as entrant or checker.
    Query q(QStringLiteral("select 1 from jjdata where operno = :operno or check_operno = :operno2 limit 1"));
    q.bind(QStringLiteral(":operno"), operno).bind(QStringLiteral(":operno2"), operno);
    return anyRow(q);
}

QString OperatorDeleteRefusal(const QString& operno)
{
    // This comparison with the super code is case-sensitive, unlike the logged-in check below.
    if (operno == kSuperOperNo)
        return QStringLiteral("此操作员不能被删除！");
    // Codes match without regard to letter case.
    if (!CurrentOperNo.isEmpty() && operno.compare(CurrentOperNo, Qt::CaseInsensitive) == 0)
        return QStringLiteral("不能删除当前登录的操作员！");
    return {};
}

QString PasswordChangeRefusal(const QString& operno)
{
    // Only the super operator himself may change or clear the super operator's password; every
    // other code passes.
    if (operno == kSuperOperNo && CurrentOperNo != kSuperOperNo)
        return QStringLiteral("操作员 001 的密码只能由其本人修改或清空（忘记时在本机运行 tqsl --reset-password 001）");
    return {};
}

void UpdateOperatorPwd(const QString& operno, const QString& newPassword)
{
    // A logged-in operator changing his own code's password skips the right check; the log line
    // then leaves the code out.
    const bool own = operno == CurrentOperNo && !operno.isEmpty();
    if (!own)
        RequireRight(kMenuOperator);
    refuseUnless(PasswordChangeRefusal(operno));
    refuseUnless(PasswordRefusal(newPassword));
    const QString hash = HashPassword(newPassword);
    Transaction tx;
    storePasswordHash(operno, hash);
    // The history entry carries only the kPassword marker, with no old or new value.
    History::Write(History::Kind::Operator, operno, operno, History::kPassword);
    WriteLog(own ? QStringLiteral("修改密码") : QStringLiteral("修改密码 ") + operno);
    tx.commit();
}

// The new password is hashed outside the transaction. The old one is verified inside it, so the
// check and the replacement see the same stored hash.
void ChangeOwnPassword(const QString& oldPassword, const QString& newPassword)
{
    if (CurrentOperNo.isEmpty())
        throw AppError(QStringLiteral("未登录"));
    refuseUnless(PasswordRefusal(newPassword));
    const QString hash = HashPassword(newPassword);
    Transaction tx;
    if (!VerifyOperatorPassword(CurrentOperNo, oldPassword))
        throw Refusal(QStringLiteral("输入的旧密码不正确"));
    storePasswordHash(CurrentOperNo, hash);
    History::Write(History::Kind::Operator, CurrentOperNo, CurrentOperNo, History::kPassword);
    WriteLog(QStringLiteral("修改密码"));
    tx.commit();
}

void ClearOperatorPwd(const QString& operno)
{
    RequireRight(kMenuOperator);
    refuseUnless(PasswordChangeRefusal(operno));
    // The empty password is stored as a hash like any other, so HasEmptyPassword and login check
    // it the same way.
    const QString hash = HashPassword(QString());
    Transaction tx;
    storePasswordHash(operno, hash);
    History::Write(History::Kind::Operator, operno, operno, History::kPassword);
    WriteLog(QStringLiteral("清空密码 ") + operno);
    tx.commit();
}

void ResetOperatorPwd(const QString& operno)
{
    const QString hash = HashPassword(QString());
    Transaction tx;
    // Checked here so that an unknown code gives the Refusal that names it, rather than
    // storePasswordHash's generic AppError.
    if (GetOperator(operno).operno.isEmpty())
        throw Refusal(QStringLiteral("操作员编码不存在：") + operno);
    storePasswordHash(operno, hash);
    // Login failures are cleared in the same transaction as the new hash.
    ClearLoginFailures(operno);
    History::Write(History::Kind::Operator, operno, operno, History::kPassword);
    WriteLog(QStringLiteral("重置密码 ") + operno);
    tx.commit();
}

// Checks the empty string against the stored hash; an unknown operator supplies an empty hash.
bool HasEmptyPassword(const QString& operno) { return VerifyPassword(storedHash(operno), QString()); }

void UpdateOperatorState(const QString& operno, int state)
{
    RequireRight(kMenuOperator);
    // A value outside 0 and 1 (for example 2) is an AppError, while disabling the super operator
    // is a Refusal; both happen before the transaction.
    if (state != 0 && state != 1)
        throw AppError(QStringLiteral("状态值无效"));
    if (operno == kSuperOperNo && state != 0)
        throw Refusal(QStringLiteral("此操作员不能被停用！"));
    Transaction tx;
    History::RowWatch history(History::Kind::Operator, QStringLiteral("operator"), {{QStringLiteral("operno"), operno}});
    Query q(QStringLiteral("update operator set state = :state where operno = :operno"));
    q.bind(QStringLiteral(":state"), state).bind(QStringLiteral(":operno"), operno).exec();
    if (q.numRowsAffected() != 1)
        throw AppError(QStringLiteral("操作员不存在"));
    // The name is taken from the row as watched before the update.
    history.record(operno, operno + QLatin1Char(' ') + history.before().value(QStringLiteral("opername")).toString());
    WriteLog((state == 1 ? QStringLiteral("停用操作员 ") : QStringLiteral("启用操作员 ")) + operno);
    tx.commit();
    AnnounceChange(RecordKind::Operators, operno);
}

ResultSet GetRoleList(const QString& operno)
{
    Query q(QStringLiteral("select operno, menuid from rolelist where operno = :operno"));
    q.bind(QStringLiteral(":operno"), operno);
    return FetchAll(q);
}

ResultSet GetRoleList2(const QString& operno)
{
    Query q(QStringLiteral("select operno, menuid, funcid from rolelist2 where operno = :operno"));
    q.bind(QStringLiteral(":operno"), operno);
    return FetchAll(q);
}

void SaveRoleList(const QString& operno, const std::vector<TMenu>& menus)
{
    RequireRight(kMenuRoleList);
    Transaction tx;
    for (const TMenu& m : menus) {
        if (m.check == m.checknew)
            continue;
        // A right granted twice stays one row; withdrawing a missing one does nothing.
        Query exists(QStringLiteral("select 1 from rolelist where operno = :operno and menuid = :menuid"));
        exists.bind(QStringLiteral(":operno"), operno).bind(QStringLiteral(":menuid"), m.menuid);
        // anyRow equals checknew when the database already holds the wanted state, for example
        // checknew true with a row present; nothing is written or recorded then.
        if (anyRow(exists) == m.checknew)
            continue;
        Query q(m.checknew ? QStringLiteral("insert into rolelist (operno, menuid) values (:operno, :menuid)")
                           : QStringLiteral("delete from rolelist where operno = :operno and menuid = :menuid"));
        q.bind(QStringLiteral(":operno"), operno).bind(QStringLiteral(":menuid"), m.menuid).exec();
        // The history line names the menu, with rightText(!checknew) as the old value and
        // rightText(checknew) as the new one.
        History::Write(History::Kind::Operator, operno, operno, History::kRights, m.menuname, rightText(!m.checknew),
                       rightText(m.checknew));
    }
    // The log line follows the form's differences, so it is written even when every changed entry
    // already matched the database.
    if (anyChange(menus))
        WriteLog(QStringLiteral("保存菜单权限 ") + operno);
    tx.commit();
    // The announcement is sent even when no entry changed.
    AnnounceChange(RecordKind::Rights, operno);
}

void SaveRoleList2(const QString& operno, const std::vector<TMenu2>& functions)
{
    RequireRight(kMenuRoleList);
    Transaction tx;
    for (const TMenu2& f : functions) {
        if (f.check == f.checknew)
            continue;
        Query exists(QStringLiteral("select 1 from rolelist2 where operno = :operno and menuid = :menuid and funcid = :funcid"));
        exists.bind(QStringLiteral(":operno"), operno)
            .bind(QStringLiteral(":menuid"), f.menuid)
            .bind(QStringLiteral(":funcid"), f.funcid);
        if (anyRow(exists) == f.checknew)
            continue;
        Query q(f.checknew
                    ? QStringLiteral("insert into rolelist2 (operno, menuid, funcid) values (:operno, :menuid, :funcid)")
                    : QStringLiteral("delete from rolelist2 where operno = :operno and menuid = :menuid and funcid = :funcid"));
        q.bind(QStringLiteral(":operno"), operno)
            .bind(QStringLiteral(":menuid"), f.menuid)
            .bind(QStringLiteral(":funcid"), f.funcid)
            .exec();
        // A function right is labelled "menu-function" in the history.
        History::Write(History::Kind::Operator, operno, operno, History::kRights, f.menuname + QLatin1Char('-') + f.funcname,
                       rightText(!f.checknew), rightText(f.checknew));
    }
    if (anyChange(functions))
        WriteLog(QStringLiteral("保存附加权限 ") + operno);
    tx.commit();
    AnnounceChange(RecordKind::Rights, operno);
}

ResultSet GetModuleList()
{
    Query q(QStringLiteral("select moduleid, modulename, imageindex from modules order by moduleid"));
    return FetchAll(q);
}

ResultSet GetMenuList(const QString& operno)
{
    const QString columns = QStringLiteral("select menuid, menuname, moduleid, classname, showtype, menutype, imageindex, flag "
                                           "from menus where flag = 0");
    // The super operator sees every active menu without rolelist being consulted.
    if (operno == kSuperOperNo) {
        Query q(columns + QStringLiteral(" order by menuid"));
        return FetchAll(q);
    }
    // Any other operator sees only the active menus that have a rolelist row under his code.
    Query q(columns + QStringLiteral(" and menuid in (select menuid from rolelist where operno = :operno) order by menuid"));
    q.bind(QStringLiteral(":operno"), operno);
    return FetchAll(q);
}

std::vector<TMenu> GetMenuAry()
{
    std::vector<TMenu> menus;
    // The inner join leaves out menus whose module row is missing; rows come ordered by module,
    // then by menu.
    Query q(QStringLiteral("select e.menuid, e.menuname, e.moduleid, m.modulename, e.classname "
                           "from menus e join modules m on e.moduleid = m.moduleid "
                           "where e.flag = 0 order by e.moduleid, e.menuid"));
    q.exec();
    while (q.next()) {
        TMenu m;
        m.menuid = q.toInt(QStringLiteral("menuid"));
        m.menuname = q.text(QStringLiteral("menuname"));
        m.moduleid = q.toInt(QStringLiteral("moduleid"));
        m.modulename = q.text(QStringLiteral("modulename"));
        // The menus.classname column is stored in the record's classname2 field.
        m.classname2 = q.text(QStringLiteral("classname"));
        menus.push_back(m);
    }
    return menus;
}

std::vector<TMenu2> GetMenu2Ary()
{
    std::vector<TMenu2> functions;
    // Lists only functions whose menu is active as well, ordered by module, menu and function.
    Query q(QStringLiteral("select f.funcid, f.funcname, f.menuid, e.menuname, e.moduleid, m.modulename "
                           "from menus2 f join menus e on f.menuid = e.menuid join modules m on e.moduleid = m.moduleid "
                           "where f.flag = 0 and e.flag = 0 order by e.moduleid, e.menuid, f.funcid"));
    q.exec();
    while (q.next()) {
        TMenu2 f;
        f.funcid = q.toInt(QStringLiteral("funcid"));
        f.funcname = q.text(QStringLiteral("funcname"));
        f.menuid = q.toInt(QStringLiteral("menuid"));
        f.menuname = q.text(QStringLiteral("menuname"));
        f.moduleid = q.toInt(QStringLiteral("moduleid"));
        f.modulename = q.text(QStringLiteral("modulename"));
        functions.push_back(f);
    }
    return functions;
}
