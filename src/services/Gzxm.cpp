/*
 * Keeps the wage items in gzxm and the formulas that compute them in gzgs. Adding an item also
 * adds its column to gzdata, so an item's code is also a column name. Each add, change or delete
 * checks the caller's right and runs inside one transaction. It validates the input, records
 * history through a RowWatch, writes one log row and commits, then announces the change. Formulas
 * are checked against the item codes stored at that moment. An item cannot be deleted while a
 * formula computes it or names it. GzgsDescription rewrites formula text into a readable form.
 */
#include "services/Gzxm.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/ExParser.h"
#include "platform/Transaction.h"
#include "services/GzCalc.h"
#include "services/GzColumns.h"
#include "services/Rights.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/OperationLog.h"

#include <optional>

namespace {

// Upper bound on fsize for both types. For a text item the width also becomes the n of varchar(n)
// in AddGzxm.
constexpr int kMaxTextWidth = 255;

// Empty text is stored as '' rather than NULL.
QVariant textValue(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

// Checks run in order and the first one that fails throws. For example, ftype 1 with fsize 0 is
// refused, while ftype 0 with fsize 0 passes. Types other than 0 and 1 are refused before any
// width is looked at.
void checkItem(const TGzxm& item)
{
    if (item.xmname.trimmed().isEmpty())
        throw AppError(QStringLiteral("项目名称不能为空"));
    if (item.ftype != 0 && item.ftype != 1)
        throw AppError(QStringLiteral("数据类型无效"));
    if (item.ftype == 1 && (item.fsize < 1 || item.fsize > kMaxTextWidth))
        throw AppError(QStringLiteral("文本型项目的数据宽度必须是1到%1之间的整数").arg(kMaxTextWidth));
    if (item.ftype == 0 && (item.fsize < 0 || item.fsize > kMaxTextWidth))
        throw AppError(QStringLiteral("数据宽度必须是0到%1之间的整数").arg(kMaxTextWidth));
}

// Any type other than 1 reads as numeric, the same way the case expression in GetGzxmList reads
// it.
QString typeName(int ftype) { return ftype == 1 ? QStringLiteral("文本型") : QStringLiteral("数值型"); }

// An item row as the database holds it. The code keeps the stored spelling, and a NULL ftype reads
// as 0.
struct StoredItem {
    QString xmcode;
    QString xmname;
    int ftype = 0;
};

// Empty when no row matches. Callers use the returned xmcode in later statements rather than the
// code they were given.
std::optional<StoredItem> findItem(const QString& xmcode)
{
    Query q(QStringLiteral("select xmcode, xmname, coalesce(ftype, 0) as ftype from gzxm where xmcode = :xmcode"));
    q.bind(QStringLiteral(":xmcode"), xmcode).exec();
    if (!q.next())
        return std::nullopt;
    return StoredItem{q.text(QStringLiteral("xmcode")), q.text(QStringLiteral("xmname")), q.toInt(QStringLiteral("ftype"))};
}

// Every stored item code, passed to GzExpressionProblem as the names a formula may use.
QStringList itemCodes()
{
    Query q(QStringLiteral("select xmcode from gzxm"));
    q.exec();
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

// The item the formula computes, as stored; throws when the formula may not be stored.
StoredItem checkFormula(const TGzgs& formula)
{
    if (formula.xmcode.trimmed().isEmpty())
        throw AppError(QStringLiteral("请选择项目"));
    // The item must exist before the text is parsed, so a missing item is reported ahead of any
    // formula error.
    const std::optional<StoredItem> item = findItem(formula.xmcode);
    if (!item)
        throw AppError(QStringLiteral("工资项目 ") + formula.xmcode + QStringLiteral(" 不存在"));
    if (formula.gs.trimmed().isEmpty())
        throw AppError(QStringLiteral("公式不能为空"));
    // The codes are read once and serve both the formula and the condition.
    const QStringList codes = itemCodes();
    const QString gsProblem = GzExpressionProblem(formula.gs, codes);
    if (!gsProblem.isEmpty())
        throw AppError(QStringLiteral("公式有误：") + gsProblem);
    // A condition is optional; a blank one is not parsed.
    if (!formula.con.trimmed().isEmpty()) {
        const QString conProblem = GzExpressionProblem(formula.con, codes);
        if (!conProblem.isEmpty())
            throw AppError(QStringLiteral("条件有误：") + conProblem);
    }
    // The stored item is returned, so callers insert the code as the database spells it and can
    // label history with its name.
    return *item;
}

// Texts go through textValue, so a null QString is written as '' and never as NULL. xmcode is
// taken as its own argument because callers pass the stored spelling.
void bindFormula(Query& q, const QString& xmcode, const TGzgs& f)
{
    q.bind(QStringLiteral(":xmcode"), xmcode)
        .bind(QStringLiteral(":gs"), textValue(f.gs))
        .bind(QStringLiteral(":gsdesc"), textValue(f.gsdesc))
        .bind(QStringLiteral(":con"), textValue(f.con))
        .bind(QStringLiteral(":condesc"), textValue(f.condesc));
}

// The item whose formula (or condition) names xmcode, or empty.
QString itemReferring(const QString& xmcode)
{
    // The inner join skips formulas whose item no longer exists. Rows are scanned in xh order, the
    // formula before the condition, and the first formula that names the code wins.
    Query q(QStringLiteral("select g.xmcode, g.gs, g.con from gzgs g inner join gzxm m on g.xmcode = m.xmcode "
                           "order by g.xh"));
    q.exec();
    while (q.next()) {
        for (int column : {1, 2}) {
            const ExParser p(q.value(column).toString());
            if (p.names().contains(xmcode))
                return q.value(0).toString();
        }
    }
    return {};
}

} // namespace

// NULL type, width and order read as 0, so an item without xh sorts first.
ResultSet GetGzxmList()
{
    Query q(QStringLiteral("select xmcode, xmname, coalesce(ftype, 0) as ftype, "
                           "case when ftype = 1 then '文本型' else '数值型' end as ftypename, "
                           "coalesce(fsize, 0) as fsize, coalesce(xh, 0) as xh from gzxm order by xh, xmcode"));
    return FetchAll(q);
}

QString NewGzxmCode()
{
    // Codes continue from the last gzdata column. For example, "f09" gives n = 9 and "f10"; "f99"
    // gives "f100".
    const QString last = LastGzdataColumn();
    if (!last.startsWith(QLatin1Char('f')))
        return QStringLiteral("f01");
    bool ok = false;
    const qlonglong n = last.mid(1).toLongLong(&ok);
    // The bound keeps n + 1 within nine digits. A column that is not an item code, or whose number
    // does not parse, stops the add.
    if (!IsGzItemCode(last) || !ok || n >= 999999999)
        throw AppError(QStringLiteral("工资表的最后一列“") + last + QStringLiteral("”不是工资项目列"));
    return QLatin1Char('f') + QString::number(n + 1).rightJustified(2, QLatin1Char('0'));
}

QString AddGzxm(const TGzxm& item)
{
    RequireRight(kMenuGzxm);
    checkItem(item);
    Transaction tx;
    // The code is drawn inside the transaction and after checkItem, so a refused item takes no
    // code.
    const QString code = NewGzxmCode();
    // A given code that differs from the one drawn means another add took it first.
    if (!item.xmcode.isEmpty() && item.xmcode != code)
        throw AppError(QStringLiteral("项目编码 ") + item.xmcode + QStringLiteral(" 已被使用，请重新添加"));
    if (findItem(code))
        throw AppError(QStringLiteral("项目编码 ") + code + QStringLiteral(" 已存在"));
    History::RowWatch history(History::Kind::Gzxm, QStringLiteral("gzxm"), {{QStringLiteral("xmcode"), code}});
    Query q(QStringLiteral("insert into gzxm (xmcode, xmname, ftype, fsize, xh) values (:xmcode, :xmname, :ftype, "
                           ":fsize, :xh)"));
    q.bind(QStringLiteral(":xmcode"), code)
        .bind(QStringLiteral(":xmname"), item.xmname)
        .bind(QStringLiteral(":ftype"), item.ftype)
        .bind(QStringLiteral(":fsize"), item.fsize)
        .bind(QStringLiteral(":xh"), item.xh)
        .exec();
    // Text items get varchar(fsize). All other items get a float column with default 0, so rows
    // that already exist read 0.
    const QString type = item.ftype == 1 ? QStringLiteral("varchar(%1)").arg(item.fsize) : QStringLiteral("float default 0");
    Db::Exec(QStringLiteral("alter table gzdata add column ") + QuotedGzColumn(code) + QLatin1Char(' ') + type);
    history.record(code, code + QLatin1Char(' ') + item.xmname);
    WriteLog(QStringLiteral("新增工资项目 ") + code + QLatin1Char(' ') + item.xmname);
    tx.commit();
    // Announced only after the commit, so whoever is told reads the committed rows.
    AnnounceChange(RecordKind::Gzxm, code);
    return code;
}

void UpdateGzxm(const TGzxm& item)
{
    RequireRight(kMenuGzxm);
    checkItem(item);
    Transaction tx;
    const std::optional<StoredItem> stored = findItem(item.xmcode);
    if (!stored)
        throw AppError(QStringLiteral("对象不存在"));
    // The gzdata column already has the stored type. Only name, width and order may change; the
    // width is stored in gzxm and the column is left as it is.
    if (stored->ftype != item.ftype)
        throw AppError(QStringLiteral("工资表中该项目的列已按“") + typeName(stored->ftype)
                       + QStringLiteral("”建立，数据类型不能修改"));
    History::RowWatch history(History::Kind::Gzxm, QStringLiteral("gzxm"), {{QStringLiteral("xmcode"), stored->xmcode}});
    Query q(QStringLiteral("update gzxm set xmname = :xmname, ftype = :ftype, fsize = :fsize, xh = :xh "
                           "where xmcode = :xmcode"));
    q.bind(QStringLiteral(":xmname"), item.xmname)
        .bind(QStringLiteral(":ftype"), item.ftype)
        .bind(QStringLiteral(":fsize"), item.fsize)
        .bind(QStringLiteral(":xh"), item.xh)
        .bind(QStringLiteral(":xmcode"), stored->xmcode)
        .exec();
    history.record(stored->xmcode, stored->xmcode + QLatin1Char(' ') + item.xmname);
    WriteLog(QStringLiteral("修改工资项目 ") + stored->xmcode + QLatin1Char(' ') + item.xmname);
    tx.commit();
    AnnounceChange(RecordKind::Gzxm, item.xmcode);
}

void DeleteGzxm(const QString& xmcode)
{
    RequireRight(kMenuGzxm);
    Transaction tx;
    const std::optional<StoredItem> stored = findItem(xmcode);
    if (!stored)
        throw AppError(QStringLiteral("对象不存在"));
    // The item's own formula is checked first, so the user is told to delete it before being told
    // about other references.
    Query own(QStringLiteral("select 1 from gzgs where xmcode = :xmcode limit 1"));
    own.bind(QStringLiteral(":xmcode"), stored->xmcode).exec();
    if (own.next())
        throw AppError(QStringLiteral("该项目已定义计算公式，请先删除公式"));
    const QString user = itemReferring(stored->xmcode);
    if (!user.isEmpty())
        throw AppError(QStringLiteral("该项目被项目 ") + user + QStringLiteral(" 的计算公式引用，不能删除"));
    History::RowWatch history(History::Kind::Gzxm, QStringLiteral("gzxm"), {{QStringLiteral("xmcode"), stored->xmcode}});
    Query q(QStringLiteral("delete from gzxm where xmcode = :xmcode"));
    q.bind(QStringLiteral(":xmcode"), stored->xmcode).exec();
    history.record(stored->xmcode, stored->xmcode + QLatin1Char(' ') + stored->xmname);
    WriteLog(QStringLiteral("删除工资项目 ") + stored->xmcode + QLatin1Char(' ') + stored->xmname);
    tx.commit();
    AnnounceChange(RecordKind::Gzxm, xmcode);
}

ResultSet GetGzgsList()
{
    Query q(QStringLiteral("select g.xh, g.xmcode, m.xmname, g.gs, g.gsdesc, g.con, g.condesc "
                           "from gzgs g inner join gzxm m on g.xmcode = m.xmcode order by g.xh"));
    return FetchAll(q);
}

// Runs the same checks as AddGzgs and UpdateGzgs and discards the item found.
void CheckGzgs(const TGzgs& formula) { checkFormula(formula); }

int AddGzgs(const TGzgs& formula)
{
    RequireRight(kMenuGzgs);
    Transaction tx;
    // Checked inside the transaction, so the item found is the one the insert refers to.
    const StoredItem item = checkFormula(formula);
    // The number the database gave it, read back the same way on either engine.
    Query q(QStringLiteral("insert into gzgs (xmcode, gs, gsdesc, con, condesc) "
                           "values (:xmcode, :gs, :gsdesc, :con, :condesc) returning xh"));
    bindFormula(q, item.xmcode, formula);
    q.exec();
    if (!q.next())
        throw AppError(QStringLiteral("新增计算公式失败"));
    const int xh = q.value(0).toInt();
    // The result of the insert is finished here, after xh has been read, before the history and
    // log statements run.
    q.raw().finish();
    // The watch is keyed on xh -1 while the real xh is passed to record with the label.
    History::RowWatch(History::Kind::Gzgs, QStringLiteral("gzgs"), {{QStringLiteral("xh"), -1}})
        .record(QString::number(xh), item.xmcode + QLatin1Char(' ') + item.xmname, {{QStringLiteral("xh"), xh}});
    WriteLog(QStringLiteral("新增计算公式 ") + item.xmcode + QLatin1Char(' ') + item.xmname);
    tx.commit();
    AnnounceChange(RecordKind::Gzgs);
    return xh;
}

void UpdateGzgs(const TGzgs& formula)
{
    RequireRight(kMenuGzgs);
    Transaction tx;
    // Existence is checked before validation, so a missing formula reports "对象不存在" rather than a
    // formula error.
    Query exists(QStringLiteral("select 1 from gzgs where xh = :xh"));
    exists.bind(QStringLiteral(":xh"), formula.xh).exec();
    if (!exists.next())
        throw AppError(QStringLiteral("对象不存在"));
    const StoredItem item = checkFormula(formula);
    History::RowWatch history(History::Kind::Gzgs, QStringLiteral("gzgs"), {{QStringLiteral("xh"), formula.xh}});
    Query q(QStringLiteral("update gzgs set xmcode = :xmcode, gs = :gs, gsdesc = :gsdesc, con = :con, "
                           "condesc = :condesc where xh = :xh"));
    bindFormula(q, item.xmcode, formula);
    q.bind(QStringLiteral(":xh"), formula.xh).exec();
    history.record(QString::number(formula.xh), item.xmcode + QLatin1Char(' ') + item.xmname);
    WriteLog(QStringLiteral("修改计算公式 ") + item.xmcode + QLatin1Char(' ') + item.xmname);
    tx.commit();
    AnnounceChange(RecordKind::Gzgs, formula.xh);
}

void DeleteGzgs(int xh)
{
    RequireRight(kMenuGzgs);
    Transaction tx;
    // The left join lets a formula whose item is gone still be deleted. Its label is then just the
    // code, and trimmed() drops the trailing space.
    Query find(QStringLiteral("select g.xmcode, m.xmname from gzgs g left join gzxm m on g.xmcode = m.xmcode "
                              "where g.xh = :xh"));
    find.bind(QStringLiteral(":xh"), xh).exec();
    if (!find.next())
        throw AppError(QStringLiteral("对象不存在"));
    const QString label = (find.text(QStringLiteral("xmcode")) + QLatin1Char(' ') + find.text(QStringLiteral("xmname"))).trimmed();
    History::RowWatch history(History::Kind::Gzgs, QStringLiteral("gzgs"), {{QStringLiteral("xh"), xh}});
    Query q(QStringLiteral("delete from gzgs where xh = :xh"));
    q.bind(QStringLiteral(":xh"), xh).exec();
    history.record(QString::number(xh), label);
    WriteLog(QStringLiteral("删除计算公式 ") + label);
    tx.commit();
    AnnounceChange(RecordKind::Gzgs, xh);
}

namespace {

// Names as the formula language reads them: an ASCII letter or '_' and then letters, digits, '_'.
bool isNameStart(QChar c)
{
    // Only ASCII letters start a name, so Chinese text and other characters are copied through
    // unchanged.
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || c == QLatin1Char('_');
}
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isNameChar(QChar c) { return isNameStart(c) || isDigit(c); }

QString describedName(const QString& name, const QList<GzItemName>& items)
{
    if (name == QLatin1String("JJe"))
        return QStringLiteral("计件金额");
    if (name == QLatin1String("SJe"))
        return QStringLiteral("计时金额");
    for (const GzItemName& item : items)
        if (item.code == name)
            return item.name;
    return name;
}

} // namespace

// Walks the text once, copying numbers and other characters and replacing each whole name. For
// example, "f01*2+JJe", with f01 named 基本工资, gives "基本工资*2+计件金额". A name that matches no item and
// is not JJe or SJe is copied unchanged.
QString GzgsDescription(const QString& text, const QList<GzItemName>& items)
{
    QString out;
    out.reserve(text.size() * 2);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (isDigit(c)) {
            // A number is read whole, so the digits of "2f01" do not join the name after them.
            const qsizetype start = i;
            // The run takes digits and dots, so "1.5" stays one number. In "2f01" the "2" ends
            // here and "f01" is read as a name.
            while (i < n && (isDigit(text[i]) || text[i] == QLatin1Char('.')))
                ++i;
            out += QStringView(text).mid(start, i - start);
        } else if (isNameStart(c)) {
            const qsizetype start = i;
            while (i < n && isNameChar(text[i]))
                ++i;
            out += describedName(text.mid(start, i - start), items);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}
