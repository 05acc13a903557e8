#include "platform/SpreadsheetTable.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr qsizetype kMaxSheetNameLength = 31;
constexpr qlonglong kLargestExactInteger = qlonglong(1) << 53;

// Cuts to at most maxLength UTF-16 units without separating a surrogate pair.
QString CutText(const QString& text, qsizetype maxLength)
{
    if (text.size() <= maxLength)
        return text;
    qsizetype length = maxLength;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

SpreadsheetCell TextCell(const QString& text)
{
    SpreadsheetCell cell;
    if (!text.isEmpty()) {
        cell.kind = SpreadsheetCell::Kind::Text;
        cell.text = CutText(text, kMaxCellTextLength);
    }
    return cell;
}

SpreadsheetCell NumberCell(double number)
{
    SpreadsheetCell cell;
    if (std::isfinite(number)) {
        cell.kind = SpreadsheetCell::Kind::Number;
        cell.number = number;
    }
    return cell;
}

// Integers a double cannot hold exactly keep their digits as text.
SpreadsheetCell IntegerCell(qlonglong value)
{
    if (value >= -kLargestExactInteger && value <= kLargestExactInteger)
        return NumberCell(double(value));
    return TextCell(QString::number(value));
}

SpreadsheetCell IntegerCell(qulonglong value)
{
    if (value <= qulonglong(kLargestExactInteger))
        return NumberCell(double(value));
    return TextCell(QString::number(value));
}

// A float widened to double shows digits the user never typed (0.1f is 0.100000001490116...);
// go through its shortest decimal form instead.
double FloatAsTyped(float value)
{
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    double widened = value;
    std::from_chars(digits, written.ptr, widened);
    return widened;
}

QString ValidSheetName(const QString& wanted)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    QString name = wanted.trimmed();
    for (QChar& ch : name) {
        if (forbidden.contains(ch) || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    }
    name = CutText(name, kMaxSheetNameLength);
    // Excel rejects a name that begins or ends with an apostrophe.
    if (name.startsWith(QLatin1Char('\'')))
        name[0] = QLatin1Char('_');
    if (name.endsWith(QLatin1Char('\'')))
        name[name.size() - 1] = QLatin1Char('_');
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

}  // namespace

SpreadsheetCell ToSpreadsheetCell(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool: {
        SpreadsheetCell cell;
        cell.kind = SpreadsheetCell::Kind::Boolean;
        cell.number = value.toBool() ? 1 : 0;
        return cell;
    }
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return NumberCell(value.toDouble());
    case QMetaType::Long:
    case QMetaType::LongLong:
        return IntegerCell(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return IntegerCell(value.toULongLong());
    case QMetaType::Double:
        return NumberCell(value.toDouble());
    case QMetaType::Float:
        return NumberCell(FloatAsTyped(value.toFloat()));
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return date.isValid() ? TextCell(date.toString(QStringLiteral("yyyy-MM-dd"))) : SpreadsheetCell{};
    }
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        return moment.isValid() ? TextCell(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                : SpreadsheetCell{};
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        return time.isValid() ? TextCell(time.toString(QStringLiteral("HH:mm:ss"))) : SpreadsheetCell{};
    }
    default:
        return TextCell(value.toString());
    }
}

size_t RowCount(const SpreadsheetTable& table) { return table.streamedRow ? table.streamedRows : table.rows.size(); }

QVariantList RowAt(const SpreadsheetTable& table, size_t row)
{
    return table.streamedRow ? table.streamedRow(row) : table.rows[row];
}

qsizetype ColumnCount(const SpreadsheetTable& table)
{
    qsizetype columns = std::max(table.titles.size(), table.streamedRow ? table.streamedColumns : 0);
    for (const QVariantList& row : table.rows)
        columns = std::max(columns, row.size());
    return columns;
}

std::vector<SheetSlice> SliceIntoSheets(const SpreadsheetTable& table, size_t maxDataRowsPerSheet)
{
    const QString baseName = ValidSheetName(table.sheetName);
    std::vector<SheetSlice> slices;
    size_t first = 0;
    do {
        SheetSlice slice;
        slice.firstRow = first;
        slice.endRow = std::min(RowCount(table), first + maxDataRowsPerSheet);
        if (slices.empty()) {
            slice.name = baseName;
        } else {
            const QString suffix = QStringLiteral(" (%1)").arg(slices.size() + 1);
            slice.name = CutText(baseName, kMaxSheetNameLength - suffix.size()) + suffix;
        }
        slices.push_back(slice);
        first = slice.endRow;
    } while (first < RowCount(table));
    return slices;
}
