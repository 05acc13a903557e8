#pragma once

// The database a benchmark runs on: a sample workshop in a new file (the default), or, with
// `--server "host=… port=… dbname=… user=…"`, in a schema of its own on a PostgreSQL server,
// removed at the end. Either way it is the open session connection afterwards.
#include "SampleWorkshop.h"

#include "platform/Database.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

class BenchDatabase {
public:
    BenchDatabase(int argc, char** argv, const SampleOptions& options) : BenchDatabase(ServerOption(argc, argv), options) {}

    // On the server of the connection text, or in a new file when it is empty.
    BenchDatabase(const QString& serverInfo, const SampleOptions& options)
    {
        if (!serverInfo.isEmpty())
            server_ = Db::ServerSettings::FromConnInfo(serverInfo);
        QElapsedTimer seeding;
        seeding.start();
        SampleSummary summary;
        if (onServer()) {
            server_.schema = QStringLiteral("tqsl_bench_%1").arg(QCoreApplication::applicationPid());
            adminExec(QStringLiteral("create schema \"%1\"").arg(server_.schema));
            Db::OpenServer(server_);
            Db::ApplySessionSettings();
            Schema::CreateAll();
            summary = FillSampleWorkshop(options);
        } else {
            summary = CreateSampleWorkshop(dir_.filePath(QStringLiteral("data/tqsl.db")), options);
        }
        std::printf("engine: %s\ngenerated the sample workshop in %.1f s:\n%s\n\n",
                    onServer() ? "PostgreSQL server" : "SQLite file", double(seeding.elapsed()) / 1000,
                    qUtf8Printable(SampleSummaryText(summary)));
    }
    ~BenchDatabase()
    {
        Db::Close();
        if (onServer())
            adminExec(QStringLiteral("drop schema if exists \"%1\" cascade").arg(server_.schema));
    }
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    bool onServer() const { return !server_.host.isEmpty(); }

    // The text after `--server`, or empty.
    static QString ServerOption(int argc, char** argv)
    {
        for (int i = 1; i + 1 < argc; ++i)
            if (std::strcmp(argv[i], "--server") == 0)
                return QString::fromLocal8Bit(argv[i + 1]);
        return {};
    }

private:
    void adminExec(const QString& sql)
    {
        Db::ServerSettings admin = server_;
        admin.schema.clear();
        Db::OpenServer(admin);
        Db::ApplySessionSettings();
        Db::Exec(sql);
        Db::Close();
    }

    QTemporaryDir dir_;
    Db::ServerSettings server_;
};
