/*
 * Keeps the steps in jjgx and lists them with their category and person. Writes follow the same
 * order as the goods service: right, trimmed copy, transaction, checks, history watch, write, log,
 * commit, announcement. A changed step code carries its jjgx_ps rows along. psno is written by add
 * and update but not by import.
 */
#include "services/Gx.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/LikePattern.h"
#include "platform/Pinyin.h"
#include "platform/Transaction.h"
#include "services/CatalogueRules.h"
#include "services/RowChecks.h"
#include "services/Rights.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/DBFun.h"
#include "store/OperationLog.h"

namespace {

bool gxExists(const QString& gxno)
{
    Query q(QStringLiteral("select 1 from jjgx where gxno = :gxno"));
    q.bind(QStringLiteral(":gxno"), gxno);
    return AnyRow(q);
}

// Binds the seven placeholders shared by the inserts and the update, with xunit going to the unit
// column. psno is left to the callers, so ImportGx, whose insert does not name it, binds none.
void bindGx(Query& q, const TGx& gx)
{
    q.bind(QStringLiteral(":gxno"), gx.gxno)
        .bind(QStringLiteral(":gxname"), gx.gxname)
        .bind(QStringLiteral(":hlpcode"), gx.hlpcode)
        .bind(QStringLiteral(":typeno"), gx.typeno)
        .bind(QStringLiteral(":price"), gx.price)
        .bind(QStringLiteral(":unit"), gx.xunit)
        .bind(QStringLiteral(":mm"), gx.mm);
}

// Assignments left under the new code by a deleted step give way where they would collide.
void moveAssignments(const QString& oldCode, const QString& newCode)
{
    // Removes only those new-code rows whose psno the old code also has, so the update does not
    // leave two rows with the same step and psno. Example: old with P1, P2 and new with P1, P3 end
    // as new with P1, P2, P3, the P1 row being the old one.
    Query clash(QStringLiteral("delete from jjgx_ps where gxno = :new "
                               "and psno in (select psno from jjgx_ps where gxno = :old)"));
    clash.bind(QStringLiteral(":new"), newCode).bind(QStringLiteral(":old"), oldCode).exec();
    Query q(QStringLiteral("update jjgx_ps set gxno = :new where gxno = :old"));
    q.bind(QStringLiteral(":new"), newCode).bind(QStringLiteral(":old"), oldCode).exec();
}

} // namespace

ResultSet GetGxList(const QString& typeno, int state)
{
    // A NULL price lists as 0. The left join keeps steps with no person or an unknown psno (psname
    // NULL), while the inner join drops steps whose category row is missing.
    QString sql = QStringLiteral(
        "select j.gxno, j.gxname, j.hlpcode, j.typeno, coalesce(j.price, 0) as price, j.unit, j.mm, j.psno, "
        "coalesce(j.state, 0) as state, t.typename, p.psname, "
        "case when coalesce(j.state, 0) = 1 then '停用' else '正常' end as state_desc "
        "from jjgx j inner join jjgxtype t on j.typeno = t.typeno left join person p on j.psno = p.psno "
        "where j.typeno like :typeno") + QLatin1String(kLikeEscape);
    if (state >= 0)
        sql += QStringLiteral(" and coalesce(j.state, 0) = :state");
    sql += QStringLiteral(" order by j.gxno");
    Query q(sql);
    // A category prefix: typeno "01" also lists steps of "0101". With state -1, no state clause is
    // added or bound.
    q.bind(QStringLiteral(":typeno"), LikePrefix(typeno));
    if (state >= 0)
        q.bind(QStringLiteral(":state"), state);
    return FetchAll(q);
}

// Unlike ImportGx, this stores an empty mnemonic code as given.
void AddGx(const TGx& entry)
{
    RequireRight(kMenuGx);
    TGx gx = entry;
    TrimGx(gx);
    Transaction tx;
    RequireNoProblem(GxProblem(gx));
    RequireNoProblem(CodeProblem(CatalogueKind::Gx, gx.gxno, QString(), true));
    History::RowWatch history(History::Kind::Gx, QStringLiteral("jjgx"), {{QStringLiteral("gxno"), gx.gxno}});
    Query q(QStringLiteral("insert into jjgx (gxno, gxname, hlpcode, typeno, price, unit, mm, psno) "
                           "values (:gxno, :gxname, :hlpcode, :typeno, :price, :unit, :mm, :psno)"));
    bindGx(q, gx);
    q.bind(QStringLiteral(":psno"), gx.psno).exec();
    history.record(gx.gxno, gx.gxno + QLatin1Char(' ') + gx.gxname);
    WriteLog(QStringLiteral("新增工序 ") + gx.gxno);
    tx.commit();
    AnnounceChange(RecordKind::Gx, gx.gxno);
}

void UpdateGx(const TGx& entry)
{
    RequireRight(kMenuGx);
    TGx gx = entry;
    TrimGx(gx);
    // The row is found by gxno2 when it is given, else by gxno; renamed decides whether the
    // jjgx_ps rows follow.
    const QString oldCode = gx.gxno2.isEmpty() ? gx.gxno : gx.gxno2;
    const bool renamed = IsOtherCode(oldCode, gx.gxno);
    Transaction tx;
    RequireNoProblem(GxProblem(gx));
    if (!gxExists(oldCode))
        throw AppError(QStringLiteral("对象不存在"));
    RequireNoProblem(CodeProblem(CatalogueKind::Gx, gx.gxno, oldCode, false));
    // Watched under the old key and recorded under the new one, since the update may change gxno.
    History::RowWatch history(History::Kind::Gx, QStringLiteral("jjgx"), {{QStringLiteral("gxno"), oldCode}});
    Query q(QStringLiteral("update jjgx set gxno = :gxno, gxname = :gxname, hlpcode = :hlpcode, typeno = :typeno, "
                           "price = :price, unit = :unit, mm = :mm, psno = :psno where gxno = :old"));
    bindGx(q, gx);
    q.bind(QStringLiteral(":psno"), gx.psno).bind(QStringLiteral(":old"), oldCode).exec();
    if (renamed)
        moveAssignments(oldCode, gx.gxno);
    history.record(gx.gxno, gx.gxno + QLatin1Char(' ') + gx.gxname, {{QStringLiteral("gxno"), gx.gxno}});
    WriteLog(QStringLiteral("修改工序 ") + CodeChangeText(oldCode, gx.gxno));
    tx.commit();
    AnnounceChange(RecordKind::Gx, QVariantList{oldCode, gx.gxno});
}

void DeleteGx(const QString& gxno)
{
    RequireRight(kMenuGx);
    Transaction tx;
    // Existence is checked first, so an unknown code gets the not-found error instead of a
    // refusal. Only the jjgx row is deleted here.
    if (!gxExists(gxno))
        throw AppError(QStringLiteral("对象不存在"));
    if (const QString refusal = DeleteRefusal(CatalogueKind::Gx, gxno); !refusal.isEmpty())
        throw Refusal(refusal);
    History::RowWatch history(History::Kind::Gx, QStringLiteral("jjgx"), {{QStringLiteral("gxno"), gxno}});
    Query q(QStringLiteral("delete from jjgx where gxno = :gxno"));
    q.bind(QStringLiteral(":gxno"), gxno).exec();
    // The name comes from the watch's before image, since the row is gone by now.
    history.record(gxno, gxno + QLatin1Char(' ') + history.before().value(QStringLiteral("gxname")).toString());
    WriteLog(QStringLiteral("删除工序 ") + gxno);
    tx.commit();
    AnnounceChange(RecordKind::Gx, gxno);
}

void SetGxState(const QString& gxno, int state)
{
    RequireRight(kMenuGx);
    RequireStateFlag(state);
    Transaction tx;
    History::RowWatch history(History::Kind::Gx, QStringLiteral("jjgx"), {{QStringLiteral("gxno"), gxno}});
    Query q(QStringLiteral("update jjgx set state = :state where gxno = :gxno"));
    q.bind(QStringLiteral(":state"), state).bind(QStringLiteral(":gxno"), gxno).exec();
    // An unknown code updates no row and is turned into an error here.
    RequireRowTouched(q);
    history.record(gxno, gxno + QLatin1Char(' ') + history.before().value(QStringLiteral("gxname")).toString());
    WriteLog((state == 1 ? QStringLiteral("停用工序 ") : QStringLiteral("启用工序 ")) + gxno);
    tx.commit();
    AnnounceChange(RecordKind::Gx, gxno);
}

// Rows are checked with 1-based numbers. Existing codes are skipped silently, an empty mnemonic
// code is made from the name, and the summary history and log are written only when some step was
// added. Example: three rows, one of whose codes is taken, add 2 and return 2.
int ImportGx(const std::vector<TGx>& rows)
{
    RequireRight(kMenuGxImport);
    Transaction tx;
    int added = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        TGx gx = rows[i];
        TrimGx(gx);
        RequireImportCode(gx.gxno, int(i) + 1);
        RequireImportRow(GxProblem(gx), int(i) + 1);
        if (RecordExistsIn(QStringLiteral("jjgx"), QStringLiteral("gxno"), gx.gxno))
            continue;
        if (gx.hlpcode.isEmpty())
            gx.hlpcode = MakeHlpCode(gx.gxname);
        History::RowWatch history(History::Kind::Gx, QStringLiteral("jjgx"), {{QStringLiteral("gxno"), gx.gxno}});
        Query q(QStringLiteral("insert into jjgx (gxno, gxname, unit, hlpcode, typeno, price, mm) "
                               "values (:gxno, :gxname, :unit, :hlpcode, :typeno, :price, :mm)"));
        bindGx(q, gx);
        q.exec();
        history.record(gx.gxno, gx.gxno + QLatin1Char(' ') + gx.gxname);
        ++added;
    }
    if (added > 0) {
        History::Write(History::Kind::Gx, QString(), QStringLiteral("导入工序 %1 条").arg(added), History::kImport);
        WriteLog(QStringLiteral("导入工序 %1 条").arg(added));
    }
    tx.commit();
    AnnounceChange(RecordKind::Gx);
    return added;
}
