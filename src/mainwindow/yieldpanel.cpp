/*
 * Builds the yield test frame and its button and labels at fixed twip positions, and wires the
 * button to Command1_Click. That handler reads the yield force from the chart host once and reuses
 * it. It is divided by the force unit factor for Label9 and by the specimen's section area for
 * Label10, both formatted to three decimals. It is also passed to the chart to be circled. Both
 * divisions go through quotient, which turns a non-finite result into the Overflow error.
 */
#include "mainwindow/yieldpanel.h"

#include "core/appstate.h"
#include "mainwindow/chart/charthost.h"
#include "mainwindow/chart/livechart.h"
#include "platform/controls.h"
#include "platform/deferrederror.h"
#include "platform/screenunits.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace strevant::mainwindow {

namespace vb = platform::vb;

using platform::twipsRect;

namespace {

// Single-precision quotient with the classic failures: 11 for a division by
// zero, 6 for 0 / 0 and a result beyond single precision.
float quotient(float a, float b)
{
    // A non-finite result, infinity or NaN, is reported as the Overflow error rather than written
    // into a label.
    const float q = vb::Divide(a, b);
    if (!std::isfinite(q)) {
        throw platform::VbException(platform::vberr::Overflow);
    }
    return q;
}

} // namespace

YieldPanel::YieldPanel(LiveChart& chart, ChartHost& host, const core::UnitState& units,
                       const core::SpecimenState& specimen, platform::Prompts& prompts, QWidget* parent)
    : QFrame(parent), Command1(new QPushButton(QStringLiteral("Test"), this)),
      Label9(new QLabel(QStringLiteral("0.000"), this)), Label10(new QLabel(QStringLiteral("0.000"), this)),
      chart_(chart), host_(host), units_(units), specimen_(specimen), prompts_(prompts)
{
    setObjectName(QStringLiteral("Frame3"));
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
    setGeometry(twipsRect(8880, 120, 3735, 1095));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(1920, 240, 1215, 615));
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setGeometry(twipsRect(240, 360, 855, 255));
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setGeometry(twipsRect(240, 720, 1455, 255));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void YieldPanel::Command1_Click()
{
    platform::ErrorScope err(prompts_, QStringLiteral("Command1_Click"));
    float y = 0;
    // Each step is a separate attempt in the same error scope, named after the handler; the yield
    // value is read first because the two labels and the circle all use it.
    err.attempt([&] { y = host_.QovYieldValue(); });
    err.attempt([&] { Label9->setText(vb::Format(quotient(y, units_.ForceUnitFactor), QStringLiteral("0.000"))); });
    // Example: y = 5000 and SectionArea = 20 give "250.000".
    err.attempt([&] { Label10->setText(vb::Format(quotient(y, specimen_.SectionArea), QStringLiteral("0.000"))); });
    err.attempt([&] { chart_.QovCircle(y); });
}

} // namespace strevant::mainwindow
