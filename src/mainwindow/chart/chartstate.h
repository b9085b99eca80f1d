#pragma once

// State of the main window's chart: axis maxima and division counts, the
// maxima of the frame drawn last, the drawing position in the sample store,
// the timer ticks of the timed drawing and the chart colours.

#include "core/appstate.h"
#include "mainwindow/chart/chartmath.h"
#include "platform/screenunits.h"

#include <QtGlobal>

#include <array>
#include <vector>

namespace strevant::platform {
class SettingsStore;
}

namespace strevant::mainwindow {

// Colours are &HBBGGRR values.
using platform::OleColor;

// Number of entries of CurveColorTable (tests 0 to 200).
inline constexpr int CurveColorCount = 201;

// The chart members of the main window. The axis maxima and division counts
// come from ChartAxes (XShowMax, YShowMax, XDivisionCount, YDivisionCount;
// both counts are 10 at start-up).
struct ChartState : ChartAxes {
    // Axis maxima of the frame the curve drawing drew last; 0 forces the
    // next curve drawing to redraw the frame and the whole curve.
    float OldXVaule = 0;
    float OldYVaule = 0;

    // Index of the last sample already on the chart; 0 draws from the first.
    qint32 LastDrawnIndex = 0;

    // Timer ticks (100 ms) since the timed curve drawing last drew.
    qint16 DrawTickCount = 0;

    // Live curve, plot background, grid lines and axis texts ("ManageColor"
    // keys "CurOperColor", "BakWinColor", "GridColor", "FrontShapColor").
    OleColor CurveColor = 0x00FF00;
    OleColor ChartBackColor = 0x808000;
    OleColor GridLineColor = 0xFFC0C0;
    OleColor ChartTextColor = 0x000000;

    // Colours of stored tests by test number; filled once by InitColor.
    std::array<OleColor, CurveColorCount> CurveColorTable{};

    // One tick of the main window's 100 ms timer: the counter goes up by 1
    // and starts again at 0 once it has passed 20000.
    void advanceDrawTick()
    {
        ++DrawTickCount;
        if (DrawTickCount > 20000) {
            DrawTickCount = 0;
        }
    }
};

using core::StoredTests;

// Fills the colour table of stored tests (entries not listed stay black).
void InitColor(ChartState& chart);

// Reads the four chart colours from the settings store, section
// "ManageColor": each the numeric value of the stored text, taken to the
// nearest integer; a missing key gives the default, a text that does not fit
// a colour keeps the colour as it was.
void loadChartColors(ChartState& chart, const platform::SettingsStore& settings);

} // namespace strevant::mainwindow
