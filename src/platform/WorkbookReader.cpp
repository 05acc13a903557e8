#include "platform/WorkbookReader.h"

#include "platform/AppError.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>

WorkbookRow::WorkbookRow(std::initializer_list<QString> cells)
{
    int column = 0;
    for (const QString& text : cells)
        set(++column, text);
}

WorkbookRow::WorkbookRow(const QStringList& cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i)
        set(int(i) + 1, cells.at(i));
}

QString WorkbookRow::cell(int column) const
{
    const auto at = std::lower_bound(cells_.begin(), cells_.end(), column,
                                     [](const auto& cell, int c) { return cell.first < c; });
    return at != cells_.end() && at->first == column ? at->second : QString();
}

void WorkbookRow::set(int column, const QString& text)
{
    if (column < 1)
        return;
    if (cells_.empty() || cells_.back().first < column) {
        if (!text.isEmpty())
            cells_.emplace_back(column, text);
        return;
    }
    const auto at = std::lower_bound(cells_.begin(), cells_.end(), column,
                                     [](const auto& cell, int c) { return cell.first < c; });
    if (at != cells_.end() && at->first == column) {
        if (text.isEmpty())
            cells_.erase(at);
        else
            at->second = text;
    } else if (!text.isEmpty()) {
        cells_.insert(at, {column, text});
    }
}

bool WorkbookRow::isBlank() const
{
    return std::none_of(cells_.begin(), cells_.end(), [](const auto& cell) { return WorkbookCellHoldsValue(cell.second); });
}

QStringList WorkbookRow::toList() const
{
    QStringList list(lastColumn());
    for (const auto& [column, text] : cells_)
        list[column - 1] = text;
    return list;
}

QString WorkbookSheet::cell(int row, int column) const
{
    if (row < 1 || row > rowCount())
        return QString();
    return rows[size_t(row - 1)].cell(column);
}

QString WorkbookColumnName(int column)
{
    QString name;
    for (; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

void ThrowBeyondColumnsRead(const QString& workbookName, int row, int column, int columnsRead)
{
    throw AppError(QStringLiteral("工作簿%1第%2行第%3列（%4列）有内容，但只读取前%5列：请检查各列的位置，或删去多出的列后再导入")
                       .arg(workbookName)
                       .arg(row)
                       .arg(column)
                       .arg(WorkbookColumnName(column))
                       .arg(columnsRead));
}

QString WorkbookNumberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    // Whole numbers within 15 digits, most numbers on a sheet, are exact as they are.
    if (std::trunc(value) == value && std::fabs(value) < 1e15)
        return value == 0 ? QStringLiteral("0") : QString::number(qint64(value));
    // Excel keeps 15 significant digits; what lies beyond them is binary noise (0.1 + 0.2).
    const double shown = QString::number(value, 'g', 15).toDouble();
    if (shown == 0)
        return QStringLiteral("0");
    if (std::trunc(shown) == shown && std::fabs(shown) < 1e15)
        return QString::number(qint64(shown));
    return QString::number(shown, 'f', QLocale::FloatingPointShortest);
}

QString WorkbookNumberTexts::text(double value)
{
    if (!(value >= 0 && value < double(small_.size()) && std::trunc(value) == value))
        return WorkbookNumberText(value);
    QString& text = small_[size_t(value)];
    if (text.isNull())
        text = WorkbookNumberText(value);
    return text;
}

WorkbookNumberShape WorkbookBuiltinFormatShape(size_t id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return WorkbookNumberShape::Date;
    if (id == 22)
        return WorkbookNumberShape::DateTime;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return WorkbookNumberShape::Time;
    return WorkbookNumberShape::Plain;
}

// Quoted text, escapes and [...] parts say nothing about the shape.
WorkbookNumberShape WorkbookFormatCodeShape(const QString& code)
{
    bool date = false;
    bool time = false;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (quoted) {
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = true;
        else if (c == QLatin1Char('\\'))
            ++i;
        else if (c == QLatin1Char('['))
            ++bracket;
        else if (c == QLatin1Char(']'))
            bracket = qMax(0, bracket - 1);
        else if (bracket == 0 && (c == QLatin1Char('y') || c == QLatin1Char('d')))
            date = true;
        else if (bracket == 0 && (c == QLatin1Char('h') || c == QLatin1Char('s')))
            time = true;
        else if (c == QLatin1Char(';'))
            break;   // the first section decides
    }
    if (date)
        return time ? WorkbookNumberShape::DateTime : WorkbookNumberShape::Date;
    return time ? WorkbookNumberShape::Time : WorkbookNumberShape::Plain;
}

QString WorkbookShapedNumberText(double value, WorkbookNumberShape shape)
{
    switch (shape) {
    case WorkbookNumberShape::Date:
        return WorkbookDateText(value, false);
    case WorkbookNumberShape::DateTime:
        return WorkbookDateText(value, true);
    case WorkbookNumberShape::Time:
        return WorkbookTimeText(value);
    case WorkbookNumberShape::Plain:
        break;
    }
    return WorkbookNumberText(value);
}

namespace {

// Day 1 is 1900-01-01; Excel counts a 29 February 1900 that never was, so later days are one off.
QDate serialDate(qint64 day)
{
    if (day < 61)
        return QDate(1899, 12, 31).addDays(day);
    return QDate(1899, 12, 30).addDays(day);
}

struct SplitSerial {
    qint64 day = 0;
    int seconds = 0;
};

SplitSerial splitSerial(double serial)
{
    const qint64 totalSeconds = qint64(std::llround(serial * 86400.0));
    SplitSerial s;
    s.day = totalSeconds / 86400;
    s.seconds = int(totalSeconds % 86400);
    return s;
}

} // namespace

QString WorkbookDateText(double serial, bool withTime)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)   // beyond 9999-12-31
        return WorkbookNumberText(serial);
    const SplitSerial s = splitSerial(serial);
    const QDate date = serialDate(s.day);
    if (!withTime)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
           + QTime(0, 0).addSecs(s.seconds).toString(QStringLiteral("HH:mm:ss"));
}

QString WorkbookTimeText(double serial)
{
    if (!std::isfinite(serial) || serial < 0)
        return WorkbookNumberText(serial);
    return QTime(0, 0).addSecs(splitSerial(serial).seconds).toString(QStringLiteral("HH:mm:ss"));
}

WorkbookKind DetectWorkbookKind(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return WorkbookKind::Unknown;
    const QByteArray head = file.read(8);
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return WorkbookKind::Xls;
    if (head.startsWith("PK\x03\x04"))
        return WorkbookKind::Xlsx;
    return WorkbookKind::Unknown;
}

WorkbookSheet ReadWorkbook(const QString& path, const WorkbookProgress& progress, int columnsRead)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw AppError(QStringLiteral("文件不存在：") + path);
    if (!info.isReadable())
        throw AppError(QStringLiteral("无法读取文件：") + path);
    switch (DetectWorkbookKind(path)) {
    case WorkbookKind::Xls:
        return ReadXlsWorkbook(path, progress, columnsRead);
    case WorkbookKind::Xlsx:
        return ReadXlsxWorkbook(path, progress, columnsRead);
    case WorkbookKind::Unknown:
        break;
    }
    throw AppError(QStringLiteral("不是 Excel 工作簿（.xls 或 .xlsx）：") + info.fileName());
}
