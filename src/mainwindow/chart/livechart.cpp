/*
 * Copies the bound state into ChartData and PlotScale snapshots and drives the full chart redraws:
 * the view change of the tab strip, the redraw after a unit change and the reset. InitialDraw sets
 * a starting force scale, and starting maxima when the store is nearly empty, then calls ReDraw;
 * ReDraw fits the axes, draws text and grid, refreshes the average and ends in stbPicshow_Click
 * for the current tab, which draws the text again and, when both maxima are non-zero, refits the
 * view and draws the curves. Each drawing step runs in its own attempt on an ErrorScope named
 * after the handler.
 */
#include "mainwindow/chart/livechart.h"

#include "core/appstate.h"
#include "device/devicestate.h"
#include "mainwindow/chart/charthost.h"
#include "platform/deferrederror.h"
#include "platform/vb.h"

namespace strevant::mainwindow {

namespace vb = platform::vb;

LiveChart::LiveChart(const ChartBindings& bindings, ChartSurface& picGridText, ChartSurface& PicPaint)
    : b_(bindings), picGridText_(picGridText), picPaint_(PicPaint)
{
}

// A value copy: changes to the store after this call are not seen by the returned data.
ChartData LiveChart::chartData() const
{
    ChartData d;
    d.MaxForce = b_.store.MaxForce;
    d.MaxDisplacement = b_.store.MaxDisplacement;
    d.MaxExtension = b_.store.MaxExtension;
    d.MaxTime = b_.store.MaxTime;
    d.ForceUnitFactor = b_.units.ForceUnitFactor;
    d.LengthUnitFactor = b_.units.LengthUnitFactor;
    d.SectionArea = b_.specimen.SectionArea;
    d.GaugeLength = b_.specimen.GaugeLength;
    d.TestRunning = b_.run.TestRunning;
    return d;
}

PlotScale LiveChart::plotScale() const
{
    PlotScale s;
    // The scale uses the outer size of PicPaint in twips, border included, not its ScaleWidth or
    // ScaleHeight.
    s.W = picPaint_.Width();
    s.H = picPaint_.Height();
    s.XShowMax = b_.chart.XShowMax;
    s.YShowMax = b_.chart.YShowMax;
    s.ForceUnitFactor = b_.units.ForceUnitFactor;
    s.LengthUnitFactor = b_.units.LengthUnitFactor;
    s.SectionArea = b_.specimen.SectionArea;
    s.GaugeLength = b_.specimen.GaugeLength;
    return s;
}

void LiveChart::applyChartColors()
{
    picGridText_.setForeColor(b_.chart.ChartTextColor);
    picPaint_.setBackColor(b_.chart.ChartBackColor);
}

void LiveChart::ChkCYValue(qint16 IndexTab, bool SetModify)
{
    mainwindow::ChkCYValue(IndexTab, SetModify, chartData(), b_.chart);
}

void LiveChart::stbPicshow_Click(qint16 PreviousTab)
{
    // While the window is being created nothing changes.
    if (!b_.host.hasActiveControl()) {
        return;
    }
    platform::ErrorScope err(b_.prompts, QStringLiteral("stbPicshow_Click"));
    ChartState& c = b_.chart;
    // ReDraw passes the current tab as PreviousTab, so the menu item is unchecked and then checked
    // again; the order of the two calls below leaves it checked in that case.
    const qint16 t = b_.host.currentTab();

    err.attempt([&] { DrawText(c.XShowMax, c.YShowMax); });
    err.attempt([&] { b_.host.setViewMenuChecked(PreviousTab, false); });
    err.attempt([&] { b_.host.setViewMenuChecked(t, true); });

    // Only the results tab hides both picture boxes.
    const bool chartShown = t != ViewResults;
    picPaint_.setHidden(!chartShown);
    picGridText_.setHidden(!chartShown);
    // Restarting from sample 0 makes the next live pass draw the whole curve again over the
    // freshly drawn frame.
    if (!picPaint_.isHidden()) {
        c.LastDrawnIndex = 0;
    }
    if (b_.stored.ShowingStoredTests) {
        err.attempt([&] { b_.host.setPrintSelEnabled(1, true); });
    }
    // With either maximum at zero nothing is refitted or drawn, and print selection entry 1 keeps
    // the state set just above.
    if (b_.store.MaxForce == 0 || b_.store.MaxDisplacement == 0) {
        return;
    }
    // On the results tab with stored tests, print selection entry 1 is switched off again after
    // the enable above.
    if (t == ViewResults && b_.stored.ShowingStoredTests) {
        err.attempt([&] { b_.host.setPrintSelEnabled(1, false); });
    }
    refitView(t, chartData(), c);
    c.OldXVaule = 0;
    c.OldYVaule = 0;
    // An x maximum of zero becomes 0.5 before the curves are drawn.
    if (c.XShowMax == 0) {
        c.XShowMax = 0.5f;
    }
    err.attempt([&] { DrawLineGrid(t); });
}

void LiveChart::ReDraw()
{
    platform::ErrorScope err(b_.prompts, QStringLiteral("ReDraw"));
    const qint16 t = b_.host.currentTab();
    ChartState& c = b_.chart;
    // Fitting comes first with SetModify true, so DrawText and DrawGrid get the fitted XShowMax
    // and YShowMax.
    ChkCYValue(t, true);
    err.attempt([&] { DrawText(c.XShowMax, c.YShowMax); });
    err.attempt([&] { DrawGrid(c.XShowMax, c.YShowMax, false); });
    err.attempt([&] { b_.host.ShowAverage(false); });
    err.attempt([&] { stbPicshow_Click(t); });
}

void LiveChart::InitialDraw()
{
    platform::ErrorScope err(b_.prompts, QStringLiteral("InitialDraw"));
    // A zero full scale would give a zero starting force maximum, and stbPicshow_Click would then
    // stop before drawing curves.
    if (b_.loadCell.FullScaleForce == 0) {
        b_.loadCell.FullScaleForce = 100;
    }
    // A curve in the store keeps its maxima (its results read them) and the
    // redraw fits the axes to it; an empty store gets a starting frame.
    if (b_.store.SampleCount < 2) {
        b_.store.MaxDisplacement = 5;
        // The force maximum is one hundredth of the full scale: a full scale of 500 gives 5.
        b_.store.MaxForce = vb::f32(b_.loadCell.FullScaleForce / 100.0f);
    }
    err.attempt([&] { ReDraw(); });
}

} // namespace strevant::mainwindow
