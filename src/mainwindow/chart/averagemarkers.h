#pragma once

// The two average markers over the chart's plot area: draggable bars with
// their percentage labels, and the mean force of the samples between the two
// percentages.

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace strevant::core {
struct AlarmState;
struct UnitState;
} // namespace strevant::core

namespace strevant::device {
struct SampleStore;
}

namespace strevant::platform {
class Prompts;
}

namespace strevant::mainwindow {

class ChartHost;
class ChartSurface;
class MarkerBar;
struct ChartState;

// What the markers read; everything lives longer than they do.
struct MarkerBindings {
    const device::SampleStore& store;
    const ChartState& chart;        // XShowMax
    const ChartHost& host;          // the current tab (ChartView)
    const core::UnitState& units;   // ForceUnitFactor, LengthUnitFactor
    const core::AlarmState& alarm;  // frmAlarmFlag
    platform::Prompts& prompts;
};

// LinePoint(0), LinePoint(1) and LabPoint(0), LabPoint(1) on PicPaint, with
// the average button cmdAverage and its text box txtVal. A bar's Left (twips
// in PicPaint's inner area) is its position; each marker keeps the
// percentage its label shows, with one decimal place, and only dragging its
// bar changes it. Every procedure reports a failure under its own name in
// the usual box and leaves its value at 0.
class AverageMarkers : public QObject {
public:
    static constexpr double BarWidth = 15;        // twips
    static constexpr double RightMargin = 50;     // a bar stops at Width - 50
    static constexpr double SecondBarLeft = 5520; // LinePoint(1)'s first place

    AverageMarkers(const MarkerBindings& bindings, ChartSurface& PicPaint, QPushButton& cmdAverage,
                   QLineEdit& txtVal);
    ~AverageMarkers() override;

    // Bars, labels and the average button shown (enabled) or hidden
    // (disabled); txtVal keeps its text.
    void ShowAverage(bool show);

    // The label text of a bar at Left = position: its percentage of the last
    // sample's time (views 0 and 2) or displacement (views 1, 3, 4), at most
    // 100, formatted "#0.0" followed by "%"; "" without samples; "0.0%" on
    // the results view and where the percentage is undefined (a reference or
    // axis maximum of 0). On view 1 the bar's X value is taken in the length
    // unit shown.
    QString SetLabVal(float position);

    // The mean force (N) of the samples strictly between the two markers'
    // percentages of the last sample: by time on view 0, by displacement on
    // every other view. 0 when none lies between.
    float GetAverPower();

    // txtVal := the mean in the display force unit, "#0.000".
    void cmdAverage_Click();
    // txtVal again from the last mean shown, kept in N, in the force unit
    // of the moment (after a unit change); nothing before a first mean.
    void showMean();

    // Dragging: nothing while the alarm centre stands in for the window.
    // X is the pointer's offset from the bar's left edge in twips.
    void LinePoint_MouseDown(int Index);
    void LinePoint_MouseMove(int Index, double X);
    void LinePoint_MouseUp(int Index);

    // The bars to their own Left, full height, and their labels beside them
    // at half that height. Shown bars first move to the X of the percentage
    // their labels show (after a resize, a view change, a redraw), so that
    // bar and label agree; labels and percentages stay.
    void PicPaint_Resize();

    bool MarkerDragging() const { return MarkerDragging_; }
    double Left(int Index) const { return left_.at(std::size_t(Index)); }
    // The percentage the marker's label shows (0 for an empty label).
    double percent(int Index) const { return percent_.at(std::size_t(Index)); }
    QWidget& LinePoint(int Index) const;
    QLabel& LabPoint(int Index) const;

private:
    std::optional<float> lastMean_; // N
    void placeBar(int Index);
    void followLabels();
    void placeBarsAndLabels();
    double pictureHeight() const;

    MarkerBindings b_;
    ChartSurface& picPaint_;
    QPushButton& cmdAverage_;
    QLineEdit& txtVal_;
    std::array<MarkerBar*, 2> bars_{};
    std::array<QLabel*, 2> labels_{};
    std::array<double, 2> left_{0, SecondBarLeft};
    std::array<double, 2> percent_{0, 100};
    double shownPercent_ = 0; // the percentage of SetLabVal's last text
    bool MarkerDragging_ = false;
};

} // namespace strevant::mainwindow
