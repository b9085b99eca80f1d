#pragma once

// The chart picture saved beside an exported workbook: the results tab shown
// as the load-displacement view, the chart drawn in print colours, the curve
// area painted into the axis box and that box saved as a bitmap; the screen's
// view and colours come back on every way out.

#include "reports/chartcapture.h"

#include <QString>

namespace strevant::excel {

// True for one plain file-name component: not empty, not "." or "..", no
// "/" or backslash and no control character.
bool isPlainFileName(const QString& name);

// The main window's chart as the exports picture it.
class ExportChart : public reports::ChartPort {
public:
    // Paints PicPaint's image onto picGridText at x = PicPaint.Left -
    // picGridText.Left, y = 0, and refreshes picGridText.
    virtual void paintPlotOntoFrame() = 0;
};

class ChartPicture {
public:
    explicit ChartPicture(ExportChart& chart) : chart_(chart) {}

    // Draws in print colours (the results tab as view 1), paints the curve
    // into the axis box and saves that box as the bitmap name ".bmp" in the
    // folder; then the results tab again in screen colours. A name that is
    // not one plain file name is refused (52) and a failed save throws as
    // the save; both leave the chart as it was drawn for the picture.
    void save(const QString& folder, const QString& name);
    // The current view drawn in screen colours.
    void screenColours();
    // Every way out: the results tab back when it was switched away, and the
    // screen colours when the chart was left in print colours.
    void restore();

private:
    void draw(bool print);

    ExportChart& chart_;
    bool switched_ = false;
    bool printColours_ = false;
};

} // namespace strevant::excel
