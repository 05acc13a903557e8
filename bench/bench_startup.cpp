// Time to the login window: the sample workshop and a year of piece-work (the list benchmark's
// cached file, made when missing), each beside PRAGMA quick_check of the whole file alone, which
// every start used to make. Warm cache: every figure is a median after a first, untimed read.
//   bench_startup [records-per-month=300000] [months=12] [--file some.db]
#include "BenchTimer.h"

#include "platform/AppPaths.h"
#include "platform/ConfigFile.h"
#include "platform/Database.h"
#include "services/DataCheck.h"
#include "services/QueryHelpers.h"
#include "services/Settings.h"
#include "shell/Login.h"
#include "shell/MainDM.h"
#include "store/JjTotals.h"
#include "store/Schema.h"
#include "store/Session.h"
#include "SampleWorkshop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kYear = 2023;
constexpr int kRuns = 5;

// The first month's records again for each further month, a month later (as the list benchmark
// builds its year, so that either benchmark reuses the other's file).
void copyMonths(int months)
{
    Query max(QStringLiteral("select max(pid) from jjdata"));
    max.exec();
    max.next();
    const qlonglong step = max.value(0).toLongLong();
    const QStringList plain = ColumnsOf(QStringLiteral("jjdata"));
    QStringList shifted;
    for (const QString& c : plain)
        shifted << (c == QLatin1String("pid") ? QStringLiteral("pid + :shift")
                    : c == QLatin1String("djdate") ? QStringLiteral("datetime(djdate, :months)")
                                                   : c);
    const QStringList psColumns = ColumnsOf(QStringLiteral("jjdata_ps"));
    QStringList psShifted = psColumns;
    psShifted.replaceInStrings(QRegularExpression(QStringLiteral("^pid$")), QStringLiteral("pid + :shift"));
    Db::Exec(QStringLiteral("begin"));
    for (int k = 1; k < months; ++k) {
        Query rec(QStringLiteral("insert into jjdata (%1) select %2 from jjdata where pid <= :top")
                      .arg(plain.join(QStringLiteral(", ")), shifted.join(QStringLiteral(", "))));
        rec.bind(QStringLiteral(":shift"), step * k)
            .bind(QStringLiteral(":months"), QStringLiteral("+%1 months").arg(k))
            .bind(QStringLiteral(":top"), step)
            .exec();
        Query ps(QStringLiteral("insert into jjdata_ps (%1) select %2 from jjdata_ps where pid <= :top")
                     .arg(psColumns.join(QStringLiteral(", ")), psShifted.join(QStringLiteral(", "))));
        ps.bind(QStringLiteral(":shift"), step * k).bind(QStringLiteral(":top"), step).exec();
    }
    Db::Exec(QStringLiteral("commit"));
}

QString yearFile(int records, int months)
{
    const QString cached = QCoreApplication::applicationDirPath()
        + QStringLiteral("/bench_jjlists-%1x%2.db").arg(records).arg(months);
    if (QFileInfo::exists(cached))
        return cached;
    QElapsedTimer clock;
    clock.start();
    const QString part = cached + QStringLiteral(".part");
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(part + suffix);
    SampleOptions options;
    options.records = records;
    options.employees = 600;
    options.year = kYear;
    options.month = 1;
    CreateSampleWorkshop(part, options);
    copyMonths(months);
    JjTotals::Rebuild();
    Db::Exec(QStringLiteral("analyze"));
    Db::Close();
    if (!QFile::rename(part, cached))
        std::abort();
    std::printf("generated %s in %.1f s\n", qPrintable(cached), double(clock.elapsed()) / 1000);
    return cached;
}

// The program's folder for one run: data/tqsl.db stands for file.
QString programFolder(QTemporaryDir& dir, const QString& file)
{
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    const QString link = dir.filePath(QStringLiteral("data/tqsl.db"));
    if (!QFile::link(QFileInfo(file).absoluteFilePath(), link))
        std::abort();
    return dir.path();
}

// What the start does up to a shown login window; the check runs before it when due.
void startToLogin()
{
    TdmMain dm;
    if (!dm.ConnectDatabase())
        std::abort();
    ClearSession();
    TfrmLogin login;
    login.show();
    QCoreApplication::processEvents();
    login.close();
}

void measure(const char* name, const QString& file)
{
    QTemporaryDir dir;
    SetAppDirOverride(programFolder(dir, file));
    const QString path = TdmMain::DatabasePath();
    std::printf("\n%s: %s, %.0f MB\n", name, qPrintable(QFileInfo(file).fileName()),
                double(QFileInfo(file).size()) / (1024 * 1024));

    // The first read brings the file into the page cache; what follows is a start with a warm cache.
    Db::Open(path);
    (void)Db::IntegrityFaults();
    Db::Close();

    DataCheck::RecordCleanCheck(path, QDateTime::currentDateTime());
    MedianMs("start to the login window", kRuns, [] { startToLogin(); });
    MedianMs("PRAGMA quick_check alone", kRuns, [&] { Db::Open(path); }, [] {
        if (!Db::IntegrityFaults().isEmpty())
            std::abort();
        Db::Close();
    });
    MedianMs("open, quick_check, login window (before)", kRuns, [&] {
        TdmMain::OpenDatabaseFile(path, false);
        Db::CheckIntegrity();
        ClearSession();
        TfrmLogin login;
        login.show();
        QCoreApplication::processEvents();
        login.close();
        Db::Close();
    });
    MedianMs("start a week after the last check", 3, [&] {
        WriteConfigInt(QStringLiteral("DataCheck"), QStringLiteral("Days"), 0);
    }, [] { startToLogin(); });
    WriteConfigInt(QStringLiteral("DataCheck"), QStringLiteral("Days"), 7);
    {
        // The check beside the work: on its own connection while the session stays usable.
        TdmMain::OpenDatabaseFile(path, false);
        Db::FileCheck check(path);
        MedianMs("whole-file check on its own connection", 3, [&] {
            if (!check.run().isEmpty())
                std::abort();
        });
        // Closing the program while the check runs must not wait for the whole file.
        Db::FileCheck running(path);
        std::thread worker([&] { (void)running.run(); });
        QThread::msleep(30);
        QElapsedTimer stop;
        stop.start();
        running.cancel();
        worker.join();
        std::printf("%-48s %9.1f ms\n", "a running check stops after cancel in", double(stop.nsecsElapsed()) / 1e6);
        Db::Close();
    }
    SetAppDirOverride(QString());
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString given;
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--file") == 0 && i + 1 < argc)
            given = QString::fromLocal8Bit(argv[++i]);
        else
            args.push_back(argv[i]);
    }
    const int records = !args.empty() ? std::atoi(args[0]) : 300000;
    const int months = args.size() > 1 ? std::atoi(args[1]) : 12;

    QTemporaryDir sampleDir;
    const QString sample = sampleDir.filePath(QStringLiteral("sample.db"));
    CreateSampleWorkshop(sample, SampleOptions{});
    Db::Close();
    measure("sample workshop", sample);
    measure("a year of piece-work", given.isEmpty() ? yearFile(records, months) : given);
    return 0;
}
