// Exporting a large list: 100,000 rows x 10 columns with Chinese text, to .xls and .xlsx;
// and mnemonic codes for 100,000 names.
#include "BenchTimer.h"

#include "platform/XlsWriter.h"
#include "platform/XlsxWriter.h"
#include "platform/Pinyin.h"

#include <QCoreApplication>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Row i combines surname i%10 with given name (i/10)%8, so names repeat every 80 rows. For
    // example, i=23 takes surname 3 and given name 2.
    const QStringList surnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴"};
    const QStringList given = {"小明", "建国", "秀英", "丽娟", "志强", "海燕", "国平", "桂兰"};

    SpreadsheetTable table;
    table.titles = {"单据编号", "日期", "员工编码", "员工姓名", "部门名称", "工序名称", "单价", "数量", "金额", "备注"};
    table.rows.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        const QString name = surnames[i % surnames.size()] + given[(i / 10) % given.size()];
        // Each row has a six-digit zero-padded number, a day from 1 to 28, an employee code from
        // P0000 to P2999, a price of 0.12345 + i%7, a quantity from 10 to 99, their product, and
        // an empty last cell.
        table.rows.push_back({QStringLiteral("JG20190530%1").arg(i, 6, 10, QLatin1Char('0')),
                              QStringLiteral("2019-05-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                              QStringLiteral("P%1").arg(i % 3000, 4, 10, QLatin1Char('0')), name,
                              QStringLiteral("裁剪车间"), QStringLiteral("缝制工序%1").arg(i % 200), 0.12345 + i % 7,
                              double(10 + i % 90), (0.12345 + i % 7) * (10 + i % 90), QString()});
    }

    QTemporaryDir dir;
    // Each run writes over the same file in the temporary directory.
    MedianMs("WriteXls 100,000 x 10", 5, [&] { WriteXls(dir.filePath("list.xls"), table); });
    MedianMs("WriteXlsx 100,000 x 10", 3, [&] { WriteXlsx(dir.filePath("list.xlsx"), table); });

    QStringList names;
    for (int i = 0; i < 100000; ++i)
        names << surnames[i % surnames.size()] + given[(i / 10) % given.size()];
    // Total is checked afterwards so the code results count as used.
    MedianMs("MakeHlpCode x 100,000 names", 5, [&] {
        qsizetype total = 0;
        for (const QString& n : names)
            total += MakeHlpCode(n).size();
        if (total == 0)
            std::printf("no codes\n");
    });
    return 0;
}
