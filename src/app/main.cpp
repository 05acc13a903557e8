#include "app/AllForms.h"
#include "shell/Application.h"
#include "shell/ServerCommands.h"
#include "shell/Startup.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>

int main(int argc, char* argv[])
{
    // The name chooses the user's data and configuration folders; every kind of run must agree.
    QCoreApplication::setApplicationName(QStringLiteral("澄溪工资"));
    if (const int answered = AnswerCommandLine(argc, argv); answered >= 0)
        return answered;
    // Setup, the scheduled backup and restore and the password reset run without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--create-database") == 0) {
            QCoreApplication app(argc, argv);
            for (int j = 1; j < argc; ++j)
                if (std::strcmp(argv[j], "--server") == 0)
                    return CreateServerDatabaseCommand();
            return CreateDatabaseCommand();
        }
        if (std::strcmp(argv[i], "--copy-database") == 0) {
            QCoreApplication app(argc, argv);
            const bool named = i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0;
            return CopyDatabaseCommand(named ? QString::fromLocal8Bit(argv[i + 1]) : QString());
        }
        const bool backup = std::strcmp(argv[i], "--backup") == 0;
        const bool restore = std::strcmp(argv[i], "--restore") == 0;
        const bool reset = std::strcmp(argv[i], "--reset-password") == 0;
        if (backup || restore || reset) {
            const bool named = i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0;
            QCoreApplication app(argc, argv);
            // The name as the shell gave it, in the locale's encoding.
            const QString name = named ? QFile::decodeName(argv[i + 1]) : QString();
            if (reset)
                return ResetPasswordCommand(named ? QString::fromLocal8Bit(argv[i + 1]) : QString());
            return backup ? BackupCommand(name) : RestoreCommand(name);
        }
    }
    TApplication app(argc, argv);
    RegisterAllForms();
    return RunProgram(app);
}
