// The change history: every data-changing service leaves lines with the old and new values of
// what it changed, inside its own transaction, and never a password.
#include "SqlHelpers.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/PasswordHash.h"
#include "platform/ResultSet.h"
#include "platform/Transaction.h"
#include "services/Departs.h"
#include "services/Djdata.h"
#include "services/Goods.h"
#include "services/GoodsGx.h"
#include "services/GoodsTypes.h"
#include "services/Gx.h"
#include "services/GxPs.h"
#include "services/GxTypes.h"
#include "services/Gzdata.h"
#include "services/Gzxm.h"
#include "services/HistoryList.h"
#include "services/InitData.h"
#include "services/Items.h"
#include "services/Jjdata.h"
#include "services/Operators.h"
#include "services/Params.h"
#include "services/Persons.h"
#include "store/ChangeHistory.h"
#include "store/HistoryCells.h"
#include "store/Schema.h"
#include "store/Session.h"

#include <QtTest>

#include <functional>

namespace {

// A record built field by field, the others at their defaults.
template <typename T>
T with(const std::function<void(T&)>& fill)
{
    // Default-constructs the record and lets the lambda set only the fields a case cares about, so
    // every field it leaves alone keeps the type's default and a case states just what it changes.
    T r;
    fill(r);
    return r;
}

// Two departments, two employees, a product with a one-step route, an order with one line, a
// piece-work record, a wage item and a month's sheet.
void seed()
{
    // Department '09' is used by no seeded person or record, so the delete-department case can
    // remove it; '01' is renamed and is the old department of the employee move.
    sql(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '裁剪车间', '', 1), ('02', '缝制车间', '', 1),"
                       " ('09', '临时', '', 1)"));
    // The seeded tprice of 10 for P001 is the old value the change-employee case expects to see
    // beside 10.5.
    sql(QStringLiteral("insert into person (psno, psname, bmno, tprice) values ('P001', '张三', '01', 10), ('P002', '李四', '02', 12)"));
    sql(QStringLiteral("insert into goodstype (typeno, typename, pno, xlevel) values ('01', '上衣', '', 1)"));
    // SP03 starts with no route, so the copy and import route cases add to it; SP02 carries G02,
    // which the delete-goods case must list among its removed lines.
    sql(QStringLiteral("insert into goods (spno, spname, typeno) values ('SP01', '衬衫', '01'), ('SP02', '夹克', '01'),"
                       " ('SP03', '风衣', '01')"));
    sql(QStringLiteral("insert into jjgxtype (typeno, typename, pno, xlevel) values ('01', '缝制', '', 1)"));
    // G09 appears on no route, worker row or record, so the delete-step case can remove it.
    sql(QStringLiteral("insert into jjgx (gxno, gxname, typeno, price, unit) values ('G01', '上领', '01', 0.5, '件'),"
                       " ('G02', '锁边', '01', 0.2, '件'),"
                       " ('G09', '拆线', '01', 0.1, '件')"));
    // The only step-worker row; its coefficient 1 and fixed price 0 are the old values expected
    // when the change-step-worker case sets 0.5 and 0.8.
    sql(QStringLiteral("insert into jjgx_ps (gxno, psno, xs, xje) values ('G01', 'P001', 1, 0)"));
    // Each product's route has one step at position 1; SP01's line (1 × 0.5 = 0.5) is the one the
    // route-step cases change, remove and reprice.
    sql(QStringLiteral("insert into goods_gx (spno, gxno, sl, price, je, pxh) values ('SP01', 'G01', 1, 0.5, 0.5, 1),"
                       " ('SP02', 'G02', 1, 0.2, 0.2, 1)"));
    sql(QStringLiteral("insert into item (itemtype, itemno, itemname) values ('学历', '01', '大专')"));
    // Order pid 1 with 1000 of SP01; the add-order case expects its new order under key 2, after
    // this one.
    sql(QStringLiteral("insert into djdata (pid, xid, djtype, djno, operno, djdate, orderno, spno, spsl, xver)"
                       " values (1, 1, '101', 'DD1', '001', '2019-05-01 00:00:00', 'A1', 'SP01', 1000, 0)"));
    // Step line xh 1 of order 1, number '00000001' and 1000 pieces; the order-step cases address
    // it as (1, 1) and regeneration is expected to rewrite that number.
    sql(QStringLiteral("insert into djdata_gx (pid, xh, xid, xno, gxno, sl, price, je, pxh)"
                       " values (1, 1, 1, '00000001', 'G01', 1000, 0.5, 500, 1)"));
    // Piece-work record pid 7: 10 pieces at 0.5 giving 5; pieceRecord() repeats these values, and
    // the add case expects the next record to get key 8.
    sql(QStringLiteral("insert into jjdata (pid, xid, jjtype, pstype, djno, operno, djdate, psno, bmno, gxno, price, sl, je, xver)"
                       " values (7, 1, '203', '301', 'JJ7', '001', '2019-05-02 00:00:00', 'P001', '01', 'G01', 0.5, 10, 5, 0)"));
    // A second operator for the stop, delete, password and rights cases; operator '001', whom
    // every new line must name, is not inserted here.
    sql(QStringLiteral("insert into operator (operno, opername, pwd) values ('002', '李会计', '')"));
    // Added through the service with an empty code; the cases expect it to become f01 and a second
    // item to become f02, so the service picks the codes.
    AddGzxm(with<TGzxm>([&](TGzxm& r) { r.xmcode = QString(); r.xmname = QStringLiteral("基本工资"); r.ftype = 0; r.fsize = 0; r.xh = 1; }));
    // The sheet is built while only P001 and P002 exist, which gives the "2 行" the carry-over and
    // copy cases expect; P008, inserted after, stays off it.
    GenerateGzdataMonth(2019, 5);
    // Joined after the month: on no sheet and in no record.
    sql(QStringLiteral("insert into person (psno, psname, bmno) values ('P008', '赵六', '01')"));
}

// Total history rows; a refused save must leave this number where it was.
int historyCount() { return scalar(QStringLiteral("select count(*) from xhistory")); }

// Every table but the history and what is counted from other tables, as text.
QString dataFingerprint()
{
    // The history and log grow on every write, and the sums and versions are counted from other
    // tables, so leaving them in would let a case that only logs look as if it changed data.
    static const QStringList derived{"xhistory", "xlogs", "jjsum_day", "jjsum_ps_day", "gzjj", "gzdata_ver"};
    QStringList all;
    // Each compared table becomes "name:" plus all its rows joined by ';', so any changed, added
    // or removed row alters the whole string.
    for (const Schema::Table& t : Schema::Tables())
        if (!derived.contains(t.name))
            all << t.name + QLatin1Char(':') + dump(QStringLiteral("select * from ") + t.name).join(QLatin1Char(';'));
    return all.join(QLatin1Char('\n'));
}

// The viewer's rows of the lines after the hid given (a line of a save's wage cells is a row per
// cell, amounts as "0.00"), each as the columns named joined by "|".
QStringList rowsAfter(int hid, const QStringList& columns, const THistoryFilter& filter = {})
{
    // The viewer's full list for the filter; lines at or below the hid taken before an action were
    // already there and are skipped, leaving only what that action wrote.
    const ResultSet rs = GetHistoryList(filter);
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        if (rs.value(r, QStringLiteral("hid")).toInt() <= hid)
            continue;
        QStringList values;
        for (const QString& c : columns)
            values << rs.value(r, c).toString();
        // For the kind/key/action/field/old/new columns an add gives e.g.
        // "depart|03|新增|部门名称||包装车间", the empty old value leaving two bars side by side.
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// "kind|key|action|field|old|new" of the lines after the hid given, as the viewer reads them.
QStringList linesAfter(int hid)
{
    // The column order is the one Case::expected is written in.
    return rowsAfter(hid, {QStringLiteral("kind"), QStringLiteral("xkey"), QStringLiteral("action"), QStringLiteral("field"),
                           QStringLiteral("oldval"), QStringLiteral("newval")});
}

// coalesce turns an empty history into 0, so rowsAfter(0) then takes every line.
int lastHid() { return scalar(QStringLiteral("select coalesce(max(hid), 0) from xhistory")); }

// Mirrors seeded record 7 field by field (the date without its time), so saving it unchanged must
// write no field line and a case alters only what it means to compare.
TJjdata pieceRecord()
{
    TJjdata r;
    r.pid = 7;
    r.jjtype = kJjtypeStep;
    r.pstype = kPstypeSingle;
    r.djdate = QStringLiteral("2019-05-02");
    r.psno = QStringLiteral("P001");
    r.bmno = QStringLiteral("01");
    r.gxno = QStringLiteral("G01");
    r.price = 0.5;
    r.sl = 10;
    r.je = 5;
    return r;
}

// A one-row grid of code and f01 in the shape SaveGzdata takes; f01 is a QVariant so a test can
// also pass a text the save must refuse.
ResultSet sheetRow(const QString& psno, const QVariant& f01)
{
    ResultSet rs;
    rs.columns = {QStringLiteral("psno"), QStringLiteral("f01")};
    rs.types = {QMetaType::fromType<QString>(), QMetaType::fromType<double>()};
    rs.rows.push_back({psno, f01});
    return rs;
}

// One row of the data-driven test: a name, the service call, and the lines it must leave.
struct Case {
    const char* name;
    std::function<void()> act;
    // Lines that must be among those written, as "kind|key|action|field|old|new"; a trailing
    // "*" matches any rest.
    QStringList expected;
    // Runs before the fingerprint and hid are taken, so its own writes count neither as the case's
    // change nor among its lines.
    std::function<void()> prepare = {};   // before the data is compared
};

// Built afresh on each call; every lambda acts on the database seeded by init() for that row.
std::vector<Case> cases()
{
    using S = QString;
    // Old values come from seed(); amounts (金额) show two decimals, e.g. "0.50|1.20" for 1 × 0.5
    // becoming 2 × 0.6, while prices and counts keep their own form ("0.5|0.6", "1|2").
    return {
        {"add department", [] { AddDepart(with<TDepart>([&](TDepart& r) { r.bmno = S("03"); r.bmname = S("包装车间"); })); },
         {"depart|03|新增|部门名称||包装车间"}},
        {"rename department", [] { UpdateDepart(with<TDepart>([&](TDepart& r) { r.bmno = S("01"); r.bmname = S("裁床车间"); })); },
         {"depart|01|修改|部门名称|裁剪车间|裁床车间"}},
        {"delete department", [] { DeleteDepart(S("09")); },
         {"depart|09|删除|部门名称|临时|"}},
        {"add goods category", [] { AddGoodType(with<TGoodType>([&](TGoodType& r) { r.typeno = S("02"); r.typename_ = S("裤子"); })); }, {"goodstype|02|新增|类别名称||裤子"}},
        {"add step category", [] { AddGxType(with<TGxType>([&](TGxType& r) { r.typeno = S("02"); r.typename_ = S("整烫"); })); }, {"jjgxtype|02|新增|类别名称||整烫"}},
        {"add employee", [] { AddPerson(with<TPerson>([&](TPerson& r) { r.psno = S("P003"); r.psname = S("王五"); r.bmno = S("01"); })); },
         {"person|P003|新增|姓名||王五", "person|P003|新增|部门编码||01"}},
        {"change employee", [] {
             // Only the department and tprice differ from the seed, so exactly those two field
             // lines are expected; the unchanged name must not appear as a change.
             TPerson p = with<TPerson>([&](TPerson& r) { r.psno = S("P001"); r.psname = S("张三"); r.bmno = S("02"); r.tprice = 10.5; });
             UpdatePerson(p);
         },
         {"person|P001|修改|部门编码|01|02", "person|P001|修改|计时单价|10|10.5"}},
        {"renumber employee", [] { UpdatePerson(with<TPerson>([&](TPerson& r) { r.psno = S("P009"); r.psno2 = S("P008"); r.psname = S("赵六"); r.bmno = S("01"); })); },
         {"person|P009|修改|员工编码|P008|P009"}},
        {"delete employee", [] { DeletePerson(S("P008")); },
         {"person|P008|删除|姓名|赵六|"}},
        {"import employees", [] { ImportPersons({with<TPerson>([&](TPerson& r) { r.psno = S("P100"); r.psname = S("钱七"); r.bmno = S("01"); })}); },
         {"person|P100|新增|姓名||钱七", "person||导入|*"}},
        {"add goods", [] { AddGoods(with<TGood>([&](TGood& r) { r.spno = S("SP04"); r.spname = S("风衣"); r.typeno = S("01"); })); }, {"goods|SP04|新增|产品名称||风衣"}},
        {"change goods", [] { UpdateGoods(with<TGood>([&](TGood& r) { r.spno = S("SP01"); r.spname = S("长袖衬衫"); r.typeno = S("01"); })); },
         {"goods|SP01|修改|产品名称|衬衫|长袖衬衫"}},
        {"stop goods", [] { SetGoodsState(S("SP02"), 1); }, {"goods|SP02|修改|停用|0|1"}},
        {"delete goods with its route", [] { DeleteGoods(S("SP02")); },
         {"goods|SP02|删除|产品名称|夹克|", "goods|SP02|删除|[G02] 单价|0.2|"}},
        {"import goods", [] { ImportGoods({with<TGood>([&](TGood& r) { r.spno = S("SP50"); r.spname = S("背心"); r.typeno = S("01"); })}); },
         {"goods|SP50|新增|产品名称||背心", "goods||导入|*"}},
        {"add route step", [] { AddGoodsGx(S("SP01"), {S("G02")}); }, {"goods|SP01|新增|[G02] 单价||0.2"}},
        {"change route step", [] { UpdateGoodsGx(S("SP01"), S("G01"), 1, 0.6, 2); },
         {"goods|SP01|修改|[G01] 单价|0.5|0.6", "goods|SP01|修改|[G01] 数量|1|2", "goods|SP01|修改|[G01] 金额|0.50|1.20"}},
        {"delete route step", [] { DeleteGoodsGx(S("SP01"), S("G01")); }, {"goods|SP01|删除|[G01] 单价|0.5|"}},
        {"reprice route", [] { sql(S("update jjgx set price = 0.7 where gxno = 'G01'")); RepriceGoodsGx(S("SP01")); },
         {"goods|SP01|修改|[G01] 单价|0.5|0.7"}},
        {"copy route", [] { CopyGoodsGx(S("SP01"), S("SP03")); }, {"goods|SP03|新增|[G01] 数量||1"}},
        {"import route", [] { ImportGoodsGx({with<TGoodsGxLine>([&](TGoodsGxLine& r) { r.spno = S("SP03"); r.gxno = S("G02"); r.sl = 3; })}); },
         {"goods|SP03|新增|[G02] 数量||3", "goods||导入|*"}},
        {"add step", [] { AddGx(with<TGx>([&](TGx& r) { r.gxno = S("G03"); r.gxname = S("钉扣"); r.typeno = S("01"); r.xunit = S("件"); r.price = 0.3; })); },
         {"jjgx|G03|新增|单价||0.3"}},
        {"change step price", [] { UpdateGx(with<TGx>([&](TGx& r) { r.gxno = S("G01"); r.gxname = S("上领"); r.typeno = S("01"); r.xunit = S("件"); r.price = 0.55; })); },
         {"jjgx|G01|修改|单价|0.5|0.55"}},
        {"stop step", [] { SetGxState(S("G02"), 1); }, {"jjgx|G02|修改|停用|0|1"}},
        {"delete step", [] { DeleteGx(S("G09")); }, {"jjgx|G09|删除|工序名称|拆线|"}},
        {"import steps", [] { ImportGx({with<TGx>([&](TGx& r) { r.gxno = S("G60"); r.gxname = S("包装"); r.typeno = S("01"); r.price = 0.1; })}); },
         {"jjgx|G60|新增|工序名称||包装", "jjgx||导入|*"}},
        {"add step worker", [] { AddGxPs(S("G01"), S("P002")); }, {"jjgx|G01|新增|[P002] 员工编码||P002"}},
        {"change step worker", [] { UpdateGxPs(S("G01"), S("P001"), 0.8, 0.5); },
         {"jjgx|G01|修改|[P001] 系数|1|0.5", "jjgx|G01|修改|[P001] 固定单价|0|0.8"}},
        {"delete step worker", [] { DeleteGxPs(S("G01"), S("P001")); }, {"jjgx|G01|删除|[P001] 员工编码|P001|"}},
        {"add dictionary item", [] { AddItem(with<TItem>([&](TItem& r) { r.itemtype = S("学历"); r.itemno = S("02"); r.itemname = S("本科"); })); },
         {"item|02|新增|名称||本科"}},
        {"change dictionary item", [] { UpdateItem(with<TItem>([&](TItem& r) { r.itemtype = S("学历"); r.itemno = S("01"); r.itemname = S("专科"); })); },
         {"item|01|修改|名称|大专|专科"}},
        {"delete dictionary item", [] { DeleteItem(S("学历"), S("01")); }, {"item|01|删除|名称|大专|"}},
        {"add order", [] {
             // pid is left at its default for an add; the expected key 2 follows the seeded order
             // 1.
             TDjdata d = with<TDjdata>([&](TDjdata& r) { r.djdate = S("2019-05-03"); r.orderno = S("A2"); r.buyername = S("甲公司"); r.spno = S("SP01"); r.spsl = 50; });
             SaveDjdata(kSaveAdd, d);
         },
         {"djdata|2|新增|客户||甲公司", "djdata|2|新增|产品数量||50"}},
        {"change order", [] {
             // Only buyername differs from the seed, and the seeded order has none, so its old
             // value is empty.
             TDjdata d = with<TDjdata>([&](TDjdata& r) { r.pid = 1; r.djdate = S("2019-05-01"); r.orderno = S("A1"); r.buyername = S("乙公司"); r.spno = S("SP01"); r.spsl = 1000; });
             SaveDjdata(kSaveModify, d);
         },
         {"djdata|1|修改|客户||乙公司"}},
        {"review order", [] { CheckDjdata(1, 1, S("001")); }, {"djdata|1|审核|||"}},
        {"add order step", [] { AddDjdataGx(1, S("G02")); }, {"djdata|1|新增|[G02] 工序编码||G02"}},
        {"change order step", [] { UpdateDjdataGx(1, 1, 1, 0.5, 900); }, {"djdata|1|修改|[G01] 数量|1000|900"}},
        {"delete order step", [] { DeleteDjdataGx(1, 1); }, {"djdata|1|删除|[G01] 数量|1000|"}},
        {"regenerate order steps", [] { GenerateDjdataGx(1); }, {"djdata|1|生成|订单工序||", "djdata|1|修改|[G01] 工序号|00000001|*"}},
        {"delete order", [] { DeleteDjdata(1, 0); }, {"djdata|1|删除|单据号|DD1|", "djdata|1|删除|[G01] 数量|1000|"}},
        {"add piece-work", [] {
             // pid 0 with kSaveAdd makes a new record; 4 pieces at 0.5 gives je 2, shown as
             // "2.00".
             TJjdata r = pieceRecord();
             r.pid = 0;
             r.sl = 4;
             r.je = 2;
             SaveJjdata(kSaveAdd, r);
         },
         {"jjdata|8|新增|数量||4", "jjdata|8|新增|金额||2.00"}},
        {"change piece-work", [] {
             // 10 → 12 pieces and 5 → 6 amount, each expected as its own line.
             TJjdata r = pieceRecord();
             r.sl = 12;
             r.je = 6;
             SaveJjdata(kSaveModify, r);
         },
         {"jjdata|7|修改|数量|10|12", "jjdata|7|修改|金额|5.00|6.00"}},
        {"change piece-work remark, empty before", [] {
             // The seeded record has no remark, so the old value in the expected line is empty.
             TJjdata r = pieceRecord();
             r.mm = S("返工");
             SaveJjdata(kSaveModify, r);
         },
         {"jjdata|7|修改|备注||返工"}},
        {"review piece-work", [] { CheckJjdata(7, 1, S("001")); }, {"jjdata|7|审核|||"}},
        {"review piece-work in a batch", [] { CheckJjdataBatch({7}, 1, S("001")); }, {"jjdata|7|审核|||"}},
        {"delete piece-work", [] { DeleteJjdata(7, 0); }, {"jjdata|7|删除|数量|10|"}},
        {"add wage item", [] { AddGzxm(with<TGzxm>([&](TGzxm& r) { r.xmname = S("奖金"); r.ftype = 0; r.xh = 2; })); }, {"gzxm|f02|新增|项目名称||奖金"}},
        {"change wage item", [] { UpdateGzxm(with<TGzxm>([&](TGzxm& r) { r.xmcode = S("f01"); r.xmname = S("底薪"); r.ftype = 0; r.xh = 1; })); },
         {"gzxm|f01|修改|项目名称|基本工资|底薪"}},
        {"add formula", [] { AddGzgs(with<TGzgs>([&](TGzgs& r) { r.xmcode = S("f01"); r.gs = S("JJe+SJe"); })); }, {"gzgs|1|新增|公式||JJe+SJe"}},
        {"save wage cell", [] { SaveGzdata(2019, 5, sheetRow(S("P001"), 2500.5)); },
         {"gzdata|2019-05/P001|修改|基本工资|0.00|2500.50"}},
        {"regenerate wage month", [] { RegenerateGzdataMonth(2019, 5); },
         {"gzdata|2019-05|删除|工资表|*", "gzdata|2019-05|生成|工资表||4 行"},
         // A saved cell that the new sheet no longer holds.
         [] { SaveGzdata(2019, 5, sheetRow(S("P001"), 100)); }},
        {"carry over wage month", [] { CarryOverGzdataMonth(2019, 5, 2019, 6); }, {"gzdata|2019-06|结转|结转自 2019年5月||2 行"}},
        {"copy wage month", [] { CopyGzdataMonth(2019, 5, 2019, 7); }, {"gzdata|2019-07|新增|复制自 2019年5月||2 行"}},
        {"delete wage month", [] { DeleteGzdataMonth(2019, 5); }, {"gzdata|2019-05|删除|工资表|*"}},
        {"add operator", [] { AddOperator(with<TOperator>([&](TOperator& r) { r.operno = S("003"); r.opername = S("王出纳"); r.pwd = S("secret"); })); },
         {"operator|003|新增|操作员名称||王出纳"}},
        {"stop operator", [] { UpdateOperatorState(S("002"), 1); }, {"operator|002|修改|停用|0|1"}},
        {"delete operator", [] { DeleteOperator(S("002")); }, {"operator|002|删除|操作员名称|李会计|"}},
        {"change password", [] { UpdateOperatorPwd(S("002"), S("geheim")); }, {"operator|002|修改密码|||"}},
        {"clear password", [] { ClearOperatorPwd(S("002")); }, {"operator|002|修改密码|||"}},
        {"grant a menu", [] {
             // check false and checknew true describe a menu not held before and granted now,
             // written as 无 → 有.
             SaveRoleList(S("002"), {with<TMenu>([&](TMenu& r) { r.menuid = 2005; r.menuname = S("单人计件录入"); r.check = false; r.checknew = true; })});
         },
         {"operator|002|权限|单人计件录入|无|有"}},
        {"grant a function", [] {
             // The same for one function of a menu, its field labelled "menu-function".
             SaveRoleList2(S("002"), {with<TMenu2>([&](TMenu2& r) { r.funcid = 2; r.funcname = S("审核"); r.menuid = 2005; r.menuname = S("单人计件录入"); r.check = false; r.checknew = true; })});
         },
         {"operator|002|权限|单人计件录入-审核|无|有"}},
        {"parameters", [] { SaveParams({{S("DW"), S("澄溪服装厂")}}); }, {"params|params|参数|[DW] 参数值|*"}},
        {"initialise", [] {
             // Clears orders, piece-work and wages but not the history; the expected lines count
             // the one seeded order and record going to 0 and the history kept (保留).
             TInitItem s;
             s.djdata = s.jjdata = s.gzdata = true;
             InitData(s);
         },
         {"database|init|初始化|jjdata|1 条|0 条", "database|init|初始化|djdata|1 条|0 条", "database|init|初始化|变更记录||保留"}},
    };
}

// A pattern ending in "*" is a prefix, so "person||导入|*" matches any import summary line whatever
// its field and values; any other pattern must equal the line exactly.
bool matches(const QString& line, const QString& pattern)
{
    return pattern.endsWith(QLatin1Char('*')) ? line.startsWith(pattern.chopped(1)) : line == pattern;
}

} // namespace

class TestChangeHistory : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyAnnouncedWriteWritesHistory();
    void everyServiceWritesWhatItChanged_data();
    void everyServiceWritesWhatItChanged();
    void unchangedSaveWritesNoFieldLines();
    void refusedSaveLeavesNoLine();
    void noPasswordOrHashReachesTheHistory();
    void idCardAndAccountReachTheHistoryMasked();
    void dictionaryItemsAreLabelledByTheirTypeCaption();
    void initialisationKeepsItsOwnLineWhenHistoryIsEmptied();
    void wageSaveRecordsOnlyChangedCells();
    void packedCellsKeepAwkwardTexts_data();
    void packedCellsKeepAwkwardTexts();

private:
    // Made in init() and dropped in cleanup(), so every test and every data row starts from the
    // same seed.
    std::unique_ptr<TestDb> db_;
};

void TestChangeHistory::init()
{
    // The database must exist before seed() writes into it.
    db_ = std::make_unique<TestDb>();
    seed();
}

void TestChangeHistory::cleanup() { db_.reset(); }

// A service written later that logs or announces a write but forgets the history fails here: each
// function of the services that does the one must do the other.
void TestChangeHistory::everyAnnouncedWriteWritesHistory()
{
    // The backup and the bank file change no data; the month counter announces the write of its caller.
    const QStringList exempt{QStringLiteral("BackupDatabase("), QStringLiteral("WriteBankFile("),
                             QStringLiteral("countMonthChange(")};
    // Reads the service sources at run time from the directory in TQSL_SOURCE_DIR; requiring more
    // than 20 files keeps a wrong or empty directory from passing with nothing checked.
    const QDir dir(qEnvironmentVariable("TQSL_SOURCE_DIR") + QStringLiteral("/src/services"));
    const QStringList files = dir.entryList({QStringLiteral("*.cpp")});
    QVERIFY(files.size() > 20);
    QStringList forgotten;
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Top-level functions end with a brace in the first column.
        const QStringList functions = QString::fromUtf8(file.readAll()).split(QStringLiteral("\n}\n"));
        for (const QString& body : functions) {
            // A chunk that logs or announces a change must also mention the history.
            const bool writes = body.contains(QStringLiteral("WriteLog(")) || body.contains(QStringLiteral("AnnounceChange("));
            const bool exempted = std::any_of(exempt.begin(), exempt.end(), [&](const QString& e) { return body.contains(e); });
            // "istory" matches both "History" and "history", whichever way a function reaches the
            // history.
            if (writes && !exempted && !body.contains(QStringLiteral("istory")))
                forgotten << name + QStringLiteral(": ") + body.section(QLatin1Char('\n'), -30).trimmed().left(120);
        }
    }
    // All forgotten functions are reported together rather than stopping at the first.
    QVERIFY2(forgotten.isEmpty(), qPrintable(forgotten.join(QLatin1Char('\n'))));
}

void TestChangeHistory::everyServiceWritesWhatItChanged_data()
{
    QTest::addColumn<int>("index");
    // Each row carries only the index of its case; the test rebuilds the list and picks the case
    // from it.
    const std::vector<Case> all = cases();
    for (size_t i = 0; i < all.size(); ++i)
        QTest::newRow(all[i].name) << int(i);
}

void TestChangeHistory::everyServiceWritesWhatItChanged()
{
    QFETCH(int, index);
    const Case c = cases()[size_t(index)];
    if (c.prepare)
        c.prepare();
    // Taken after prepare, so only the action itself is compared.
    const QString before = dataFingerprint();
    const int hid = lastHid();
    // An AppError becomes a failure carrying its text instead of escaping the test.
    try {
        c.act();
    } catch (const AppError& e) {
        QFAIL(qPrintable(e.text()));
    }
    const QStringList lines = linesAfter(hid);
    // A service that changes data must say so; one that changes nothing has nothing to say.
    QVERIFY2(dataFingerprint() != before, "the case changes no data");
    QVERIFY2(!lines.isEmpty(), "data changed without a history line");
    // Each expected pattern must match some new line; further lines are allowed.
    for (const QString& expected : c.expected)
        QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return matches(l, expected); }),
                 qPrintable(expected + QStringLiteral(" not among:\n") + lines.join(QLatin1Char('\n'))));
    // Each line carries who and where.
    QCOMPARE(scalar(QStringLiteral("select count(*) from xhistory where hid > %1 and (operno <> '001' or dt is null)").arg(hid)), 0);
}

void TestChangeHistory::unchangedSaveWritesNoFieldLines()
{
    const int hid = lastHid();
    // Same values as the seed, tprice 10 included.
    UpdatePerson(with<TPerson>([&](TPerson& r) { r.psno = QStringLiteral("P001"); r.psname = QStringLiteral("张三"); r.bmno = QStringLiteral("01"); r.tprice = 10; }));
    TJjdata r = pieceRecord();
    SaveJjdata(kSaveModify, r);
    // f01 of 0 matches the freshly generated cell, which the save-wage-cell case shows as "0.00".
    SaveGzdata(2019, 5, sheetRow(QStringLiteral("P001"), 0));
    // Only lines with a field must be absent; a save may still leave lines without one.
    const QStringList lines = dump(QStringLiteral("select kind, xkey, action, field, oldval, newval from xhistory where hid > %1 and field <> ''").arg(hid));
    QVERIFY2(lines.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
}

void TestChangeHistory::refusedSaveLeavesNoLine()
{
    const int lines = historyCount();
    // The second cell is refused after the first was written and compared.
    ResultSet rs = sheetRow(QStringLiteral("P001"), 100);
    // f01 holds text, not a number, so the save throws on this second row after the first was
    // already handled; no history line may stay.
    rs.rows.push_back({QStringLiteral("P002"), QStringLiteral("不是数字")});
    QVERIFY_THROWS_EXCEPTION(AppError, SaveGzdata(2019, 5, rs));
    QCOMPARE(historyCount(), lines);

    // The month's cells are in their line when the log refuses the save's last write.
    FailWrites(QStringLiteral("no_log"), QStringLiteral("before insert"), QStringLiteral("xlogs"), QString(),
               QStringLiteral("磁盘已满"));
    // With inserts into xlogs refused, the save fails at its last write; the history count and
    // P001's cell still at 0 show its history line and the cell went back with it.
    QVERIFY_THROWS_EXCEPTION(AppError, SaveGzdata(2019, 5, sheetRow(QStringLiteral("P001"), 100)));
    // Removed before the next part, which writes to the log again.
    DropFailWrites(QStringLiteral("no_log"), QStringLiteral("xlogs"));
    QCOMPARE(historyCount(), lines);
    // coalesce counts a cell still null as 0.
    QCOMPARE(scalar(QStringLiteral("select coalesce(f01, 0) from gzdata where xyear = 2019 and xmonth = 5 and psno = 'P001'")), 0);

    // The database refuses the write after the history has been compared.
    FailWrites(QStringLiteral("no_jjdata"), QStringLiteral("before update"), QStringLiteral("jjdata"), QString(),
               QStringLiteral("磁盘已满"));
    TJjdata r = pieceRecord();
    r.sl = 20;
    r.je = 10;
    // The jjdata update is refused after the history was compared; the count and sl still 10 show
    // both were undone.
    QVERIFY_THROWS_EXCEPTION(AppError, SaveJjdata(kSaveModify, r));
    DropFailWrites(QStringLiteral("no_jjdata"), QStringLiteral("jjdata"));
    QCOMPARE(historyCount(), lines);
    QCOMPARE(scalar(QStringLiteral("select sl from jjdata where pid = 7")), 10);
}

void TestChangeHistory::noPasswordOrHashReachesTheHistory()
{
    // Every password used here contains "ecret", so one check covers all of them.
    const QString secret = QStringLiteral("Very$ecret1");
    AddOperator(with<TOperator>([&](TOperator& r) { r.operno = QStringLiteral("005"); r.opername = QStringLiteral("出纳"); r.pwd = secret; }));
    UpdateOperatorPwd(QStringLiteral("005"), QStringLiteral("Other$ecret2"));
    ClearOperatorPwd(QStringLiteral("005"));
    ResetOperatorPwd(QStringLiteral("005"));
    // Gives '001' the secret so ChangeOwnPassword can be handed it as the current password.
    UpdateOperatorPwd(QStringLiteral("001"), secret);
    ChangeOwnPassword(secret, QStringLiteral("Third$ecret3"));
    DeleteOperator(QStringLiteral("005"));

    // dump joins each row's columns with '|', so "密码|" catches any label or field ending in 密码.
    const QStringList all = dump(QStringLiteral("select label, field, oldval, newval from xhistory"));
    QVERIFY(!all.isEmpty());
    for (const QString& line : all) {
        QVERIFY2(!line.contains(QStringLiteral("ecret")), qPrintable(line));
        // "$argon2" begins an encoded Argon2 hash; no stored hash may reach the lines.
        QVERIFY2(!line.contains(QStringLiteral("$argon2")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("密码|")), qPrintable(line));   // no password field at all
    }
    // Three password-change lines for '005': the update, the clear and the reset; the add and the
    // delete use other actions.
    QCOMPARE(scalar(QStringLiteral("select count(*) from xhistory where action = '修改密码' and xkey = '005'")), 3);
}

// The history opens with the log's right, not with the right that shows these numbers in full.
void TestChangeHistory::idCardAndAccountReachTheHistoryMasked()
{
    // Both numbers are given in full; the lines must keep only their last four characters.
    AddPerson(with<TPerson>([&](TPerson& r) {
        r.psno = QStringLiteral("P004");
        r.psname = QStringLiteral("孙八");
        r.bmno = QStringLiteral("01");
        r.sfz = QStringLiteral("11010519491231002X");
        r.bankacct = QStringLiteral("6222020200112345678");
    }));
    const QString lines = dump(QStringLiteral("select field, oldval, newval from xhistory where xkey = 'P004'")).join(QLatin1Char('\n'));
    QVERIFY2(!lines.contains(QStringLiteral("11010519491231")), qPrintable(lines));
    QVERIFY2(!lines.contains(QStringLiteral("62220202001123")), qPrintable(lines));
    // 18 characters become 14 stars and the last 4; the 19-character account becomes 15 stars and
    // its last 4.
    QVERIFY2(lines.contains(QStringLiteral("**************002X")), qPrintable(lines));
    QVERIFY2(lines.contains(QStringLiteral("银行账号||***************5678")), qPrintable(lines));
}

// The viewer's "记录" column reads "职务 班长", not the stored type "job"; a type without a
// caption keeps its code.
void TestChangeHistory::dictionaryItemsAreLabelledByTheirTypeCaption()
{
    using S = QString;
    // The "job" item is added and deleted, then a 学历 item under the same code 03, so both types'
    // labels are checked.
    AddItem(with<TItem>([&](TItem& r) { r.itemtype = S("job"); r.itemno = S("03"); r.itemname = S("班长"); }));
    DeleteItem(S("job"), S("03"));
    AddItem(with<TItem>([&](TItem& r) { r.itemtype = S("学历"); r.itemno = S("03"); r.itemname = S("硕士"); }));
    // Distinct labels in sorted order: the type's caption followed by the item name.
    QCOMPARE(dump(QStringLiteral("select distinct label from xhistory where kind = 'item' and xkey = '03' order by label")),
             (QStringList{S("学历 硕士"), S("职务 班长")}));
}

void TestChangeHistory::initialisationKeepsItsOwnLineWhenHistoryIsEmptied()
{
    // An earlier line that clearing the history must remove.
    AddDepart(with<TDepart>([&](TDepart& r) { r.bmno = QStringLiteral("05"); r.bmname = QStringLiteral("后勤"); }));
    TInitItem s;
    s.djdata = s.jjdata = s.gzdata = true;
    s.history = true;
    InitData(s);
    // Every line left must be one of the initialisation's own, among them the clearing line and a
    // count for xhistory itself.
    const QStringList lines = dump(QStringLiteral("select kind, action, field, oldval, newval from xhistory order by hid"));
    QVERIFY(!lines.isEmpty());
    for (const QString& line : lines)
        QVERIFY2(line.startsWith(QStringLiteral("database|初始化|")), qPrintable(line));
    QVERIFY(lines.contains(QStringLiteral("database|初始化|变更记录||清空")));
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(QStringLiteral("database|初始化|xhistory|")); }));
}

// A save's changed cells are one line of the month; the viewer reads a row per cell.
void TestChangeHistory::wageSaveRecordsOnlyChangedCells()
{
    // Sets P001 to 100 so the next save, again with 100, leaves that cell unchanged.
    SaveGzdata(2019, 5, sheetRow(QStringLiteral("P001"), 100));
    ResultSet rs = sheetRow(QStringLiteral("P001"), 100);   // unchanged
    rs.rows.push_back({QStringLiteral("P002"), 250.25});
    // P008 has no row in the month, so its cell is an add with an empty old value.
    rs.rows.push_back({QStringLiteral("P008"), 80});          // on no sheet before
    const int hid = lastHid();
    SaveGzdata(2019, 5, rs);
    // The whole save is one history row whose field is kCellsField.
    QCOMPARE(dump(QStringLiteral("select kind, xkey, label, action, field from xhistory where hid > %1").arg(hid)),
             QStringList{QStringLiteral("gzdata|2019-05|2019年5月|修改|") + History::kCellsField});
    const QStringList columns{QStringLiteral("xkey"), QStringLiteral("label"), QStringLiteral("action"), QStringLiteral("field"),
                              QStringLiteral("oldval"), QStringLiteral("newval")};
    // The viewer turns that row into one row per changed cell; P001 is absent because its value
    // stayed 100, and 80 shows as "80.00".
    QCOMPARE(rowsAfter(hid, columns), (QStringList{QStringLiteral("2019-05/P002|2019年5月 P002 李四|修改|基本工资|0.00|250.25"),
                                                   QStringLiteral("2019-05/P008|2019年5月 P008 |新增|基本工资||80.00")}));
}

// Names and values holding the packing's own separators, quotes and escapes come back unchanged.
void TestChangeHistory::packedCellsKeepAwkwardTexts_data()
{
    // Tabs, newlines, backslashes, quotes, an empty text and a NUL, each used as name, field, key
    // and value below.
    QTest::addColumn<QString>("text");
    QTest::newRow("tab") << QStringLiteral("张\t三");
    QTest::newRow("newlines") << QStringLiteral("a\nb\r\nc\n");
    QTest::newRow("backslashes") << QStringLiteral("C:\\n\\t\\\\x\\");
    QTest::newRow("quotes") << QStringLiteral("\"王\" '五' “六”");
    QTest::newRow("empty") << QString();
    QTest::newRow("a NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
}

void TestChangeHistory::packedCellsKeepAwkwardTexts()
{
    QFETCH(QString, text);
    const int hid = lastHid();
    {
        // Writes straight through CellWriter inside its own transaction; the commit makes the line
        // visible to the viewer.
        Transaction tx;
        // Kind, the month's key and its label; beginRow starts a cell row with key, name and
        // action, add appends a field with old and new value, and finish writes all rows as one
        // line.
        History::CellWriter out(History::Kind::Gzdata, QStringLiteral("2019-05"), QStringLiteral("2019年5月"));
        out.beginRow(QStringLiteral("P001"), text, History::kChange);
        out.add(text, text, QStringLiteral("x"));
        out.beginRow(text, QStringLiteral("李四"), History::kAdd);
        out.add(QStringLiteral("基本工资"), QString(), text);
        out.finish();
        tx.commit();
    }
    // Both cell rows must be stored as a single history line.
    QCOMPARE(historyCount(), scalar(QStringLiteral("select count(*) from xhistory where hid <= %1").arg(hid)) + 1);
    // A cell's key is the month key, a slash and the row key, so a row keyed by the text gets
    // "2019-05/" plus that text.
    const QString cellKey = QStringLiteral("2019-05/") + text;
    const QList<QStringList> expected{
        {QStringLiteral("2019-05/P001"), QStringLiteral("2019年5月 P001 ") + text, History::kChange, text, text, QStringLiteral("x")},
        {cellKey, QStringLiteral("2019年5月 ") + text + QStringLiteral(" 李四"), History::kAdd, QStringLiteral("基本工资"), QString(), text}};
    // The viewer unpacks the line; rows are compared in full, so any character lost or altered
    // fails.
    const ResultSet rs = GetHistoryList({});
    QList<QStringList> rows;
    for (int r = 0; r < rs.rowCount(); ++r)
        if (rs.value(r, QStringLiteral("hid")).toInt() > hid) {
            QStringList row;
            for (const char* c : {"xkey", "label", "action", "field", "oldval", "newval"})
                row << rs.value(r, QString::fromLatin1(c)).toString();
            rows << row;
        }
    QCOMPARE(rows, expected);
}

// Builds a main without a GUI; the moc include is needed because a Q_OBJECT class is declared in a
// .cpp file.
QTEST_GUILESS_MAIN(TestChangeHistory)
#include "tst_changehistory.moc"
