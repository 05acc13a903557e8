#include "platform/WorkbookReaderXlsxCells.h"

#include <QDateTime>
#include <QString>

#include <charconv>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using View = std::string_view;

// One start or end tag; comments, processing instructions, declarations and CDATA sections are
// stepped over (text spans taken between tags keep them as they are).
struct Tag {
    size_t begin = 0;      // at '<'
    size_t end = 0;        // after '>'
    View name;             // as written, prefix and all
    View local;            // without the prefix
    bool closing = false;  // </x>
    bool empty = false;    // <x/>
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t findIn(View text, View needle, size_t from)
{
    if (from > text.size())
        return View::npos;
    const void* at = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return at ? size_t(static_cast<const char*>(at) - text.data()) : View::npos;
}

class TagScanner {
public:
    explicit TagScanner(View xml) : xml_(xml) {}

    // Goes on after a span the caller read itself.
    void skipTo(size_t pos) { pos_ = pos; }

    bool next(Tag& tag)
    {
        for (;;) {
            if (pos_ >= xml_.size())
                return false;
            const void* found = std::memchr(xml_.data() + pos_, '<', xml_.size() - pos_);
            if (!found)
                return false;
            const size_t lt = size_t(static_cast<const char*>(found) - xml_.data());
            const View rest = xml_.substr(lt);
            if (rest.size() > 1 && rest[1] != '!' && rest[1] != '?') {
                readTag(lt, tag);
                return true;
            }
            if (rest.starts_with("<!--")) {
                skipPast(lt + 4, "-->");
            } else if (rest.starts_with("<![CDATA[")) {
                skipPast(lt + 9, "]]>");
            } else if (rest.starts_with("<?")) {
                skipPast(lt + 2, "?>");
            } else {
                // A document type with its own declarations (entities) is beyond this scan.
                const size_t gt = xml_.find('>', lt);
                const size_t bracket = xml_.find('[', lt);
                if (gt == View::npos || bracket < gt)
                    throw XlsxMarkupNotFollowed{};
                pos_ = gt + 1;
            }
        }
    }

private:
    void skipPast(size_t from, View terminator)
    {
        const size_t at = findIn(xml_, terminator, from);
        if (at == View::npos)
            throw XlsxMarkupNotFollowed{};
        pos_ = at + terminator.size();
    }

    void readTag(size_t lt, Tag& tag)
    {
        size_t i = lt + 1;
        const size_t n = xml_.size();
        tag.begin = lt;
        tag.closing = i < n && xml_[i] == '/';
        if (tag.closing)
            ++i;
        const size_t nameStart = i;
        while (i < n && !isSpace(xml_[i]) && xml_[i] != '>' && xml_[i] != '/')
            ++i;
        tag.name = xml_.substr(nameStart, i - nameStart);
        if (tag.name.empty())
            throw XlsxMarkupNotFollowed{};
        const size_t colon = tag.name.find(':');
        tag.local = colon == View::npos ? tag.name : tag.name.substr(colon + 1);
        char quote = 0;
        for (; i < n; ++i) {
            const char c = xml_[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (i >= n)
            throw XlsxMarkupNotFollowed{};
        tag.empty = !tag.closing && xml_[i - 1] == '/';
        tag.end = i + 1;
        pos_ = tag.end;
    }

    View xml_;
    size_t pos_ = 0;
};

struct Attribute {
    View name;
    View value;   // without the quotes, entities as written
    View whole;   // name="value"
};

// The attributes of a start tag, into `attributes` (reused from cell to cell).
void readAttributes(View xml, const Tag& tag, std::vector<Attribute>& attributes)
{
    attributes.clear();
    const size_t stop = tag.end - (tag.empty ? 2 : 1);
    size_t i = tag.begin + 1 + tag.name.size();
    for (;;) {
        while (i < stop && isSpace(xml[i]))
            ++i;
        if (i >= stop)
            return;
        const size_t nameStart = i;
        while (i < stop && xml[i] != '=' && !isSpace(xml[i]))
            ++i;
        const View name = xml.substr(nameStart, i - nameStart);
        while (i < stop && isSpace(xml[i]))
            ++i;
        if (i >= stop || xml[i] != '=')
            throw XlsxMarkupNotFollowed{};
        ++i;
        while (i < stop && isSpace(xml[i]))
            ++i;
        if (i >= stop || (xml[i] != '"' && xml[i] != '\''))
            throw XlsxMarkupNotFollowed{};
        const char quote = xml[i];
        const size_t valueStart = ++i;
        while (i < stop && xml[i] != quote)
            ++i;
        if (i >= stop)
            throw XlsxMarkupNotFollowed{};
        attributes.push_back({name, xml.substr(valueStart, i - valueStart), xml.substr(nameStart, i + 1 - nameStart)});
        ++i;
    }
}

// An ISO 8601 date cell as ReadWorkbook shows dates; a value it cannot read stays as written.
std::string isoDateText(View raw)
{
    const QString v = QString::fromUtf8(raw.data(), qsizetype(raw.size())).trimmed();
    QString shown;
    if (const QDate date = QDate::fromString(v, Qt::ISODate); date.isValid() && v.size() == 10) {
        shown = date.toString(QStringLiteral("yyyy-MM-dd"));
    } else if (const QDateTime dateTime = QDateTime::fromString(v, Qt::ISODateWithMs); dateTime.isValid()) {
        const QTime time = dateTime.time();
        shown = dateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
        if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
            shown += QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
    } else if (const QTime time = QTime::fromString(v.startsWith(QLatin1Char('T')) ? v.mid(1) : v, Qt::ISODateWithMs);
               time.isValid()) {
        shown = time.toString(QStringLiteral("HH:mm:ss"));
    } else {
        return std::string(raw);
    }
    return shown.toStdString();
}

// What one cell holds, as far as the rewrite needs it: spans of the markup, most cells having one
// text; rich inline text has a run each.
struct CellContent {
    size_t end = 0;        // after the cell's closing tag
    bool formula = false;
    bool inlineSeen = false;
    std::vector<View> value;      // <v>
    std::vector<View> inlineText; // the <t> texts of <is>, reading hints (<rPh>) left out

    void clear()
    {
        end = 0;
        formula = inlineSeen = false;
        value.clear();
        inlineText.clear();
    }
};

void readCell(View xml, TagScanner& scanner, const Tag& start, CellContent& cell)
{
    cell.clear();
    if (start.empty) {
        cell.end = start.end;
        return;
    }
    int depth = 0;
    int phonetic = 0;
    bool inInline = false;
    size_t textStart = View::npos;
    Tag tag;
    while (scanner.next(tag)) {
        if (!tag.closing) {
            if (tag.local == "f")
                cell.formula = true;
            else if (tag.local == "is")
                inInline = cell.inlineSeen = true;
            else if (tag.local == "rPh" && !tag.empty)
                ++phonetic;
            if (!tag.empty) {
                ++depth;
                if ((tag.local == "v" && depth == 1) || (tag.local == "t" && inInline && phonetic == 0))
                    textStart = tag.end;
            }
            continue;
        }
        if (depth == 0) {
            if (tag.local != "c")
                throw XlsxMarkupNotFollowed{};
            cell.end = tag.end;
            return;
        }
        if (textStart != View::npos && tag.local == "v")
            cell.value.push_back(xml.substr(textStart, tag.begin - textStart));
        else if (textStart != View::npos && tag.local == "t")
            cell.inlineText.push_back(xml.substr(textStart, tag.begin - textStart));
        else if (tag.local == "is")
            inInline = false;
        else if (tag.local == "rPh")
            --phonetic;
        textStart = View::npos;
        --depth;
    }
    throw XlsxMarkupNotFollowed{};
}

// The inline text most writers put out, <is><t>text</t></is> right after the cell's start tag
// (which ends at startEnd), read without walking its tags one by one: the text and where the cell
// ends; nothing when the cell has any other shape.
std::optional<std::pair<View, size_t>> plainInlineText(View xml, size_t startEnd)
{
    const View rest = xml.substr(startEnd);
    size_t textStart = 0;
    if (rest.starts_with("<is><t>"))
        textStart = 7;
    else if (rest.starts_with("<is><t xml:space=\"preserve\">"))
        textStart = 28;
    else
        return std::nullopt;
    const void* lt = std::memchr(rest.data() + textStart, '<', rest.size() - textStart);
    if (!lt)
        return std::nullopt;
    const size_t textEnd = size_t(static_cast<const char*>(lt) - rest.data());
    constexpr View close = "</t></is></c>";
    if (!rest.substr(textEnd).starts_with(close))
        return std::nullopt;
    return std::pair(rest.substr(textStart, textEnd - textStart), startEnd + textEnd + close.size());
}

std::string joined(const std::vector<View>& spans)
{
    std::string text;
    for (View s : spans)
        text += s;
    return text;
}

bool rewrittenType(View type) { return type == "inlineStr" || type == "d" || type == "e" || type == "str"; }

// The new sheet, put together as the cells are met: markup copied as it is up to each rewritten
// cell, the cell as a shared string (or empty), and on.
class SheetRewrite {
public:
    SheetRewrite(View xml, qsizetype firstIndex, QList<QByteArray>& items)
        : xml_(xml), firstIndex_(firstIndex), items_(items)
    {
    }

    // The cell whose start tag begins at tagBegin, rewritten from `start` (its start tag without
    // the type attribute, the closing '>' or "/>" and the leading '<') holding `shown`.
    void cell(size_t tagBegin, View start, View prefix, View name, View shown, size_t cellEnd)
    {
        if (result_.empty())
            result_.reserve(xml_.size() + xml_.size() / 4);
        add(xml_.substr(copied_, tagBegin - copied_));
        add("<");
        add(start);
        // An empty text stays an empty cell, holding its place for cells without a reference.
        if (shown.empty()) {
            add("/>");
        } else {
            const auto [it, added] = indexOfItem_.try_emplace(shown, firstIndex_ + items_.size());
            if (added)
                items_.append(QByteArray(shown.data(), qsizetype(shown.size())));
            char number[24];
            const View index(number, size_t(std::to_chars(number, number + sizeof number, it->second).ptr - number));
            if (prefix.empty() && name == "c") {
                add(" t=\"s\"><v>");
                add(index);
                add("</v></c>");
            } else {
                add(" t=\"s\"><");
                add(prefix);
                add("v>");
                add(index);
                add("</");
                add(prefix);
                add("v></");
                add(name);
                add(">");
            }
        }
        copied_ = cellEnd;
    }

    // A text put together from several spans, kept as long as the rewrite.
    View own(std::string text)
    {
        owned_.push_back(std::move(text));
        return owned_.back();
    }

    std::optional<QByteArray> finish()
    {
        if (copied_ == 0)
            return std::nullopt;
        add(xml_.substr(copied_));
        return QByteArray::fromStdString(result_);
    }

private:
    View xml_;
    qsizetype firstIndex_;
    QList<QByteArray>& items_;
    std::unordered_map<View, qsizetype> indexOfItem_;
    std::deque<std::string> owned_;   // keys of indexOfItem_ that are not spans of the markup
    // std::string: its appends of a few bytes cost a fraction of QByteArray's, which outweighs the
    // one copy at the end.
    void add(View text) { result_ += text; }

    std::string result_;
    size_t copied_ = 0;   // bytes before this offset are in result_
};

// What a cell holds by its tags, for the cells the plain inline text does not cover.
View shownText(SheetRewrite& out, View type, const CellContent& cell)
{
    // Most texts are one span of the markup; others are put together.
    const std::vector<View>& spans = type == "inlineStr" && cell.inlineSeen ? cell.inlineText : cell.value;
    if (type == "d")
        return out.own(isoDateText(joined(spans)));
    if (spans.size() == 1)
        return spans.front();
    return spans.empty() ? View() : out.own(joined(spans));
}

// No comment, CDATA section, processing instruction or prefixed element in the span: one hop
// from '<' to '<'.
bool plainMarkup(View span)
{
    for (size_t pos = 0;;) {
        const void* lt = pos < span.size() ? std::memchr(span.data() + pos, '<', span.size() - pos) : nullptr;
        if (!lt)
            return true;
        size_t i = size_t(static_cast<const char*>(lt) - span.data()) + 1;
        if (i < span.size() && (span[i] == '!' || span[i] == '?'))
            return false;
        for (; i < span.size() && !isSpace(span[i]) && span[i] != '>' && span[i] != '/'; ++i)
            if (span[i] == ':')
                return false;
        pos = i;
    }
}

// The cells of a sheetData span [from, to) that plainMarkup passed: every '<' followed by 'c' and
// a blank or '>' starts a cell there, so the cells are found directly and only those to rewrite
// are read further.
void rewritePlainCells(View xml, size_t from, size_t to, SheetRewrite& out)
{
    const View data = xml.substr(0, to);
    TagScanner scanner(data);
    CellContent cell;
    std::string start;
    for (size_t pos = from;;) {
        // memchr runs far ahead of memmem on the short hops between tags.
        const void* lt = pos < to ? std::memchr(data.data() + pos, '<', to - pos) : nullptr;
        if (!lt)
            return;
        const size_t at = size_t(static_cast<const char*>(lt) - data.data());
        if (at + 2 >= to)
            return;
        const char after = data[at + 2];
        if (data[at + 1] != 'c' || (!isSpace(after) && after != '>' && after != '/')) {
            pos = at + 1;
            continue;
        }
        // The start tag's attributes, the type's (with the blanks before it) noted.
        size_t i = at + 2;
        size_t typeBegin = View::npos;
        size_t typeEnd = View::npos;
        View type;
        for (;;) {
            const size_t blanks = i;
            while (i < to && isSpace(data[i]))
                ++i;
            if (i >= to)
                throw XlsxMarkupNotFollowed{};
            if (data[i] == '>' || data[i] == '/')
                break;
            const size_t nameStart = i;
            while (i < to && data[i] != '=' && !isSpace(data[i]) && data[i] != '>')
                ++i;
            const View name = data.substr(nameStart, i - nameStart);
            while (i < to && isSpace(data[i]))
                ++i;
            if (i >= to || data[i] != '=')
                throw XlsxMarkupNotFollowed{};
            ++i;
            while (i < to && isSpace(data[i]))
                ++i;
            if (i >= to || (data[i] != '"' && data[i] != '\''))
                throw XlsxMarkupNotFollowed{};
            const char quote = data[i];
            const void* close = std::memchr(data.data() + i + 1, quote, to - i - 1);
            if (!close)
                throw XlsxMarkupNotFollowed{};
            const size_t valueEnd = size_t(static_cast<const char*>(close) - data.data());
            if (name == "t") {
                type = data.substr(i + 1, valueEnd - i - 1);
                typeBegin = blanks;
                typeEnd = valueEnd + 1;
            }
            i = valueEnd + 1;
        }
        const bool empty = data[i] == '/';
        if (empty && (i + 1 >= to || data[i + 1] != '>'))
            throw XlsxMarkupNotFollowed{};
        const size_t tagEnd = i + (empty ? 2 : 1);
        if (!rewrittenType(type)) {
            pos = tagEnd;   // its <v> and </c> hold no "<c" followed by a blank
            continue;
        }
        View shown;
        size_t cellEnd = tagEnd;
        if (const auto plain = type == "inlineStr" && !empty ? plainInlineText(data, tagEnd) : std::nullopt) {
            shown = plain->first;
            cellEnd = plain->second;
        } else {
            Tag tag;
            tag.begin = at;
            tag.end = tagEnd;
            tag.name = tag.local = data.substr(at + 1, 1);
            tag.empty = empty;
            scanner.skipTo(tagEnd);
            readCell(data, scanner, tag, cell);
            if (type == "str" && cell.formula) {
                pos = cell.end;
                continue;
            }
            shown = shownText(out, type, cell);
            cellEnd = cell.end;
        }
        start.assign(data.substr(at + 1, typeBegin - at - 1));
        start.append(data.substr(typeEnd, i - typeEnd));
        out.cell(at, start, View(), "c", shown, cellEnd);
        pos = cellEnd;
    }
}

} // namespace

bool MayHoldUnreadCells(const QByteArray& sheetXml)
{
    const View xml(sheetXml.constData(), size_t(sheetXml.size()));
    if (findIn(xml, "inlineStr", 0) != View::npos)
        return true;
    // Every t="..." the sheet holds: most are "s", "n" or "b".
    for (const View start : {View("t=\""), View("t='")})
        for (size_t at = findIn(xml, start, 0); at != View::npos; at = findIn(xml, start, at + 3)) {
            const View value = xml.substr(at + 3, 4);
            if (value.starts_with("d") || value.starts_with("e") || value.starts_with("str"))
                return true;
        }
    return false;
}

std::optional<QByteArray> RewriteUnreadCells(const QByteArray& sheetXml, qsizetype firstIndex, QList<QByteArray>& items)
{
    const View xml(sheetXml.constData(), size_t(sheetXml.size()));
    TagScanner scanner(xml);
    SheetRewrite out(xml, firstIndex, items);
    bool inSheetData = false;
    std::vector<Attribute> attributes;
    CellContent cell;
    std::string start;
    Tag tag;
    while (scanner.next(tag)) {
        if (tag.local == "sheetData") {
            inSheetData = !tag.closing && !tag.empty;
            if (inSheetData && tag.name == "sheetData") {
                const size_t end = findIn(xml, "</sheetData>", tag.end);
                const View data = end == View::npos ? View() : xml.substr(tag.end, end - tag.end);
                if (end != View::npos && plainMarkup(data)) {
                    rewritePlainCells(xml, tag.end, end, out);
                    scanner.skipTo(end);
                }
            }
            continue;
        }
        if (!inSheetData || tag.closing || tag.local != "c")
            continue;
        readAttributes(xml, tag, attributes);
        View type;
        for (const Attribute& a : attributes)
            if (a.name == "t")
                type = a.value;
        // Shared strings, numbers and booleans stay as they are; their inner tags pass by.
        if (!rewrittenType(type))
            continue;
        View shown;
        size_t cellEnd = 0;
        if (const auto plain = type == "inlineStr" && !tag.empty ? plainInlineText(xml, tag.end) : std::nullopt) {
            shown = plain->first;
            cellEnd = plain->second;
            scanner.skipTo(cellEnd);
        } else {
            readCell(xml, scanner, tag, cell);
            if (type == "str" && cell.formula)
                continue;
            shown = shownText(out, type, cell);
            cellEnd = cell.end;
        }
        start.assign(tag.name);
        for (const Attribute& a : attributes)
            if (a.name != "t") {
                start += ' ';
                start += a.whole;
            }
        out.cell(tag.begin, start, tag.name.substr(0, tag.name.size() - tag.local.size()), tag.name, shown, cellEnd);
    }
    return out.finish();
}

XlsxSharedStrings ScanSharedStrings(const QByteArray& xml)
{
    XlsxSharedStrings part;
    part.xml = xml;
    TagScanner scanner(View(xml.constData(), size_t(xml.size())));
    int depth = 0;
    Tag tag;
    while (scanner.next(tag)) {
        if (tag.closing) {
            if (--depth == 0)
                part.insertAt = qsizetype(tag.begin);
            continue;
        }
        if (depth == 0) {
            const View prefix = tag.name.substr(0, tag.name.size() - tag.local.size());
            part.prefix = QByteArray(prefix.data(), qsizetype(prefix.size()));
        } else if (depth == 1 && tag.local == "si") {
            ++part.count;
        }
        if (!tag.empty)
            ++depth;
    }
    if (part.insertAt < 0)
        part.count = 0;
    return part;
}

QByteArray WithSharedStrings(const XlsxSharedStrings& existing, const QList<QByteArray>& items)
{
    const QByteArray p = existing.insertAt >= 0 ? existing.prefix : QByteArray();
    // Thousands of items: each written as three copies into a part sized once.
    const QByteArray open = "<" + p + "si><" + p + "t xml:space=\"preserve\">";
    const QByteArray close = "</" + p + "t></" + p + "si>";
    qsizetype size = 0;
    for (const QByteArray& item : items)
        size += open.size() + item.size() + close.size();
    QByteArray added(size, Qt::Uninitialized);
    char* out = added.data();
    for (const QByteArray& item : items)
        for (const QByteArray* piece : {&open, &item, &close}) {
            std::memcpy(out, piece->constData(), size_t(piece->size()));
            out += piece->size();
        }
    if (existing.insertAt >= 0) {
        QByteArray xml = existing.xml;
        return xml.insert(existing.insertAt, added);
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\""
           + QByteArray::number(items.size()) + "\" uniqueCount=\"" + QByteArray::number(items.size()) + "\">" + added
           + "</sst>";
}
