#pragma once

#include <QString>
#include <functional>

// Exceptions that no form handled end up here (see TApplication::notify).
// The main window's display: the bare message titled "错误"; messages containing "gdi" (lower
// case, a known harmless drawing failure) are swallowed.
void ApplicationEvents1Exception(const QString& message);

// Until the main window installs its display, escaped exceptions show in a box titled with the
// application title.
using ExceptionHandler = std::function<void(const QString& message)>;
void SetExceptionHandler(ExceptionHandler handler);   // empty restores the default display
void HandleEscapedException(const QString& message);
