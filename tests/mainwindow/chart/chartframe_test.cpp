// Frame of the chart: grid, ticks, print colours, axis numbers and titles,
// probed on the offscreen pictures.
#include "mainwindow/chart/chartfixture.h"

#include "platform/controlhost.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace {

using namespace strevant;
using platform::OleColor;
using test::ChartFixture;
using test::ChartSurface;
using test::px;
using ChartView = mainwindow::ChartView;

class ChartFrame : public ChartFixture {
protected:
    // Inner size of the plot area in twips.
    double PW() const { return PicPaint->ScaleWidth(); }
    double PH() const { return PicPaint->ScaleHeight(); }
};

TEST_F(ChartFrame, PlotAreaBorderMakesOuterSizeLargerThanInner)
{
    EXPECT_EQ(PicPaint->Width(), 11175);
    EXPECT_EQ(PicPaint->Width() - PicPaint->ScaleWidth(), 60);
    EXPECT_EQ(PicPaint->Height() - PicPaint->ScaleHeight(), 60);
    EXPECT_EQ(picGridText->Height(), picGridText->ScaleHeight());
}

TEST_F(ChartFrame, GridLinesAndTicksStandAtTheirDivisions)
{
    setAxes(10, 10, 800, 8);
    live->DrawGrid(10, 800, false);
    const OleColor back = chart.ChartBackColor;
    const OleColor grid = chart.GridLineColor;
    const double pX = std::nearbyint(PW() / 10); // 1112 (1111.5, halves to even)
    const double pY = std::nearbyint(PH() / 8);  // 902
    ASSERT_EQ(pX, 1112);

    EXPECT_EQ(plotPixel(1.5 * pX, 1.5 * pY), back);

    // Vertical line 3 in the dash-dot-dot pattern: 9 on, 3 off, 3 on, 3 off.
    const int x3 = px(3 * pX);
    for (int y = 0; y <= 8; ++y) {
        EXPECT_EQ(PicPaint->pixel(x3, y), grid) << "y " << y;
    }
    EXPECT_EQ(PicPaint->pixel(x3, 10), back);
    EXPECT_EQ(PicPaint->pixel(x3, 13), grid);
    EXPECT_EQ(PicPaint->pixel(x3, 16), back);
    EXPECT_EQ(PicPaint->pixel(x3 - 1, 4), back);
    // No grid line at x = 0; the tenth falls at 11120 twips, just past the
    // inner width of 11115.
    EXPECT_EQ(PicPaint->pixel(0, 100), back);
    EXPECT_EQ(PicPaint->pixel(px(9 * pX), 4), grid);
    EXPECT_EQ(PicPaint->pixel(740, 4), back);

    // Horizontal line 2, counted from the top, in the same pattern.
    const int y2 = px(2 * pY);
    EXPECT_EQ(PicPaint->pixel(24, y2), grid);
    EXPECT_EQ(PicPaint->pixel(34, y2), back);
    EXPECT_EQ(PicPaint->pixel(40, y2 - 1), back);

    // Bottom ticks: 200 twips at each half division, 80 otherwise.
    const int bottom = px(PH()); // first row below the picture
    const int longTick = px(5 * pX / 10);
    EXPECT_EQ(PicPaint->pixel(longTick, bottom - 1), grid);
    EXPECT_EQ(PicPaint->pixel(longTick, px(PH() - 200) + 1), grid);
    EXPECT_EQ(PicPaint->pixel(longTick, px(PH() - 200) - 2), back);
    const int shortTick = px(pX / 10);
    EXPECT_EQ(PicPaint->pixel(shortTick, bottom - 1), grid);
    EXPECT_EQ(PicPaint->pixel(shortTick, px(PH() - 80) - 2), back);

    // Left ticks, counted from the top.
    EXPECT_EQ(PicPaint->pixel(10, px(5 * pY / 10)), grid);
    EXPECT_EQ(PicPaint->pixel(4, px(pY / 10)), grid);
    EXPECT_EQ(PicPaint->pixel(8, px(pY / 10)), back);
}

TEST_F(ChartFrame, PrintColoursThenScreenColoursAgain)
{
    setAxes(10, 10, 800, 8);
    const int x1 = px(std::nearbyint(PW() / 10));
    live->DrawGrid(10, 800, true);
    EXPECT_EQ(PicPaint->pixel(300, 200), 0xFFFFFFu);
    EXPECT_EQ(PicPaint->pixel(x1, 2), 0x000000u);
    EXPECT_FALSE(hasColour(*PicPaint, chart.GridLineColor));

    live->DrawGrid(10, 800, false);
    EXPECT_EQ(PicPaint->pixel(300, 200), chart.ChartBackColor);
    EXPECT_EQ(PicPaint->pixel(x1, 2), chart.GridLineColor);
}

TEST_F(ChartFrame, FewerThanFiveDivisionsAreDrawnAsFive)
{
    setAxes(0, 0, 0, 0);
    live->DrawGrid(0, 0, false);
    const double pX = std::nearbyint(PW() / 5);
    EXPECT_EQ(PicPaint->pixel(px(pX), 3), chart.GridLineColor);
    EXPECT_EQ(PicPaint->pixel(px(2 * pX), 3), chart.GridLineColor);
    EXPECT_EQ(PicPaint->pixel(px(std::nearbyint(PW() / 10)), 3), chart.ChartBackColor);
}

TEST_F(ChartFrame, GridIgnoresTheMaximaPassed)
{
    setAxes(10, 10, 800, 8);
    live->DrawGrid(10, 800, false);
    const QImage first = PicPaint->Image();
    live->DrawGrid(12345, 0.5f, false);
    EXPECT_EQ(PicPaint->Image(), first);
}

TEST_F(ChartFrame, AxisNumbersAndTitlesStandAtTheirPlaces)
{
    host.tab = ChartView::ViewLoadDisp;
    setAxes(0, 13, 0, 11);
    live->DrawText(130, 2200);
    EXPECT_EQ(chart.XShowMax, 130.0f);
    EXPECT_EQ(chart.YShowMax, 2200.0f);

    const ChartSurface& g = *picGridText;
    // Origin just left of and below the plot's lower left corner.
    EXPECT_TRUE(textAt(g, 30, 481, QStringLiteral("0")));
    // X numbers centred on their division lines, three pixels below the
    // plot; the last one ends at its line.
    EXPECT_TRUE(textAt(g, 101 - 7, 484, QStringLiteral("10")));
    EXPECT_TRUE(textAt(g, 158 - 7, 484, QStringLiteral("20")));
    EXPECT_TRUE(textAt(g, 785 - 21, 484, QStringLiteral("130")));
    // X title ending 20 pixels left of the last line, 20 above the bottom.
    EXPECT_TRUE(textAt(g, 785 - 28 - 20, 485, QStringLiteral("(mm)")));
    // Y numbers right-aligned at 35 pixels, tops at the division lines.
    EXPECT_TRUE(textAt(g, 35 - 20, 0, QStringLiteral("2200")));
    EXPECT_TRUE(textAt(g, 35 - 15, 437, QStringLiteral("200")));
    // Y title turned by 90 degrees, starting 50 twips from the left and
    // 7575 / 11 - 40 twips from the top.
    platform::ControlFont face;
    face.size = 8;
    const ChartSurface::LogicalFont turned{ChartSurface::pixelFont(face), 900};
    EXPECT_TRUE(textAt(g, 3, 43, QStringLiteral("(N)"), &turned));
    EXPECT_EQ(g.selectedFont().escapement, 0); // the box's own font is back
}

TEST_F(ChartFrame, AxisTextsUseTheChartTextColour)
{
    chart.ChartTextColor = 0x0000C0;
    picGridText->setForeColor(chart.ChartTextColor);
    setAxes(0, 10, 0, 10);
    live->DrawText(10, 100);
    EXPECT_TRUE(hasColour(*picGridText, 0x0000C0));
    EXPECT_FALSE(hasColour(*picGridText, 0x000000));
}

TEST_F(ChartFrame, AxisTitlesFollowViewAndUnits)
{
    struct Case {
        qint16 view;
        const char* forceIndex;
        const char* lengthIndex;
        const char* x;
        const char* y;
    };
    const Case cases[] = {
        {ChartView::ViewLoadTime, "2", "0", "(S)", "(N)"},
        {ChartView::ViewLoadDisp, "1", "1", "(cm)", "(KGf)"},
        {ChartView::ViewDispTime, "2", "3", "(S)", "(inch)"},
        {ChartView::ViewStressStrain, "2", "0", "(%)", "(MPa)"},
        {ChartView::ViewStressStrain, "3", "0", "(%)", "(KN/mm2)"},
        {ChartView::ViewLoadExt, "4", "2", "(m)", "(Lbf)"},
        {ChartView::ViewResults, "2", "0", "()", "()"},
    };
    platform::ControlFont face;
    face.size = 8;
    const ChartSurface::LogicalFont turned{ChartSurface::pixelFont(face), 900};
    setAxes(0, 10, 0, 10);
    for (const Case& c : cases) {
        settings.write(QStringLiteral("SysConfig"), QStringLiteral("UnitWeight"), QString::fromLatin1(c.forceIndex));
        settings.write(QStringLiteral("SysConfig"), QStringLiteral("UnitLen"), QString::fromLatin1(c.lengthIndex));
        host.tab = c.view;
        live->DrawText(10, 100);
        const QString x = QString::fromLatin1(c.x);
        // The last division line lies at (11775 - 11115 + 10 x 1112) / 15
        // pixels; the title ends 20 pixels before it.
        EXPECT_TRUE(textAt(*picGridText, int(std::nearbyint(11780 / 15.0 - 7.0 * x.size() - 20)), 485, x))
            << c.x;
        EXPECT_TRUE(textAt(*picGridText, 3, px(718), QString::fromLatin1(c.y), &turned)) << c.y;
    }
    EXPECT_TRUE(prompts.messages().empty());
}

TEST(FontSubstitution, ClassicFacesMapToInstalledFamilies)
{
    const QStringList installed = QFontDatabase::families();
    const char* faces[] = {"MS Sans Serif", "Arial", "Times New Roman", "Courier New", "宋体", "新細明體", "Tahoma"};
    for (const char* face : faces) {
        const QString family = platform::hostFontFamily(QString::fromUtf8(face));
        EXPECT_TRUE(installed.contains(family)) << face << " -> " << family.toStdString();
    }
    // Chinese faces prefer an installed Chinese family.
    if (installed.contains(QStringLiteral("WenQuanYi Micro Hei"))) {
        EXPECT_EQ(platform::hostFontFamily(QStringLiteral("宋体")), QStringLiteral("WenQuanYi Micro Hei"));
        EXPECT_EQ(platform::hostFontFamily(QStringLiteral("simsun")), QStringLiteral("WenQuanYi Micro Hei"));
    }
    // Monospace faces stay monospace.
    QFont mono(platform::hostFontFamily(QStringLiteral("Courier New")));
    EXPECT_TRUE(QFontInfo(mono).fixedPitch());
}

TEST(FontSubstitution, ChartFontIsElevenPixelsWithoutAntialiasing)
{
    const QFont f = ChartSurface::pixelFont(platform::ControlFont{});
    EXPECT_EQ(f.pixelSize(), 11);
    EXPECT_TRUE(f.styleStrategy() & QFont::NoAntialias);
    platform::ControlFont eight;
    eight.size = 8;
    EXPECT_EQ(ChartSurface::pixelFont(eight).pixelSize(), 11);
}

} // namespace
