#pragma once

// The main window's chart as the print commands capture it: drawn once in
// print colours, both pictures taken, then drawn again in screen colours;
// and the chart title with its unit suffix.

#include <QImage>
#include <QString>
#include <QtGlobal>

namespace strevant::reports {

class ChartPort {
public:
    virtual ~ChartPort() = default;
    virtual qint16 currentTab() const = 0;
    virtual QString tabCaption(qint16 tab) const = 0;
    // The unit caption of an axis (XYSign 1: Y) of a view.
    virtual QString ChangeUnit(qint16 IndexTab, quint8 XYSign) const = 0;
    // Makes a tab current; the tab strip's click handler runs.
    virtual void showTab(qint16 tab) = 0;
    virtual float XShowMax() const = 0;
    virtual float YShowMax() const = 0;
    virtual void DrawGrid(float xNumData, float yNumData, bool PrintIf) = 0;
    virtual void setLastDrawnIndex(qint32 index) = 0;
    virtual void DrawLineGrid(qint16 TestType) = 0;
    virtual QImage plotImage() const = 0;  // PicPaint
    virtual QImage frameImage() const = 0; // picGridText
};

struct ChartPictures {
    QImage plot;  // imgshape
    QImage frame; // imgBak
};

// The results tab.
inline constexpr qint16 ResultsTab = 5;
inline constexpr qint16 LoadDispTab = 1;

// Draws the current view in print colours, takes both pictures when asked,
// and draws it again in screen colours. With resultsAsLoadDisp, the results
// tab is printed as the load-displacement view and made current again
// afterwards.
ChartPictures captureChart(ChartPort& chart, bool resultsAsLoadDisp, bool takePictures);

// "(" Y unit "-" X unit ")" of a view.
QString unitSuffix(const ChartPort& chart, qint16 tab);
// The current tab's caption followed by its unit suffix.
QString chartTitle(const ChartPort& chart);

} // namespace strevant::reports
