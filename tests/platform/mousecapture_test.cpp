/*
 * Tests that a MouseCapture on a child area keeps Qt's mouse grab only while its window is shown,
 * enabled and active and no modal window or popup is up, and that capture() refuses until those
 * hold again. Each test starts from the Capture fixture, which shows and activates the window and
 * takes the grab; TearDown releases it. Most checks follow the same pattern: change one state,
 * check the grabber, held() and capture(), undo the change, and check that capture() succeeds
 * again.
 */
#include "platform/mousecapture.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using strevant::platform::MouseCapture;

namespace {

// Shows the window, lets the platform create it, then asks for activation and waits up to 300 ms
// before falling back. Because it is void and uses ASSERT, the failure only ends this function, so
// callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test.
void activate(QWidget& w)
{
    w.show();
    QCoreApplication::processEvents();
    w.activateWindow();
    if (!QTest::qWaitFor([&] { return w.isActiveWindow(); }, 300)) {
        // Offscreen keeps the focus window of a window hidden or of a popup
        // closed, so showing or activating it again changes nothing.
        QApplication::setActiveWindow(&w);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isActiveWindow(); }, 2000));
}

// A shown, active window with a child area that takes the capture.
class Capture : public ::testing::Test {
protected:
    // The geometry is set before activation so the area is laid out when the grab is taken. The
    // last two asserts make every test start with the area as the grabber.
    void SetUp() override
    {
        main.resize(300, 200);
        area.setGeometry(20, 20, 200, 120);
        ASSERT_NO_FATAL_FAILURE(activate(main));
        ASSERT_TRUE(capture.capture());
        ASSERT_EQ(QWidget::mouseGrabber(), &area);
    }
    // Releasing here keeps a grab from leaking into the next test; release() does not touch a grab
    // that another widget holds.
    void TearDown() override { capture.release(); }

    // The declaration order matters: main must exist before area, its child, and area must exist
    // before capture, which refers to it. Destruction runs in reverse, so capture goes first.
    QWidget main;
    QWidget area{&main};
    MouseCapture capture{area};
};

TEST_F(Capture, EndsWhenAnotherWindowTakesTheInputOrTheAreaGoes)
{
    // Each case pairs a change that should end the capture with the step that undoes it, so one
    // fixture serves all four cases in turn.
    const struct {
        const char* what;
        std::function<void()> take;
        std::function<void()> restore;
    } cases[] = {
        {"area hidden", [&] { area.hide(); }, [&] { area.show(); }},
        {"window hidden", [&] { main.hide(); }, [&] { ASSERT_NO_FATAL_FAILURE(activate(main)); }},
        {"area disabled", [&] { area.setEnabled(false); }, [&] { area.setEnabled(true); }},
        {"window disabled", [&] { main.setEnabled(false); }, [&] { main.setEnabled(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.take();
        EXPECT_NE(QWidget::mouseGrabber(), &area);
        EXPECT_FALSE(capture.held());
        EXPECT_FALSE(capture.capture());
        c.restore();
        // Pending show and enable events are delivered before capture() is tried again.
        QCoreApplication::processEvents();
        EXPECT_TRUE(capture.capture());
    }
}

TEST_F(Capture, EndsWhenAModalWindowOrAPopupOpensAndIsNotTakenWhileItIsUp)
{
    // The capture must already be refused right after show() and must stay refused once pending
    // events have run.
    QDialog modal(&main);
    modal.setModal(true);
    modal.show();
    EXPECT_NE(QWidget::mouseGrabber(), &area);
    EXPECT_FALSE(capture.capture());
    QCoreApplication::processEvents();
    EXPECT_FALSE(capture.capture());
    modal.hide();
    ASSERT_NO_FATAL_FAILURE(activate(main));
    EXPECT_TRUE(capture.capture());

    // A box run in its own loop.
    bool grabbedInside = true;
    // A zero-delay timer fires inside QMessageBox::information's own loop. It records whether the
    // area held or could take the grab while the box was up, then closes the box so the call
    // returns.
    QTimer::singleShot(0, [&] {
        grabbedInside = QWidget::mouseGrabber() == &area || capture.capture();
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->close();
        }
    });
    QMessageBox::information(&main, QStringLiteral("t"), QStringLiteral("box"));
    EXPECT_FALSE(grabbedInside);
    ASSERT_NO_FATAL_FAILURE(activate(main));
    EXPECT_TRUE(capture.capture());

    QMenu menu(&main);
    menu.addAction(QStringLiteral("entry"));
    // A popup menu takes the input, so the grab ends and capture() is refused while the menu is
    // shown.
    menu.popup(main.mapToGlobal(QPoint(10, 10)));
    EXPECT_NE(QWidget::mouseGrabber(), &area);
    EXPECT_FALSE(capture.capture());
    menu.hide();
    ASSERT_NO_FATAL_FAILURE(activate(main));
    EXPECT_TRUE(capture.capture());
}

TEST_F(Capture, EndsWhenAnotherWindowIsActivatedAndIsNotTakenUntilTheWindowIsActiveAgain)
{
    QWidget other;
    other.setGeometry(400, 300, 100, 100);
    ASSERT_NO_FATAL_FAILURE(activate(other));
    EXPECT_NE(QWidget::mouseGrabber(), &area);
    EXPECT_FALSE(capture.capture());
    ASSERT_NO_FATAL_FAILURE(activate(main));
    EXPECT_TRUE(capture.capture());
}

// release() drops the grab and leaves no grabber. A sibling's grabMouse() then takes the grab
// away, held() reports false, and a later release() leaves the sibling's grab in place.
TEST_F(Capture, ReleaseGivesItBackAndAnotherGrabberEndsIt)
{
    capture.release();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_FALSE(capture.held());
    ASSERT_TRUE(capture.capture());

    QWidget sibling(&main);
    sibling.setGeometry(230, 20, 50, 50);
    sibling.show();
    sibling.grabMouse();
    EXPECT_FALSE(capture.held());
    capture.release(); // leaves the other grabber alone
    EXPECT_EQ(QWidget::mouseGrabber(), &sibling);
    sibling.releaseMouse();
}

} // namespace
