#include "platform/WorkbookReaderXlsxCells.h"

#include <QDateTime>
#include <QString>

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

// The inline text most writers put out, <is><t>text</t></is> right after the cell's start tag,
// read without walking its tags one by one; nothing when the cell has any other shape.
std::optional<std::pair<View, size_t>> plainInlineText(View xml, const Tag& start)
{
    if (start.empty || start.name != "c")
        return std::nullopt;
    const View rest = xml.substr(start.end);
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
    return std::pair(rest.substr(textStart, textEnd - textStart), start.end + textEnd + close.size());
}

std::string joined(const std::vector<View>& spans)
{
    std::string text;
    for (View s : spans)
        text += s;
    return text;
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
    std::unordered_map<View, qsizetype> indexOfItem;
    std::deque<std::string> owned;   // texts put together from several spans; keys of indexOfItem
    std::string result;
    size_t copied = 0;   // bytes before this offset are in result
    bool changed = false;
    bool inSheetData = false;
    std::vector<Attribute> attributes;
    CellContent cell;
    Tag tag;
    while (scanner.next(tag)) {
        if (tag.local == "sheetData") {
            inSheetData = !tag.closing && !tag.empty;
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
        if (type != "inlineStr" && type != "d" && type != "e" && type != "str")
            continue;
        View shown;
        size_t cellEnd = 0;
        if (const auto plain = type == "inlineStr" ? plainInlineText(xml, tag) : std::nullopt) {
            shown = plain->first;
            cellEnd = plain->second;
            scanner.skipTo(cellEnd);
        } else {
            readCell(xml, scanner, tag, cell);
            if (type == "str" && cell.formula)
                continue;
            cellEnd = cell.end;
            // Most texts are one span of the markup; others are put together in `owned`.
            const std::vector<View>& spans = type == "inlineStr" && cell.inlineSeen ? cell.inlineText : cell.value;
            if (type == "d") {
                owned.push_back(isoDateText(joined(spans)));
                shown = owned.back();
            } else if (spans.size() == 1) {
                shown = spans.front();
            } else if (!spans.empty()) {
                owned.push_back(joined(spans));
                shown = owned.back();
            }
        }
        if (result.empty())
            result.reserve(xml.size() + xml.size() / 4);
        result.append(xml.substr(copied, tag.begin - copied));
        result += '<';
        result += tag.name;
        for (const Attribute& a : attributes)
            if (a.name != "t") {
                result += ' ';
                result += a.whole;
            }
        // An empty text stays an empty cell, holding its place for cells without a reference.
        if (shown.empty()) {
            result += "/>";
        } else {
            const auto [it, added] = indexOfItem.try_emplace(shown, firstIndex + items.size());
            if (added)
                items.append(QByteArray(shown.data(), qsizetype(shown.size())));
            const View prefix = tag.name.substr(0, tag.name.size() - tag.local.size());
            result += " t=\"s\"><";
            result += prefix;
            result += "v>";
            result += std::to_string(it->second);
            result += "</";
            result += prefix;
            result += "v></";
            result += tag.name;
            result += '>';
        }
        copied = cellEnd;
        changed = true;
    }
    if (!changed)
        return std::nullopt;
    result.append(xml.substr(copied));
    return QByteArray::fromStdString(result);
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
    QByteArray added;
    qsizetype size = 0;
    for (const QByteArray& item : items)
        size += item.size() + 40 + 6 * p.size();
    added.reserve(size);
    for (const QByteArray& item : items) {
        added.append("<").append(p).append("si><").append(p).append("t xml:space=\"preserve\">").append(item);
        added.append("</").append(p).append("t></").append(p).append("si>");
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
