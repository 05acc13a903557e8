// The .xlsx half of ReadWorkbook, through liborcus (on the package as OrcusReadableXlsx hands it
// over): our own import factory keeps the first worksheet's cells, the shared strings and enough of
// the styles to tell a date from a number.

#include "platform/WorkbookReader.h"

#include "platform/AppError.h"
#include "platform/WorkbookReaderXlsxPackage.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <map>
#include <string>
#include <string_view>

namespace ss = orcus::spreadsheet;

namespace {

// Collects the workbook's shared strings in the order orcus commits them, so the index each commit
// returns is the position that set_string later passes back; equal texts are not merged and each
// gets its own entry.
class SharedStrings : public ss::iface::import_shared_strings {
public:
    size_t append(std::string_view s) override
    {
        strings.push_back(QString::fromUtf8(s.data(), qsizetype(s.size())));
        return strings.size() - 1;
    }
    size_t add(std::string_view s) override { return append(s); }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    // A rich-text string arrives as segments; their texts are joined here and every formatting
    // call above is dropped, so only the plain text survives.
    void append_segment(std::string_view s) override { segments += QString::fromUtf8(s.data(), qsizetype(s.size())); }
    // Stores the joined segments as one string and clears the buffer so the next rich string
    // starts empty.
    size_t commit_segments() override
    {
        strings.push_back(segments);
        segments.clear();
        return strings.size() - 1;
    }

    // An index outside the table gives an empty text instead of throwing.
    QString at(size_t index) const { return index < strings.size() ? strings[index] : QString(); }

    std::vector<QString> strings;
    QString segments;
};

// Only the number formats matter: which cell format shows a date.
class Styles : public ss::iface::import_styles {
public:
    // Maps a cell format index to a number format id, then uses a committed custom code with that
    // id if there is one, else treats the id as built in; for example xf 3 whose id has no custom
    // code goes to WorkbookBuiltinFormatShape with that id. An unknown xf is Plain.
    WorkbookNumberShape shapeOfXf(size_t xf) const
    {
        if (xf >= xfFormats_.size())
            return WorkbookNumberShape::Plain;
        const size_t id = xfFormats_[xf];
        const auto custom = codes_.find(id);
        return custom != codes_.end() ? WorkbookFormatCodeShape(custom->second) : WorkbookBuiltinFormatShape(id);
    }

    // The id and code are only held here; nothing is recorded until commit_number_format.
    void set_number_format_identifier(size_t id) override { pendingId_ = id; }
    void set_number_format_code(std::string_view s) override
    {
        pendingCode_ = QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    // A later commit with the same id replaces the earlier code.
    size_t commit_number_format() override
    {
        codes_[pendingId_] = pendingCode_;
        pendingCode_.clear();
        return pendingId_;
    }
    // Held until commit_cell_xf, like the number format id.
    void set_xf_number_format(size_t index) override { pendingXfFormat_ = index; }
    // Cell formats are appended in commit order, so the vector index equals the xf index that
    // set_format hands to cells; the pending id goes back to 0 so a format without one gets id 0.
    size_t commit_cell_xf() override
    {
        xfFormats_.push_back(pendingXfFormat_);
        pendingXfFormat_ = 0;
        return xfFormats_.size() - 1;
    }
    // Style and differential formats are not kept, but their pending number format is discarded so
    // it cannot leak into the next cell format.
    size_t commit_cell_style_xf() override { return resetXf(); }
    size_t commit_dxf() override { return resetXf(); }

    // Fonts, fills, borders, protection, alignment and named styles are accepted and dropped;
    // their commit calls return 0.
    void set_font_count(size_t) override {}
    void set_font_bold(bool) override {}
    void set_font_italic(bool) override {}
    void set_font_name(std::string_view) override {}
    void set_font_size(double) override {}
    void set_font_underline(ss::underline_t) override {}
    void set_font_underline_width(ss::underline_width_t) override {}
    void set_font_underline_mode(ss::underline_mode_t) override {}
    void set_font_underline_type(ss::underline_type_t) override {}
    void set_font_underline_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_strikethrough_style(ss::strikethrough_style_t) override {}
    void set_strikethrough_type(ss::strikethrough_type_t) override {}
    void set_strikethrough_width(ss::strikethrough_width_t) override {}
    void set_strikethrough_text(ss::strikethrough_text_t) override {}
    size_t commit_font() override { return 0; }
    void set_fill_count(size_t) override {}
    void set_fill_pattern_type(ss::fill_pattern_t) override {}
    void set_fill_fg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_fill_bg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    size_t commit_fill() override { return 0; }
    void set_border_count(size_t) override {}
    void set_border_style(ss::border_direction_t, ss::border_style_t) override {}
    void set_border_color(ss::border_direction_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_border_width(ss::border_direction_t, double, orcus::length_unit_t) override {}
    size_t commit_border() override { return 0; }
    void set_cell_hidden(bool) override {}
    void set_cell_locked(bool) override {}
    void set_cell_print_content(bool) override {}
    void set_cell_formula_hidden(bool) override {}
    size_t commit_cell_protection() override { return 0; }
    void set_number_format_count(size_t) override {}
    void set_cell_xf_count(size_t) override {}
    void set_cell_style_xf_count(size_t) override {}
    void set_dxf_count(size_t) override {}
    void set_xf_font(size_t) override {}
    void set_xf_fill(size_t) override {}
    void set_xf_border(size_t) override {}
    void set_xf_protection(size_t) override {}
    void set_xf_style_xf(size_t) override {}
    void set_xf_apply_alignment(bool) override {}
    void set_xf_horizontal_alignment(ss::hor_alignment_t) override {}
    void set_xf_vertical_alignment(ss::ver_alignment_t) override {}
    void set_cell_style_count(size_t) override {}
    void set_cell_style_name(std::string_view) override {}
    void set_cell_style_xf(size_t) override {}
    void set_cell_style_builtin(size_t) override {}
    void set_cell_style_parent_name(std::string_view) override {}
    size_t commit_cell_style() override { return 0; }

private:
    size_t resetXf()
    {
        pendingXfFormat_ = 0;
        return 0;
    }

    // Custom format codes by number format id.
    std::map<size_t, QString> codes_;
    // Number format id of each cell format, indexed by xf.
    std::vector<size_t> xfFormats_;
    size_t pendingId_ = 0;
    QString pendingCode_;
    size_t pendingXfFormat_ = 0;
};

// kind says which member holds the value: Text and Date use text, Number uses number, Bool stores
// 1 or 0 in number; xf is kept whatever the kind.
struct RawCell {
    enum class Kind { Empty, Text, Number, Bool, Date } kind = Kind::Empty;
    QString text;
    double number = 0;
    size_t xf = 0;
};

// A sheet has at most this many rows and columns; a file may claim any.
constexpr ss::row_t kMaxRows = 1048576;
constexpr ss::col_t kMaxColumns = 16384;

// The cells of one row in column order, as files list them (a file that does not is still read).
using SheetRow = std::vector<std::pair<ss::col_t, RawCell>>;

// Keeps the cells of one worksheet (the first); the others are read into nothing.
class Sheet : public ss::iface::import_sheet, private ss::iface::import_formula {
public:
    // With keep false every cell goes into scratch and is lost; columnsRead of 0 or less puts no
    // limit on the columns kept.
    Sheet(const SharedStrings& strings, bool keep, int columnsRead)
        : strings_(strings), keep_(keep), columnsRead_(columnsRead)
    {
    }

    // The formula interface is this same object, so cached results land in the same rows as plain
    // cells.
    ss::iface::import_formula* get_formula() override { return this; }

    // The text is stored as given, with no parsing into a number or date.
    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override
    {
        RawCell& c = at(row, col);
        c.kind = RawCell::Kind::Text;
        c.text = QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override
    {
        RawCell& c = at(row, col);
        c.kind = RawCell::Kind::Text;
        // The shared string table must already hold sindex; otherwise the cell becomes empty text.
        c.text = strings_.at(sindex);
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override
    {
        RawCell& c = at(row, col);
        c.kind = RawCell::Kind::Number;
        c.number = value;
    }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override
    {
        RawCell& c = at(row, col);
        c.kind = RawCell::Kind::Bool;
        c.number = value ? 1 : 0;
    }
    // Dates become text at once, so their xf is not needed later; the time part is added only when
    // non-zero, and seconds are truncated, so 30.7 gives 30.
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute,
                       double second) override
    {
        RawCell& c = at(row, col);
        c.kind = RawCell::Kind::Date;
        const QDate date(year, month, day);
        c.text = date.toString(QStringLiteral("yyyy-MM-dd"));
        if (hour != 0 || minute != 0 || second != 0)
            c.text += QStringLiteral(" %1:%2:%3")
                          .arg(hour, 2, 10, QLatin1Char('0'))
                          .arg(minute, 2, 10, QLatin1Char('0'))
                          .arg(int(second), 2, 10, QLatin1Char('0'));
    }
    // This creates the cell even if no value ever arrives; a cell beyond the columns read only
    // sets scratch.
    void set_format(ss::row_t row, ss::col_t col, size_t xf_index) override { at(row, col).xf = xf_index; }
    void set_format(ss::row_t row_start, ss::col_t col_start, ss::row_t row_end, ss::col_t col_end,
                    size_t xf_index) override
    {
        // Only cells that hold something need their format.
        if (!keep_ || row_start < 0)
            return;
        // Only cells already stored get the format, and a negative row_end is read as row 0; for
        // example rows 2 to 4 and columns 1 to 3 update the stored cells in that block, while
        // cells that arrive later keep their own xf.
        for (size_t r = size_t(row_start); r < rows.size() && r <= size_t(qMax(row_end, 0)); ++r)
            for (auto& [col, cell] : rows[r])
                if (col >= col_start && col <= col_end)
                    cell.xf = xf_index;
    }
    void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override {}
    // Reports the full sheet size, the same as kMaxRows and kMaxColumns.
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

    // ---- formula cells: their cached result is the cell's value
    void set_position(ss::row_t row, ss::col_t col) override
    {
        // The position is remembered while result_ collects the cached value; commit writes them
        // together.
        formulaRow_ = row;
        formulaCol_ = col;
    }
    // The formula text is ignored; only its cached result is kept.
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override
    {
        result_.kind = RawCell::Kind::Text;
        result_.text = QString::fromUtf8(value.data(), qsizetype(value.size()));
    }
    void set_result_value(double value) override
    {
        result_.kind = RawCell::Kind::Number;
        result_.number = value;
    }
    void set_result_bool(bool value) override
    {
        result_.kind = RawCell::Kind::Bool;
        result_.number = value ? 1 : 0;
    }
    void set_result_empty() override { result_.kind = RawCell::Kind::Empty; }
    // A formula with an empty result creates no cell; otherwise the result replaces the cell but
    // the xf already set on it is kept, so a number result can still show as a date.
    void commit() override
    {
        if (result_.kind != RawCell::Kind::Empty) {
            RawCell& c = at(formulaRow_, formulaCol_);
            const size_t xf = c.xf;
            c = result_;
            c.xf = xf;
        }
        // Reset so one formula's result cannot carry over to the next.
        result_ = RawCell();
    }

    // The topmost cell beyond the columns read that holds a value, 0-based; none when row < 0.
    std::pair<ss::row_t, ss::col_t> firstBeyond()
    {
        // Flushes the last pending cell first, since nothing else would look at it after the final
        // at() call.
        noteBeyond();
        return firstBeyond_;
    }

    // One entry per 0-based row up to the highest row stored; each row's cells are sorted by
    // column.
    std::vector<SheetRow> rows;

private:
    // Cells beyond the columns read are not kept: each is filled in scratch_ (its value and format
    // may come in any order) and looked at once the next cell is asked for, or at the end.
    void noteBeyond()
    {
        if (!beyondPending_)
            return;
        beyondPending_ = false;
        // A text cell counts only when WorkbookCellHoldsValue accepts its text; any other kind
        // counts unless it is Empty.
        const bool value = scratch_.kind == RawCell::Kind::Text ? WorkbookCellHoldsValue(scratch_.text)
                                                                 : scratch_.kind != RawCell::Kind::Empty;
        // Pairs compare by row first, then by column, so this keeps the topmost cell and, within
        // that row, the leftmost.
        if (value && (firstBeyond_.first < 0 || beyond_ < firstBeyond_))
            firstBeyond_ = beyond_;
    }

    // The reference returned is good only until the next call, because a resize or insert may move
    // it; each setter uses it at once. The pending cell beyond the columns read is judged first,
    // because scratch is about to be reset.
    RawCell& at(ss::row_t row, ss::col_t col)
    {
        noteBeyond();
        if (!keep_) {
            scratch_ = RawCell();
            return scratch_;
        }
        // Positions outside the sheet's limits are dropped silently.
        if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxColumns) {
            scratch_ = RawCell();
            return scratch_;
        }
        // Column indices are 0-based while columnsRead is a count, so with columnsRead 5 the
        // columns 0 to 4 are kept and column 5 is the first one checked.
        if (columnsRead_ > 0 && col >= columnsRead_) {
            beyond_ = {row, col};
            beyondPending_ = true;
            scratch_ = RawCell();
            return scratch_;
        }
        if (size_t(row) >= rows.size())
            rows.resize(size_t(row) + 1);
        SheetRow& cells = rows[size_t(row)];
        // Files usually list cells in column order, so appending at the end is the common path.
        if (cells.empty() || cells.back().first < col) {
            cells.emplace_back(col, RawCell());
            return cells.back().second;
        }
        // Out-of-order cells are found or inserted by binary search, which keeps the row sorted.
        const auto at = std::lower_bound(cells.begin(), cells.end(), col,
                                         [](const auto& cell, ss::col_t c) { return cell.first < c; });
        if (at != cells.end() && at->first == col)
            return at->second;
        return cells.insert(at, {col, RawCell()})->second;
    }

    // The shared string table is held by reference, so the Factory that owns both must outlive
    // this sheet.
    const SharedStrings& strings_;
    bool keep_;
    int columnsRead_;
    RawCell scratch_;
    // Position of the cell now in scratch, set only while beyondPending is true.
    std::pair<ss::row_t, ss::col_t> beyond_{-1, -1};
    bool beyondPending_ = false;
    // Row -1 means no cell beyond the columns read has held a value.
    std::pair<ss::row_t, ss::col_t> firstBeyond_{-1, -1};
    RawCell result_;
    ss::row_t formulaRow_ = 0;
    ss::col_t formulaCol_ = 0;
};

// Formula cells and shared formulas name their ranges in A1 style; a reference we cannot read is
// an error orcus reports for the file.
class References : public ss::iface::import_reference_resolver {
public:
    // Drops any sheet prefix up to the last '!' and reads an optional '$', letters as base 26 and
    // digits; "Sheet1!$B$3" becomes "$B$3", column 2 and row 3, returned 0-based as row 2 and
    // column 2. All fields start at zero, so the sheet index stays 0.
    ss::src_address_t resolve_address(std::string_view address) override
    {
        std::string_view a = address;
        if (const size_t bang = a.rfind('!'); bang != std::string_view::npos)
            a = a.substr(bang + 1);
        ss::src_address_t r{0, 0, 0};
        size_t i = 0;
        qint64 col = 0;
        qint64 row = 0;
        if (i < a.size() && a[i] == '$')
            ++i;
        const size_t letters = i;
        // Lower-case letters are accepted through toupper; the bound stops the sum before qint64
        // can overflow, and any letters left unread then fail the checks below.
        for (; i < a.size() && std::isalpha(static_cast<unsigned char>(a[i])) && col <= 16384; ++i)
            col = col * 26 + (std::toupper(static_cast<unsigned char>(a[i])) - 'A' + 1);
        if (i == letters)
            throw std::invalid_argument("invalid cell reference");
        if (i < a.size() && a[i] == '$')
            ++i;
        const size_t digits = i;
        for (; i < a.size() && std::isdigit(static_cast<unsigned char>(a[i])) && row <= 1048576; ++i)
            row = row * 10 + (a[i] - '0');
        // Rejects a reference with no digits, with anything after the digits, or with row 0.
        if (i == digits || i != a.size() || row < 1 || col < 1)
            throw std::invalid_argument("invalid cell reference");
        r.row = ss::row_t(row - 1);
        r.column = ss::col_t(col - 1);
        return r;
    }
    // A single address becomes a one-cell range; otherwise the text is split at the first colon,
    // so a reference with no row number such as a whole column throws.
    ss::src_range_t resolve_range(std::string_view range) override
    {
        const size_t colon = range.find(':');
        if (colon == std::string_view::npos) {
            const ss::src_address_t one = resolve_address(range);
            return {one, one};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

// Owns the shared strings, styles and sheets for one read; every sheet shares the same string
// table and styles, but only the first keeps cells.
class Factory : public ss::iface::import_factory {
public:
    explicit Factory(int columnsRead) : columnsRead_(columnsRead) {}

    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override
    {
        return &references_;
    }
    ss::iface::import_shared_strings* get_shared_strings() override { return &strings; }
    ss::iface::import_styles* get_styles() override { return &styles; }
    ss::iface::import_sheet* append_sheet(ss::sheet_t index, std::string_view name) override
    {
        // Only a sheet with index 0 that is also the first appended keeps its cells; every later
        // sheet reads into scratch.
        sheets_.push_back(std::make_unique<Sheet>(strings, index == 0 && sheets_.empty(), columnsRead_));
        names_.emplace_back(name);
        return sheets_.back().get();
    }
    // Linear search by name; an unknown name gives nullptr.
    ss::iface::import_sheet* get_sheet(std::string_view name) override
    {
        for (size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == name)
                return sheets_[i].get();
        return nullptr;
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override
    {
        return index >= 0 && size_t(index) < sheets_.size() ? sheets_[size_t(index)].get() : nullptr;
    }
    void finalize() override {}

    // The first sheet appended, which is the one that keeps cells; null when the workbook had
    // none.
    Sheet* first() const { return sheets_.empty() ? nullptr : sheets_.front().get(); }

    SharedStrings strings;
    Styles styles;

private:
    int columnsRead_;
    References references_;
    std::vector<std::unique_ptr<Sheet>> sheets_;
    std::vector<std::string> names_;
};

// Numbers whose cell format has a non-Plain shape are shaped by WorkbookShapedNumberText; plain
// numbers go through the shared number texts, and booleans become TRUE or FALSE.
QString cellText(const RawCell& c, const Styles& styles, WorkbookNumberTexts& numbers)
{
    switch (c.kind) {
    case RawCell::Kind::Empty:
        return QString();
    case RawCell::Kind::Text:
    case RawCell::Kind::Date:
        return c.text;
    case RawCell::Kind::Bool:
        return c.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case RawCell::Kind::Number:
        if (const WorkbookNumberShape shape = styles.shapeOfXf(c.xf); shape != WorkbookNumberShape::Plain)
            return WorkbookShapedNumberText(c.number, shape);
        return numbers.text(c.number);
    }
    return QString();
}

} // namespace

// Any exception orcus throws becomes an AppError carrying its message, and columns beyond the
// limit are refused before any cell is turned into text. Progress is reported at rows 1999, 3999
// and so on, and a false answer throws WorkbookReadStopped.
WorkbookSheet ReadXlsxWorkbook(const QString& path, const WorkbookProgress& progress, int columnsRead)
{
    const QString name = QFileInfo(path).fileName();
    // When no readable package comes back, orcus reads the file from its path instead.
    const std::optional<QByteArray> readable = OrcusReadablePackage(path);
    Factory factory(columnsRead);
    try {
        orcus::orcus_xlsx reader(&factory);
        if (readable)
            reader.read_stream(std::string_view(readable->constData(), size_t(readable->size())));
        else
            reader.read_file(QFile::encodeName(path).toStdString());
    } catch (const std::exception& e) {
        throw AppError(QStringLiteral("无法读取 Excel 工作簿%1：文件已损坏或不是 .xlsx 工作簿(%2)")
                           .arg(name, QString::fromUtf8(e.what())));
    }
    Sheet* first = factory.first();
    if (!first)
        throw AppError(QStringLiteral("工作簿%1中没有工作表").arg(name));
    // The stored position is 0-based, so a cell at row 4, column 10 is reported as row 5, column
    // 11.
    if (const auto [row, col] = first->firstBeyond(); row >= 0)
        ThrowBeyondColumnsRead(name, int(row) + 1, int(col) + 1, columnsRead);

    WorkbookSheet sheet;
    WorkbookNumberTexts numbers;
    const int rowCount = int(first->rows.size());
    sheet.rows.resize(size_t(rowCount));
    for (int r = 0; r < rowCount; ++r) {
        if (progress && r % 2000 == 1999 && !progress(r, rowCount))
            throw WorkbookReadStopped{};
        WorkbookRow& cells = sheet.rows[size_t(r)];
        cells.reserve(int(first->rows[size_t(r)].size()));
        for (const auto& [col, cell] : first->rows[size_t(r)])
            cells.set(int(col) + 1, cellText(cell, factory.styles, numbers));
    }
    // Rows run up to the highest row touched, so empty rows can sit at the end, for example after
    // a format with no value; only those trailing ones are dropped.
    while (!sheet.rows.empty() && sheet.rows.back().isEmpty())
        sheet.rows.pop_back();
    // The last report uses the count before trailing rows were dropped, so it always matches the
    // earlier calls.
    if (progress)
        progress(rowCount, rowCount);
    return sheet;
}
