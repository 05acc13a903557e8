// Renders the main window and every registered form, filled from the sample workshop, to PNG
// files, so that anyone can look at all forms at once:
//
//   QT_QPA_PLATFORM=offscreen build/bin/screens /tmp/screens
//
// Hosted forms are shown in a page of the main window; dialogs on their own. Message boxes that
// a form raises on the way are answered automatically and listed on standard error.
#include "SampleWorkshop.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/widgets/Messages.h"
#include "shell/AllForms.h"
#include "shell/Application.h"
#include "shell/FormRegistry.h"
#include "shell/InBase.h"
#include "shell/MainFrm.h"
#include "shell/PageHost.h"
#include "store/Session.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

const char kUsage[] = "usage: screens FOLDER [--employees N]\n"
                      "Writes main.png and one <class>.png per registered form into FOLDER.\n";

// Lets queued work (loads started from FormShow, layouts) finish before the picture is taken.
void settle(int ms = 150)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

struct MenuEntry {
    QString caption;
    int menuId = 0;
};

MenuEntry menuEntryOf(const QString& className)
{
    Query q(QStringLiteral("select menuid, menuname from menus where classname = :c order by menuid"));
    q.bind(QStringLiteral(":c"), className);
    q.exec();
    if (q.next())
        return {q.text(QStringLiteral("menuname")), q.toInt(QStringLiteral("menuid"))};
    return {className, 0};
}

bool save(QWidget* widget, const QString& path)
{
    const bool ok = widget->grab().save(path);
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "cannot write", qPrintable(path));
    return ok;
}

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
    try {
        CreateSampleWorkshop(work.path() + QStringLiteral("/data/tqsl.db"), options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(ErrorText(e)));
        return 1;
    }
    CurrentOperNo = QStringLiteral("001");
    CurrentOperName = QStringLiteral("系统管理员");
    LoginCancelled = false;
    QString currentForm;
    Messages::SetHandler([&](const MessageRequest& m) {
        std::fprintf(stderr, "%s: message \"%s\" (%s)\n", qPrintable(currentForm), qPrintable(m.text), qPrintable(m.title));
        return m.buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
    });

    RegisterAllForms();
    TfrmMain mainForm;
    mainForm.resize(1366, 768);
    mainForm.show();
    settle();
    int failures = save(&mainForm, outDir + QStringLiteral("/main.png")) ? 0 : 1;
    TPageHost* host = TPageHost::Current();

    for (const QString& cls : RegisteredFormClasses()) {
        currentForm = cls;
        const MenuEntry entry = menuEntryOf(cls);
        std::unique_ptr<QWidget> probe(CreateRegisteredForm(cls, nullptr));
        const bool hosted = dynamic_cast<TfrmInBase*>(probe.get()) != nullptr;
        probe.reset();
        if (hosted) {
            QWidget* form = host->OpenFormInPage(cls, entry.caption, entry.menuId);
            if (!form) {
                std::fprintf(stderr, "%s: did not open\n", qPrintable(cls));
                ++failures;
                continue;
            }
            settle();
            // A query form is pictured with the result of its first query, not empty.
            auto* query = form->findChild<QPushButton*>(QStringLiteral("btnQuery"));
            if (query && query->isEnabled()) {
                query->click();
                settle();
            }
            failures += save(&mainForm, outDir + QLatin1Char('/') + cls + QStringLiteral(".png")) ? 0 : 1;
            // A summary is pictured once for each way it can sum, with that way's chart.
            if (auto* kinds = form->findChild<QComboBox*>(QStringLiteral("cboType")); kinds && query) {
                for (int i = 1; i < kinds->count(); ++i) {
                    kinds->setCurrentIndex(i);
                    query->click();
                    settle();
                    failures += save(&mainForm, outDir + QLatin1Char('/') + cls + QStringLiteral("-%1.png").arg(i)) ? 0 : 1;
                }
            }
            host->ClosePage(host->count() - 1);
        } else {
            std::unique_ptr<QWidget> dialog(CreateRegisteredForm(cls, &mainForm));
            dialog->setWindowModality(Qt::NonModal);
            dialog->show();
            settle();
            failures += save(dialog.get(), outDir + QLatin1Char('/') + cls + QStringLiteral(".png")) ? 0 : 1;
            dialog->close();
        }
    }
    SetAppDirOverride(QString());
    return failures == 0 ? 0 : 1;
}
