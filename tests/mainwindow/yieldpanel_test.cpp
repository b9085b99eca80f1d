// The yield test panel and the chart's tab strip.
#include "mainwindow/chart/chartfixture.h"

#include "mainwindow/chart/charttabstrip.h"
#include "mainwindow/yieldpanel.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>

namespace {

using namespace strevant;
using platform::OleColor;
using test::ChartFixture;
using test::ChartSurface;
using test::px;
using ChartView = mainwindow::ChartView;

constexpr OleColor Green = 0x00FF00; // colour table entry 4

class YieldTest : public ChartFixture {
protected:
    YieldTest()
    {
        // The panel member is built before this body runs, so it must read axes, view and samples
        // from the shared fixture objects when clicked rather than when constructed.
        setAxes(10, 10, 1000, 10);
        host.tab = ChartView::ViewLoadDisp;
        for (int i = 0; i < 4; ++i) {
            // Forces rise 200 N and displacements 2 mm per sample, so only sample 2 (500 N) and
            // sample 3 (700 N) can reach a yield value between 300 and 500 N.
            addSample(100 + 200.0 * i, 1 + 2.0 * i, 0, 0.5 * (i + 1)); // 100 N at 1 mm ... 700 N at 7 mm
        }
    }

    // Pixel of sample i on the current axes (view 0 or 1).
    QPoint samplePixel(int i) const
    {
        const device::SampleRecord& s = store.Samples[std::size_t(i)];
        const double W = PicPaint->Width();
        const double H = PicPaint->Height();
        // With LengthUnitFactor 10 and an axis maximum of 1, sample 2 at 5 mm gives 5 / (10 * 1) =
        // 0.5, the middle of the width; the load-time view uses the time value with no unit
        // factor.
        const double a = host.tab == ChartView::ViewLoadTime ? s.Time / chart.XShowMax
                                                             : s.Displacement / (units.LengthUnitFactor * chart.XShowMax);
        // Pixel rows grow downward, so the force fraction is subtracted from the height to put the
        // axis maximum at the top.
        return {px(W * a), px(H - H * s.Force / (units.ForceUnitFactor * chart.YShowMax))};
    }

    // A ring of 60 twips (4 pixels) around the pixel.
    bool ringAround(QPoint c) const
    {
        // Four green points 4 pixels away from a centre that is not green tell a drawn ring apart
        // from a filled spot.
        return colourNear(*PicPaint, c.x() - 4, c.y(), Green) && colourNear(*PicPaint, c.x() + 4, c.y(), Green)
               && colourNear(*PicPaint, c.x(), c.y() - 4, Green) && colourNear(*PicPaint, c.x(), c.y() + 4, Green)
               && PicPaint->pixel(c.x(), c.y()) != Green;
    }

    mainwindow::YieldPanel panel{*live, host, units, specimen, prompts, &window};
};

TEST_F(YieldTest, PanelSitsOnTheToolStripWithItsBuiltInTexts)
{
    // The panel's rectangle and its children's rectangles are fixed values, so any layout change
    // must update these numbers.
    EXPECT_EQ(panel.geometry(), QRect(592, 8, 249, 73));
    EXPECT_EQ(panel.Command1->text(), QStringLiteral("Test"));
    EXPECT_EQ(panel.Command1->geometry(), QRect(128, 16, 81, 41));
    EXPECT_EQ(panel.Label9->text(), QStringLiteral("0.000"));
    EXPECT_EQ(panel.Label10->geometry(), QRect(16, 48, 97, 17));
}

TEST_F(YieldTest, ShowsForceAndStressAndCirclesTheFirstSampleReachingIt)
{
    host.yieldValue = 480; // reached first by sample 2 (500 N)
    // Clicking the button must reach the same handler that the later tests call directly.
    panel.Command1->click();
    EXPECT_EQ(panel.Label9->text(), QStringLiteral("480.000"));
    // Stress is force over section area, here 480 / 20 = 24.
    EXPECT_EQ(panel.Label10->text(), QStringLiteral("24.000")); // over 20 mm2
    EXPECT_TRUE(ringAround(samplePixel(2)));
    EXPECT_TRUE(prompts.messages().empty());

    // Load-time view: the same sample at its time.
    host.tab = ChartView::ViewLoadTime;
    // Clearing the picture keeps the ring from the load-displacement view from passing the check
    // for the load-time view.
    PicPaint->Cls();
    panel.Command1_Click();
    EXPECT_TRUE(ringAround(samplePixel(2)));
}

TEST_F(YieldTest, OtherViewsUpdateTheLabelsOnly)
{
    host.yieldValue = 300;
    for (qint16 view : {ChartView::ViewDispTime, ChartView::ViewStressStrain, ChartView::ViewLoadExt,
                        ChartView::ViewResults}) {
        host.tab = view;
        // Emptying the label first proves that each view writes it again.
        panel.Label9->setText(QString());
        panel.Command1_Click();
        EXPECT_EQ(panel.Label9->text(), QStringLiteral("300.000")) << view;
        EXPECT_FALSE(hasColour(*PicPaint, Green)) << view;
    }
}

TEST_F(YieldTest, NoYieldPointOrUnreachedForceCirclesTheFirstRecord)
{
    host.yieldValue = 0; // the stand-in's value until the evaluation exists
    panel.Command1_Click();
    EXPECT_EQ(panel.Label9->text(), QStringLiteral("0.000"));
    EXPECT_EQ(panel.Label10->text(), QStringLiteral("0.000"));
    EXPECT_TRUE(ringAround(samplePixel(0)));

    PicPaint->Cls();
    // No sample reaches 5000 N, since the largest is 700 N, so the ring falls back to sample 0 as
    // it does for a zero yield value.
    host.yieldValue = 5000;
    panel.Command1_Click();
    EXPECT_TRUE(ringAround(samplePixel(0)));
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(YieldTest, ForceInTheDisplayUnitStressAlwaysInNewtonsPerSquareMillimetre)
{
    units.ForceUnitFactor = 9.8065f;
    setAxes(10, 10, 100, 10);
    // The force label shows 980.65 / 9.8065 = 100.000, while the stress uses the raw newtons:
    // 980.65 / 20 = 49.0325, shown rounded to three places.
    host.yieldValue = 980.65f;
    panel.Command1_Click();
    EXPECT_EQ(panel.Label9->text(), QStringLiteral("100.000"));
    EXPECT_EQ(panel.Label10->text(), QStringLiteral("49.033"));
}

TEST_F(YieldTest, CircleLiesOnTheCurveInCentimetres)
{
    units.LengthUnitFactor = 10;
    setAxes(1, 10, 1000, 10);
    // A curve colour other than green lets the centre check see the curve under the ring.
    chart.CurveColor = 0x0000FF;
    // The curve is drawn before the click so the ring lands over it.
    live->DrawLineGrid(ChartView::ViewLoadDisp);
    host.yieldValue = 500;
    panel.Command1_Click();
    const QPoint c = samplePixel(2);
    EXPECT_TRUE(ringAround(c));
    // The curve passes through the centre of the ring.
    EXPECT_TRUE(colourNear(*PicPaint, c.x(), c.y(), 0x0000FF));
}

TEST_F(YieldTest, ZeroSectionLeavesTheStressLabelAndReports)
{
    specimen.SectionArea = 0;
    panel.Label10->setText(QStringLiteral("7.000"));
    host.yieldValue = 480;
    // With a zero area the force label and the ring are still produced; only the stress label is
    // skipped and one message is raised.
    panel.Command1_Click();
    EXPECT_EQ(panel.Label9->text(), QStringLiteral("480.000"));
    EXPECT_EQ(panel.Label10->text(), QStringLiteral("7.000"));
    EXPECT_TRUE(ringAround(samplePixel(2)));
    const QStringList texts = prompts.messageTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Command1_Click(11)"))) << texts[0].toStdString();
}

TEST_F(YieldTest, StoreNeverFilledDrawsNoCircle)
{
    // An empty store still sets the force label but draws no ring and raises a single message.
    store = {};
    host.yieldValue = 10;
    panel.Command1_Click();
    EXPECT_EQ(panel.Label9->text(), QStringLiteral("10.000"));
    EXPECT_FALSE(hasColour(*PicPaint, Green));
    const QStringList texts = prompts.messageTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Command1_Click(9)"))) << texts[0].toStdString();
}

TEST(ChartTabStrip, TabChangeRaisesClickWithThePreviousTab)
{
    mainwindow::ChartTabStrip tabs;
    QWidget list(&tabs);
    // The widget tied to tab 5 is hidden while another tab is current.
    tabs.setPageControl(5, &list);
    EXPECT_TRUE(list.isHidden());
    QSignalSpy clicks(&tabs, &mainwindow::ChartTabStrip::Click);
    tabs.setTab(2);
    tabs.setTab(5);
    // Each Click carries the tab that was current before the change, so the spy sees 0 and then 2.
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[0][0].value<qint16>(), 0);
    EXPECT_EQ(clicks[1][0].value<qint16>(), 2);
    EXPECT_EQ(tabs.Tab(), 5);
    EXPECT_FALSE(list.isHidden());
    tabs.setTab(5); // no change, no click
    EXPECT_EQ(clicks.size(), 2);
    // Leaving tab 5 hides its page again.
    tabs.setTab(0);
    EXPECT_TRUE(list.isHidden());
}

TEST(ChartTabStrip, CaptionsBuiltInAndFromTheLanguageFile)
{
    mainwindow::ChartTabStrip tabs;
    // Captions are built in before any language file is applied.
    EXPECT_EQ(tabs.TabCaption(0), QStringLiteral("荷重－时间"));
    EXPECT_EQ(tabs.TabCaption(5), QStringLiteral("测试结果"));

    test::TempFolder folder;
    platform::ScriptedPrompts prompts;
    core::LanguageState language;
    language.LangFilePath = test::resourcesDir() + QStringLiteral("/lngEN.ini");
    // The temporary folder serves as the program folder, while the captions are read from the
    // language file named in the language state.
    core::ModuleSub sub(platform::ProgramFolder(folder.root()), language, prompts);
    tabs.applyCaptions(sub);
    EXPECT_EQ(tabs.TabCaption(0), QStringLiteral("Load-Time"));
    EXPECT_EQ(tabs.TabCaption(4), QStringLiteral("Load-Extension"));
    EXPECT_EQ(tabs.TabCaption(5), QStringLiteral("Results"));
}

} // namespace
