#include "mainwindow/chart/chartstate.h"

#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QString>

namespace strevant::mainwindow {

namespace vb = platform::vb;

void InitColor(ChartState& chart)
{
    auto& t = chart.CurveColorTable;
    t.fill(0);
    t[1] = 0xFF00FF;  // magenta
    t[2] = 0xFF0000;  // blue
    t[3] = 0xFFFF00;  // cyan
    t[4] = 0x00FF00;  // green
    t[5] = 0x00FFFF;  // yellow
    t[6] = 0x0080FF;  // orange
    t[7] = 0x0000FF;  // red
    t[8] = 0xC0C0FF;  // light red
    t[9] = 0xC0E0FF;  // light orange
    t[10] = 0xC0FFFF; // light yellow
    t[11] = 0xC0FFC0; // light green
    t[12] = 0xFFFFC0; // light cyan
    t[13] = 0xFFC0C0; // light blue
    t[14] = 0xFFC0FF; // light magenta
    t[15] = 0x800080; // purple
    t[16] = 0x800000; // navy
    t[17] = 0x008000; // dark green
    t[18] = 0x008080; // olive
    t[19] = 0x004080; // brown
    for (int i = 20; i <= 50; ++i) {
        t[std::size_t(i)] = 0x000080; // maroon
    }
    for (int i = 61; i <= 70; ++i) {
        t[std::size_t(i)] = 0x000080;
    }
}

namespace {

void readColor(OleColor& colour, const platform::SettingsStore& settings, const char* key,
               OleColor defaultValue)
{
    const QString text = settings.read(QStringLiteral("ManageColor"), QString::fromLatin1(key),
                                       QString::number(defaultValue));
    try {
        colour = OleColor(vb::CLng(vb::Val(text)));
    } catch (const platform::VbException&) {
        // Beyond the range of a colour: the colour stays as it was.
    }
}

} // namespace

void loadChartColors(ChartState& chart, const platform::SettingsStore& settings)
{
    readColor(chart.CurveColor, settings, "CurOperColor", 65280);
    readColor(chart.ChartBackColor, settings, "BakWinColor", 0x808000);
    readColor(chart.GridLineColor, settings, "GridColor", 0xFFC0C0);
    readColor(chart.ChartTextColor, settings, "FrontShapColor", 0);
}

} // namespace strevant::mainwindow
