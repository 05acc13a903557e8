/*
 * Three read-only pickers, each building one select over the steps in use, appending a text match
 * on step code, name and mnemonic, and returning every row. SearchGx reads the step table with its
 * category and default worker. SearchGoodsGx lists one product's route rows. SearchDjdataGx first
 * turns an order code into a pid, then lists that order's lines with their done and remaining
 * quantities.
 */
#include "services/GxPickers.h"

#include "platform/Database.h"
#include "services/TextSearch.h"

ResultSet SearchGx(const QString& text)
{
    // The inner join drops steps whose category row is missing. The left join keeps steps without
    // a matching worker, with psname NULL.
    Query q(QStringLiteral("select j.gxno, j.gxname, j.hlpcode, j.typeno, coalesce(j.price, 0) as price, j.unit, j.mm, "
                           "j.psno, coalesce(j.state, 0) as state, t.typename, p.psname "
                           "from jjgx j inner join jjgxtype t on j.typeno = t.typeno "
                           "left join person p on j.psno = p.psno "
                           "where coalesce(j.state, 0) = 0 and ")
            + ContainsAnyClause({"j.gxno", "j.gxname", "j.hlpcode"}) + QStringLiteral(" order by j.gxno"));
    // 3 is the number of columns named in ContainsAnyClause above; change both together.
    BindContainsAny(q, 3, text);
    return FetchAll(q);
}

ResultSet SearchGoodsGx(const QString& spno, const QString& text)
{
    // Route rows whose step or category row is missing are dropped by the inner joins.
    Query q(QStringLiteral("select g.spno, g.gxno, g.sl, g.price, g.je, g.pxh, j.gxname, j.hlpcode, j.unit, j.mm, t.typename "
                           "from goods_gx g inner join jjgx j on j.gxno = g.gxno "
                           "inner join jjgxtype t on j.typeno = t.typeno "
                           "where coalesce(j.state, 0) = 0 and g.spno = :spno and ")
            + ContainsAnyClause({"j.gxno", "j.gxname", "j.hlpcode"}) + QStringLiteral(" order by g.pxh, j.gxno"));
    q.bind(QStringLiteral(":spno"), spno);
    BindContainsAny(q, 3, text);
    return FetchAll(q);
}

ResultSet SearchDjdataGx(const QString& djno, const QString& text)
{
    int pid = 0;   // no order has pid 0, so an unknown order lists nothing
    {
        // When several rows carry the same djno, the lowest pid is used.
        Query order(QStringLiteral("select pid from djdata where djno = :djno order by pid limit 1"));
        order.bind(QStringLiteral(":djno"), djno).exec();
        if (order.next())
            pid = order.toInt(QStringLiteral("pid"));
    }
    // oksl is summed per line from every jjdata row whose dj_xno is the line's xno. The derived
    // table aa lets notsl reuse it: sl 100 with records of 30 and 25 gives oksl 55 and notsl 45.
    Query q(QStringLiteral("select aa.pid, aa.xh, aa.xid, aa.xno, aa.gxno, aa.sl, aa.price, aa.je, aa.pxh, aa.gxname, "
                           "aa.hlpcode, aa.unit, aa.mm, aa.typename, aa.oksl, coalesce(aa.sl, 0) - aa.oksl as notsl from ("
                           "select g.pid, g.xh, g.xid, g.xno, g.gxno, g.sl, g.price, g.je, g.pxh, j.gxname, j.hlpcode, j.unit, j.mm, "
                           "t.typename, (select coalesce(sum(jd.sl), 0) from jjdata jd where jd.dj_xno = g.xno) "
                           "as oksl from djdata_gx g inner join jjgx j on j.gxno = g.gxno "
                           "inner join jjgxtype t on j.typeno = t.typeno "
                           "where coalesce(j.state, 0) = 0 and g.pid = :pid and ")
            + ContainsAnyClause({"j.gxno", "j.gxname", "j.hlpcode"}) + QStringLiteral(") aa order by aa.pxh, aa.gxno"));
    q.bind(QStringLiteral(":pid"), pid);
    BindContainsAny(q, 3, text);
    return FetchAll(q);
}
