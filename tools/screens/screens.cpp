// Renders the main window, every registered form and every dialog and picker the forms open,
// filled from the sample workshop, to PNG files, so that anyone can look at all windows at once:
//
//   QT_QPA_PLATFORM=offscreen build/bin/screens /tmp/screens
//
// Hosted forms are shown in a page of the main window at 1366x768; dialogs on their own, named
// after their class, with "-add" or "-change" for the mode of an entry dialog. Message boxes that a
// window raises on the way are answered automatically and listed on standard error.
#include "DialogShots.h"
#include "SampleWorkshop.h"
#include "Shots.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/widgets/Messages.h"
#include "app/AllForms.h"
#include "shell/Application.h"
#include "kit/FormRegistry.h"
#include "kit/InBase.h"
#include "shell/MainFrm.h"
#include "shell/PageHost.h"
#include "store/Session.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

const char kUsage[] = "usage: screens FOLDER [--employees N]\n"
                      "Writes main.png, one <class>.png per registered form and one picture per dialog into FOLDER.\n";

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    app.setUp();
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-'))) {
        std::fputs(kUsage, args.contains(QStringLiteral("--help")) ? stdout : stderr);
        return args.contains(QStringLiteral("--help")) ? 0 : 2;
    }
    const QString outDir = QDir(args.first()).absolutePath();
    SampleOptions options;
    if (args.size() == 3 && args[1] == QLatin1String("--employees")) {
        options.employees = args[2].toInt();
    } else if (args.size() != 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(outDir));
        return 1;
    }

    QTemporaryDir work;
    SetAppDirOverride(work.path());
    SampleSummary sample;
    try {
        sample = CreateSampleWorkshop(work.path() + QStringLiteral("/data/tqsl.db"), options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(ErrorText(e)));
        return 1;
    }
    CurrentOperNo = QStringLiteral("001");
    CurrentOperName = QStringLiteral("系统管理员");
    LoginCancelled = false;
    Shots shots(outDir);
    Messages::SetHandler([&](const MessageRequest& m) {
        std::fprintf(stderr, "%s: message \"%s\" (%s)\n", qPrintable(shots.context), qPrintable(m.text), qPrintable(m.title));
        return m.buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
    });

    RegisterAllForms();
    TfrmMain mainForm;
    mainForm.resize(1366, 768);
    // As the window shows once the check beside the work has passed.
    mainForm.SetDataCheckStatus(QStringLiteral("上次检查：") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    mainForm.show();
    Settle();
    shots.mainWindow = &mainForm;
    shots.SavePage(QStringLiteral("main"));
    TPageHost* host = TPageHost::Current();

    for (const QString& cls : RegisteredFormClasses()) {
        shots.context = cls;
        std::unique_ptr<QWidget> probe(CreateRegisteredForm(cls, nullptr));
        const bool hosted = dynamic_cast<TfrmInBase*>(probe.get()) != nullptr;
        probe.reset();
        if (hosted) {
            QWidget* form = shots.OpenPage(host, cls);
            if (!form)
                continue;
            // A query form is pictured with the result of its first query, not empty.
            auto* query = form->findChild<QPushButton*>(QStringLiteral("btnQuery"));
            if (query && query->isEnabled()) {
                query->click();
                Settle();
            }
            shots.Save(&mainForm, cls);
            // A summary is pictured once for each way it can sum, with that way's chart.
            if (auto* kinds = form->findChild<QComboBox*>(QStringLiteral("cboType")); kinds && query) {
                for (int i = 1; i < kinds->count(); ++i) {
                    kinds->setCurrentIndex(i);
                    query->click();
                    Settle();
                    shots.Save(&mainForm, cls + QStringLiteral("-%1").arg(i));
                }
            }
            host->ClosePage(host->count() - 1);
        } else {
            std::unique_ptr<QWidget> dialog(CreateRegisteredForm(cls, &mainForm));
            RunFormCreate(dialog.get());   // as the menu opens it: filled, not empty
            dialog->setWindowModality(Qt::NonModal);
            dialog->show();
            Settle();
            shots.Save(dialog.get(), cls);
            dialog->close();
        }
    }
    ShootDialogs(shots, host, &mainForm, sample);
    SetAppDirOverride(QString());
    return shots.Failures() == 0 ? 0 : 1;
}
