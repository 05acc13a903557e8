#pragma once

// "银行代发": the payment file a bank takes to pay a saved month's net pay into the employees'
// accounts, in the layout the office's bank asks for.

#include <QString>
#include <QStringList>

#include <vector>

enum class BankColumn { Account, Name, Amount, IdCard, Remark };

enum class BankFileFormat { Xlsx, Xls, CsvUtf8, CsvGbk };

struct BankFileLayout {
    std::vector<BankColumn> columns{BankColumn::Account, BankColumn::Name, BankColumn::Amount,
                                    BankColumn::IdCard, BankColumn::Remark};
    bool headerRow = true;
    BankFileFormat format = BankFileFormat::Xlsx;
    QString remark = QStringLiteral("工资");   // the text of the remark column
};

// "银行账号", "户名", "金额", "身份证号", "备注".
QString BankColumnTitle(BankColumn column);
// The layout as one line for the workstation's settings, and back; a text that does not read
// gives the default layout.
QString BankFileLayoutText(const BankFileLayout& layout);
BankFileLayout ParseBankFileLayout(const QString& text);
// ".xlsx", ".xls", ".csv".
QString BankFileSuffix(BankFileFormat format);

struct BankPayLine {
    QString psno;
    QString psname;
    QString account;
    QString sfz;
    double amount = 0;
};

// An employee of the month the file leaves out, and why ("没有银行账号", "金额为0", "金额为负数").
struct BankLeftOut {
    QString psno;
    QString psname;
    QString reason;
};

struct BankPayment {
    std::vector<BankPayLine> lines;    // in the sheet's order
    std::vector<BankLeftOut> leftOut;
    double total = 0;                  // of the lines, to the cent
};

// The month's payments from the stored sheet: the item's value for every employee with a row
// in the month (leavers too), rounded to the cent. Employees without an account or with an
// amount not above zero are left out and listed. Needs the wage sheet entry and the right to see
// ID card and account numbers. Refused for a month without rows or an item not in the month.
BankPayment GetBankPayment(int year, int month, const QString& itemCode);

// Writes the lines in the layout; an existing file is replaced. CSV: commas, fields with a
// comma, quote or line break quoted, CRLF line ends; UTF-8 with a byte-order mark, or GBK.
void WriteBankFile(const QString& path, const BankPayment& payment, const BankFileLayout& layout);
