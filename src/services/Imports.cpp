#include "services/Imports.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Pinyin.h"
#include "platform/Transaction.h"
#include "services/Departs.h"
#include "services/Goods.h"
#include "services/GoodsTypes.h"
#include "services/GxPickers.h"
#include "services/GxTypes.h"
#include "services/Rights.h"
#include "services/RowChecks.h"
#include "store/OperationLog.h"

#include <cmath>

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
         {"age", "年龄", 7, R::Int}, {"job", "职务", 8, R::Text}},
        "psno", "", "bmno", "bmname", "", "", "psname", "部门错误", "",
        kMenuPersonImport, "person", {"psno", "psname", "hlpcode", "bmno", "sex", "age", "job"}, "员工"};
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
         {"gxname", "工序名称", 4, R::LookedUp}, {"sl", "单位数量", 5, R::Float}, {"pxh", "排序号", 6, R::Int}},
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

// A numeric cell: empty is 0; anything else must be a number (whole for Int columns).
QVariant readNumber(const ImportColumn& column, const QString& cell, int sheetRow, const QString& workbookName)
{
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return column.reading == R::Int ? QVariant(0) : QVariant(0.0);
    bool ok = false;
    const double value = text.toDouble(&ok);
    const bool whole = ok && std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= 2147483647.0;
    if (column.reading == R::Int && !whole)
        throw AppError(QStringLiteral("%1：第%2行%3不是整数：'%4'").arg(workbookName).arg(sheetRow).arg(column.title, cell));
    if (!ok || !std::isfinite(value))
        throw AppError(QStringLiteral("%1：第%2行%3不是数字：'%4'").arg(workbookName).arg(sheetRow).arg(column.title, cell));
    return column.reading == R::Int ? QVariant(int(value)) : QVariant(value);
}

} // namespace

QString ImportCodeKey(const QString& code)
{
    // The database folds ASCII letters only; so do we.
    QString key = code.trimmed();
    for (QChar& c : key)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    return key;
}

const std::vector<ImportColumn>& ImportColumns(ImportKind kind) { return descOf(kind).columns; }

ImportList::ImportList(ImportKind kind) : kind_(kind)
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
        fill(primary_, GetDepartList(0), GetDepartList(-1), true);
        break;
    case ImportKind::Gx:
        fill(primary_, GetGxTypeList(0), GetGxTypeList(-1), true);
        break;
    case ImportKind::Goods:
        fill(primary_, GetGoodTypeList(0), GetGoodTypeList(-1), true);
        break;
    case ImportKind::GoodsGx: {
        ResultSet goods = SearchGoods(QString(), 0);
        ResultSet steps = SearchGx(QString());
        fill(primary_, goods, goods, false);
        fill(secondary_, steps, steps, false);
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
    QString key = ImportCodeKey(row[size_t(keyIndex)].toString());
    if (secondKeyIndex >= 0)
        key += QChar(0x1F) + ImportCodeKey(row[size_t(secondKeyIndex)].toString());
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
    // Codes are read without the blanks around them; worked out once, not for every cell.
    std::vector<char> trimmedColumn;
    for (const ImportColumn& c : desc.columns)
        trimmedColumn.push_back(c.field == desc.keyField || c.field == desc.secondKeyField || c.field == desc.primaryCode);

    // Built aside: a workbook that fails half way adds nothing.
    std::vector<std::vector<QVariant>> added;
    QSet<QString> addedKeys;
    added.reserve(size_t(qMax(0, sheet.rowCount() - 1)));
    addedKeys.reserve(qMax(0, sheet.rowCount() - 1));
    ImportReadOutcome outcome;
    int r = 2;
    for (; r <= sheet.rowCount(); ++r) {
        if (sheet.cell(r, keyColumn).trimmed().isEmpty()
            || (secondKeyColumn > 0 && sheet.cell(r, secondKeyColumn).trimmed().isEmpty()))
            break;
        std::vector<QVariant> row;
        row.reserve(desc.columns.size());
        for (size_t i = 0; i < desc.columns.size(); ++i) {
            const ImportColumn& c = desc.columns[i];
            const QString cell = sheet.cell(r, c.sheetColumn);
            switch (c.reading) {
            case R::Text:
            case R::Mnemonic:
                row.emplace_back(trimmedColumn[i] ? cell.trimmed() : cell);
                break;
            case R::Int:
            case R::Float:
                row.push_back(readNumber(c, cell, r, workbookName));
                break;
            case R::LookedUp:
                row.emplace_back(QString());
                break;
            }
        }
        const QString key = keyOf(row, keyIndex, secondKeyIndex);
        if (keys_.contains(key) || addedKeys.contains(key)) {
            ++outcome.duplicates;
            continue;
        }
        auto lookUp = [&row](const Reference& ref, int codeIndex, int nameIndexInRow) {
            const QString k = ImportCodeKey(row[size_t(codeIndex)].toString());
            if (const auto it = ref.codes.constFind(k); it != ref.codes.constEnd()) {
                row[size_t(codeIndex)] = *it;   // spelled as stored
                row[size_t(nameIndexInRow)] = ref.names.value(k);
            }
        };
        lookUp(primary_, primaryCode, primaryName);
        if (secondaryCode >= 0)
            lookUp(secondary_, secondaryCode, secondaryName);
        if (hlpIndex >= 0 && row[size_t(hlpIndex)].toString().trimmed().isEmpty())
            row[size_t(hlpIndex)] = MakeHlpCode(row[size_t(nameIndex)].toString());
        addedKeys.insert(key);
        added.push_back(std::move(row));
    }
    if (r <= sheet.rowCount()) {
        outcome.stopRow = r;
        for (int below = r + 1; below <= sheet.rowCount(); ++below)
            if (!sheet.rows[size_t(below - 1)].isBlank())
                ++outcome.rowsLeftUnread;
    }
    outcome.added = int(added.size());
    for (auto& row : added)
        rows_.push_back(std::move(row));
    if (keys_.isEmpty())
        keys_ = std::move(addedKeys);
    else
        keys_.unite(addedKeys);
    return outcome;
}

void ImportList::clear()
{
    rows_.clear();
    keys_.clear();
}

QString ImportList::firstProblem() const
{
    const ImportDesc& desc = descOf(kind_);
    const int nameIndex = desc.nameField.isEmpty() ? -1 : indexOf(desc, desc.nameField);
    const int primaryCode = indexOf(desc, desc.primaryCode);
    const int primaryName = indexOf(desc, desc.primaryName);
    const int secondaryName = desc.secondaryName.isEmpty() ? -1 : indexOf(desc, desc.secondaryName);
    for (size_t i = 0; i < rows_.size(); ++i) {
        const auto& row = rows_[i];
        const QString n = QString::number(i + 1);
        auto bad = [&](const QString& what) { return QStringLiteral("第") + n + QStringLiteral("行") + what; };
        if (nameIndex >= 0 && row[size_t(nameIndex)].toString().trimmed().isEmpty())
            return bad(QStringLiteral("无名称"));
        if (row[size_t(primaryName)].toString().isEmpty())
            return bad(desc.noPrimary);
        if (nameIndex >= 0 && primary_.parents.contains(ImportCodeKey(row[size_t(primaryCode)].toString())))
            return bad(QStringLiteral("类别非末级"));
        if (secondaryName >= 0 && row[size_t(secondaryName)].toString().isEmpty())
            return bad(desc.noSecondary);
    }
    return QString();
}

ImportSaveOutcome ImportList::save(const ImportProgress& progress) const
{
    const ImportDesc& desc = descOf(kind_);
    RequireRight(desc.menuId);
    if (const QString problem = firstProblem(); !problem.isEmpty())
        throw Refusal(problem);

    ImportSaveOutcome outcome;
    const int total = rowCount();
    auto report = [&](int done) {
        if (progress && (done % 200 == 0 || done == total))
            progress(done, total);
    };
    Transaction tx;
    if (kind_ == ImportKind::GoodsGx) {
        Query goodsExists(QStringLiteral("select 1 from goods where spno = :no limit 1"));
        Query stepExists(QStringLiteral("select 1 from jjgx where gxno = :no limit 1"));
        Query lineExists(QStringLiteral("select 1 from goods_gx where spno = :spno and gxno = :gxno limit 1"));
        Query insert(QStringLiteral("insert into goods_gx (gxno, spno, sl, pxh) values (:gxno, :spno, :sl, :pxh)"));
        for (int i = 0; i < total; ++i) {
            const auto& row = rows_[size_t(i)];
            const QString spno = row[0].toString();
            const QString gxno = row[2].toString();
            // The checks saw these in use; another workstation may have deleted one since.
            goodsExists.bind(QStringLiteral(":no"), spno);
            stepExists.bind(QStringLiteral(":no"), gxno);
            if (!AnyRow(goodsExists) || !AnyRow(stepExists))
                throw Refusal(QStringLiteral("第%1行%2").arg(i + 1).arg(AnyRow(goodsExists) ? desc.noSecondary : desc.noPrimary));
            lineExists.bind(QStringLiteral(":spno"), spno).bind(QStringLiteral(":gxno"), gxno);
            if (AnyRow(lineExists)) {
                ++outcome.existing;
            } else {
                const double sl = row[4].toDouble();
                insert.bind(QStringLiteral(":gxno"), gxno)
                    .bind(QStringLiteral(":spno"), spno)
                    .bind(QStringLiteral(":sl"), sl == 0 ? 1.0 : sl)
                    .bind(QStringLiteral(":pxh"), row[5].toInt())
                    .exec();
                ++outcome.written;
            }
            report(i + 1);
        }
        outcome.withoutPrice = outcome.written > 0;
    } else {
        Query exists(QStringLiteral("select 1 from %1 where %2 = :no limit 1").arg(desc.table, desc.keyField));
        QStringList placeholders;
        for (const QString& f : desc.writtenFields)
            placeholders << QLatin1Char(':') + f;
        Query insert(QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(desc.table, desc.writtenFields.join(QStringLiteral(", ")),
                              placeholders.join(QStringLiteral(", "))));
        std::vector<int> sources;
        for (const QString& f : desc.writtenFields)
            sources.push_back(indexOf(desc, f));
        const int key = indexOf(desc, desc.keyField);
        for (int i = 0; i < total; ++i) {
            const auto& row = rows_[size_t(i)];
            exists.bind(QStringLiteral(":no"), row[size_t(key)]);
            if (AnyRow(exists)) {
                ++outcome.existing;
            } else {
                for (size_t f = 0; f < sources.size(); ++f)
                    insert.bind(placeholders[qsizetype(f)], row[size_t(sources[f])]);
                insert.exec();
                ++outcome.written;
            }
            report(i + 1);
        }
    }
    if (outcome.written > 0)
        WriteLog(QStringLiteral("导入%1 %2 条").arg(desc.logTitle).arg(outcome.written));
    tx.commit();
    return outcome;
}
