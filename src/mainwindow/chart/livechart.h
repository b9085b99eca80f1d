#pragma once

#include "mainwindow/chart/chartmath.h"
#include "mainwindow/chart/chartstate.h"
#include "mainwindow/chart/chartsurface.h"

#include <QString>
#include <QtGlobal>

namespace strevant::core {
class Units;
struct SpecimenState;
struct UnitState;
} // namespace strevant::core

namespace strevant::device {
struct LoadCellState;
struct RunState;
struct SampleStore;
} // namespace strevant::device

namespace strevant::platform {
class Prompts;
}

namespace strevant::mainwindow {

class ChartHost;

// What the chart works on, all owned by the main window.
struct ChartBindings {
    ChartState& chart;
    StoredTests& stored;
    device::SampleStore& store;      // samples and data maxima
    const device::RunState& run;     // TestRunning
    device::LoadCellState& loadCell; // FullScaleForce
    const core::UnitState& units;    // ForceUnitFactor, LengthUnitFactor
    const core::SpecimenState& specimen; // SectionArea, GaugeLength
    const core::Units& unitTexts;    // ChangeUnit: axis titles
    ChartHost& host;
    platform::Prompts& prompts;
};

// The live chart of the main window on its two picture boxes: the axis-text
// box picGridText (numbers and titles) and the plot area PicPaint over it
// (background, grid, ticks and curves). It fits the axes, draws the frame,
// draws the live curve incrementally or the stored tests laid over each
// other, and brings everything into line on a view or unit change.
class LiveChart {
public:
    LiveChart(const ChartBindings& bindings, ChartSurface& picGridText, ChartSurface& PicPaint);

    ChartSurface& picGridText() { return picGridText_; }
    ChartSurface& PicPaint() { return picPaint_; }
    const ChartState& state() const { return b_.chart; }

    // Gives the boxes the chart colours in effect: the axis-text colour to
    // picGridText, the background to PicPaint (taken at its next clear).
    void applyChartColors();

    // Axis fitting for the data maxima of the store (see chartmath.h).
    void ChkCYValue(qint16 IndexTab, bool SetModify);

    // Frame. DrawText clears the axis-text box and writes the numbers, the
    // origin "0" and both titles for the given maxima, which it also stores
    // as XShowMax and YShowMax. DrawGrid clears the plot area to its
    // background and draws grid and ticks; PrintIf draws white with black
    // lines. The grid depends on the division counts alone. Both take the
    // chart colours from the state as they draw, so a colour changed since
    // shows at the next drawing.
    void DrawText(float xNumData, float yNumData);
    void DrawGrid(float xNumData, float yNumData, bool PrintIf);
    // Text turned by angle degrees counter-clockwise at (x, y) twips of the
    // target, in a font of the given face and size, bold when the target's
    // font is.
    static void RotateText(qint16 angle, ChartSurface& target, const QString& fontName,
                           float fontSize, qint16 x, qint16 y, const QString& text);

    // Curves. Draws the samples from LastDrawnIndex on (live) or all stored
    // tests (overlay), redrawing the frame first when the maxima differ
    // from those it drew last. The timed twin, called by the receive path
    // once per appended sample, draws only when more than two timer ticks
    // have passed since it last drew.
    void DrawLineGrid(qint16 TestType);
    void DrawLineGridTimeCounter(qint16 TestType);

    // View change (handler of the tab strip, previous tab as argument), the
    // chart redraw after a unit change and the chart reset.
    void stbPicshow_Click(qint16 PreviousTab);
    void ReDraw();
    void InitialDraw();

    // Marks the first sample that reaches force f (N) with a circle on the
    // load-time and load-displacement views (the yield test panel).
    void QovCircle(float f);

    // The inputs of the axis fitting as they are now.
    ChartData chartData() const;
    // The scale of the curve: the plot area's outer size and the maxima.
    PlotScale plotScale() const;

private:
    void drawCurves(qint16 TestType, bool timed);
    void livePass(qint16 TestType, int& error);
    void overlayPass(qint16 TestType, bool timed, int& error);

    ChartBindings b_;
    ChartSurface& picGridText_;
    ChartSurface& picPaint_;
    bool drawing_ = false;
};

} // namespace strevant::mainwindow
