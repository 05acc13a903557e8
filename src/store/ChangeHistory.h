#pragma once

#include "platform/BatchInsert.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <vector>

// The change history: who changed which record, from what to what, and when. Lines are written
// on the session connection inside the caller's transaction, so a save that rolls back leaves no
// line, and a line never outlives the change it describes. No password or password hash ever
// becomes a line: the column pwd and the login bookkeeping are never compared.
namespace History {

// What was done; the words are what the viewer shows.
inline const QString kAdd = QStringLiteral("新增");
inline const QString kChange = QStringLiteral("修改");
inline const QString kDelete = QStringLiteral("删除");
inline const QString kReview = QStringLiteral("审核");
inline const QString kUnreview = QStringLiteral("弃审");
inline const QString kImport = QStringLiteral("导入");
inline const QString kCarryOver = QStringLiteral("结转");
inline const QString kRegenerate = QStringLiteral("生成");
inline const QString kInitialise = QStringLiteral("初始化");
inline const QString kRestore = QStringLiteral("恢复");
inline const QString kRights = QStringLiteral("权限");
inline const QString kParams = QStringLiteral("参数");
inline const QString kPassword = QStringLiteral("修改密码");

// The kinds of record, stored as these codes; KindTitle gives the word the viewer shows.
namespace Kind {
inline const QString Depart = QStringLiteral("depart");
inline const QString Person = QStringLiteral("person");
inline const QString GoodsType = QStringLiteral("goodstype");
inline const QString Goods = QStringLiteral("goods");
inline const QString GxType = QStringLiteral("jjgxtype");
inline const QString Gx = QStringLiteral("jjgx");
inline const QString Item = QStringLiteral("item");
inline const QString Djdata = QStringLiteral("djdata");
inline const QString Jjdata = QStringLiteral("jjdata");
inline const QString Gzxm = QStringLiteral("gzxm");
inline const QString Gzgs = QStringLiteral("gzgs");
inline const QString Gzdata = QStringLiteral("gzdata");
inline const QString Operator = QStringLiteral("operator");
inline const QString Params = QStringLiteral("params");
inline const QString Database = QStringLiteral("database");
inline const QString Ticket = QStringLiteral("jjticket");
} // namespace Kind

struct KindEntry {
    QString kind;
    QString title;
};
const std::vector<KindEntry>& Kinds();
QString KindTitle(const QString& kind);

// The caption of a stored column ("单价" for price), the column name when it has none.
QString FieldTitle(const QString& column);

// The text a stored value is kept as: empty for NULL, numbers without trailing zeros.
QString ValueText(const QVariant& value);
// The same for a value of the column: ID card and bank account numbers keep only their last four
// characters (the history opens with the log's right, not theirs).
QString ShownValueText(const QString& column, const QVariant& value);

// While one lives, no line is read or written: only for benchmarks that measure what the history
// costs a save. Nothing in the program makes one.
class MeasureWithout {
public:
    MeasureWithout();
    ~MeasureWithout();
    MeasureWithout(const MeasureWithout&) = delete;
    MeasureWithout& operator=(const MeasureWithout&) = delete;
};

// False only under MeasureWithout.
bool Recording();

// One line as it is written.
struct Line {
    QString kind;
    QString key;
    QString label;
    QString action;
    QString field;
    QString oldValue;
    QString newValue;
};

// The stored columns of a line, and its values in that order, stamped with the time given and
// the operator and workstation of the session: one layout for every writer of lines.
const QStringList& LineColumns();
QVariantList LineValues(const Line& line, const QString& now);
// The time a line is stamped with: now, to the millisecond.
QString LineTimeNow();

// Writes one line (an action on a whole record: review, import, initialisation...).
void Write(const Line& line);
void Write(const QString& kind, const QString& key, const QString& label, const QString& action,
           const QString& field = {}, const QString& oldValue = {}, const QString& newValue = {});

// Many lines in few statements, for saves that change thousands of cells. finish() sends what is left.
class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    void add(const Line& line);
    void finish();
    int count() const { return count_; }

private:
    void sendPending();

    std::unique_ptr<BatchInsert> batch_;   // on a server
    QVariantList pending_;                  // on the file: values of lines not yet sent
    QString now_;
    int count_ = 0;
};

// The lines comparing two rows of one table (column → value): a row only after is an add (its
// non-empty values), only before a delete (its old values), both a change (the differing fields).
// fieldPrefix goes before each field's title (the worker of a share line).
// order: the columns in the order their lines are written (the table's); empty for any order.
void CompareRows(Writer& out, const Line& what, const QVariantMap& before, const QVariantMap& after,
                 const QString& fieldPrefix = {}, const QStringList& order = {});

// The rows of a table the where-columns select, read when it is made and compared with the rows
// there when record() is called, lines written for what differs. rowKey names the columns that
// tell rows apart when the selection holds several (the worker of each share line); their values
// prefix the fields. Table and column names are ours, never input.
class RowWatch {
public:
    RowWatch(QString kind, QString table, QVariantMap where, QStringList rowKey = {});
    // newWhere: the selection after the write when the key itself changed (a new code).
    // Returns the number of lines written.
    int record(const QString& key, const QString& label, const QVariantMap& newWhere = {});
    // The first row as it was read (empty when none).
    QVariantMap before() const;
    // The action of a change line when it is not a plain change (parameters, say).
    void setAction(const QString& action) { action_ = action; }

private:
    std::vector<QVariantMap> read(const QVariantMap& where) const;
    int compare(const QString& key, const QString& label, const std::vector<QVariantMap>& after);

    QString kind_;
    QString table_;
    QVariantMap where_;
    QStringList rowKey_;
    QString action_;
    mutable QStringList columns_;   // the table's columns in their order, as the first read found them
    std::vector<QVariantMap> before_;
};

} // namespace History
