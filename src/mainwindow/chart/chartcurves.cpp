// The curves of the chart: the live curve drawn incrementally, the stored
// tests laid over each other with their legend, and the yield mark.
#include "mainwindow/chart/livechart.h"
#include "results/curveresults.h"

#include "device/devicestate.h"
#include "mainwindow/chart/charthost.h"
#include "platform/deferrederror.h"
#include "platform/vberrors.h"

#include <QLineF>
#include <QScopedValueRollback>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace strevant::mainwindow {

namespace {

constexpr double TwipsPerPixel = platform::TwipsPerPixel;
// Legend rows lie at 200 × k twips, which must fit in 16 bits; from test 164 on (32800) the row
// overflows.
constexpr qint32 Int16Max = 32767;

// Chart views are the codes from ViewLoadTime through ViewLoadExt inclusive; the other views draw
// no curves.
bool isChartView(qint16 view)
{
    return view >= ViewLoadTime && view <= ViewLoadExt;
}

// Reads the points of the samples of one pass; each sample is mapped once.
class PointReader {
public:
    PointReader(const device::SampleStore& store, qint16 view, const PlotScale& scale)
        : store_(store), view_(view), scale_(scale),
          available_(qint32(std::min<qint64>(store.SampleCount, qint64(store.Samples.size()))))
    {
    }

    PlotPoint at(qint32 i)
    {
        // A one-entry cache: a segment reads i + 1, and the next segment reads that same index as
        // its start, so each sample is mapped once. Failed lookups are cached as well.
        if (i == cachedIndex_) {
            return cached_;
        }
        PlotPoint p;
        if (i < 0 || i >= available_) {
            p.error = platform::vberr::SubscriptOutOfRange;
        } else {
            p = samplePoint(view_, store_.Samples[std::size_t(i)], scale_);
        }
        cachedIndex_ = i;
        cached_ = p;
        return p;
    }

private:
    const device::SampleStore& store_;
    qint16 view_;
    const PlotScale& scale_;
    qint32 available_;
    qint32 cachedIndex_ = -1;
    PlotPoint cached_;
};

// The colour of stored test k; error 9 beyond the table.
bool tableColour(const ChartState& chart, qint32 k, OleColor& colour, int& error)
{
    // On failure, error is set and colour is left untouched.
    if (k < 0 || k >= CurveColorCount) {
        error = platform::vberr::SubscriptOutOfRange;
        return false;
    }
    colour = chart.CurveColorTable[std::size_t(k)];
    return true;
}

} // namespace

void LiveChart::DrawLineGrid(qint16 TestType)
{
    drawCurves(TestType, false);
}

void LiveChart::DrawLineGridTimeCounter(qint16 TestType)
{
    // A call arriving while an error box of an earlier drawing is open (its
    // event loop runs the receive path) leaves the turn to the next call.
    if (drawing_ || b_.chart.DrawTickCount <= 2) {
        return;
    }
    b_.chart.DrawTickCount = 0;
    drawCurves(TestType, true);
}

void LiveChart::drawCurves(qint16 TestType, bool timed)
{
    // Re-entry guard; the rollback below clears drawing_ on every exit, exceptions included.
    if (drawing_) {
        return;
    }
    // With fewer than two samples there is no segment to draw.
    if (b_.store.SampleCount < 2) {
        return;
    }
    const QScopedValueRollback<bool> busy(drawing_, true);
    platform::ErrorScope err(b_.prompts,
                             timed ? QStringLiteral("DrawLineGridTimeCounter") : QStringLiteral("DrawLineGrid"));
    ChartState& c = b_.chart;

    // New axis maxima mean the frame is redrawn. DrawGrid clears the surface, so the curves
    // restart from sample 0.
    if (c.OldXVaule != c.XShowMax || c.OldYVaule != c.YShowMax) {
        err.attempt([&] { DrawText(c.XShowMax, c.YShowMax); });
        err.attempt([&] { DrawGrid(c.XShowMax, c.YShowMax, false); });
        c.OldXVaule = c.XShowMax;
        c.OldYVaule = c.YShowMax;
        c.LastDrawnIndex = 0;
    }

    int error = 0;
    if (b_.stored.ShowingStoredTests) {
        overlayPass(TestType, timed, error);
    } else {
        livePass(TestType, error);
    }
    // Errors from the pass are collected, and only the last one is raised, after every drawable
    // segment is drawn.
    if (error != 0) {
        err.raise(error);
    }
}

// Draws the segments from LastDrawnIndex to the last sample in one batch. For example
// LastDrawnIndex 0 and count 5 draw the segments 0-1 through 3-4 and leave 4, so the next pass
// joins on at sample 4. Non-chart views still advance the index.
void LiveChart::livePass(qint16 TestType, int& error)
{
    ChartState& c = b_.chart;
    const qint32 count = b_.store.SampleCount;
    if (isChartView(TestType)) {
        const PlotScale scale = plotScale();
        PointReader points(b_.store, TestType, scale);
        QVector<QLineF> lines;
        if (count - 1 > c.LastDrawnIndex) {
            lines.reserve(count - 1 - c.LastDrawnIndex);
        }
        for (qint32 i = c.LastDrawnIndex; i <= count - 2; ++i) {
            const PlotPoint a = points.at(i);
            const PlotPoint b = points.at(i + 1);
            if (!a.ok() || !b.ok()) {
                error = a.ok() ? b.error : a.error;
                continue;
            }
            lines.append(QLineF(a.x, a.y, b.x, b.y));
        }
        picPaint_.setDrawStyle(ChartSurface::DrawStyle::Solid);
        picPaint_.Lines(lines, c.CurveColor);
    }
    c.LastDrawnIndex = count - 1;
}

// TestSampleEnd[k] is one past the last sample of test k, and tests are numbered from 1. This pass
// reads LastDrawnIndex but does not advance it.
void LiveChart::overlayPass(qint16 TestType, bool timed, int& error)
{
    if (!isChartView(TestType)) {
        return;
    }
    const ChartState& c = b_.chart;
    const std::vector<qint32>& ends = b_.stored.TestSampleEnd;
    const qint32 lastTest = qint32(ends.size()) - 1;
    const qint32 count = b_.store.SampleCount;
    const qint32 start = c.LastDrawnIndex;
    const PlotScale scale = plotScale();
    const double W = scale.W;
    PointReader points(b_.store, TestType, scale);
    picPaint_.setDrawStyle(ChartSurface::DrawStyle::Solid);

    // A pass started inside the samples picks up at the test that holds its
    // first sample.
    qint32 k = 1;
    if (start > 0) {
        // For example ends {_, 100, 250} with start 120 skip test 1, because 100 ≤ 120, and
        // continue in test 2.
        while (k <= lastTest && ends[std::size_t(k)] <= start) {
            ++k;
        }
    }
    // p is the last sample of the previous test, or 0 for the first test; it bounds the span whose
    // middle gets the view-2 marker.
    qint32 p = k > 1 && k - 1 <= lastTest ? ends[std::size_t(k - 1)] - 1 : 0;

    QVector<QLineF> lines;
    OleColor lineColour = 0;
    bool colourKnown = false;
    // Consecutive segments of one colour go out in one Lines call, and a change of colour flushes
    // the batch first.
    const auto flush = [&] {
        if (!lines.isEmpty()) {
            picPaint_.Lines(lines, lineColour);
            lines.clear();
        }
    };

    for (qint32 i = start; i <= count - 1; ++i) {
        // Samples past the last listed test end are not drawn.
        if (k > lastTest) {
            break;
        }
        if (i + 1 != ends[std::size_t(k)]) {
            // The final sample has no successor to join.
            if (i + 1 >= count) {
                break;
            }
            OleColor colour = 0;
            if (!tableColour(c, k, colour, error)) {
                continue;
            }
            if (!colourKnown || colour != lineColour) {
                flush();
                lineColour = colour;
                colourKnown = true;
            }
            const PlotPoint a = points.at(i);
            const PlotPoint b = points.at(i + 1);
            if (!a.ok() || !b.ok()) {
                error = a.ok() ? b.error : a.error;
                continue;
            }
            lines.append(QLineF(a.x, a.y, b.x, b.y));
            continue;
        }

        // Sample i is the last of test k: legend, and on view 2 a marker at
        // the middle sample; no segment joins it to the next test.
        flush();
        const QString label = QStringLiteral("No.:") + QString::number(k);
        if (200 * k > Int16Max) {
            error = platform::vberr::Overflow;
        } else {
            OleColor colour = 0;
            const double y = 200.0 * k;
            if (tableColour(c, k, colour, error)) {
                // A legend stroke from W - 1800 to W - 1000 on row 200 × k, with the number at W -
                // 900, 100 twips higher and converted to pixels.
                picPaint_.Line(W - 1800, y, W - 1000, y, colour);
            }
            picPaint_.TextOut(nearestPixel((W - 900) / TwipsPerPixel), nearestPixel((y - 100) / TwipsPerPixel),
                              label);
        }
        if (TestType == ViewDispTime) {
            // The middle sample, rounded to the nearest index; for example p 99 and i 249 give
            // 174.
            const qint32 m = qint32(std::nearbyint(p + (i - p) / 2.0));
            const PlotPoint at = points.at(m);
            OleColor colour = 0;
            if (!at.ok()) {
                error = at.error;
            } else if (tableColour(c, timed ? k : k + 2, colour, error)) {
                picPaint_.Circle(at.x, at.y, 10, colour);
                picPaint_.TextOut(nearestPixel(at.x / TwipsPerPixel), nearestPixel(at.y / TwipsPerPixel), label);
            }
        }
        ++k;
        p = i;
    }
    flush();
}

// Marks, on the load/time and load/displacement views, the sample that QovGetPowerloop picks for
// f, with a 60-twip circle in colour-table entry 4. An index outside the samples throws subscript
// out of range.
void LiveChart::QovCircle(float f)
{
    const qint16 view = b_.host.currentTab();
    if (view != ViewLoadTime && view != ViewLoadDisp) {
        return;
    }
    const qint32 i = results::QovGetPowerloop(b_.store, f);
    if (i < 0 || std::size_t(i) >= b_.store.Samples.size()) {
        throw platform::VbException(platform::vberr::SubscriptOutOfRange);
    }
    const PlotPoint at = samplePoint(view, b_.store.Samples[std::size_t(i)], plotScale());
    if (!at.ok()) {
        throw platform::VbException(at.error);
    }
    picPaint_.setDrawStyle(ChartSurface::DrawStyle::Solid);
    picPaint_.Circle(at.x, at.y, 60, b_.chart.CurveColorTable[4]);
}

} // namespace strevant::mainwindow
