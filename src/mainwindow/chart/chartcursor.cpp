/*
 * Draws a cross-hair and a set of read-outs over the chart's plot area that follow the pointer. An
 * event filter on PicPaint turns each press, move and release into twips relative to the inner
 * area and hands them to the three PicPaint_ handlers: a press places and shows the hairs, a move
 * drags them and refreshes the texts, and a release hides them. GetLabVal finds the curve value
 * under the pointer by scanning the sample store. setCurveTexts and setCoordinates turn that value
 * and the pointer position into text through the chart's axis maxima. Each handler runs its steps
 * as separate attempts of one error scope.
 */
#include "mainwindow/chart/chartcursor.h"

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

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace strevant::mainwindow {

namespace vb = platform::vb;
using platform::ErrorScope;
using platform::VbException;

namespace {

// The hairs in the window-text colour.
constexpr platform::OleColor HairColour = platform::SystemColorFlag | 8;
// Backgrounds of LabPoint(2), LabPoint(3) and LabPoint(4) in that order, indexed like labels_ and
// LabelTops.
constexpr std::array<platform::OleColor, 3> LabelBacks{0x0000FFFF, 0x000000FF, 0x0080FF80};

// The value is rounded to single precision before it is formatted, so the text matches the float
// arithmetic of the chart; for example 3.14159 gives "3.14".
QString twoDecimals(double value)
{
    return vb::Format(vb::f32(value), QStringLiteral("0.00"));
}

} // namespace

ChartCursor::ChartCursor(const CursorBindings& bindings, ChartSurface& PicPaint, QLabel& labXPos, QLabel& labYPos)
    : b_(bindings), picPaint_(PicPaint), labXPos_(labXPos), labYPos_(labYPos), capture_(PicPaint)
{
    lineXWidget_ = new SolidBlock(HairColour, &picPaint_);
    lineXWidget_->setObjectName(QStringLiteral("lineX"));
    lineYWidget_ = new SolidBlock(HairColour, &picPaint_);
    lineYWidget_->setObjectName(QStringLiteral("lineY"));
    for (QWidget* line : {lineXWidget_, lineYWidget_}) {
        // Without this, a press or move over a hair would go to the hair widget, and PicPaint's
        // event filter would never see it.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->hide();
    }
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const char* names[] = {"LabPoint(2)", "LabPoint(3)", "LabPoint(4)"};
        // Each label starts at the left edge of the inner area on its own LabelTops row; a move on
        // the load/displacement view later shifts it horizontally.
        labels_[i] = makeOverlayLabel(&picPaint_, names[i], QStringLiteral("0.0%"), LabelBacks[i]);
        labels_[i]->move(innerOrigin(picPaint_) + QPoint(0, platform::twipsToPixels(LabelTops[i])));
    }
    // With tracking on, PicPaint sends moves with no button held, so the coordinate read-outs and
    // the capture logic also work on plain hover.
    picPaint_.setMouseTracking(true);
    picPaint_.installEventFilter(this);
}

QLabel& ChartCursor::LabPoint(int Index) const
{
    // Maps the indices 2 to 4 onto labels_[0] to labels_[2]; any other index throws subscript out
    // of range.
    if (Index < 2 || Index > 4) {
        throw VbException(platform::vberr::SubscriptOutOfRange);
    }
    return *labels_[std::size_t(Index - 2)];
}

float ChartCursor::GetLabVal(float X)
{
    ErrorScope err(b_.prompts, QStringLiteral("GetLabVal"));
    float result = 0;
    err.attempt([&] {
        const device::SampleStore& s = b_.store;
        if (s.SampleCount < 1) {
            return;
        }
        // Scales the pointer's twips into axis units; for example Width 6000, XShowMax 50 and X
        // 1200 give x = 10.
        const float x = vb::f32(double(b_.chart.XShowMax) * double(X) / picPaint_.Width());
        const qint16 view = b_.host.currentTab();
        if (view == ViewLoadDisp) {
            // The X axis shows the displacement in the length unit shown.
            const float mm = vb::f32(double(x) * double(b_.units.LengthUnitFactor));
            // A linear scan in store order; the first sample that reaches x wins, even if a later
            // sample lies closer.
            for (qint32 i = 0; i < s.SampleCount; ++i) {
                const device::SampleRecord& sample = s.at(i);
                if (vb::f32(sample.Displacement) >= mm) {
                    result = vb::f32(vb::Divide<double>(sample.Force, b_.units.ForceUnitFactor));
                    return;
                }
            }
        } else if (view == ViewDispTime) {
            for (qint32 i = 0; i < s.SampleCount; ++i) {
                const device::SampleRecord& sample = s.at(i);
                // Time is compared with x without a unit factor, because the time axis is not
                // converted.
                if (sample.Time >= double(x)) {
                    result = vb::f32(vb::Divide<double>(sample.Displacement, b_.units.LengthUnitFactor));
                    return;
                }
            }
        }
    });
    return result;
}

void ChartCursor::placeLines()
{
    // Each hair is a horizontal or vertical rectangle, so one of its spans is 0 and is raised to
    // 1; for example lineY {0, Y, W, Y} gives left 0, top Y, width W and height 1.
    const auto place = [&](QWidget& w, const LineEnds& e) {
        const double left = std::min(e.X1, e.X2);
        const double top = std::min(e.Y1, e.Y2);
        // One pixel thick across the line, its length along it.
        placeInTwips(w, picPaint_, left, top, std::max(std::fabs(e.X2 - e.X1), 1.0),
                     std::max(std::fabs(e.Y2 - e.Y1), 1.0));
    };
    place(*lineXWidget_, lineX_);
    place(*lineYWidget_, lineY_);
}

void ChartCursor::setCurveTexts(double X, float value, bool withLoad)
{
    const double W = picPaint_.Width();
    const float xMax = b_.chart.XShowMax;
    if (withLoad) {
        setOverlayText(*labels_[0], QStringLiteral("Y: ") + twoDecimals(value));
    }
    setOverlayText(*labels_[1], QStringLiteral("X: ") + twoDecimals(double(xMax) * X / W));
    // K is the value divided by the X axis value at the pointer. For example value 20, xMax 50, X
    // 1200 and W 6000 give an X value of 10 and K = 2.00. When X or xMax is 0, the old K text
    // stays.
    if (X != 0 && xMax != 0) {
        setOverlayText(*labels_[2], QStringLiteral("K: ") + twoDecimals(double(value) * W / (double(xMax) * X)));
    }
}

void ChartCursor::setCoordinates(double X, double Y)
{
    const double W = picPaint_.Width();
    const double H = picPaint_.Height();
    labXPos_.setText(twoDecimals(vb::Divide<double>(double(b_.chart.XShowMax) * X, W)));
    // Y grows downward on the surface, so H - Y flips it to the upward axis; for example H 4000, Y
    // 1000 and YShowMax 100 give "75.00".
    labYPos_.setText(twoDecimals(vb::Divide<double>((H - Y) * double(b_.chart.YShowMax), H)));
}

void ChartCursor::PicPaint_MouseDown(double X, double Y)
{
    ErrorScope err(b_.prompts, QStringLiteral("PicPaint_MouseDown"));
    // While the alarm centre is up, nothing moves or shows, and nothing is reported.
    if (b_.alarm.frmAlarmFlag == 1) {
        return;
    }
    const double W = picPaint_.Width();
    const double H = picPaint_.Height();
    // Each hair spans the whole plot area at the press, and later moves change only its cross
    // coordinate.
    lineY_ = {0, Y, W, Y};
    lineX_ = {X, 0, X, H};
    err.attempt([&] { placeLines(); });
    float value = 0;
    err.attempt([&] { value = GetLabVal(vb::f32(X)); });
    // A zero value also comes from a failed lookup or from a pointer beyond every sample, so in
    // those cases the labels stay hidden.
    if (value != 0 && b_.host.currentTab() == ViewLoadDisp) {
        err.attempt([&] {
            setCurveTexts(X, value, true);
            for (QLabel* label : labels_) {
                label->show();
                label->raise();
            }
        });
    }
    err.attempt([&] { setCoordinates(X, Y); });
    err.attempt([&] {
        lineYWidget_->show();
        lineXWidget_->show();
    });
}

void ChartCursor::PicPaint_MouseMove(double X, double Y)
{
    ErrorScope err(b_.prompts, QStringLiteral("PicPaint_MouseMove"));
    if (b_.alarm.frmAlarmFlag == 1) {
        return;
    }
    const double W = picPaint_.Width();
    const double H = picPaint_.Height();
    // The chart keeps the pointer until it has been seen outside once, or
    // until another window takes the input.
    err.attempt([&] {
        // The edges count as inside.
        if (X >= 0 && X <= W && Y >= 0 && Y <= H) {
            capture_.capture();
        } else {
            capture_.release();
        }
    });
    // Only the cross coordinate changes, so each hair keeps the length it got at the last press.
    // The hairs move even while hidden, and stay hidden until a press.
    lineY_.Y1 = Y;
    lineY_.Y2 = Y;
    lineX_.X1 = X;
    lineX_.X2 = X;
    err.attempt([&] { placeLines(); });
    if (b_.host.currentTab() == ViewLoadDisp) {
        err.attempt([&] {
            const QPoint origin = innerOrigin(picPaint_);
            for (std::size_t i = 0; i < labels_.size(); ++i) {
                labels_[i]->move(origin.x() + platform::twipsToPixels(lineX_.X1),
                                 origin.y() + platform::twipsToPixels(LabelTops[i]));
            }
        });
        float value = 0;
        err.attempt([&] { value = GetLabVal(vb::f32(X)); });
        // The texts refresh even while the labels are hidden; a zero value gives "Y: 0.00".
        err.attempt([&] { setCurveTexts(X, value, true); });
    }
    err.attempt([&] { setCoordinates(X, Y); });
}

void ChartCursor::PicPaint_MouseUp()
{
    ErrorScope err(b_.prompts, QStringLiteral("PicPaint_MouseUp"));
    // The capture is not released here; it ends with the next move seen outside.
    err.attempt([&] {
        lineYWidget_->hide();
        lineXWidget_->hide();
        for (QLabel* label : labels_) {
            label->hide();
        }
    });
}

bool ChartCursor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &picPaint_) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
            // The pointer position is taken relative to the inner origin, rounded to whole pixels
            // and then converted to twips. Any mouse button triggers a press or a release.
            const QPointF at = static_cast<QMouseEvent*>(event)->position() - QPointF(innerOrigin(picPaint_));
            const double X = platform::pixelsToTwips(int(std::lround(at.x())));
            const double Y = platform::pixelsToTwips(int(std::lround(at.y())));
            if (type == QEvent::MouseButtonPress) {
                PicPaint_MouseDown(X, Y);
            } else if (type == QEvent::MouseMove) {
                PicPaint_MouseMove(X, Y);
            } else {
                PicPaint_MouseUp();
            }
        }
    }
    // The base filter lets the event go on to PicPaint itself.
    return QObject::eventFilter(watched, event);
}

} // namespace strevant::mainwindow
