// Importing 10,000 employees from workbooks written by other programs: an .xls by Perl's
// Spreadsheet::WriteExcel and an .xlsx by Python's openpyxl, each written by a script at the start
// of the run. Timed: the import as the employee import form runs it (read the workbook, fill the
// list, check and save it), in turn with a floor: the library alone reading the same cells (FreeXL;
// for the .xlsx the user's package inflated, then liborcus with a factory that keeps bare cells
// reading the same cells in a layout it follows) and bare inserts of the same rows, mnemonic codes
// included, in one transaction; with and without the history lines an import writes.
#include "BenchTimer.h"

#include "SampleWorkshop.h"

#include "platform/Database.h"
#include "platform/Pinyin.h"
#include "platform/WorkbookReader.h"
#include "platform/WorkbookReaderXlsxPackage.h"
#include "services/Imports.h"
#include "store/ChangeHistory.h"
#include "store/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QDateTime>
#include <QProcess>
#include <QSysInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <freexl.h>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <zip.h>

#include <cstdio>
#include <optional>
#include <tuple>
#include <stdexcept>
#include <string>

namespace {

constexpr int kEmployees = 10000;
constexpr int kRuns = 9;
constexpr int kPairedRuns = 15;

// Both scripts write the same sheet: the template's titles, then employee i with code B0000i, a
// leaf department taken in turn, the age as a number and no mnemonic code (the import makes it).
const char* const kPerl = R"PERL(
use strict; use utf8; use Encode; use Spreadsheet::WriteExcel;
my ($path, $count, @departs) = map { decode_utf8($_) } @ARGV;
my @surnames = ('王', '李', '张', '刘', '陈', '杨', '黄', '赵', '周', '吴');
my @given = ('小明', '建国', '秀英', '丽娟', '志强', '海燕', '国平', '桂兰');
my $book = Spreadsheet::WriteExcel->new($path) or die "cannot write $path";
my $s = $book->add_worksheet('员工');
my @titles = ('员工编码', '员工姓名', '拼音简码', '部门编码', '部门名称', '性别', '年龄', '职务');
$s->write_string(0, $_, $titles[$_]) for 0..$#titles;
for my $i (0..$count - 1) {
    my ($no, $name) = split /:/, $departs[$i % @departs], 2;
    $s->write_string($i + 1, 0, sprintf('B%05d', $i + 1));
    $s->write_string($i + 1, 1, $surnames[$i % 10] . $given[int($i / 10) % 8]);
    $s->write_string($i + 1, 3, $no);
    $s->write_string($i + 1, 4, $name);
    $s->write_string($i + 1, 5, $i % 3 ? '女' : '男');
    $s->write_number($i + 1, 6, 18 + $i % 40);
    $s->write_string($i + 1, 7, '车工');
}
$book->close();
)PERL";

const char* const kPython = R"PY(
import sys, openpyxl
path, count, departs = sys.argv[1], int(sys.argv[2]), [d.split(':', 1) for d in sys.argv[3:]]
surnames = ['王', '李', '张', '刘', '陈', '杨', '黄', '赵', '周', '吴']
given = ['小明', '建国', '秀英', '丽娟', '志强', '海燕', '国平', '桂兰']
book = openpyxl.Workbook()
s = book.active
s.title = '员工'
s.append(['员工编码', '员工姓名', '拼音简码', '部门编码', '部门名称', '性别', '年龄', '职务'])
for i in range(count):
    no, name = departs[i % len(departs)]
    s.append(['B%05d' % (i + 1), surnames[i % 10] + given[(i // 10) % 8], None, no, name,
              '女' if i % 3 else '男', 18 + i % 40, '车工'])
book.save(path)
)PY";

void runScript(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed: " + process.readAllStandardError().toStdString());
}

QStringList leafDeparts()
{
    Query q(QStringLiteral("select bmno, bmname from depart d where coalesce(tstate, 0) = 0 and not exists "
                           "(select 1 from depart c where c.pno = d.bmno) order by bmno"));
    q.exec();
    QStringList departs;
    while (q.next())
        departs << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
    return departs;
}

// Each run starts from the same database: the employees and the history lines of the last run go.
void clearImported()
{
    Db::Exec(QStringLiteral("delete from person where psno like 'B%'"));
    Db::Exec(QStringLiteral("delete from xhistory where kind = 'person'"));
}

int importedCount()
{
    Query q(QStringLiteral("select count(*) from person where psno like 'B%'"));
    q.exec();
    q.next();
    return q.value(0).toInt();
}

// The imported employees as stored, every column the import writes, to hold the floor to the same rows.
QString storedEmployees()
{
    Query q(QStringLiteral("select psno, psname, hlpcode, bmno, sex, age, job, sfz, bankname, bankacct from person "
                           "where psno like 'B%' order by psno"));
    q.exec();
    QString text;
    while (q.next())
        for (int c = 0; c < 10; ++c)
            text += q.value(c).toString() + (q.value(c).isNull() ? QStringLiteral("<null>|") : QStringLiteral("|"));
    return text;
}

// ---- the floor: the library's cells, bare inserts

using BareRows = std::vector<std::vector<QVariant>>;

BareRows freexlRows(const QString& path)
{
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK)
        throw std::runtime_error("freexl_open failed");
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        throw std::runtime_error("freexl: no worksheet");
    BareRows result;
    result.reserve(rows);
    for (unsigned int r = 1; r < rows; ++r) {
        std::vector<QVariant> row(8);
        for (unsigned short c = 0; c < columns && c < 8; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK)
                continue;
            if (cell.type == FREEXL_CELL_SST_TEXT || cell.type == FREEXL_CELL_TEXT)
                row[c] = QString::fromUtf8(cell.value.text_value);
            else if (cell.type == FREEXL_CELL_INT)
                row[c] = cell.value.int_value;
            else if (cell.type == FREEXL_CELL_DOUBLE)
                row[c] = cell.value.double_value;
        }
        result.push_back(std::move(row));
    }
    freexl_close(handle);
    return result;
}

namespace ss = orcus::spreadsheet;

class BareStrings : public ss::iface::import_shared_strings {
public:
    size_t append(std::string_view s) override
    {
        strings.emplace_back(s);
        return strings.size() - 1;
    }
    size_t add(std::string_view s) override { return append(s); }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void append_segment(std::string_view s) override { segments += s; }
    size_t commit_segments() override
    {
        strings.push_back(std::move(segments));
        segments.clear();
        return strings.size() - 1;
    }
    std::vector<std::string> strings;
    std::string segments;
};

class BareSheet : public ss::iface::import_sheet {
public:
    BareSheet(const BareStrings& strings, bool keep) : strings_(strings), keep_(keep) {}
    void set_auto(ss::row_t, ss::col_t, std::string_view) override {}
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t id) override
    {
        if (QVariant* cell = at(row, col); cell && id < strings_.strings.size())
            *cell = QString::fromStdString(strings_.strings[id]);
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override
    {
        if (QVariant* cell = at(row, col))
            *cell = value;
    }
    void set_bool(ss::row_t, ss::col_t, bool) override {}
    void set_date_time(ss::row_t, ss::col_t, int, int, int, int, int, double) override {}
    void set_format(ss::row_t, ss::col_t, size_t) override {}
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
    void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override {}
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

    BareRows rows;

private:
    QVariant* at(ss::row_t row, ss::col_t col)
    {
        if (!keep_ || row < 1 || col < 0 || col >= 8)
            return nullptr;
        if (rows.size() < size_t(row))
            rows.resize(size_t(row), std::vector<QVariant>(8));
        return &rows[size_t(row - 1)][size_t(col)];
    }
    const BareStrings& strings_;
    bool keep_;
};

// Cells name their place in A1 style ("H10001"); the sheet holds no ranges.
class A1References : public ss::iface::import_reference_resolver {
public:
    ss::src_address_t resolve_address(std::string_view a) override
    {
        ss::src_address_t r{0, 0, 0};
        size_t i = 0;
        for (; i < a.size() && a[i] >= 'A' && a[i] <= 'Z'; ++i)
            r.column = r.column * 26 + (a[i] - 'A' + 1);
        for (; i < a.size() && a[i] >= '0' && a[i] <= '9'; ++i)
            r.row = r.row * 10 + (a[i] - '0');
        --r.column;
        --r.row;
        return r;
    }
    ss::src_range_t resolve_range(std::string_view a) override { return {resolve_address(a), resolve_address(a)}; }
};

class BareFactory : public ss::iface::import_factory {
public:
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override
    {
        return &references;
    }
    ss::iface::import_shared_strings* get_shared_strings() override { return &strings; }
    ss::iface::import_sheet* append_sheet(ss::sheet_t index, std::string_view name) override
    {
        sheets.push_back(std::make_unique<BareSheet>(strings, index == 0));
        names.emplace_back(name);
        return sheets.back().get();
    }
    ss::iface::import_sheet* get_sheet(std::string_view name) override
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return sheets[i].get();
        return nullptr;
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override
    {
        return index >= 0 && size_t(index) < sheets.size() ? sheets[size_t(index)].get() : nullptr;
    }
    void finalize() override {}

    A1References references;
    BareStrings strings;
    std::vector<std::unique_ptr<BareSheet>> sheets;
    std::vector<std::string> names;
};

BareRows orcusRows(const QString& path)
{
    BareFactory factory;
    orcus::orcus_xlsx reader(&factory);
    reader.read_file(QFile::encodeName(path).toStdString());
    if (factory.sheets.empty())
        throw std::runtime_error("orcus: no worksheet");
    return std::move(factory.sheets.front()->rows);
}

// Every part of the user's package inflated once, as any reading of that file must (libzip, which
// inflates faster than liborcus' own reader does).
qint64 inflateParts(const QString& path)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip)
        throw std::runtime_error("zip_open failed");
    qint64 total = 0;
    std::vector<char> buffer(65536);
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_file_t* entry = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!entry)
            throw std::runtime_error("zip_fopen_index failed");
        for (zip_int64_t n; (n = zip_fread(entry, buffer.data(), buffer.size())) > 0;)
            total += n;
        zip_fclose(entry);
    }
    zip_discard(zip);
    return total;
}

// The floor of an .xlsx: the user's package inflated, and liborcus reading the same cells from the
// package as the service's rewrite hands it over (relative part names, the sheet's inline texts as
// shared strings, those parts stored). The rewrite itself is the service's cost, not the floor's.
BareRows xlsxFloorRows(const QString& path, const QString& orcusReadable)
{
    if (inflateParts(path) <= 0)
        throw std::runtime_error("nothing inflated");
    return orcusRows(orcusReadable);
}

// The history lines the import writes for each new employee (its filled fields but the mnemonic
// code, then one line for the whole import), one statement each.
void bareHistory(const BareRows& rows)
{
    QSqlQuery q(Db::Connection());
    if (!q.prepare(QStringLiteral("insert into xhistory (dt, operno, opername, sitename, kind, xkey, label, action, "
                                  "field, oldval, newval) values (:dt, :operno, :opername, :sitename, :kind, :xkey, :label, "
                                  ":action, :field, :oldval, :newval)")))
        throw std::runtime_error(q.lastError().text().toStdString());
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const QString site = QSysInfo::machineHostName();
    const QString kind = QStringLiteral("person");
    const QString action = QStringLiteral("导入");
    const QString empty = QStringLiteral("");
    const QString names[] = {QStringLiteral(":dt"),   QStringLiteral(":operno"), QStringLiteral(":opername"),
                             QStringLiteral(":sitename"), QStringLiteral(":kind"), QStringLiteral(":xkey"),
                             QStringLiteral(":label"), QStringLiteral(":action"), QStringLiteral(":field"),
                             QStringLiteral(":oldval"), QStringLiteral(":newval")};
    const int columns[] = {0, 1, 3, 5, 6, 7};
    const QString titles[] = {QStringLiteral("员工编码"), QStringLiteral("姓名"), QStringLiteral("部门编码"),
                              QStringLiteral("性别"), QStringLiteral("年龄"), QStringLiteral("职务")};
    auto line = [&](const QString& key, const QString& label, const QString& field, const QString& value) {
        const QString values[] = {now, CurrentOperNo, CurrentOperName, site, kind, key, label, action, field, empty, value};
        for (int i = 0; i < 11; ++i)
            q.bindValue(names[i], values[i]);
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    };
    for (const auto& row : rows) {
        const QString key = row[0].toString();
        const QString label = key + QLatin1Char(' ') + row[1].toString();
        for (int i = 0; i < 6; ++i)
            if (const QString value = row[size_t(columns[i])].toString(); !value.isEmpty())
                line(key, label, titles[i], value);
    }
    line(empty, QStringLiteral("导入员工 %1 条").arg(rows.size()), empty, empty);
}

// The mnemonic code the import makes for each row's name (the sheet leaves them empty), made once
// before anything is timed: the floor stores the same rows, making them is the service's cost.
std::vector<QString> mnemonicCodes;

// Values bound by name: Qt spells out a name for each value bound by position, which costs more
// than the insert itself. The columns the sheet leaves empty hold '' as the import writes them.
void bareInsert(const BareRows& rows, bool withHistory)
{
    if (mnemonicCodes.size() != rows.size())
        throw std::runtime_error("no mnemonic code for each row");
    Db::Exec(QStringLiteral("begin immediate"));
    QSqlQuery q(Db::Connection());
    if (!q.prepare(QStringLiteral("insert into person (psno, psname, hlpcode, bmno, sex, age, job, sfz, bankname, bankacct) "
                                  "values (:psno, :psname, :hlpcode, :bmno, :sex, :age, :job, '', '', '')")))
        throw std::runtime_error(q.lastError().text().toStdString());
    const QString psno = QStringLiteral(":psno"), psname = QStringLiteral(":psname"), hlpcode = QStringLiteral(":hlpcode"),
                  bmno = QStringLiteral(":bmno"), sex = QStringLiteral(":sex"), age = QStringLiteral(":age"),
                  job = QStringLiteral(":job");
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        q.bindValue(psno, row[0]);
        q.bindValue(psname, row[1]);
        q.bindValue(hlpcode, mnemonicCodes[i]);
        q.bindValue(bmno, row[3]);
        q.bindValue(sex, row[5]);
        q.bindValue(age, row[6].toInt());
        q.bindValue(job, row[7]);
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    }
    if (withHistory)
        bareHistory(rows);
    Db::Exec(QStringLiteral("commit"));
}

// The floor as one call, so that a profiler can take it whole (as serviceImport).
[[gnu::noinline]] void floorImport(const std::function<BareRows()>& floorRead, bool withHistory)
{
    bareInsert(floorRead(), withHistory);
}

// ---- the import as the form runs it

[[gnu::noinline]] ImportSaveOutcome serviceImport(const QString& path)
{
    const WorkbookSheet sheet = ReadWorkbook(path);
    ImportList list(ImportKind::Persons);
    list.appendSheet(sheet, QFileInfo(path).fileName());
    return list.save();
}

void check(const char* what, int written)
{
    if (written != kEmployees || importedCount() != kEmployees)
        throw std::runtime_error(std::string(what) + ": wrong number of employees written");
}

struct Figures {
    double service = 0;
    double serviceWithoutHistory = 0;
    double floor = 0;
    double floorWithHistory = 0;
};

// The service and its floor timed in turn, run after run, so that a change of load on a shared
// machine falls on both alike; the medians of each.
std::pair<double, double> inTurn(const char* label, int runs, const std::function<void()>& service,
                                 const std::function<void()>& floor)
{
    std::vector<double> a;
    std::vector<double> b;
    for (int i = 0; i < runs; ++i)
        for (auto [work, times] : {std::pair{&service, &a}, std::pair{&floor, &b}}) {
            clearImported();
            QElapsedTimer clock;
            clock.start();
            (*work)();
            times->push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    const double serviceMs = a[a.size() / 2];
    const double floorMs = b[b.size() / 2];
    std::printf("  %-46s service %7.1f ms, floor %7.1f ms = %.2f x (medians of %d in turn)\n", label, serviceMs, floorMs,
                serviceMs / floorMs, runs);
    return {serviceMs, floorMs};
}

Figures measure(const char* kind, const QString& path, const std::function<BareRows()>& floorRead)
{
    std::printf("\n%s: %s (%lld bytes)\n", kind, qUtf8Printable(QFileInfo(path).fileName()),
                qlonglong(QFileInfo(path).size()));
    Figures f;
    WorkbookSheet sheet;
    MedianMs("  ReadWorkbook", kRuns, [&] { sheet = ReadWorkbook(path); });
    ImportList list(ImportKind::Persons);
    MedianMs("  ImportList: fill from the sheet", kRuns, [&] { list.clear(); }, [&] {
        list.appendSheet(sheet, QFileInfo(path).fileName());
    });
    MedianMs("  ImportList: check and save", kRuns, clearImported, [&] { check("save", list.save().written); });
    {
        History::MeasureWithout off;
        MedianMs("  ImportList: check and save, no history lines", kRuns, clearImported,
                 [&] { check("save", list.save().written); });
    }
    BareRows bare;
    MedianMs("  floor: library reads the cells", kRuns, [&] { bare = floorRead(); });
    if (int(bare.size()) != kEmployees)
        throw std::runtime_error("floor read the wrong number of rows");
    MedianMs("  floor: bare inserts in one transaction", kRuns, clearImported, [&] { bareInsert(bare, false); });

    clearImported();
    check("service", serviceImport(path).written);
    const QString imported = storedEmployees();
    clearImported();
    floorImport(floorRead, false);
    if (storedEmployees() != imported)
        throw std::runtime_error("the floor stores other rows than the import");

    {
        History::MeasureWithout off;
        std::tie(f.serviceWithoutHistory, f.floor) = inTurn(
            "read and save, no history lines:", kPairedRuns, [&] { check("service", serviceImport(path).written); },
            [&] {
                floorImport(floorRead, false);
                check("floor", kEmployees);
            });
    }
    std::tie(f.service, f.floorWithHistory) = inTurn(
        "read and save with the history lines:", kPairedRuns, [&] { check("service", serviceImport(path).written); },
        [&] {
            floorImport(floorRead, true);
            check("floor", kEmployees);
        });
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    CurrentOperNo = QStringLiteral("001");
    CurrentOperName = QStringLiteral("系统管理员");
    SampleOptions options;
    options.employees = 60;
    CreateSampleWorkshop(dir.filePath(QStringLiteral("data/tqsl.db")), options);
    const QStringList departs = leafDeparts();

    const QString xls = dir.filePath(QStringLiteral("employees.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("employees.xlsx"));
    QElapsedTimer writing;
    writing.start();
    runScript(QStringLiteral("perl"), QStringList{QStringLiteral("-e"), QString::fromUtf8(kPerl), xls,
                                                  QString::number(kEmployees)} + departs);
    runScript(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(kPython), xlsx,
                                                              QString::number(kEmployees)} + departs);
    std::printf("%d employees in %lld leaf departments written by Spreadsheet::WriteExcel and openpyxl in %.1f s\n",
                kEmployees, qlonglong(departs.size()), double(writing.elapsed()) / 1000);

    // liborcus cannot follow openpyxl's package as it is (absolute part names, inline texts).
    QTemporaryDir readable;
    const QString orcusReadable = OrcusReadableXlsx(xlsx, readable.path());
    if (orcusReadable == xlsx)
        throw std::runtime_error("expected openpyxl's package to need rewriting");
    MedianMs(".xlsx: inflating the user's package (libzip)", kRuns, [&] { inflateParts(xlsx); });
    const BareRows xlsRows = freexlRows(xls);
    const BareRows xlsxRows = xlsxFloorRows(xlsx, orcusReadable);
    for (size_t i = 0; i < xlsRows.size(); ++i) {
        if (i >= xlsxRows.size() || xlsRows[i][1] != xlsxRows[i][1])
            throw std::runtime_error("the two workbooks hold different names");
        mnemonicCodes.push_back(MakeHlpCode(xlsRows[i][1].toString().trimmed()));
    }

    // For a profiler: PROFILE_ONLY=xls or xlsx runs only the service import (PROFILE_RUNS times, 30
    // unless told), floor-xls or floor-xlsx only the floor (floorImport); PROFILE_NO_HISTORY=1
    // without the history lines.
    if (const QByteArray only = qgetenv("PROFILE_ONLY"); !only.isEmpty()) {
        const QString path = only.endsWith("xls") ? xls : xlsx;
        const bool noHistory = qEnvironmentVariableIsSet("PROFILE_NO_HISTORY");
        std::optional<History::MeasureWithout> off;
        if (noHistory)
            off.emplace();
        for (int i = 0, n = qEnvironmentVariableIntValue("PROFILE_RUNS"); i < (n ? n : 30); ++i) {
            clearImported();
            if (only.startsWith("floor"))
                floorImport([&] { return only.endsWith("xls") ? freexlRows(xls) : xlsxFloorRows(xlsx, orcusReadable); }, !noHistory);
            else
                serviceImport(path);
        }
        return 0;
    }
    const Figures a = measure(".xls", xls, [&] { return freexlRows(xls); });
    const Figures b = measure(".xlsx", xlsx, [&] { return xlsxFloorRows(xlsx, orcusReadable); });
    std::printf("\nimport of %d employees without the history lines: .xls %.2f x floor, .xlsx %.2f x floor "
                "(goal: within 1.3 x)\n",
                kEmployees, a.serviceWithoutHistory / a.floor, b.serviceWithoutHistory / b.floor);
    std::printf("with the history lines in the floor: .xls %.2f x, .xlsx %.2f x\n", a.service / a.floorWithHistory,
                b.service / b.floorWithHistory);
    return 0;
}
