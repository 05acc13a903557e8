#include "services/RefillTables.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Transaction.h"
#include "services/GzColumns.h"
#include "store/JjTotals.h"
#include "store/ChangeHistory.h"
#include "store/OperationLog.h"
#include "store/Schema.h"

#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace {

const QString kAttached = QStringLiteral("bazsrc");

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The source file beside the session's own, for the time of the refill.
class Attached {
public:
    explicit Attached(const QString& path)
    {
        Query(QStringLiteral("attach database :file as ") + kAttached).bind(QStringLiteral(":file"), path).exec();
    }
    ~Attached()
    {
        try {
            Db::Exec(QStringLiteral("detach database ") + kAttached);
        } catch (const std::exception&) {
            // The connection is left with the file attached until it closes; nothing is lost.
        }
    }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;
};

QStringList mainTables()
{
    Query q(QStringLiteral("select name from main.sqlite_master where type = 'table' and name not like 'sqlite%'"));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.text(QStringLiteral("name"));
    return names;
}

QSet<QString> attachedColumns(const QString& table)
{
    Query q(QStringLiteral("select name from pragma_table_info(:t, :schema)"));
    q.bind(QStringLiteral(":t"), table).bind(QStringLiteral(":schema"), kAttached).exec();
    QSet<QString> names;
    while (q.next())
        names.insert(q.text(QStringLiteral("name")).toLower());
    return names;
}

bool attachedHas(const QString& table)
{
    Query q(QStringLiteral("select 1 from ") + kAttached + QStringLiteral(".sqlite_master where type = 'table' and name = :t"));
    q.bind(QStringLiteral(":t"), table).exec();
    return q.next();
}

// An autonumber never goes back: the restored counter is the larger of what the archive kept
// and what the copied rows reached.
void carrySequence(const QString& table)
{
    Query q(QStringLiteral("select max(coalesce((select seq from main.sqlite_sequence where name = :t), 0), "
                           "coalesce((select seq from ") + kAttached + QStringLiteral(".sqlite_sequence where name = :t2), 0))"));
    q.bind(QStringLiteral(":t"), table).bind(QStringLiteral(":t2"), table).exec();
    const qint64 seq = q.next() ? q.value(0).toLongLong() : 0;
    Query(QStringLiteral("delete from main.sqlite_sequence where name = :t")).bind(QStringLiteral(":t"), table).exec();
    if (seq > 0)
        Query(QStringLiteral("insert into main.sqlite_sequence (name, seq) values (:t, :seq)"))
            .bind(QStringLiteral(":t"), table)
            .bind(QStringLiteral(":seq"), seq)
            .exec();
}

// gzdata gains one column per wage item as items are made, so the declaration does not list
// them: the source's item columns are made again, typed as the items' own columns are.
QStringList addWageItemColumns()
{
    std::vector<std::pair<QString, QString>> found;
    Query q(QStringLiteral("select name, type from pragma_table_info('gzdata', :schema) order by cid"));
    q.bind(QStringLiteral(":schema"), kAttached).exec();
    static const QRegularExpression textType(QStringLiteral("^varchar\\((\\d{1,5})\\)$"), QRegularExpression::CaseInsensitiveOption);
    while (q.next()) {
        const QString name = q.text(QStringLiteral("name"));
        if (!IsGzItemCode(name))
            continue;
        const QRegularExpressionMatch m = textType.match(q.text(QStringLiteral("type")).trimmed());
        found.emplace_back(name, m.hasMatch() ? QStringLiteral("varchar(%1)").arg(m.captured(1)) : QStringLiteral("float default 0"));
    }
    QStringList columns;
    for (const auto& [name, type] : found) {
        Db::Exec(QStringLiteral("alter table main.gzdata add column ") + QuotedGzColumn(name) + QLatin1Char(' ') + type);
        columns << QuotedGzColumn(name);
    }
    return columns;
}

void unlinkAllTables()
{
    Query q(QStringLiteral("pragma main.schema_version"));
    q.exec();
    const qint64 version = q.next() ? q.value(0).toLongLong() : 0;
    Db::Exec(QStringLiteral("pragma writable_schema=ON"));
    Db::Exec(QStringLiteral("delete from main.sqlite_master"));
    Db::Exec(QStringLiteral("pragma main.schema_version=%1").arg(version + 1));
    Db::Exec(QStringLiteral("pragma writable_schema=OFF"));
}

void refillFromAttached(const QString& logLine, OldTables old)
{
    Transaction tx;
    if (old == OldTables::Unlink)
        unlinkAllTables();
    else
        for (const QString& table : mainTables())
            Db::Exec(QStringLiteral("drop table main.") + quoted(table));
    for (const QString& statement : Schema::CreateStatements())
        Db::Exec(statement);
    const QStringList itemColumns = attachedHas(QStringLiteral("gzdata")) ? addWageItemColumns() : QStringList();
    const bool hasSequences = attachedHas(QStringLiteral("sqlite_sequence"));
    for (const Schema::Table& table : Schema::Tables()) {
        if (!attachedHas(table.name))
            continue;
        const QSet<QString> available = attachedColumns(table.name);
        QStringList columns;
        bool autoNumber = false;
        for (const Schema::Column& c : table.columns) {
            autoNumber = autoNumber || c.kind == Schema::ColumnKind::AutoNumber;
            if (available.contains(c.name.toLower()))
                columns << quoted(c.name);
        }
        if (table.name == QLatin1String("gzdata"))
            columns << itemColumns;
        if (columns.isEmpty())
            continue;
        const QString list = columns.join(QStringLiteral(", "));
        try {
            Db::Exec(QStringLiteral("insert into main.%1 (%2) select %2 from %3.%1").arg(quoted(table.name), list, kAttached));
        } catch (const AppError& e) {
            // Rows this version's keys refuse (two codes differing only in letter case, say).
            throw AppError(QStringLiteral("备份中数据表 %1 的数据不符合本版本数据库的要求，没有恢复(%2)").arg(table.name, e.text()));
        }
        if (autoNumber && hasSequences)
            carrySequence(table.name);
    }
    JjTotals::Rebuild();
    Db::Exec(QStringLiteral("pragma main.user_version = %1").arg(Schema::kVersion));
    History::Write(History::Kind::Database, QStringLiteral("restore"), logLine, History::kRestore);
    WriteLog(logLine);
    tx.commit();
}

} // namespace

void RefillTablesFrom(const QString& source, const QString& logLine, OldTables old)
{
    Attached attached(source);
    refillFromAttached(logLine, old);
}
