#include "store/HistoryCells.h"

#include "store/ChangeHistory.h"

#include <QStringView>

namespace History {

// The packed text: one text line per row ("code<TAB>name<TAB>action") followed by one text line
// per cell ("<TAB>item<TAB>old<TAB>new"): two tabs make a row, three a cell. Inside a value, '\' tab, newline, carriage return and
// NUL are written as \\ \t \n \r \0, so a raw tab or newline is always a separator and any text a
// name or value holds comes back as it was.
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

} // namespace

CellWriter::CellWriter(QString kind, QString key, QString label)
    : kind_(std::move(kind)), key_(std::move(key)), label_(std::move(label))
{
}

void CellWriter::beginRow(const QString& code, const QString& name, const QString& action)
{
    if (!Recording())
        return;
    appendEscaped(packed_, code);
    packed_ += u'\t';
    appendEscaped(packed_, name);
    packed_ += u'\t';
    appendEscaped(packed_, action);
    packed_ += u'\n';
}

void CellWriter::add(const QString& field, const QString& oldValue, const QString& newValue)
{
    if (!Recording())
        return;
    packed_ += u'\t';
    appendEscaped(packed_, field);
    packed_ += u'\t';
    appendEscaped(packed_, oldValue);
    packed_ += u'\t';
    appendEscaped(packed_, newValue);
    packed_ += u'\n';
    ++count_;
}

void CellWriter::finish()
{
    if (count_ == 0)
        return;
    Write(kind_, key_, label_, kChange, kCellsField, {}, packed_);
    packed_.clear();
    count_ = 0;
}

std::vector<Cell> UnpackCells(const QString& packed, const QString& rowCode)
{
    std::vector<Cell> cells;
    Cell row;
    bool taken = rowCode.isEmpty();
    const QStringView all(packed);
    qsizetype at = 0;
    while (at < all.size()) {
        qsizetype end = all.indexOf(u'\n', at);
        if (end < 0)
            end = all.size();
        const QStringView line = all.sliced(at, end - at);
        at = end + 1;
        // Three tabs make a cell, two a row (a row's code may be empty).
        const qsizetype a = line.indexOf(u'\t');
        const qsizetype b = a < 0 ? -1 : line.indexOf(u'\t', a + 1);
        if (b < 0)
            continue;
        const qsizetype c = line.indexOf(u'\t', b + 1);
        if (c >= 0) {
            if (!taken)
                continue;
            Cell cell = row;
            cell.field = unescaped(line.sliced(a + 1, b - a - 1));
            cell.oldValue = unescaped(line.sliced(b + 1, c - b - 1));
            cell.newValue = unescaped(line.sliced(c + 1));
            cells.push_back(std::move(cell));
            continue;
        }
        row.rowCode = unescaped(line.first(a));
        taken = rowCode.isEmpty() || row.rowCode.compare(rowCode, Qt::CaseInsensitive) == 0;
        if (!taken)
            continue;
        row.rowName = unescaped(line.sliced(a + 1, b - a - 1));
        row.action = unescaped(line.sliced(b + 1));
    }
    return cells;
}

QString CellKey(const QString& sheetKey, const Cell& cell) { return sheetKey + u'/' + cell.rowCode; }

QString CellLabel(const QString& sheetLabel, const Cell& cell)
{
    return sheetLabel + u' ' + cell.rowCode + u' ' + cell.rowName;
}

} // namespace History
