// The program's windows over the chart take the mouse: the chart holds the
// capture while the pointer is over it, and a window opened then (the
// history window by Ctrl+O, the print settings by Ctrl+P, the box of F5) gets
// its own clicks; afterwards the chart follows the pointer again. Escape in
// the test wizard is its Cancel button. The started program in a temporary
// folder, every modal window in its own loop as the program runs it.
//
// Offscreen, pointer events go in through Qt's window system interface at the
// window under the screen position. Under a display (QT_QPA_PLATFORM=xcb)
// they are real pointer events of the X server (XTest), so the server's
// pointer grab takes part.

#include "core/appstate.h"
#include "device/devicestate.h"
#include "mainwindow/chart/chartoverlay.h"
#include "mainwindow/chart/chartsurface.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/mainprogram.h"
#include "mainwindow/toolstrip.h"
#include "admin/frmlogin.h"
#include "platform/prompts.h"
#include "platform/qtprompts.h"
#include "platform/settingsstore.h"
#include "records/frmhistory.h"
#include "reports/frmselprint.h"
#include "setup/frmguide.h"
#include "setup/setupcontext.h"
#include "support/eventwait.h"
#include "support/stagedfolder.h"
#include "support/testenv.h"

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <memory>

using namespace strevant;
using mainwindow::MainProgram;

namespace {

// Real pointer events through the X server's XTest extension, loaded at run
// time so that the tests build and run without X libraries.
class XTestPointer {
public:
    XTestPointer()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            return;
        }
        x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11_ == nullptr || xtst_ == nullptr) {
            return;
        }
        open_ = reinterpret_cast<OpenFn>(dlsym(x11_, "XOpenDisplay"));
        close_ = reinterpret_cast<DisplayFn>(dlsym(x11_, "XCloseDisplay"));
        flush_ = reinterpret_cast<DisplayFn>(dlsym(x11_, "XFlush"));
        motion_ = reinterpret_cast<MotionFn>(dlsym(xtst_, "XTestFakeMotionEvent"));
        button_ = reinterpret_cast<ButtonFn>(dlsym(xtst_, "XTestFakeButtonEvent"));
        if (open_ != nullptr && close_ != nullptr && flush_ != nullptr && motion_ != nullptr && button_ != nullptr) {
            display_ = open_(nullptr);
        }
    }
    ~XTestPointer()
    {
        if (display_ != nullptr) {
            close_(display_);
        }
        for (void* lib : {xtst_, x11_}) {
            if (lib != nullptr) {
                dlclose(lib);
            }
        }
    }
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    bool ready() const { return display_ != nullptr; }
    void move(QPoint global)
    {
        motion_(display_, -1, global.x(), global.y(), 0);
        flush_(display_);
    }
    void button(bool press)
    {
        button_(display_, 1, press ? 1 : 0, 0);
        flush_(display_);
    }

private:
    using OpenFn = void* (*)(const char*);
    using DisplayFn = int (*)(void*);
    using MotionFn = int (*)(void*, int, int, int, unsigned long);
    using ButtonFn = int (*)(void*, unsigned int, int, unsigned long);

    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    OpenFn open_ = nullptr;
    DisplayFn close_ = nullptr;
    DisplayFn flush_ = nullptr;
    MotionFn motion_ = nullptr;
    ButtonFn button_ = nullptr;
};

// Moves and clicks at screen positions, as the operator's mouse does.
class Pointer {
public:
    bool real() const { return x_.ready(); }

    void moveTo(QPoint global)
    {
        if (x_.ready()) {
            x_.move(global);
        } else {
            // Qt reads the pointer's place for the moves it makes up itself
            // (when a window opens or closes under it).
            QCursor::setPos(global);
            if (QWindow* w = windowAt(global)) {
                QTest::mouseMove(w, w->mapFromGlobal(global));
            }
        }
        settle();
    }

    void click(QPoint global)
    {
        if (x_.ready()) {
            x_.move(global);
            settle();
            x_.button(true);
            settle();
            x_.button(false);
        } else {
            QCursor::setPos(global);
            if (QWindow* w = windowAt(global)) {
                QTest::mouseMove(w, w->mapFromGlobal(global));
                QTest::mouseClick(w, Qt::LeftButton, {}, w->mapFromGlobal(global));
            }
        }
        settle();
    }

private:
    // The window a window manager shows at a position: an open popup, then
    // the modal window on top, then the top-level window there.
    static QWindow* windowAt(QPoint global)
    {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            return popup->windowHandle();
        }
        if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal->geometry().contains(global)) {
            return modal->windowHandle();
        }
        QWidget* top = QApplication::topLevelAt(global);
        return top != nullptr ? top->windowHandle() : nullptr;
    }

    void settle() const { QTest::qWait(x_.ready() ? 120 : 10); }

    XTestPointer x_;
};

QPoint centreOf(const QWidget& w)
{
    return w.mapToGlobal(w.rect().center());
}

// The screen position of the check box of a list's row.
QPoint checkBoxOf(QAbstractItemView& list, int row)
{
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.rect = list.visualRect(list.model()->index(row, 0));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
    return list.viewport()->mapToGlobal(box.center());
}

// Runs a script on the first modal window that matches, from inside the
// loop the window runs in. Whatever modal window is still up after the time
// limit is closed, so that nothing blocks the run.
class ModalDriver {
public:
    ModalDriver(std::function<bool(QWidget&)> matches, std::function<void(QWidget&)> script)
        : matches_(std::move(matches)), script_(std::move(script))
    {
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible() || !matches_(*modal)) {
                return;
            }
            poll_.stop();
            ran = true;
            QTest::qWait(150); // shown and laid out
            script_(*modal);
        });
        poll_.start();
        guard_.setSingleShot(true);
        QObject::connect(&guard_, &QTimer::timeout, [] {
            for (int i = 0; i < 10 && QApplication::activeModalWidget() != nullptr; ++i) {
                QApplication::activeModalWidget()->close();
                QCoreApplication::processEvents();
            }
        });
        guard_.start(30000);
    }

    bool ran = false;

private:
    std::function<bool(QWidget&)> matches_;
    std::function<void(QWidget&)> script_;
    QTimer poll_;
    QTimer guard_;
};

template <class T>
bool is(QWidget& w)
{
    return dynamic_cast<T*>(&w) != nullptr;
}

// Scripted prompts whose message boxes are real ones while realBoxes is set.
class BoxPrompts : public platform::ScriptedPrompts {
public:
    using ScriptedPrompts::message;
    platform::MsgAnswer message(const platform::MessageRequest& request) override
    {
        const platform::MsgAnswer scripted = ScriptedPrompts::message(request);
        return realBoxes ? real.message(request) : scripted;
    }

    bool realBoxes = false;
    platform::QtPrompts real;
};

class WindowInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("STREVANT_PORTS", ":");
        ASSERT_NO_FATAL_FAILURE(test::stageProgramFolder(folder));
    }
    void TearDown() override
    {
        program.reset();
        qunsetenv("STREVANT_PORTS");
    }

    void startProgram(int language)
    {
        program.reset();
        settings.write(QStringLiteral("SysConfig"), QStringLiteral("Language"), QString::number(language));
        MainProgram::Options o;
        o.folder = folder.root();
        o.settingsFile = settings.filePath();
        o.lockFile = lockDir.filePath(QStringLiteral("Strevant.lock"));
        o.quit = [](int) {};
        o.showModal = [](QDialog& dialog) {
            if (auto* login = dynamic_cast<admin::frmLogIn*>(&dialog)) {
                login->Form_Activate();
                login->cmdInputpsd_Click();
            } else {
                dialog.exec();
            }
        };
        o.sleep = [](int) {};
        program = std::make_unique<MainProgram>(prompts, std::move(o));
        ASSERT_TRUE(program->start()) << prompts.messageTexts().join(u'|').toStdString();
        prompts.real.setParent(&window());
        ASSERT_NO_FATAL_FAILURE(activateMain());
        prompts.clear();
    }

    mainwindow::FrmMain& window() { return program->window(); }
    QWidget* chart() { return window().controls().PicPaint; }
    QString readOut() const
    {
        const auto& c = program->window().controls();
        return c.labXPos->text() + QLatin1Char('|') + c.labYPos->text();
    }
    // A point of the chart's inner area, as fractions of its size.
    QPoint onChart(double fx, double fy)
    {
        const QPoint origin = mainwindow::innerOrigin(*window().controls().PicPaint);
        const QSize inner = chart()->size() - QSize(2 * origin.x(), 2 * origin.y());
        return chart()->mapToGlobal(origin + QPoint(int(inner.width() * fx), int(inner.height() * fy)));
    }

    void activateMain()
    {
        if (!window().isActiveWindow()) {
            window().activateWindow();
        }
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window(), 3000));
    }

    // Waits until the chart keeps its size (the window is laid out).
    void settleLayout()
    {
        QSize last;
        for (int round = 0; round < 30; ++round) {
            QTest::qWait(100);
            if (chart()->size() == last) {
                return;
            }
            last = chart()->size();
        }
    }

    // Over the chart at a point: the read-outs show it and the chart holds
    // the capture.
    void hoverChart(QPoint at, const QString& expected = {})
    {
        pointer.moveTo(at);
        ASSERT_TRUE(test::waitFor([&] { return QWidget::mouseGrabber() == chart(); }, 2000))
            << "the chart did not take the capture";
        if (!expected.isEmpty()) {
            ASSERT_TRUE(test::waitFor([&] { return readOut() == expected; }, 2000)) << readOut().toStdString();
        }
    }

    // In the modal window: no capture held by the chart, a click on a check
    // box ticks it and leaves the read-outs, a click on OK closes the window.
    void takeClicks(QWidget& modal, QPoint box, const std::function<bool()>& ticked, QWidget& ok)
    {
        EXPECT_NE(QWidget::mouseGrabber(), chart());
        const QString before = readOut();
        if (ticked) {
            EXPECT_FALSE(ticked());
            pointer.click(box);
            EXPECT_TRUE(test::waitFor(ticked, 2000)) << "the click did not reach the check box";
            EXPECT_EQ(readOut(), before) << "the click went to the chart";
            EXPECT_NE(QWidget::mouseGrabber(), chart());
        }
        pointer.click(centreOf(ok));
        EXPECT_TRUE(test::waitFor([&] { return !modal.isVisible(); }, 2000)) << "OK did not close the window";
        EXPECT_EQ(readOut(), before);
    }

    // A stored test, so that the history window lists a batch.
    void storeATest()
    {
        device::SampleStore& store = program->samples();
        store.Samples.assign(1000, device::SampleRecord{});
        for (int i = 0; i <= 100; ++i) {
            store.Samples[std::size_t(i)] = {i < 100 ? 5.0 * i : 5.0, i * 0.04, i * 0.012, i * 0.1};
        }
        store.SampleCount = 101;
        store.MaxForce = 495;
        program->specimen().GaugeLength = 50;
        program->specimen().SectionArea = 20;
        program->batch().CurrentBatchNo = QStringLiteral("B-7");
        program->batch().CurrentTestName = QStringLiteral("Lot 7");
        program->deviceSettings().AskBreakLength = 0;
        window().menuFileSave_Click();
        program->db().execute(
            QStringLiteral("insert into TestParm (ExaminNo, StuffNum, TestName, TestDate) values (?, ?, ?, ?)"),
            {QStringLiteral("B-7"), 0, QStringLiteral("Lot 7"), QStringLiteral("2024-03-05")});
        prompts.clear();
    }

    void shoot(const QString& name)
    {
        QTest::qWait(500);
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"), shotDir + QLatin1Char('/') + name});
    }

    test::TempFolder folder;
    QTemporaryDir lockDir;
    platform::SettingsStore settings{folder.file(QStringLiteral("config/Strevant.ini"))};
    BoxPrompts prompts;
    Pointer pointer;
    std::unique_ptr<MainProgram> program;
    QString shotDir = qEnvironmentVariable("STREVANT_SHOT_DIR");
};

TEST_F(WindowInput, WindowsOpenedOverTheChartTakeTheirClicksAndTheChartFollowsThePointerAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(startProgram(2));
    storeATest();
    ASSERT_NO_FATAL_FAILURE(activateMain());
    settleLayout();
    const QPoint a = onChart(0.3, 0.3);
    const QPoint b = onChart(0.6, 0.7);
    // The read-outs at the two points.
    ASSERT_NO_FATAL_FAILURE(hoverChart(a));
    const QString atA = readOut();
    ASSERT_NO_FATAL_FAILURE(hoverChart(b));
    const QString atB = readOut();
    ASSERT_NE(atA, atB) << atA.toStdString();

    struct Opening {
        const char* what;
        std::function<void()> open;
        std::function<bool(QWidget&)> matches;
        std::function<void(QWidget&)> script;
    };
    const Opening openings[] = {
        {"Ctrl+O, the history window",
         [&] { QTest::keyClick(&window(), Qt::Key_O, Qt::ControlModifier); }, is<records::frmHistory>,
         [&](QWidget& w) {
             auto& history = dynamic_cast<records::frmHistory&>(w);
             ASSERT_GE(history.lsvSpbt->topLevelItemCount(), 1);
             QTreeWidgetItem* row = history.lsvSpbt->topLevelItem(0);
             takeClicks(w, checkBoxOf(*history.lsvSpbt, 0), [row] { return row->checkState(0) == Qt::Checked; },
                        *history.cmdClose);
         }},
        {"Ctrl+P, the print settings",
         [&] { QTest::keyClick(&window(), Qt::Key_P, Qt::ControlModifier); }, is<reports::FrmSelPrint>,
         [&](QWidget& w) {
             // OK takes 1 to 6 ticked items: the one ticked by the click.
             auto& selection = dynamic_cast<reports::FrmSelPrint&>(w);
             QListWidget* items = selection.listItem();
             ASSERT_GE(items->count(), 1);
             for (int r = 0; r < items->count(); ++r) {
                 items->item(r)->setCheckState(Qt::Unchecked);
             }
             QListWidgetItem* first = items->item(0);
             takeClicks(w, checkBoxOf(*items, 0), [first] { return first->checkState() == Qt::Checked; },
                        *selection.cmdClose());
         }},
        {"F5 before a specimen is chosen, its box",
         [&] {
             program->link().Streaming = true;
             prompts.realBoxes = true;
             QTest::keyClick(&window(), Qt::Key_F5);
             prompts.realBoxes = false;
             program->link().Streaming = false;
         },
         is<QMessageBox>,
         [&](QWidget& w) {
             auto& box = dynamic_cast<QMessageBox&>(w);
             EXPECT_EQ(box.text(), QStringLiteral("Please choose a specimen in the test wizard first!"));
             takeClicks(w, {}, {}, *box.button(QMessageBox::Ok));
         }},
    };
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.what);
        ASSERT_NO_FATAL_FAILURE(hoverChart(a, atA));
        ModalDriver driver(o.matches, o.script);
        o.open();
        EXPECT_TRUE(driver.ran);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

        // Back on the chart: it takes the capture again and the read-outs
        // follow the pointer.
        ASSERT_NO_FATAL_FAILURE(activateMain());
        ASSERT_NO_FATAL_FAILURE(hoverChart(b, atB));
        ASSERT_NO_FATAL_FAILURE(hoverChart(a, atA));
    }
    EXPECT_EQ(prompts.messageTexts(), QStringList{QStringLiteral("Please choose a specimen in the test wizard first!")});

    // A tool-strip button under the pointer shows its normal picture once a
    // window opens over it, and follows the pointer again afterwards.
    // (The first move off the chart still goes to the chart.)
    mainwindow::ToolStripButton* button = window().controls().picFun[4];
    pointer.moveTo(centreOf(*button));
    pointer.moveTo(centreOf(*button) + QPoint(1, 1));
    ASSERT_TRUE(test::waitFor([&] { return button->hovering(); }, 2000));
    {
        bool hoveringUnderWindow = true;
        ModalDriver driver(is<reports::FrmSelPrint>, [&](QWidget& w) {
            hoveringUnderWindow = button->hovering();
            auto& selection = dynamic_cast<reports::FrmSelPrint&>(w);
            pointer.click(centreOf(*selection.cmdClose()));
            EXPECT_TRUE(test::waitFor([&] { return !w.isVisible(); }, 2000));
        });
        QTest::keyClick(&window(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(driver.ran);
        EXPECT_FALSE(hoveringUnderWindow);
    }
    ASSERT_NO_FATAL_FAILURE(activateMain());
    ASSERT_NO_FATAL_FAILURE(hoverChart(b, atB));
    EXPECT_FALSE(button->hovering());
    pointer.moveTo(centreOf(*button));
    pointer.moveTo(centreOf(*button) + QPoint(1, 1));
    EXPECT_TRUE(test::waitFor([&] { return button->hovering(); }, 2000));
    ASSERT_NO_FATAL_FAILURE(hoverChart(a, atA));
    EXPECT_FALSE(button->hovering());

    // Seen outside once, the chart lets go.
    pointer.moveTo(window().controls().labXPos->mapToGlobal(QPoint(2, 2)));
    EXPECT_TRUE(test::waitFor([&] { return QWidget::mouseGrabber() == nullptr; }, 2000));
}

TEST_F(WindowInput, EscapeInTheWizardIsItsCancelButtonAndTheCloseBoxKeepsItsPath)
{
    ASSERT_NO_FATAL_FAILURE(startProgram(2));
    ASSERT_EQ(program->specimen().CurrentStuffId, 0);
    QAction* wizard = window().menuEntry(QStringLiteral("menuFileGrude"));
    ASSERT_NE(wizard, nullptr);

    {
        ModalDriver driver(is<setup::frmGuide>, [](QWidget& w) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr && focus->window() == &w ? focus : &w, Qt::Key_Escape);
            EXPECT_FALSE(w.isVisible());
        });
        program->batch().QovguideExit = 0;
        wizard->trigger();
        EXPECT_TRUE(driver.ran);
        EXPECT_EQ(program->batch().QovguideExit, setup::GuideCancelled);
        EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();
    }
    {
        // The close box: not cancelled; the standard of no specimen is read
        // and reported missing.
        ModalDriver driver(is<setup::frmGuide>, [](QWidget& w) { w.close(); });
        wizard->trigger();
        EXPECT_TRUE(driver.ran);
        EXPECT_EQ(program->batch().QovguideExit, 0);
        ASSERT_EQ(prompts.messages().size(), 1u);
        EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("menuFileGrude_Click(3021) Either BOF or EOF")))
            << prompts.messages()[0].text.toStdString();
    }
}

// Under a real display with STREVANT_SHOT_DIR set: the wizard and the
// history window over the main window, in Chinese and English.
TEST_F(WindowInput, Screenshots)
{
    if (shotDir.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        GTEST_SKIP() << "set STREVANT_SHOT_DIR under a display";
    }
    for (const int lang : {0, 2}) {
        ASSERT_NO_FATAL_FAILURE(startProgram(lang));
        if (lang == 0) {
            storeATest();
        }
        ASSERT_NO_FATAL_FAILURE(hoverChart(onChart(0.5, 0.5)));
        {
            ModalDriver driver(is<setup::frmGuide>, [&](QWidget& w) {
                shoot(QStringLiteral("wizard-%1.png").arg(lang));
                QTest::keyClick(&w, Qt::Key_Escape);
            });
            window().menuEntry(QStringLiteral("menuFileGrude"))->trigger();
            EXPECT_TRUE(driver.ran);
        }
        ASSERT_NO_FATAL_FAILURE(activateMain());
        ASSERT_NO_FATAL_FAILURE(hoverChart(onChart(0.4, 0.6)));
        {
            ModalDriver driver(is<records::frmHistory>, [&](QWidget& w) {
                auto& history = dynamic_cast<records::frmHistory&>(w);
                if (history.lsvSpbt->topLevelItemCount() > 0) {
                    pointer.click(checkBoxOf(*history.lsvSpbt, 0));
                }
                shoot(QStringLiteral("history-%1.png").arg(lang));
                pointer.click(centreOf(*history.cmdClose));
            });
            QTest::keyClick(&window(), Qt::Key_O, Qt::ControlModifier);
            EXPECT_TRUE(driver.ran);
        }
    }
}

} // namespace
