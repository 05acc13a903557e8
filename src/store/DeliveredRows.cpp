/*
 * Writes the rows a new database starts with: code schemes, parameters, numbering rules, the
 * administrator, and the navigation of modules, menus and menu functions. InsertDeliveredRows runs
 * all five steps. InsertMissingNavigation runs only the navigation step, which skips each row
 * whose key is already there, so it can run against an installed database. The other steps insert
 * without checking, so they suit only a database that lacks those rows. The navigation lists are
 * built once as static vectors and are also handed to callers.
 */
#include "store/DeliveredRows.h"

#include "platform/Database.h"
#include "platform/PasswordHash.h"
#include "store/MenuIds.h"
#include "store/Session.h"

#include <initializer_list>
#include <utility>

namespace {

QString emptyPasswordHash()
{
    // Hashing is slow on purpose; one hash serves every database this process creates.
    static const QString hash = HashPassword(QString());
    return hash;
}

// The code is plain Latin-1; the name is Chinese text, hence a QString.
struct CodeScheme {
    const char* codeno;
    QString codename;
};

struct Param {
    const char* pcode;
    QString pvalue;
};

struct NumberingRule {
    const char* djtype;
    const char* prefix;
};

// Every scheme gets three levels of width 2 and zero widths for levels four to six, so codes run
// 01, 0101, 010101.
void insertCodes()
{
    // Three levels of two digits: 01, 0101, 010101.
    const CodeScheme schemes[] = {{"DEPART", QStringLiteral("部门")},
                                  {"GOODSTYPE", QStringLiteral("产品类别")},
                                  {"GXTYPE", QStringLiteral("工序类别")}};
    // codeid follows list order: DEPART 1, GOODSTYPE 2, GXTYPE 3.
    int id = 1;
    for (const CodeScheme& s : schemes) {
        Query q(QStringLiteral("insert into codes (codeid, codeno, codename, maxstep, len1, len2, len3, len4, len5, len6) "
                               "values (:codeid, :codeno, :codename, 3, 2, 2, 2, 0, 0, 0)"));
        q.bind(QStringLiteral(":codeid"), id++)
            .bind(QStringLiteral(":codeno"), QString::fromLatin1(s.codeno))
            .bind(QStringLiteral(":codename"), s.codename)
            .exec();
    }
}

void insertParams()
{
    // FLEN 8 makes MakeXno pad xid 12 to 00000012.
    const Param params[] = {
        {"DW", QStringLiteral("本单位")},
        {"OTHER", QStringLiteral("1")},
        {"PRICE", QStringLiteral("1")},
        {"MDYPS", QStringLiteral("1")},
        {"JJTYPE_DD", QStringLiteral("1")},
        {"JJTYPE_SP", QStringLiteral("1")},
        {"JJTYPE_GX", QStringLiteral("1")},
        {"JJTYPE_TM", QStringLiteral("1")},
        {"OVERGO", QStringLiteral("0")},
        {"FLEN", QStringLiteral("8")},
        {"TAXTABLE", QString::fromLatin1(kDeliveredTaxTable)},
    };
    for (const Param& p : params) {
        Query q(QStringLiteral("insert into params (pcode, pvalue) values (:pcode, :pvalue)"));
        q.bind(QStringLiteral(":pcode"), QString::fromLatin1(p.pcode)).bind(QStringLiteral(":pvalue"), p.pvalue).exec();
    }
}

void insertNumberingRules()
{
    // Every rule has width 4, so MakeDocNo turns number 5 of kind 101 into DD, the eight date
    // digits, then 0005.
    const NumberingRule rules[] = {{"101", "DD"}, {"201", "JD"}, {"202", "JS"}, {"203", "JG"}, {"204", "JT"}};
    for (const NumberingRule& r : rules) {
        Query q(QStringLiteral("insert into djparams (djtype, prefix, xlen) values (:djtype, :prefix, 4)"));
        q.bind(QStringLiteral(":djtype"), QString::fromLatin1(r.djtype))
            .bind(QStringLiteral(":prefix"), QString::fromLatin1(r.prefix))
            .exec();
    }
}

void insertAdministrator()
{
    // The operator code comes from kSuperOperNo; the administrator starts with the hash of an
    // empty password.
    Query q(QStringLiteral("insert into operator (operno, opername, pwd, state) values (:operno, :opername, :pwd, 0)"));
    q.bind(QStringLiteral(":operno"), kSuperOperNo)
        .bind(QStringLiteral(":opername"), QStringLiteral("系统管理员"))
        .bind(QStringLiteral(":pwd"), emptyPasswordHash())
        .exec();
}

// A delivered row is found by its key alone; sql selects on the named placeholders.
bool rowExists(const QString& sql, std::initializer_list<std::pair<const char*, int>> keys)
{
    Query q(sql);
    // Each named placeholder is bound to its integer key before the single exec.
    for (const auto& [placeholder, value] : keys)
        q.bind(QString::fromLatin1(placeholder), value);
    q.exec();
    return q.next();
}

// Rows already there stay as they are: an installed database may have renamed or re-sorted them.
void insertNavigation()
{
    // Modules go first, then menus that name a moduleid, then functions that name a menuid, so
    // every row is written after the rows it refers to.
    for (const DeliveredModule& m : DeliveredModules()) {
        // An existing row is left as it is, never updated, even when its name or order differs
        // from the list.
        if (rowExists(QStringLiteral("select 1 from modules where moduleid = :id"), {{":id", m.moduleid}}))
            continue;
        Query q(QStringLiteral("insert into modules (moduleid, modulename, imageindex) values (:id, :name, :image)"));
        q.bind(QStringLiteral(":id"), m.moduleid)
            .bind(QStringLiteral(":name"), m.modulename)
            .bind(QStringLiteral(":image"), m.imageindex)
            .exec();
    }
    for (const DeliveredMenu& m : DeliveredMenus()) {
        if (rowExists(QStringLiteral("select 1 from menus where menuid = :id"), {{":id", m.menuid}}))
            continue;
        // Every delivered menu gets an empty menutype and flag 0.
        Query q(QStringLiteral("insert into menus (menuid, menuname, moduleid, classname, showtype, menutype, imageindex, flag) "
                               "values (:menuid, :menuname, :moduleid, :classname, :showtype, '', :imageindex, 0)"));
        q.bind(QStringLiteral(":menuid"), m.menuid)
            .bind(QStringLiteral(":menuname"), m.menuname)
            .bind(QStringLiteral(":moduleid"), m.moduleid)
            .bind(QStringLiteral(":classname"), m.classname)
            .bind(QStringLiteral(":showtype"), m.showtype)
            .bind(QStringLiteral(":imageindex"), m.imageindex)
            .exec();
    }
    for (const DeliveredFunction& f : DeliveredFunctions()) {
        // A function is keyed by menu and function together, since kFuncCheck recurs under three
        // menus.
        if (rowExists(QStringLiteral("select 1 from menus2 where menuid = :menu and funcid = :func"),
                      {{":menu", f.menuid}, {":func", f.funcid}}))
            continue;
        Query q(QStringLiteral("insert into menus2 (funcid, funcname, menuid, flag) values (:funcid, :funcname, :menuid, 0)"));
        q.bind(QStringLiteral(":funcid"), f.funcid)
            .bind(QStringLiteral(":funcname"), f.funcname)
            .bind(QStringLiteral(":menuid"), f.menuid)
            .exec();
    }
}

} // namespace

const std::vector<DeliveredModule>& DeliveredModules()
{
    // Built on the first call; image indexes 0 to 5 follow module order.
    static const std::vector<DeliveredModule> modules = {
        {1, QStringLiteral("基础资料"), 0}, {2, QStringLiteral("生产管理"), 1}, {3, QStringLiteral("查询统计"), 2},
        {4, QStringLiteral("工资管理"), 3}, {5, QStringLiteral("系统管理"), 4}, {6, QStringLiteral("系统帮助"), 5},
    };
    return modules;
}

const std::vector<DeliveredMenu>& DeliveredMenus()
{
    // These locals are read only while the static list is first built; later calls construct them
    // and leave them unused.
    const QString in = QStringLiteral("IN");
    const QString md = QStringLiteral("MD");
    // Several menus share an image index: the four imports use 7, and the query screens use 12 or
    // 13.
    static const std::vector<DeliveredMenu> menus = {
        {kMenuDepart, QStringLiteral("部门信息"), 1, QStringLiteral("TfrmDepart"), in, 0},
        {kMenuPerson, QStringLiteral("员工信息"), 1, QStringLiteral("TfrmPerson"), in, 1},
        {kMenuGoodsType, QStringLiteral("产品类别"), 1, QStringLiteral("TfrmGoodsType"), in, 2},
        {kMenuGoods, QStringLiteral("产品信息"), 1, QStringLiteral("TfrmGoods"), in, 3},
        {kMenuGxType, QStringLiteral("工序类别"), 1, QStringLiteral("TfrmGxType"), in, 4},
        {kMenuGx, QStringLiteral("工序信息"), 1, QStringLiteral("TfrmGx"), in, 5},
        {kMenuItem, QStringLiteral("代码设置"), 1, QStringLiteral("TfrmItem"), md, 6},
        {kMenuPersonImport, QStringLiteral("员工导入"), 1, QStringLiteral("TfrmPersonImport"), in, 7},
        {kMenuGoodsImport, QStringLiteral("产品导入"), 1, QStringLiteral("TfrmGoodsImport"), in, 7},
        {kMenuGxImport, QStringLiteral("工序导入"), 1, QStringLiteral("TfrmGxImport"), in, 7},
        {kMenuGoodsGxImport, QStringLiteral("产品工序导入"), 1, QStringLiteral("TfrmGoodsGxImport"), in, 7},
        {kMenuGoodsGxExport, QStringLiteral("商品工序导出"), 1, QStringLiteral("TfrmGoodsGxExport"), in, 8},
        {kMenuDjdata, QStringLiteral("订单录入"), 2, QStringLiteral("TfrmDjData"), in, 9},
        {kMenuJjdata, QStringLiteral("单人计件录入"), 2, QStringLiteral("TfrmJjData"), in, 10},
        {kMenuJjdata2, QStringLiteral("多人计件录入"), 2, QStringLiteral("TfrmJjData2"), in, 11},
        {kMenuTickets, QStringLiteral("菲票管理"), 2, QStringLiteral("TfrmTicket"), in, 9},
        {kMenuScan, QStringLiteral("扫描计件"), 2, QStringLiteral("TfrmScanJj"), in, 10},
        {kMenuQryDjdata, QStringLiteral("订单查询"), 3, QStringLiteral("TfrmQryDjData"), in, 12},
        {kMenuQryJjdata, QStringLiteral("单人计件查询"), 3, QStringLiteral("TfrmQryJjData"), in, 12},
        {kMenuQryJjdata2, QStringLiteral("多人计件查询"), 3, QStringLiteral("TfrmQryJjData2"), in, 12},
        {kMenuQryJjdataSum, QStringLiteral("计件数据汇总"), 3, QStringLiteral("TfrmQryJjDataSum"), in, 13},
        {kMenuGzxm, QStringLiteral("工资项目定义"), 4, QStringLiteral("TfrmGzxm"), in, 14},
        {kMenuGzgs, QStringLiteral("计算公式定义"), 4, QStringLiteral("TfrmGzgs"), in, 15},
        {kMenuGzdata, QStringLiteral("工资表录入"), 4, QStringLiteral("TfrmGzData"), in, 16},
        {kMenuQryGzdata, QStringLiteral("工资表查询"), 4, QStringLiteral("TfrmQryGzData"), in, 12},
        {kMenuQryGzSumDepart, QStringLiteral("部门工资分级汇总表"), 4, QStringLiteral("TfrmQryGzSumDepart"), in, 13},
        {kMenuJzNext, QStringLiteral("结转下月"), 4, QStringLiteral("TfrmJzNext"), md, 17},
        {kMenuOperator, QStringLiteral("操作员设置"), 5, QStringLiteral("TfrmOperator"), md, 18},
        {kMenuRoleList, QStringLiteral("操作员权限设置"), 5, QStringLiteral("TfrmRoleList"), in, 19},
        {kMenuOperatorPwd, QStringLiteral("修改密码"), 5, QStringLiteral("TfrmOperatorPwd"), md, 20},
        {kMenuLog, QStringLiteral("查看日志"), 5, QStringLiteral("TfrmLog"), in, 21},
        {kMenuHistory, QStringLiteral("变更记录"), 5, QStringLiteral("TfrmHistory"), in, 21},
        {kMenuParams, QStringLiteral("参数设置"), 5, QStringLiteral("TfrmParams"), md, 22},
        {kMenuBackup, QStringLiteral("数据备份"), 5, QStringLiteral("TfrmBackup"), md, 23},
        {kMenuInit, QStringLiteral("数据初始化"), 5, QStringLiteral("TfrmInit"), md, 24},
        {kMenuRoConn, QStringLiteral("连接设置"), 5, QStringLiteral("TfrmRoConn"), md, 25},
    };
    return menus;
}

const std::vector<DeliveredFunction>& DeliveredFunctions()
{
    // The same function id can appear under several menus, as kFuncCheck does for orders and both
    // piece-work entries.
    static const std::vector<DeliveredFunction> functions = {
        {kMenuDjdata, kFuncCheck, QStringLiteral("审核")},
        {kMenuJjdata, kFuncCheck, QStringLiteral("审核")},
        {kMenuJjdata2, kFuncCheck, QStringLiteral("审核")},
        {kMenuPerson, kFuncPersonPrivate, QStringLiteral("查看身份证和银行账号")},
        {kMenuTickets, kFuncTicketPrint, QStringLiteral("打印菲票")},
        {kMenuTickets, kFuncTicketVoid, QStringLiteral("作废菲票")},
    };
    return functions;
}

void InsertDeliveredRows()
{
    // Every step except navigation inserts unconditionally, so this call is meant for a database
    // with none of these rows.
    insertCodes();
    insertParams();
    insertNumberingRules();
    insertAdministrator();
    insertNavigation();
}

// A delivered menu whose key is absent is added; one that is present stays untouched, even if it
// was renamed.
void InsertMissingNavigation() { insertNavigation(); }
