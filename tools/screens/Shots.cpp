/*
 * Takes the pictures and puts windows in front of the camera. Settle runs the event loop for a
 * while so queued loads and layouts finish. Save writes a widget as a PNG in the folder, drawing a
 * title bar above dialogs, and counts write failures. Modal runs an action that blocks in a modal
 * dialog, and a timer firing inside that dialog's event loop pictures it, inspects it and closes
 * it. context names the current window for the message log and is set by Dialog, Modal and
 * OpenPage.
 */
#include "Shots.h"

#include "kit/EntryDialog.h"
#include "platform/Database.h"
#include "shell/PageHost.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QThread>
#include <QTimer>

#include <cstdio>

void Settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Each pass handles events for at most 20 ms and then sleeps 5 ms. The default 150 ms wait
    // therefore takes several passes and can run slightly over.
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

namespace {

// A dialog with its caption above it: the offscreen platform draws no window frame, and the
// caption is part of what the clerk reads.
QPixmap picture(QWidget* widget)
{
    const QPixmap body = widget->grab();
    if (!qobject_cast<QDialog*>(widget))
        return body;
    // For example, a font 14 px high gives a 24 px bar, so the picture is 24 px taller than the
    // dialog. The title is drawn 8 px in from each side.
    const int bar = QFontMetrics(widget->font()).height() + 10;
    QPixmap whole(body.width(), body.height() + bar);
    whole.fill(QColor(0xd8, 0xdc, 0xe4));
    QPainter painter(&whole);
    painter.setFont(widget->font());
    painter.setPen(Qt::black);
    painter.drawText(QRect(8, 0, body.width() - 16, bar), Qt::AlignVCenter | Qt::AlignLeft, widget->windowTitle());
    painter.drawPixmap(0, bar, body);
    return whole;
}

} // namespace

bool Shots::Save(QWidget* widget, const QString& name)
{
    const QString path = folder_ + QLatin1Char('/') + name + QStringLiteral(".png");
    const bool ok = picture(widget).save(path);
    // Success is reported on standard output; a failure goes to standard error and into the
    // failure count.
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "cannot write", qPrintable(path));
    if (!ok)
        ++failures_;
    return ok;
}

void Shots::Dialog(QDialog* dialog, const QString& name)
{
    // context stays set to name after the dialog closes.
    context = name;
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    Settle();
    Save(dialog, name);
    dialog->QDialog::done(QDialog::Rejected);
}

void Shots::Modal(const QString& what, const std::function<void()>& open, const QString& suffix,
                  const std::function<void(QDialog*)>& inside)
{
    const QString outer = context;
    context = what;
    // A dialog already modal when Modal starts, such as the outer one in a nested call, is
    // ignored, so only a new dialog is caught.
    QWidget* before = QApplication::activeModalWidget();
    bool caught = false;
    QTimer poll;
    poll.setInterval(30);
    // open() blocks in the dialog's own event loop, and the timer fires inside it. caught keeps a
    // later timeout from picturing the same dialog twice.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (caught || !dialog || dialog == before)
            return;
        caught = true;
        poll.stop();
        Settle();
        QString name = QString::fromLatin1(dialog->metaObject()->className()) + suffix;
        // An explicit suffix takes the place of the mode.
        if (auto* entry = qobject_cast<TEntryDialog*>(dialog); entry && suffix.isEmpty())
            name += entry->IsAddMode() ? QStringLiteral("-add") : QStringLiteral("-change");
        context = name;
        Save(dialog, name);
        if (inside)
            inside(dialog);
        // Past any override that would ask before closing.
        dialog->QDialog::done(QDialog::Rejected);
    });
    poll.start();
    open();
    poll.stop();
    // caught stays false when open() returns without a new modal dialog appearing during it.
    if (!caught)
        Fail(what + QStringLiteral(": no dialog opened"));
    // Restoring context means messages after a nested call are named after the outer window.
    context = outer;
}

QWidget* Shots::OpenPage(TPageHost* host, const QString& cls)
{
    context = cls;
    // The lowest menuid for the class supplies the caption and id. Without a menu row, the class
    // name is the caption and the id is 0.
    Query q(QStringLiteral("select menuid, menuname from menus where classname = :c order by menuid"));
    q.bind(QStringLiteral(":c"), cls);
    q.exec();
    QString caption = cls;
    int menuId = 0;
    if (q.next()) {
        caption = q.text(QStringLiteral("menuname"));
        menuId = q.toInt(QStringLiteral("menuid"));
    }
    QWidget* form = host->OpenFormInPage(cls, caption, menuId);
    // A null form is reported but still returned, after settling, so callers must check it.
    if (!form)
        Fail(cls + QStringLiteral(": did not open"));
    Settle();
    return form;
}

void Shots::Fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    ++failures_;
}
