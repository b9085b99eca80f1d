/*
 * Reads and writes text settings in an INI file through QSettings, addressed by a section and a
 * key. Each read and write opens the file afresh by its path, and both treat an empty section or
 * key name as a request that cannot be served. Section, key and application names are escaped
 * first, so a slash or backslash in them never creates an extra group level.
 */
#include "platform/settingsstore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

namespace strevant::platform {

namespace {

// QSettings reads '/' and '\' in a name as group separators; escaped, every
// section and key name stays one name.
QString escapedName(const QString& name)
{
    // '%' is escaped first; done last, it would also turn the '%' of the other escapes into "%25",
    // so "a/b" would end up as "a%252Fb" instead of "a%2Fb".
    QString escaped = name;
    escaped.replace(QLatin1Char('%'), QLatin1String("%25"));
    escaped.replace(QLatin1Char('/'), QLatin1String("%2F"));
    escaped.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return escaped;
}

QString settingsKey(const QString& section, const QString& key)
{
    // The one unescaped '/' makes the section the INI group and the key its entry.
    return escapedName(section) + QLatin1Char('/') + escapedName(key);
}

} // namespace

SettingsStore::SettingsStore(QString filePath) : filePath_(std::move(filePath)) {}

QString SettingsStore::filePathOf(const QString& applicationName)
{
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The escaped name serves both as the folder and as the file's base name.
    const QString app = escapedName(applicationName);
    return QDir(home).filePath(app + QLatin1Char('/') + app + QLatin1String(".ini"));
}

QString SettingsStore::defaultFilePath()
{
    return filePathOf(QLatin1String(ApplicationName));
}

SettingsStore SettingsStore::forCurrentUser()
{
    return SettingsStore(defaultFilePath());
}

SettingsStore SettingsStore::forApplication(const QString& applicationName)
{
    return SettingsStore(filePathOf(applicationName));
}

QString SettingsStore::read(const QString& section, const QString& key, const QString& defaultValue) const
{
    // An empty name returns the default before the file is opened.
    if (section.isEmpty() || key.isEmpty()) {
        return defaultValue;
    }
    const QSettings settings(filePath_, QSettings::IniFormat);
    const QVariant value = settings.value(settingsKey(section, key));
    // A key that was never written has an invalid value and reads as the default.
    if (!value.isValid()) {
        return defaultValue;
    }
    // A hand-edited value with unquoted commas reads as a list.
    if (value.metaType().id() == QMetaType::QStringList) {
        // Joining with ',' restores the text as it stood in the file.
        return value.toStringList().join(QLatin1Char(','));
    }
    return value.toString();
}

bool SettingsStore::write(const QString& section, const QString& key, const QString& value) const
{
    if (section.isEmpty() || key.isEmpty()) {
        return false;
    }
    QSettings settings(filePath_, QSettings::IniFormat);
    // A store that cannot be written reports false before any value is set.
    if (!settings.isWritable()) {
        return false;
    }
    // A null text would be stored as an invalid value and read as absent.
    settings.setValue(settingsKey(section, key), value.isNull() ? QString(QLatin1String("")) : value);
    settings.sync();
    // sync writes the file at once, so a failed write shows up in the status and is returned as
    // false.
    return settings.status() == QSettings::NoError;
}

} // namespace strevant::platform
