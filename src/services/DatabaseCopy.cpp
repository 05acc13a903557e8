#include "services/DatabaseCopy.h"

#include "platform/AppError.h"
#include "platform/BatchInsert.h"
#include "platform/Transaction.h"
#include "services/GzColumns.h"
#include "store/Schema.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

const QString kSource = QStringLiteral("tqsl_copy_source");
constexpr int kRowsPerInsert = 200;

// The file opened beside the session, read only, for the time of the copy.
class SourceFile {
public:
    explicit SourceFile(const QString& file)
    {
        if (!QFileInfo(file).isFile())
            throw AppError(QStringLiteral("数据库文件不存在：") + file);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kSource);
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?mode=ro"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            throw AppError(QStringLiteral("无法打开数据库文件(") + db.lastError().text() + QLatin1Char(')'));
    }
    ~SourceFile()
    {
        QSqlDatabase::database(kSource, false).close();
        QSqlDatabase::removeDatabase(kSource);
    }
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    QSqlQuery run(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(kSource, false));
        q.setForwardOnly(true);
        if (!q.exec(sql))
            throw AppError(QStringLiteral("读取数据库文件出错(") + q.lastError().text() + QLatin1Char(')'));
        return q;
    }
    qint64 count(const QString& table) const
    {
        QSqlQuery q = run(QStringLiteral("select count(*) from \"%1\"").arg(table));
        return q.next() ? q.value(0).toLongLong() : 0;
    }
};

struct ItemColumn {
    QString name;
    QString type;   // as declared in the file: "float", "varchar(10)"
    QString defaultValue;
};

// The wage item columns of the file's sheet table, names checked before they reach SQL.
std::vector<ItemColumn> itemColumns(const SourceFile& source)
{
    std::vector<ItemColumn> items;
    QSqlQuery q = source.run(QStringLiteral("select name, type, dflt_value from pragma_table_info('gzdata') order by cid"));
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (!IsGzItemCode(name))
            continue;
        const QString type = q.value(1).toString().trimmed().toLower();
        static const QRegularExpression allowed(QStringLiteral("^(float|real|double|varchar\\([0-9]{1,4}\\))$"));
        if (!allowed.match(type).hasMatch())
            throw AppError(QStringLiteral("工资表的项目列 %1 的类型“%2”无法复制").arg(name, type));
        const QString dflt = q.value(2).toString().trimmed();
        static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        items.push_back({name, type == QLatin1String("real") || type == QLatin1String("double") ? QStringLiteral("float") : type,
                         number.match(dflt).hasMatch() ? dflt : QString()});
    }
    return items;
}

void copyRows(const SourceFile& source, const QString& table, const QStringList& columns)
{
    QSqlQuery rows = source.run(QStringLiteral("select %1 from \"%2\"").arg(columns.join(QStringLiteral(", ")), table));
    const int width = int(columns.size());
    BatchInsert insert(table, columns, kRowsPerInsert);
    try {
        while (rows.next()) {
            QVariantList row;
            row.reserve(width);
            for (int c = 0; c < width; ++c)
                row << rows.value(c);
            insert.add(row);
        }
        if (rows.lastError().isValid())
            throw AppError(QStringLiteral("读取数据库文件出错(") + rows.lastError().text() + QLatin1Char(')'));
        insert.finish();
    } catch (const AppError& e) {
        throw AppError(QStringLiteral("复制数据表 %1 出错(%2)").arg(table, QString::fromUtf8(e.what())));
    }
}

qint64 targetCount(const QString& table)
{
    Query q(QStringLiteral("select count(*) from ") + table);
    q.exec();
    return q.next() ? q.value(0).toLongLong() : 0;
}

bool emptyTarget()
{
    Query q(QStringLiteral("select count(*) from information_schema.tables where table_schema = current_schema()"));
    q.exec();
    return q.next() && q.value(0).toInt() == 0;
}

// table and column are our own declared names.
void restartCounter(const SourceFile& source, const QString& table, const QString& column)
{
    qint64 next = 1;
    QSqlQuery seq = source.run(QStringLiteral("select coalesce((select seq from sqlite_sequence where name = '%1'), 0), "
                                              "coalesce((select max(%2) from \"%1\"), 0)").arg(table, column));
    if (seq.next())
        next = std::max(seq.value(0).toLongLong(), seq.value(1).toLongLong()) + 1;
    Query restart(QStringLiteral("select setval(pg_get_serial_sequence(:table, :column), :next, false)"));
    restart.bind(QStringLiteral(":table"), table).bind(QStringLiteral(":column"), column).bind(QStringLiteral(":next"), next).exec();
}

} // namespace

std::vector<TTableCount> CopyDatabaseToServer(const QString& file, const Db::ServerSettings& target,
                                              const std::function<void(const QString&)>& progress)
{
    const SourceFile source(file);
    {
        QSqlQuery v = source.run(QStringLiteral("pragma user_version"));
        const int version = v.next() ? v.value(0).toInt() : 0;
        if (version != Schema::kVersion)
            throw AppError(version == 0 ? QStringLiteral("不是本系统的数据库文件")
                                        : QStringLiteral("数据库文件的版本(%1)与本程序(%2)不同，请先用本程序打开一次再复制")
                                              .arg(version)
                                              .arg(Schema::kVersion));
    }
    const std::vector<ItemColumn> items = itemColumns(source);

    Db::OpenServer(target);
    std::vector<TTableCount> counts;
    try {
        Db::ApplySessionSettings();
        if (Db::UserVersion() != 0 || !emptyTarget())
            throw AppError(QStringLiteral("服务器上的数据库“%1”不是空的，不能复制到其中").arg(target.database));
        Transaction tx;
        for (const QString& statement : Schema::CreateStatements())
            Db::Exec(statement);
        for (const ItemColumn& item : items)
            Db::Exec(QStringLiteral("alter table gzdata add column ") + QuotedGzColumn(item.name) + QLatin1Char(' ')
                     + item.type + (item.defaultValue.isEmpty() ? QString() : QStringLiteral(" default ") + item.defaultValue));
        for (const Schema::Table& table : Schema::Tables()) {
            if (progress)
                progress(table.name);
            QStringList columns;
            for (const Schema::Column& c : table.columns)
                columns << c.name;
            if (table.name == QLatin1String("gzdata"))
                for (const ItemColumn& item : items)
                    columns << QuotedGzColumn(item.name);
            copyRows(source, table.name, columns);
            counts.push_back({table.name, source.count(table.name), targetCount(table.name)});
        }
        // Numbers drawn by the database (formulas, history lines) are never reused: the server's
        // counters go on from the file's.
        for (const Schema::Table& table : Schema::Tables())
            for (const Schema::Column& c : table.columns)
                if (c.kind == Schema::ColumnKind::AutoNumber)
                    restartCounter(source, table.name, c.name);
        for (const TTableCount& c : counts)
            if (c.source != c.target)
                throw AppError(QStringLiteral("复制后 %1 的行数不同(本机 %2，服务器 %3)").arg(c.table).arg(c.source).arg(c.target));
        Db::SetUserVersion(Schema::kVersion);
        tx.commit();
    } catch (...) {
        Db::Close();
        throw;
    }
    return counts;
}
