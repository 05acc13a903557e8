// The workbook reader: each kind of cell comes out as the text a person reads in it, from .xls
// files written by Perl's Spreadsheet::WriteExcel and .xlsx files written by libxlsxwriter and by
// Python's openpyxl (all independent of our writers), from packages laid out as other writers lay
// them out, and from our own writers; damaged files give a clear error.
#include "platform/AppError.h"
#include "platform/CompoundFile.h"
#include "platform/SpreadsheetTable.h"
#include "platform/WorkbookReader.h"
#include "platform/WorkbookReaderBiff.h"
#include "platform/XlsWriter.h"
#include "platform/XlsxWriter.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>
#include <zip.h>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

namespace {

// Row 2 of every fixture, column by column: what is written and what a person reads.
struct CellCase {
    // Label shown when a cell does not match; cellKinds also looks for names that begin with
    // "formula" to spot cells openpyxl leaves without a cached result.
    const char* name;
    // UTF-8 text the reader must give for this cell, compared exactly; an empty string means the
    // cell reads as blank.
    const char* expected;
};
// Entry i is column i (0-based) of row 2 in every fixture, so the order here has to match the
// Perl, Python and libxlsxwriter writers column for column. The "empty" entry is column 12, which
// only the Perl run with its flag set writes (as a zero-length string); the other writers leave it
// out.
const CellCase kCells[] = {
    {"whole number", "1001"},
    {"decimal", "12.5"},
    {"binary noise cut at 15 digits", "0.3"},
    {"large whole number", "123456789012"},
    {"negative decimal", "-3.25"},
    {"date", "2024-03-05"},
    {"date in Chinese format", "2023-12-31"},
    {"date and time", "2024-03-05 08:30:00"},
    {"Chinese text", "张三"},
    {"text of digits", "007"},
    {"formula with number result", "2002"},
    {"formula with text result", "AB"},
    {"empty", ""},
    {"after the empty cell", "end"},
};
// 14 columns: the Perl fixture's titles cover 0..13 and the Python one uses range(14), so adding a
// case means extending both scripts as well.
constexpr int kCellCount = int(std::size(kCells));

// Column positions (0-based) of the cells above, in both fixture writers.
const char* const kPerlFixture = R"PERL(
use strict; use Spreadsheet::WriteExcel;
my $book = Spreadsheet::WriteExcel->new($ARGV[0]) or die "cannot write";
my $s = $book->add_worksheet('First');
my $date = $book->add_format(num_format => 'yyyy-mm-dd');
my $cn = $book->add_format(num_format => 'yyyy"年"m"月"d"日"');
my $dt = $book->add_format(num_format => 'yyyy-mm-dd hh:mm:ss');
$s->write_string(0, $_, "t$_") for 0..13;
$s->write_number(1, 0, 1001);
$s->write_number(1, 1, 12.5);
$s->write_number(1, 2, 0.1 + 0.2);
$s->write_number(1, 3, 123456789012);
$s->write_number(1, 4, -3.25);
$s->write_date_time(1, 5, '2024-03-05T', $date);
$s->write_date_time(1, 6, '2023-12-31T', $cn);
$s->write_date_time(1, 7, '2024-03-05T08:30:00', $dt);
$s->write_string(1, 8, "\x{5F20}\x{4E09}");
$s->write_string(1, 9, '007');
$s->write_formula(1, 10, '=A2*2', undef, 2002);
$s->write_formula(1, 11, '="A"&"B"', undef, 'AB');
$s->write_string(1, 12, '') if $ARGV[1];   # a shared string of no characters
$s->write_string(1, 13, 'end');
$s->write_string(2, 0, 'row3');
my $other = $book->add_worksheet('Second');
$other->write_string(0, 0, 'not read');
$other->write_string(5, 5, 'not read');
$book->close();
)PERL";

// The same cells through openpyxl, which stores formulas without a cached result (it cannot
// compute them), so those cells read as empty.
const char* const kPythonFixture = R"PY(
import sys, datetime, openpyxl
book = openpyxl.Workbook()
s = book.active
s.title = 'First'
for c in range(14):
    s.cell(1, c + 1, 't%d' % c)
row = [1001, 12.5, 0.1 + 0.2, 123456789012, -3.25, datetime.date(2024, 3, 5), datetime.date(2023, 12, 31),
       datetime.datetime(2024, 3, 5, 8, 30), '\u5f20\u4e09', '007', '=A2*2', '="A"&"B"', None, 'end']
for c, v in enumerate(row):
    if v is not None:
        s.cell(2, c + 1, v)
s['F2'].number_format = 'yyyy-mm-dd'
s['G2'].number_format = 'yyyy"\u5e74"m"\u6708"d"\u65e5"'
s['H2'].number_format = 'yyyy-mm-dd hh:mm:ss'
s['A3'] = 'row3'
other = book.create_sheet('Second')
other['A1'] = 'not read'
other['F6'] = 'not read'
book.save(sys.argv[1])
)PY";

// The interpreter that has openpyxl: Debian's package installs it for the system Python, which a
// python3 found first on the PATH need not be.
QString pythonWithOpenpyxl()
{
    // The PATH's python3 is tried first, then the system one; the first that can import openpyxl
    // wins.
    for (const QString& candidate : {QStandardPaths::findExecutable(QStringLiteral("python3")),
                                     QStringLiteral("/usr/bin/python3")}) {
        // findExecutable gives an empty string when python3 is not on the PATH.
        if (candidate.isEmpty())
            continue;
        QProcess python;
        // Importing the module is the whole probe: a missing openpyxl makes Python exit with a
        // non-zero code.
        python.start(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        // waitForFinished uses its default timeout here, so an interpreter that hangs counts as
        // one without openpyxl.
        if (python.waitForFinished() && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0)
            return candidate;
    }
    // Empty means no candidate has openpyxl, and cellKinds then skips the openpyxl row.
    return QString();
}

// Returns Python's error output when the fixture could not be written, and an empty string on
// success, so the caller can pass it straight to QVERIFY2.
QString writeOpenpyxl(const QString& python, const QString& path)
{
    QProcess process;
    // With -c, the argument after the script becomes sys.argv[1], which the fixture saves the
    // workbook to.
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(kPythonFixture), path});
    // A timeout or a non-zero exit both return stderr.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString::fromUtf8(process.readAllStandardError());
    return QString();
}

// True only when perl exists and can load Spreadsheet::WriteExcel; -M makes perl die before
// running the empty "1" program when the module is missing.
bool perlWriteExcelAvailable()
{
    if (QStandardPaths::findExecutable(QStringLiteral("perl")).isEmpty())
        return false;
    QProcess perl;
    // -e1 runs a program that does nothing, so only loading the module is tested.
    perl.start(QStringLiteral("perl"), {QStringLiteral("-MSpreadsheet::WriteExcel"), QStringLiteral("-e1")});
    return perl.waitForFinished() && perl.exitStatus() == QProcess::NormalExit && perl.exitCode() == 0;
}

// The default script is the cell fixture; a caller can pass its own script instead. Extra
// arguments follow the path, so in the script $ARGV[0] is the output file and $ARGV[1] the first
// extra argument.
QString writePerlXls(const QString& path, const QString& script = QString::fromLatin1(kPerlFixture),
                     const QStringList& arguments = {})
{
    QProcess perl;
    // Same contract as writeOpenpyxl: empty on success, perl's stderr on a timeout or a non-zero
    // exit.
    perl.start(QStringLiteral("perl"), QStringList{QStringLiteral("-e"), script, path} + arguments);
    if (!perl.waitForFinished(60000) || perl.exitCode() != 0)
        return QString::fromUtf8(perl.readAllStandardError());
    return QString();
}

// The libxlsxwriter fixture, cell for cell as in kCells. The QVERIFY and QCOMPARE calls here
// record a failure and return from this helper only, so the caller then reads whatever file there
// is and fails there too.
void writeLibXlsx(const QString& path)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    QVERIFY(book);
    lxw_worksheet* s = workbook_add_worksheet(book, "First");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* builtinDate = workbook_add_format(book);
    // A built-in format index instead of a format string, so the reader must know the built-in
    // table to read this cell as the date 2023-12-31.
    format_set_num_format_index(builtinDate, 31);   // the Chinese locale's long date
    lxw_format* dt = workbook_add_format(book);
    format_set_num_format(dt, "yyyy-mm-dd hh:mm:ss");
    // Row 1 holds titles t0..t13, one per kCells entry; cellKinds checks only t0.
    for (int c = 0; c < kCellCount; ++c)
        worksheet_write_string(s, 0, lxw_col_t(c), QStringLiteral("t%1").arg(c).toUtf8().constData(), nullptr);
    worksheet_write_number(s, 1, 0, 1001, nullptr);
    worksheet_write_number(s, 1, 1, 12.5, nullptr);
    worksheet_write_number(s, 1, 2, 0.1 + 0.2, nullptr);
    worksheet_write_number(s, 1, 3, 123456789012.0, nullptr);
    worksheet_write_number(s, 1, 4, -3.25, nullptr);
    lxw_datetime d1 = {2024, 3, 5, 0, 0, 0};
    lxw_datetime d2 = {2023, 12, 31, 0, 0, 0};
    lxw_datetime d3 = {2024, 3, 5, 8, 30, 0};
    worksheet_write_datetime(s, 1, 5, &d1, date);
    worksheet_write_datetime(s, 1, 6, &d2, builtinDate);
    worksheet_write_datetime(s, 1, 7, &d3, dt);
    worksheet_write_string(s, 1, 8, "张三", nullptr);
    worksheet_write_string(s, 1, 9, "007", nullptr);
    // The formula is stored with its cached result 2002, which is what the reader is expected to
    // show; the reader is not asked to evaluate =A2*2.
    worksheet_write_formula_num(s, 1, 10, "=A2*2", nullptr, 2002);
    worksheet_write_formula_str(s, 1, 11, "=\"A\"&\"B\"", nullptr, "AB");
    // Column 12 is skipped on purpose, so the "empty" case reads as blank.
    worksheet_write_string(s, 1, 13, "end", nullptr);
    worksheet_write_string(s, 2, 0, "row3", nullptr);
    lxw_worksheet* other = workbook_add_worksheet(book, "Second");
    worksheet_write_string(other, 0, 0, "not read", nullptr);
    worksheet_write_string(other, 5, 5, "not read", nullptr);
    // The file is only written out here, so any write error shows up in this return code.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
}

// A package made by hand, laid out as `layout` says: "relative" (as Excel, LibreOffice and WPS
// write), "absolute" (as openpyxl and the OpenXML SDK write: every target from the package root),
// or "outside" (the worksheet in a folder beside xl/, named absolutely). Broken ones: the first
// sheet's target "escaping" the package, naming a "missing" part or an "external" file, or a
// workbook with "no sheets". `prefix` puts the worksheet and shared strings in a prefixed
// namespace; `sharedStrings` is the <sst> part, none when empty.
void writePackage(const QString& path, const QString& layout, const QByteArray& prefix, const QByteArray& sheetData,
                  const QByteArray& sharedStrings)
{
    // Every layout except "relative" names parts from the package root, including the broken
    // layouts and "no sheets".
    const bool absolute = layout != QLatin1String("relative");
    // Only "outside" moves the first worksheet out of xl/. Sheet2 and the shared strings always
    // stay under xl/.
    const QByteArray sheetPart = layout == QLatin1String("outside") ? "sheets/first.xml" : "xl/worksheets/sheet1.xml";
    const QByteArray base = absolute ? "/" : "";
    // With prefix "x" elements become "x:worksheet", "x:sheetData", and the namespace is declared
    // as xmlns:x.
    const QByteArray p = prefix.isEmpty() ? QByteArray() : prefix + ':';
    const QByteArray ns = prefix.isEmpty() ? QByteArray("xmlns") : "xmlns:" + prefix;
    const QByteArray mainNs = "\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // Each broken target carries its own closing quote, and the external one also its TargetMode
    // attribute, because the target is spliced in just before "/>".
    const std::map<QString, QByteArray> brokenTargets = {{"escaping", "../../first.xml\""},
                                                         {"missing", "worksheets/none.xml\""},
                                                         {"external", "file:///C:/first.xml\" TargetMode=\"External\""}};
    const auto broken = brokenTargets.find(layout);
    // How the first sheet's target is built: "relative" gives "worksheets/sheet1.xml" (the "xl/"
    // cut off, since targets are resolved from xl/), "absolute" gives "/xl/worksheets/sheet1.xml",
    // and "outside" gives "/sheets/first.xml".
    const QByteArray firstTarget = broken != brokenTargets.end() ? broken->second
                                   : (absolute ? "/" + sheetPart : sheetPart.mid(3)) + "\"";
    // rId1 is the first sheet and rId2 the second, matching the r:id values in workbook.xml.
    QByteArray workbookRels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"" + firstTarget + "/>"
                              "<Relationship Id=\"rId2\" Type=\"" + rel + "worksheet\" Target=\"" + base
                              + (absolute ? "xl/" : "") + "worksheets/sheet2.xml\"/>";
    // The shared strings relationship is only listed when there is an <sst> part to point at.
    if (!sharedStrings.isEmpty())
        workbookRels += "<Relationship Id=\"rId3\" Type=\"" + rel + "sharedStrings\" Target=\"" + base
                        + (absolute ? "xl/" : "") + "sharedStrings.xml\"/>";
    workbookRels += "</Relationships>";
    // Entries are written to the zip in this order. [Content_Types].xml always declares the shared
    // strings part, even when it is not written.
    const std::vector<std::pair<QByteArray, QByteArray>> parts = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/" + sheetPart + "\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet2.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "<Override PartName=\"/xl/sharedStrings.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>"},
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"" + base
                        + "xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns=" + mainNs + " xmlns:r=\"" + rel.chopped(1) + "\"><sheets>"
                            + (layout == QLatin1String("no sheets") ? QByteArray()
                                                                     : "<sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/>"
                                                                       "<sheet name=\"Second\" sheetId=\"2\" r:id=\"rId2\"/>")
                            + "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", workbookRels},
        {sheetPart, "<" + p + "worksheet " + ns + "=" + mainNs + "><" + p + "sheetData>" + sheetData + "</" + p
                        + "sheetData></" + p + "worksheet>"},
        {"xl/worksheets/sheet2.xml", "<worksheet xmlns=" + mainNs + "><sheetData><row r=\"1\"><c r=\"A1\" "
                                     "t=\"inlineStr\"><is><t>not read</t></is></c></row></sheetData></worksheet>"},
        {"xl/sharedStrings.xml", sharedStrings},
    };
    // libzip's error code on open; it is not checked beyond the QVERIFY on the handle.
    int code = 0;
    // ZIP_TRUNCATE replaces what an earlier data row left at the same path, since rows reuse
    // "package.xlsx" and "book.xlsx".
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(archive);
    for (const auto& [name, data] : parts) {
        // An empty body means "no such part". This is how no sharedStrings argument ends up as no
        // sharedStrings.xml entry.
        if (data.isEmpty())
            continue;
        // With freep 0 the source does not own the buffer, and libzip only reads it at zip_close,
        // so `parts` has to outlive that call. It does, because both live to the end of this
        // function.
        zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        QVERIFY(source);
        // ZIP_FL_ENC_UTF_8 marks the entry names as UTF-8.
        QVERIFY(zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) >= 0);
    }
    // Compression and writing happen in zip_close; a non-zero result means no usable file.
    QCOMPARE(zip_close(archive), 0);
}

// ---- Excel 97 workbooks made record by record, for what no writer at hand makes: every kind of
// cell record, shared strings carried over into CONTINUE records, sheets missing.

QByteArray le16(quint16 v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; }
// Little-endian helpers for building BIFF8 records by hand; le64 writes a double's IEEE bytes.
QByteArray le32(quint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; }
QByteArray le64(double v) { QByteArray b(8, '\0'); qToLittleEndian(v, b.data()); return b; }
// A BIFF record is a 16-bit type, a 16-bit body length and the body. The length is cast to 16
// bits, so a body must stay under 65536 bytes or the header lies.
QByteArray record(quint16 type, const QByteArray& body) { return le16(type) + le16(quint16(body.size())) + body; }
// Common start of a cell record: row, column and XF (format) index, each 16 bits.
QByteArray cellHead(quint16 row, quint16 column, quint16 xf = 0) { return le16(row) + le16(column) + le16(xf); }
// UTF-16LE code units with no length or flag byte; callers write those themselves.
QByteArray wide(const QString& text)
{
    QByteArray b;
    for (const QChar c : text)
        b += le16(c.unicode());
    return b;
}
// An RK integer: the value shifted left two bits, with bit 1 set to mark an integer and bit 0 to
// mark "divide by 100". For example rkInt(1250, true) is 1250 << 2 | 3 = 5003, which reads as
// 12.5.
quint32 rkInt(qint32 v, bool hundredths = false) { return quint32(v) << 2 | 2 | (hundredths ? 1 : 0); }

// "cells": one sheet of every cell record; "no sheet": globals only; "sheet not where listed": the
// list points past the stream. Each holds a shared string of no characters, which FreeXL gives up on.
QByteArray biffStream(const QString& variant)
{
    // BOF for BIFF8 (version 0x0600) of type 0x0005, the workbook globals; the sheet's BOF below
    // uses type 0x0010, a worksheet.
    const QByteArray bof = record(0x0809, le16(0x0600) + le16(0x0005) + QByteArray(12, '\0'));
    QByteArray xf;   // 0: General, 1: a custom date format, 2: the built-in date format 14
    // XF records (0x00E0) with the format index at offset 2: General, the custom format 164
    // defined just below, and built-in 14. Only their order matters to the cells, which refer to
    // them as XF 0, 1 and 2.
    for (const quint16 format : {quint16(0), quint16(164), quint16(14)})
        xf += record(0x00E0, le16(0) + le16(format) + QByteArray(16, '\0'));
    // Strings 0 "" and 1 "编码" in the SST itself; 2 "abc张三" carried over into the first CONTINUE
    // and switching to two bytes a character there; 3 "rich" whose formatting run is split across
    // the second; 4 "end".
    const QByteArray sst = record(0x00FC, le32(5) + le32(5) + le16(0) + '\0' + le16(2) + '\x01' + wide("编码")
                                              + le16(5) + '\0' + "abc")
                           + record(0x003C, '\x01' + wide("张三") + le16(4) + '\x08' + le16(1) + "rich" + le16(0))
                           + record(0x003C, le16(0) + le16(3) + '\0' + "end");
    // A FORMAT record defines number format 164 as the 10 one-byte characters "yyyy-mm-dd" (flag 0
    // means 8-bit text).
    QByteArray globals = bof + record(0x041E, le16(164) + le16(10) + '\0' + "yyyy-mm-dd") + xf;
    // The sheet's DIMENSIONS record: rows 0 up to 3 and columns 0 up to 9, each as first and
    // one-past-last.
    QByteArray sheet = record(0x0809, le16(0x0600) + le16(0x0010) + QByteArray(12, '\0'))
                       + record(0x0200, le32(0) + le32(3) + le16(0) + le16(9) + le16(0));
    // Row 0 refers to shared strings through LABELSST records: column 0 takes string 1, column 1
    // string 0 (the empty one), and columns 2..4 their own index. That gives the titles "编码", "",
    // "abc张三", "rich", "end".
    for (quint16 c = 0; c < 5; ++c)
        sheet += record(0x00FD, cellHead(0, c) + le32(c == 0 ? 1 : c == 1 ? 0 : c));
    // Row 1 has one record of each kind: RK integers 1001 and 12.5, a MULRK covering columns 2..3
    // with XF 1 and XF 2 (the same serial date, expected as 2024-03-05 through both the custom and
    // the built-in date format), a NUMBER, a LABEL "007", a BOOLERR holding TRUE, a BOOLERR
    // holding an error code (expected "#DIV/0!"), and a floating-point RK. EOF ends the sheet.
    sheet += record(0x027E, cellHead(1, 0) + le32(rkInt(1001)))
             + record(0x027E, cellHead(1, 1) + le32(rkInt(1250, true)))
             + record(0x00BD, le16(1) + le16(2) + le16(1) + le32(rkInt(45356)) + le16(2) + le32(rkInt(45356)) + le16(3))
             + record(0x0203, cellHead(1, 4) + le64(-3.25))
             + record(0x0204, cellHead(1, 5) + le16(3) + '\0' + "007")
             + record(0x0205, cellHead(1, 6) + '\x01' + '\0')
             + record(0x0205, cellHead(1, 7) + '\x07' + '\x01')
             + record(0x027E, cellHead(1, 8) + le32(0x3FE00000))   // 0.5 as the upper bits of a double
             + record(0x000A, {});
    // Only "no sheet" leaves out the BOUNDSHEET record; "sheet not where listed" keeps it with a
    // bad offset.
    const bool listed = variant != QLatin1String("no sheet");
    // BOUNDSHEET: the stream offset of the sheet's BOF, visible-worksheet flags, then the
    // 5-character 8-bit name "First".
    auto boundSheet = [](quint32 at) { return record(0x0085, le32(at) + le16(0) + '\x05' + '\0' + "First"); };
    // The sheet's BOF comes after the globals so far, this BOUNDSHEET, the SST with its CONTINUE
    // records, and the 4-byte EOF. boundSheet(0) stands in for the record's size, which does not
    // depend on the offset it carries.
    const qsizetype sheetAt = globals.size() + (listed ? boundSheet(0).size() : 0) + sst.size() + 4;   // 4: EOF
    // "sheet not where listed" points far past the end of the stream.
    if (listed)
        globals += boundSheet(variant == QLatin1String("cells") ? quint32(sheetAt) : 0x7FFFFFF0u);
    globals += sst + record(0x000A, {});
    // With no sheet listed, the sheet's records are left out too, so the stream holds globals
    // only.
    return listed ? globals + sheet : globals;
}

// Wraps the hand-made BIFF stream in a compound file, as the single stream "Workbook".
void writeBiff(const QString& path, const QString& variant)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(WriteCompoundFile(file, QStringLiteral("Workbook"), biffStream(variant)));
}

// Gives the AppError text, or an empty string when the file reads without complaint. columnsRead 0
// reads every column, as the "far column kept" row relies on.
QString readError(const QString& path, int columnsRead = 0)
{
    try {
        ReadWorkbook(path, {}, columnsRead);
    } catch (const AppError& e) {
        return e.text();
    }
    return QString();
}

} // namespace

class TestWorkbookReader : public QObject {
    Q_OBJECT

private slots:
    void cellKinds_data();
    void cellKinds();
    void otherWritersPackages_data();
    void otherWritersPackages();
    void ourWritersReadBack_data();
    void ourWritersReadBack();
    void numberTexts_data();
    void numberTexts();
    void damagedFilesFailClearly_data();
    void damagedFilesFailClearly();
    void progressCanStop();
    void everyCellRecordRead();
    void sheetMissingOrUnread_data();
    void sheetMissingOrUnread();
    void columnsBeyondThoseRead_data();
    void columnsBeyondThoseRead();

private:
    // One temporary folder for the whole test object; rows that reuse a file name overwrite the
    // earlier file.
    QTemporaryDir dir_;
};

void TestWorkbookReader::cellKinds_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("xls by Spreadsheet::WriteExcel") << QStringLiteral("perl");
    QTest::newRow("xls by Spreadsheet::WriteExcel with an empty text cell") << QStringLiteral("perl-empty");
    QTest::newRow("xlsx by libxlsxwriter") << QStringLiteral("libxlsxwriter");
    QTest::newRow("xlsx by openpyxl") << QStringLiteral("openpyxl");
}

void TestWorkbookReader::cellKinds()
{
    QFETCH(QString, writer);
    // Both Perl rows write .xls; every other writer writes .xlsx.
    const bool perl = writer.startsWith(QLatin1String("perl"));
    const QString path = dir_.filePath(QStringLiteral("kinds-%1.%2").arg(writer, perl ? "xls" : "xlsx"));
    if (perl) {
        if (!perlWriteExcelAvailable())
            QSKIP("perl with Spreadsheet::WriteExcel is not available");
        const QString error = writePerlXls(path, QString::fromLatin1(kPerlFixture),
                                           {writer == QLatin1String("perl-empty") ? "1" : "0"});
        QVERIFY2(error.isEmpty(), qPrintable(error));
    } else if (writer == QLatin1String("openpyxl")) {
        const QString python = pythonWithOpenpyxl();
        if (python.isEmpty())
            QSKIP("python3 with openpyxl is not available");
        const QString error = writeOpenpyxl(python, path);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    } else {
        writeLibXlsx(path);
    }
    WorkbookSheet sheet;
    try {
        sheet = ReadWorkbook(path);
    } catch (const AppError& e) {
        QFAIL(qPrintable(e.text()));
    }
    // Rows 1..3 of "First"; "Second" has a cell in row 6 which would raise the count if it were
    // read.
    QCOMPARE(sheet.rowCount(), 3);   // the second worksheet is not read
    // cell() takes 1-based row and column numbers, so (1, 1) is A1.
    QCOMPARE(sheet.cell(1, 1), QStringLiteral("t0"));
    for (int c = 0; c < kCellCount; ++c) {
        // openpyxl saves formulas without a cached result, so for that writer the formula cases
        // are expected to read as blank.
        const bool noCachedResult = writer == QLatin1String("openpyxl") && QByteArray(kCells[c].name).startsWith("formula");
        const QString expected = noCachedResult ? QString() : QString::fromUtf8(kCells[c].expected);
        QVERIFY2(sheet.cell(2, c + 1) == expected,
                 qPrintable(QStringLiteral("%1: '%2'").arg(QString::fromLatin1(kCells[c].name), sheet.cell(2, c + 1))));
    }
    QCOMPARE(sheet.cell(3, 1), QStringLiteral("row3"));
    QCOMPARE(sheet.cell(3, 2), QString());
    // F6 is filled only on "Second"; blank here shows that sheet's cells did not leak into the
    // first.
    QCOMPARE(sheet.cell(6, 6), QString());
}

// What other writers put in a package that liborcus alone does not follow: absolute part names,
// inline strings (openpyxl, streaming writers), ISO date cells, error values and text cells without
// a formula. Row 1 of the first sheet is read; the second sheet never is.
void TestWorkbookReader::otherWritersPackages_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<QByteArray>("sharedStrings");
    QTest::addColumn<QStringList>("expected");
    // Shared string 0 is "zero" and 1 is "one", split over two rich runs that must be joined.
    const QByteArray sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"2\">"
                           "<si><t>zero</t></si><si><r><t>o</t></r><r><t>ne</t></r></si></sst>";
    // B1 joins two runs, with entities decoded and the leading space kept by xml:space, and drops
    // the <rPh> phonetic hint. E1, an inline string with no <is>, reads as blank.
    QTest::newRow("inline strings, absolute targets, no shared strings")
        << QStringLiteral("absolute") << QByteArray()
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xE5\xBC\xA0\xE4\xB8\x89</t></is></c>"
                      "<c r=\"B1\" t=\"inlineStr\"><is><r><t>q\"'</t></r><r><rPr><b/></rPr>"
                      "<t xml:space=\"preserve\"> &amp;&lt;%\\</t></r><rPh sb=\"0\" eb=\"1\"><t>hint</t></rPh></is></c>"
                      "<c r=\"C1\" s=\"0\"><v>1001</v></c><c r=\"D1\" t=\"inlineStr\"><is><t>007</t></is></c>"
                      "<c r=\"E1\" t=\"inlineStr\"/><c r=\"F1\" t=\"inlineStr\"><is><t>end</t></is></c></row>")
        << QByteArray() << QStringList{QStringLiteral("张三"), QStringLiteral("q\"' &<%\\"), QStringLiteral("1001"),
                                       QStringLiteral("007"), QString(), QStringLiteral("end")};
    // Cells without an r attribute take the column after the previous cell: "new" lands in B, the
    // empty text in C and "zero" in D. The whitespace between elements must not become cells.
    QTest::newRow("inline strings beside shared strings, cells placed by order")
        << QStringLiteral("relative") << QByteArray()
        << QByteArray("<row r=\"1\">\n  <c r=\"A1\" t=\"s\"><v>1</v></c>\n  <c t=\"inlineStr\"><is><t>new</t></is></c>\n"
                      "  <c t=\"inlineStr\"><is><t></t></is></c>\n  <c t=\"s\"><v>0</v></c>\n</row>")
        << sst << QStringList{QStringLiteral("one"), QStringLiteral("new"), QString(), QStringLiteral("zero")};
    // An <sst> with no entries must not keep the inline string from being read.
    QTest::newRow("inline strings and an empty shared strings part")
        << QStringLiteral("absolute") << QByteArray()
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>")
        << QByteArray("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"0\"/>")
        << QStringList{QStringLiteral("a")};
    // t="d" cells: a date alone, a date with time, a midnight UTC time shown as the date only, a
    // time with no date, and text that is not a date at all, which is kept as written.
    QTest::newRow("ISO date cells")
        << QStringLiteral("relative") << QByteArray()
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-03-05</v></c><c r=\"B1\" t=\"d\"><v>2024-03-05T08:30:00</v></c>"
                      "<c r=\"C1\" t=\"d\"><v>2023-12-31T00:00:00Z</v></c><c r=\"D1\" t=\"d\"><v>T08:30:00</v></c>"
                      "<c r=\"E1\" t=\"d\"><v>soon</v></c></row>")
        << QByteArray() << QStringList{QStringLiteral("2024-03-05"), QStringLiteral("2024-03-05 08:30:00"),
                                       QStringLiteral("2023-12-31"), QStringLiteral("08:30:00"), QStringLiteral("soon")};
    // Error cells give their text; t="str" gives text with or without a formula, and
    // shared-formula cells give their cached values (2 and 3) rather than anything worked out from
    // "1+1".
    QTest::newRow("error values and text without a formula")
        << QStringLiteral("relative") << QByteArray()
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"B1\" t=\"e\"><v>#N/A</v></c>"
                      "<c r=\"C1\" t=\"str\"><v>007</v></c><c r=\"D1\" t=\"str\"><f>\"A\"&amp;\"B\"</f><v>AB</v></c>"
                      "<c r=\"E1\"><f t=\"shared\" ref=\"E1:F1\" si=\"0\">1+1</f><v>2</v></c>"
                      "<c r=\"F1\"><f t=\"shared\" si=\"0\"/><v>3</v></c></row>")
        << sst << QStringList{QStringLiteral("#DIV/0!"), QStringLiteral("#N/A"), QStringLiteral("007"),
                              QStringLiteral("AB"), QStringLiteral("2"), QStringLiteral("3")};
    QTest::newRow("prefixed elements, absolute targets")
        << QStringLiteral("absolute") << QByteArray("x")
        << QByteArray("<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c>"
                      "<x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>inline</x:t></x:is></x:c></x:row>")
        << QByteArray("<x:sst xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                      "<x:si><x:t>shared</x:t></x:si></x:sst>")
        << QStringList{QStringLiteral("shared"), QStringLiteral("inline")};
    QTest::newRow("worksheet outside the workbook's folder")
        << QStringLiteral("outside") << QByteArray()
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>far</t></is></c><c r=\"B1\"><v>2.5</v></c></row>")
        << QByteArray() << QStringList{QStringLiteral("far"), QStringLiteral("2.5")};
}

// Builds a package as the data row describes and compares row 1 of the first sheet.
void TestWorkbookReader::otherWritersPackages()
{
    QFETCH(QString, layout);
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, sheetData);
    QFETCH(QByteArray, sharedStrings);
    QFETCH(QStringList, expected);
    const QString path = dir_.filePath(QStringLiteral("package.xlsx"));
    writePackage(path, layout, prefix, sheetData, sharedStrings);
    WorkbookSheet sheet;
    try {
        sheet = ReadWorkbook(path);
    } catch (const AppError& e) {
        QFAIL(qPrintable(e.text()));
    }
    // Only row 1 exists in the first sheet, and sheet2's "not read" cell must not add a row.
    QCOMPARE(sheet.rowCount(), 1);
    QStringList row = sheet.rows[0].toList();
    // Pads the row with blanks to the expected length, so a row that ends before the expected
    // list's trailing blanks still compares; a row longer than expected is not trimmed and fails.
    while (row.size() < expected.size())
        row << QString();
    QCOMPARE(row, expected);
}

void TestWorkbookReader::ourWritersReadBack_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("xls") << QStringLiteral("xls");
    QTest::newRow("xlsx") << QStringLiteral("xlsx");
}

// Both of our writers must round-trip text, numbers, dates and blanks through the reader.
void TestWorkbookReader::ourWritersReadBack()
{
    QFETCH(QString, format);
    SpreadsheetTable table;
    table.titles = {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("日期")};
    // Quotes, a percent sign and a backslash must come back unchanged.
    table.rows.push_back({QStringLiteral("001"), QStringLiteral("引号\"'与%与\\反斜杠"), 3, QDate(2024, 1, 2)});
    // An empty string and a null QVariant both read back as blank; 0.125 comes back as "0.125".
    table.rows.push_back({QStringLiteral("A-2"), QString(), 0.125, QVariant()});
    const QString path = dir_.filePath(QStringLiteral("ours.") + format);
    format == QLatin1String("xls") ? WriteXls(path, table) : WriteXlsx(path, table);

    const WorkbookSheet sheet = ReadWorkbook(path);
    // The titles row counts, so two data rows make three.
    QCOMPARE(sheet.rowCount(), 3);
    QCOMPARE(sheet.rows[0], table.titles);
    QCOMPARE(sheet.rows[1], (QStringList{QStringLiteral("001"), QStringLiteral("引号\"'与%与\\反斜杠"),
                                         QStringLiteral("3"), QStringLiteral("2024-01-02")}));
    QCOMPARE(sheet.cell(3, 1), QStringLiteral("A-2"));
    QCOMPARE(sheet.cell(3, 2), QString());
    QCOMPARE(sheet.cell(3, 3), QStringLiteral("0.125"));
}

void TestWorkbookReader::numberTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 1001.0 << QStringLiteral("1001");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    // Negative zero is written "0", never "-0".
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    QTest::newRow("no exponent for large") << 1.5e17 << QStringLiteral("150000000000000000");
    QTest::newRow("no exponent for small") << 0.00001 << QStringLiteral("0.00001");
    QTest::newRow("15 digits kept") << 1.23456789012345 << QStringLiteral("1.23456789012345");
    // 1.1 * 3 is 3.3000000000000003 as a double; cut to 15 significant digits it becomes 3.3.
    QTest::newRow("noise dropped") << 1.1 * 3 << QStringLiteral("3.3");
    // 2.9999999999999996 rounds to 3.00000000000000 at 15 digits, and the trailing zeros and the
    // point are dropped.
    QTest::newRow("whole after rounding") << 2.9999999999999996 << QStringLiteral("3");
}

void TestWorkbookReader::numberTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(WorkbookNumberText(value), text);
}

void TestWorkbookReader::damagedFilesFailClearly_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("damage");
    // Six rows: each of the three kinds of damage for each format.
    for (const char* format : {"xls", "xlsx"})
        for (const char* damage : {"truncated", "flipped", "empty"})
            QTest::addRow("%s %s", format, damage) << QString::fromLatin1(format) << QString::fromLatin1(damage);
    QTest::newRow("xlsx entries claiming 4 GB") << QStringLiteral("xlsx") << QStringLiteral("lying");
    QTest::newRow("xls directory entry name too long") << QStringLiteral("xls") << QStringLiteral("long name");
    QTest::newRow("xls sector chain that loops") << QStringLiteral("xls") << QStringLiteral("looping chain");
    QTest::newRow("text file") << QStringLiteral("txt") << QStringLiteral("none");
    QTest::newRow("missing file") << QStringLiteral("xls") << QStringLiteral("missing");
}

void TestWorkbookReader::damagedFilesFailClearly()
{
    QFETCH(QString, format);
    QFETCH(QString, damage);
    // For example "damaged-xls-truncated.xls". The "txt" row has no writer, so its file does not
    // exist until it is opened below.
    const QString path = dir_.filePath(QStringLiteral("damaged-%1-%2.%1").arg(format, damage));
    SpreadsheetTable table;
    table.titles = {QStringLiteral("编码")};
    for (int i = 0; i < 50; ++i)
        table.rows.push_back({QStringLiteral("code%1").arg(i)});
    if (format == QLatin1String("xls"))
        WriteXls(path, table);
    else if (format == QLatin1String("xlsx"))
        WriteXlsx(path, table);
    QFile file(path);
    // "missing" writes a good .xls and then deletes it, so the path names nothing at read time.
    if (damage == QLatin1String("missing")) {
        QFile::remove(path);
    } else {
        // ReadWrite creates the file when it is missing, which is how the "txt" row gets a file to
        // hold its text.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        if (damage == QLatin1String("truncated"))
            bytes.truncate(bytes.size() / 2);
        else if (damage == QLatin1String("flipped"))
            for (qsizetype i = 16; i < bytes.size(); i += 7)
                bytes[i] = char(bytes[i] ^ 0x5A);
        else if (damage == QLatin1String("lying"))   // the central directory's unpacked sizes
            for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0 && at + 28 <= bytes.size();
                 at = bytes.indexOf("PK\x01\x02", at + 4))
                qToLittleEndian(quint32(0xFFFFFFF0), bytes.data() + at + 24);
        else if (damage == QLatin1String("long name"))   // the root entry's, as a fuzz run damaged it
            qToLittleEndian(quint16(0xE116), bytes.data() + (qFromLittleEndian<quint32>(bytes.constData() + 48) + 1) * 512 + 64);
        else if (damage == QLatin1String("looping chain"))   // the stream's second sector leads back to its first
            qToLittleEndian(quint32(0), bytes.data() + (qFromLittleEndian<quint32>(bytes.constData() + 76) + 1) * 512 + 4);
        else if (damage == QLatin1String("empty"))
            bytes.truncate(8);   // the signature only
        else
            bytes = "编码\n001\n";
        // The old contents are thrown away before the damaged bytes are written back.
        file.resize(0);
        file.write(bytes);
        file.close();
    }
    const QString error = readError(path);
    QVERIFY2(!error.isEmpty(), "a damaged file was read without complaint");
    // These two must be stopped by our own compound-file checks, which end their message with
    // "文件已损坏". The other kinds only need some non-empty error.
    if (damage == QLatin1String("long name") || damage == QLatin1String("looping chain"))   // turned away before FreeXL sees it
        QVERIFY2(error.endsWith(QStringLiteral("文件已损坏")), qPrintable(error));
}

void TestWorkbookReader::progressCanStop()
{
    SpreadsheetTable table;
    table.titles = {QStringLiteral("编码")};
    // 3000 integer rows plus the title row, enough for the reader to report progress.
    for (int i = 0; i < 3000; ++i)
        table.rows.push_back({i});
    for (const char* format : {"xls", "xlsx"}) {
        const QString path = dir_.filePath(QStringLiteral("long.") + QString::fromLatin1(format));
        QString(format) == QLatin1String("xls") ? WriteXls(path, table) : WriteXlsx(path, table);
        int lastTotal = 0;
        // The callback's second argument is the total row count; returning true lets the read go
        // on.
        const WorkbookSheet sheet = ReadWorkbook(path, [&](int, int total) {
            lastTotal = total;
            return true;
        });
        QCOMPARE(sheet.rowCount(), 3001);
        QCOMPARE(sheet.cell(3001, 1), QStringLiteral("2999"));
        // The last total reported counts the title row, so 3001.
        QCOMPARE(lastTotal, 3001);
        bool stopped = false;
        try {
            // Returning false must end the read with WorkbookReadStopped, caught here apart from
            // any other error.
            ReadWorkbook(path, [](int, int) { return false; });
        } catch (const WorkbookReadStopped&) {
            stopped = true;
        }
        QVERIFY(stopped);
    }
}

// A file FreeXL gives up on is read by our own pass, which then must know every cell record.
void TestWorkbookReader::everyCellRecordRead()
{
    const QString path = dir_.filePath(QStringLiteral("records.xls"));
    writeBiff(path, QStringLiteral("cells"));
    WorkbookSheet sheet;
    try {
        sheet = ReadWorkbook(path);
    } catch (const AppError& e) {
        QFAIL(qPrintable(e.text()));
    }
    // One title per shared string as the LABELSST records point at them; the second column is the
    // zero-length string.
    const QStringList titles{QStringLiteral("编码"), QString(), QStringLiteral("abc张三"), QStringLiteral("rich"),
                             QStringLiteral("end")};
    // Row 1 in column order: the RK integer and decimal, the MULRK's two dates, NUMBER, LABEL, the
    // two BOOLERR values and the floating-point RK.
    const QStringList values{QStringLiteral("1001"), QStringLiteral("12.5"), QStringLiteral("2024-03-05"),
                             QStringLiteral("2024-03-05"), QStringLiteral("-3.25"), QStringLiteral("007"),
                             QStringLiteral("TRUE"), QStringLiteral("#DIV/0!"), QStringLiteral("0.5")};
    // Two rows; the DIMENSIONS record's extra row adds nothing.
    QCOMPARE(sheet.rowCount(), 2);
    QCOMPARE(sheet.rows[0].toList(), titles);
    QCOMPARE(sheet.rows[1].toList(), values);
    // The same from our pass alone, whatever FreeXL makes of the file.
    const BiffFirstSheet own = ReadBiffFirstSheet(biffStream(QStringLiteral("cells")), QStringLiteral("records.xls"), true);
    // Our pass on the bare stream must give the same rows as the full read.
    QCOMPARE(own.rows, sheet.rows);
}

// A workbook without a sheet, and one whose first sheet cannot be found, are told apart.
void TestWorkbookReader::sheetMissingOrUnread_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("error");
    // %1 is the target exactly as written in the workbook's relationships.
    const QString unreadXlsx = QStringLiteral("无法读取 Excel 工作簿book.xlsx：文件已损坏，第一个工作表（%1）不在文件中");
    QTest::newRow("xls without a sheet") << "xls" << "no sheet" << QStringLiteral("工作簿book.xls中没有工作表");
    QTest::newRow("xls sheet not where listed") << "xls" << "sheet not where listed"
                                                << QStringLiteral("无法读取工作簿book.xls的第一个工作表：文件已损坏");
    QTest::newRow("xlsx without a sheet") << "xlsx" << "no sheets" << QStringLiteral("工作簿book.xlsx中没有工作表");
    QTest::newRow("xlsx sheet outside the package") << "xlsx" << "escaping" << unreadXlsx.arg("../../first.xml");
    QTest::newRow("xlsx sheet part missing") << "xlsx" << "missing" << unreadXlsx.arg("worksheets/none.xml");
    QTest::newRow("xlsx sheet an external file") << "xlsx" << "external" << unreadXlsx.arg("file:///C:/first.xml");
}

void TestWorkbookReader::sheetMissingOrUnread()
{
    QFETCH(QString, format);
    QFETCH(QString, variant);
    QFETCH(QString, error);
    const QString path = dir_.filePath(QStringLiteral("book.") + format);
    // The variant names a biffStream variant for .xls and a writePackage layout for .xlsx.
    if (format == QLatin1String("xls"))
        writeBiff(path, variant);
    else
        writePackage(path, variant, {}, "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>", {});
    // The whole message is compared, file name included, so the two cases cannot share a wording.
    QCOMPARE(readError(path), error);
}

// Rows keep only their cells, so a far column costs nothing; where the caller reads the first n
// columns, a value beyond them is refused, blanks and formats are not.
void TestWorkbookReader::columnsBeyondThoseRead_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QByteArray>("cells");   // sheet data, or the Perl statements
    QTest::addColumn<int>("columnsRead");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QList<int>>("at");      // row and column of a cell read
    QTest::addColumn<QString>("text");
    // A title row alone; each data row below adds its own row 2 and beyond.
    const QByteArray titles = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>code</t></is></c></row>";
    const QByteArray code = "<c r=\"A2\" t=\"inlineStr\"><is><t>001</t></is></c>";
    // Rows 2..3001 each hold one number, its row number, in XFD, column 16384, the last one an
    // .xlsx sheet has.
    QByteArray far = titles;
    for (int r = 2; r <= 3001; ++r)
        far += QStringLiteral("<row r=\"%1\"><c r=\"XFD%1\"><v>%1</v></c></row>").arg(r).toLatin1();
    const QString refused = QStringLiteral("工作簿%1第%2行第%3列（%4列）有内容，但只读取前8列：请检查各列的位置，或删去多出的列后再导入");
    QTest::newRow("value one column beyond")
        << "package" << titles + "<row r=\"2\">" + code + "<c r=\"I2\"><v>5</v></c></row>" << 8
        << refused.arg("book.xlsx").arg(2).arg(9).arg("I") << QList<int>() << QString();
    // Whitespace-only text, a cell with only a style and an empty inline string must all pass,
    // even far out in XFD.
    QTest::newRow("blanks, empty text and formats beyond")
        << "package"
        << titles + "<row r=\"2\">" + code + "<c r=\"I2\" t=\"inlineStr\"><is><t>  </t></is></c><c r=\"J2\" s=\"0\"/>"
               "<c r=\"XFD2\" t=\"inlineStr\"><is><t></t></is></c></row>" << 8 << QString() << QList<int>{2, 1} << "001";
    // Column 8 is the last one read, so a value there is kept.
    QTest::newRow("value in the last column read")
        << "package" << titles + "<row r=\"2\">" + code + "<c r=\"H2\"><v>5</v></c></row>" << 8 << QString()
        << QList<int>{2, 8} << "5";
    // With columnsRead 0 nothing is refused, and the far cell of the last row reads back.
    QTest::newRow("far column kept when every column is read") << "package" << far << 0 << QString()
                                                               << QList<int>{3001, 16384} << "3001";
    // The first far value, in row 2, is the one named in the error.
    QTest::newRow("far column refused") << "package" << far << 8 << refused.arg("book.xlsx").arg(2).arg(16384).arg("XFD")
                                        << QList<int>() << QString();
    // Perl's rows and columns are 0-based: the number at (2, 10) is row 3, column 11, "K". The
    // bold blank at column 13 of row 2 comes earlier in the file but must not be refused.
    QTest::newRow("xls value beyond")
        << "perl" << QByteArray("$s->write_string(0, 0, 'code'); $s->write_string(1, 0, '001'); $s->write_string(2, 0, '002');"
                                "$s->write_number(2, 10, 5); $s->write_blank(1, 12, $book->add_format(bold => 1));")
        << 8 << refused.arg("book.xls").arg(3).arg(11).arg("K") << QList<int>() << QString();
}

void TestWorkbookReader::columnsBeyondThoseRead()
{
    QFETCH(QString, writer);
    QFETCH(QByteArray, cells);
    QFETCH(int, columnsRead);
    QFETCH(QString, error);
    QFETCH(QList<int>, at);
    QFETCH(QString, text);
    const QString path = dir_.filePath(writer == QLatin1String("perl") ? QStringLiteral("book.xls") : QStringLiteral("book.xlsx"));
    if (writer == QLatin1String("perl")) {
        if (!perlWriteExcelAvailable())
            QSKIP("perl with Spreadsheet::WriteExcel is not available");
        // The data row's statements are dropped into a small script around the "First" worksheet.
        const QString failed = writePerlXls(path, QStringLiteral("use Spreadsheet::WriteExcel; my $book = Spreadsheet::WriteExcel->new($ARGV[0]);"
                                                                 "my $s = $book->add_worksheet('First'); %1 $book->close();")
                                                      .arg(QString::fromLatin1(cells)));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    } else {
        // The sheet data go into a package with relative targets and no shared strings.
        writePackage(path, QStringLiteral("relative"), {}, cells, {});
    }
#ifdef Q_OS_LINUX
    // Peak memory is taken before the read so the growth it causes can be checked.
    rusage before;
    getrusage(RUSAGE_SELF, &before);
#endif
    WorkbookSheet sheet;
    try {
        sheet = ReadWorkbook(path, {}, columnsRead);
        // Reaching here when an error was expected fails the row.
        QVERIFY2(error.isEmpty(), "read without complaint");
    } catch (const AppError& e) {
        // An expected refusal is compared word for word and ends the row, so `at` only needs
        // values in rows that read.
        QCOMPARE(e.text(), error);
        return;
    }
    QCOMPARE(sheet.cell(at[0], at[1]), text);
#ifdef Q_OS_LINUX
    // Rows as wide as their last cell took over a gigabyte for the far column's 3000 rows.
    rusage after;
    getrusage(RUSAGE_SELF, &after);
    // On Linux ru_maxrss is in kilobytes, so the limit is 200 MB. Only growth of the peak is seen,
    // so memory freed earlier in the run does not count.
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 200 * 1024, qPrintable(QString::number(after.ru_maxrss - before.ru_maxrss)));
#endif
}

// A QCoreApplication is enough: nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestWorkbookReader)
#include "tst_workbookreader.moc"
