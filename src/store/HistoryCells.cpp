#include "store/HistoryCells.h"

#include "store/ChangeHistory.h"

#include <QStringView>

namespace History {

// The packed text: a first line of the items' names, "name<TAB>name…"; then one line per row,
// "code<TAB>name<TAB>action" (empty for kChange, the common case), then "<TAB>item<TAB>old<TAB>new"
// for each of its cells, the item by its place in the first line (0, 1, …): a month's save writes
// each name once, not once a cell. Inside a value, '\', tab, newline, carriage return and NUL are
// written as \\ \t \n \r \0, so a raw tab or newline is always a separator and any text a name or
// value holds comes back as it was. One line a row keeps a search for one row's cells to a look at
// each row's code.
namespace {

bool plain(QStringView s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'\t' || u == u'\n' || u == u'\r' || u == 0)
            return false;
    }
    return true;
}

void appendEscaped(QString& out, const QString& s)
{
    if (plain(s)) {
        out += s;
        return;
    }
    for (const QChar c : s) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case 0: out += QLatin1String("\\0"); break;
        default: out += c;
        }
    }
}

QString unescaped(QStringView s)
{
    if (!s.contains(u'\\'))
        return s.toString();
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c != u'\\' || i + 1 == s.size()) {
            out += c;
            continue;
        }
        switch (s[++i].unicode()) {
        case u't': out += u'\t'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u'0': out += QChar(0); break;
        default: out += s[i];   // "\\" and anything unknown: the character itself
        }
    }
    return out;
}

// A small number's digits, without a string of their own for each of a month's cells.
void appendNumber(QString& out, int n)
{
    char16_t digits[12];
    int at = 12;
    do {
        digits[--at] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0 && at > 0);
    out.append(reinterpret_cast<const QChar*>(digits + at), 12 - at);
}

// Whether a row's code, as packed, is the code asked for (letter case aside).
bool sameCode(QStringView packedCode, const QString& code)
{
    if (packedCode.contains(u'\\'))
        return unescaped(packedCode).compare(code, Qt::CaseInsensitive) == 0;
    return packedCode.compare(code, Qt::CaseInsensitive) == 0;
}

} // namespace

CellWriter::CellWriter(QString kind, QString key, QString label)
    : kind_(std::move(kind)), key_(std::move(key)), label_(std::move(label))
{
}

void CellWriter::beginRow(const QString& code, const QString& name, const QString& action)
{
    if (!Recording())
        return;
    packed_ += u'\n';
    appendEscaped(packed_, code);
    packed_ += u'\t';
    appendEscaped(packed_, name);
    packed_ += u'\t';
    if (action != kChange)
        appendEscaped(packed_, action);
}

void CellWriter::add(const QString& field, const QString& oldValue, const QString& newValue)
{
    if (!Recording())
        return;
    auto at = fieldAt_.constFind(field);
    if (at == fieldAt_.constEnd())
        at = fieldAt_.insert(field, int(fieldAt_.size()));
    packed_ += u'\t';
    appendNumber(packed_, *at);
    packed_ += u'\t';
    appendEscaped(packed_, oldValue);
    packed_ += u'\t';
    appendEscaped(packed_, newValue);
    ++count_;
}

void CellWriter::finish()
{
    if (count_ > 0) {
        QStringList fields(fieldAt_.size());
        for (auto it = fieldAt_.cbegin(); it != fieldAt_.cend(); ++it)
            fields[*it] = it.key();
        QString head;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                head += u'\t';
            appendEscaped(head, fields[i]);
        }
        Write(kind_, key_, label_, kChange, kCellsField, {}, head + packed_);
    }
    packed_.clear();
    fieldAt_.clear();
    count_ = 0;
}

std::vector<Cell> UnpackCells(const QString& packed, const QString& rowCode, const std::function<bool(const Cell& row)>& keepRow)
{
    std::vector<Cell> cells;
    const QStringView all(packed);
    qsizetype at = all.indexOf(u'\n');
    if (at < 0)
        return cells;
    QStringList fields;
    for (const QStringView field : all.first(at).split(u'\t'))
        fields << unescaped(field);
    ++at;
    while (at < all.size()) {
        qsizetype end = all.indexOf(u'\n', at);
        if (end < 0)
            end = all.size();
        const QStringView line = all.sliced(at, end - at);
        at = end + 1;
        const qsizetype codeEnd = line.indexOf(u'\t');
        if (codeEnd < 0 || (!rowCode.isEmpty() && !sameCode(line.first(codeEnd), rowCode)))
            continue;
        const QList<QStringView> parts = line.sliced(codeEnd + 1).split(u'\t');
        if (parts.size() < 2)
            continue;
        Cell row;
        row.rowCode = unescaped(line.first(codeEnd));
        row.rowName = unescaped(parts[0]);
        row.action = parts[1].isEmpty() ? kChange : unescaped(parts[1]);
        if (keepRow && !keepRow(row))
            continue;
        for (qsizetype i = 2; i + 2 < parts.size(); i += 3) {
            Cell cell = row;
            cell.field = fields.value(parts[i].toInt());
            cell.oldValue = unescaped(parts[i + 1]);
            cell.newValue = unescaped(parts[i + 2]);
            cells.push_back(std::move(cell));
        }
    }
    return cells;
}

QString CellKey(const QString& sheetKey, const Cell& cell) { return sheetKey + u'/' + cell.rowCode; }

QString CellLabel(const QString& sheetLabel, const Cell& cell)
{
    return sheetLabel + u' ' + cell.rowCode + u' ' + cell.rowName;
}

} // namespace History
