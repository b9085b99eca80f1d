#pragma once

// Axis arithmetic of the main window's chart: fitting the axis maxima to the
// data maxima, the nice-number rounding with its division counts, the texts
// of the axis numbers and the mapping of a sample to a point of the plot.
// Pure functions: nothing here touches a widget or shared state.

#include <QString>
#include <QtGlobal>

namespace strevant::device {
struct SampleRecord;
struct SampleStore;
} // namespace strevant::device

namespace strevant::mainwindow {

// The six views of the chart's tab strip.
enum ChartView : qint16 {
    ViewLoadTime = 0,
    ViewLoadDisp = 1,
    ViewDispTime = 2,
    ViewStressStrain = 3,
    ViewLoadExt = 4,
    ViewResults = 5,
};

// The axis maxima in effect (display units of the view) and the number of
// divisions of each axis.
struct ChartAxes {
    float XShowMax = 0;
    float YShowMax = 0;
    qint16 XDivisionCount = 10;
    qint16 YDivisionCount = 10;
};

// What the fitting reads: the data maxima of the sample store (N, mm, mm, s),
// the unit factors, the stress and strain bases and the run flag.
struct ChartData {
    double MaxForce = 0;
    double MaxDisplacement = 0;
    double MaxExtension = 0;
    double MaxTime = 0;
    float ForceUnitFactor = 0;  // N per display force unit
    float LengthUnitFactor = 0; // mm per display length unit
    float SectionArea = 0;      // mm2
    qint32 GaugeLength = 0;     // mm
    bool TestRunning = false;
};

// Ceiling of x. Kept in 32 bits, saturating, so that force axes of large load
// cells (beyond 32767 in the display unit) still round correctly.
qint32 QovCeil(float x);

// The decimal exponent of x (ln x / ln 10 rounded down); 1 for 0.
qint16 Qovlog10x(float x);

// The 1-2-5-10 rule: the rounded maximum; the division count goes to the
// given counter. A value of 0 or less (or not a number) gives 0 with 0
// divisions; a count beyond 32767 is held at 32767.
float Qovnicenumxx(float x, qint16& XDivisionCount);
float Qovnicenumyy(float x, qint16& YDivisionCount);

// The axis rounding: fine steps of 0.01, 0.02 and 0.05 from above 0.1 up to
// 1, the 1-2-5-10 rule elsewhere.
float QovDataTransXX(float x, qint16& XDivisionCount);
float QovDataTransYY(float x, qint16& YDivisionCount);

// Fill factor of a refit: 0.5 while a test runs (room to grow), else 0.9.
double fillFactor(bool testRunning);

// Fits the axes of a view to the data maxima (the main window's ChkCYValue).
// While SetModify is false, views 0, 1, 2 and 4 refit an axis only once the
// data pass nine tenths of it; view 3 always refits; view 5 and any other
// value only round the maxima again. A view whose required data maximum is 0
// changes nothing. An axis whose refit has no finite value (a unit factor,
// section area or gauge length of 0) keeps its maximum.
void ChkCYValue(qint16 IndexTab, bool SetModify, const ChartData& data, ChartAxes& axes);

// The refit of a view change: every axis of views 0 to 4 set to its data
// value over the fill factor, without growth test; then both maxima rounded
// (view 5 only rounds). The caller checks the data guard first.
void refitView(qint16 view, const ChartData& data, ChartAxes& axes);

// Division count used for drawing: the count, raised to 5 when smaller.
qint16 drawnDivisions(qint16 count);

// Text of label i of an axis with the given maximum and n divisions: the
// value i x (maximum / n) in single precision, rounded to one decimal when
// the maximum is above 1, else to three, in its shortest form with the
// locale's decimal sign.
QString axisLabelText(int i, float axisMax, int n);

// Whole twips of a division: size / n rounded, halves to even.
double divisionPitch(double size, int n);

// Pixel position of a twips or pixel value: nearest integer, halves to even.
int nearestPixel(double value);

// Result of mapping one sample onto the plot: a point in twips, or the
// classic error number when it cannot be computed (11 division by zero,
// 6 overflow of single precision).
struct PlotPoint {
    float x = 0;
    float y = 0;
    int error = 0;
    bool ok() const { return error == 0; }
};

// What the sample mapping scales by.
struct PlotScale {
    double W = 0; // outer width of the plot area, twips
    double H = 0; // outer height, twips
    float XShowMax = 0;
    float YShowMax = 0;
    float ForceUnitFactor = 0;
    float LengthUnitFactor = 0;
    float SectionArea = 0;
    qint32 GaugeLength = 0;
};

// Point of a sample on view 0 to 4: x = W a, y = H - H b with the shares of
// the view (time in s, strain in per cent, no clamping). Views outside 0 to 4
// have no point (error 5, invalid procedure call).
PlotPoint samplePoint(qint16 view, const device::SampleRecord& s, const PlotScale& scale);

} // namespace strevant::mainwindow
