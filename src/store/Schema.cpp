#include "store/Schema.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Transaction.h"
#include "store/DeliveredRows.h"
#include "store/JjTotals.h"

#include <QRegularExpression>
#include <QSqlRecord>

#include <functional>

namespace Schema {

namespace {

using K = ColumnKind;

Column text(const char* name) { return {QString::fromLatin1(name), K::Text}; }
Column code(const char* name) { return {QString::fromLatin1(name), K::Code}; }
Column lng(const char* name) { return {QString::fromLatin1(name), K::Long}; }
Column dbl(const char* name) { return {QString::fromLatin1(name), K::Double}; }
Column date(const char* name) { return {QString::fromLatin1(name), K::DateTime}; }

// A category table (departments, goods categories, step categories) has the same shape each time.
std::vector<Column> categoryColumns(const char* codeName, const char* nameName)
{
    return {code(codeName), text(nameName), code("pno"), lng("xlevel"), lng("tstate")};
}

// The month's largest number of a kind is one step down this index (store/DBFun).
const QStringList kJjdataNumbering{QStringLiteral("jjtype"), QStringLiteral("substr(djdate, 1, 7)"), QStringLiteral("xid")};
// The piece-work lists of a worker mode: their keys in list order (date, then record) and their
// footer sums, read from the index alone.
const QStringList kJjdataList{QStringLiteral("pstype"), QStringLiteral("djdate"), QStringLiteral("pid"), QStringLiteral("sl"),
                              QStringLiteral("je")};

std::vector<Table> buildTables()
{
    std::vector<Table> t;
    t.push_back({"codes",
                 {lng("codeid"), code("codeno"), text("codename"), lng("maxstep"), lng("len1"), lng("len2"),
                  lng("len3"), lng("len4"), lng("len5"), lng("len6")},
                 {"codeno"}});
    t.push_back({"params", {code("pcode"), text("pvalue")}, {"pcode"}});
    t.push_back({"djparams", {code("djtype"), text("prefix"), lng("xlen")}, {"djtype"}});
    // failcount and failtime: wrong passwords in a row and when the last came (UTC), so the wait
    // they bring holds on every desk and across restarts.
    t.push_back({"operator",
                 {code("operno"), text("opername"), text("pwd"), lng("state"), lng("failcount"), date("failtime")},
                 {"operno"}});
    t.push_back({"rolelist", {code("operno"), lng("menuid")}, {"operno", "menuid"}});
    t.push_back({"rolelist2", {code("operno"), lng("menuid"), lng("funcid")}, {"operno", "menuid", "funcid"}});
    t.push_back({"modules", {lng("moduleid"), text("modulename"), lng("imageindex")}, {"moduleid"}});
    t.push_back({"menus",
                 {lng("menuid"), text("menuname"), lng("moduleid"), text("classname"), text("showtype"),
                  text("menutype"), lng("imageindex"), lng("flag")},
                 {"menuid"}});
    t.push_back({"menus2", {lng("funcid"), text("funcname"), lng("menuid"), lng("flag")}, {"menuid", "funcid"}});
    t.push_back({"item", {code("itemtype"), code("itemno"), text("itemname")}, {"itemtype", "itemno"}});
    t.push_back({"depart", categoryColumns("bmno", "bmname"), {"bmno"}, {}, {{"pno"}}});
    t.push_back({"person",
                 {code("psno"), text("psname"), text("hlpcode"), code("bmno"), dbl("tprice"), text("job"),
                  text("sex"), lng("age"), date("birthday"), text("degree"), text("sfz"), text("addr"),
                  text("phone"), text("mm"), lng("state"), text("bankname"), text("bankacct")},
                 {"psno"},
                 {},
                 {{"bmno"}}});
    t.push_back({"goodstype", categoryColumns("typeno", "typename"), {"typeno"}, {}, {{"pno"}}});
    t.push_back({"goods",
                 {code("spno"), text("spname"), text("spmodal"), text("hlpcode"), code("typeno"), text("mm"),
                  lng("state")},
                 {"spno"},
                 {},
                 {{"typeno"}}});
    t.push_back({"goods_gx",
                 {code("spno"), code("gxno"), dbl("sl"), dbl("price"), dbl("je"), lng("pxh")},
                 {"spno", "gxno"},
                 {},
                 {{"gxno"}}});
    t.push_back({"jjgxtype", categoryColumns("typeno", "typename"), {"typeno"}, {}, {{"pno"}}});
    t.push_back({"jjgx",
                 {code("gxno"), text("gxname"), text("hlpcode"), code("typeno"), dbl("price"), text("unit"),
                  text("mm"), code("psno"), lng("state")},
                 {"gxno"},
                 {},
                 {{"typeno"}}});
    t.push_back({"jjgx_ps", {code("gxno"), code("psno"), dbl("xs"), dbl("xje")}, {"gxno", "psno"}, {}, {{"psno"}}});
    t.push_back({"djdata",
                 {lng("pid"), lng("xid"), code("djtype"), code("djno"), code("operno"), date("djdate"),
                  text("orderno"), text("buyername"), code("spno"), dbl("spsl"), text("mm"), lng("check_state"),
                  code("check_operno"), date("check_time"), text("sitename"), lng("xver")},
                 {"pid"},
                 {},
                 {{"djtype", "djdate", "xid"}, {"djno"}, {"spno"}}});
    t.push_back({"djdata_gx",
                 {lng("pid"), lng("xh"), lng("xid"), code("xno"), code("gxno"), dbl("sl"), dbl("price"), dbl("je"),
                  lng("pxh")},
                 {"pid", "xh"},
                 {{"xid"}, {"xno"}},
                 {{"gxno"}}});
    t.push_back({"jjdata",
                 {lng("pid"), lng("xid"), code("jjtype"), code("pstype"), code("djno"), code("operno"),
                  date("djdate"), text("orderno"), code("psno"), code("bmno"), code("spno"), code("gxno"),
                  dbl("price"), dbl("sl"), dbl("je"), code("dj_djno"), code("dj_xno"), text("mm"),
                  lng("check_state"), code("check_operno"), date("check_time"), text("sitename"), lng("xver")},
                 {"pid"},
                 {},
                 // The month totals read only the first index (date range first, then what they sum);
                 // numbering reads only the second, whose month term it compares as written here.
                 {{"djdate", "pstype", "jjtype", "psno", "je"}, kJjdataNumbering, kJjdataList, {"psno"}, {"spno"}, {"gxno"},
                  {"dj_xno"}, {"dj_djno"}, {"operno"},
                  {"check_operno"}}});
    t.push_back({"jjdata_ps",
                 {lng("pid"), code("psno"), code("bmno"), dbl("xs"), dbl("xje"), dbl("je")},
                 {"pid", "psno"},
                 {},
                 {{"psno"}}});
    // Totals of jjdata per date stamp for the summaries, kept by store/JjTotals. No primary key:
    // the keys hold NULL where the records do.
    t.push_back({"jjsum_day",
                 {date("djdate"), text("orderno"), code("spno"), code("gxno"), code("bmno"), dbl("sl"), dbl("je"),
                  lng("cnt")},
                 {},
                 {{"djdate", "orderno", "spno", "gxno", "bmno"}}});
    t.push_back({"jjsum_ps_day",
                 {date("djdate"), code("bmno"), code("psno"), dbl("je"), lng("cnt"),
                  {QStringLiteral("sje"), K::Double, QStringLiteral("0")}},
                 {},
                 {{"djdate", "bmno", "psno"}}});
    // How many records of each worker mode a date stamp holds, kept by store/JjTotals: a long
    // list's row count over a date range is a sum of a few hundred rows, not a count of millions.
    t.push_back({"jjcount_day", {date("djdate"), code("pstype"), lng("cnt")}, {}, {{"djdate", "pstype"}}});
    t.push_back({"gzxm", {code("xmcode"), text("xmname"), lng("ftype"), lng("fsize"), lng("xh")}, {"xmcode"}});
    t.push_back({"gzgs",
                 {{QStringLiteral("xh"), K::AutoNumber}, code("xmcode"), text("gs"), text("gsdesc"), text("con"),
                  text("condesc")},
                 {"xh"}});
    t.push_back({"gzxm_m",
                 {lng("xyear"), lng("xmonth"), code("xmcode"), text("xmname"), lng("ftype"), lng("fsize"), lng("xh"),
                  lng("shown")},
                 {"xyear", "xmonth", "xmcode"}});
    t.push_back({"gzdata", {lng("xyear"), lng("xmonth"), code("psno")}, {"xyear", "xmonth", "psno"}, {}, {{"psno"}}});
    t.push_back({"gzjj",
                 {lng("xyear"), lng("xmonth"), code("psno"), dbl("jje"), dbl("sje")},
                 {"xyear", "xmonth", "psno"}});
    // lid: the order lines were written in, and the key a long log is listed by.
    t.push_back({"xlogs",
                 {{QStringLiteral("lid"), K::AutoNumber}, date("dt"), code("operno"), text("opername"), text("mm")},
                 {"lid"},
                 {},
                 {{"dt"}}});
    // A wage month's change counter: a save from a sheet loaded before another desk's save is refused.
    t.push_back({"gzdata_ver", {lng("xyear"), lng("xmonth"), lng("xver")}, {"xyear", "xmonth"}});
    // Bundle tickets: one stub per bundle and order line, each with a code of its own that the
    // scanner reads. state 0 open, 1 used (jjpid is the record it made), 2 void.
    t.push_back({"jjticket",
                 {code("code"), lng("tid"), lng("djpid"), code("djno"), lng("bundle"), dbl("bsl"), code("xno"),
                  code("gxno"), dbl("sl"), lng("state"), lng("jjpid"), code("psno"), code("use_operno"),
                  date("usetime"), code("operno"), date("maketime"), code("void_operno"), date("voidtime")},
                 {"code"},
                 {{"tid"}},
                 {{"djpid", "bundle"}, {"xno"}, {"jjpid"}, {"maketime"}}});
    // The change history: old and new value of each changed field, found by record or by time.
    t.push_back({"xhistory",
                 {{QStringLiteral("hid"), K::AutoNumber}, date("dt"), code("operno"), text("opername"), text("sitename"),
                  code("kind"), code("xkey"), text("label"), text("action"), text("field"), text("oldval"),
                  text("newval")},
                 {"hid"},
                 {},
                 {{"kind", "xkey"}, {"dt"}}});
    return t;
}

// On a server: codes stay free of letter case through citext (every comparison and LIKE in the
// services stays as it is), and text sorts by code point as the file does.
QString serverColumnSql(const Column& c, bool inKey)
{
    QString sql = c.name + QLatin1Char(' ');
    switch (c.kind) {
    case K::Text: sql += QStringLiteral("text COLLATE \"C\""); break;
    case K::Code: sql += QStringLiteral("citext COLLATE \"C\""); break;
    case K::Long: sql += QStringLiteral("integer"); break;
    case K::Double: sql += QStringLiteral("double precision"); break;
    case K::DateTime: sql += QStringLiteral("text COLLATE \"C\""); break;
    case K::AutoNumber: return sql + QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    }
    if (inKey)
        sql += QStringLiteral(" NOT NULL");
    if (!c.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + c.defaultValue;
    return sql;
}

// What a server needs before the tables: the case-free text type, and round(x, n) on doubles as
// the file's engine has it, so the services' sums read the same on both.
QStringList serverPreamble()
{
    return {QStringLiteral("create extension if not exists citext"),
            QStringLiteral("create or replace function round(double precision, integer) returns double precision "
                           "language sql immutable strict "
                           "as 'select pg_catalog.round(cast($1 as numeric), $2)::double precision'")};
}

QString columnSql(const Column& c, bool inKey)
{
    if (Db::CurrentEngine() == Db::Engine::Postgres)
        return serverColumnSql(c, inKey);
    QString sql = c.name + QLatin1Char(' ');
    switch (c.kind) {
    case K::Text: sql += QStringLiteral("TEXT"); break;
    case K::Code: sql += QStringLiteral("TEXT COLLATE NOCASE"); break;
    case K::Long: sql += QStringLiteral("INTEGER"); break;
    case K::Double: sql += QStringLiteral("REAL"); break;
    case K::DateTime: sql += QStringLiteral("TEXT"); break;
    case K::AutoNumber: return sql + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    if (inKey)
        sql += QStringLiteral(" NOT NULL");
    if (!c.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + c.defaultValue;
    return sql;
}

bool hasAutoNumber(const Table& table)
{
    for (const Column& c : table.columns)
        if (c.kind == K::AutoNumber)
            return true;
    return false;
}

// An index term may be an expression ("substr(djdate, 1, 7)"): its name keeps letters and digits.
QString indexName(const Table& table, const QStringList& columns, const char* kind)
{
    QStringList words;
    for (const QString& column : columns)
        for (const QString& word : column.split(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), Qt::SkipEmptyParts))
            words << word;
    return QStringLiteral("%1_%2_%3").arg(QLatin1String(kind), table.name, words.join(QLatin1Char('_')));
}

QString createIndexSql(const Table& table, const QStringList& columns, bool ifNotExists = false)
{
    return QStringLiteral("CREATE INDEX %1%2 ON %3 (%4)")
        .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), indexName(table, columns, "ix"), table.name,
             columns.join(QStringLiteral(", ")));
}

QStringList createTableStatements(const Table& table)
{
    QStringList statements;
    QStringList parts;
    for (const Column& c : table.columns)
        parts << columnSql(c, table.key.contains(c.name));
    if (!table.key.isEmpty() && !hasAutoNumber(table))
        parts << QStringLiteral("PRIMARY KEY (") + table.key.join(QStringLiteral(", ")) + QLatin1Char(')');
    statements << QStringLiteral("CREATE TABLE ") + table.name + QStringLiteral(" (\n  ")
            + parts.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)");
    for (const QStringList& unique : table.uniques)
        statements << QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                          .arg(indexName(table, unique, "uq"), table.name, unique.join(QStringLiteral(", ")));
    for (const QStringList& index : table.indexes)
        statements << createIndexSql(table, index);
    return statements;
}

// The declared columns the table lacks, added; a file that has some of them already keeps them.
QStringList addMissingColumns(const QString& tableName, const QStringList& names)
{
    Query existing(QStringLiteral("select * from %1 where 1 = 0").arg(tableName));
    existing.exec();
    const QSqlRecord record = existing.raw().record();
    QStringList statements;
    for (const Column& c : FindTable(tableName)->columns)
        if (names.contains(c.name) && !record.contains(c.name))
            statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(tableName, columnSql(c, false));
    return statements;
}

bool tableExists(const QString& name)
{
    Query q(Db::IsServer() ? QStringLiteral("select count(*) from information_schema.tables"
                                            " where table_schema = current_schema() and table_name = :name")
                           : QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = :name"));
    q.bind(QStringLiteral(":name"), name).exec();
    return q.next() && q.value(0).toInt() > 0;
}

// A table added by a later version; a file stamped older that has it already keeps it.
QStringList createMissingTable(const QString& name)
{
    return tableExists(name) ? QStringList() : createTableStatements(*FindTable(name));
}

// The log's key for lines written before it had one, in the order they were written: the file's
// row ids become the key (its table is built again); the server numbers the lines it has.
QStringList keyLogLines()
{
    Query existing(QStringLiteral("select * from xlogs where 1 = 0"));
    existing.exec();
    if (existing.raw().record().contains(QStringLiteral("lid")))
        return {};
    if (Db::IsServer())
        return {QStringLiteral("ALTER TABLE xlogs ADD COLUMN lid integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")};
    const Table& xlogs = *FindTable(QStringLiteral("xlogs"));
    Table keyed = xlogs;
    keyed.name = QStringLiteral("xlogs_keyed");
    keyed.indexes.clear();
    return {createTableStatements(keyed).first(),
            QStringLiteral("INSERT INTO xlogs_keyed (lid, dt, operno, opername, mm)"
                           " SELECT rowid, dt, operno, opername, mm FROM xlogs ORDER BY rowid"),
            QStringLiteral("DROP TABLE xlogs"), QStringLiteral("ALTER TABLE xlogs_keyed RENAME TO xlogs"),
            createIndexSql(xlogs, {QStringLiteral("dt")})};
}

// What turns a file of the version before into one of this version: the version each step
// reaches, its statements, and what it then fills in. A step writes only what the declaration
// above holds.
struct UpgradeStep {
    int version;
    std::function<QStringList()> statements;
    std::function<void()> fill = {};
};

const std::vector<UpgradeStep>& upgradeSteps()
{
    static const std::vector<UpgradeStep> steps{
        // The "in use" check of an order finds its records by document number.
        {2, [] { return QStringList{createIndexSql(*FindTable(QStringLiteral("jjdata")), {QStringLiteral("dj_djno")})}; }},
        // ---- version 3: stored totals of the piece-work records, counted once from the records.
        {3,
         [] {
             return createTableStatements(*FindTable(QStringLiteral("jjsum_day")))
                 + createTableStatements(*FindTable(QStringLiteral("jjsum_ps_day")));
         },
         [] { JjTotals::RebuildSums(); }},
        // ---- version 4: change counters, so that a month or a record saved on another desk since it
        // was loaded is refused, not overwritten.
        {4, [] {
             return createTableStatements(*FindTable(QStringLiteral("gzdata_ver")))
                 << QStringLiteral("ALTER TABLE djdata ADD COLUMN xver INTEGER")
                 << QStringLiteral("ALTER TABLE jjdata ADD COLUMN xver INTEGER");
         }},
        // ---- version 5: wrong passwords per operator, kept where every desk and every start sees them.
        {5, [] { return addMissingColumns(QStringLiteral("operator"), {QStringLiteral("failcount"), QStringLiteral("failtime")}); }},
        // ---- version 6: paying the month: the employee's bank, and the tax table the formulas use.
        {6,
         [] { return addMissingColumns(QStringLiteral("person"), {QStringLiteral("bankname"), QStringLiteral("bankacct")}); },
         [] {
             Query q(QStringLiteral("insert into params (pcode, pvalue) select :pcode, :pvalue "
                                    "where not exists (select 1 from params where pcode = :pcode2)"));
             q.bind(QStringLiteral(":pcode"), QStringLiteral("TAXTABLE"))
                 .bind(QStringLiteral(":pvalue"), QString::fromLatin1(kDeliveredTaxTable))
                 .bind(QStringLiteral(":pcode2"), QStringLiteral("TAXTABLE"))
                 .exec();
         }},
        // ---- version 7: bundle tickets and the stubs the scanner reads.
        {7, [] { return createMissingTable(QStringLiteral("jjticket")); }},
        // ---- version 8: the change history.
        {8, [] { return createMissingTable(QStringLiteral("xhistory")); }},
        // ---- version 9: numbering finds the month's largest number of a kind in one index step.
        {9, [] {
             const Table& jjdata = *FindTable(QStringLiteral("jjdata"));
             return QStringList{QStringLiteral("DROP INDEX IF EXISTS ix_jjdata_jjtype_djdate_xid"),
                                createIndexSql(jjdata, kJjdataNumbering, true)};
         }},
        // ---- version 10: the day totals per employee keep time wage apart, so that the month's wage
        // totals are read from them; counted again from the records.
        {10, [] { return addMissingColumns(QStringLiteral("jjsum_ps_day"), {QStringLiteral("sje")}); },
         [] { JjTotals::RebuildSums(); }},
        // ---- version 11: a long piece-work list opens from one index; log lines get a key.
        {11, [] { return QStringList{createIndexSql(*FindTable(QStringLiteral("jjdata")), kJjdataList, true)} + keyLogLines(); }},
        // ---- version 12: records per date stamp and worker mode, counted once from the records.
        {12, [] { return createMissingTable(QStringLiteral("jjcount_day")); }, [] { JjTotals::RebuildDayCounts(); }},
    };
    return steps;
}

int storedVersion() { return Db::UserVersion(); }

// None of our tables in the schema the connection writes to.
bool emptyServerDatabase()
{
    Query q(QStringLiteral("select count(*) from information_schema.tables where table_schema = current_schema()"));
    q.exec();
    return q.next() && q.value(0).toInt() == 0;
}

} // namespace

const std::vector<Table>& Tables()
{
    static const std::vector<Table> tables = buildTables();
    return tables;
}

const Table* FindTable(const QString& name)
{
    for (const Table& t : Tables())
        if (t.name == name)
            return &t;
    return nullptr;
}

QStringList CreateStatements()
{
    QStringList statements;
    if (Db::CurrentEngine() == Db::Engine::Postgres)
        statements << serverPreamble();
    for (const Table& table : Tables())
        statements << createTableStatements(table);
    return statements;
}

void CreateAll()
{
    Transaction tx;
    for (const QString& statement : CreateStatements())
        Db::Exec(statement);
    InsertDeliveredRows();
    Db::SetUserVersion(kVersion);
    tx.commit();
}

void CreateDatabaseFile(const QString& path)
{
    Db::OpenNew(path);
    try {
        Db::ApplySessionSettings();
        CreateAll();
    } catch (...) {
        Db::Close();
        throw;
    }
}

void CheckVersion()
{
    const int version = storedVersion();
    if (version == 0 && Db::IsServer())
        throw AppError(QStringLiteral("服务器上还没有本系统的数据库，请先运行 tqsl --create-database --server"));
    if (version == 0)
        throw AppError(QStringLiteral("不是本系统的数据库文件"));
    if (version > kVersion)
        throw AppError(QStringLiteral("数据库版本(%1)高于本程序支持的版本(%2)，请使用新版程序").arg(version).arg(kVersion));
}

void Upgrade()
{
    if (storedVersion() >= kVersion)
        return;
    Transaction tx;
    // Read again under the write lock: another copy of the program may have upgraded meanwhile.
    const int version = storedVersion();
    for (const UpgradeStep& step : upgradeSteps()) {
        if (step.version <= version)
            continue;
        for (const QString& statement : step.statements())
            Db::Exec(statement);
        if (step.fill)
            step.fill();
    }
    InsertMissingNavigation();
    Db::SetUserVersion(kVersion);
    tx.commit();
}

void CreateServerDatabase(const Db::ServerSettings& settings)
{
    Db::OpenServer(settings);
    try {
        Db::ApplySessionSettings();
        if (Db::UserVersion() != 0 || !emptyServerDatabase())
            throw AppError(QStringLiteral("服务器上的数据库“%1”不是空的，不能在其中新建").arg(settings.database));
        CreateAll();
    } catch (...) {
        Db::Close();
        throw;
    }
}

} // namespace Schema
