#include "services/Imports.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Pinyin.h"
#include "platform/Transaction.h"
#include "services/CatalogueRules.h"
#include "services/Departs.h"
#include "services/Goods.h"
#include "services/GoodsTypes.h"
#include "services/GxPickers.h"
#include "services/GxTypes.h"
#include "services/Rights.h"
#include "services/RowChecks.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/OperationLog.h"

#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

using R = ImportColumn::Reading;

// What sets one kind of import apart: its columns, where its key and names are, and its table.
struct ImportDesc {
    std::vector<ImportColumn> columns;
    QString keyField;              // the code; routes: product code
    QString secondKeyField;        // routes: step code
    QString primaryCode, primaryName;       // code looked up in the first reference list
    QString secondaryCode, secondaryName;   // routes: the step
    QString nameField;             // the row's own name (catalogues)
    QString noPrimary, noSecondary;         // "部门错误", "类别错误", "商品错误", "工序错误"
    int menuId = 0;
    QString table;                 // catalogues: person, jjgx, goods
    QStringList writtenFields;     // catalogues: the columns an import writes
    QString logTitle;
};

const ImportDesc& descOf(ImportKind kind)
{
    static const ImportDesc persons{
        {{"psno", "员工编码", 1, R::Text}, {"psname", "员工姓名", 2, R::Text}, {"hlpcode", "拼音简码", 3, R::Mnemonic},
         {"bmno", "部门编码", 4, R::Text}, {"bmname", "部门名称", 5, R::LookedUp}, {"sex", "性别", 6, R::Text},
         {"age", "年龄", 7, R::Int}, {"job", "职务", 8, R::Text}, {"sfz", "身份证号", 9, R::Text},
         {"bankname", "开户银行", 10, R::Text}, {"bankacct", "银行账号", 11, R::Text}},
        "psno", "", "bmno", "bmname", "", "", "psname", "部门错误", "",
        kMenuPersonImport, "person", {"psno", "psname", "hlpcode", "bmno", "sex", "age", "job", "sfz", "bankname", "bankacct"}, "员工"};
    static const ImportDesc gx{
        {{"gxno", "工序编码", 1, R::Text}, {"gxname", "工序名称", 2, R::Text}, {"hlpcode", "拼音简码", 3, R::Mnemonic},
         {"typeno", "类别编码", 4, R::Text}, {"typename", "类别名称", 5, R::LookedUp}, {"unit", "计量单位", 6, R::Text},
         {"price", "工序单价", 7, R::Float}, {"mm", "备注", 8, R::Text}},
        "gxno", "", "typeno", "typename", "", "", "gxname", "类别错误", "",
        kMenuGxImport, "jjgx", {"gxno", "gxname", "unit", "hlpcode", "typeno", "price", "mm"}, "工序"};
    static const ImportDesc goods{
        {{"spno", "产品编码", 1, R::Text}, {"spname", "产品名称", 2, R::Text}, {"hlpcode", "拼音简码", 3, R::Mnemonic},
         {"spmodal", "产品型号", 4, R::Text}, {"typeno", "类别编码", 5, R::Text}, {"typename", "类别名称", 6, R::LookedUp},
         {"mm", "备注", 7, R::Text}},
        "spno", "", "typeno", "typename", "", "", "spname", "类别错误", "",
        kMenuGoodsImport, "goods", {"spno", "spname", "spmodal", "hlpcode", "typeno", "mm"}, "产品"};
    static const ImportDesc routes{
        {{"spno", "产品编码", 1, R::Text}, {"spname", "产品名称", 2, R::LookedUp}, {"gxno", "工序编码", 3, R::Text},
         {"gxname", "工序名称", 4, R::LookedUp}, {"sl", "单位数量", 5, R::Float}, {"pxh", "排序号", 6, R::SortNumber}},
        "spno", "gxno", "spno", "spname", "gxno", "gxname", "", "商品错误", "工序错误",
        kMenuGoodsGxImport, "goods_gx", {}, "产品工序"};
    switch (kind) {
    case ImportKind::Persons:
        return persons;
    case ImportKind::Gx:
        return gx;
    case ImportKind::Goods:
        return goods;
    case ImportKind::GoodsGx:
        break;
    }
    return routes;
}

int indexOf(const ImportDesc& desc, const QString& field)
{
    for (size_t i = 0; i < desc.columns.size(); ++i)
        if (desc.columns[i].field == field)
            return int(i);
    return -1;
}

// QChar::isSpace, answered at once for the characters of names and codes: no blank lies above
// U+3000 (the ideographic space), so Chinese characters need no look-up in Qt's tables.
bool isBlank(QChar c) { return c.unicode() <= 0x3000 && c.isSpace(); }

// Blanks around a cell's text go, as trimmed() drops them; most cells have none and stay shared.
QString withoutBlanks(QString text)
{
    // at(), not front()/back(): those would detach the shared text to hand out a reference.
    if (text.isEmpty() || (!isBlank(text.at(0)) && !isBlank(text.at(text.size() - 1))))
        return text;
    return std::move(text).trimmed();
}

// Most numeric cells are a few digits (an age, a quantity): read here, as toDouble reads them, at
// a fraction of its cost; anything else goes to toDouble.
double plainWholeNumber(const QString& text, bool& ok)
{
    if (text.size() <= 9) {
        qint64 whole = 0;
        const qsizetype first = text.startsWith(QLatin1Char('-')) ? 1 : 0;
        qsizetype i = first;
        for (; i < text.size() && text.at(i).unicode() >= u'0' && text.at(i).unicode() <= u'9'; ++i)
            whole = whole * 10 + (text.at(i).unicode() - u'0');
        if (i == text.size() && i > first) {
            ok = true;
            return first ? -double(whole) : double(whole);
        }
    }
    return text.toDouble(&ok);
}

// A numeric cell: empty is 0; anything else must be a number (whole for Int columns; a sort number
// is rounded to a whole one). where() names the cell's row: "b.xls：第3行（工作表第5行）".
template <class Where>
QVariant readNumber(const ImportColumn& column, const QString& cell, const Where& where)
{
    const QString text = withoutBlanks(cell);
    if (text.isEmpty())
        return column.reading == R::Float ? QVariant(0.0) : QVariant(0);
    bool ok = false;
    const double value = plainWholeNumber(text, ok);
    const bool whole = ok && std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= 2147483647.0;
    if (column.reading == R::Int && !whole)
        throw AppError(where() + QStringLiteral("%1不是整数：'%2'").arg(column.title, cell));
    if (!ok || !std::isfinite(value) || (column.reading == R::SortNumber && std::fabs(value) > 2147483647.0))
        throw AppError(where() + QStringLiteral("%1不是数字：'%2'").arg(column.title, cell));
    if (column.reading == R::SortNumber)
        return RouteSortNumber(value);
    return column.reading == R::Int ? QVariant(int(value)) : QVariant(value);
}

// The list keeps each text as a QString value and each number as an int or a double: read here
// as qvariant_cast reads a value of its own type, without a call into QtCore, which costs more than
// the rules that read them. A variant of another type takes the general conversion.
template <class T>
bool holds(const QVariant& value)
{
    return value.data_ptr().typeInterface() == QMetaType::fromType<T>().iface();
}

QString textOf(const QVariant& value)
{
    return holds<QString>(value) ? value.data_ptr().get<QString>() : value.toString();
}

double numberOf(const QVariant& value)
{
    if (holds<int>(value))
        return value.data_ptr().get<int>();
    if (holds<double>(value))
        return value.data_ptr().get<double>();
    return value.toDouble();
}

// One field of a record and the import column (by field name) it is read from.
template <class Rec>
struct FieldLink {
    const char* field = nullptr;
    QString Rec::*text = nullptr;
    int Rec::*whole = nullptr;
    double Rec::*number = nullptr;
};

template <class Rec>
using RecordLinks = std::vector<FieldLink<Rec>>;

const RecordLinks<TPerson> kPersonLinks{
    {.field = "psno", .text = &TPerson::psno},       {.field = "psname", .text = &TPerson::psname},
    {.field = "hlpcode", .text = &TPerson::hlpcode}, {.field = "bmno", .text = &TPerson::bmno},
    {.field = "sex", .text = &TPerson::sex},         {.field = "age", .whole = &TPerson::age},
    {.field = "job", .text = &TPerson::job},         {.field = "sfz", .text = &TPerson::sfz},
    {.field = "bankname", .text = &TPerson::bankname}, {.field = "bankacct", .text = &TPerson::bankacct},
};

const RecordLinks<TGx> kGxLinks{
    {.field = "gxno", .text = &TGx::gxno},       {.field = "gxname", .text = &TGx::gxname},
    {.field = "hlpcode", .text = &TGx::hlpcode}, {.field = "typeno", .text = &TGx::typeno},
    {.field = "unit", .text = &TGx::xunit},      {.field = "price", .number = &TGx::price},
    {.field = "mm", .text = &TGx::mm},
};

const RecordLinks<TGood> kGoodsLinks{
    {.field = "spno", .text = &TGood::spno},       {.field = "spname", .text = &TGood::spname},
    {.field = "hlpcode", .text = &TGood::hlpcode}, {.field = "spmodal", .text = &TGood::spmodal},
    {.field = "typeno", .text = &TGood::typeno},   {.field = "mm", .text = &TGood::mm},
};

// The record a list row stands for, field by field through its links; the links' columns are
// looked up once, not for every row.
template <class Rec>
Rec recordOf(const ImportDesc& d, const RecordLinks<Rec>& links, const std::vector<QVariant>& row)
{
    static const std::vector<int> columns = [&] {
        std::vector<int> found;
        for (const FieldLink<Rec>& link : links)
            found.push_back(indexOf(d, QString::fromLatin1(link.field)));
        return found;
    }();
    Rec rec;
    for (size_t i = 0; i < links.size(); ++i) {
        if (columns[i] < 0)
            continue;
        const QVariant& value = row[size_t(columns[i])];
        if (links[i].text)
            rec.*links[i].text = textOf(value);
        else if (links[i].whole)
            rec.*links[i].whole = int(numberOf(value));
        else
            rec.*links[i].number = numberOf(value);
    }
    return rec;
}

double numberAt(const ImportDesc& desc, const std::vector<QVariant>& row, const char* field)
{
    const int i = indexOf(desc, QString::fromLatin1(field));
    return i >= 0 ? numberOf(row[size_t(i)]) : 0.0;
}

// ASCII letters to lower case, as the database compares codes; nothing else changes.
QString foldAsciiCase(QString text)
{
    const auto upper = [](QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; };
    if (std::none_of(text.cbegin(), text.cend(), upper))
        return text;   // shared, not copied: most codes are digits and lower case already
    for (QChar& c : text)
        if (upper(c))
            c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    return text;
}

// The codes (or code pairs) a statement lists, in the form the database compares them in.
QSet<QString> storedKeys(const QString& sql)
{
    Query q(sql);
    q.exec();
    const bool pairs = q.raw().record().count() > 1;
    QSet<QString> keys;
    while (q.next())
        keys.insert(pairs ? foldAsciiCase(q.value(0).toString()) + QChar(0x1F) + foldAsciiCase(q.value(1).toString())
                          : foldAsciiCase(q.value(0).toString()));
    return keys;
}

// The rules of the row's record, as its entry dialog asks them; values only (reading) or all (saving).
EntryProblem recordProblem(ImportKind kind, const ImportDesc& d, const std::vector<QVariant>& row, bool valuesOnly)
{
    switch (kind) {
    case ImportKind::Persons: {
        const TPerson person = recordOf(d, kPersonLinks, row);
        return valuesOnly ? PersonValueProblem(person) : PersonProblem(person);
    }
    case ImportKind::Gx: {
        const TGx gx = recordOf(d, kGxLinks, row);
        return valuesOnly ? GxValueProblem(gx) : GxProblem(gx);
    }
    case ImportKind::Goods:
        return valuesOnly ? EntryProblem{} : GoodsProblem(recordOf(d, kGoodsLinks, row));
    case ImportKind::GoodsGx:
        break;
    }
    return ImportedRouteLineProblem(numberAt(d, row, "sl"));
}

// The insert of one import: values bound by name (Qt spells out a name for every value bound by
// position, which cost more than the insert itself), and empty texts written as '' in the
// statement rather than bound. Imported sheets leave the same columns empty row after row, so a
// few statements, each prepared once, serve the whole import.
class RowInsert {
public:
    RowInsert(const QString& table, const QStringList& fields) : table_(table), fields_(fields)
    {
        for (const QString& f : fields)
            placeholders_ << QLatin1Char(':') + f;
    }

    // One value per field, pointing into the list row (or at a value made for the row).
    void exec(const std::vector<const QVariant*>& values)
    {
        quint32 emptyTexts = 0;
        for (size_t v = 0; v < values.size() && v < 32; ++v)
            if (holds<QString>(*values[v]) && textOf(*values[v]).isEmpty())
                emptyTexts |= 1u << v;
        // A sheet whose empty cells wander from row to row binds them after a few shapes.
        quint32 shape = emptyTexts;
        if (!statements_.contains(shape) && statements_.size() >= kMaxShapes)
            shape = 0;
        std::unique_ptr<Query>& insert = statements_[shape];
        if (!insert) {
            QStringList shown;
            for (qsizetype v = 0; v < fields_.size(); ++v)
                shown << (shape & (1u << v) ? QStringLiteral("''") : placeholders_[v]);
            insert = std::make_unique<Query>(QStringLiteral("insert into %1 (%2) values (%3)")
                                                 .arg(table_, fields_.join(QStringLiteral(", ")),
                                                      shown.join(QStringLiteral(", "))));
        }
        // Filled text and numbers go to the driver as they are; an empty text bound (past the
        // shapes) is '' as the statement would write it, never NULL.
        for (size_t v = 0; v < values.size(); ++v) {
            const quint32 bit = v < 32 ? 1u << v : 0;
            if (shape & bit)
                continue;
            if (emptyTexts & bit)
                insert->raw().bindValue(placeholders_[qsizetype(v)], QStringLiteral(""));
            else if (bit)
                insert->raw().bindValue(placeholders_[qsizetype(v)], *values[v]);
            else
                insert->bind(placeholders_[qsizetype(v)], *values[v]);
        }
        insert->exec();
    }

private:
    static constexpr size_t kMaxShapes = 16;
    QString table_;
    QStringList fields_;
    QStringList placeholders_;
    std::map<quint32, std::unique_ptr<Query>> statements_;
};

// The lines of one new record: each filled field but the mnemonic code, which follows the name.
void addHistoryLines(History::Writer& history, const QString& kind, const std::vector<QVariant>& row, int key,
                     int secondKey, int nameAt, const QStringList& fields, const QStringList& fieldTitles,
                     const std::vector<const QVariant*>& values)
{
    const QString code = textOf(row[size_t(key)]);
    const QString label = secondKey >= 0 ? code + QStringLiteral(" 工序 ") + textOf(row[size_t(secondKey)])
                          : nameAt >= 0  ? code + QLatin1Char(' ') + textOf(row[size_t(nameAt)])
                                         : code;
    for (size_t v = 0; v < values.size(); ++v) {
        if (fields[qsizetype(v)] == QLatin1String("hlpcode"))
            continue;
        if (const QString text = History::ShownValueText(fields[qsizetype(v)], *values[v]); !text.isEmpty())
            history.add({kind, code, label, History::kImport, fieldTitles[qsizetype(v)], {}, text});
    }
}

} // namespace

QString ImportCodeKey(const QString& code)
{
    // The database folds ASCII letters only; so do we.
    return foldAsciiCase(withoutBlanks(code));
}

const std::vector<ImportColumn>& ImportColumns(ImportKind kind) { return descOf(kind).columns; }

QString ImportReadNotice(const ImportReadOutcome& outcome)
{
    if (outcome.rowsLeftUnread == 0 && outcome.duplicates == 0)
        return QString();
    QString text = QStringLiteral("已读入 %1 行。").arg(outcome.added);
    if (outcome.rowsLeftUnread > 0)
        text += QStringLiteral("第%1行编码为空，读取到此为止，其下还有 %2 行未读入。")
                    .arg(outcome.stopRow)
                    .arg(outcome.rowsLeftUnread);
    if (outcome.duplicates > 0) {
        // A long list of repeats is named in part; the count says how many there are.
        constexpr qsizetype kNamed = 20;
        text += QStringLiteral("另有 %1 行编码重复，未读入：").arg(outcome.duplicates)
            + outcome.duplicateRows.mid(0, kNamed).join(QStringLiteral("、"))
            + (outcome.duplicateRows.size() > kNamed ? QStringLiteral("等") : QString());
    }
    return text;
}

ImportList::ImportList(ImportKind kind) : kind_(kind) { loadReferences(kind, primary_, secondary_); }

void ImportList::loadReferences(ImportKind kind, Reference& primary, Reference& secondary)
{
    auto fill = [](Reference& ref, const ResultSet& inUse, const ResultSet& all, bool withParents) {
        for (const QVariantList& row : inUse.rows) {
            const QString code = row.value(0).toString();
            ref.names.insert(ImportCodeKey(code), row.value(1).toString());
            ref.codes.insert(ImportCodeKey(code), code);
        }
        if (!withParents)
            return;
        // Every category counts, stopped ones too: a category with sub-categories is never a leaf.
        const int pno = all.columnIndex(QStringLiteral("pno"));
        for (const QVariantList& row : all.rows)
            if (const QString parent = row.value(pno).toString().trimmed(); !parent.isEmpty())
                ref.parents.insert(ImportCodeKey(parent));
    };
    switch (kind) {
    case ImportKind::Persons:
        fill(primary, GetDepartList(0), GetDepartList(-1), true);
        break;
    case ImportKind::Gx:
        fill(primary, GetGxTypeList(0), GetGxTypeList(-1), true);
        break;
    case ImportKind::Goods:
        fill(primary, GetGoodTypeList(0), GetGoodTypeList(-1), true);
        break;
    case ImportKind::GoodsGx: {
        ResultSet goods = SearchGoods(QString(), 0);
        ResultSet steps = SearchGx(QString());
        fill(primary, goods, goods, false);
        fill(secondary, steps, steps, false);
        break;
    }
    }
}

ResultSet ImportList::rows() const
{
    const ImportDesc& desc = descOf(kind_);
    ResultSet rs;
    for (const ImportColumn& c : desc.columns) {
        rs.columns << c.field;
        rs.types << (c.reading == R::Int ? QMetaType::fromType<int>()
                     : c.reading == R::Float ? QMetaType::fromType<double>()
                                            : QMetaType::fromType<QString>());
    }
    rs.rows.reserve(rows_.size());
    for (const auto& row : rows_)
        rs.rows.push_back(QVariantList(row.begin(), row.end()));
    return rs;
}

QString ImportList::keyOf(const std::vector<QVariant>& row, int keyIndex, int secondKeyIndex)
{
    QString key = ImportCodeKey(textOf(row[size_t(keyIndex)]));
    if (secondKeyIndex >= 0)
        key += QChar(0x1F) + ImportCodeKey(textOf(row[size_t(secondKeyIndex)]));
    return key;
}

ImportReadOutcome ImportList::appendSheet(const WorkbookSheet& sheet, const QString& workbookName)
{
    const ImportDesc& desc = descOf(kind_);
    const int keyColumn = desc.columns[size_t(indexOf(desc, desc.keyField))].sheetColumn;
    const int secondKeyColumn =
        desc.secondKeyField.isEmpty() ? 0 : desc.columns[size_t(indexOf(desc, desc.secondKeyField))].sheetColumn;
    const int primaryCode = indexOf(desc, desc.primaryCode);
    const int primaryName = indexOf(desc, desc.primaryName);
    const int secondaryCode = desc.secondaryCode.isEmpty() ? -1 : indexOf(desc, desc.secondaryCode);
    const int secondaryName = desc.secondaryName.isEmpty() ? -1 : indexOf(desc, desc.secondaryName);
    const int nameIndex = desc.nameField.isEmpty() ? -1 : indexOf(desc, desc.nameField);
    const int hlpIndex = nameIndex >= 0 ? indexOf(desc, QStringLiteral("hlpcode")) : -1;
    const int keyIndex = indexOf(desc, desc.keyField);
    const int secondKeyIndex = desc.secondKeyField.isEmpty() ? -1 : indexOf(desc, desc.secondKeyField);

    // Built aside: a workbook that fails half way adds nothing.
    std::vector<std::vector<QVariant>> added;
    std::vector<int> addedSheetRows;
    std::vector<QString> addedRowKeys;
    QSet<QString> addedKeys;
    added.reserve(size_t(qMax(0, sheet.rowCount() - 1)));
    addedKeys.reserve(qMax(0, sheet.rowCount() - 1));
    ImportReadOutcome outcome;
    int r = 2;
    for (; r <= sheet.rowCount(); ++r) {
        if (withoutBlanks(sheet.cell(r, keyColumn)).isEmpty()
            || (secondKeyColumn > 0 && withoutBlanks(sheet.cell(r, secondKeyColumn)).isEmpty()))
            break;
        // The list row this sheet row takes if it is read; only a refusal needs it spelled out.
        const auto where = [&] {
            return workbookName + QStringLiteral("：第%1行（工作表第%2行）").arg(rows_.size() + added.size() + 1).arg(r);
        };
        // The row's cells are met in column order, as the columns mostly ask for them.
        const std::vector<std::pair<int, QString>>& cells = sheet.rows[size_t(r - 1)].cells();
        size_t next = 0;
        const auto cellAt = [&](int column) {
            if (next > 0 && cells[next - 1].first >= column)
                next = 0;
            while (next < cells.size() && cells[next].first < column)
                ++next;
            return next < cells.size() && cells[next].first == column ? cells[next++].second : QString();
        };
        std::vector<QVariant> row;
        row.reserve(desc.columns.size());
        for (const ImportColumn& c : desc.columns) {
            switch (c.reading) {
            case R::Text:
            case R::Mnemonic:
                row.emplace_back(withoutBlanks(cellAt(c.sheetColumn)));
                break;
            case R::Int:
            case R::Float:
            case R::SortNumber:
                row.push_back(readNumber(c, cellAt(c.sheetColumn), where));
                break;
            case R::LookedUp:
                row.emplace_back(QString());
                break;
            }
        }
        const QString key = keyOf(row, keyIndex, secondKeyIndex);
        // Taken now: a row refused further down refuses the whole workbook, keys and all.
        const qsizetype keysBefore = addedKeys.size();
        addedKeys.insert(key);
        if (addedKeys.size() == keysBefore || keys_.contains(key)) {
            ++outcome.duplicates;
            QString code = row[size_t(keyIndex)].toString();
            if (secondKeyIndex >= 0)
                code += QLatin1Char('/') + row[size_t(secondKeyIndex)].toString();
            outcome.duplicateRows << code + QStringLiteral("（工作表第%1行）").arg(r);
            continue;
        }
        if (const EntryProblem problem = recordProblem(kind_, desc, row, true))
            throw Refusal(where() + problem.text);
        auto lookUp = [&row](const Reference& ref, int codeIndex, int nameIndexInRow) {
            const QString k = ImportCodeKey(textOf(row[size_t(codeIndex)]));
            if (const auto it = ref.codes.constFind(k); it != ref.codes.constEnd()) {
                row[size_t(codeIndex)] = *it;   // spelled as stored
                row[size_t(nameIndexInRow)] = ref.names.value(k);
            }
        };
        lookUp(primary_, primaryCode, primaryName);
        if (secondaryCode >= 0)
            lookUp(secondary_, secondaryCode, secondaryName);
        if (hlpIndex >= 0 && textOf(row[size_t(hlpIndex)]).isEmpty())
            row[size_t(hlpIndex)] = MakeHlpCode(textOf(row[size_t(nameIndex)]));
        added.push_back(std::move(row));
        addedSheetRows.push_back(r);
        addedRowKeys.push_back(key);
    }
    if (r <= sheet.rowCount()) {
        outcome.stopRow = r;
        for (int below = r + 1; below <= sheet.rowCount(); ++below)
            if (!sheet.rows[size_t(below - 1)].isBlank())
                ++outcome.rowsLeftUnread;
    }
    outcome.added = int(added.size());
    if (!added.empty()) {
        if (!bookNames_.contains(workbookName))
            bookNames_ << workbookName;
        const int book = int(bookNames_.indexOf(workbookName));
        rows_.reserve(rows_.size() + added.size());
        for (auto& row : added)
            rows_.push_back(std::move(row));
        sheetRows_.insert(sheetRows_.end(), addedSheetRows.begin(), addedSheetRows.end());
        rowKeys_.insert(rowKeys_.end(), addedRowKeys.begin(), addedRowKeys.end());
        books_.insert(books_.end(), added.size(), book);
    }
    if (keys_.isEmpty())
        keys_ = std::move(addedKeys);
    else
        keys_.unite(addedKeys);
    return outcome;
}

void ImportList::clear()
{
    rows_.clear();
    sheetRows_.clear();
    rowKeys_.clear();
    books_.clear();
    bookNames_.clear();
    keys_.clear();
}

QString ImportList::rowLabel(size_t i) const
{
    // One workbook: its sheet row is enough; several: the sheet row says which workbook.
    const QString book = bookNames_.size() > 1 ? bookNames_.value(books_[i]) + QLatin1Char(' ') : QString();
    return QStringLiteral("第%1行（%2工作表第%3行）").arg(i + 1).arg(book).arg(sheetRows_[i]);
}

QString ImportList::firstProblem() const { return problemAt(primary_, secondary_); }

QString ImportList::problemAt(const Reference& primary, const Reference& secondary) const
{
    const ImportDesc& desc = descOf(kind_);
    const int nameIndex = desc.nameField.isEmpty() ? -1 : indexOf(desc, desc.nameField);
    const int primaryCode = indexOf(desc, desc.primaryCode);
    const int secondaryCode = desc.secondaryCode.isEmpty() ? -1 : indexOf(desc, desc.secondaryCode);
    for (size_t i = 0; i < rows_.size(); ++i) {
        const auto& row = rows_[i];
        auto bad = [&](const QString& what) { return rowLabel(i) + what; };
        if (nameIndex >= 0 && withoutBlanks(textOf(row[size_t(nameIndex)])).isEmpty())
            return bad(QStringLiteral("无名称"));
        const QString primaryKey = ImportCodeKey(textOf(row[size_t(primaryCode)]));
        if (!primary.codes.contains(primaryKey))
            return bad(desc.noPrimary);
        if (nameIndex >= 0 && primary.parents.contains(primaryKey))
            return bad(QStringLiteral("类别非末级"));
        if (secondaryCode >= 0 && !secondary.codes.contains(ImportCodeKey(textOf(row[size_t(secondaryCode)]))))
            return bad(desc.noSecondary);
        if (const EntryProblem problem = recordProblem(kind_, desc, row, false))
            return bad(problem.text);
    }
    return QString();
}

ImportSaveOutcome ImportList::save(const ImportProgress& progress) const
{
    const ImportDesc& desc = descOf(kind_);
    RequireRight(desc.menuId);

    ImportSaveOutcome outcome;
    const int total = rowCount();
    auto report = [&](int done) {
        if (progress && (done % 200 == 0 || done == total))
            progress(done, total);
    };
    Transaction tx;
    // What is in use now, not when the list was read: another workstation may have changed it since.
    Reference primary;
    Reference secondary;
    loadReferences(kind_, primary, secondary);
    if (const QString problem = problemAt(primary, secondary); !problem.isEmpty())
        throw Refusal(problem);
    // The codes already stored, read once here rather than asked for row by row.
    const bool routes = kind_ == ImportKind::GoodsGx;
    const int key = indexOf(desc, desc.keyField);
    const int secondKey = routes ? indexOf(desc, desc.secondKeyField) : -1;
    const QSet<QString> stored = routes ? storedKeys(QStringLiteral("select spno, gxno from goods_gx"))
                                  : storedKeys(QStringLiteral("select %1 from %2").arg(desc.keyField, desc.table));
    const QStringList fields = routes ? QStringList{QStringLiteral("gxno"), QStringLiteral("spno"), QStringLiteral("sl"),
                                                    QStringLiteral("pxh")}
                                      : desc.writtenFields;
    std::vector<int> sources;
    for (const QString& f : fields)
        sources.push_back(indexOf(desc, f));
    RowInsert insert(desc.table, fields);
    std::vector<const QVariant*> values(sources.size());
    QVariant routeQuantity;
    QVariant routeSortNumber;
    const QString historyKind = routes ? History::Kind::Goods : desc.table;
    const int nameAt = desc.nameField.isEmpty() ? -1 : indexOf(desc, desc.nameField);
    const bool recording = History::Recording();
    QStringList fieldTitles;
    for (const QString& f : fields)
        fieldTitles << History::FieldTitle(f);
    History::Writer history;
    for (int i = 0; i < total; ++i) {
        const auto& row = rows_[size_t(i)];
        if (stored.contains(rowKeys_[size_t(i)])) {
            ++outcome.existing;
        } else {
            for (size_t v = 0; v < sources.size(); ++v)
                values[v] = &row[size_t(sources[v])];
            if (routes) {
                // A route line without a quantity makes one piece.
                routeQuantity = values[2]->toDouble() == 0 ? QVariant(1.0) : *values[2];
                routeSortNumber = values[3]->toInt();
                values[2] = &routeQuantity;
                values[3] = &routeSortNumber;
            }
            insert.exec(values);
            if (recording)
                addHistoryLines(history, historyKind, row, key, secondKey, nameAt, fields, fieldTitles, values);
            // The list holds each code once (reading skips repeats), so `stored` needs no update.
            ++outcome.written;
        }
        report(i + 1);
    }
    outcome.withoutPrice = routes && outcome.written > 0;
    if (outcome.written > 0) {
        history.add({historyKind, {}, QStringLiteral("导入%1 %2 条").arg(desc.logTitle).arg(outcome.written), History::kImport, {}, {}, {}});
        history.finish();
        WriteLog(QStringLiteral("导入%1 %2 条").arg(desc.logTitle).arg(outcome.written));
    }
    tx.commit();
    AnnounceChange(kind_ == ImportKind::Persons ? RecordKind::Persons
                   : kind_ == ImportKind::Gx    ? RecordKind::Gx
                   : kind_ == ImportKind::Goods ? RecordKind::Goods
                                                : RecordKind::GoodsGx);
    return outcome;
}
