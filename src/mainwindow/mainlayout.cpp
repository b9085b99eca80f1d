/*
 * Lays out the main window's chart tabs, text area, plot, side frame, result list and position
 * strip whenever the window is resized. All sizes are in twips and go through a LayoutHost.
 * WidgetLayoutHost is the LayoutHost over real widgets and converts between pixels and twips. Each
 * move runs in its own ErrorScope attempt, so one failure is reported and the remaining moves
 * still run. The order matters, because later rectangles are read back from controls that were
 * moved earlier.
 */
#include "mainwindow/mainlayout.h"

#include "mainwindow/chart/charthost.h"
#include "mainwindow/chart/livechart.h"
#include "platform/deferrederror.h"
#include "platform/screenunits.h"
#include "platform/vberrors.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace strevant::mainwindow {

using platform::pixelsToTwips;
using platform::twipsToPixels;

MainLayout::MainLayout(LayoutHost& host, ChartHost& chartHost, LiveChart& chart, platform::Prompts& prompts)
    : host_(host), chartHost_(chartHost), chart_(chart), prompts_(prompts)
{
}

void MainLayout::Form_Resize()
{
    platform::ErrorScope err(prompts_, QStringLiteral("Form_Resize"));
    const bool minimised = host_.minimised();
    // Minimising while the motor is moving stops the motor through the chart host; a minimised
    // window is then left without a layout.
    if (minimised && host_.MotionState() != 0) {
        err.attempt([&] { chartHost_.cmdStop_Click(); });
    }
    if (minimised) {
        return;
    }

    using C = LayoutControl;
    const double W = host_.Width();
    const double H = host_.Height();
    const double cbar = host_.cbarMainHeight();
    // Example: H 9000, picState 400 and cbar 600 give 9000 - 400 - 600 - 800 = 7200 twips for the
    // tab strip.
    const double h = std::nearbyint(H - host_.picStateHeight() - cbar - 800);

    err.attempt([&] {
        // The tab strip leaves room for MainFrame's current width plus a 300-twip margin.
        host_.Move(C::stbPicshow, {30, cbar, W - host_.place(C::MainFrame).Width - 300, h});
    });
    // Reading the strip back after the move gives its actual geometry, which may differ after
    // rounding to pixels or clamping to zero, and the following controls are placed from that.
    const TwipsRect tabs = host_.place(C::stbPicshow);
    err.attempt([&] { host_.Move(C::picGridText, {60, tabs.Top + 450, tabs.Width - 60, tabs.Height - 500}); });
    const TwipsRect text = host_.place(C::picGridText);
    err.attempt([&] { host_.Move(C::PicPaint, {660, text.Top, text.Width - 600, text.Height - 300}); });
    err.attempt([&] {
        const double frameWidth = host_.place(C::MainFrame).Width;
        // MainFrame keeps its width and sits 200 twips in from the right edge, with the same top
        // and height as the tab strip.
        host_.Move(C::MainFrame, {W - frameWidth - 200, tabs.Top, frameWidth, tabs.Height});
    });
    err.attempt([&] { host_.Move(C::listvResult, {30, 450, tabs.Width - 90, tabs.Height - 500}); });
    err.attempt([&] {
        const TwipsRect frame = host_.place(C::MainFrame);
        // cssPois lines up with the frame's left edge and width and fills the command bar's height
        // less 80 twips.
        host_.Move(C::cssPois, {frame.Left, 30, frame.Width, cbar - 80});
    });

    const ChartState& axes = chart_.state();
    // The axis text and the grid are redrawn for the new plot size, with the unchanged axis
    // maxima.
    err.attempt([&] { chart_.DrawText(axes.XShowMax, axes.YShowMax); });
    err.attempt([&] { chart_.DrawGrid(axes.XShowMax, axes.YShowMax, false); });
}

WidgetLayoutHost::WidgetLayoutHost(const Controls& controls, std::function<qint16()> motionState)
    : c_(controls), motionState_(std::move(motionState))
{
}

QWidget* WidgetLayoutHost::widget(LayoutControl control) const
{
    switch (control) {
    case LayoutControl::stbPicshow:
        return c_.stbPicshow;
    case LayoutControl::picGridText:
        return c_.picGridText;
    case LayoutControl::PicPaint:
        return c_.PicPaint;
    case LayoutControl::MainFrame:
        return c_.MainFrame;
    case LayoutControl::listvResult:
        return c_.listvResult;
    case LayoutControl::cssPois:
        return c_.cssPois;
    }
    // An enum value outside the listed cases gives null, which place and Move report as
    // ObjectVariableNotSet.
    return nullptr;
}

double WidgetLayoutHost::Width() const
{
    // With no window attached, the width and height are 0.
    return c_.window ? pixelsToTwips(c_.window->frameGeometry().width()) : 0;
}

double WidgetLayoutHost::Height() const
{
    return c_.window ? pixelsToTwips(c_.window->frameGeometry().height()) : 0;
}

bool WidgetLayoutHost::minimised() const
{
    return c_.window && (c_.window->windowState() & Qt::WindowMinimized);
}

qint16 WidgetLayoutHost::MotionState() const
{
    // Without a callback the motor counts as stopped (0), so Form_Resize never tries to stop it.
    return motionState_ ? motionState_() : 0;
}

double WidgetLayoutHost::cbarMainHeight() const
{
    return c_.cbarMain ? pixelsToTwips(c_.cbarMain->height()) : 0;
}

double WidgetLayoutHost::picStateHeight() const
{
    return c_.picState ? pixelsToTwips(c_.picState->height()) : 0;
}

TwipsRect WidgetLayoutHost::place(LayoutControl control) const
{
    const QWidget* w = widget(control);
    if (!w) {
        throw platform::VbException(platform::vberr::ObjectVariableNotSet);
    }
    const QRect r = w->geometry();
    return {double(pixelsToTwips(r.x())), double(pixelsToTwips(r.y())), double(pixelsToTwips(r.width())),
            double(pixelsToTwips(r.height()))};
}

void WidgetLayoutHost::Move(LayoutControl control, const TwipsRect& rect)
{
    QWidget* w = widget(control);
    if (!w) {
        throw platform::VbException(platform::vberr::ObjectVariableNotSet);
    }
    // A size that comes out negative (a window smaller than the layout's
    // margins) is held at 0.
    w->setGeometry(twipsToPixels(rect.Left), twipsToPixels(rect.Top), std::max(0, twipsToPixels(rect.Width)),
                   std::max(0, twipsToPixels(rect.Height)));
}

} // namespace strevant::mainwindow
