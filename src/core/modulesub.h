#pragma once

#include "core/language.h"
#include "platform/programfolder.h"

#include <QString>
#include <QtGlobal>

namespace strevant::platform {
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::core {

// The one way in to the INI files beside the program and to the language
// texts. Every call reads its file again; nothing is cached, so a value
// written elsewhere or a new language file is seen by the next call. Each
// function reports an unexpected failure under its own name in the usual
// "System Error Info" box and returns what it has ("" for the readers).
class ModuleSub {
public:
    ModuleSub(const platform::ProgramFolder& folder, const LanguageState& language,
              platform::Prompts& prompts);

    // The value of a key in ParamInfo.ini, without surrounding blanks; "" when
    // the file, section or key is missing.
    QString loadParStr(const QString& section, const QString& key) const;

    // The value of a key in SetReport.ini, as loadParStr.
    QString SetloadParStr(const QString& section, const QString& key) const;

    // Writes the value in lower case and without surrounding blanks to
    // SetReport.ini, creating file, section and key when missing. Non-zero
    // when written, 0 when not.
    qint32 WriteloadParStr(const QString& section, const QString& key, const QString& value) const;

    // The text of a key in the current language file (LanguageState's
    // LangFilePath), without surrounding blanks; "" before the path is set,
    // when the file is missing, and for a missing key.
    QString loadStr(const QString& section, const QString& key) const;

    static constexpr int BufferSize = 500;

private:
    QString readKey(const QString& procedure, const QString& filePath, const QString& section,
                    const QString& key) const;

    platform::ProgramFolder folder_;
    const LanguageState& language_;
    platform::Prompts& prompts_;
};

// The company name the reports print: "Settings"/"CoName", or the language's
// "system"/"CoName" when it was never set.
QString companyName(const ModuleSub& sub, const platform::SettingsStore& settings);

} // namespace strevant::core
