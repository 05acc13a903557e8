/*
 * Sends exceptions that escaped every form to one display. A process-wide handler slot starts
 * empty and is filled by SetExceptionHandler; while it is empty, a message box titled with the
 * application name shows the message.
 */
#include "kit/ExceptionDisplay.h"

#include "platform/widgets/Messages.h"

#include <QCoreApplication>

namespace {
// This is a function-local static, so the slot exists on first use whatever order start-up code
// runs in.
ExceptionHandler& installed()
{
    static ExceptionHandler handler;
    return handler;
}
} // namespace

void ApplicationEvents1Exception(const QString& message)
{
    if (message.contains(QLatin1String("gdi"), Qt::CaseSensitive))
        return;
    ShowErrorBox(message);
}

void SetExceptionHandler(ExceptionHandler handler) { installed() = std::move(handler); }

void HandleEscapedException(const QString& message)
{
    if (installed()) {
        installed()(message);
        return;
    }
    ShowMessage(message, QCoreApplication::applicationName(), MsgIcon::Error);
}
