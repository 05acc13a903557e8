#include "shell/ServerCommands.h"

#include "platform/AppError.h"
#include "services/DatabaseCopy.h"
#include "services/DbConnection.h"
#include "shell/MainDM.h"
#include "store/Schema.h"

#include <QDir>
#include <QUrl>
#include <cstdio>

namespace {

int fail(const QString& what, const std::exception& e)
{
    std::fprintf(stderr, "%s\n", qPrintable(what + QStringLiteral("(") + QString::fromUtf8(e.what()) + QStringLiteral(")")));
    return 1;
}

QString describe(const Db::ServerSettings& s)
{
    return QStringLiteral("%1@%2:%3/%4").arg(s.user, s.host).arg(s.port).arg(s.database);
}

} // namespace

Db::ServerSettings ServerFromText(const QString& text)
{
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(text);
        if (!url.isValid() || url.host().isEmpty())
            throw AppError(QStringLiteral("无法识别的服务器地址：") + text);
        Db::ServerSettings s;
        s.host = url.host();
        s.port = url.port(5432);
        s.database = url.path().mid(1);
        s.user = url.userName();
        s.password = url.password();
        if (s.database.isEmpty() || s.user.isEmpty())
            throw AppError(QStringLiteral("服务器地址中缺少数据库或用户：") + text);
        return s;
    }
    Db::ServerSettings s = Db::ServerSettings::FromConnInfo(text);
    if (s.host.isEmpty() || s.database.isEmpty() || s.user.isEmpty())
        throw AppError(QStringLiteral("请用 postgresql://用户@地址:端口/数据库 给出服务器：") + text);
    return s;
}

int CreateServerDatabaseCommand()
{
    const TDbConnSettings settings = LoadDbConnSettings();
    try {
        Schema::CreateServerDatabase(settings.serverSettings);
        Db::Close();
    } catch (const std::exception& e) {
        Db::Close();
        return fail(QStringLiteral("在服务器上创建数据库失败"), e);
    }
    std::printf("%s\n", qPrintable(QStringLiteral("已在服务器上创建数据库 ") + describe(settings.serverSettings)));
    return 0;
}

int CopyDatabaseCommand(const QString& to)
{
    std::vector<TTableCount> counts;
    Db::ServerSettings target;
    try {
        if (to.isEmpty())
            throw AppError(QStringLiteral("请给出目标服务器，例如 postgresql://tqsl@192.168.1.10:5432/tqsl"));
        target = ServerFromText(to);
        // The file passes the check the window's start makes before it is copied anywhere.
        TdmMain::OpenDatabaseFile(TdmMain::DatabasePath(), true);
        Db::CheckIntegrity();
        Db::Close();
        counts = CopyDatabaseToServer(TdmMain::DatabasePath(), target);
        Db::Close();
    } catch (const std::exception& e) {
        Db::Close();
        return fail(QStringLiteral("复制数据库失败"), e);
    }
    std::printf("%s\n", qPrintable(QStringLiteral("已把 %1 复制到 %2")
                                        .arg(QDir::toNativeSeparators(TdmMain::DatabasePath()), describe(target))));
    // Padded by hand: each Chinese character takes two columns of a terminal.
    std::printf("%s\n", qPrintable(QStringLiteral("数据表             本机     服务器")));
    for (const TTableCount& c : counts)
        std::printf("%-12s %10lld %10lld\n", qPrintable(c.table), c.source, c.target);
    return 0;
}
