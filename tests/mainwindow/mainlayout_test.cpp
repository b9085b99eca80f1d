// The main window's layout on resize and minimise, over a recording host and
// over real widgets.
#include "mainwindow/chart/chartfixture.h"

#include "mainwindow/chart/charttabstrip.h"
#include "mainwindow/mainlayout.h"

#include <map>

namespace {

using namespace strevant;
using mainwindow::LayoutControl;
using mainwindow::MainLayout;
using mainwindow::TwipsRect;
using platform::OleColor;
using test::ChartFixture;
using test::ChartSurface;
using test::px;
using ChartView = mainwindow::ChartView;

// A fake layout host with fixed sizes, a fixed toolbar height of 1335 twips and a fixed status
// height of 675 twips; Move stores each rectangle in places and counts the call. place() uses
// map::at, so reading a control that was never placed throws std::out_of_range.
class RecordingLayoutHost : public mainwindow::LayoutHost {
public:
    double Width() const override { return W; }
    double Height() const override { return H; }
    bool minimised() const override { return isMinimised; }
    qint16 MotionState() const override { return motion; }
    double cbarMainHeight() const override { return 1335; }
    double picStateHeight() const override { return 675; }
    TwipsRect place(LayoutControl control) const override { return places.at(control); }
    void Move(LayoutControl control, const TwipsRect& rect) override
    {
        places[control] = rect;
        ++moves;
    }

    double W = 19200;
    double H = 14400;
    bool isMinimised = false;
    qint16 motion = 0;
    int moves = 0;
    // MainFrame is seeded because the layout reads its width back; its 3075-twip width is the
    // amount subtracted in tabW below.
    std::map<LayoutControl, TwipsRect> places{{LayoutControl::MainFrame, {12000, 1335, 3075, 8775}}};
};

class MainWindowLayout : public ChartFixture {
protected:
    MainWindowLayout() { setAxes(10, 10, 1000, 10); }

    RecordingLayoutHost layoutHost;
    // layoutHost is declared before layout, and members are initialised in declaration order, so
    // layoutHost already exists when layout receives it.
    MainLayout layout{layoutHost, host, *live, prompts};
};

TEST_F(MainWindowLayout, PlacesTheChartAreaOnTheOuterSize)
{
    layout.Form_Resize();
    // With the 19200 x 14400 host, tabW = 15825 and tabH = 11590.
    const double tabW = 19200 - 3075 - 300;
    const double tabH = 14400 - 2810;
    EXPECT_EQ(layoutHost.places[LayoutControl::stbPicshow], (TwipsRect{30, 1335, tabW, tabH}));
    EXPECT_EQ(layoutHost.places[LayoutControl::picGridText], (TwipsRect{60, 1785, tabW - 60, tabH - 500}));
    EXPECT_EQ(layoutHost.places[LayoutControl::PicPaint], (TwipsRect{660, 1785, tabW - 660, tabH - 800}));
    EXPECT_EQ(layoutHost.places[LayoutControl::MainFrame], (TwipsRect{19200 - 3275, 1335, 3075, tabH}));
    EXPECT_EQ(layoutHost.places[LayoutControl::listvResult], (TwipsRect{30, 450, tabW - 90, tabH - 500}));
    EXPECT_EQ(layoutHost.places[LayoutControl::cssPois], (TwipsRect{19200 - 3275, 30, 3075, 1255}));
    // 70 twips between the tab strip and the right-hand column.
    EXPECT_EQ(layoutHost.places[LayoutControl::MainFrame].Left - (30 + tabW), 70);
    // A plain resize of a window that is not minimised never stops the motor.
    EXPECT_EQ(host.stopCount, 0);
}

TEST_F(MainWindowLayout, MinimisingWhileTheMotorMovesStopsIt)
{
    layout.Form_Resize();
    // These snapshots of places and moves are compared later, after the minimise and restore
    // steps.
    const auto placed = layoutHost.places;
    const int moves = layoutHost.moves;

    // Both non-zero motion values count as moving, so each minimised resize adds one stop, for a
    // total of 2.
    for (qint16 motion : {qint16(1), qint16(3)}) {
        layoutHost.isMinimised = true;
        layoutHost.motion = motion;
        layout.Form_Resize();
        layoutHost.isMinimised = false;
        layoutHost.motion = 0;
    }
    EXPECT_EQ(host.stopCount, 2);
    // Nothing is placed on the minimised window.
    EXPECT_EQ(layoutHost.moves, moves);

    // Standing still: minimising only lays out.
    layoutHost.isMinimised = true;
    layout.Form_Resize();
    EXPECT_EQ(host.stopCount, 2);

    // Restoring gives the same places as before.
    layoutHost.isMinimised = false;
    layout.Form_Resize();
    EXPECT_EQ(layoutHost.places, placed);
}

TEST_F(MainWindowLayout, RestoreShowsGridAndTextsWithoutTheCurve)
{
    addSample(0, 0);
    addSample(500, 5);
    live->DrawLineGrid(ChartView::ViewLoadDisp);
    // Drawing the grid with two samples puts the curve colour on PicPaint, so its absence after
    // the resize shows the resize really redrew the picture.
    ASSERT_TRUE(hasColour(*PicPaint, chart.CurveColor));
    layout.Form_Resize();
    EXPECT_FALSE(hasColour(*PicPaint, chart.CurveColor));
    EXPECT_TRUE(hasColour(*PicPaint, chart.GridLineColor));
    EXPECT_TRUE(textAt(*picGridText, 30, px(PicPaint->ScaleHeight()), QStringLiteral("0")));
}

TEST_F(MainWindowLayout, WidgetsArePlacedInPixelsAndReadBack)
{
    QWidget cbarMain(&window);
    QWidget picState(&window);
    QWidget mainFrame(&window);
    mainwindow::ChartTabStrip tabs(&window);
    QWidget list(&tabs);
    QWidget cssPois(&cbarMain);
    // At 15 twips per pixel, 1280 x 960 px is 19200 x 14400 twips, and the 89-px bar is 1335
    // twips. That is the same geometry the recording host uses.
    window.resize(1280, 960);
    cbarMain.setGeometry(0, 0, 1280, 89);
    picState.setGeometry(0, 915, 1280, 45);
    mainFrame.setGeometry(800, 89, 205, 585);
    qint16 motion = 0;
    // The lambda captures motion by reference, so setting motion = 1 further down is what the host
    // reports on the next resize.
    mainwindow::WidgetLayoutHost widgets({&window, &cbarMain, &picState, &mainFrame, &tabs, picGridText, PicPaint,
                                          &list, &cssPois},
                                         [&] { return motion; });
    MainLayout real(widgets, host, *live, prompts);
    real.Form_Resize();

    EXPECT_EQ(tabs.geometry(), QRect(2, 89, 1055, 773)); // 11590 twips to the nearest pixel
    // Later steps read back the tab strip's pixel size: 773 px = 11595 twips.
    EXPECT_EQ(picGridText->geometry(), QRect(4, 119, 1051, 740));
    // The twips values convert as follows: 660 twips is 44 px, 15825 - 660 = 15165 twips is 1011
    // px, and 11595 - 800 = 10795 twips rounds to 720 px.
    EXPECT_EQ(PicPaint->geometry(), QRect(44, 119, 1011, 720));
    EXPECT_EQ(mainFrame.geometry(), QRect(1280 - 205 - 13, 89, 205, 773));
    EXPECT_EQ(list.geometry(), QRect(2, 30, 1049, 740));
    // 15925 twips rounds to 1062 px, and 1255 twips rounds to 84 px.
    EXPECT_EQ(cssPois.geometry(), QRect(1062, 2, 205, 84));
    // The plot area's picture follows its new size.
    EXPECT_EQ(PicPaint->Image().size(), QSize(1007, 716));

    motion = 1;
    window.setWindowState(Qt::WindowMinimized);
    // With the window minimised and motion non-zero, the real host triggers exactly one stop.
    real.Form_Resize();
    EXPECT_EQ(host.stopCount, 1);
}

} // namespace
