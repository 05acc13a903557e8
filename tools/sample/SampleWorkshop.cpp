/*
 * Fills a freshly created database with a sample garment workshop for one month: departments, job
 * titles, employees, step categories and steps with their crews, products with routes, wage items
 * and formulas, piece-work records, and customer orders with records against their lines. All
 * drawn values come from one seeded Dice passed from step to step, so the same seed and options
 * give the same workshop. FillSampleWorkshop's call order is required: later steps read the
 * in-memory Workshop (employees by craft, steps, routes) that earlier steps filled, and they take
 * the next draws from the shared dice. Bulk records go through RecordWriter's prepared inserts
 * rather than the save service, so the totals are rebuilt before the single transaction commits.
 * CreateSampleWorkshop wraps this with a new database file and deletes that file on failure.
 */
#include "SampleWorkshop.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/Numbers.h"
#include "platform/Transaction.h"
#include "services/Departs.h"
#include "services/Djdata.h"
#include "services/Goods.h"
#include "services/GoodsGx.h"
#include "services/GoodsTypes.h"
#include "services/Gx.h"
#include "services/GxPs.h"
#include "services/GxTypes.h"
#include "services/CatalogueRules.h"
#include "services/Gzxm.h"
#include "services/Items.h"
#include "services/JjShares.h"
#include "services/Jjdata.h"   // record kinds
#include "services/Persons.h"
#include "platform/Pinyin.h"
#include "store/DBFun.h"
#include "store/JjTotals.h"
#include "store/OperationLog.h"
#include "store/Schema.h"
#include "store/Session.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

// What the workers of a department do; steps of the same craft are theirs.
enum class Craft { None, Cutting, Sewing, Ironing, Packing, Inspection };

// Codes nest by two digits. "010201" is a child of "0102", and its length divided by two gives its
// level, 3.
struct DepartDef {
    QString bmno;
    QString bmname;
    int weight;     // share of the employees; 0 for a department with sub-departments only
    // Decides which steps the department's employees can crew and which records they book.
    // Craft::None marks staff who only get time records.
    Craft craft;
};

// A function-local static is built on the first call and returned by reference. addEmployees can
// therefore keep pointers into it. The weights of the eleven weighted departments sum to 100, so
// each weight reads as a percentage.
const std::vector<DepartDef>& departDefs()
{
    static const std::vector<DepartDef> defs = {
        {QStringLiteral("01"), QStringLiteral("生产部"), 0, Craft::None},
        {QStringLiteral("0101"), QStringLiteral("裁剪车间"), 10, Craft::Cutting},
        {QStringLiteral("0102"), QStringLiteral("缝制车间"), 0, Craft::None},
        {QStringLiteral("010201"), QStringLiteral("缝制一组"), 15, Craft::Sewing},
        {QStringLiteral("010202"), QStringLiteral("缝制二组"), 15, Craft::Sewing},
        {QStringLiteral("010203"), QStringLiteral("缝制三组"), 15, Craft::Sewing},
        {QStringLiteral("0103"), QStringLiteral("整烫车间"), 10, Craft::Ironing},
        {QStringLiteral("0104"), QStringLiteral("包装车间"), 12, Craft::Packing},
        {QStringLiteral("0105"), QStringLiteral("质检组"), 6, Craft::Inspection},
        {QStringLiteral("02"), QStringLiteral("后勤部"), 0, Craft::None},
        {QStringLiteral("0201"), QStringLiteral("仓库"), 5, Craft::None},
        {QStringLiteral("0202"), QStringLiteral("机修组"), 4, Craft::None},
        {QStringLiteral("03"), QStringLiteral("行政部"), 0, Craft::None},
        {QStringLiteral("0301"), QStringLiteral("办公室"), 5, Craft::None},
        {QStringLiteral("0302"), QStringLiteral("财务室"), 3, Craft::None},
    };
    return defs;
}

// Product categories, nested by two-digit codes in the same way as the departments.
struct CategoryDef {
    QString typeno;
    QString typename_;
};

const std::vector<CategoryDef>& goodsTypeDefs()
{
    static const std::vector<CategoryDef> defs = {
        {QStringLiteral("01"), QStringLiteral("服装")},   {QStringLiteral("0101"), QStringLiteral("衬衫")},
        {QStringLiteral("0102"), QStringLiteral("裤装")}, {QStringLiteral("0103"), QStringLiteral("外套")},
        {QStringLiteral("02"), QStringLiteral("家纺")},   {QStringLiteral("0201"), QStringLiteral("床品")},
        {QStringLiteral("0202"), QStringLiteral("毛巾浴巾")},
    };
    return defs;
}

// A category's craft ties its steps to the employees of the same craft. "02" has no craft, but no
// step is filed directly under it.
struct GxTypeDef {
    QString typeno;
    QString typename_;
    Craft craft;
};

const std::vector<GxTypeDef>& gxTypeDefs()
{
    static const std::vector<GxTypeDef> defs = {
        {QStringLiteral("01"), QStringLiteral("裁剪"), Craft::Cutting},
        {QStringLiteral("02"), QStringLiteral("缝制"), Craft::None},
        {QStringLiteral("0201"), QStringLiteral("衬衫缝制"), Craft::Sewing},
        {QStringLiteral("0202"), QStringLiteral("裤装缝制"), Craft::Sewing},
        {QStringLiteral("0203"), QStringLiteral("外套缝制"), Craft::Sewing},
        {QStringLiteral("0204"), QStringLiteral("家纺缝制"), Craft::Sewing},
        {QStringLiteral("03"), QStringLiteral("整烫"), Craft::Ironing},
        {QStringLiteral("04"), QStringLiteral("包装"), Craft::Packing},
        {QStringLiteral("05"), QStringLiteral("质检"), Craft::Inspection},
    };
    return defs;
}

// The order of the list is the order of the step numbers G001, G002, … and also the order of the
// steps within every route.
struct StepDef {
    QString typeno;
    QString gxname;
    double basePrice;
    double perUnit;     // how many times the step is done per product
};

const std::vector<StepDef>& stepDefs()
{
    static const std::vector<StepDef> defs = {
        {QStringLiteral("01"), QStringLiteral("排料"), 0.08, 1},       {QStringLiteral("01"), QStringLiteral("拉布"), 0.05, 1},
        {QStringLiteral("01"), QStringLiteral("裁片"), 0.12, 1},       {QStringLiteral("01"), QStringLiteral("打号"), 0.03, 1},
        {QStringLiteral("0201"), QStringLiteral("做领"), 0.45, 1},     {QStringLiteral("0201"), QStringLiteral("上领"), 0.38, 1},
        {QStringLiteral("0201"), QStringLiteral("做袖"), 0.30, 2},     {QStringLiteral("0201"), QStringLiteral("上袖"), 0.35, 2},
        {QStringLiteral("0201"), QStringLiteral("合侧缝"), 0.25, 1},   {QStringLiteral("0201"), QStringLiteral("卷底边"), 0.18, 1},
        {QStringLiteral("0201"), QStringLiteral("钉扣"), 0.02, 7},     {QStringLiteral("0201"), QStringLiteral("锁眼"), 0.02, 7},
        {QStringLiteral("0202"), QStringLiteral("做口袋"), 0.40, 2},   {QStringLiteral("0202"), QStringLiteral("上腰头"), 0.35, 1},
        {QStringLiteral("0202"), QStringLiteral("合裆"), 0.28, 1},     {QStringLiteral("0202"), QStringLiteral("装拉链"), 0.32, 1},
        {QStringLiteral("0202"), QStringLiteral("卷裤脚"), 0.15, 2},   {QStringLiteral("0203"), QStringLiteral("做里布"), 0.80, 1},
        {QStringLiteral("0203"), QStringLiteral("绱拉链"), 0.55, 1},   {QStringLiteral("0203"), QStringLiteral("绱帽"), 0.65, 1},
        {QStringLiteral("0203"), QStringLiteral("充绒"), 1.20, 1},     {QStringLiteral("0203"), QStringLiteral("合肩缝"), 0.30, 1},
        {QStringLiteral("0204"), QStringLiteral("包边"), 0.20, 1},     {QStringLiteral("0204"), QStringLiteral("四周锁边"), 0.15, 1},
        {QStringLiteral("0204"), QStringLiteral("缝合被套"), 0.60, 1}, {QStringLiteral("03"), QStringLiteral("整烫"), 0.25, 1},
        {QStringLiteral("03"), QStringLiteral("压衬"), 0.10, 1},       {QStringLiteral("03"), QStringLiteral("定型"), 0.18, 1},
        {QStringLiteral("04"), QStringLiteral("折叠"), 0.06, 1},       {QStringLiteral("04"), QStringLiteral("套袋"), 0.04, 1},
        {QStringLiteral("04"), QStringLiteral("装箱"), 0.05, 1},       {QStringLiteral("04"), QStringLiteral("贴标"), 0.03, 1},
        {QStringLiteral("05"), QStringLiteral("检验"), 0.08, 1},       {QStringLiteral("05"), QStringLiteral("剪线头"), 0.05, 1},
    };
    return defs;
}

// The ironing field holds the names of the "03" pressing steps that the product's route takes.
// sewingType picks one sewing category whose steps are all taken.
struct GoodsDef {
    QString typeno;
    QString spname;
    QString spmodal;
    QString sewingType;     // the step category of its sewing steps
    QStringList ironing;
};

// The three lists are built on every call, but they are read only when the static is initialised
// on the first call.
const std::vector<GoodsDef>& goodsDefs()
{
    const QStringList press{QStringLiteral("整烫"), QStringLiteral("压衬")};
    const QStringList plain{QStringLiteral("整烫")};
    const QStringList shape{QStringLiteral("定型")};
    static const std::vector<GoodsDef> defs = {
        {QStringLiteral("0101"), QStringLiteral("男式长袖衬衫"), QStringLiteral("CS-101"), QStringLiteral("0201"), press},
        {QStringLiteral("0101"), QStringLiteral("女式短袖衬衫"), QStringLiteral("CS-102"), QStringLiteral("0201"), press},
        {QStringLiteral("0101"), QStringLiteral("牛津纺衬衫"), QStringLiteral("CS-103"), QStringLiteral("0201"), press},
        {QStringLiteral("0102"), QStringLiteral("休闲西裤"), QStringLiteral("KZ-201"), QStringLiteral("0202"), plain},
        {QStringLiteral("0102"), QStringLiteral("牛仔裤"), QStringLiteral("KZ-202"), QStringLiteral("0202"), plain},
        {QStringLiteral("0102"), QStringLiteral("运动短裤"), QStringLiteral("KZ-203"), QStringLiteral("0202"), plain},
        {QStringLiteral("0103"), QStringLiteral("夹克"), QStringLiteral("WT-301"), QStringLiteral("0203"), press},
        {QStringLiteral("0103"), QStringLiteral("羽绒服"), QStringLiteral("WT-302"), QStringLiteral("0203"), shape},
        {QStringLiteral("0103"), QStringLiteral("风衣"), QStringLiteral("WT-303"), QStringLiteral("0203"), press},
        {QStringLiteral("0201"), QStringLiteral("四件套"), QStringLiteral("CP-401"), QStringLiteral("0204"), plain},
        {QStringLiteral("0201"), QStringLiteral("枕套"), QStringLiteral("CP-402"), QStringLiteral("0204"), plain},
        {QStringLiteral("0202"), QStringLiteral("浴巾"), QStringLiteral("MJ-501"), QStringLiteral("0204"), shape},
    };
    return defs;
}

// Also the first job title, so it gets item number 01.
const QString kTeamLeader = QStringLiteral("班组长");

// formulaDefs refers to these by position: 0 piece pay, 1 time pay, 2 post allowance, 3 overtime,
// 4 gross, 5 deductions, 6 net pay.
const QStringList kBaseItems{QStringLiteral("计件工资"), QStringLiteral("计时工资"), QStringLiteral("岗位津贴"),
                             QStringLiteral("加班费"),   QStringLiteral("应发合计"), QStringLiteral("扣款"),
                             QStringLiteral("实发工资")};
// Names for the 8th to 31st wage items. Items past these are named by their number.
const QStringList kExtraItems{
    QStringLiteral("工龄补贴"), QStringLiteral("全勤奖"),   QStringLiteral("高温补贴"), QStringLiteral("餐费补贴"),
    QStringLiteral("住房补贴"), QStringLiteral("交通补贴"), QStringLiteral("质量奖"),   QStringLiteral("夜班补贴"),
    QStringLiteral("通讯补贴"), QStringLiteral("技能津贴"), QStringLiteral("绩效奖金"), QStringLiteral("节日福利"),
    QStringLiteral("社保扣款"), QStringLiteral("医保扣款"), QStringLiteral("公积金"),   QStringLiteral("个人所得税"),
    QStringLiteral("水电费"),   QStringLiteral("住宿费"),   QStringLiteral("借支"),     QStringLiteral("罚款"),
    QStringLiteral("工会会费"), QStringLiteral("返工扣款"), QStringLiteral("损耗扣款"), QStringLiteral("上月补发")};

// Common surnames come first and are drawn more often.
const QString kSurnames = QStringLiteral(
    "王李张刘陈杨黄赵吴周徐孙马朱胡郭何林高罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金"
    "石廖贾夏韦付方白邹孟熊秦邱江尹薛段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤");
// A given name takes one or two of these characters, so a full name is two or three characters
// long.
const QString kMaleChars = QStringLiteral("伟强磊军勇杰涛斌超明刚平辉鹏华飞鑫波宇浩凯健俊帆旭宁龙林阳建国志文海东峰亮成");
const QString kFemaleChars = QStringLiteral("芳娜敏静丽艳娟霞燕玲桂英秀兰萍红梅琴云莲洁琳雪倩婷慧颖佳欣玉凤春丹月");

// Deterministic on every platform: only the raw engine output is used, never a library distribution.
class Dice {
public:
    explicit Dice(quint32 seed) : engine_(seed) {}
    // The engine output modulo n gives 0..n-1. When n is 0 or 1 the function returns 0 without
    // drawing, so a choice with a single option does not move the sequence.
    int below(int n) { return n <= 1 ? 0 : int(engine_() % quint32(n)); }
    // Both ends are included: between(18, 56) gives any age from 18 to 56.
    int between(int low, int high) { return low + below(high - low + 1); }
    // chance(65) is true for 65 of the 100 values below(100) can return.
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const std::vector<T>& v) { return v[size_t(below(int(v.size())))]; }

private:
    // The sequence of std::mt19937 for a given seed is fixed by the C++ standard.
    std::mt19937 engine_;
};

// Only the parts of a person that records need. tprice is the hourly rate, which becomes the price
// of time records.
struct Worker {
    QString psno;
    QString bmno;
    double tprice = 0;
};

// The workers list stays empty when the step's craft has fewer than two employees. Otherwise the
// share factors of its two or three workers sum to 1.
struct Step {
    QString gxno;
    double price = 0;
    Craft craft = Craft::None;
    std::vector<std::pair<int, double>> workers;   // index into the employees, share factor
};

struct RouteLine {
    int step = 0;   // index into the steps
};

// The in-memory mirror of what has been written. addEmployees, addSteps and addGoods fill it, and
// addRecords and addOrders read it. Every stored index is a position in employees or in steps.
struct Workshop {
    std::vector<Worker> employees;
    // Parallel to employees: craftOf[i] is the craft of employees[i].
    std::vector<Craft> craftOf;             // per employee
    // Employee indexes per craft, in increasing order because employees are appended in order.
    // Staff outside production sit under Craft::None.
    std::map<Craft, std::vector<int>> byCraft;
    std::vector<Step> steps;
    std::vector<QString> goods;
    // Parallel to goods: routes[g] lists the step indexes of goods[g] in route order.
    std::vector<std::vector<int>> routes;   // per product: step indexes
};

// code("G", 7, 3) gives "G007".
QString code(const QString& prefix, int n, int width) { return prefix + ZeroPadInt(n, width); }

// An unknown category gives Craft::None.
Craft craftOfGxType(const QString& typeno)
{
    for (const GxTypeDef& t : gxTypeDefs())
        if (t.typeno == typeno)
            return t.craft;
    return Craft::None;
}

// The level is the code length divided by two, and the parent is the code without its last two
// digits. "0103" gets level 2 and parent "01"; "01" gets level 1 and an empty parent.
void addDeparts(SampleSummary& s)
{
    for (const DepartDef& d : departDefs()) {
        TDepart row;
        row.bmno = d.bmno;
        row.bmname = d.bmname;
        row.xlevel = int(d.bmno.size() / 2);
        row.pno = d.bmno.left(d.bmno.size() - 2);
        AddDepart(row);
        ++s.departs;
    }
}

// The titles are numbered 01 to 10 in list order.
void addJobTitles(SampleSummary& s)
{
    const QStringList titles{kTeamLeader,           QStringLiteral("裁剪工"), QStringLiteral("车工"),
                             QStringLiteral("整烫工"), QStringLiteral("包装工"), QStringLiteral("质检员"),
                             QStringLiteral("仓管员"), QStringLiteral("机修工"), QStringLiteral("会计"),
                             QStringLiteral("文员")};
    for (int i = 0; i < titles.size(); ++i) {
        TItem item;
        item.itemtype = QStringLiteral("job");
        item.itemno = ZeroPadInt(i + 1, 2);
        item.itemname = titles[i];
        AddItem(item);
        ++s.jobTitles;
    }
}

// Draws up to 20 names looking for one not yet taken. If all 20 draws collide, the last draw is
// kept anyway.
QString personName(Dice& dice, bool female, QSet<QString>& taken)
{
    const QString& chars = female ? kFemaleChars : kMaleChars;
    QString name;
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Half of the surnames are drawn from the ten most common ones.
        const int surname = dice.chance(50) ? dice.below(10) : dice.below(int(kSurnames.size()));
        name = kSurnames.mid(surname, 1);
        // 65 of 100 names get two given characters.
        const int length = dice.chance(65) ? 2 : 1;
        for (int k = 0; k < length; ++k)
            name += chars.mid(dice.below(int(chars.size())), 1);
        if (!taken.contains(name))
            break;
    }
    // Recorded even when the name collided; the set keeps it only once.
    taken.insert(name);
    return name;
}

// Production crafts decide the job title. Otherwise the department code does: 0201, 0202 and 0302
// each get their own title, and any other department gets the last one.
QString jobOf(Craft craft, const QString& bmno)
{
    switch (craft) {
    case Craft::Cutting: return QStringLiteral("裁剪工");
    case Craft::Sewing: return QStringLiteral("车工");
    case Craft::Ironing: return QStringLiteral("整烫工");
    case Craft::Packing: return QStringLiteral("包装工");
    case Craft::Inspection: return QStringLiteral("质检员");
    case Craft::None: break;
    }
    if (bmno == QLatin1String("0201"))
        return QStringLiteral("仓管员");
    if (bmno == QLatin1String("0202"))
        return QStringLiteral("机修工");
    if (bmno == QLatin1String("0302"))
        return QStringLiteral("会计");
    return QStringLiteral("文员");
}

// Leaves are the departments with a weight. Each employee goes either to the next leaf in order or
// to one chosen by weight.
void addEmployees(const SampleOptions& o, Dice& dice, Workshop& w, SampleSummary& s)
{
    std::vector<const DepartDef*> leaves;
    int totalWeight = 0;
    for (const DepartDef& d : departDefs()) {
        if (d.weight > 0) {
            leaves.push_back(&d);
            totalWeight += d.weight;
        }
    }
    const QStringList degrees{QStringLiteral("初中"), QStringLiteral("初中"), QStringLiteral("高中"),
                              QStringLiteral("中专"), QStringLiteral("大专"), QStringLiteral("本科")};
    // Employee numbers are at least four digits wide: with 300 employees they run from "0001" to
    // "0300", and with 12000 from "00001".
    const int width = std::max(4, int(QString::number(o.employees).size()));
    QSet<QString> names;
    for (int i = 0; i < o.employees; ++i) {
        // Every department gets someone before the rest are spread by weight.
        const DepartDef* depart = nullptr;
        // The first eleven employees go one to each weighted department, in list order. A staff
        // smaller than eleven leaves the later departments empty.
        if (i < int(leaves.size())) {
            depart = leaves[size_t(i)];
        } else {
            // roll runs from 0 to 99. For example, roll 17 passes 0101 (weight 10, leaving 7) and
            // lands in 010201 (weight 15).
            int roll = dice.below(totalWeight);
            for (const DepartDef* d : leaves) {
                if (roll < d->weight) {
                    depart = d;
                    break;
                }
                roll -= d->weight;
            }
        }
        // 85 of 100 sewing workers are women; in other departments 45 of 100 are.
        const bool female = dice.chance(depart->craft == Craft::Sewing ? 85 : 45);
        TPerson p;
        p.psno = ZeroPadInt(i + 1, width);
        p.psname = personName(dice, female, names);
        p.hlpcode = MakeHlpCode(p.psname);
        p.bmno = depart->bmno;
        p.sex = female ? QStringLiteral("女") : QStringLiteral("男");
        p.age = dice.between(18, 56);
        // The birth year is the sample year minus the age. Days stop at 28, so every month gives a
        // valid date.
        p.birthday = DateText(QDate(o.year - p.age, dice.between(1, 12), dice.between(1, 28)));
        // The first hand of a production department leads it.
        p.job = i < int(leaves.size()) && depart->craft != Craft::None ? kTeamLeader : jobOf(depart->craft, depart->bmno);
        p.degree = degrees[dice.below(int(degrees.size()))];
        p.tprice = 14 + dice.below(21) * 0.5;   // per hour, 14.00 to 24.00
        p.phone = QStringLiteral("13%1%2").arg(dice.between(0, 9)).arg(dice.between(10000000, 99999999));
        // Derived from the number, not drawn: the rest of the workshop stays as the seed made it.
        const QString first17 = QStringLiteral("440304") + p.birthday.left(10).remove(QLatin1Char('-'))
            + ZeroPadInt((i % 999) + 1, 3);
        p.sfz = first17 + IdCardCheckChar(first17);
        p.bankname = QStringLiteral("中国农业银行");
        // The employee's number, padded to eight digits, makes the account unique for each
        // employee.
        p.bankacct = QStringLiteral("62284800") + ZeroPadInt(i + 1, 8);
        AddPerson(p);
        // The index i is shared by employees, byCraft and craftOf, so all three stay aligned.
        w.employees.push_back({p.psno, p.bmno, p.tprice});
        w.byCraft[depart->craft].push_back(i);
        w.craftOf.push_back(depart->craft);
        ++s.employees;
    }
}

// Step categories are written before the steps that refer to them. Steps are written in stepDefs
// order, so w.steps[i] matches stepDefs()[i].
void addSteps(Dice& dice, Workshop& w, SampleSummary& s)
{
    for (const GxTypeDef& t : gxTypeDefs()) {
        TGxType row;
        row.typeno = t.typeno;
        row.typename_ = t.typename_;
        row.xlevel = int(t.typeno.size() / 2);
        row.pno = t.typeno.left(t.typeno.size() - 2);
        AddGxType(row);
        ++s.gxTypes;
    }
    int n = 0;
    for (const StepDef& d : stepDefs()) {
        Step step;
        step.gxno = code(QStringLiteral("G"), ++n, 3);
        // Piece prices carry five decimals, as negotiated rates do.
        step.price = RoundDecimals(d.basePrice + dice.below(1000) / 100000.0, 5);
        step.craft = craftOfGxType(d.typeno);
        // byCraft's operator[] inserts an empty list for a craft with no employees, so a missing
        // craft reads as an empty crew.
        const std::vector<int>& crew = w.byCraft[step.craft];
        if (crew.size() >= 2) {
            // The draw is 2 or 3 workers, capped by the crew size: a crew of two always gives two.
            const int count = std::min<int>(int(crew.size()), dice.between(2, 3));
            // The workers are consecutive crew members from a random start, wrapping around. With
            // a crew of 5, first 4 and count 3, they are crew[4], crew[0] and crew[1].
            const int first = dice.below(int(crew.size()));
            // The first worker gets the largest factor. Each set of factors sums to 1.
            static const double kTwo[] = {0.6, 0.4};
            static const double kThree[] = {0.4, 0.3, 0.3};
            for (int k = 0; k < count; ++k)
                step.workers.emplace_back(crew[size_t((first + k) % int(crew.size()))], count == 2 ? kTwo[k] : kThree[k]);
        }
        TGx gx;
        gx.gxno = step.gxno;
        gx.gxname = d.gxname;
        gx.hlpcode = MakeHlpCode(d.gxname);
        gx.typeno = d.typeno;
        gx.xunit = QStringLiteral("件");
        gx.price = step.price;
        // The step's own employee is its first worker, the one with the largest factor.
        if (!step.workers.empty())
            gx.psno = w.employees[size_t(step.workers.front().first)].psno;
        AddGx(gx);
        ++s.steps;
        // Each crew member is linked to the step and given their share factor.
        for (const auto& [employee, xs] : step.workers) {
            const QString& psno = w.employees[size_t(employee)].psno;
            AddGxPs(step.gxno, psno);
            UpdateGxPs(step.gxno, psno, 0, xs);
            ++s.stepWorkers;
        }
        w.steps.push_back(step);
    }
}

// Categories first, then each product with its route. The product's route is kept in Workshop for
// the record generators.
void addGoods(Workshop& w, SampleSummary& s)
{
    for (const CategoryDef& t : goodsTypeDefs()) {
        TGoodType row;
        row.typeno = t.typeno;
        row.typename_ = t.typename_;
        row.xlevel = int(t.typeno.size() / 2);
        row.pno = t.typeno.left(t.typeno.size() - 2);
        AddGoodType(row);
        ++s.goodsTypes;
    }
    int n = 0;
    for (const GoodsDef& d : goodsDefs()) {
        TGood g;
        g.spno = code(QStringLiteral("SP"), ++n, 3);
        g.spname = d.spname;
        g.spmodal = d.spmodal;
        g.hlpcode = MakeHlpCode(d.spname);
        g.typeno = d.typeno;
        AddGoods(g);
        ++s.goods;

        // Route: cutting, the product's sewing, its pressing, packing and inspection, in that order.
        std::vector<int> route;
        // Scanning stepDefs in order keeps each route in list order. For example, the men's shirt
        // with the press list gets 4 cutting, 8 shirt-sewing, 2 pressing, 4 packing and 2
        // inspection steps: 20 lines.
        for (size_t i = 0; i < stepDefs().size(); ++i) {
            const StepDef& sd = stepDefs()[i];
            const bool cutting = sd.typeno == QLatin1String("01");
            const bool sewing = sd.typeno == d.sewingType;
            const bool pressing = sd.typeno == QLatin1String("03") && d.ironing.contains(sd.gxname);
            const bool finishing = sd.typeno == QLatin1String("04") || sd.typeno == QLatin1String("05");
            if (cutting || sewing || pressing || finishing)
                route.push_back(int(i));
        }
        QStringList gxnos;
        for (int i : route)
            gxnos << w.steps[size_t(i)].gxno;
        AddGoodsGx(g.spno, gxnos);
        // Each line is given its order number from 1, the step's price, and how many times it is
        // done per product.
        for (size_t k = 0; k < route.size(); ++k) {
            const Step& step = w.steps[size_t(route[k])];
            UpdateGoodsGx(g.spno, step.gxno, int(k) + 1, step.price, stepDefs()[size_t(route[k])].perUnit);
            ++s.routeLines;
        }
        w.goods.push_back(g.spno);
        w.routes.push_back(route);
    }
}

// Every day of the month except Sundays. A 30-day month that starts on a Monday gives 26 days.
std::vector<QDate> workingDays(int year, int month)
{
    std::vector<QDate> days;
    for (QDate d(year, month, 1); d.month() == month; d = d.addDays(1))
        if (d.dayOfWeek() != Qt::Sunday)
            days.push_back(d);
    return days;
}

// Each of the step's workers' part of the record's amount, in the step's order.
std::vector<double> stepShares(const Workshop& w, const Step& step, const TJjdata& r)
{
    std::vector<ShareBasis> basis;
    for (const auto& [employee, xs] : step.workers)
        basis.push_back({xs, 0, QVariant(), w.employees[size_t(employee)].psno});
    std::vector<double> parts;
    for (const QVariant& je : ShareAmounts(r.je, r.sl, basis))
        parts.push_back(je.toDouble());
    return parts;
}

// One row of a shared record's split: who, their department, their factor and their amount.
struct Share {
    QString psno;
    QString bmno;
    double xs = 0;
    double je = 0;
};

// Writes records as the editors' save would store them (numbered per kind and month, document
// number, creator), but with prepared statements: the editors' numbering looks up the month's
// highest number on every save, which grows with the month and is too slow for a month of
// hundreds of thousands of records written at once.
class RecordWriter {
public:
    // pid comes from NewJjdataPid once and then counts up with each record. Each record kind asks
    // NewJjdataXid once, for the first record's day, and then counts up. This relies on no other
    // records being added while the writer runs. The fields of r are filled in place.
    void add(TJjdata& r, const QDate& day, const std::vector<Share>& shares, bool reviewed)
    {
        if (pid_ == 0)
            pid_ = NewJjdataPid();
        auto next = nextXid_.find(r.jjtype);
        if (next == nextXid_.end())
            next = nextXid_.emplace(r.jjtype, NewJjdataXid(r.jjtype, day)).first;
        r.pid = pid_++;
        r.xid = next->second++;
        r.djno = MakeDocNo(r.jjtype, r.xid, day);
        r.operno = CurrentOperNo;
        r.djdate = DayStartText(day);
        // Records outside review get state 0, an empty reviewer and a null check time.
        record_.bind(QStringLiteral(":pid"), r.pid)
            .bind(QStringLiteral(":xid"), r.xid)
            .bind(QStringLiteral(":jjtype"), r.jjtype)
            .bind(QStringLiteral(":pstype"), r.pstype)
            .bind(QStringLiteral(":djno"), r.djno)
            .bind(QStringLiteral(":operno"), r.operno)
            .bind(QStringLiteral(":djdate"), r.djdate)
            .bind(QStringLiteral(":psno"), r.psno)
            .bind(QStringLiteral(":bmno"), r.bmno)
            .bind(QStringLiteral(":spno"), r.spno)
            .bind(QStringLiteral(":gxno"), r.gxno)
            .bind(QStringLiteral(":price"), r.price)
            .bind(QStringLiteral(":sl"), r.sl)
            .bind(QStringLiteral(":je"), r.je)
            .bind(QStringLiteral(":check_state"), reviewed ? 1 : 0)
            .bind(QStringLiteral(":check_operno"), reviewed ? CurrentOperNo : QString())
            .bind(QStringLiteral(":check_time"), reviewed ? QVariant(DayEndText(day)) : QVariant())
            .exec();
        // The share rows point at their record only through pid.
        for (const Share& sh : shares)
            share_.bind(QStringLiteral(":pid"), r.pid)
                .bind(QStringLiteral(":psno"), sh.psno)
                .bind(QStringLiteral(":bmno"), sh.bmno)
                .bind(QStringLiteral(":xs"), sh.xs)
                .bind(QStringLiteral(":je"), sh.je)
                .exec();
    }

private:
    // The order fields and mm are written as empty strings, because these records belong to no
    // order line.
    Query record_{QStringLiteral(
        "insert into jjdata (pid, xid, jjtype, pstype, djno, operno, djdate, orderno, psno, bmno, spno, gxno, price,"
        " sl, je, dj_djno, dj_xno, mm, check_state, check_operno, check_time)"
        " values (:pid, :xid, :jjtype, :pstype, :djno, :operno, :djdate, '', :psno, :bmno, :spno, :gxno, :price,"
        " :sl, :je, '', '', '', :check_state, :check_operno, :check_time)")};
    Query share_{QStringLiteral("insert into jjdata_ps (pid, psno, bmno, xs, je) values (:pid, :psno, :bmno, :xs, :je)")};
    int pid_ = 0;
    // The next number to use for each record kind.
    std::map<QString, int> nextXid_;
};

// Records against order lines, taken out of the month's count: enough to fill the by-order list,
// none in a month too small to spare them.
int orderRecordCount(const SampleOptions& o) { return o.records >= 40 ? std::min(24, o.records / 10) : 0; }

// Bulk records for the month, leaving room for the order records that addOrders writes afterwards.
void addRecords(const SampleOptions& o, Dice& dice, const Workshop& w, SampleSummary& s)
{
    const int records = o.records - orderRecordCount(o);
    // Employees of all five production crafts. The map iterates crafts in a fixed order, so the
    // list is the same on every run.
    std::vector<int> producers;
    for (const auto& [craft, crew] : w.byCraft)
        if (craft != Craft::None)
            producers.insert(producers.end(), crew.begin(), crew.end());
    // Only steps with a crew of two or more can carry shared records.
    std::vector<int> sharedSteps;
    std::map<Craft, std::vector<int>> stepsByCraft;
    for (size_t i = 0; i < w.steps.size(); ++i) {
        stepsByCraft[w.steps[i].craft].push_back(int(i));
        if (w.steps[i].workers.size() >= 2)
            sharedSteps.push_back(int(i));
    }
    const std::vector<QDate> days = workingDays(o.year, o.month);
    RecordWriter writer;

    for (int k = 0; k < records; ++k) {
        // Records are spread evenly in date order. Record k falls on working day k·days/records:
        // with 26 days and 52 records, two per day. The 64-bit product avoids overflow when there
        // are up to ten million records.
        const QDate day = days[size_t(qint64(k) * qint64(days.size()) / records)];
        TJjdata r;
        r.djdate = DateText(day);
        r.pstype = kPstypeSingle;
        // Rolls 0–9 give time records, 10–24 shared ones, 25–44 records by product and 45–99
        // records by step. Time records take everything when there are no producers. With no
        // shared steps, rolls 10–24 fall through to the product branch.
        const int roll = dice.below(100);
        if (roll < 10 || producers.empty()) {
            // A day or part of one paid by the hour.
            const Worker& who = w.employees[size_t(dice.below(int(w.employees.size())))];
            r.jjtype = kJjtypeTime;
            r.psno = who.psno;
            r.bmno = who.bmno;
            r.price = who.tprice;
            // 8 to 20 halves: 4.0 to 10.0 hours.
            r.sl = dice.between(8, 20) * 0.5;
            ++s.timeRecords;
        } else if (roll < 25 && !sharedSteps.empty()) {
            const Step& step = w.steps[size_t(dice.pick(sharedSteps))];
            r.pstype = kPstypeShared;
            r.jjtype = kJjtypeStep;
            // Half of the shared work is booked against a product whose route has the step.
            if (dice.chance(50)) {
                for (size_t g = 0; g < w.goods.size(); ++g) {
                    // The search starts at a product that moves with k, so matching products take
                    // turns. When no route has the step, the record stays a step record.
                    const size_t at = (g + size_t(k)) % w.goods.size();
                    const std::vector<int>& route = w.routes[at];
                    // The step's index is recovered from its address in w.steps.
                    if (std::find(route.begin(), route.end(), int(&step - w.steps.data())) != route.end()) {
                        r.jjtype = kJjtypeProduct;
                        r.spno = w.goods[at];
                        break;
                    }
                }
            }
            r.gxno = step.gxno;
            r.price = step.price;
            r.sl = dice.between(300, 1500);
        } else {
            const int worker = dice.pick(producers);
            const Worker& who = w.employees[size_t(worker)];
            const Craft craft = w.craftOf[size_t(worker)];
            r.psno = who.psno;
            r.bmno = who.bmno;
            if (roll < 45) {
                // By product: a line of a route that the worker's craft does.
                std::vector<std::pair<int, int>> lines;   // product, step
                for (size_t g = 0; g < w.goods.size(); ++g)
                    for (int i : w.routes[g])
                        if (w.steps[size_t(i)].craft == craft)
                            lines.emplace_back(int(g), i);
                const auto [g, i] = dice.pick(lines);
                r.jjtype = kJjtypeProduct;
                r.spno = w.goods[size_t(g)];
                r.gxno = w.steps[size_t(i)].gxno;
                r.price = w.steps[size_t(i)].price;
            } else {
                // Each of the five production crafts has steps in stepDefs, so at() always finds a
                // list for a producer's craft.
                const Step& step = w.steps[size_t(dice.pick(stepsByCraft.at(craft)))];
                r.jjtype = kJjtypeStep;
                r.gxno = step.gxno;
                r.price = step.price;
            }
            r.sl = dice.between(150, 900);
        }
        // Rounded to cents: 0.45537 × 600 = 273.222, which gives 273.22.
        r.je = RoundDecimals(r.price * r.sl, 2);

        std::vector<Share> shares;
        if (r.pstype == kPstypeShared) {
            // Step numbers are unique, so the last match is the only match.
            const Step* step = nullptr;
            for (const Step& st : w.steps)
                if (st.gxno == r.gxno)
                    step = &st;
            // Each worker gets his factor's part, by the rule the editors and the service use.
            const std::vector<double> parts = stepShares(w, *step, r);
            for (size_t i = 0; i < step->workers.size(); ++i) {
                const auto& [employee, xs] = step->workers[i];
                const Worker& who = w.employees[size_t(employee)];
                shares.push_back({who.psno, who.bmno, xs, parts[i]});
                ++s.shares;
            }
            ++s.sharedRecords;
        }
        // The supervisor has gone through the first three weeks.
        const bool reviewed = day.day() <= 21;
        // The writer fills pid, xid, document number, creator and date into r before inserting it.
        writer.add(r, day, shares, reviewed);
        ++s.records;
        s.reviewed += reviewed ? 1 : 0;
        // The total adds the rounded amounts, so it matches the sum of the stored records.
        s.amount += r.je;
    }
}

const QStringList kBuyers{QStringLiteral("杭州锦绣服饰有限公司"), QStringLiteral("宁波海宏进出口公司"),
                          QStringLiteral("上海衣尚贸易有限公司"), QStringLiteral("苏州丽人服装商行"),
                          QStringLiteral("广州恒达制衣厂"),       QStringLiteral("义乌佳美家纺店")};

// done accumulates the quantity booked against the line, so later records never take more than sl
// - done.
struct OrderLine {
    QString xno;
    int step = 0;       // index into the steps
    double sl = 0;
    double price = 0;
    double done = 0;    // quantity of the records written against it
};

// Records against the order fall on working days after the one at index day.
struct Order {
    TDjdata head;
    int day = 0;        // index into the working days
    std::vector<OrderLine> lines;
};

// Stamps a row as reviewed at the end of the given day by the current operator, and raises xver,
// counting null as 0.
void stampReview(const QString& table, int pid, const QDate& day)
{
    Query q(QStringLiteral("update %1 set check_state = 1, check_operno = :operno, check_time = :time,"
                           " xver = coalesce(xver, 0) + 1 where pid = :pid")
                .arg(table));
    q.bind(QStringLiteral(":operno"), CurrentOperNo)
        .bind(QStringLiteral(":time"), DayEndText(day))
        .bind(QStringLiteral(":pid"), pid)
        .exec();
}

// A few customer orders early in the month, their lines generated from the products' routes as the
// order form does, and records against the lines of the first ones: some lines finished, most
// partly done, none past its quantity. The last orders are left without records, open to change.
void addOrders(const SampleOptions& o, Dice& dice, const Workshop& w, SampleSummary& s)
{
    // Order k falls on working day 2k, capped at the second-last working day, so its records still
    // have a later day. Its product comes from the products list; with fewer goods, the orders
    // stop at the first missing one.
    const std::vector<QDate> days = workingDays(o.year, o.month);
    const size_t products[] = {0, 3, 6, 9, 1, 4};
    std::vector<Order> orders;
    for (size_t k = 0; k < std::size(products) && products[k] < w.goods.size(); ++k) {
        Order order;
        order.day = std::min(int(k) * 2, int(days.size()) - 2);
        const QDate day = days[size_t(order.day)];
        TDjdata& d = order.head;
        d.djtype = kDjtypeOrder;
        d.djdate = DateText(day);
        // The order number is two digits of the year, two of the month and two of the order's
        // place, as in PO….-01.
        d.orderno = QStringLiteral("PO%1%2-%3").arg(o.year % 100, 2, 10, QLatin1Char('0')).arg(o.month, 2, 10, QLatin1Char('0'))
                        .arg(k + 1, 2, 10, QLatin1Char('0'));
        d.buyername = kBuyers[int(k) % kBuyers.size()];
        d.spno = w.goods[products[k]];
        // 200 to 800 pieces, in steps of 50.
        d.spsl = dice.between(4, 16) * 50;
        d.operno = CurrentOperNo;
        SaveDjdata(kSaveAdd, d);
        // The lines are generated from the saved order's pid, so the save must come first.
        GenerateDjdataGx(d.pid);
        // Read back in line order. The records need each line's number and price, and the step is
        // found by its number.
        Query lines(QStringLiteral("select xno, gxno, sl, price from djdata_gx where pid = :pid order by xh"));
        lines.bind(QStringLiteral(":pid"), d.pid).exec();
        while (lines.next()) {
            OrderLine line;
            line.xno = lines.text(QStringLiteral("xno"));
            const QString gxno = lines.text(QStringLiteral("gxno"));
            // A step number not found in w.steps leaves the line on step index 0.
            for (size_t i = 0; i < w.steps.size(); ++i)
                if (w.steps[i].gxno == gxno)
                    line.step = int(i);
            line.sl = lines.toDouble(QStringLiteral("sl"));
            line.price = lines.toDouble(QStringLiteral("price"));
            order.lines.push_back(line);
            ++s.orderLines;
        }
        // Orders of the first weeks have been checked; the newest wait.
        if (k < 3 && day.day() <= 21)
            stampReview(QStringLiteral("djdata"), d.pid, day);
        orders.push_back(order);
        ++s.orders;
    }

    // Records go to the first four orders at most. Any later orders stay without records.
    const int worked = std::min<int>(4, int(orders.size()));
    // A line is open while quantity remains and someone can do it. A shared record needs a crew of
    // two or more; a single record needs the craft to have employees.
    auto openLines = [&](const Order& order, bool shared) {
        std::vector<size_t> open;
        for (size_t i = 0; i < order.lines.size(); ++i) {
            const OrderLine& line = order.lines[i];
            const Step& step = w.steps[size_t(line.step)];
            const auto crew = w.byCraft.find(step.craft);
            const bool staffed = shared ? step.workers.size() >= 2 : crew != w.byCraft.end() && !crew->second.empty();
            if (staffed && line.done < line.sl)
                open.push_back(i);
        }
        return open;
    };
    // k counts written records and skipped counts orders found with nothing open. (k + skipped) %
    // worked moves on to the next order after a skip. The loop ends at the target count or after
    // worked skips in all.
    for (int k = 0, skipped = 0; k < orderRecordCount(o) && worked > 0 && skipped < worked;) {
        Order& order = orders[size_t((k + skipped) % worked)];
        // Every third record is shared by the step's workers, where a step has several.
        bool shared = k % 3 == 1;
        std::vector<size_t> open = openLines(order, shared);
        if (open.empty() && shared) {
            shared = false;
            open = openLines(order, false);
        }
        if (open.empty()) {
            ++skipped;
            continue;
        }
        OrderLine& line = order.lines[dice.pick(open)];
        const Step& step = w.steps[size_t(line.step)];
        const double left = line.sl - line.done;
        // The first record of each order finishes its line; the others do a part of it.
        const double sl = k < worked ? left : std::min(left, double(dice.between(int(line.sl / 5) + 1, int(line.sl / 2) + 1)));
        // A working day after the order's own day, up to the month's last working day.
        const QDate day = days[size_t(dice.between(order.day + 1, int(days.size()) - 1))];

        TJjdata r;
        r.jjtype = kJjtypeOrder;
        r.pstype = shared ? kPstypeShared : kPstypeSingle;
        r.djdate = DateText(day);
        r.orderno = order.head.orderno;
        // The order's document number and line number tie the record to its line.
        r.dj_djno = order.head.djno;
        r.dj_xno = line.xno;
        r.spno = order.head.spno;
        r.gxno = step.gxno;
        r.price = line.price;
        r.sl = sl;
        r.je = RoundDecimals(r.price * r.sl, 2);
        // For a shared record this holds one row per worker. For a single record it stays empty
        // and the worker goes on the record itself.
        ChangeSet shares;
        if (shared) {
            const std::vector<double> parts = stepShares(w, step, r);
            for (size_t i = 0; i < step.workers.size(); ++i) {
                const auto& [employee, xs] = step.workers[i];
                const Worker& who = w.employees[size_t(employee)];
                shares.insert({{QStringLiteral("psno"), who.psno}, {QStringLiteral("bmno"), who.bmno},
                               {QStringLiteral("xs"), xs}, {QStringLiteral("je"), parts[i]}});
                ++s.shares;
            }
            ++s.sharedRecords;
        } else {
            // openLines has already checked that this craft has employees, so at() finds a
            // non-empty crew.
            const Worker& who = w.employees[size_t(dice.pick(w.byCraft.at(step.craft)))];
            r.psno = who.psno;
            r.bmno = who.bmno;
        }
        // The save service assigns r.pid, which the review stamp needs. It also numbers these
        // records after the bulk ones already written.
        SaveJjdata(kSaveAdd, r, shares);
        line.done += sl;
        // The same cut-off as the bulk records: days 1 to 21 count as reviewed.
        const bool reviewed = day.day() <= 21;
        if (reviewed)
            stampReview(QStringLiteral("jjdata"), r.pid, day);
        ++s.records;
        ++s.orderRecords;
        s.reviewed += reviewed ? 1 : 0;
        s.amount += r.je;
        ++k;
    }
}

// A formula's description: item codes replaced by names, the last item first so that f1x is
// not read as f1 followed by a digit.
QString describe(QString text, const QStringList& codes, const QStringList& names)
{
    // JJe and SJe are replaced only after the item codes.
    for (qsizetype i = codes.size() - 1; i >= 0; --i)
        text.replace(codes[i], names[i]);
    text.replace(QStringLiteral("JJe"), QStringLiteral("计件金额"));
    text.replace(QStringLiteral("SJe"), QStringLiteral("计时金额"));
    return text;
}

// needsItems is how many items must exist for the formula to be kept. With three items, only the
// first three formulas remain.
struct FormulaDef {
    int item;           // index of the computed item
    int needsItems;     // items the formula refers to
    QString gs;
    QString con;
};

// The usual sheet first; further formulas compute the extra items from the earlier columns.
std::vector<FormulaDef> formulaDefs(const QStringList& c)
{
    // at() returns an empty text for a missing item. Formulas built from it are dropped by
    // needsItems further down.
    auto at = [&](int i) { return i < c.size() ? c[i] : QString(); };
    std::vector<FormulaDef> defs = {
        {0, 1, QStringLiteral("JJe"), {}},
        {1, 2, QStringLiteral("SJe"), {}},
        {2, 3, QStringLiteral("200"), at(0) + QStringLiteral(">3000")},
        {4, 5, QStringList{at(0), at(1), at(2), at(3)}.join(QLatin1Char('+')), {}},
        {6, 7, at(4) + QLatin1Char('-') + at(5), {}},
    };
    // The five templates repeat for items 7 onward: item 7 uses the first template, item 11 the
    // fifth, and item 12 the first again.
    const QStringList templates[] = {
        {QStringLiteral("Max(%1*0.02,30)").arg(at(0)), QString()},
        {at(1) + QStringLiteral("*0.1"), at(1) + QStringLiteral(">0")},
        {QStringLiteral("100"), at(4) + QStringLiteral(">=2000")},
        {QStringLiteral("Min(%1*0.03,200)").arg(at(4)), QString()},
        {QStringLiteral("(%1+%2)*0.01").arg(at(0), at(1)), QString()},
    };
    // needsItems is item + 1, which never exceeds the item count, so none of these formulas is
    // dropped.
    for (int item = 7; item < c.size(); ++item) {
        const QStringList& t = templates[(item - 7) % 5];
        defs.push_back({item, item + 1, t[0], t[1]});
    }
    // The number of formulas left is the most that can be asked for: none for 0 items, 5 for 7
    // items, 8 for 10 items.
    std::erase_if(defs, [&](const FormulaDef& d) { return d.needsItems > c.size(); });
    return defs;
}

// The cumulative withholding of individual income tax, the example of the formula help: the
// items sit between the deductions and the net pay, which is computed last.
void addTaxItems(QStringList& codes, QStringList& names, SampleSummary& s)
{
    const QString gross = codes[4];
    const QString net = codes[6];
    auto addItem = [&](const QString& name, int xh) {
        TGzxm item;
        item.xmname = name;
        item.xh = xh;
        codes << AddGzxm(item);
        names << name;
        ++s.items;
        // Returns the code AddGzxm gave the new item. The code and its name are also appended, so
        // describe can name it.
        return codes.back();
    };
    const QString social = addItem(QStringLiteral("代扣社保"), 101);
    const QString special = addItem(QStringLiteral("专项附加扣除"), 102);
    const QString taxable = addItem(QStringLiteral("累计应纳税所得额"), 103);
    const QString tax = addItem(QStringLiteral("个人所得税"), 104);
    TGzxm netItem;
    netItem.xmcode = net;
    netItem.xmname = names[6];
    netItem.xh = 110;
    // Keeps net pay's code and name and changes only its place.
    UpdateGzxm(netItem);

    auto addFormula = [&](const QString& item, const QString& gs) {
        TGzgs f;
        f.xmcode = item;
        f.gs = gs;
        f.gsdesc = describe(gs, codes, names);
        AddGzgs(f);
        ++s.formulas;
    };
    // Social insurance is 10.5% of gross pay.
    addFormula(social, gross + QStringLiteral("*0.105"));
    addFormula(taxable, QStringLiteral("Ytd(%1)+%1-5000*YtdMonths()-Ytd(%2)-%2-Ytd(%3)-%3").arg(gross, social, special));
    addFormula(tax, QStringLiteral("Tax(%1,Ytd(%2))").arg(taxable, tax));
    // The net pay of the usual sheet, less what is withheld.
    addFormula(net, QStringLiteral("%1-%2-%3-%4").arg(gross, codes[5], social, tax));
}

// Items get the base names, then the extra names, then a numbered name: the 40th item is called
// 其他项目40. Each item's place is its position plus one.
void addWageItems(const SampleOptions& o, SampleSummary& s)
{
    QStringList codes;
    QStringList names;
    for (int i = 0; i < o.items; ++i) {
        TGzxm item;
        item.xmname = i < kBaseItems.size() ? kBaseItems[i]
                      : i - kBaseItems.size() < kExtraItems.size()
                          ? kExtraItems[i - kBaseItems.size()]
                          : QStringLiteral("其他项目%1").arg(i + 1);
        item.ftype = 0;
        item.xh = i + 1;
        codes << AddGzxm(item);
        names << item.xmname;
        ++s.items;
    }
    // ResolvedSampleOptions has already limited o.formulas to the size of this list, so defs[i] is
    // in range.
    const std::vector<FormulaDef> defs = formulaDefs(codes);
    // Tax items are added only when there are the seven base items and the first five formulas,
    // which include net pay. Its plain formula is then replaced by the tax version.
    const bool tax = o.tax && o.items >= 7 && o.formulas >= 5;
    for (int i = 0; i < o.formulas; ++i) {
        const FormulaDef& d = defs[size_t(i)];
        if (tax && d.item == 6)
            continue;   // the net pay comes with the tax
        TGzgs f;
        f.xmcode = codes[d.item];
        f.gs = d.gs;
        f.gsdesc = describe(d.gs, codes, names);
        f.con = d.con;
        f.condesc = describe(d.con, codes, names);
        AddGzgs(f);
        ++s.formulas;
    }
    if (tax)
        addTaxItems(codes, names, s);
}

} // namespace

// Year and month both 0 stand for the current month. Records of 0 mean 20 per employee, so 300
// employees give 6000. Any out-of-range value throws AppError.
SampleOptions ResolvedSampleOptions(const SampleOptions& options)
{
    SampleOptions o = options;
    if (o.year == 0 && o.month == 0) {
        const QDate today = QDate::currentDate();
        o.year = today.year();
        o.month = today.month();
    }
    if (o.year < 1900 || o.year > 9999 || o.month < 1 || o.month > 12)
        throw AppError(QStringLiteral("无效的月份：%1年%2月").arg(o.year).arg(o.month));
    if (o.employees < 1 || o.employees > 99999)
        throw AppError(QStringLiteral("员工人数应在1到99999之间"));
    if (o.records == 0)
        o.records = o.employees * 20;
    if (o.records < 0 || o.records > 10000000)
        throw AppError(QStringLiteral("记录数应在1到10000000之间"));
    if (o.items < 0 || o.items > 500)
        throw AppError(QStringLiteral("工资项目数应在0到500之间"));
    // Placeholder codes are enough here, since the number of formulas depends only on the number
    // of items.
    QStringList codes;
    for (int i = 1; i <= o.items; ++i)
        codes << QStringLiteral("f") + ZeroPadInt(i, 2);
    const int possible = int(formulaDefs(codes).size());
    if (o.formulas < 0 || o.formulas > possible)
        throw AppError(QStringLiteral("%1个工资项目可配0到%2个公式").arg(QString::number(o.items), QString::number(possible)));
    return o;
}

SampleSummary FillSampleWorkshop(const SampleOptions& options)
{
    const SampleOptions o = ResolvedSampleOptions(options);
    // Sets the super operator when no one is signed in, so records and orders carry a creator.
    if (CurrentOperNo.isEmpty()) {
        CurrentOperNo = kSuperOperNo;
        CurrentOperName = QStringLiteral("系统管理员");
    }
    // One dice serves every step. Reordering the calls, or adding a draw, changes all the data
    // drawn after that point.
    Dice dice(o.seed);
    Workshop w;
    SampleSummary s;
    s.year = o.year;
    s.month = o.month;

    Transaction tx;
    addDeparts(s);
    addJobTitles(s);
    addEmployees(o, dice, w, s);
    addSteps(dice, w, s);
    addGoods(w, s);
    addWageItems(o, s);
    addRecords(o, dice, w, s);
    addOrders(o, dice, w, s);
    WriteLog(QStringLiteral("生成示例计件数据 %1条").arg(s.records));
    // Written past the save service for speed, so counted into the summaries' totals at once.
    JjTotals::Rebuild();
    // Commits only after every step and the totals rebuild have returned.
    tx.commit();
    return s;
}

SampleSummary CreateSampleWorkshop(const QString& path, const SampleOptions& options)
{
    // Options are checked before the file is created, so bad options leave nothing on disk.
    const SampleOptions o = ResolvedSampleOptions(options);
    if (QFileInfo::exists(path))
        throw AppError(QStringLiteral("文件已存在：") + path);
    Schema::CreateDatabaseFile(path);
    try {
        return FillSampleWorkshop(o);
    } catch (...) {
        // No half-made sample is left behind to be refused on the next attempt.
        Db::Close();
        // Removes the database file together with its -wal and -shm write-ahead companions.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
        throw;
    }
}

// One line per area, with the amount shown to two decimals.
QString SampleSummaryText(const SampleSummary& s)
{
    QStringList lines;
    lines << QStringLiteral("部门 %1 个，员工 %2 人").arg(s.departs).arg(s.employees)
          << QStringLiteral("产品类别 %1 个，产品 %2 个，工艺路线 %3 行").arg(s.goodsTypes).arg(s.goods).arg(s.routeLines)
          << QStringLiteral("工序类别 %1 个，工序 %2 道，工序员工 %3 人次").arg(s.gxTypes).arg(s.steps).arg(s.stepWorkers)
          << QStringLiteral("%1年%2月计件数据 %3 条（计时 %4 条，多人 %5 条共 %6 人次，已审核 %7 条），金额合计 %8")
                 .arg(s.year)
                 .arg(s.month)
                 .arg(s.records)
                 .arg(s.timeRecords)
                 .arg(s.sharedRecords)
                 .arg(s.shares)
                 .arg(s.reviewed)
                 .arg(QString::number(s.amount, 'f', 2))
          << QStringLiteral("订单 %1 张，订单工序 %2 行，按订单计件 %3 条").arg(s.orders).arg(s.orderLines).arg(s.orderRecords)
          << QStringLiteral("职务 %1 个").arg(s.jobTitles)
          << QStringLiteral("工资项目 %1 个，工资公式 %2 个").arg(s.items).arg(s.formulas);
    return lines.join(QLatin1Char('\n'));
}
