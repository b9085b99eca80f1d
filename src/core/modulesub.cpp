/*
 * Reads and writes keys in the program's ini profiles: parameter and report settings in the
 * program folder, and texts in the current language file. Every read goes through readKey, which
 * runs the profile call under an ErrorScope named after the public method and cleans the returned
 * buffer. companyName prefers a setting and falls back to a language text.
 */
#include "core/modulesub.h"

#include "platform/deferrederror.h"
#include "platform/profile.h"
#include "platform/settingsstore.h"

namespace strevant::core {

namespace {

const QString ParamInfoFile = QStringLiteral("ParamInfo.ini");
const QString SetReportFile = QStringLiteral("SetReport.ini");

// Leading and trailing spaces removed; other white space is kept.
QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only the space character is trimmed, so a tab stays: ' a\t ' gives 'a\t'.
    while (begin < end && text[begin] == u' ') {
        ++begin;
    }
    while (end > begin && text[end - 1] == u' ') {
        --end;
    }
    return text.mid(begin, end - begin);
}

// The profile value up to its first NUL, without surrounding spaces.
QString cleanValue(const QString& buffer)
{
    // Only the text before the first NUL in the profile buffer is kept.
    const qsizetype nul = buffer.indexOf(QChar(0));
    return trimSpaces(nul >= 0 ? buffer.left(nul) : buffer);
}

} // namespace

ModuleSub::ModuleSub(const platform::ProgramFolder& folder, const LanguageState& language,
                     platform::Prompts& prompts)
    : folder_(folder), language_(language), prompts_(prompts)
{
}

QString ModuleSub::readKey(const QString& procedure, const QString& filePath, const QString& section,
                           const QString& key) const
{
    platform::ErrorScope err(prompts_, procedure);
    QString value;
    err.attempt([&] {
        // An empty path means no language file has been set yet, so the result stays empty and the
        // profile is never read.
        if (filePath.isEmpty()) {
            return;
        }
        // The default passed is empty, so a missing key gives an empty text; BufferSize bounds the
        // length read.
        value = cleanValue(platform::getPrivateProfileString(section, key, QString(), BufferSize, filePath));
    });
    return value;
}

QString ModuleSub::loadParStr(const QString& section, const QString& key) const
{
    return readKey(QStringLiteral("loadParStr"), folder_.path(ParamInfoFile), section, key);
}

QString ModuleSub::SetloadParStr(const QString& section, const QString& key) const
{
    return readKey(QStringLiteral("SetloadParStr"), folder_.path(SetReportFile), section, key);
}

QString ModuleSub::loadStr(const QString& section, const QString& key) const
{
    return readKey(QStringLiteral("loadStr"), language_.LangFilePath, section, key);
}

qint32 ModuleSub::WriteloadParStr(const QString& section, const QString& key, const QString& value) const
{
    platform::ErrorScope err(prompts_, QStringLiteral("WriteloadParStr"));
    qint32 result = 0;
    err.attempt([&] {
        // Values are stored lower-cased and space-trimmed, so ' YES ' is written as yes.
        const QString stored = trimSpaces(value.toLower());
        result = platform::writePrivateProfileString(section, key, stored, folder_.path(SetReportFile));
    });
    return result;
}

QString companyName(const ModuleSub& sub, const platform::SettingsStore& settings)
{
    // A CoName setting takes precedence; otherwise the language file's system/CoName text is used,
    // and that text is looked up in either case.
    return settings.read(QStringLiteral("Settings"), QStringLiteral("CoName"),
                         sub.loadStr(QStringLiteral("system"), QStringLiteral("CoName")));
}

} // namespace strevant::core
