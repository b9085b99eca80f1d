#pragma once

#include <QtGlobal>

#include <functional>

class QWidget;

namespace strevant::platform {
class Prompts;
}

namespace strevant::mainwindow {

class ChartHost;
class LiveChart;

// The controls the main window's layout places.
enum class LayoutControl { stbPicshow, picGridText, PicPaint, MainFrame, listvResult, cssPois };

// A place in twips, relative to the control's container.
struct TwipsRect {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

// What the layout reads of and does to the main window.
class LayoutHost {
public:
    virtual ~LayoutHost() = default;

    // Outer size of the window in twips (border, caption and menu bar in).
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    virtual bool minimised() const = 0;
    // Motor state: 0 stop, 1 up, 3 down.
    virtual qint16 MotionState() const = 0;
    // Heights of the tool strip cbarMain and the status bar picState.
    virtual double cbarMainHeight() const = 0;
    virtual double picStateHeight() const = 0;

    // Where a control is now, as the control reports it back.
    virtual TwipsRect place(LayoutControl control) const = 0;
    // Moves a control with one call.
    virtual void Move(LayoutControl control, const TwipsRect& rect) = 0;
};

// The main window's resize handler: stops a moving motor when the window is
// minimised, places the chart area, the right-hand column and the cursor
// read-out on the window's outer size, then redraws axis texts and grid
// (the curves follow at the next curve drawing). While the window is
// minimised nothing is placed; restoring lays it out again.
class MainLayout {
public:
    MainLayout(LayoutHost& host, ChartHost& chartHost, LiveChart& chart, platform::Prompts& prompts);

    // The main window calls it on every change of size and of window state.
    void Form_Resize();

private:
    LayoutHost& host_;
    ChartHost& chartHost_;
    LiveChart& chart_;
    platform::Prompts& prompts_;
};

// LayoutHost over the widgets of a main window. Places are pixels of the
// widgets' parents times 15; the outer size is the top-level window's frame.
class WidgetLayoutHost : public LayoutHost {
public:
    struct Controls {
        QWidget* window = nullptr;
        QWidget* cbarMain = nullptr;
        QWidget* picState = nullptr;
        QWidget* MainFrame = nullptr;
        QWidget* stbPicshow = nullptr;
        QWidget* picGridText = nullptr;
        QWidget* PicPaint = nullptr;
        QWidget* listvResult = nullptr;
        QWidget* cssPois = nullptr;
    };

    WidgetLayoutHost(const Controls& controls, std::function<qint16()> motionState);

    double Width() const override;
    double Height() const override;
    bool minimised() const override;
    qint16 MotionState() const override;
    double cbarMainHeight() const override;
    double picStateHeight() const override;
    TwipsRect place(LayoutControl control) const override;
    void Move(LayoutControl control, const TwipsRect& rect) override;

private:
    QWidget* widget(LayoutControl control) const;

    Controls c_;
    std::function<qint16()> motionState_;
};

} // namespace strevant::mainwindow
