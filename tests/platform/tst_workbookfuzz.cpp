// Damaged workbooks: small valid .xls and .xlsx files (ours and other writers'), mutated at random
// from a fixed seed (zip entries that lie about their size among the damage), must each either
// read or fail with AppError, never crash, hang or touch memory they do not own (run under the
// sanitizers). A long run is one command away:
//   TQSL_FUZZ_ROUNDS=100000 TQSL_FUZZ_SEED=7 tests/tst_workbookfuzz
// With TQSL_FUZZ_MUTANT=/some/file each mutant is written there before it is read, so after a
// crash that file holds the workbook that caused it.
#include "platform/AppError.h"
#include "platform/SpreadsheetTable.h"
#include "platform/WorkbookReader.h"
#include "platform/XlsWriter.h"
#include "platform/XlsxWriter.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

namespace {

int envNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

SpreadsheetTable sampleTable()
{
    SpreadsheetTable table;
    table.titles = {QStringLiteral("编码"), QStringLiteral("姓名"), QStringLiteral("单价"), QStringLiteral("日期")};
    for (int i = 0; i < 30; ++i)
        table.rows.push_back({QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("张三%1").arg(i),
                              i * 0.25, QDate(2024, 1, 1).addDays(i)});
    return table;
}

// An .xlsx with shared strings, styles and formulas, the parts our own writer leaves out.
void writeLibXlsx(const QString& path)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* s = workbook_add_worksheet(book, "First");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    for (int r = 0; r < 20; ++r) {
        worksheet_write_string(s, lxw_row_t(r), 0, "文本", nullptr);
        worksheet_write_number(s, lxw_row_t(r), 1, r * 1.5, nullptr);
        lxw_datetime d = {2024, 3, 1 + r, 0, 0, 0};
        worksheet_write_datetime(s, lxw_row_t(r), 2, &d, date);
        worksheet_write_formula_num(s, lxw_row_t(r), 3, "=B1*2", nullptr, r * 3.0);
    }
    workbook_close(book);
}

// An .xls with formula cells (number and text results), when Spreadsheet::WriteExcel is there.
// With an empty text cell FreeXL gives up on the file and our own pass reads every cell.
bool writePerlXls(const QString& path, bool emptyText)
{
    if (QStandardPaths::findExecutable(QStringLiteral("perl")).isEmpty())
        return false;
    QProcess perl;
    perl.start(QStringLiteral("perl"), {QStringLiteral("-MSpreadsheet::WriteExcel"), QStringLiteral("-e"),
                                        QStringLiteral("my $b = Spreadsheet::WriteExcel->new($ARGV[0]) or die;"
                                                       "my $s = $b->add_worksheet('A');"
                                                       "for my $r (0..20) { $s->write_number($r, 0, $r * 1.5);"
                                                       "$s->write_formula($r, 1, '=A1*2', undef, $r * 3);"
                                                       "$s->write_formula($r, 2, '=\"x\"&\"y\"', undef, 'xy');"
                                                       "$s->write_string($r, 3, \"\\x{5F20}$r\"); }"
                                                       "$s->write_string(3, 4, '') if $ARGV[1];"
                                                       "$b->close();"),
                                        path, emptyText ? QStringLiteral("1") : QStringLiteral("0")});
    return perl.waitForFinished(60000) && perl.exitStatus() == QProcess::NormalExit && perl.exitCode() == 0;
}

// An .xlsx as openpyxl writes it (parts named absolutely, text inline), when Python has openpyxl;
// the reader rewrites such a package before liborcus reads it.
bool writeOpenpyxl(const QString& path)
{
    for (const QString& python : {QStandardPaths::findExecutable(QStringLiteral("python3")), QStringLiteral("/usr/bin/python3")}) {
        if (python.isEmpty())
            continue;
        QProcess process;
        process.start(python, {QStringLiteral("-c"),
                               QStringLiteral("import sys, datetime, openpyxl\n"
                                              "b = openpyxl.Workbook(); s = b.active\n"
                                              "for r in range(1, 21):\n"
                                              "    s.append(['%04d' % r, '\u5f20\u4e09%d' % r, r * 0.25, datetime.date(2024, 1, r), '=A1'])\n"
                                              "b.create_sheet('Second')['A1'] = 'x'\n"
                                              // the same bytes every run: fixed times in the zip and the properties
                                              "import io, re, zipfile\n"
                                              "data = io.BytesIO(); b.save(data)\n"
                                              "with zipfile.ZipFile(data) as z, zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as out:\n"
                                              "    for i in z.infolist():\n"
                                              "        body = re.sub(rb'\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ', b'2024-01-01T00:00:00Z', z.read(i))\n"
                                              "        out.writestr(zipfile.ZipInfo(i.filename, (2024, 1, 1, 0, 0, 0)), body, zipfile.ZIP_DEFLATED)\n"),
                               path});
        if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return true;
    }
    return false;
}

// Where a zip entry's sizes are kept: the local header's and the central directory's.
QList<qsizetype> zipSizeFields(const QByteArray& bytes)
{
    QList<qsizetype> fields;
    for (const auto& [signature, offsets] : {std::pair{QByteArray("PK\x03\x04"), std::array{18, 22}},
                                             std::pair{QByteArray("PK\x01\x02"), std::array{20, 24}}})
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4))
            for (int offset : offsets)
                if (at + offset + 4 <= bytes.size())
                    fields << at + offset;
    return fields;
}

QByteArray mutate(QByteArray bytes, QRandomGenerator& random)
{
    static const quint32 lies[] = {0xFFFFFFFF, 0x7FFFFFFF, 0xFFFFFFFE, 0x10000, 0};
    const int edits = 1 + int(random.bounded(4));
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
        const qsizetype at = qsizetype(random.bounded(quint32(bytes.size())));
        switch (random.bounded(6)) {
        case 0:   // flipped bits
            bytes[at] = char(bytes[at] ^ char(1 + random.bounded(255)));
            break;
        case 1:   // cut short
            bytes.truncate(at);
            break;
        case 2: {  // garbage put in
            QByteArray garbage(qsizetype(1 + random.bounded(64)), '\0');
            for (char& c : garbage)
                c = char(random.bounded(256));
            bytes.insert(at, garbage);
            break;
        }
        case 3:   // a size, count or offset that lies
            if (at + 4 <= bytes.size())
                qToLittleEndian(lies[random.bounded(quint32(std::size(lies)))], bytes.data() + at);
            break;
        case 4:   // a zip entry that lies about its size, packed or unpacked
            if (const QList<qsizetype> fields = zipSizeFields(bytes); !fields.isEmpty())
                qToLittleEndian(lies[random.bounded(quint32(std::size(lies)))],
                                bytes.data() + fields[qsizetype(random.bounded(quint32(fields.size())))]);
            break;
        default:  // a stretch of zeros
            std::fill(bytes.begin() + at, bytes.begin() + qMin(bytes.size(), at + 1 + random.bounded(32)), '\0');
            break;
        }
    }
    return bytes;
}

} // namespace

class TestWorkbookFuzz : public QObject {
    Q_OBJECT

private slots:
    void mutatedWorkbooksReadOrFail_data();
    void mutatedWorkbooksReadOrFail();

private:
    void fuzz(const QList<QByteArray>& seeds);
};

void TestWorkbookFuzz::mutatedWorkbooksReadOrFail_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("xlsx") << QStringLiteral("xlsx");
    QTest::newRow("xls") << QStringLiteral("xls");
}

// The .xls rounds run in a child process: FreeXL itself has been seen to overrun a stack buffer
// on a damaged file our own checks let through (a directory entry's name length, now checked
// first), and such a fault is to show as this row's failure rather than end the whole run.
void TestWorkbookFuzz::mutatedWorkbooksReadOrFail()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const bool inChild = qEnvironmentVariableIsSet("TQSL_FUZZ_IN_CHILD");
    if (kind == QLatin1String("xls") && !inChild) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TQSL_FUZZ_IN_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("mutatedWorkbooksReadOrFail:xls")});
        QVERIFY(child.waitForFinished(-1));
        QVERIFY(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0);
        return;
    }
    const SpreadsheetTable table = sampleTable();
    QList<QByteArray> seeds;
    if (kind == QLatin1String("xls")) {
        const QString ours = dir.filePath(QStringLiteral("ours.xls"));
        WriteXls(ours, table);
        seeds << fileBytes(ours);
        for (const bool emptyText : {false, true}) {
            const QString perl = dir.filePath(QStringLiteral("perl%1.xls").arg(int(emptyText)));
            if (writePerlXls(perl, emptyText))
                seeds << fileBytes(perl);
        }
    } else {
        const QString ours = dir.filePath(QStringLiteral("ours.xlsx"));
        const QString lib = dir.filePath(QStringLiteral("lib.xlsx"));
        const QString openpyxl = dir.filePath(QStringLiteral("openpyxl.xlsx"));
        WriteXlsx(ours, table);
        writeLibXlsx(lib);
        seeds << fileBytes(ours) << fileBytes(lib);
        if (writeOpenpyxl(openpyxl))
            seeds << fileBytes(openpyxl);
    }
    for (const QByteArray& seed : seeds)
        QVERIFY(!seed.isEmpty());
    fuzz(seeds);
}

void TestWorkbookFuzz::fuzz(const QList<QByteArray>& seeds)
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const int rounds = envNumber("TQSL_FUZZ_ROUNDS", 500);
    QRandomGenerator random(quint32(envNumber("TQSL_FUZZ_SEED", 15)));
    const QString path = qEnvironmentVariableIsEmpty("TQSL_FUZZ_MUTANT") ? dir.filePath(QStringLiteral("mutant"))
                                                                         : qEnvironmentVariable("TQSL_FUZZ_MUTANT");
    int read = 0;
    int failed = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const QByteArray& seed : seeds) {
            const QByteArray mutant = mutate(seed, random);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(mutant), mutant.size());
            file.close();
            try {
                const WorkbookSheet sheet = ReadWorkbook(path);
                QVERIFY(sheet.rowCount() <= 1048576);
                ++read;
            } catch (const AppError& e) {
                QVERIFY(!e.text().isEmpty());
                ++failed;
            }
        }
    }
    qInfo("%d mutated workbooks from %lld seeds: %d read, %d refused", read + failed, qlonglong(seeds.size()),
          read, failed);
    QVERIFY(failed > 0);   // the mutations do damage: some files must be refused
}

QTEST_GUILESS_MAIN(TestWorkbookFuzz)
#include "tst_workbookfuzz.moc"
