#pragma once

// A chart on offscreen surfaces with everything it reads: state objects,
// units on a settings store, a host stand-in and scripted prompts.

#include "core/appstate.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "core/units.h"
#include "device/devicestate.h"
#include "mainwindow/chart/charthost.h"
#include "mainwindow/chart/chartstate.h"
#include "mainwindow/chart/chartsurface.h"
#include "mainwindow/chart/livechart.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "support/testenv.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace strevant::test {

using mainwindow::ChartSurface;
using platform::OleColor;

// Pixel of a twips value: nearest, halves to even.
inline int px(double twips)
{
    return int(std::nearbyint(twips / 15.0));
}

class ChartFixture : public ::testing::Test {
protected:
    ChartFixture()
    {
        settings.write(QStringLiteral("SysConfig"), QStringLiteral("UnitWeight"), QStringLiteral("2"));
        settings.write(QStringLiteral("SysConfig"), QStringLiteral("UnitLen"), QStringLiteral("0"));
        units.ForceUnitFactor = 1;
        units.LengthUnitFactor = 1;
        specimen.SectionArea = 20;
        specimen.GaugeLength = 50;
        mainwindow::InitColor(chart);
        chart.CurveColor = 0x0000FF; // red, apart from every grid colour
        window.resize(1280, 1024);
        picGridText = new ChartSurface(ChartSurface::Border::None, &window);
        PicPaint = new ChartSurface(ChartSurface::Border::FixedSingle, &window);
        picGridText->move(60, 450, 11775, 7575);
        PicPaint->move(660, 450, 11175, 7275);
        live = std::make_unique<mainwindow::LiveChart>(bindings(), *picGridText, *PicPaint);
        live->applyChartColors();
    }

    mainwindow::ChartBindings bindings()
    {
        return {chart, stored, store, run, loadCell, units, specimen, unitTexts, host, prompts};
    }

    // Appends a sample as the receive path does and keeps the maxima.
    void addSample(double force, double displacement, double extension = 0, double time = 0)
    {
        device::SampleRecord r;
        r.Force = force;
        r.Displacement = displacement;
        r.Extension = extension;
        r.Time = time;
        store.Samples.push_back(r);
        store.SampleCount = qint32(store.Samples.size());
        store.MaxForce = std::max(store.MaxForce, force);
        store.MaxDisplacement = std::max(store.MaxDisplacement, displacement);
        store.MaxExtension = std::max(store.MaxExtension, extension);
        store.MaxTime = std::max(store.MaxTime, time);
    }

    void setAxes(float x, qint16 nx, float y, qint16 ny)
    {
        chart.XShowMax = x;
        chart.XDivisionCount = nx;
        chart.YShowMax = y;
        chart.YDivisionCount = ny;
    }

    // The pixel of a point in twips of the plot area.
    OleColor plotPixel(double x, double y) const { return PicPaint->pixel(px(x), px(y)); }

    // True when a pixel within the given distance of (x, y) has the colour.
    static bool colourNear(const ChartSurface& s, int x, int y, OleColor colour, int distance = 1)
    {
        for (int dy = -distance; dy <= distance; ++dy) {
            for (int dx = -distance; dx <= distance; ++dx) {
                if (s.pixel(x + dx, y + dy) == colour) {
                    return true;
                }
            }
        }
        return false;
    }

    static bool hasColour(const ChartSurface& s, OleColor colour)
    {
        const QImage& img = s.Image();
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                if (s.pixel(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    }

    // Whether the surface shows exactly this text at pixel (x, y): the ink
    // of the text drawn alone on a blank copy matches the surface there.
    // escapement: tenths of a degree, with the given font instead of the
    // surface's.
    static ::testing::AssertionResult textAt(const ChartSurface& s, int x, int y, const QString& text,
                                             const ChartSurface::LogicalFont* font = nullptr)
    {
        ChartSurface scratch(ChartSurface::Border::None);
        scratch.resize(s.Image().size());
        scratch.setBackColor(s.BackColor());
        scratch.setForeColor(s.ForeColor());
        scratch.Cls();
        scratch.SelectObject(font ? *font : s.selectedFont());
        scratch.TextOut(x, y, text);
        const OleColor back = platform::resolveOleColor(s.BackColor());
        const QImage& blank = scratch.Image();
        int ink = 0;
        int mismatches = 0;
        for (int yy = 0; yy < blank.height(); ++yy) {
            for (int xx = 0; xx < blank.width(); ++xx) {
                const OleColor c = scratch.pixel(xx, yy);
                if (c == back) {
                    continue;
                }
                ++ink;
                if (s.pixel(xx, yy) != c) {
                    ++mismatches;
                }
            }
        }
        if (ink == 0) {
            return ::testing::AssertionFailure() << "no ink for " << text.toStdString();
        }
        if (mismatches > 0) {
            return ::testing::AssertionFailure() << mismatches << " of " << ink << " pixels of \""
                                                 << text.toStdString() << "\" differ at " << x << "," << y;
        }
        return ::testing::AssertionSuccess();
    }

    TempFolder folder;
    platform::SettingsStore settings{folder.file(QStringLiteral("Strevant.ini"))};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub sub{platform::ProgramFolder(folder.root()), language, prompts};
    core::MainWindowStandIn mainWindow;
    core::UnitState units;
    core::Units unitTexts{units, settings, sub, mainWindow, prompts};

    mainwindow::ChartState chart;
    mainwindow::StoredTests stored;
    device::SampleStore store;
    device::RunState run;
    device::LoadCellState loadCell;
    core::SpecimenState specimen;
    mainwindow::ChartHostStandIn host;

    QWidget window;
    ChartSurface* picGridText = nullptr;
    ChartSurface* PicPaint = nullptr;
    std::unique_ptr<mainwindow::LiveChart> live;
};

} // namespace strevant::test
