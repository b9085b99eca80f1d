/*
 * Builds the main window from code: a menu bar from a table, the tool strip and cursor readout on
 * cbarMain, the chart tab strip with its result list and the two chart surfaces, the control panel
 * and the status strip, all placed in twips. Then it creates the unit texts, the live chart on the
 * two surfaces, the yield panel and the layout host over the placed controls, and connects the
 * timer, the activation watcher, the controls and the menus. The order matters: the live chart
 * needs both surfaces, the yield panel and the layout need the live chart, and the print menus
 * need the built menus. Commands and hooks arrive later through attach and setHooks, and the
 * handlers check for them before each use.
 */
#include "mainwindow/frmmain.h"
#include "menuskin/orvanemenu.h"
#include "mainwindow/frmmainparts.h"

#include "core/appstate.h"
#include "core/language.h"
#include "core/modulesub.h"
#include "device/devicestate.h"
#include "mainwindow/chart/chartsurface.h"
#include "mainwindow/chart/averagemarkers.h"
#include "mainwindow/chart/chartcursor.h"
#include "mainwindow/chart/charttabstrip.h"
#include "mainwindow/chart/livechart.h"
#include "mainwindow/mainlayout.h"
#include "mainwindow/mainmenus.h"
#include "mainwindow/mainpictures.h"
#include "mainwindow/toolstrip.h"
#include "mainwindow/yieldpanel.h"
#include "panels/csspanel.h"
#include "platform/activation.h"
#include "platform/controlhost.h"
#include "platform/controls.h"
#include "platform/deferrederror.h"
#include "platform/screenunits.h"
#include "platform/vberrors.h"
#include "records/printmenus.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <map>
#include <optional>

namespace strevant::mainwindow {

using platform::OleColor;
using platform::twipsToPixels;
using platform::twipsRect;

namespace {

platform::ControlFont controlFont(const char* name, double size, bool bold)
{
    platform::ControlFont f;
    f.name = QString::fromLatin1(name);
    f.size = size;
    f.setBold(bold);
    return f;
}

// Auto-fill is needed for the Window colour to be painted behind plain frames and labels at all.
void setBack(QWidget* w, OleColor colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, platform::toQColor(colour));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Returns the same pointer, so a widget can be created and named in one expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    auto* l = named(new QLabel(text, parent), name);
    l->setGeometry(place);
    return l;
}

QGroupBox* makeFrame(QWidget* parent, const char* name, const char* caption, const QRect& place)
{
    auto* g = named(new QGroupBox(QString::fromUtf8(caption), parent), name);
    g->setGeometry(place);
    return g;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QRect& place)
{
    auto* b = named(new QPushButton(caption, parent), name);
    b->setGeometry(place);
    // Tab focus only, so a click on a button does not take the focus from the control that has it.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace

FrmMain::FrmMain(const FrmMainBindings& bindings, QWidget* parent)
    : QMainWindow(parent), b_(bindings), menu_(std::make_unique<Menus>()),
      commands_(b_.sub, b_.folder, b_.settings, b_.prompts, b_.store, b_.run, members_, cmds_)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(QIcon(mainPicture(MainPicture::WindowIcon)));
    // No maximise button; the window is shown maximised by start-up.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(controlFont("MS Sans Serif", 8.25, false).toQFont());
    // 15810 by 10800 twips makes 1054 by 720 pixels at 15 twips per pixel.
    resize(twipsToPixels(15810), twipsToPixels(10800));

    auto* centre = named(new QWidget(this), "frmMainClient");
    // Its resizes reach eventFilter through the application filter below; an
    // own filter on it would show each of its events twice.
    setCentralWidget(centre);

    buildMenus();
    // The print menus look up entries by name through menuEntry, so this must come after
    // buildMenus.
    printEntries_ = std::make_unique<records::ActionPrintMenus>([this](const QString& name) { return menuEntry(name); });
    printMenus_ = std::make_unique<records::PrintMenus>(*printEntries_, b_.prompts);
    auto* cbarMain = named(new QFrame(centre), "cbarMain");
    setBack(cbarMain, platform::rgb(0xC0, 0xC0, 0xC0));
    cbarMain->setFrameShape(QFrame::StyledPanel);
    cbarMain->setFrameShadow(QFrame::Raised);
    // The bar takes the window's width as it is at this point and a height of 1335 twips, 89
    // pixels.
    cbarMain->setGeometry(0, 0, width(), twipsToPixels(1335));
    buildToolStrip(cbarMain);
    buildChartArea(centre);
    buildControlPanel(centre);
    buildStatusStrip(centre);

    units_ = std::make_unique<core::Units>(b_.units, b_.settings, b_.sub, *this, b_.prompts);
    // The live chart keeps references to the window's chart state, stored tests and the two
    // surfaces built just above, so both surfaces must exist before this line.
    chart_ = std::make_unique<LiveChart>(ChartBindings{chartState_, stored_, b_.store, b_.run, b_.loadCell, b_.units,
                                                       b_.specimen, *units_, *this, b_.prompts},
                                         *c_.picGridText, *c_.PicPaint);
    // Built after the live chart, which it takes by reference.
    c_.Frame3 = new YieldPanel(*chart_, *this, b_.units, b_.specimen, b_.prompts, cbarMain);
    buildChartTools();

    WidgetLayoutHost::Controls places;
    places.window = this;
    places.cbarMain = cbarMain;
    // The status strip keeps no pointer to picState, so it is found here by its object name;
    // findChild gives null if no child has that name.
    places.picState = centre->findChild<QWidget*>(QStringLiteral("picState"));
    places.MainFrame = c_.MainFrame;
    places.stbPicshow = c_.stbPicshow;
    places.picGridText = c_.picGridText;
    places.PicPaint = c_.PicPaint;
    places.listvResult = c_.listvResult;
    places.cssPois = c_.cssPois;
    layoutHost_ = std::make_unique<WidgetLayoutHost>(places, [this] {
        // While no run commands are attached the layout sees motion state 0.
        return cmds_.run ? cmds_.run->MotionState() : qint16(0);
    });
    layout_ = std::make_unique<MainLayout>(*layoutHost_, *this, *chart_, b_.prompts);

    c_.tmrTime = named(new QTimer(this), "tmrTime");
    // The timer gets a 100 ms interval but is not started here; the hook is looked up at each
    // tick, so it may be set later or left empty.
    c_.tmrTime->setInterval(100);
    connect(c_.tmrTime, &QTimer::timeout, this, [this] {
        if (hooks_.tmrTime_Timer) {
            hooks_.tmrTime_Timer();
        }
    });

    activation_ = std::make_unique<platform::ActivationWatcher>(this, [this] {
        // The flag is set before the hook runs, so the hook already sees it.
        hadFocus_ = true;
        if (hooks_.Form_Activate) {
            hooks_.Form_Activate();
        }
    });

    wireControls();
    connectMenus();
    // An application-wide filter, which is why the central widget gets no filter of its own; the
    // destructor removes it.
    qApp->installEventFilter(this);

    // The menu skin control OrvaneMenu1 takes over the menu bar and its
    // pop-up menus from its saved properties.
    OrvaneMenu1 = velloran::OrvaneMenu::attach(this, velloran::mainWindowMenuProperties());
}

FrmMain::~FrmMain()
{
    // Removing the filter first keeps events from reaching the window while its parts are being
    // destroyed.
    qApp->removeEventFilter(this);
    // The controls go first, while the chart and the units they call are
    // still there.
    delete takeCentralWidget();
}

void FrmMain::attach(const FrmMainCommands& commands)
{
    // The handlers below test each command pointer before use, so before this call their buttons
    // do nothing.
    cmds_ = commands;
}

void FrmMain::setHooks(WindowHooks hooks)
{
    hooks_ = std::move(hooks);
}

// ---------------------------------------------------------------------------
// Building

void FrmMain::buildMenus()
{
    // Table order matters: a parent menu must come before its entries, since menus.at throws
    // std::out_of_range for a name not yet added.
    for (const MenuEntry& e : mainMenuTable()) {
        QAction* action = nullptr;
        if (e.flags & TopLevel) {
            QMenu* m = menuBar()->addMenu(e.caption);
            m->setObjectName(e.name);
            menu_->menus[e.name] = m;
            action = m->menuAction();
        } else {
            QMenu* parentMenu = menu_->menus.at(e.parent);
            if (e.flags & SubMenu) {
                QMenu* m = parentMenu->addMenu(e.caption);
                m->setObjectName(e.name);
                menu_->menus[e.name] = m;
                action = m->menuAction();
            } else if (e.flags & Separator) {
                action = parentMenu->addSeparator();
            } else {
                action = parentMenu->addAction(e.caption);
                action->setShortcut(e.shortcut);
                // The shortcut works anywhere in this window, not only while its menu is open.
                action->setShortcutContext(Qt::WindowShortcut);
            }
        }
        // Every entry, separators and menu titles included, gets its name and its flag states; a
        // later entry with the same name replaces the earlier one in the action map.
        action->setObjectName(e.name);
        action->setCheckable((e.flags & Checkable) != 0);
        action->setChecked((e.flags & Checked) != 0);
        action->setVisible((e.flags & Hidden) == 0);
        action->setEnabled((e.flags & Disabled) == 0);
        menu_->actions[e.name] = action;
    }
}

void FrmMain::buildToolStrip(QWidget* cbarMain)
{
    for (int k = 0; k < ToolStripButton::ButtonCount; ++k) {
        auto* button = new ToolStripButton(k, cbarMain);
        // Item 1 (stop) lies in the place of item 0 (start).
        const double left = k == 0 ? 120 : 120 + 1080.0 * (k - 1);
        button->move(twipsToPixels(left), twipsToPixels(60));
        if (k == 2) {
            button->setBackColor(0x8000000Fu); // the default background
        }
        c_.picFun[std::size_t(k)] = button;
    }
    // Only the start button shows at first in the shared place.
    c_.picFun[1]->hide();
    // The thin separator lines inside picFun(0), picFun(1) and picFun(7).
    const std::pair<int, const char*> separators[] = {{0, "Picture2(0)"}, {1, "Picture2(1)"}, {7, "Picture10"}};
    for (const auto& [k, name] : separators) {
        auto* line = named(new QFrame(c_.picFun[std::size_t(k)]), name);
        // A one-pixel line at the button's right edge, inset 4 pixels at top and bottom.
        line->setGeometry(c_.picFun[std::size_t(k)]->width() - 1, 4, 1, c_.picFun[std::size_t(k)]->height() - 8);
        setBack(line, platform::rgb(0x80, 0x80, 0x80));
    }

    c_.cssPois = named(new kivaro::CSSPanel(cbarMain), "cssPois");
    c_.cssPois->putBackColor(13280906);
    c_.cssPois->putCaption(QString());
    c_.cssPois->setGeometry(twipsRect(12000, 0, 2415, 1335));
    const QFont cursorFont = controlFont("Times New Roman", 15.75, true).toQFont();
    // Every cursor label is 420 twips high and uses the same bold font; the two value labels are
    // kept for updates.
    auto cursorLabel = [&](const char* name, const char* text, double top, OleColor colour, double left,
                           double width) {
        QLabel* l = makeLabel(c_.cssPois, name, QString::fromLatin1(text), twipsRect(left, top, width, 420));
        l->setFont(cursorFont);
        setFore(l, colour);
        return l;
    };
    cursorLabel("Label3", "X:", 180, 0xFF0000, 120, 480);
    cursorLabel("Label4", "Y:", 660, 0xFF0000, 120, 480);
    c_.labXPos = cursorLabel("labXPos", "0", 180, 0xF4EAD0, 600, 2300);
    c_.labYPos = cursorLabel("labYPos", "0", 660, 0xF4EAD0, 600, 2300);
}

void FrmMain::buildChartArea(QWidget* centre)
{
    c_.stbPicshow = named(new ChartTabStrip(centre), "stbPicshow");
    // At 30, 1335 twips with a size of 11835 by 7935, just under the tool bar.
    c_.stbPicshow->move(30, 1335, 11835, 7935);

    c_.listvResult = new results::ResultListWidget(b_.prompts, c_.stbPicshow);
    c_.listvResult->setResultIcon(QIcon(imgListRe(QStringLiteral("result"))));
    c_.listvResult->setHeaderHidden(false);
    // The result list is a child of the tab strip, and its top at 450 twips equals CaptionHeight,
    // so it fills the page under the captions and shows only on tab 5.
    c_.listvResult->setGeometry(twipsRect(30, 450, 11745, 7435));
    c_.stbPicshow->setPageControl(5, c_.listvResult);

    // Both surfaces are children of the central widget, not of the tab strip, and are created
    // after it, so they stack above its page.
    c_.picGridText = named(new ChartSurface(ChartSurface::Border::None, centre), "picGridText");
    c_.picGridText->move(60, 1785, 11775, 7575);
    c_.PicPaint = named(new ChartSurface(ChartSurface::Border::FixedSingle, centre), "PicPaint");
    // PicPaint starts 600 twips right of picGridText at the same top, leaving the axis-text box
    // visible to its left for the y numbers.
    c_.PicPaint->move(660, 1785, 11295, 7455);
    // The background only shows after the surface's next Cls.
    c_.PicPaint->setBackColor(0x808000);
    c_.PicPaint->setFocusPolicy(Qt::ClickFocus);
}

void FrmMain::buildControlPanel(QWidget* centre)
{
    auto* mainFrame = makeFrame(centre, "MainFrame", "信息控制中心", twipsRect(12000, 1335, 3075, 8775));
    c_.MainFrame = mainFrame;

    const QFont readoutFont = controlFont("Arial", 15.75, true).toQFont();
    // Each readout is a right-aligned, sunken black panel of 2295 by 400 twips inside its frame.
    auto readout = [&](QWidget* parent, const char* name, double top, OleColor colour) {
        QLabel* l = makeLabel(parent, name, QStringLiteral("0"), twipsRect(300, top, 2295, 400));
        l->setFont(readoutFont);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        setBack(l, 0x000000);
        setFore(l, colour);
        return l;
    };
    // Each frame holds two readouts, the upper at 300 twips and the lower at 720, stored into the
    // given pair of labels.
    auto valueFrame = [&](const char* name, const char* caption, double top, std::array<QLabel*, 2>& labels,
                          const char* upper, const char* lower) {
        QGroupBox* g = makeFrame(mainFrame, name, caption, twipsRect(90, top, 2895, 1170));
        labels[0] = readout(g, upper, 300, 0x00FFFF);
        labels[1] = readout(g, lower, 720, 0x00FF00);
        return g;
    };
    auto* force = valueFrame("frmTital1", "荷重(Kgf)", 270, c_.labData, "labData(0)", "labData(1)");
    auto* disp = valueFrame("frmMovLen", "位移(mm)", 1500, c_.labLen, "labLen(0)", "labLen(1)");
    valueFrame("frmTital2", "时间(Sec)", 2730, c_.labTime, "labTime(0)", "labTime(1)");
    // The zero buttons sit on their frames' title lines.
    c_.loadcellZero = makeButton(force, "loadcellZero", QStringLiteral("Zero"), twipsRect(2115, 0, 720, 300));
    c_.qovencoderZero = makeButton(disp, "qovencoderZero", QStringLiteral("Zero"), twipsRect(2115, 0, 720, 300));
    for (QPushButton* zero : {c_.loadcellZero, c_.qovencoderZero}) {
        zero->raise();
    }

    auto* frame2 = makeFrame(mainFrame, "Frame2", "计算平均值", twipsRect(90, 3960, 2895, 870));
    c_.cmdAverage = makeButton(frame2, "cmdAverage", QStringLiteral("计算"), twipsRect(150, 330, 900, 420));
    c_.cmdAverage->setEnabled(false);
    c_.txtVal = named(new QLineEdit(QStringLiteral("0"), frame2), "txtVal");
    c_.txtVal->setGeometry(twipsRect(1140, 330, 1590, 420));
    c_.txtVal->setReadOnly(true);
    c_.txtVal->setAlignment(Qt::AlignCenter);
    c_.txtVal->setFont(controlFont("MS Sans Serif", 9.75, false).toQFont());
    {
        QPalette pal = c_.txtVal->palette();
        // The Base role is what colours the inside of a line edit.
        pal.setColor(QPalette::Base, platform::toQColor(0xD8E9EC));
        c_.txtVal->setPalette(pal);
    }

    auto* frame1 = makeFrame(mainFrame, "Frame1", "机台控制中心", twipsRect(90, 4920, 2895, 3690));
    makeLabel(frame1, "Label1", QStringLiteral("当前速度："), twipsRect(120, 390, 1080, 300))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The initial speed text is set before wireControls connects textChanged, so it raises no
    // change.
    c_.txtSpeed = named(new QLineEdit(QStringLiteral("40"), frame1), "txtSpeed");
    c_.txtSpeed->setGeometry(twipsRect(1245, 330, 750, 390));
    c_.txtSpeed->setAlignment(Qt::AlignRight);
    makeLabel(frame1, "Label2", QStringLiteral("mm/min"), twipsRect(2040, 390, 780, 300));
    c_.cmdRise = makeButton(frame1, "cmdRise", QStringLiteral("上升"), twipsRect(120, 870, 840, 480));
    c_.cmdFall = makeButton(frame1, "cmdFall", QStringLiteral("下降"), twipsRect(1027, 870, 840, 480));
    c_.cmdStop = makeButton(frame1, "cmdStop", QStringLiteral("停止"), twipsRect(1935, 870, 840, 480));
    c_.labstate = makeLabel(frame1, "labstate", QStringLiteral("机台停止！"), twipsRect(120, 1500, 2655, 360));
    c_.labstate->setAlignment(Qt::AlignCenter);
    setFore(c_.labstate, core::MainWindowStandIn::ButtonTextColour);

    c_.Label7 = makeLabel(frame1, "Label7", QStringLiteral("0"), twipsRect(120, 2040, 660, 360));
    c_.Label7->setFrameShape(QFrame::Panel);
    c_.Label7->setFrameShadow(QFrame::Sunken);
    c_.Label7->setAlignment(Qt::AlignCenter);
    c_.Label7->setFont(controlFont("MS Sans Serif", 9.75, true).toQFont());
    auto* image2 = makeLabel(frame1, "Image2", {}, twipsRect(2175, 1965, 600, 600));
    image2->setPixmap(mainPicture(MainPicture::Image2));
    image2->setAlignment(Qt::AlignCenter);
    c_.Label5 = makeLabel(frame1, "Label5", QStringLiteral("0"), twipsRect(900, 2040, 1200, 255));
    c_.Label6 = makeLabel(frame1, "Label6", QStringLiteral("0"), twipsRect(900, 2310, 1200, 255));
    c_.Label8 = makeLabel(frame1, "Label8", QStringLiteral("0"), twipsRect(900, 2580, 1200, 255));
    c_.debugLabel = makeLabel(frame1, "debugLabel", QStringLiteral("0.00"), twipsRect(120, 2850, 2000, 255));
}

void FrmMain::buildStatusStrip(QWidget* centre)
{
    auto* picState = named(new QFrame(centre), "picState");
    setBack(picState, 0xAA8342);
    // Unlike the other parts, the status strip is laid out by a row layout; only its height is
    // fixed here, 675 twips or 45 pixels.
    picState->setFixedHeight(twipsToPixels(675));
    auto* row = new QHBoxLayout(picState);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(8);

    const QFont statusFont = controlFont("Times New Roman", 15.75, true).toQFont();
    auto picture = [&](const char* name, MainPicture which) {
        auto* l = named(new QLabel(picState), name);
        l->setPixmap(mainPicture(which));
        row->addWidget(l);
        return l;
    };
    // A stretch above zero gives an Ignored horizontal size policy, so long texts do not widen the
    // strip; the three stretched labels share the free space 3 to 3 to 4.
    auto text = [&](const char* name, const char* initial, OleColor colour, int stretch) {
        auto* l = named(new QLabel(QString::fromLatin1(initial), picState), name);
        l->setFont(statusFont);
        setFore(l, colour);
        if (stretch > 0) {
            l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
        row->addWidget(l, stretch);
        return l;
    };
    picture("Image1", MainPicture::Image1);
    c_.lblYear = text("lblYear", "2002-01-30", 0xF4EAD0, 0);
    c_.lblTime = text("lblTime", "15:23:36", 0x00FF00, 0);
    auto* line1 = named(new QFrame(picState), "Line1");
    line1->setFrameShape(QFrame::VLine);
    line1->setFrameShadow(QFrame::Sunken);
    row->addWidget(line1);
    picture("imgAbnormal", MainPicture::imgAbnormal)->setToolTip(QStringLiteral("本次测试试验名称"));
    c_.labInfo = text("labInfo", "Test Name", 0x00FF00, 3);
    picture("imgOpen", MainPicture::imgOpen);
    c_.labGB = text("labGB", "Test GB", 0xFFFFFF, 3);
    c_.labGB->setToolTip(QStringLiteral("测试标准"));
    picture("imgClose", MainPicture::imgClose);
    c_.labMaterNo = text("labMaterNo", "Material No.", 0xFFFFFF, 4);
    c_.labMaterNo->setToolTip(QStringLiteral("材料编号"));
    // The communication picture is kept so it can be changed later.
    c_.imgComm = named(new QLabel(picState), "imgComm");
    c_.imgComm->setPixmap(imgListRe(QStringLiteral("result")));
    row->addWidget(c_.imgComm);
}

void FrmMain::wireControls()
{
    for (ToolStripButton* button : c_.picFun) {
        connect(button, &ToolStripButton::Click, this, [this](int index) {
            // Each tool button click runs in its own ErrorScope named picFun_Click.
            platform::ErrorScope err(b_.prompts, QStringLiteral("picFun_Click"));
            err.attempt([&] { picFun_Click(qint16(index)); });
        });
        connect(button, &ToolStripButton::MouseMove, this, &FrmMain::picFun_MouseMove);
    }
    connect(c_.stbPicshow, &ChartTabStrip::Click, this, [this](qint16 previous) {
        // The chart handles the view change first, then the average markers follow the plot area.
        chart_->stbPicshow_Click(previous);
        markers_->PicPaint_Resize();
    });
    // Speed edits reach the run commands only once they are attached.
    connect(c_.txtSpeed, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (cmds_.run) {
            cmds_.run->txtSpeed_Change(text);
        }
    });
    connect(c_.cmdRise, &QPushButton::clicked, this, [this] {
        forward("cmdRise_Click", [&] {
            if (cmds_.run) {
                cmds_.run->cmdRise_Click();
            }
        });
    });
    connect(c_.cmdFall, &QPushButton::clicked, this, [this] {
        forward("cmdFall_Click", [&] {
            if (cmds_.run) {
                cmds_.run->cmdFall_Click();
            }
        });
    });
    // Stop and the encoder zero go to the window's own handlers, not straight to the commands.
    connect(c_.cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    connect(c_.loadcellZero, &QPushButton::clicked, this, [this] {
        forward("loadcellZero_Click", [&] {
            if (cmds_.zero) {
                cmds_.zero->loadcellZero_Click();
            }
        });
    });
    connect(c_.qovencoderZero, &QPushButton::clicked, this, [this] { qovencoderZero_Click(); });
}

} // namespace strevant::mainwindow
