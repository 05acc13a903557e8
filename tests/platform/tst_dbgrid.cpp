// The list grid as the forms use it: columns and formats, footer, red rows, tick column, sorting
// by title, editing, find, export read back by FreeXL, and print read back from the PDF.
#include "MessageRecorder.h"
#include "ModalDriver.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/DisplayFormat.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridPrinter.h"
#include "platform/XlsWriter.h"
#include "platform/XlsxWriter.h"
#include "shell/Application.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QFontMetrics>
#include <QtTest>
#include <freexl.h>

namespace {

const QMetaType kText = QMetaType::fromType<QString>();
const QMetaType kInt = QMetaType::fromType<int>();
const QMetaType kDouble = QMetaType::fromType<double>();

// Piece-work records as a list shows them; check_state 0 = not yet reviewed. The first five are
// the ones the cases name; longer lists repeat the pattern.
ResultSet PieceRows(int count = 5)
{
    ResultSet rs;
    rs.columns = {"pid", "psno", "psname", "gxname", "price", "sl", "je", "check_state"};
    rs.types = {kInt, kText, kText, kText, kDouble, kDouble, kDouble, kInt};
    rs.rows = {
        {qlonglong(100), "P01", "张三", "缝制工序0", 0.12345, 10.0, 1.23, qlonglong(0)},
        {qlonglong(101), "P02", "李四", "缝制工序1", 0.24690, 15.0, 3.70, qlonglong(1)},
        {qlonglong(102), "P03", "王五", "缝制工序2", 0.37035, 20.0, 7.41, qlonglong(0)},
        {qlonglong(103), "P04", "赵六", "缝制工序3", 0.12345, 25.0, 3.09, qlonglong(1)},
        {qlonglong(104), "P05", "钱七", "缝制工序4", 0.24690, 25.0, 6.17, qlonglong(0)},
    };
    rs.rows.resize(size_t(std::min(count, 5)));
    for (int i = 5; i < count; ++i) {
        QVariantList row = rs.rows[size_t(i % 5)];
        const double price = 0.12345 * (1 + i % 3);
        row[0] = qlonglong(100 + i);
        row[3] = QStringLiteral("缝制工序%1").arg(i);
        row[4] = price;
        row[5] = double(10 + i);
        row[6] = std::round(price * (10 + i) * 100) / 100;
        row[7] = qlonglong(i % 2);
        rs.rows.push_back(row);
    }
    return rs;
}

std::vector<GridColumn> PieceColumns()
{
    return {
        {.field = "psno", .title = "员工编码", .width = 70},
        {.field = "psname", .title = "员工姓名", .width = 80},
        {.field = "gxname", .title = "工序名称", .width = 100, .footer = FooterKind::Text, .footerText = "合计："},
        {.field = "price", .title = "单价", .width = 80, .format = "0.00000"},
        {.field = "sl", .title = "数量", .width = 60, .footer = FooterKind::Sum},
        {.field = "je", .title = "金额", .width = 80, .format = "0.00", .footer = FooterKind::Sum},
        {.field = "pid", .title = "记录号", .visible = false, .footer = FooterKind::Count},
    };
}

// A list grid over its dataset, as a form holds them.
struct ListFixture {
    ClientDataSet ds;
    DBGrid grid;

    explicit ListFixture(int rows = 5, bool show = false)
    {
        grid.setDataSet(&ds);
        grid.setColumns(PieceColumns());
        ds.load(PieceRows(rows));
        grid.resize(700, 300);
        if (show) {
            grid.show();
            grid.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&grid));
        }
    }
    QStringList column(const QString& field) const
    {
        QStringList values;
        for (int r = 0; r < ds.rowCount(); ++r)
            values << ds.value(r, field).toString();
        return values;
    }
    QPoint cellCentre(int row, int column) const
    {
        return grid.view()->visualRect(grid.view()->model()->index(row, column)).center();
    }
};

// A long list held by its keys, as the database lists are, over rows in memory in list order.
class MemorySource : public RowSource {
public:
    explicit MemorySource(ResultSet rs) : all_(std::move(rs)) {}
    QString keyField() const override { return QStringLiteral("pid"); }
    std::int64_t count() override { return std::int64_t(all_.rows.size()); }
    std::vector<std::int64_t> firstKeys(std::int64_t limit) override
    {
        std::vector<std::int64_t> keys = keys_();
        keys.resize(std::min(keys.size(), size_t(limit)));
        return keys;
    }
    std::vector<std::int64_t> lastKeys(std::int64_t limit) override
    {
        std::vector<std::int64_t> keys = keys_();
        keys.erase(keys.begin(), keys.end() - std::min<long>(long(keys.size()), long(limit)));
        return keys;
    }
    KeyList keys() override { return {keys_(), {}}; }
    ResultSet rows(const std::vector<std::int64_t>& keys) override
    {
        ResultSet out = all_;
        out.rows.clear();
        for (const std::int64_t key : keys)
            out.rows.push_back(all_.rows[size_t(key - 100)]);
        return out;
    }
    std::optional<KeyedColumn> column(const QString& field) override
    {
        const int c = all_.columnIndex(field);
        if (c < 0)
            return std::nullopt;
        KeyedColumn out{keys_(), {}};
        for (const QVariantList& row : all_.rows)
            out.values.push_back(row.at(c));
        return out;
    }

private:
    std::vector<std::int64_t> keys_() const
    {
        std::vector<std::int64_t> keys;
        for (const QVariantList& row : all_.rows)
            keys.push_back(row.at(0).toLongLong());
        return keys;
    }
    ResultSet all_;
};

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// An .xlsx package by its parts, but for the one that holds the time it was written.
QByteArray partsOf(const QString& path)
{
    QByteArray parts;
    for (const QByteArray& name : run("unzip", {"-Z1", path}).split('\n')) {
        if (!name.isEmpty() && name != "docProps/core.xml")
            parts += name + '\n' + run("unzip", {"-p", path, QString::fromUtf8(name)});
    }
    return parts;
}

// Answers every file dialog while it lives and keeps the requests.
class FileDialogScript {
public:
    explicit FileDialogScript(FileDialogAnswer answer) : answer_(std::move(answer))
    {
        previous_ = FileDialogs::SetHandler([this](const FileDialogRequest& r) {
            requests << r;
            return answer_;
        });
    }
    ~FileDialogScript() { FileDialogs::SetHandler(std::move(previous_)); }
    QList<FileDialogRequest> requests;

private:
    FileDialogAnswer answer_;
    FileDialogs::Handler previous_;
};

// The first sheet of an .xls file as FreeXL reads it: texts as QString, numbers as double.
QList<QVariantList> ReadXls(const QString& path)
{
    QList<QVariantList> rows;
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK)
        return rows;
    unsigned count = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) == FREEXL_OK && freexl_worksheet_dimensions(handle, &count, &columns) == FREEXL_OK) {
        for (unsigned r = 0; r < count; ++r) {
            QVariantList row;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                    row << QStringLiteral("<unreadable>");
                else if (v.type == FREEXL_CELL_INT)
                    row << double(v.value.int_value);
                else if (v.type == FREEXL_CELL_DOUBLE)
                    row << v.value.double_value;
                else if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT)
                    row << QString::fromUtf8(v.value.text_value);
                else
                    row << QVariant();
            }
            rows << row;
        }
    }
    freexl_close(handle);
    return rows;
}

QString PdfText(const QString& path, int page = 0)
{
    QStringList args = {QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << path << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The cell editor open now (closed ones linger until deleted later).
QLineEdit* OpenEditor(QTableView* view)
{
    for (QLineEdit* e : view->findChildren<QLineEdit*>("cellEditor")) {
        if (e->isVisible())
            return e;
    }
    return nullptr;
}

// Receives what the grid leaves to its form (Enter in a read-only grid).
class FormStandIn : public QWidget {
public:
    int enters = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            ++enters;
    }
};

} // namespace

class TestDBGrid : public QObject {
    Q_OBJECT
private slots:
    void displayFormats_data();
    void displayFormats();
    void storedStampsShowAsQtWritesThem();
    void columnsShowTitlesFormatsAndAlignment();
    void columnsWidenToTheirContent();
    void footerFollowsTheRows();
    void redRowsFollowThePredicate();
    void tickColumnWorksInAReadOnlyGrid();
    void clickingATitleSortsWithoutReloading();
    void editingChecksNumbersAndEnterMovesOn();
    void findBarFindsShownTextAndWraps();
    void currentRowAndSignals();
    void exportWritesAllRowsOfTheVisibleColumns_data();
    void exportWritesAllRowsOfTheVisibleColumns();
    void exportProposesANameInTheLastFolderAndSaysWhereItWent();
    void exportDoesNothingWithoutDataOrWhenCancelled();
    void exportFailureReachesTheCaller();
    void exportOfALongWindowedListWritesTheSameFile();
    void printedGridReadsBackFromThePdf();
    void printOfALongWindowedListGivesTheSamePages();
    void longListPrintsOnSeveralPages();
    void previewShowsThePages();
};

void TestDBGrid::displayFormats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    QTest::newRow("amount") << QVariant(0.5) << "0.00" << "0.50";
    QTest::newRow("amount rounds half away") << QVariant(12.345) << "0.00" << "12.35";
    QTest::newRow("negative half") << QVariant(-2.5) << "0" << "-3";
    QTest::newRow("no negative zero") << QVariant(-0.001) << "0.00" << "0.00";
    QTest::newRow("price") << QVariant(0.123456) << "0.00000" << "0.12346";
    QTest::newRow("whole") << QVariant(qlonglong(7)) << "0" << "7";
    QTest::newRow("grouped") << QVariant(1234567.5) << "#,##0.00" << "1,234,567.50";
    QTest::newRow("optional decimals") << QVariant(1.5) << "0.##" << "1.5";
    QTest::newRow("optional decimals, whole") << QVariant(3.0) << "0.##" << "3";
    QTest::newRow("unit after") << QVariant(2.0) << "0.00元" << "2.00元";
    QTest::newRow("numeric text") << QVariant("3.14159") << "0.00" << "3.14";
    QTest::newRow("plain sum") << QVariant(0.1 + 0.2) << "" << "0.3";
    QTest::newRow("plain large") << QVariant(1e15) << "" << "1000000000000000";
    QTest::newRow("empty") << QVariant() << "0.00" << "";
    QTest::newRow("text stays") << QVariant("P01") << "0.00" << "P01";
    QTest::newRow("date of a date time") << QVariant("2019-05-01 10:20:30") << "yyyy-MM-dd" << "2019-05-01";
    QTest::newRow("time of a stamp with milliseconds") << QVariant("2024-02-29 23:59:59.999") << "yyyy-MM-dd HH:mm:ss"
                                                       << "2024-02-29 23:59:59";
    QTest::newRow("a day alone, with a time format") << QVariant("2024-03-05") << "yyyy-MM-dd HH:mm" << "2024-03-05 00:00";
    QTest::newRow("a format our writer leaves to Qt") << QVariant("2024-03-05 08:07:00") << "yyyy年M月d日 h:mm"
                                                      << "2024年3月5日 8:07";
    QTest::newRow("no such day: the text as it is") << QVariant("2023-02-29 08:00:00") << "yyyy-MM-dd" << "2023-02-29 08:00:00";
    QTest::newRow("no such hour: the text as it is") << QVariant("2024-03-05 24:00:00") << "yyyy-MM-dd" << "2024-03-05 24:00:00";
}

void TestDBGrid::displayFormats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    QCOMPARE(DisplayText(value, format), shown);
}

// Dates are read and written digit by digit for speed: the same text as Qt's parser and writer
// give, in every layout we store and the formats the grids use.
void TestDBGrid::storedStampsShowAsQtWritesThem()
{
    const QStringList stamps{"2024-02-29", "1999-12-31 23:59:59", "2026-03-01 08:00:00.007", "2024-01-05 00:00:00.000",
                             "0999-01-01 10:00:00"};
    const QStringList formats{"yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss.zzz", "dd.MM.yyyy",
                              "yyyy/MM/dd HH时mm分", "MM-dd"};
    for (const QString& stamp : stamps) {
        QDateTime qt;
        for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"})
            if (!qt.isValid())
                qt = QDateTime::fromString(stamp, QString::fromLatin1(f));
        QVERIFY(qt.isValid());
        for (const QString& format : formats)
            QCOMPARE(DisplayText(stamp, format), qt.toString(format));
    }
    // What such formats show besides digits; nothing is known of others.
    QCOMPARE(DateFormatSigns("yyyy-MM-dd HH:mm:ss"), QString("- :"));
    QCOMPARE(DateFormatSigns("dd.MM.yyyy"), QString("."));
    QVERIFY(DateFormatSigns("yyyy/MM/dd HH时mm分").isNull());   // Qt writes those, letters and all
    QVERIFY(DateFormatSigns("0.00").isNull());
    QVERIFY(DateFormatSigns("").isNull());
}

void TestDBGrid::columnsShowTitlesFormatsAndAlignment()
{
    ListFixture f;
    QCOMPARE(f.grid.objectName(), QString("grid"));
    const QAbstractItemModel* m = f.grid.view()->model();
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("员工姓名"));
    QCOMPARE(f.grid.displayText(1, 3), QString("0.24690"));
    QCOMPARE(f.grid.displayText(1, 5), QString("3.70"));
    QCOMPARE(m->data(m->index(1, 4)).toString(), QString("15"));
    QCOMPARE(m->data(m->index(0, 5), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(m->data(m->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(m->headerData(2, Qt::Vertical).toInt(), 3);   // row numbers

    // The hidden column is out; a column moved on screen moves in the on-screen order.
    QCOMPARE(f.grid.visibleColumns(), std::vector<int>({0, 1, 2, 3, 4, 5}));
    f.grid.view()->horizontalHeader()->moveSection(5, 0);
    QCOMPARE(f.grid.visibleColumns(), std::vector<int>({5, 0, 1, 2, 3, 4}));
    f.grid.setColumnVisible(6, true);
    QCOMPARE(f.grid.visibleColumns().back(), 6);
    QCOMPARE(f.grid.columnOf("JE"), 5);

    // New columns (the wage sheet lays them out again at every load) start from their definition.
    std::vector<GridColumn> fields = f.grid.columnsFromFields();
    QCOMPARE(int(fields.size()), 8);
    fields[0].visible = false;
    fields[2].title = "姓名";
    f.grid.setColumns(fields);
    QCOMPARE(f.grid.visibleColumns(), std::vector<int>({1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(f.grid.columnTitle(2), QString("姓名"));
    QCOMPARE(f.grid.columnTitle(3), QString("gxname"));
}

// A document number wider than its column shows whole after a load; short columns keep the
// width the form gave them, and one endless text does not take the whole screen.
void TestDBGrid::columnsWidenToTheirContent()
{
    ListFixture f;
    const QFontMetrics metrics(f.grid.view()->font());
    ResultSet rs = PieceRows(3);
    const QString docNo = QStringLiteral("JJ2026121200012345");
    rs.rows[1][rs.columnIndex(QStringLiteral("psno"))] = docNo;
    rs.rows[2][rs.columnIndex(QStringLiteral("gxname"))] = QString(300, QChar(0x5B57));
    f.ds.load(rs);
    QVERIFY(f.grid.columnWidth(0) >= metrics.horizontalAdvance(docNo));
    QCOMPARE(f.grid.columnWidth(1), 80);
    QCOMPARE(f.grid.columnWidth(2), 420);
    QCOMPARE(f.grid.columns()[0].width, 70);   // the form's own width stays as it was given

    // A load of shorter texts does not take back what the user sees.
    const int wide = f.grid.columnWidth(0);
    f.ds.load(PieceRows(3));
    QCOMPARE(f.grid.columnWidth(0), wide);
}

void TestDBGrid::footerFollowsTheRows()
{
    ListFixture f(5, true);
    QVERIFY(f.grid.findChild<QWidget*>("footer")->isVisible());
    QCOMPARE(f.grid.footerText(2), QString("合计："));
    QCOMPARE(f.grid.footerText(4), QString("95"));      // no format: as the number is
    QCOMPARE(f.grid.footerText(5), QString("21.60"));   // under "0.00"
    QCOMPARE(f.grid.footerText(6), QString("5"));
    QCOMPARE(f.grid.footerText(0), QString());

    f.ds.appendRow({{"sl", 1.5}, {"je", 0.005}});
    QCOMPARE(f.grid.footerText(4), QString("96.5"));
    QCOMPARE(f.grid.footerValue(6), 6.0);
    f.ds.setValue(0, "je", 100);
    f.ds.deleteRow(1);
    QCOMPARE(f.grid.footerText(5), QString("%1").arg(FormatNumber(f.ds.sum("je"), "0.00")));
    QCOMPARE(f.grid.footerText(6), QString("5"));
    f.ds.setFilterText("check_state=0");
    QCOMPARE(f.grid.footerText(6), QString::number(f.ds.rowCount()));
    QCOMPARE(f.grid.footerValue(4), f.ds.sum("sl"));

    // Without footer columns there is no footer row.
    std::vector<GridColumn> plain = PieceColumns();
    for (GridColumn& c : plain)
        c.footer = FooterKind::None;
    f.grid.setColumns(plain);
    QVERIFY(!f.grid.hasFooter());
    QVERIFY(!f.grid.findChild<QWidget*>("footer")->isVisible());
}

void TestDBGrid::redRowsFollowThePredicate()
{
    ListFixture f;
    f.grid.setRedRows([](const DataRow& r) { return r.value("check_state").toInt() == 0; });
    const QAbstractItemModel* m = f.grid.view()->model();
    auto red = [&](int row) { return m->data(m->index(row, 1), Qt::ForegroundRole).value<QBrush>().color() == Qt::red; };
    QVERIFY(red(0));
    QVERIFY(!red(1));
    QVERIFY(red(2));
    f.ds.setValue(0, "check_state", 1);   // reviewed in place: black at once
    QVERIFY(!red(0));
    QVERIFY(!f.grid.isRowRed(0));
    QVERIFY(f.grid.isRowRed(2));
}

void TestDBGrid::tickColumnWorksInAReadOnlyGrid()
{
    ListFixture f(5, true);
    f.ds.setKeyFields({"pid"});
    f.grid.setReadOnly(true);
    f.grid.setTickColumn(true);
    QCOMPARE(f.grid.columnOf(DBGrid::kTickField), 0);
    QCOMPARE(f.grid.columnOf("psno"), 1);
    QTableView* view = f.grid.view();
    QVERIFY(!(view->model()->flags(view->model()->index(0, 2)) & Qt::ItemIsEditable));

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, f.cellCentre(1, 0));
    QCOMPARE(f.grid.tickedRows(), std::vector<int>({1}));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, f.cellCentre(3, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, f.cellCentre(1, 0));
    QCOMPARE(f.grid.tickedRows(), std::vector<int>({3}));
    view->setFocus();
    view->setCurrentIndex(view->model()->index(4, 0));
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(f.grid.tickedRows(), std::vector<int>({3, 4}));
    QVERIFY(!f.ds.hasChanges());   // ticks mark rows; they change no data

    // Ticks travel with their rows when sorted, and "全选" ticks every visible row.
    f.ds.sortBy("pid", Qt::DescendingOrder);
    QCOMPARE(f.grid.tickedRows(), std::vector<int>({0, 1}));
    QCOMPARE(f.ds.value(0, "pid").toInt(), 104);
    f.grid.setAllTicked(true);
    QCOMPARE(int(f.grid.tickedRows().size()), 5);
    f.grid.setAllTicked(false);
    QVERIFY(f.grid.tickedRows().empty());

    // A load clears the ticks; the tick column stays in front whatever columns come later.
    f.grid.setTicked(2, true);
    f.ds.load(PieceRows());
    QVERIFY(f.grid.tickedRows().empty());
    f.grid.setColumns(PieceColumns());
    QCOMPARE(f.grid.columnOf(DBGrid::kTickField), 0);
}

void TestDBGrid::clickingATitleSortsWithoutReloading()
{
    ListFixture f(5, true);
    QSignalSpy resets(&f.ds, &QAbstractItemModel::modelReset);
    f.grid.setCurrentRow(1);   // pid 101, sl 15
    QHeaderView* header = f.grid.view()->horizontalHeader();
    auto clickTitle = [&](int column) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    clickTitle(5);   // 金额
    QCOMPARE(f.column("je"), QStringList({"1.23", "3.09", "3.7", "6.17", "7.41"}));
    QCOMPARE(f.ds.sortOrder(), Qt::AscendingOrder);
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 5);
    QCOMPARE(f.ds.value(f.grid.currentRow(), "pid").toInt(), 101);   // the same record stays current
    clickTitle(5);
    QCOMPARE(f.column("je"), QStringList({"7.41", "6.17", "3.7", "3.09", "1.23"}));
    QCOMPARE(f.ds.sortOrder(), Qt::DescendingOrder);
    clickTitle(1);   // 员工姓名 by pinyin: li, qian, wang, zhang, zhao
    QCOMPARE(f.column("psname"), QStringList({"李四", "钱七", "王五", "张三", "赵六"}));
    QCOMPARE(resets.count(), 0);

    // The marker follows a sort set by the form too, and a grid can refuse to sort.
    f.ds.sortBy("sl");
    QCOMPARE(header->sortIndicatorSection(), 4);
    f.grid.setSortable(false);
    QVERIFY(!header->isSortIndicatorShown());
    clickTitle(1);
    QCOMPARE(f.ds.sortColumn(), f.ds.field("sl"));
}

void TestDBGrid::editingChecksNumbersAndEnterMovesOn()
{
    ListFixture f(5, true);
    std::vector<GridColumn> columns = PieceColumns();
    columns[3].readOnly = true;   // 单价: computed elsewhere, tinted
    columns[3].background = InfoColour();
    f.grid.setColumns(columns);
    f.grid.setReadOnly(false);
    QTableView* view = f.grid.view();
    const QAbstractItemModel* m = view->model();
    QCOMPARE(m->data(m->index(0, 3), Qt::BackgroundRole).value<QBrush>().color(), InfoColour());
    QVERIFY(!(m->flags(m->index(0, 3)) & Qt::ItemIsEditable));

    view->setFocus();
    view->setCurrentIndex(m->index(0, 2));   // 工序名称
    QTest::keyClick(view, Qt::Key_Return);    // not editing: on to the next editable cell
    QCOMPARE(view->currentIndex().column(), 4);   // 单价 is skipped
    QTest::keyClick(view, Qt::Key_1);         // typing starts the editor
    QLineEdit* editor = OpenEditor(view);
    QVERIFY(editor);
    QTest::keyClicks(editor, "2a.5x");        // letters never reach the box
    QCOMPARE(editor->text(), QString("12.5"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(f.ds.value(0, "sl").toDouble(), 12.5);
    QCOMPARE(f.grid.footerText(4), QString("97.5"));
    QCOMPARE(view->currentIndex().column(), 5);
    QTest::keyClick(view, Qt::Key_Return);    // end of the row: first editable cell of the next
    QCOMPARE(view->currentIndex(), m->index(1, 0));

    // Emptying a number stores NULL; a lone sign changes nothing.
    view->setCurrentIndex(m->index(1, 5));
    QTest::keyClick(view, Qt::Key_F2);
    editor = OpenEditor(view);
    QVERIFY(editor);
    QCOMPARE(editor->text(), QString("3.7"));
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(!f.ds.value(1, "je").isValid());
    view->setCurrentIndex(m->index(2, 4));
    QTest::keyClick(view, Qt::Key_Minus);
    QVERIFY(OpenEditor(view));
    QTest::keyClick(OpenEditor(view), Qt::Key_Return);
    QCOMPARE(f.ds.value(2, "sl").toDouble(), 20.0);

    // A read-only grid leaves Enter to its form (which moves to the next control).
    FormStandIn form;
    ClientDataSet ds;
    auto* grid = new DBGrid(&form);
    grid->setDataSet(&ds);
    grid->setReadOnly(true);
    ds.load(PieceRows());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Return);
    QCOMPARE(form.enters, 1);
    QCOMPARE(grid->currentRow(), 0);
}

void TestDBGrid::findBarFindsShownTextAndWraps()
{
    ListFixture f(10, true);
    QWidget* bar = f.grid.findChild<QWidget*>("findBar");
    QVERIFY(!bar->isVisible());
    f.grid.view()->setFocus();
    QTest::keyClick(f.grid.view(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar->isVisible());
    QVERIFY(f.grid.findChild<QLineEdit*>("edtFind")->hasFocus());

    QVERIFY(f.grid.findNext("李四"));
    QCOMPARE(f.grid.currentRow(), 1);
    QVERIFY(f.grid.findNext("李四"));
    QCOMPARE(f.grid.currentRow(), 6);
    QVERIFY(f.grid.findNext("李四"));   // wraps to the top
    QCOMPARE(f.grid.currentRow(), 1);
    QVERIFY(f.grid.findNext("0.37035"));   // the shown text of a price, not its stored value
    QCOMPARE(f.grid.view()->currentIndex().column(), 3);
    QVERIFY(f.grid.findNext("p03"));   // without regard to case; the next after this cell
    QCOMPARE(f.grid.currentRow(), 7);
    QVERIFY(!f.grid.findNext("107"));   // pid 107 is in a hidden column
    QCOMPARE(f.grid.currentRow(), 7);
    QVERIFY(f.grid.findChild<QLabel*>("lblFindResult")->text().contains("107"));

    QTest::keyClick(f.grid.findChild<QLineEdit*>("edtFind"), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
}

void TestDBGrid::currentRowAndSignals()
{
    ClientDataSet ds;
    DBGrid grid;
    QSignalSpy current(&grid, &DBGrid::currentRowChanged);
    QSignalSpy doubleClicks(&grid, &DBGrid::rowDoubleClicked);
    grid.setDataSet(&ds);
    grid.setColumns(PieceColumns());
    QCOMPARE(grid.currentRow(), -1);
    ds.load(PieceRows());
    QCOMPARE(grid.currentRow(), 0);   // a loaded list starts on its first row
    QCOMPARE(current.last().at(0).toInt(), 0);
    grid.setCurrentRow(4);
    QCOMPARE(current.last().at(0).toInt(), 4);
    ds.deleteRow(4);
    QCOMPARE(grid.currentRow(), 3);
    QCOMPARE(current.last().at(0).toInt(), 3);

    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QPoint cell = grid.view()->visualRect(grid.view()->model()->index(2, 1)).center();
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(doubleClicks.count(), 1);
    QCOMPARE(doubleClicks.last().at(0).toInt(), 2);

    ResultSet empty = PieceRows(0);
    ds.load(empty);
    QCOMPARE(grid.currentRow(), -1);
    QCOMPARE(current.last().at(0).toInt(), -1);
    ds.close();
    QVERIFY(!grid.isOpen());

    // A form's dataset member dies before the grid among its children.
    DBGrid survivor;
    {
        ClientDataSet gone;
        survivor.setDataSet(&gone);
        gone.load(PieceRows());
        survivor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&survivor));
    }
    QVERIFY(!survivor.isOpen());
    QCOMPARE(survivor.currentRow(), -1);
    survivor.repaint();
}

void TestDBGrid::exportWritesAllRowsOfTheVisibleColumns_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("name without type") << "list" << "Excel Files(*.xls)" << "list.xls";
    QTest::newRow("upper-case type") << "report.XLS" << "Excel Files(*.xls)" << "report.XLS.xls";
    QTest::newRow("type given") << "report.xls" << "Excel Files(*.xls)" << "report.xls";
    QTest::newRow("answer without filter") << "计件数据" << "" << "计件数据.xls";
    QTest::newRow("xlsx chosen") << "book" << "Excel 2007 文件(*.xlsx)" << "book.xlsx";
    QTest::newRow("offered name, xlsx chosen") << "工资表.xls" << "Excel 2007 文件(*.xlsx)" << "工资表.xlsx";
}

void TestDBGrid::exportWritesAllRowsOfTheVisibleColumns()
{
    QFETCH(QString, chosen);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QTemporaryDir dir;
    SetAppDirOverride(dir.path());
    ListFixture f;
    f.grid.setTickColumn(true);
    f.grid.setTicked(0, true);
    f.grid.view()->horizontalHeader()->moveSection(f.grid.columnOf("je"), 1);   // 金额 right after the ticks
    f.ds.setFilterText("check_state=1");   // two rows on screen; the file gets all five
    QCOMPARE(f.ds.rowCount(), 2);
    const QString path = dir.filePath(written);
    {
        QFile old(path);   // an existing file is replaced
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }

    FileDialogScript dialogs({dir.filePath(chosen), filter});
    MessageRecorder boxes;
    ExportGridToXls(&f.grid);
    SetAppDirOverride(QString());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("已导出到 %1\n共 5 行").arg(QDir::toNativeSeparators(path)));
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests[0].kind, FileDialogRequest::Kind::Save);
    QCOMPARE(dialogs.requests[0].startDir, dir.path() + "/");
    QCOMPARE(dialogs.requests[0].filters, QString("Excel Files(*.xls);;Excel 2007 文件(*.xlsx)"));
    QVERIFY(QFileInfo(path).size() > 100);
    QCOMPARE(QDir(dir.path()).entryList({"*.xls*"}, QDir::Files), QStringList{written});

    if (written.endsWith(".xlsx")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(2), QByteArray("PK"));
        return;
    }
    const QList<QVariantList> rows = ReadXls(path);
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[0], QVariantList({"金额", "员工编码", "员工姓名", "工序名称", "单价", "数量"}));
    QCOMPARE(rows[1], QVariantList({1.23, "P01", "张三", "缝制工序0", 0.12345, 10.0}));
    QCOMPARE(rows[5][2].toString(), QString("钱七"));
    QCOMPARE(rows[3][4].toDouble(), 0.37035);
}

// The dialog offers what is exported, named by the caller or after the form, in the folder of the
// last export while that folder exists; the box afterwards says where the file went.
void TestDBGrid::exportProposesANameInTheLastFolderAndSaysWhereItWent()
{
    QTemporaryDir dir;
    SetAppDirOverride(dir.path());
    const QString documents = DocumentDir();
    QWidget form;
    form.setWindowTitle(QStringLiteral("员工信息"));
    auto* grid = new DBGrid(&form);
    ClientDataSet ds;
    ds.load(PieceRows());
    grid->setDataSet(&ds);
    QVERIFY(QDir(dir.path()).mkpath("月报"));
    const QString chosenDir = QDir(dir.filePath("月报")).absolutePath();

    struct Case {
        QString name;          // given by the caller
        QString proposed;
        QString startDir;
        QString answer;        // empty: cancelled
    };
    const QList<Case> cases{
        {QString(), "员工信息.xls", documents, chosenDir + "/员工.xls"},
        {ExportNameOfMonth("工资表", 2026, 12), "工资表2026年12月.xls", chosenDir + "/", QString()},
        {ExportNameOfRange("计件数据", "2026-12-01", "2026-12-31"), "计件数据2026-12-01至2026-12-31.xls",
         chosenDir + "/", chosenDir + "/计件.xls"},
        {ExportNameOfRange("订单/查询", "2026-12-12", "2026-12-12"), "订单_查询2026-12-12.xls", chosenDir + "/",
         QString()},
        {ExportNameOfMonth("部门工资分级汇总表", 0, 0), "部门工资分级汇总表.xls", chosenDir + "/", QString()},
    };
    for (const Case& c : cases) {
        FileDialogScript dialogs({c.answer, QString()});
        MessageRecorder boxes;
        ExportGridToXls(grid, c.name);
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].proposedName, c.proposed);
        QCOMPARE(dialogs.requests[0].startDir, c.startDir);
        if (c.answer.isEmpty()) {
            QCOMPARE(boxes.count(), 0);   // cancelled: nothing to say
            continue;
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QCOMPARE(boxes.last().icon, MsgIcon::Information);
        QCOMPARE(boxes.last().text, QStringLiteral("已导出到 %1\n共 5 行").arg(QDir::toNativeSeparators(c.answer)));
        QVERIFY(QFileInfo::exists(c.answer));
    }

    // A remembered folder that is gone sends the dialog back to the documents folder.
    QVERIFY(QDir(chosenDir).removeRecursively());
    FileDialogScript dialogs({QString(), QString()});
    ExportGridToXls(grid);
    QCOMPARE(dialogs.requests[0].startDir, documents);
    grid->setDataSet(nullptr);
    SetAppDirOverride(QString());
}

void TestDBGrid::exportDoesNothingWithoutDataOrWhenCancelled()
{
    QTemporaryDir dir;
    SetAppDirOverride(dir.path());
    FileDialogScript cancel({QString(), QString()});
    MessageRecorder boxes;
    DBGrid bare;
    ExportGridToXls(&bare);
    ExportGridToXls(nullptr);
    ListFixture f;
    f.ds.close();
    ExportGridToXls(&f.grid);
    QCOMPARE(cancel.requests.size(), 0);   // no dataset: not even the dialog

    f.ds.load(PieceRows());
    ExportGridToXls(&f.grid);
    QCOMPARE(cancel.requests.size(), 1);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(boxes.count(), 0);
    SetAppDirOverride(QString());
}

void TestDBGrid::exportFailureReachesTheCaller()
{
    QTemporaryDir dir;
    ListFixture f;
    FileDialogScript dialogs({dir.filePath("no such folder/list.xls"), QString()});
    MessageRecorder boxes;
    QVERIFY_THROWS_EXCEPTION(AppError, ExportGridToXls(&f.grid));
    QCOMPARE(boxes.count(), 0);   // the caller shows the failure
}

// A windowed list is written as it is read, a batch at a time, and not held afterwards; the file
// is the one the whole list in memory gives, byte for byte, in the grid's sorted order (an .xlsx
// part by part: it carries the second it was written).
void TestDBGrid::exportOfALongWindowedListWritesTheSameFile()
{
    QTemporaryDir dir;
    const int rows = 9500;   // more than two batches and the screens read at opening
    ListFixture whole(rows);
    ClientDataSet windowed;
    DBGrid grid;
    grid.setDataSet(&windowed);
    grid.setColumns(PieceColumns());
    windowed.loadWindowed(std::make_shared<MemorySource>(PieceRows(rows)));
    for (ClientDataSet* ds : {&whole.ds, &windowed})
        ds->sortBy("gxname", Qt::DescendingOrder);
    const int fetched = windowed.fetchedRowCount();
    QVERIFY(fetched <= 200);
    const bool canUnzip = !QStandardPaths::findExecutable("unzip").isEmpty();
    for (const bool xlsx : {false, true}) {
        const QString streamed = dir.filePath(xlsx ? "streamed.xlsx" : "streamed.xls");
        const QString held = dir.filePath(xlsx ? "held.xlsx" : "held.xls");
        WriteGridTo(grid, streamed, xlsx);
        const SpreadsheetTable table = GridToSpreadsheetTable(whole.grid);
        QCOMPARE(table.rows.size(), size_t(rows));
        xlsx ? WriteXlsx(held, table) : WriteXls(held, table);
        QVERIFY(QFileInfo(streamed).size() > 100000);
        if (!xlsx)
            QVERIFY(contentsOf(streamed) == contentsOf(held));
        else if (canUnzip) {
            const QByteArray parts = partsOf(held);
            QVERIFY(parts.size() > 100000);
            QVERIFY(partsOf(streamed) == parts);
        }
        QCOMPARE(windowed.fetchedRowCount(), fetched);
    }
}

void TestDBGrid::printedGridReadsBackFromThePdf()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    QTemporaryDir dir;
    ListFixture f;
    f.grid.setTickColumn(true);
    f.grid.setColumnVisible(f.grid.columnOf("gxname"), false);
    f.grid.setColumnVisible(f.grid.columnOf("psno"), false);
    GridPrinter prt(&f.grid);
    prt.setPageHeader("工资发放表");
    prt.setTextBefore("  %[v1]  %[v2]");
    prt.setVariable("v1", "工资月份：2019年5月");
    prt.setMargins(QMarginsF(1, 1, 1, 1));
    QCOMPARE(prt.textBefore(), QString("  工资月份：2019年5月  %[v2]"));
    const QString pdf = dir.filePath("list.pdf");
    prt.writePdf(pdf);

    const QString text = PdfText(pdf);
    QVERIFY2(text.contains("工资发放表"), qPrintable(text));
    QVERIFY(text.contains("工资月份：2019年5月"));
    QVERIFY(!text.contains("%[v1]"));
    QVERIFY(text.contains("员工姓名"));
    QVERIFY(text.contains("赵六"));
    QVERIFY(text.contains("0.37035"));
    QVERIFY(text.contains("21.60"));      // the footer's sum
    QVERIFY(text.contains("第 1 页，共 1 页"));
    QVERIFY(!text.contains("工序名称"));   // hidden columns stay off the paper
    QVERIFY(!text.contains("合计："));     // (the footer text was in the hidden 工序名称 column)
    QVERIFY(!text.contains("P01"));

    // A footer text in a visible column prints; a PDF that cannot be written is an error.
    f.grid.setColumnVisible(f.grid.columnOf("gxname"), true);
    prt.writePdf(pdf);
    QVERIFY(PdfText(pdf).contains("合计："));
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY_THROWS_EXCEPTION(AppError, prt.writePdf(dir.filePath("no such folder/list.pdf")));
}

// A windowed list prints the pages of the same list held whole, page for page, reading its
// rows a batch at a time as the pages reach them and holding no more of them afterwards.
void TestDBGrid::printOfALongWindowedListGivesTheSamePages()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    QTemporaryDir dir;
    const int rows = 4500;   // more than a batch and the screens read at opening
    ListFixture whole(rows);
    ClientDataSet windowed;
    DBGrid grid;
    grid.setDataSet(&windowed);
    grid.setColumns(PieceColumns());
    windowed.loadWindowed(std::make_shared<MemorySource>(PieceRows(rows)));
    for (DBGrid* g : {&whole.grid, &grid}) {
        g->setRedRows([](const DataRow& row) { return row.value("check_state").toInt() == 0; });
        g->dataSet()->sortBy("gxname", Qt::DescendingOrder);
    }
    const int fetched = windowed.fetchedRowCount();
    QVERIFY(fetched <= 200);
    QStringList pages;
    for (DBGrid* g : {&whole.grid, &grid}) {
        GridPrinter prt(g);
        prt.setPageHeader("计件数据");
        prt.setTextBefore("日期：2024-03-01 至 2024-03-31");
        const QString pdf = dir.filePath(g == &grid ? "windowed.pdf" : "whole.pdf");
        prt.writePdf(pdf);
        // Cell by cell: the columns' widths on screen may differ by what each grid has read.
        pages << PdfText(pdf).split(QRegularExpression("[ ]+")).join(' ');
    }
    QVERIFY(pages[0].count(QChar('\f')) > 50);
    QVERIFY(pages[0].contains("缝制工序4499"));
    QCOMPARE(pages[1], pages[0]);
    QCOMPARE(windowed.fetchedRowCount(), fetched);
}

void TestDBGrid::longListPrintsOnSeveralPages()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    QTemporaryDir dir;
    ListFixture f(150);
    GridPrinter prt(&f.grid);
    prt.setPageHeader("计件数据");
    prt.setTextBefore("打印说明");
    const QString pdf = dir.filePath("long.pdf");
    prt.writePdf(pdf);
    const QString all = PdfText(pdf);
    const int pages = int(all.count(QChar('\f')));
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    QCOMPARE(int(all.count("计件数据")), pages);       // page header on every page
    QCOMPARE(int(all.count("员工姓名")), pages);       // titles on every page
    QCOMPARE(int(all.count("打印说明")), 1);           // the text before the grid once
    QCOMPARE(int(all.count("合计：")), 1);
    QVERIFY(PdfText(pdf, pages).contains("合计："));  // the footer after the last row
    QVERIFY(PdfText(pdf, 2).contains(QString("第 2 页，共 %1 页").arg(pages)));
    QVERIFY(all.contains("缝制工序149"));
}

void TestDBGrid::previewShowsThePages()
{
    ListFixture f(60);
    GridPrinter prt(&f.grid);
    prt.setPageHeader("计件数据");
    int pages = 0;
    QSize size;
    QPrintPreviewWidget::ZoomMode zoom = QPrintPreviewWidget::CustomZoom;
    OnNextModal([&](QWidget* dialog) {
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        if (preview) {
            preview->updatePreview();
            pages = preview->pageCount();
            zoom = preview->zoomMode();
        }
        size = dialog->size();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    prt.preview(&f.grid);
    QVERIFY(pages >= 1);
    // Opens large, the page fitted to the width, never as a narrow strip.
    const QRect area = f.grid.screen()->availableGeometry();
    QVERIFY2(size.width() >= area.width() * 8 / 10 && size.height() >= area.height() * 8 / 10,
             qPrintable(QStringLiteral("%1x%2 of %3x%4").arg(size.width()).arg(size.height()).arg(area.width()).arg(area.height())));
    QCOMPARE(zoom, QPrintPreviewWidget::FitToWidth);
}

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    app.setUp();
    TestDBGrid test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dbgrid.moc"
