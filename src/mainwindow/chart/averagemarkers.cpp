/*
 * Places two yellow draggable bars over the chart surface. They mark a window, given as
 * percentages of the last sample's time or displacement. The Average button averages Force over
 * the samples strictly inside that window. Bar positions are held in twips in left_ and their
 * percentages in percent_. A drag moves a bar and its label, and SetLabVal turns the bar's
 * position into the label text and shownPercent_, which is copied into percent_. On a resize or on
 * show, followLabels works back from percent_ to left_, so each bar keeps its percentage. Every
 * step runs inside an ErrorScope attempt, so one failure does not stop the steps after it.
 */
#include "mainwindow/chart/averagemarkers.h"

#include "core/appstate.h"
#include "device/devicestate.h"
#include "mainwindow/chart/chartmath.h"
#include "mainwindow/chart/chartoverlay.h"
#include "mainwindow/chart/charthost.h"
#include "mainwindow/chart/chartstate.h"
#include "mainwindow/chart/chartsurface.h"
#include "platform/deferrederror.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <utility>

namespace strevant::mainwindow {

namespace vb = platform::vb;
using platform::ErrorScope;
using platform::VbException;

namespace {

// Stored in OLE colour byte order, 0x00BBGGRR, so full red and green with no blue gives yellow.
constexpr platform::OleColor Yellow = 0x00FFFF;

// Pixels are rounded to the nearest whole pixel before being converted to twips.
int twipsOf(double pixels)
{
    return platform::pixelsToTwips(int(std::lround(pixels)));
}

} // namespace

// A marker's bar: its mouse events go to the markers' handlers, the pointer's
// offset from the bar's left edge in twips.
class MarkerBar : public SolidBlock {
public:
    MarkerBar(AverageMarkers& markers, int index, QWidget* parent)
        : SolidBlock(Yellow, parent), markers_(markers), index_(index)
    {
        setCursor(Qt::SizeHorCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* /*event*/) override { markers_.LinePoint_MouseDown(index_); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The x coordinate is relative to the bar, so X is the pointer's offset from the bar's
        // left edge. MouseMove adds it to the bar's position.
        markers_.LinePoint_MouseMove(index_, twipsOf(event->position().x()));
    }
    void mouseReleaseEvent(QMouseEvent* /*event*/) override { markers_.LinePoint_MouseUp(index_); }

private:
    AverageMarkers& markers_;
    int index_;
};

AverageMarkers::AverageMarkers(const MarkerBindings& bindings, ChartSurface& PicPaint, QPushButton& cmdAverage,
                               QLineEdit& txtVal)
    : b_(bindings), picPaint_(PicPaint), cmdAverage_(cmdAverage), txtVal_(txtVal)
{
    // The bars and labels are children of picPaint_ and stay hidden until ShowAverage. Label 0
    // starts at "0.0%" and label 1 at "100.0%".
    for (int k = 0; k < 2; ++k) {
        auto* bar = new MarkerBar(*this, k, &picPaint_);
        bar->setObjectName(QStringLiteral("LinePoint(%1)").arg(k));
        bar->hide();
        bars_[std::size_t(k)] = bar;
        labels_[std::size_t(k)] = makeOverlayLabel(&picPaint_, k == 0 ? "LabPoint(0)" : "LabPoint(1)",
                                                   k == 0 ? QStringLiteral("0.0%") : QStringLiteral("100.0%"),
                                                   TransparentLabel);
    }
    // The direct call places the bars once, before any resize happens.
    connect(&picPaint_, &ChartSurface::Resize, this, [this] { PicPaint_Resize(); });
    PicPaint_Resize();
}

AverageMarkers::~AverageMarkers() = default;

QWidget& AverageMarkers::LinePoint(int Index) const
{
    // at() throws std::out_of_range for an index outside the array.
    return *bars_.at(std::size_t(Index));
}

QLabel& AverageMarkers::LabPoint(int Index) const
{
    return *labels_.at(std::size_t(Index));
}

double AverageMarkers::pictureHeight() const
{
    return picPaint_.Height();
}

void AverageMarkers::placeBar(int Index)
{
    // Each bar sits at left_ from the top, BarWidth wide and the full picture height.
    placeInTwips(*bars_[std::size_t(Index)], picPaint_, left_[std::size_t(Index)], 0, BarWidth, pictureHeight());
}

void AverageMarkers::ShowAverage(bool show)
{
    ErrorScope err(b_.prompts, QStringLiteral("ShowAverage"));
    for (int k = 0; k < 2; ++k) {
        err.attempt([&] { bars_[std::size_t(k)]->setVisible(show); });
        err.attempt([&] { labels_[std::size_t(k)]->setVisible(show); });
    }
    err.attempt([&] { cmdAverage_.setEnabled(show); });
    // Only showing repositions the bars from their percentages. Hiding leaves left_ as it is.
    if (show) {
        followLabels();
    }
}

QString AverageMarkers::SetLabVal(float position)
{
    ErrorScope err(b_.prompts, QStringLiteral("SetLabVal"));
    QString text;
    // Reset first, so no samples or a failing step leaves 0 here and returns empty text.
    shownPercent_ = 0;
    err.attempt([&] {
        const device::SampleStore& s = b_.store;
        if (s.SampleCount < 1) {
            return;
        }
        const qint16 view = b_.host.currentTab();
        float p = 0;
        // On the results tab p stays 0, so the text is "0.0%".
        if (view != ViewResults) {
            const device::SampleRecord& last = s.at(s.SampleCount - 1);
            const double reference = view == ViewLoadTime || view == ViewDispTime ? last.Time
                                                                                          : last.Displacement;
            const float width = vb::f32(picPaint_.Width());
            const float xMax = b_.chart.XShowMax;
            // The bar's X value, in mm on the load-displacement view.
            const double unit = view == ViewLoadDisp ? double(b_.units.LengthUnitFactor) : 1.0;
            // With XShowMax 50, position 3000, width 6000 and unit 1, x is 25. A reference of 100
            // then gives 25%.
            const double x = double(xMax) * double(position) / double(width) * unit;
            // Zero divisors and non-finite values leave p at 0.
            if (reference != 0 && xMax != 0 && width != 0 && std::isfinite(x)) {
                p = vb::f32(100.0 * x / reference);
            }
        }
        if (p > 100) {
            p = 100;
        }
        const QString pattern = QStringLiteral("#0.0");
        text = vb::Format(p, pattern) + QLatin1Char('%');
        // The text is formatted with a point and read back, so shownPercent_ equals the label's
        // one-decimal value whatever the locale. 33.333 becomes 33.3.
        shownPercent_ = vb::Val(vb::Format(p, pattern, vb::DecimalSign::Point));
    });
    return text;
}

float AverageMarkers::GetAverPower()
{
    ErrorScope err(b_.prompts, QStringLiteral("GetAverPower"));
    float result = 0;
    err.attempt([&] {
        const device::SampleStore& s = b_.store;
        std::array<float, 2> t{};
        std::array<float, 2> d{};
        if (s.SampleCount >= 1) {
            const device::SampleRecord& last = s.at(s.SampleCount - 1);
            for (std::size_t k = 0; k < 2; ++k) {
                // With percentages 20 and 80 and a last Time of 50, the time window is 10 to 40.
                t[k] = vb::f32(percent_[k] * last.Time / 100);
                d[k] = vb::f32(percent_[k] * last.Displacement / 100);
            }
        }
        // The swaps order each window, so either bar may be the left one.
        if (t[0] > t[1]) {
            std::swap(t[0], t[1]);
        }
        if (d[0] > d[1]) {
            std::swap(d[0], d[1]);
        }
        // Only the load-time tab windows by time. Every other tab windows by displacement.
        const bool byTime = b_.host.currentTab() == ViewLoadTime;
        const std::array<float, 2>& window = byTime ? t : d;
        float sum = 0;
        qint32 n = 0;
        for (qint32 i = 0; i < s.SampleCount; ++i) {
            const device::SampleRecord& sample = s.at(i);
            const float v = vb::f32(byTime ? sample.Time : sample.Displacement);
            // The bounds are strict: a sample exactly on a bar is excluded.
            if (window[0] < v && v < window[1]) {
                sum = vb::f32(double(sum) + sample.Force);
                ++n;
            }
        }
        // If no sample falls inside the window, the mean is 0.
        result = n > 0 ? vb::f32(double(sum) / n) : 0.0f;
    });
    return result;
}

void AverageMarkers::cmdAverage_Click()
{
    ErrorScope err(b_.prompts, QStringLiteral("cmdAverage_Click"));
    err.attempt([&] {
        // The mean is kept in lastMean_ so that showMean can display it again later.
        lastMean_ = GetAverPower();
        showMean();
    });
}

void AverageMarkers::showMean()
{
    // Nothing is shown until the first average has been taken.
    if (!lastMean_) {
        return;
    }
    ErrorScope err(b_.prompts, QStringLiteral("cmdAverage_Click"));
    err.attempt([&] {
        const float mean = *lastMean_;
        const float factor = b_.units.ForceUnitFactor;
        // The mean is shown in the current force unit: 2500 with a factor of 1000 shows "2.500".
        txtVal_.setText(vb::Format(vb::f32(vb::Divide(double(mean), double(factor))), QStringLiteral("#0.000")));
    });
}

void AverageMarkers::LinePoint_MouseDown(int /*Index*/)
{
    ErrorScope err(b_.prompts, QStringLiteral("LinePoint_MouseDown"));
    // While frmAlarmFlag is 1, press and release are ignored and the dragging state stays as it
    // was.
    if (b_.alarm.frmAlarmFlag == 1) {
        return;
    }
    // One flag is shared by both bars, and Index is not used.
    MarkerDragging_ = true;
}

void AverageMarkers::LinePoint_MouseUp(int /*Index*/)
{
    ErrorScope err(b_.prompts, QStringLiteral("LinePoint_MouseUp"));
    if (b_.alarm.frmAlarmFlag == 1) {
        return;
    }
    MarkerDragging_ = false;
}

void AverageMarkers::LinePoint_MouseMove(int Index, double X)
{
    ErrorScope err(b_.prompts, QStringLiteral("LinePoint_MouseMove"));
    if (!MarkerDragging_ || b_.alarm.frmAlarmFlag == 1) {
        return;
    }
    if (Index < 0 || Index > 1) {
        err.raise(platform::vberr::SubscriptOutOfRange);
        return;
    }
    const std::size_t k = std::size_t(Index);
    const double right = picPaint_.Width() - RightMargin;
    double& left = left_[k];
    // At an edge, a move further out returns before anything is placed or relabelled.
    if ((left == 0 && X < 0) || (left == right && X > 0)) {
        return;
    }
    // std::max keeps the clamp bounds in order when the picture is narrower than RightMargin, as
    // std::clamp needs low not above high.
    left = std::clamp(left + X, 0.0, std::max(0.0, right));
    err.attempt([&] { placeBar(Index); });
    QLabel& label = *labels_[k];
    // Only the label's x follows the bar. Its y is kept.
    err.attempt([&] { label.move(innerOrigin(picPaint_).x() + platform::twipsToPixels(left), label.y()); });
    // SetLabVal sets shownPercent_ for the new position, and that value is read on the next line.
    const QString text = SetLabVal(vb::f32(left));
    // The percentage as the label shows it, one decimal place.
    percent_[k] = shownPercent_;
    err.attempt([&] { setOverlayText(label, text); });
}

void AverageMarkers::followLabels()
{
    ErrorScope err(b_.prompts, QStringLiteral("PicPaint_Resize"));
    err.attempt([&] {
        if (!bars_[0]->isVisibleTo(&picPaint_)) {
            return;
        }
        const device::SampleStore& s = b_.store;
        const qint16 view = b_.host.currentTab();
        // In this case left_ is left unchanged, but placeBarsAndLabels still runs.
        if (s.SampleCount < 1 || view == ViewResults) {
            return;
        }
        // SetLabVal read backwards: the X of the label's percentage of the
        // last sample's reference.
        const device::SampleRecord& last = s.at(s.SampleCount - 1);
        const double reference = view == ViewLoadTime || view == ViewDispTime ? last.Time : last.Displacement;
        const double width = picPaint_.Width();
        const double xMax = b_.chart.XShowMax;
        const double unit = view == ViewLoadDisp ? double(b_.units.LengthUnitFactor) : 1.0;
        if (reference == 0 || xMax == 0 || width == 0 || unit == 0) {
            return;
        }
        const double right = std::max(0.0, width - RightMargin);
        for (std::size_t k = 0; k < 2; ++k) {
            // With the earlier numbers, 25% of 100, divided by 1 and scaled by 6000/50, gives 3000
            // twips.
            const double left = percent_[k] / 100.0 * reference / unit * width / xMax;
            // A non-finite result keeps the bar's previous position.
            if (std::isfinite(left)) {
                left_[k] = std::clamp(left, 0.0, right);
            }
        }
    });
    // Outside the attempt, so the bars are placed even when the recompute returned early.
    placeBarsAndLabels();
}

void AverageMarkers::PicPaint_Resize()
{
    followLabels();
}

void AverageMarkers::placeBarsAndLabels()
{
    ErrorScope err(b_.prompts, QStringLiteral("PicPaint_Resize"));
    const QPoint origin = innerOrigin(picPaint_);
    for (int k = 0; k < 2; ++k) {
        err.attempt([&] { placeBar(k); });
        err.attempt([&] {
            // Each label sits at its bar's x, at half the picture's height.
            labels_[std::size_t(k)]->move(origin.x() + platform::twipsToPixels(left_[std::size_t(k)]),
                                          origin.y() + platform::twipsToPixels(pictureHeight() / 2));
        });
    }
}

} // namespace strevant::mainwindow
