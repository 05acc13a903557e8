#pragma once

// Small shared helpers of the shell: the local settings file; the number conversions come with it.

#include "platform/Numbers.h"

#include <QString>
#include <QVariant>

// config.ini in ConfigDir() (beside the executable unless installed), opened afresh for every
// call. A missing file or key gives the default; a write that cannot be saved throws AppError.
QString ReadConfigString(const QString& section, const QString& key, const QString& defaultValue);
void WriteConfigString(const QString& section, const QString& key, const QString& value);
int ReadConfigInt(const QString& section, const QString& key, int defaultValue);
void WriteConfigInt(const QString& section, const QString& key, int value);
