/*
 * Reads and writes the display settings in the settings store, and mirrors the four chart colours
 * through references to the main window's variables. Getters return the stored text, with fixed
 * defaults for absent keys. Setters write at once and return whether the store took the value.
 */
#include "admin/displaysettings.h"

#include "platform/controlhost.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"


namespace strevant::admin {

namespace {
const QString ColourSection = QStringLiteral("ManageColor");
const QString ConfigSection = QStringLiteral("SysConfig");
const QString GridSection = QStringLiteral("GridSet");
} // namespace

QString DisplaySettings::colourKey(ChartColour which)
{
    // This array and the defaults below are indexed by the enumerator's value, 0 to 3, so their
    // order must match Back, Text, Curve and Grid.
    static const std::array<QString, 4> keys{QStringLiteral("BakWinColor"), QStringLiteral("FrontShapColor"),
                                             QStringLiteral("CurOperColor"), QStringLiteral("GridColor")};
    return keys[std::size_t(which)];
}

platform::OleColor DisplaySettings::defaultColour(ChartColour which)
{
    static constexpr std::array<platform::OleColor, 4> defaults{0x808000u, 0x000000u, 0x00FF00u, 0xFFC0C0u};
    return defaults[std::size_t(which)];
}

// The method is const yet hands out a writable reference, because ChartColours holds references
// and the variables live in the main window.
platform::OleColor& DisplaySettings::variable(ChartColour which) const
{
    switch (which) {
    case ChartColour::Back:
        return colours_.ChartBackColor;
    case ChartColour::Text:
        return colours_.ChartTextColor;
    case ChartColour::Curve:
        return colours_.CurveColor;
    case ChartColour::Grid:
        // Grid falls through to the final return, which also serves any value outside the four
        // enumerators.
        break;
    }
    return colours_.GridLineColor;
}

platform::OleColor DisplaySettings::colour(ChartColour which) const
{
    return variable(which);
}

bool DisplaySettings::setColour(ChartColour which, platform::OleColor value)
{
    variable(which) = value;
    // The variable is set before the write, so it changes even when the store fails; 0x808000 is
    // stored as "8421376".
    return store_.write(ColourSection, colourKey(which), QString::number(value));
}

QString DisplaySettings::companyName(const QString& defaultCompany) const
{
    return store_.read(QStringLiteral("Settings"), QStringLiteral("CoName"), defaultCompany);
}

QString DisplaySettings::showH() const { return store_.read(ConfigSection, QStringLiteral("ShowH"), QStringLiteral("1")); }
QString DisplaySettings::showV() const { return store_.read(ConfigSection, QStringLiteral("ShowV"), QStringLiteral("1")); }
QString DisplaySettings::gridType() const { return store_.read(GridSection, QStringLiteral("GridType"), QStringLiteral("4")); }
QString DisplaySettings::hNum() const { return store_.read(GridSection, QStringLiteral("HNum"), QStringLiteral("10")); }
QString DisplaySettings::vNum() const { return store_.read(GridSection, QStringLiteral("VNum"), QStringLiteral("10")); }

bool DisplaySettings::storeCompanyName(const QString& text)
{
    return store_.write(QStringLiteral("Settings"), QStringLiteral("CoName"), platform::trimBlanks(text));
}

QString DisplaySettings::divisionText(const QString& text)
{
    // The text goes through Val and then back through CStr, so only the number Val parses is
    // stored, written with a point as the decimal sign.
    return platform::vb::CStr(platform::vb::Val(text), platform::vb::DecimalSign::Point);
}

bool DisplaySettings::storeHNum(const QString& text)
{
    return store_.write(GridSection, QStringLiteral("HNum"), divisionText(text));
}

bool DisplaySettings::storeVNum(const QString& text)
{
    return store_.write(GridSection, QStringLiteral("VNum"), divisionText(text));
}

bool DisplaySettings::storeShowH(int value)
{
    return store_.write(ConfigSection, QStringLiteral("ShowH"), QString::number(value));
}

bool DisplaySettings::storeShowV(int value)
{
    return store_.write(ConfigSection, QStringLiteral("ShowV"), QString::number(value));
}

} // namespace strevant::admin
