#include "platform/ConfigFile.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Numbers.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <climits>

namespace {

QString configPath() { return ConfigDir() + QStringLiteral("config.ini"); }

QString settingsKey(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of a stored value. QSettings turns an unquoted value with commas into a list and
// understands a few @-prefixed forms; a hand-edited file may hold either.
bool storedText(const QVariant& value, QString* text)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        *text = value.toString();
        return true;
    case QMetaType::QStringList:
        *text = value.toStringList().join(QLatin1Char(','));
        return true;
    case QMetaType::QByteArray:
        *text = QString::fromUtf8(value.toByteArray());
        return true;
    default:
        if (!value.isValid() || !value.canConvert<QString>())
            return false;
        *text = value.toString();
        return true;
    }
}

bool readConfigText(const QString& section, const QString& key, QString* text)
{
    const QSettings settings(configPath(), QSettings::IniFormat);
    return storedText(settings.value(settingsKey(section, key)), text);
}

void writeConfigValue(const QString& section, const QString& key, const QVariant& value)
{
    const QString path = configPath();
    const QString fullKey = settingsKey(section, key);
    QSettings settings(path, QSettings::IniFormat);

    const QVariant previous = settings.value(fullKey);
    const QByteArray before = fileBytes(path);
    settings.setValue(fullKey, value);
    settings.sync();

    // FormatError only says that part of the old file could not be read (possibly found while
    // writing); Qt then rewrites the file without that part, so the file itself tells whether
    // the write happened.
    const QSettings::Status status = settings.status();
    const bool saved = status == QSettings::NoError
        || (status == QSettings::FormatError && fileBytes(path) != before);
    if (saved)
        return;

    // Qt keeps the unsaved change in its per-process cache of the file and would hand it to the
    // next reader; put back what the file really holds.
    if (previous.isValid())
        settings.setValue(fullKey, previous);
    else
        settings.remove(fullKey);
    throw AppError(QStringLiteral("无法写入配置文件 ") + QDir::toNativeSeparators(path));
}

} // namespace

QString ReadConfigString(const QString& section, const QString& key, const QString& defaultValue)
{
    QString text;
    return readConfigText(section, key, &text) ? text : defaultValue;
}

void WriteConfigString(const QString& section, const QString& key, const QString& value)
{
    writeConfigValue(section, key, value);
}

int ReadConfigInt(const QString& section, const QString& key, int defaultValue)
{
    QString text;
    if (!readConfigText(section, key, &text))
        return defaultValue;
    text = text.trimmed();
    if (!IsDecimalInteger(text))
        return defaultValue;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    return (ok && value >= INT_MIN && value <= INT_MAX) ? int(value) : defaultValue;
}

void WriteConfigInt(const QString& section, const QString& key, int value)
{
    writeConfigValue(section, key, QString::number(value));
}
