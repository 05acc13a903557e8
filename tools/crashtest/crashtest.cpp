// Kills the save paths at random moments and checks what a crash leaves behind.
//   crashtest [--kills N] [--seconds S] [--seed S] [--kind jj|month|import|backup|restore] [--max-delay MS]
// A child (this program again, with --child KIND SEED BATCH FOLDER) saves over and over and
// reports on stdout each save it begins and each one committed; it is killed with SIGKILL after a
// random delay. The parent then opens the database and checks that the file is sound, every
// document whole, numbering unique and every committed save still there. Exits 1 on any fault.

#include "SampleWorkshop.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/Numbers.h"
#include "platform/ResultSet.h"
#include "platform/WorkbookReader.h"
#include "services/Backup.h"
#include "services/Gzdata.h"
#include "services/Imports.h"
#include "services/JjShares.h"
#include "services/Jjdata.h"
#include "store/Session.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <unistd.h>

namespace {

// The month of the sample records and wage sheet; new piece-work goes into the next one.
constexpr int kYear = 2024;
constexpr int kMonth = 5;
constexpr int kImportRows = 2000;
const QStringList kKinds{QStringLiteral("jj"), QStringLiteral("month"), QStringLiteral("import"),
                         QStringLiteral("backup"), QStringLiteral("restore")};

struct Paths {
    QString root;
    QString db() const { return root + QStringLiteral("/data/tqsl.db"); }
    QString pristine() const { return root + QStringLiteral("/pristine.db"); }
    QString backups() const { return root + QStringLiteral("/backup"); }
    QString restoreBackups() const { return root + QStringLiteral("/backup-before-restore"); }
    QString archive() const { return root + QStringLiteral("/restore-from.baz"); }
    QString tmp() const { return root + QStringLiteral("/tmp"); }
};

// Unbuffered, so that what the parent reads after the kill is exactly what happened before it.
void report(const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + at, size_t(bytes.size() - at));
        if (n <= 0)
            return;
        at += n;
    }
}

void openSession(const Paths& paths)
{
    Db::Open(paths.db());
    Db::ApplySessionSettings();
    Db::CheckIntegrity();
}

// ---- the child: one kind of save, again and again until killed

struct SharedStep {
    QString gxno;
    double price = 0;
    QStringList psnos;
};

void childJj(std::mt19937& dice)
{
    std::vector<SharedStep> steps;
    {
        Query q(QStringLiteral("select g.gxno, g.price, p.psno from jjgx g join jjgx_ps p on p.gxno = g.gxno "
                               "order by g.gxno, p.psno"));
        q.exec();
        while (q.next()) {
            const QString gxno = q.value(0).toString();
            if (steps.empty() || steps.back().gxno != gxno)
                steps.push_back({gxno, q.value(1).toDouble(), {}});
            steps.back().psnos << q.value(2).toString();
        }
    }
    std::erase_if(steps, [](const SharedStep& s) { return s.psnos.size() < 2; });
    if (steps.empty())
        throw AppError(QStringLiteral("示例数据中没有多人工序"));
    const QDate first(kYear, kMonth, 1);
    const QDate month = first.addMonths(1);
    for (;;) {
        const SharedStep& step = steps[dice() % steps.size()];
        TJjdata r;
        r.jjtype = kJjtypeStep;
        r.pstype = kPstypeShared;
        r.djdate = month.addDays(int(dice() % 28)).toString(QStringLiteral("yyyy-MM-dd"));
        r.gxno = step.gxno;
        r.price = step.price;
        r.sl = 100 + dice() % 900;
        r.je = RoundDecimals(r.price * r.sl, 2);
        // Equal factors, each worker's amount by the share rule, as the editor computes them.
        std::vector<ShareBasis> basis;
        for (const QString& psno : step.psnos)
            basis.push_back({1.0 / double(step.psnos.size()), 0, QVariant(), psno});
        const std::vector<QVariant> amounts = ShareAmounts(r.je, r.sl, basis);
        ChangeSet shares;
        for (qsizetype i = 0; i < step.psnos.size(); ++i)
            shares.insert({{QStringLiteral("pid"), 0},
                           {QStringLiteral("psno"), step.psnos[i]},
                           {QStringLiteral("xs"), basis[size_t(i)].xs},
                           {QStringLiteral("je"), amounts[size_t(i)]}});
        report(QStringLiteral("begin"));
        const int pid = SaveJjdata(kSaveAdd, r, shares);
        report(QStringLiteral("commit %1").arg(pid));
    }
}

void childMonth(std::mt19937& dice)
{
    const QStringList codes = GetGzdataItemCodes(kYear, kMonth);
    ResultSet sheet = GetGzdataList(kYear, kMonth, false);
    if (codes.isEmpty() || sheet.rowCount() == 0)
        throw AppError(QStringLiteral("示例数据中没有工资表"));
    const int marker = sheet.columnIndex(codes.first());
    int generation = 0;
    for (int r = 0; r < sheet.rowCount(); ++r)
        generation = std::max(generation, sheet.value(r, marker).toInt());
    for (;;) {
        ++generation;
        for (QVariantList& row : sheet.rows)
            for (const QString& code : codes)
                row[sheet.columnIndex(code)] = code == codes.first() ? generation : int(dice() % 100000) / 100.0;
        report(QStringLiteral("begin %1").arg(generation));
        SaveGzdata(kYear, kMonth, sheet);
        report(QStringLiteral("commit %1").arg(generation));
    }
}

// The batch code "Z<batch, 6 digits><row, 4 digits>"; the first seven characters name the batch.
void childImport(int batch)
{
    for (;; ++batch) {
        WorkbookSheet sheet;
        sheet.rows.push_back({QStringLiteral("员工编码"), QStringLiteral("员工姓名"), QStringLiteral("拼音简码"),
                              QStringLiteral("部门编码"), QStringLiteral("部门名称"), QStringLiteral("性别"),
                              QStringLiteral("年龄"), QStringLiteral("职务")});
        for (int k = 0; k < kImportRows; ++k)
            sheet.rows.push_back({QStringLiteral("Z%1%2").arg(batch, 6, 10, QLatin1Char('0')).arg(k, 4, 10, QLatin1Char('0')),
                                  QStringLiteral("导入%1").arg(k), QString(), QStringLiteral("0101"), QString(),
                                  k % 2 ? QStringLiteral("女") : QStringLiteral("男"), QString::number(18 + k % 40),
                                  QStringLiteral("车工")});
        ImportList list(ImportKind::Persons);
        list.appendSheet(sheet, QStringLiteral("crash.xlsx"));
        const QString problem = list.firstProblem();
        if (!problem.isEmpty())
            throw AppError(problem);
        report(QStringLiteral("begin %1").arg(batch));
        list.save();
        report(QStringLiteral("commit %1").arg(batch));
    }
}

void childBackup(const Paths& paths)
{
    for (;;) {
        report(QStringLiteral("begin"));
        const QString archive = BackupDatabase(paths.backups(), BackupBy::CommandLine);
        report(QStringLiteral("commit ") + archive);
    }
}

void childRestore(const Paths& paths)
{
    for (;;) {
        report(QStringLiteral("begin"));
        RestoreDatabase(paths.archive(), paths.restoreBackups(), BackupBy::CommandLine);
        report(QStringLiteral("commit"));
    }
}

int runChild(const QStringList& args)
{
    if (args.size() != 4)
        return 2;
    const QString kind = args[0];
    std::mt19937 dice(args[1].toUInt());
    const int batch = args[2].toInt();
    const Paths paths{args[3]};
    try {
        SetAppDirOverride(paths.root);
        CurrentOperNo = kSuperOperNo;
        CurrentOperName = QStringLiteral("系统管理员");
        openSession(paths);
        report(QStringLiteral("ready"));
        if (kind == QLatin1String("jj"))
            childJj(dice);
        else if (kind == QLatin1String("month"))
            childMonth(dice);
        else if (kind == QLatin1String("import"))
            childImport(batch);
        else if (kind == QLatin1String("backup"))
            childBackup(paths);
        else if (kind == QLatin1String("restore"))
            childRestore(paths);
        return 2;
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.text()));
        return 1;
    }
}

// ---- the parent: kill, then look

struct Figures {
    int kills = 0;
    int interrupted = 0;   // killed between the begin of a save and its commit
    int committed = 0;
    int faults = 0;
    int leftovers = 0;     // work folders of interrupted backups and restores
    std::map<QString, int> killsByKind;
};

struct ChildReport {
    bool ready = false;
    int begun = 0;
    int commits = 0;
    bool open = false;           // a save begun and not committed
    QString lastBegin;           // the argument of the last "begin"
    QString lastCommit;          // the argument of the last "commit"
    QStringList committedArgs;
};

ChildReport parseReport(const QByteArray& out)
{
    ChildReport r;
    for (const QByteArray& raw : out.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        const QString arg = line.section(QLatin1Char(' '), 1);
        if (word == QLatin1String("ready")) {
            r.ready = true;
        } else if (word == QLatin1String("begin")) {
            ++r.begun;
            r.open = true;
            r.lastBegin = arg;
        } else if (word == QLatin1String("commit")) {
            ++r.commits;
            r.open = false;
            r.lastCommit = arg;
            r.committedArgs << arg;
        }
    }
    return r;
}

qint64 count(const QString& sql, const QVariantMap& values = {})
{
    Query q(sql);
    for (auto it = values.begin(); it != values.end(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Row counts and amounts of the tables a save touches, to tell one whole state from another.
QString fingerprint()
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(count(QStringLiteral("select count(*) from jjdata")))
        .arg(count(QStringLiteral("select round(coalesce(sum(je), 0) * 100) from jjdata")))
        .arg(count(QStringLiteral("select count(*) from jjdata_ps")))
        .arg(count(QStringLiteral("select count(*) from person")))
        .arg(count(QStringLiteral("select count(*) from gzdata")))
        .arg(count(QStringLiteral("select count(*) from gzxm_m")));
}

class Checker {
public:
    explicit Checker(Figures& figures) : figures_(figures) {}

    void fault(const QString& what)
    {
        ++figures_.faults;
        std::fprintf(stderr, "%s\n", qUtf8Printable(QStringLiteral("故障（第%1次终止）：").arg(figures_.kills) + what));
    }

    // Problems any kill may cause, whatever the child was saving.
    void common()
    {
        {
            Query q(QStringLiteral("pragma integrity_check"));
            q.exec();
            const QString first = q.next() ? q.value(0).toString() : QString();
            if (first != QLatin1String("ok"))
                fault(QStringLiteral("integrity_check: ") + first);
        }
        struct Rule {
            const char* what;
            const char* sql;
        };
        static const Rule rules[] = {
            {"多人计件记录缺少分配或金额不符",
             "select count(*) from (select j.pid from jjdata j left join jjdata_ps p on p.pid = j.pid "
             "where j.pstype = '302' group by j.pid, j.je "
             "having count(p.pid) < 2 or abs(coalesce(sum(p.je), 0) - j.je) > 0.005)"},
            {"分配行没有所属的计件记录", "select count(*) from jjdata_ps where pid not in (select pid from jjdata)"},
            {"计件记录号重复", "select count(*) from (select pid from jjdata group by pid having count(*) > 1)"},
            {"月内流水号重复",
             "select count(*) from (select 1 from jjdata group by jjtype, substr(djdate, 1, 7), xid having count(*) > 1)"},
            {"单据号重复", "select count(*) from (select 1 from jjdata group by djno having count(*) > 1)"},
            {"员工编码重复", "select count(*) from (select 1 from person group by psno having count(*) > 1)"},
            // The summaries' stored totals change in the save's own transaction: a kill leaves them
            // equal to counting the records again, both ways round.
            {"计件汇总与计件数据不符",
             "select count(*) from ("
             "select * from (select djdate, orderno, spno, gxno, bmno, round(sl, 4), round(je, 2), cnt from jjsum_day"
             " except select djdate, orderno, spno, gxno, bmno, round(coalesce(sum(sl), 0), 4),"
             " round(coalesce(sum(je), 0), 2), count(*) from jjdata group by djdate, orderno, spno, gxno, bmno)"
             " union all "
             "select * from (select djdate, orderno, spno, gxno, bmno, round(coalesce(sum(sl), 0), 4),"
             " round(coalesce(sum(je), 0), 2), count(*) from jjdata group by djdate, orderno, spno, gxno, bmno"
             " except select djdate, orderno, spno, gxno, bmno, round(sl, 4), round(je, 2), cnt from jjsum_day))"},
            {"计件人员汇总与计件数据不符",
             "select count(*) from ("
             "select * from (select djdate, bmno, psno, round(je, 2), cnt from jjsum_ps_day"
             " except select djdate, bmno, psno, round(coalesce(sum(je), 0), 2), count(*) from ("
             "select j.djdate as djdate, j.bmno as bmno, j.psno as psno, j.je as je from jjdata j where j.pstype = '301'"
             " union all select j.djdate, d.bmno, d.psno, d.je from jjdata j join jjdata_ps d on d.pid = j.pid"
             " where j.pstype = '302') a group by djdate, bmno, psno)"
             " union all "
             "select * from (select djdate, bmno, psno, round(coalesce(sum(je), 0), 2), count(*) from ("
             "select j.djdate as djdate, j.bmno as bmno, j.psno as psno, j.je as je from jjdata j where j.pstype = '301'"
             " union all select j.djdate, d.bmno, d.psno, d.je from jjdata j join jjdata_ps d on d.pid = j.pid"
             " where j.pstype = '302') a group by djdate, bmno, psno"
             " except select djdate, bmno, psno, round(je, 2), cnt from jjsum_ps_day))"},
            {"计件条数与计件数据不符",
             "select count(*) from ("
             "select * from (select djdate, pstype, cnt from jjcount_day"
             " except select djdate, pstype, count(*) from jjdata group by djdate, pstype)"
             " union all "
             "select * from (select djdate, pstype, count(*) from jjdata group by djdate, pstype"
             " except select djdate, pstype, cnt from jjcount_day))"},
            {"工资表有行而没有项目快照",
             "select count(*) from (select distinct xyear, xmonth from gzdata) d where not exists "
             "(select 1 from gzxm_m m where m.xyear = d.xyear and m.xmonth = d.xmonth)"},
        };
        for (const Rule& rule : rules) {
            const qint64 n = count(QString::fromLatin1(rule.sql));
            if (n != 0)
                fault(QString::fromUtf8(rule.what) + QStringLiteral("：%1").arg(n));
        }
        const QString marker = markerColumn();
        if (!marker.isEmpty()) {
            const qint64 distinct = count(QStringLiteral("select count(distinct \"%1\") from gzdata where xyear = :y and xmonth = :m")
                                              .arg(marker),
                                          {{QStringLiteral(":y"), kYear}, {QStringLiteral(":m"), kMonth}});
            if (distinct > 1)
                fault(QStringLiteral("工资表只保存了一部分，各行的标记有%1种").arg(distinct));
        }
        const qint64 partial = count(
            QStringLiteral("select count(*) from (select substr(psno, 1, 7) from person where psno like 'Z%' "
                           "group by substr(psno, 1, 7) having count(*) <> :n)"),
            {{QStringLiteral(":n"), kImportRows}});
        if (partial != 0)
            fault(QStringLiteral("导入只写入了一部分：%1批").arg(partial));
    }

    QString markerColumn()
    {
        const QStringList codes = GetGzdataItemCodes(kYear, kMonth);
        return codes.isEmpty() ? QString() : codes.first();
    }

    // Every save the child reported committed is there.
    void committed(const QString& kind, const ChildReport& r, const Paths& paths, const QString& before,
                   const QString& restored)
    {
        if (kind == QLatin1String("jj")) {
            for (const QString& pid : r.committedArgs)
                if (count(QStringLiteral("select count(*) from jjdata where pid = :pid"), {{QStringLiteral(":pid"), pid.toInt()}}) != 1)
                    fault(QStringLiteral("已提交的计件记录丢失：") + pid);
        } else if (kind == QLatin1String("month")) {
            const QString marker = markerColumn();
            const qint64 now = count(QStringLiteral("select max(\"%1\") from gzdata where xyear = :y and xmonth = :m").arg(marker),
                                     {{QStringLiteral(":y"), kYear}, {QStringLiteral(":m"), kMonth}});
            // The month holds the last committed generation, or the one begun after it.
            if (r.commits > 0 && now != r.lastCommit.toLongLong() && !(r.open && now == r.lastBegin.toLongLong()))
                fault(QStringLiteral("工资表不是最后保存的版本：%1，已提交 %2").arg(now).arg(r.lastCommit));
        } else if (kind == QLatin1String("import")) {
            for (const QString& batch : r.committedArgs)
                if (count(QStringLiteral("select count(*) from person where psno like :p"),
                          {{QStringLiteral(":p"), QStringLiteral("Z%1%").arg(batch.toInt(), 6, 10, QLatin1Char('0'))}})
                    != kImportRows)
                    fault(QStringLiteral("已提交的导入批次丢失：") + batch);
        } else if (kind == QLatin1String("backup")) {
            checkArchives(paths.backups(), r);
        } else if (kind == QLatin1String("restore")) {
            const QString now = fingerprint();
            if (now != before && now != restored)
                fault(QStringLiteral("恢复只完成了一部分：%1（之前 %2，备份 %3）").arg(now, before, restored));
            if (r.commits > 0 && !r.open && now != restored)
                fault(QStringLiteral("已完成的恢复丢失"));
            checkArchives(paths.restoreBackups(), r);
        }
    }

    // Every archive under its final name is whole; the work folders of killed runs are litter.
    void checkArchives(const QString& folder, const ChildReport& r)
    {
        const QDir dir(folder);
        for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.baz")}, QDir::Files)) {
            if (checked_.contains(f.absoluteFilePath()))
                continue;
            try {
                CheckBackupFile(f.absoluteFilePath());
            } catch (const AppError& e) {
                fault(QStringLiteral("备份文件不完整：%1：%2").arg(f.fileName(), e.text()));
            }
            checked_.insert(f.absoluteFilePath());
        }
        if (!r.lastCommit.isEmpty() && r.lastCommit.endsWith(QLatin1String(".baz")) && !QFileInfo::exists(r.lastCommit))
            fault(QStringLiteral("已完成的备份文件不见了：") + r.lastCommit);
        for (const QFileInfo& f : dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            ++figures_.leftovers;
            QDir(f.absoluteFilePath()).removeRecursively();
        }
    }

    void forget() { checked_.clear(); }

private:
    Figures& figures_;
    QSet<QString> checked_;
};

int option(const QStringList& args, const QString& name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

void copyFresh(const Paths& paths)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(paths.db() + suffix);
    QDir().mkpath(QFileInfo(paths.db()).absolutePath());
    if (!QFile::copy(paths.pristine(), paths.db()))
        throw AppError(QStringLiteral("无法复制数据库"));
    QFile(paths.db()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDir(paths.backups()).removeRecursively();
    QDir(paths.restoreBackups()).removeRecursively();
}

void prepare(const Paths& paths, quint32 seed)
{
    QDir().mkpath(paths.tmp());
    SampleOptions options;
    options.employees = 40;
    options.records = 400;
    options.year = kYear;
    options.month = kMonth;
    options.seed = seed;
    CreateSampleWorkshop(paths.pristine(), options);
    Db::ApplySessionSettings();
    GetGzdataList(kYear, kMonth, true);
    const QString archive = BackupDatabase(paths.root + QStringLiteral("/first"), BackupBy::CommandLine);
    Db::Exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
    Db::Close();
    QFile::rename(archive, paths.archive());
    QDir(paths.root + QStringLiteral("/first")).removeRecursively();
    copyFresh(paths);
}

int runParent(const QStringList& args)
{
    const int kills = option(args, QStringLiteral("--kills"), 300);
    const int seconds = option(args, QStringLiteral("--seconds"), 0);
    const int maxDelay = option(args, QStringLiteral("--max-delay"), 120);
    const quint32 seed = quint32(option(args, QStringLiteral("--seed"), int(QDateTime::currentMSecsSinceEpoch() % 1000000)));
    QStringList kinds = kKinds;
    const qsizetype kindAt = args.indexOf(QStringLiteral("--kind"));
    if (kindAt >= 0 && kindAt + 1 < args.size()) {
        if (!kKinds.contains(args[kindAt + 1])) {
            std::fprintf(stderr, "unknown kind\n");
            return 2;
        }
        kinds = QStringList{args[kindAt + 1]};
    }

    // A killed process loses nothing the kernel holds, so memory-backed files test the same and
    // spare the disk thousands of syncs.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QTemporaryDir root(base + QStringLiteral("/crashtest-XXXXXX"));
    const Paths paths{root.path()};
    std::mt19937 dice(seed);
    Figures figures;
    Checker checker(figures);
    CurrentOperNo = kSuperOperNo;
    SetAppDirOverride(paths.root);
    try {
        prepare(paths, seed);
        openSession(paths);
        const QString restored = fingerprint();
        Db::Close();

        QElapsedTimer clock;
        clock.start();
        int batch = 0;
        int rounds = 0;   // a child that fails by itself still ends the run
        while (rounds < kills && (seconds <= 0 || clock.elapsed() < qint64(seconds) * 1000)) {
            if (QFileInfo(paths.db()).size() > 8 * 1024 * 1024) {
                copyFresh(paths);
                checker.forget();
            }
            const QString kind = kinds[dice() % kinds.size()];
            openSession(paths);
            const QString before = fingerprint();
            Db::Close();

            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TMPDIR"), paths.tmp());   // work files of killed restores stay with us
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::SeparateChannels);
            batch += 1000;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--child"), kind, QString::number(dice()), QString::number(batch), paths.root});
            QByteArray out;
            while (!out.contains("ready\n") && child.state() != QProcess::NotRunning && child.waitForReadyRead(30000))
                out += child.readAllStandardOutput();
            // An import batch or a restore takes longer than the rest; the kill must reach into it.
            const bool slow = kind == QLatin1String("import") || kind == QLatin1String("restore");
            const int delay = int(dice() % quint32((slow ? 3 * maxDelay : maxDelay) + 1));
            if (!child.waitForFinished(delay) && child.state() != QProcess::NotRunning) {
                child.kill();   // SIGKILL
                child.waitForFinished(10000);
                ++figures.kills;
                ++figures.killsByKind[kind];
            } else {
                out += child.readAllStandardOutput();
                checker.fault(QStringLiteral("子进程自行结束（%1）：%2").arg(kind, QString::fromUtf8(child.readAllStandardError()).trimmed()));
            }
            ++rounds;
            out += child.readAllStandardOutput();
            const ChildReport r = parseReport(out);
            if (!r.ready)
                checker.fault(QStringLiteral("子进程没有启动（%1）：%2").arg(kind, QString::fromUtf8(child.readAllStandardError()).trimmed()));
            figures.interrupted += r.open ? 1 : 0;
            figures.committed += r.commits;

            try {
                openSession(paths);
                checker.common();
                checker.committed(kind, r, paths, before, restored);
            } catch (const AppError& e) {
                checker.fault(QStringLiteral("终止后无法打开或读取数据库：") + e.text());
            }
            Db::Close();
            const QDir tmp(paths.tmp());
            for (const QFileInfo& f : tmp.entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
                ++figures.leftovers;
                if (f.isDir())
                    QDir(f.absoluteFilePath()).removeRecursively();
                else
                    QFile::remove(f.absoluteFilePath());
            }
        }
        QStringList byKind;
        for (const auto& [kind, n] : figures.killsByKind)
            byKind << QStringLiteral("%1 %2").arg(kind).arg(n);
        std::printf("%s\n", qUtf8Printable(QStringLiteral("种子 %1，用时 %2 秒").arg(seed).arg(double(clock.elapsed()) / 1000, 0, 'f', 1)));
        std::printf("%s\n", qUtf8Printable(QStringLiteral("终止 %1 次（%2），中断保存 %3 次，完成保存 %4 次，残留工作文件 %5 个，发现故障 %6 个")
                                               .arg(figures.kills)
                                               .arg(byKind.join(QStringLiteral("，")))
                                               .arg(figures.interrupted)
                                               .arg(figures.committed)
                                               .arg(figures.leftovers)
                                               .arg(figures.faults)));
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.text()));
        return 1;
    }
    SetAppDirOverride(QString());
    if (figures.faults > 0 && args.contains(QStringLiteral("--keep")))
        root.setAutoRemove(false);
    return figures.faults == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (!args.isEmpty() && args.first() == QLatin1String("--child"))
        return runChild(args.mid(1));
    return runParent(args);
}
