#include "store/ChangeHistory.h"

#include "platform/Database.h"
#include "platform/DateText.h"
#include "store/Session.h"

#include <QDateTime>
#include <QHash>
#include <QSqlRecord>
#include <QSysInfo>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

namespace History {

namespace {

const QStringList kColumns{QStringLiteral("dt"),     QStringLiteral("operno"), QStringLiteral("opername"),
                           QStringLiteral("sitename"), QStringLiteral("kind"), QStringLiteral("xkey"),
                           QStringLiteral("label"),  QStringLiteral("action"), QStringLiteral("field"),
                           QStringLiteral("oldval"), QStringLiteral("newval")};

// Never compared: secrets, login bookkeeping, counters and what is derived from other fields.
bool ignored(const QString& column)
{
    static const QStringList names{QStringLiteral("pwd"),     QStringLiteral("failcount"), QStringLiteral("failtime"),
                                   QStringLiteral("xver"),    QStringLiteral("hlpcode"),   QStringLiteral("check_time")};
    return names.contains(column, Qt::CaseInsensitive);
}

// ID card and bank account numbers are shown in full only to operators with their own right; the
// history, which the log's right opens, keeps that they changed, with the last four characters.
QString shownValue(const QString& column, const QString& text)
{
    static const QStringList privateColumns{QStringLiteral("sfz"), QStringLiteral("bankacct")};
    if (!privateColumns.contains(column, Qt::CaseInsensitive) || text.size() <= 4)
        return text;
    return QString(text.size() - 4, QLatin1Char('*')) + text.right(4);
}

const QString& site()
{
    static const QString name = QSysInfo::machineHostName();
    return name;
}

// Empty text, never NULL: the viewer's text search and the exports see "" the same everywhere.
QString text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

QVariantList lineValues(const Line& l, const QString& now)
{
    return {now,           text(CurrentOperNo), text(CurrentOperName), text(site()), text(l.kind), text(l.key),
            text(l.label), text(l.action),      text(l.field),         text(l.oldValue), text(l.newValue)};
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return !v.isNull();
    default: return false;
    }
}


constexpr int kRowsPerStatement = 100;

// The names of a statement's columns, lower case, by its text: read again only when their number
// changed (a column added to the table). The statements themselves are kept by the session's cache.
QStringList columnsOf(const QString& sql, Query& q)
{
    static QHash<QString, QStringList> bySql;
    QStringList& names = bySql[sql];
    const QSqlRecord shape = q.raw().record();
    if (names.size() != shape.count()) {
        names.clear();
        for (int i = 0; i < shape.count(); ++i)
            names << shape.fieldName(i).toLower();
    }
    return names;
}

// Values by name (":v0", ":v1", …): the driver binds a name at a fraction of what it spends on a
// position.
QString valueName(qsizetype i) { return QStringLiteral(":v") + QString::number(i); }

QString insertSql(int rows)
{
    QStringList tuples;
    for (int r = 0; r < rows; ++r) {
        QStringList names;
        for (qsizetype c = 0; c < kColumns.size(); ++c)
            names << valueName(r * kColumns.size() + c);
        tuples << QLatin1Char('(') + names.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return QStringLiteral("insert into xhistory (%1) values ").arg(kColumns.join(QStringLiteral(", "))) + tuples.join(QLatin1Char(','));
}

int suspended = 0;

} // namespace

const QStringList& LineColumns() { return kColumns; }
QVariantList LineValues(const Line& line, const QString& now) { return lineValues(line, now); }
// The local time from the C library: Qt's local time reads the zone file again on every call,
// which costs a small save more than its history line.
QString LineTimeNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return DateTimeMsText(QDateTime::currentDateTime());
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ms);
    return QString::fromLatin1(text);
}

MeasureWithout::MeasureWithout() { ++suspended; }
MeasureWithout::~MeasureWithout() { --suspended; }
bool Recording() { return suspended == 0; }

const std::vector<KindEntry>& Kinds()
{
    static const std::vector<KindEntry> kinds{
        {Kind::Depart, QStringLiteral("部门")},       {Kind::Person, QStringLiteral("员工")},
        {Kind::GoodsType, QStringLiteral("产品类别")}, {Kind::Goods, QStringLiteral("产品")},
        {Kind::GxType, QStringLiteral("工序类别")},    {Kind::Gx, QStringLiteral("工序")},
        {Kind::Item, QStringLiteral("字典项")},       {Kind::Djdata, QStringLiteral("订单")},
        {Kind::Jjdata, QStringLiteral("计件单")},      {Kind::Gzxm, QStringLiteral("工资项目")},
        {Kind::Gzgs, QStringLiteral("计算公式")},      {Kind::Gzdata, QStringLiteral("工资表")},
        {Kind::Operator, QStringLiteral("操作员")},    {Kind::Params, QStringLiteral("系统参数")},
        {Kind::Database, QStringLiteral("数据库")},    {Kind::Ticket, QStringLiteral("菲票")},
    };
    return kinds;
}

QString KindTitle(const QString& kind)
{
    for (const KindEntry& k : Kinds())
        if (k.kind == kind)
            return k.title;
    return kind;
}

QString FieldTitle(const QString& column)
{
    static const QHash<QString, QString> titles{
        {QStringLiteral("bmno"), QStringLiteral("部门编码")},   {QStringLiteral("bmname"), QStringLiteral("部门名称")},
        {QStringLiteral("psno"), QStringLiteral("员工编码")},   {QStringLiteral("psname"), QStringLiteral("姓名")},
        {QStringLiteral("tprice"), QStringLiteral("计时单价")}, {QStringLiteral("job"), QStringLiteral("职务")},
        {QStringLiteral("sex"), QStringLiteral("性别")},        {QStringLiteral("age"), QStringLiteral("年龄")},
        {QStringLiteral("birthday"), QStringLiteral("出生日期")}, {QStringLiteral("degree"), QStringLiteral("学历")},
        {QStringLiteral("sfz"), QStringLiteral("身份证")},      {QStringLiteral("addr"), QStringLiteral("地址")},
        {QStringLiteral("phone"), QStringLiteral("电话")},      {QStringLiteral("mm"), QStringLiteral("备注")},
        {QStringLiteral("state"), QStringLiteral("停用")},      {QStringLiteral("tstate"), QStringLiteral("停用")},
        {QStringLiteral("typeno"), QStringLiteral("类别编码")}, {QStringLiteral("typename"), QStringLiteral("类别名称")},
        {QStringLiteral("pno"), QStringLiteral("上级编码")},    {QStringLiteral("xlevel"), QStringLiteral("级别")},
        {QStringLiteral("spno"), QStringLiteral("产品编码")},   {QStringLiteral("spname"), QStringLiteral("产品名称")},
        {QStringLiteral("spmodal"), QStringLiteral("规格型号")}, {QStringLiteral("gxno"), QStringLiteral("工序编码")},
        {QStringLiteral("gxname"), QStringLiteral("工序名称")}, {QStringLiteral("unit"), QStringLiteral("单位")},
        {QStringLiteral("price"), QStringLiteral("单价")},      {QStringLiteral("sl"), QStringLiteral("数量")},
        {QStringLiteral("je"), QStringLiteral("金额")},         {QStringLiteral("xs"), QStringLiteral("系数")},
        {QStringLiteral("xje"), QStringLiteral("固定单价")},    {QStringLiteral("pxh"), QStringLiteral("排序号")},
        {QStringLiteral("xh"), QStringLiteral("序号")},         {QStringLiteral("itemtype"), QStringLiteral("字典类别")},
        {QStringLiteral("itemno"), QStringLiteral("编码")},     {QStringLiteral("itemname"), QStringLiteral("名称")},
        {QStringLiteral("pid"), QStringLiteral("内部号")},      {QStringLiteral("xid"), QStringLiteral("流水号")},
        {QStringLiteral("djtype"), QStringLiteral("单据类型")}, {QStringLiteral("djno"), QStringLiteral("单据号")},
        {QStringLiteral("operno"), QStringLiteral("操作员")},   {QStringLiteral("opername"), QStringLiteral("操作员名称")},
        {QStringLiteral("djdate"), QStringLiteral("日期")},     {QStringLiteral("orderno"), QStringLiteral("订单号")},
        {QStringLiteral("buyername"), QStringLiteral("客户")},  {QStringLiteral("spsl"), QStringLiteral("产品数量")},
        {QStringLiteral("check_state"), QStringLiteral("审核")}, {QStringLiteral("check_operno"), QStringLiteral("审核人")},
        {QStringLiteral("sitename"), QStringLiteral("工作站")}, {QStringLiteral("jjtype"), QStringLiteral("计件方式")},
        {QStringLiteral("pstype"), QStringLiteral("人员方式")}, {QStringLiteral("dj_djno"), QStringLiteral("订单号")},
        {QStringLiteral("dj_xno"), QStringLiteral("订单工序号")}, {QStringLiteral("xno"), QStringLiteral("工序号")},
        {QStringLiteral("xmcode"), QStringLiteral("项目编码")}, {QStringLiteral("xmname"), QStringLiteral("项目名称")},
        {QStringLiteral("ftype"), QStringLiteral("类型")},      {QStringLiteral("fsize"), QStringLiteral("小数位")},
        {QStringLiteral("gs"), QStringLiteral("公式")},         {QStringLiteral("gsdesc"), QStringLiteral("公式说明")},
        {QStringLiteral("con"), QStringLiteral("条件")},        {QStringLiteral("condesc"), QStringLiteral("条件说明")},
        {QStringLiteral("menuid"), QStringLiteral("菜单")},     {QStringLiteral("funcid"), QStringLiteral("功能")},
        {QStringLiteral("pvalue"), QStringLiteral("参数值")},   {QStringLiteral("shown"), QStringLiteral("显示")},
        {QStringLiteral("jje"), QStringLiteral("计件金额")},    {QStringLiteral("sje"), QStringLiteral("计时金额")},
        {QStringLiteral("bankname"), QStringLiteral("开户银行")}, {QStringLiteral("bankacct"), QStringLiteral("银行账号")},
    };
    return titles.value(column.toLower(), column);
}

QString ValueText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    default:
        return value.toString();
    }
}

QString ShownValueText(const QString& column, const QVariant& value) { return shownValue(column, ValueText(value)); }

void Write(const Line& line)
{
    Writer out;
    out.add(line);
    out.finish();
}

void Write(const QString& kind, const QString& key, const QString& label, const QString& action, const QString& field,
           const QString& oldValue, const QString& newValue)
{
    Write(Line{kind, key, label, action, field, oldValue, newValue});
}

Writer::Writer()
{
    if (Db::IsServer())
        batch_ = std::make_unique<BatchInsert>(QStringLiteral("xhistory"), kColumns, kRowsPerStatement);
}

Writer::~Writer() = default;

void Writer::add(const Line& line)
{
    if (suspended > 0)
        return;
    if (count_ == 0)
        now_ = LineTimeNow();
    ++count_;
    if (batch_) {
        batch_->add(lineValues(line, now_));
        return;
    }
    pending_ << lineValues(line, now_);
    if (pending_.size() == qsizetype(kRowsPerStatement) * kColumns.size())
        sendPending();
}

void Writer::finish()
{
    if (batch_)
        batch_->finish();
    else
        sendPending();
}

void Writer::sendPending()
{
    if (pending_.isEmpty())
        return;
    Query insert(insertSql(int(pending_.size() / kColumns.size())));
    for (qsizetype i = 0; i < pending_.size(); ++i)
        insert.raw().bindValue(valueName(i), pending_[i]);
    pending_.clear();
    insert.exec();
}

void CompareRows(Writer& out, const Line& what, const QVariantMap& before, const QVariantMap& after,
                 const QString& fieldPrefix, const QStringList& order)
{
    if (before.isEmpty() && after.isEmpty())
        return;
    Line line = what;
    line.action = before.isEmpty() ? kAdd : after.isEmpty() ? kDelete : what.action.isEmpty() ? kChange : what.action;
    const QVariantMap& shape = after.isEmpty() ? before : after;
    const QStringList columns = order.isEmpty() ? shape.keys() : order;
    bool wrote = false;
    for (const QString& column : columns) {
        if (ignored(column) || !shape.contains(column))
            continue;
        const QVariant oldValue = before.value(column);
        const QVariant newValue = after.value(column);
        // The same value of the same type reads as the same text.
        if (!before.isEmpty() && !after.isEmpty() && oldValue.typeId() == newValue.typeId()
            && oldValue.isNull() == newValue.isNull() && oldValue == newValue)
            continue;
        QString oldText = ValueText(oldValue);
        QString newText = ValueText(newValue);
        // NULL reads as 0 in every number: a stop flag of NULL stored again as 0 changed nothing.
        if (!before.isEmpty() && !after.isEmpty() && (isNumber(oldValue) || isNumber(newValue))) {
            if (oldText.isEmpty())
                oldText = QStringLiteral("0");
            if (newText.isEmpty())
                newText = QStringLiteral("0");
        }
        if (oldText == newText)
            continue;
        // A record that comes or goes: its empty fields and zero defaults say nothing.
        const QString& shown = after.isEmpty() ? oldText : newText;
        if ((before.isEmpty() || after.isEmpty()) && (shown.isEmpty() || shown == QLatin1String("0")))
            continue;
        line.field = fieldPrefix + FieldTitle(column);
        line.oldValue = shownValue(column, oldText);
        line.newValue = shownValue(column, newText);
        out.add(line);
        wrote = true;
    }
    // An add or delete of a row with nothing to show still happened.
    if (!wrote && (before.isEmpty() || after.isEmpty())) {
        line.field = fieldPrefix.trimmed();
        line.oldValue.clear();
        line.newValue.clear();
        out.add(line);
    }
}

RowWatch::RowWatch(QString kind, QString table, QVariantMap where, QStringList rowKey)
    : kind_(std::move(kind)), table_(std::move(table)), where_(std::move(where)), rowKey_(std::move(rowKey))
{
    if (suspended == 0)
        before_ = read(where_);
}

QVariantMap RowWatch::before() const { return before_.empty() ? QVariantMap() : before_.front(); }

std::vector<QVariantMap> RowWatch::read(const QVariantMap& where) const
{
    QStringList conditions;
    for (auto it = where.begin(); it != where.end(); ++it)
        conditions << it.key() + QStringLiteral(" = :") + it.key();
    const QString sql = QStringLiteral("select * from ") + table_
                        + (conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")));
    Query q(sql);
    for (auto it = where.begin(); it != where.end(); ++it)
        q.bind(QLatin1Char(':') + it.key(), it.value());
    q.exec();
    const QStringList names = columnsOf(sql, q);
    if (columns_.isEmpty())
        columns_ = names;
    std::vector<QVariantMap> rows;
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names[i], q.value(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

int RowWatch::record(const QString& key, const QString& label, const QVariantMap& newWhere)
{
    if (suspended > 0)
        return 0;
    return compare(key, label, read(newWhere.isEmpty() ? where_ : newWhere));
}

int RowWatch::compare(const QString& key, const QString& label, const std::vector<QVariantMap>& after)
{
    Writer out;
    const Line what{kind_, key, label, action_, {}, {}, {}};
    auto rowId = [&](const QVariantMap& row) {
        QStringList parts;
        for (const QString& c : rowKey_)
            parts << ValueText(row.value(c));
        return parts.join(QLatin1Char('/'));
    };
    auto prefix = [&](const QString& id) { return rowKey_.isEmpty() ? QString() : QLatin1Char('[') + id + QStringLiteral("] "); };
    if (rowKey_.isEmpty()) {
        CompareRows(out, what, before(), after.empty() ? QVariantMap() : after.front(), QString(), columns_);
    } else {
        QHash<QString, const QVariantMap*> afterById;
        for (const QVariantMap& row : after)
            afterById.insert(rowId(row), &row);
        for (const QVariantMap& row : before_) {
            const QString id = rowId(row);
            const QVariantMap* now = afterById.value(id);
            CompareRows(out, what, row, now ? *now : QVariantMap(), prefix(id), columns_);
            afterById.remove(id);
        }
        for (const QVariantMap& row : after)
            if (afterById.contains(rowId(row)))
                CompareRows(out, what, QVariantMap(), row, prefix(rowId(row)), columns_);
    }
    out.finish();
    return out.count();
}

} // namespace History
