// The frame of the chart: axis numbers and titles on the axis-text box,
// background, grid and ticks on the plot area.
#include "mainwindow/chart/livechart.h"

#include "core/units.h"
#include "mainwindow/chart/charthost.h"
#include "platform/deferrederror.h"

#include <QLineF>
#include <QVector>

#include <cmath>

namespace strevant::mainwindow {

namespace {

constexpr double TwipsPerPixel = platform::TwipsPerPixel;
constexpr OleColor PrintBack = 0xFFFFFF;
constexpr OleColor PrintLines = 0x000000;

// A tick loop counts to 10 x n in 16 bits; beyond that no ticks are drawn.
bool ticksFit(int n)
{
    // For example n = 3277 would count to 32770 and draw no ticks.
    return 10 * n <= 32767;
}

double tickLength(int j)
{
    // Every fifth tick is long, 200 twips, and the rest are 80.
    return j % 5 == 0 ? 200 : 80;
}

QString bracketed(const QString& unit)
{
    return QLatin1Char('(') + unit + QLatin1Char(')');
}

} // namespace

void LiveChart::DrawText(float xNumData, float yNumData)
{
    platform::ErrorScope err(b_.prompts, QStringLiteral("DrawText"));
    ChartSurface& g = picGridText_;
    g.setForeColor(b_.chart.ChartTextColor);
    g.Cls();
    // The new maxima are stored before drawing; drawCurves compares them with the old ones to
    // decide on a redraw.
    b_.chart.XShowMax = xNumData;
    b_.chart.YShowMax = yNumData;

    const double PW = picPaint_.ScaleWidth();
    const double PH = picPaint_.ScaleHeight();
    const double GW = g.ScaleWidth();
    const double GH = g.ScaleHeight();
    const double GT = g.Height();
    const int nX = drawnDivisions(b_.chart.XDivisionCount);
    const int nY = drawnDivisions(b_.chart.YDivisionCount);
    const double pX = divisionPitch(PW, nX);
    const double pY = divisionPitch(PH, nY);
    const qint16 view = b_.host.currentTab();

    g.TextOut(30, nearestPixel(PH / TwipsPerPixel), QStringLiteral("0"));

    double anchor = 0;
    for (int i = 1; i <= nX; ++i) {
        const QString text = axisLabelText(i, xNumData, nX);
        // Plot X positions are shifted by GW - PW, the extra width of the text box. Each label is
        // centred at 3.5 px per character, and the last one ends at its line at 7 px per
        // character.
        anchor = (GW - PW + i * pX) / TwipsPerPixel;
        const double shift = (i == nX ? 7.0 : 3.5) * text.length();
        g.TextOut(nearestPixel(anchor - shift), nearestPixel(PH / TwipsPerPixel + 3), text);
    }
    QString xTitle;
    err.attempt([&] { xTitle = bracketed(b_.unitTexts.ChangeUnit(view, 0)); });
    // The X title ends 20 px left of the last label's anchor, which stays 0 when there are no
    // divisions.
    g.TextOut(nearestPixel(anchor - 7.0 * xTitle.length() - 20), nearestPixel(GH / TwipsPerPixel - 20),
              xTitle);

    for (int i = 1; i <= nY; ++i) {
        const QString text = axisLabelText(i, yNumData, nY);
        // Row i sits (nY - i) divisions below the top, right-aligned near x = 35 at 5 px per
        // character.
        g.TextOut(nearestPixel(35 - 5.0 * text.length()), nearestPixel((nY - i) * pY / TwipsPerPixel), text);
    }
    QString yTitle;
    err.attempt([&] { yTitle = bracketed(b_.unitTexts.ChangeUnit(view, 1)); });
    RotateText(90, g, QStringLiteral("MS Sans Serif"), 8, 50, qint16(nearestPixel(GT / nY - 40)), yTitle);
}

void LiveChart::DrawGrid(float /*xNumData*/, float /*yNumData*/, bool PrintIf)
{
    platform::ErrorScope err(b_.prompts, QStringLiteral("DrawGrid"));
    ChartSurface& p = picPaint_;
    // Clearing the background also wipes the curves. Printing uses fixed background and line
    // colours in place of the chart colours.
    p.setBackColor(PrintIf ? PrintBack : b_.chart.ChartBackColor);
    p.Cls();
    const OleColor colour = PrintIf ? PrintLines : b_.chart.GridLineColor;

    const double PW = p.ScaleWidth();
    const double PH = p.ScaleHeight();
    const int nX = drawnDivisions(b_.chart.XDivisionCount);
    const int nY = drawnDivisions(b_.chart.YDivisionCount);
    const double pX = divisionPitch(PW, nX);
    const double pY = divisionPitch(PH, nY);

    QVector<QLineF> lines;
    lines.reserve(nX);
    for (int i = 1; i <= nX; ++i) {
        lines.append(QLineF(i * pX, 0, i * pX, PH));
    }
    p.setDrawStyle(ChartSurface::DrawStyle::DashDotDot);
    p.Lines(lines, colour);

    lines.clear();
    if (ticksFit(nX)) {
        // Ten ticks per division, rising from the bottom edge; every fifth is long, so the tenth
        // falls on a division line.
        for (int j = 1; j <= 10 * nX; ++j) {
            const double x = j * pX / 10;
            lines.append(QLineF(x, PH, x, PH - tickLength(j)));
        }
    }
    p.setDrawStyle(ChartSurface::DrawStyle::Solid);
    p.Lines(lines, colour);

    lines.clear();
    for (int i = 1; i <= nY; ++i) {
        lines.append(QLineF(0, i * pY, PW, i * pY));
    }
    p.setDrawStyle(ChartSurface::DrawStyle::DashDotDot);
    p.Lines(lines, colour);

    lines.clear();
    if (ticksFit(nY)) {
        for (int j = 1; j <= 10 * nY; ++j) {
            const double y = j * pY / 10;
            // The Y ticks run inward from the left edge on the same tenths.
            lines.append(QLineF(0, y, tickLength(j), y));
        }
    }
    p.setDrawStyle(ChartSurface::DrawStyle::Solid);
    p.Lines(lines, colour);
}

void LiveChart::RotateText(qint16 angle, ChartSurface& target, const QString& fontName, float fontSize,
                           qint16 x, qint16 y, const QString& text)
{
    platform::ControlFont face;
    face.name = fontName;
    face.size = fontSize;
    face.weight = target.FontBold() ? 800 : 400;
    // The angle is scaled by 10 because the logical font takes tenths of a degree; 90 gives text
    // that reads upward.
    ChartSurface::LogicalFont turned{ChartSurface::pixelFont(face), angle * 10};
    const ChartSurface::LogicalFont kept = target.SelectObject(turned);
    target.CurrentX = x;
    target.CurrentY = y;
    target.Print(text);
    // Restores the font the surface had before, so later text on the surface is not rotated.
    target.SelectObject(kept);
}

} // namespace strevant::mainwindow
