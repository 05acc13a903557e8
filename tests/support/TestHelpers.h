#pragma once

// Small reads the tests of several layers share.

#include "platform/AppError.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

// The whole file, or nothing when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of the AppError the action throws, or "<no failure>".
inline QString failure(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& e) {
        return e.text();
    }
    return QStringLiteral("<no failure>");
}
