/*
 * Builds the bank payment file for a saved month. GetBankPayment reads one wage item per employee
 * from gzdata joined with person, rounds each amount to the cent, and splits the rows into payable
 * lines and left-out ones with a reason. WriteBankFile then turns each line into a row through the
 * layout's columns, writes the table as xlsx, xls or CSV, and logs the count and total in a
 * transaction. A layout round-trips through one settings line with BankFileLayoutText and
 * ParseBankFileLayout. Both work by position in key tables that follow the enums.
 */
#include "services/BankFile.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Numbers.h"
#include "platform/SpreadsheetTable.h"
#include "platform/Transaction.h"
#include "platform/XlsWriter.h"
#include "platform/XlsxWriter.h"
#include "services/GzColumns.h"
#include "services/GzMonth.h"
#include "services/Gzdata.h"
#include "services/Rights.h"
#include "store/MenuIds.h"
#include "store/OperationLog.h"

#include <QSaveFile>
#include <QStringEncoder>

namespace {

// Indexed by int(BankColumn) and int(BankFileFormat), so each order must match its enum.
// Reordering either one would change what saved layouts mean.
const char* const kColumnKeys[] = {"account", "name", "amount", "idcard", "remark"};
const char* const kFormatKeys[] = {"xlsx", "xls", "csv-utf8", "csv-gbk"};

QString csvField(const QString& text)
{
    // Quotes only where a field needs it. For example, a"b becomes "a""b", while abc is written as
    // it stands.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QVariant cellOf(BankColumn column, const BankPayLine& line, const BankFileLayout& layout)
{
    switch (column) {
    case BankColumn::Account:
        return line.account;   // text: a bank account is no number to round
    case BankColumn::Name:
        return line.psname;
    case BankColumn::Amount:
        return line.amount;
    case BankColumn::IdCard:
        return line.sfz;
    case BankColumn::Remark:
        break;
    }
    // The remark is the same for every row: it is the layout's one text, not a per-employee value.
    return layout.remark;
}

void writeCsv(const QString& path, const SpreadsheetTable& table, bool gbk)
{
    QString text;
    auto line = [&](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields)
            quoted << csvField(f);
        text += quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    if (table.titleRow)
        line(table.titles);
    for (const QVariantList& row : table.rows) {
        QStringList fields;
        for (const QVariant& v : row)
            fields << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
        line(fields);
    }
    QByteArray bytes;
    if (gbk) {
        QStringEncoder encoder("GBK");
        bytes = encoder.encode(text);
        // Characters that GBK cannot hold stop the write, instead of the file going out with
        // substituted characters.
        if (encoder.hasError())
            throw AppError(QStringLiteral("有文字无法用GBK编码写出，请改用UTF-8"));
    } else {
        // A UTF-8 byte-order mark goes in front of the text.
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    }
    // QSaveFile replaces the file at path only on commit, so a failed write leaves any earlier
    // file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("无法写入文件 ") + path + QStringLiteral("：") + file.errorString());
}

} // namespace

QString BankColumnTitle(BankColumn column)
{
    switch (column) {
    case BankColumn::Account:
        return QStringLiteral("银行账号");
    case BankColumn::Name:
        return QStringLiteral("户名");
    case BankColumn::Amount:
        return QStringLiteral("金额");
    case BankColumn::IdCard:
        return QStringLiteral("身份证号");
    case BankColumn::Remark:
        break;
    }
    return QStringLiteral("备注");
}

QString BankFileLayoutText(const BankFileLayout& layout)
{
    QStringList columns;
    for (const BankColumn c : layout.columns)
        columns << QString::fromLatin1(kColumnKeys[int(c)]);
    // The default layout gives account,name,amount,idcard,remark;header;xlsx;工资. The remark comes
    // last, so it may itself contain semicolons.
    return columns.join(QLatin1Char(',')) + QLatin1Char(';') + (layout.headerRow ? QStringLiteral("header") : QStringLiteral("noheader"))
        + QLatin1Char(';') + QString::fromLatin1(kFormatKeys[int(layout.format)]) + QLatin1Char(';') + layout.remark;
}

BankFileLayout ParseBankFileLayout(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    // Fewer than four parts, an unknown key, no columns or an unknown format all give {}, which is
    // the default layout.
    if (parts.size() < 4)
        return {};
    BankFileLayout layout;
    layout.columns.clear();
    for (const QString& key : parts[0].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto* found = std::find_if(std::begin(kColumnKeys), std::end(kColumnKeys),
                                         [&](const char* k) { return key == QLatin1String(k); });
        if (found == std::end(kColumnKeys))
            return {};
        const BankColumn column = BankColumn(found - std::begin(kColumnKeys));
        // A repeated key is dropped and the first position is kept: name,account,name gives Name,
        // Account.
        if (std::find(layout.columns.begin(), layout.columns.end(), column) == layout.columns.end())
            layout.columns.push_back(column);
    }
    const auto* format = std::find_if(std::begin(kFormatKeys), std::end(kFormatKeys),
                                      [&](const char* k) { return parts[2] == QLatin1String(k); });
    if (layout.columns.empty() || format == std::end(kFormatKeys))
        return {};
    // Any text other than noheader means a header row.
    layout.headerRow = parts[1] != QLatin1String("noheader");
    layout.format = BankFileFormat(format - std::begin(kFormatKeys));
    // Everything after the third semicolon is the remark: a;header;xlsx;x;y gives the remark x;y.
    layout.remark = parts.mid(3).join(QLatin1Char(';'));
    return layout;
}

QString BankFileSuffix(BankFileFormat format)
{
    switch (format) {
    case BankFileFormat::Xlsx:
        return QStringLiteral(".xlsx");
    case BankFileFormat::Xls:
        return QStringLiteral(".xls");
    // Both CSV formats fall through to .csv.
    default:
        break;
    }
    return QStringLiteral(".csv");
}

BankPayment GetBankPayment(int year, int month, const QString& itemCode)
{
    RequireRight(kMenuGzdata);
    RequireRight(kMenuPerson, kFuncPersonPrivate);
    RequireGzMonth(year, month);
    // The item must be one of the month's items before it is quoted into the SQL as a column name.
    if (!GetGzdataItemCodes(year, month).contains(itemCode))
        throw Refusal(QStringLiteral("%1年%2月的工资表中没有项目 %3").arg(year).arg(month).arg(itemCode));
    // With the left join, a wage row whose employee is missing from person still comes back. Its
    // empty account then puts it among the left-out rows. Rows are sorted by department, then by
    // employee code.
    Query q(QStringLiteral("select g.psno, p.psname, p.bankacct, p.sfz, g.") + QuotedGzColumn(itemCode)
            + QStringLiteral(" from gzdata g left join person p on g.psno = p.psno "
                             "where g.xyear = :xyear and g.xmonth = :xmonth order by p.bmno, g.psno"));
    q.bind(QStringLiteral(":xyear"), year).bind(QStringLiteral(":xmonth"), month).exec();
    BankPayment payment;
    bool any = false;
    while (q.next()) {
        any = true;
        BankPayLine line;
        line.psno = q.value(0).toString();
        line.psname = q.value(1).toString();
        line.account = q.value(2).toString().trimmed();
        line.sfz = q.value(3).toString();
        QString reason;
        try {
            // A value that does not convert leaves the amount at 0 and records the reason that the
            // amount is not a number.
            line.amount = RoundDecimals(VarToFloatOrZero(q.value(4)), 2);
        } catch (const AppError&) {
            reason = QStringLiteral("金额不是数字");
        }
        // Only the first reason found is kept, in this order: not a number, then no account, zero,
        // negative. For example, a row with no account and a zero amount is listed as having no
        // account.
        if (reason.isEmpty() && line.account.isEmpty())
            reason = QStringLiteral("没有银行账号");
        else if (reason.isEmpty() && line.amount == 0)
            reason = QStringLiteral("金额为0");
        else if (reason.isEmpty() && line.amount < 0)
            reason = QStringLiteral("金额为负数");
        if (!reason.isEmpty()) {
            payment.leftOut.push_back({line.psno, line.psname, reason});
            continue;
        }
        // The total is rounded after each addition so floating-point drift cannot build up: 0.1
        // plus 0.2 gives 0.30.
        payment.total = RoundDecimals(payment.total + line.amount, 2);
        payment.lines.push_back(std::move(line));
    }
    // any counts the rows read, not the payable ones. A month in which every row is left out
    // returns no lines and is not refused.
    if (!any)
        throw Refusal(QStringLiteral("%1年%2月没有工资数据").arg(year).arg(month));
    return payment;
}

void WriteBankFile(const QString& path, const BankPayment& payment, const BankFileLayout& layout)
{
    SpreadsheetTable table;
    table.titleRow = layout.headerRow;
    for (const BankColumn c : layout.columns)
        table.titles << BankColumnTitle(c);
    table.rows.reserve(payment.lines.size());
    for (const BankPayLine& line : payment.lines) {
        QVariantList row;
        for (const BankColumn c : layout.columns)
            row << cellOf(c, line, layout);
        table.rows.push_back(std::move(row));
    }
    switch (layout.format) {
    case BankFileFormat::Xlsx:
        WriteXlsx(path, table);
        break;
    case BankFileFormat::Xls:
        WriteXls(path, table);
        break;
    case BankFileFormat::CsvUtf8:
    case BankFileFormat::CsvGbk:
        writeCsv(path, table, layout.format == BankFileFormat::CsvGbk);
        break;
    }
    // The log entry is written only after the file has been written. If writing the file throws,
    // nothing is logged.
    Transaction tx;
    WriteLog(QStringLiteral("生成银行代发文件 %1 笔 合计 %2").arg(payment.lines.size()).arg(payment.total, 0, 'f', 2));
    tx.commit();
}
