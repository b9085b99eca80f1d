#pragma once

// What the report events and the print commands share: the language texts,
// the settings, the prompts and the main window's print members.

#include <QString>
#include <QtGlobal>

namespace strevant::platform {
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::core {
class ModuleSub;
struct LanguageState;
} // namespace strevant::core

namespace strevant::reports {

// The main window's public members the reports read and write.
struct ReportMarks {
    qint16& QovActivereport;          // 20 easy report, 10 all-data print, 0 refused
    const qint16& QovFileNumer;       // tests of the last reopening
    const qint16& QovListViewCounter; // rows of one test block
};

struct ReportContext {
    const core::ModuleSub& sub;
    const platform::SettingsStore& settings;
    platform::Prompts& prompts;
    const core::LanguageState& language;
    ReportMarks marks;

    QString text(const char* section, const char* key) const;
    // "Settings"/"CoName", or the language's "system"/"CoName".
    QString companyName() const;
};

} // namespace strevant::reports
