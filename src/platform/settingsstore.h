#pragma once

#include "platform/programname.h"

#include <QString>

namespace strevant::platform {

// The per-user store of small text settings under the program's name
// "Strevant", addressed by section and key. Section and key names are exact
// and case-sensitive; values are plain texts (numbers as their decimal text).
// Kept in an INI file; every call opens the file again, so a read sees the
// last write of any instance.
class SettingsStore {
public:
    static constexpr QLatin1StringView ApplicationName = ProgramName;

    // A store kept in the given file.
    explicit SettingsStore(QString filePath);

    // The store of the current user: <config home>/Strevant/Strevant.ini, the
    // config home being XDG_CONFIG_HOME or ~/.config.
    static SettingsStore forCurrentUser();
    static QString defaultFilePath();
    // The current user's store of another application:
    // <config home>/<name>/<name>.ini. Used to read what that application
    // keeps (the colour dialog's custom colours, for example).
    static SettingsStore forApplication(const QString& applicationName);
    static QString filePathOf(const QString& applicationName);

    const QString& filePath() const { return filePath_; }

    // The value, or defaultValue when the key was never written (or the
    // section or key name is empty).
    QString read(const QString& section, const QString& key, const QString& defaultValue = {}) const;

    // Stores the value and writes the file at once. False when it could not be
    // stored (empty section or key name, file not writable); the caller
    // reports that as its own error.
    bool write(const QString& section, const QString& key, const QString& value) const;

private:
    QString filePath_;
};

} // namespace strevant::platform
