#pragma once

// The cross-hair cursor over the chart's plot area and the read-out of the
// chart coordinates and of the curve under the pointer.

#include "platform/mousecapture.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <array>

class QEvent;
class QLabel;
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
struct ChartState;

// What the cursor reads; everything lives longer than it does.
struct CursorBindings {
    const device::SampleStore& store;
    const ChartState& chart;        // XShowMax, YShowMax
    const ChartHost& host;          // the current tab (ChartView)
    const core::UnitState& units;   // ForceUnitFactor, LengthUnitFactor
    const core::AlarmState& alarm;  // frmAlarmFlag
    platform::Prompts& prompts;
};

// The hairs lineX and lineY and the read-out labels LabPoint(2) ("Y: "),
// LabPoint(3) ("X: ") and LabPoint(4) ("K: ") on PicPaint, and the
// coordinate read-outs labXPos and labYPos of the cursor panel. The pointer
// events of PicPaint drive it; a move over PicPaint takes the mouse capture,
// which ends with the first move seen outside or when another window takes
// the input. Positions are twips in PicPaint's inner area; W and H are
// PicPaint's Width and Height. Every procedure reports a failure under its
// own name in the usual box.
class ChartCursor : public QObject {
public:
    // A line shape: its two ends, twips.
    struct LineEnds {
        double X1 = 0;
        double Y1 = 0;
        double X2 = 0;
        double Y2 = 0;
    };

    // Tops of the three curve read-outs while the pointer moves, twips.
    static constexpr std::array<double, 3> LabelTops{150, 400, 650};

    ChartCursor(const CursorBindings& bindings, ChartSurface& PicPaint, QLabel& labXPos, QLabel& labYPos);

    // The curve value under a pointer at X: on view 1 the load (display
    // unit) of the first sample, in store order, whose displacement reaches
    // the pointer's X value (taken in the length unit shown); on view 2 the
    // displacement (display unit) of the first sample whose time reaches it;
    // 0 otherwise, without samples and when no sample reaches it.
    float GetLabVal(float X);

    void PicPaint_MouseDown(double X, double Y);
    void PicPaint_MouseMove(double X, double Y);
    void PicPaint_MouseUp();

    const LineEnds& lineX() const { return lineX_; }
    const LineEnds& lineY() const { return lineY_; }
    QWidget& lineXControl() const { return *lineXWidget_; }
    QWidget& lineYControl() const { return *lineYWidget_; }
    // Index 2, 3 or 4.
    QLabel& LabPoint(int Index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeLines();
    // The three curve texts for a pointer at X (step 3 of the button-down).
    void setCurveTexts(double X, float value, bool withLoad);
    void setCoordinates(double X, double Y);

    CursorBindings b_;
    ChartSurface& picPaint_;
    QLabel& labXPos_;
    QLabel& labYPos_;
    QWidget* lineXWidget_ = nullptr;
    QWidget* lineYWidget_ = nullptr;
    std::array<QLabel*, 3> labels_{};
    LineEnds lineX_;
    LineEnds lineY_;
    platform::MouseCapture capture_;
};

} // namespace strevant::mainwindow
