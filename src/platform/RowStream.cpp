#include "platform/RowStream.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/SessionFile.h"
#include "platform/StatementCache.h"

#include <QSqlRecord>

#include <sqlite3.h>

#include <charconv>

namespace {

using SessionFile::Fail;

// A statement of the file prepared once for the session, kept with the driver's (StatementCache).
struct KeptFileStatement : Db::Statements::Kept {
    ~KeptFileStatement() override { sqlite3_finalize(st); }
    sqlite3_stmt* st = nullptr;
};

class Statement {
public:
    Statement(sqlite3* db, const QString& sql) : db_(db), sql_(sql), generation_(Db::Statements::Generation())
    {
        kept_ = Db::Statements::Take(Db::Statements::Kind::File, sql);
        if (!kept_) {
            auto fresh = std::make_unique<KeptFileStatement>();
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &fresh->st, nullptr) != SQLITE_OK)
                Fail(db);
            kept_ = std::move(fresh);
        }
        st_ = static_cast<KeptFileStatement&>(*kept_).st;
    }
    // Back to the kept statements without its rows, locks and values.
    ~Statement()
    {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
        Db::Statements::Give(Db::Statements::Kind::File, sql_, std::move(kept_), generation_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QVariant& value) { SessionFile::Bind(db_, st_, index, value); }

    // One step; true while it yields a row.
    bool step()
    {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            Fail(db_);
        return false;
    }
    void reset() { sqlite3_reset(st_); }

    QVariant value(int column) const
    {
        switch (sqlite3_column_type(st_, column)) {
        case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st_, column)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st_, column));
        case SQLITE_NULL: return QVariant();
        default: {
            const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(st_, column));
            return QVariant(QString::fromUtf16(text, sqlite3_column_bytes16(st_, column) / 2));
        }
        }
    }
    int columnCount() const { return sqlite3_column_count(st_); }
    int parameterIndex(const QString& name) const { return sqlite3_bind_parameter_index(st_, name.toUtf8().constData()); }

private:
    sqlite3* db_;
    QString sql_;
    quint64 generation_;
    std::unique_ptr<Db::Statements::Kept> kept_;
    sqlite3_stmt* st_ = nullptr;
};

} // namespace

// Rows go many to a statement on the file as well: each statement opens the table and its
// indexes and counts the table's number (AUTOINCREMENT) once, which a row alone pays in full.
constexpr int kFileRowsPerStatement = 100;

struct RowInserter::File {
    sqlite3* db = nullptr;
    std::unique_ptr<Statement> full;   // a full batch, prepared once
    std::vector<QVariant> pending;
};

namespace {

QString insertSql(const QString& table, const QStringList& columns, qsizetype rows)
{
    const QString oneRow = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    return QStringLiteral("insert into %1 (%2) values ").arg(table, columns.join(QStringLiteral(", ")))
           + QStringList(rows, oneRow).join(QLatin1Char(','));
}

} // namespace

RowInserter::RowInserter(QString table, QStringList columns, QStringList serverTypes)
    : table_(std::move(table)), columns_(std::move(columns)), serverTypes_(std::move(serverTypes))
{
    while (serverTypes_.size() < columns_.size())
        serverTypes_ << QStringLiteral("text");
    if (sqlite3* db = SessionFile::Handle()) {
        file_ = std::make_unique<File>();
        file_->db = db;
        file_->pending.reserve(size_t(kFileRowsPerStatement) * size_t(columns_.size()));
    }
}

RowInserter::~RowInserter() = default;

void RowInserter::add(const QVariantList& row)
{
    if (row.size() != columns_.size())
        throw AppError(QStringLiteral("%1 的一行应有 %2 个值").arg(table_).arg(columns_.size()));
    if (!file_) {
        serverRows_.insert(serverRows_.end(), row.begin(), row.end());
        if (serverRows_.size() >= size_t(kServerRowsPerStatement) * size_t(columns_.size()))
            sendServer();
        return;
    }
    file_->pending.insert(file_->pending.end(), row.begin(), row.end());
    if (file_->pending.size() >= size_t(kFileRowsPerStatement) * size_t(columns_.size()))
        sendFile();
}

void RowInserter::sendFile()
{
    std::vector<QVariant>& pending = file_->pending;
    if (pending.empty())
        return;
    const qsizetype rows = qsizetype(pending.size()) / columns_.size();
    std::unique_ptr<Statement> last;
    if (rows == kFileRowsPerStatement && !file_->full)
        file_->full = std::make_unique<Statement>(file_->db, insertSql(table_, columns_, rows));
    else if (rows != kFileRowsPerStatement)
        last = std::make_unique<Statement>(file_->db, insertSql(table_, columns_, rows));
    Statement& st = last ? *last : *file_->full;
    for (size_t i = 0; i < pending.size(); ++i)
        st.bind(int(i) + 1, pending[i]);
    pending.clear();
    st.step();
    st.reset();
}

void RowInserter::sendServer()
{
    if (serverRows_.empty())
        return;
    QStringList arrays;
    for (qsizetype c = 0; c < columns_.size(); ++c)
        arrays << QStringLiteral("?::%1[]").arg(serverTypes_[c]);
    Query q(QStringLiteral("insert into %1 (%2) select * from unnest(%3)")
                .arg(table_, columns_.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", "))));
    for (int c = 0; c < int(columns_.size()); ++c)
        q.raw().bindValue(c, ServerArrayLiteral(serverRows_, int(columns_.size()), c));
    serverRows_.clear();
    q.exec();
}

void RowInserter::finish()
{
    if (file_)
        sendFile();
    else
        sendServer();
}

QString ServerArrayLiteral(const std::vector<QVariant>& rows, int width, int column)
{
    QString out;
    out.reserve(qsizetype(rows.size() / size_t(width)) * 12 + 2);
    out += QLatin1Char('{');
    char number[32];
    for (size_t i = size_t(column); i < rows.size(); i += size_t(width)) {
        if (i != size_t(column))
            out += QLatin1Char(',');
        const QVariant& v = rows[i];
        // A null text is NULL, as the driver binds it.
        if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isNull())) {
            out += QLatin1String("NULL");
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            // The shortest text that reads back as the same double.
            const auto end = std::to_chars(number, number + sizeof number, v.toDouble()).ptr;
            out += QLatin1StringView(number, end - number);
            continue;
        }
        case QMetaType::Int:
        case QMetaType::LongLong: {
            const auto end = std::to_chars(number, number + sizeof number, v.toLongLong()).ptr;
            out += QLatin1StringView(number, end - number);
            continue;
        }
        default: break;
        }
        // Text is quoted, so that an empty text, the word NULL and separators stay text.
        const QString text = v.toString();
        out += QLatin1Char('"');
        if (!text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\\'))) {
            out += text;
        } else {
            for (const QChar ch : text) {
                if (ch == QLatin1Char('"') || ch == QLatin1Char('\\'))
                    out += QLatin1Char('\\');
                out += ch;
            }
        }
        out += QLatin1Char('"');
    }
    out += QLatin1Char('}');
    return out;
}

namespace {

[[noreturn]] void malformedArray()
{
    throw AppError(QStringLiteral("数据库服务器返回的数组格式不正确"));
}

QVariant arrayElement(QStringView text, bool quoted, bool numeric)
{
    if (!quoted && text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    if (!numeric)
        return text.toString();
    // The server writes the shortest text that reads back as the same double.
    char digits[64];
    if (text.size() >= qsizetype(sizeof digits))
        malformedArray();
    for (qsizetype i = 0; i < text.size(); ++i)
        digits[i] = char(text[i].unicode() < 128 ? text[i].unicode() : '?');
    double value = 0;
    const char* end = digits + text.size();
    const auto [ptr, ec] = std::from_chars(digits, end, value);
    if (ec != std::errc() || ptr != end) {
        // Infinity and NaN are words the C++ reader spells differently.
        const QString word = text.toString();
        bool ok = false;
        value = word.toDouble(&ok);
        if (!ok)
            malformedArray();
    }
    return value;
}

} // namespace

std::vector<QVariant> ServerArrayValues(const QString& literal, bool numeric)
{
    std::vector<QVariant> out;
    if (literal.isNull())
        return out;
    const qsizetype n = literal.size();
    if (n < 2 || literal.front() != QLatin1Char('{') || literal.back() != QLatin1Char('}'))
        malformedArray();
    if (n == 2)
        return out;
    const QChar* s = literal.constData();
    QString unescaped;
    qsizetype i = 1;
    while (true) {
        if (s[i] == QLatin1Char('"')) {
            unescaped.clear();
            ++i;
            while (i < n - 1 && s[i] != QLatin1Char('"')) {
                if (s[i] == QLatin1Char('\\'))
                    ++i;
                unescaped += s[i++];
            }
            if (i >= n - 1)
                malformedArray();
            ++i;
            out.push_back(arrayElement(unescaped, true, numeric));
        } else {
            const qsizetype from = i;
            while (i < n - 1 && s[i] != QLatin1Char(','))
                ++i;
            if (i == from)
                malformedArray();
            out.push_back(arrayElement(QStringView(s + from, i - from), false, numeric));
        }
        if (i == n - 1)
            return out;
        if (s[i] != QLatin1Char(','))
            malformedArray();
        ++i;
    }
}

struct RowStatement::File {
    File(sqlite3* db, const QString& sql) : statement(db, sql) {}
    Statement statement;
};

RowStatement::RowStatement(const QString& sql)
{
    if (sqlite3* db = SessionFile::Handle())
        file_ = std::make_unique<File>(db, sql);
    else
        server_ = std::make_unique<Query>(sql);
}

RowStatement::~RowStatement() = default;

void RowStatement::run(const std::vector<QVariant>& values)
{
    if (server_) {
        for (size_t i = 0; i < values.size(); ++i)
            server_->raw().bindValue(int(i), values[i]);
        server_->exec();
        return;
    }
    Statement& st = file_->statement;
    st.reset();
    for (size_t i = 0; i < values.size(); ++i)
        st.bind(int(i) + 1, values[i]);
    st.step();
    st.reset();
}

std::vector<QVariantList> ReadRows(const QString& sql, const RowBinds& binds)
{
    std::vector<QVariantList> rows;
    if (sqlite3* db = SessionFile::Handle()) {
        Statement st(db, sql);
        for (const auto& [name, value] : binds)
            if (const int index = st.parameterIndex(name))
                st.bind(index, value);
        const int columns = st.columnCount();
        while (st.step()) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row << st.value(c);
            rows.push_back(std::move(row));
        }
        return rows;
    }
    Query q(sql);
    for (const auto& [name, value] : binds)
        q.bind(name, value);
    q.exec();
    const int columns = q.raw().record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        rows.push_back(std::move(row));
    }
    return rows;
}
