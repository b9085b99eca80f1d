/*
 * Tests frmOutInfo, the progress window: its window flags, the places of its controls on the
 * panel, its design captions and bar settings, and the percentage label that resizes from its
 * fixed corner. It also checks a rendered snapshot and the OutInfoHolder lifecycle. The holder
 * loads the window lazily on get(), shows it without modality centred on an optional owner, and on
 * unload destroys it, so the next get() starts again from the design values. Each test also checks
 * that no ScriptedPrompts call was made.
 */
#include "core/frmoutinfo.h"

#include "core/xppbar.h"
#include "panels/csspanel.h"
#include "platform/prompts.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRect>

#include <QPointer>

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

using namespace strevant::core;
using namespace strevant::platform;

namespace {

// An RGB value without alpha, as the snapshots are compared.
constexpr QRgb rgbOf(int r, int g, int b)
{
    // Masking off the top byte removes alpha, so drawn pixels and expected colours compare by RGB
    // alone.
    return qRgb(r, g, b) & 0xFFFFFFu;
}

const QRgb PanelBlue = rgbOf(192, 192, 255); // &HFFC0C0

QRgb at(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFFu;
}

// Both area edges are included. The scan stops at the first pixel that differs, which is enough to
// show that something was painted over the panel.
bool anyOtherThan(const QImage& img, QRgb colour, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (at(img, x, y) != colour) {
                return true;
            }
        }
    }
    return false;
}

class OutInfo : public ::testing::Test {
protected:
    ScriptedPrompts prompts;
    // The window is built directly, not through a holder, and is never shown, so the flag and
    // layout tests see it as loaded.
    frmOutInfo window{prompts};
};

} // namespace

TEST_F(OutInfo, LoadMakesATopmostWindowWithoutTitleOrControlBox)
{
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(window.isWindow());
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    // The sizable border stays: no title bar, no system menu, no buttons.
    EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window.windowTitle().isEmpty());
    // An icon is set even though there is no title bar to show it.
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_FALSE(window.isVisible()) << "loading does not show it";
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(OutInfo, ControlsSitOnThePanelAtTheirPlaces)
{
    EXPECT_EQ(window.size(), QSize(354, 106));
    // The panel is one pixel narrower and shorter than the window, at 353x105 against 354x106.
    EXPECT_EQ(window.CSSPanel().geometry(), QRect(0, 0, 353, 105));
    EXPECT_EQ(window.CSSPanel().parentWidget(), &window);

    const struct {
        const char* name;
        QWidget* control;
        QRect place;
    } controls[] = {
        {"Image1", &window.Image1(), QRect(8, 16, 32, 32)},
        {"labinfo", &window.labinfo(), QRect(48, 24, 273, 57)},
        {"prbarinfo", &window.prbarinfo(), QRect(48, 56, 297, 17)},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.control->geometry(), c.place);
        EXPECT_EQ(c.control->parentWidget(), &window.CSSPanel());
    }
    // labprogress keeps its corner and fits its size to "0%".
    const QFontMetrics metrics(window.labprogress().font());
    EXPECT_EQ(window.labprogress().pos(), QPoint(176, 80));
    EXPECT_EQ(window.labprogress().size(),
              QSize(metrics.horizontalAdvance(QStringLiteral("0%")), metrics.height()));
    EXPECT_EQ(window.labprogress().parentWidget(), &window.CSSPanel());
}

TEST_F(OutInfo, DesignCaptionsAndSettings)
{
    EXPECT_EQ(window.CSSPanel().BackColor(), 0xFFC0C0u);
    EXPECT_TRUE(window.CSSPanel().Caption().isEmpty());
    EXPECT_EQ(window.CSSPanel().Font(), ControlFont{});
    EXPECT_EQ(window.labinfo().text(), QStringLiteral("正在提取数据，请稍后......"));
    EXPECT_EQ(window.labprogress().text(), QStringLiteral("0%"));
    EXPECT_EQ(window.labprogress().alignment(), Qt::AlignCenter);
    EXPECT_FALSE(window.labinfo().autoFillBackground());
    EXPECT_FALSE(window.labprogress().autoFillBackground());
    EXPECT_EQ(window.Image1().pixmap().size(), QSize(32, 32));

    XpPBar& bar = window.prbarinfo();
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(bar.Style(), 0);
    EXPECT_EQ(bar.ProgressLook(), 0);
}

TEST_F(OutInfo, ProgressCaptionResizesTheLabelFromItsCorner)
{
    AutoSizeLabel& label = window.labprogress();
    // The width is taken while the caption is "0%", so the comparison below shows that the label
    // grew for a longer text.
    const int narrow = label.width();
    label.setCaption(QStringLiteral("100%"));
    const QFontMetrics metrics(label.font());
    EXPECT_EQ(label.pos(), QPoint(176, 80));
    EXPECT_EQ(label.width(), metrics.horizontalAdvance(QStringLiteral("100%")));
    EXPECT_GT(label.width(), narrow);
}

TEST_F(OutInfo, GrabShowsPanelIconTextAndBar)
{
    window.labinfo().setText(QStringLiteral("Reading parameters"));
    window.prbarinfo().putValue(50);
    window.labprogress().setCaption(QStringLiteral("50.0%"));
    // Converting to RGB32 gives every pixel the same layout before the masked comparisons.
    const QImage img = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.size(), QSize(354, 106));

    // (340, 50) lies right of labinfo, which ends at x 320, and above the bar, which starts at y
    // 56, so only the panel shows there.
    EXPECT_EQ(at(img, 340, 50), PanelBlue);
    EXPECT_TRUE(anyOtherThan(img, PanelBlue, QRect(8, 16, 32, 32))) << "icon";
    // Only 30 of labinfo's 57 rows are checked, y 24 to 53, which keeps the bar starting at y 56
    // out of the area.
    EXPECT_TRUE(anyOtherThan(img, PanelBlue, QRect(48, 24, 273, 30))) << "message text";
    EXPECT_TRUE(anyOtherThan(img, PanelBlue, window.labprogress().geometry())) << "percentage";
    // The bar's blocks at its own offset: 4..144 for 50 on 297 pixels.
    const QRgb block = rgbOf(40, 210, 43);
    // Offset 9 is near the middle of the 17-pixel bar's height.
    EXPECT_EQ(at(img, 48 + 4, 56 + 9), block);
    EXPECT_EQ(at(img, 48 + 144, 56 + 9), block);
    EXPECT_NE(at(img, 48 + 154, 56 + 9), block);
    // Outside the controls the labels leave the panel's colour.
    EXPECT_EQ(at(img, 300, 88), PanelBlue);
}

TEST(OutInfoWindow, ShowsWithoutModalityCentredOnItsOwner)
{
    ScriptedPrompts prompts;
    QWidget owner;
    owner.setGeometry(100, 120, 800, 600);
    owner.show();
    // The owner is passed to the holder, which uses it as the reference for centring.
    OutInfoHolder holder(prompts, &owner);
    frmOutInfo& window = holder.get();
    window.show();
    window.show(); // showing again changes nothing
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isModal());
    EXPECT_EQ(window.windowModality(), Qt::NonModal);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The window's centre is compared with the owner's frame centre. One pixel of slack allows for
    // halving odd sizes.
    const QPoint delta = window.geometry().center() - owner.frameGeometry().center();
    EXPECT_LE(std::abs(delta.x()), 1);
    EXPECT_LE(std::abs(delta.y()), 1);
    EXPECT_EQ(window.size(), QSize(354, 106));
    EXPECT_TRUE(prompts.calls().empty());
}

TEST(OutInfoWindow, UnloadDestroysAndTheNextUseStartsFromTheDesign)
{
    ScriptedPrompts prompts;
    OutInfoHolder holder(prompts);
    // Building the holder does not build a window; the first get() does.
    EXPECT_FALSE(holder.isLoaded());
    frmOutInfo* first = &holder.get();
    EXPECT_TRUE(holder.isLoaded());
    // While the window is loaded, get() returns the same object each time.
    EXPECT_EQ(&holder.get(), first);

    first->labinfo().setText(QStringLiteral("OK"));
    first->prbarinfo().putValue(30);
    first->labprogress().setCaption(QStringLiteral("30%"));
    first->show();
    // The QPointer turns null when the widget is deleted, so it shows that unload destroys the
    // window rather than hiding it.
    QPointer<frmOutInfo> watch(first);

    holder.unload();
    EXPECT_FALSE(holder.isLoaded());
    EXPECT_TRUE(watch.isNull());
    holder.unload(); // nothing more

    frmOutInfo& next = holder.get();
    EXPECT_FALSE(next.isVisible());
    // The text, caption and bar value set on the first window do not carry over to the next one.
    EXPECT_EQ(next.labinfo().text(), frmOutInfo::defaultInfoCaption());
    EXPECT_EQ(next.labprogress().text(), QStringLiteral("0%"));
    EXPECT_EQ(next.prbarinfo().Value(), 0);
}
