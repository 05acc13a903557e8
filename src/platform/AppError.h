#pragma once

#include <QString>
#include <stdexcept>

// The one failure type of the program: carries the message the user sees, as UTF-8.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message) : std::runtime_error(message.toStdString()) {}
    explicit AppError(const char* message) : std::runtime_error(message) {}

    QString text() const { return QString::fromUtf8(what()); }
};

// A rule the request breaks ("编码已存在，不能重复", "已审核，不允许操作"): nothing was changed, and
// the form shows the bare text as a refusal titled "提示" rather than as a failure.
class Refusal : public AppError {
public:
    using AppError::AppError;
};

// The message of any exception as the user should read it.
inline QString ErrorText(const std::exception& e) { return QString::fromUtf8(e.what()); }
