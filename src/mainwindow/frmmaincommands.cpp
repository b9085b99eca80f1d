/*
 * Connects each menu entry to its command, runs the window's caption pass and tool-strip picture
 * loading, maps tool buttons and preview keys to commands, and handles resize, minimise and close.
 * Menu handlers and picFun_Click either call the groups in cmds_ and commands_, skipping a group
 * that is not set, or call the hooks in hooks_. The caption pass collects failures through
 * StepErrors, so every step runs before the last failure is thrown. Resizes lay out the bars at
 * once but defer the full layout through scheduleLayout, and keys pass through the event filter's
 * preview before the focused control sees them.
 */
#include "mainwindow/frmmain.h"
#include "mainwindow/frmmainparts.h"

#include "core/alarm.h"
#include "core/appstate.h"
#include "core/language.h"
#include "core/modulesub.h"
#include "device/devicesettings.h"
#include "device/devicestate.h"
#include "mainwindow/chart/averagemarkers.h"
#include "mainwindow/chart/chartsurface.h"
#include "mainwindow/chart/charttabstrip.h"
#include "mainwindow/chart/livechart.h"
#include "mainwindow/mainlayout.h"
#include "mainwindow/mainmenus.h"
#include "mainwindow/mainpictures.h"
#include "mainwindow/toolstrip.h"
#include "mainwindow/yieldpanel.h"
#include "platform/controlhost.h"
#include "platform/deferrederror.h"
#include "platform/screenunits.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "records/printmenus.h"
#include "setup/setupcommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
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

using platform::twipsToPixels;

namespace {

// Section of the language texts that holds the control-panel and unit-frame captions.
const QString Main = QStringLiteral("Main");

// Thrown failures of a pass that runs every step: the last one is kept.
class StepErrors {
public:
    // Runs one step of the pass; a VbException is caught and kept so the remaining steps still
    // run.
    template <class F>
    void step(F&& body)
    {
        try {
            body();
        } catch (const platform::VbException& e) {
            // Each caught failure overwrites the previous one, so only the last failure of the
            // pass reaches the caller.
            error_ = e;
        }
    }
    // Throws the kept failure, if any, once the pass has finished; with no failure it returns
    // normally.
    void rethrow() const
    {
        if (error_) {
            throw *error_;
        }
    }

private:
    std::optional<platform::VbException> error_;
};

} // namespace

// Builds a table from menu object name to handler, then connects every action in menu_->actions
// through that table. An action whose name has no entry stays connected but runs no command.
void FrmMain::connectMenus()
{
    using Handler = std::function<void()>;
    std::map<QString, Handler> handlers;
    // A command of the LaterCommands group, run through forward under its procedure name; when
    // cmds_.later is not set, the click does nothing.
    auto later = [this](const char* name, void (LaterCommands::*slot)()) {
        return Handler([this, name, slot] {
            forward(name, [&] {
                if (cmds_.later) {
                    (cmds_.later->*slot)();
                }
            });
        });
    };
    // A command that opens a modal window passes the run gate first.
    auto laterModal = [this, later](const char* name, void (LaterCommands::*slot)()) {
        // Captures the inner handler by value, so the run gate is checked first and the command
        // runs only when commands_.refusedWhileRunning() returns false.
        return Handler([this, handler = later(name, slot)] {
            if (!commands_.refusedWhileRunning()) {
                handler();
            }
        });
    };
    // Menu entries that duplicate a tool button go through picFun_Click, so they also restore that
    // button's normal picture.
    auto viaPicFun = [this](const char* name, qint16 index) {
        return Handler([this, name, index] { forward(name, [&] { picFun_Click(index); }); });
    };
    handlers[QStringLiteral("menuFileNew")] = later("menuFileNew_Click", &LaterCommands::menuFileNew_Click);
    handlers[QStringLiteral("menuFileGrude")] = [this] { commands_.menuFileGrude_Click(); };
    handlers[QStringLiteral("menuFileOpen")] = later("menuFileOpen_Click", &LaterCommands::menuFileOpen_Click);
    handlers[QStringLiteral("menuFileSave")] = later("menuFileSave_Click", &LaterCommands::menuFileSave_Click);
    handlers[QStringLiteral("menuSysUser")] = laterModal("menuSysUser_Click", &LaterCommands::menuSysUser_Click);
    handlers[QStringLiteral("menuSysUserLog")] = laterModal("menuSysUserLog_Click", &LaterCommands::menuSysUserLog_Click);
    handlers[QStringLiteral("menuFileOutMax")] = [this] { commands_.menuFileOutMax_Click(); };
    handlers[QStringLiteral("menuFileOutCustom")] = [this] { commands_.menuFileOutCustom_Click(); };
    handlers[QStringLiteral("menuFileOut")] = [this] { commands_.menuFileOut_Click(); };
    handlers[QStringLiteral("menuFilePrintSet")] =
        laterModal("menuFilePrintSet_Click", &LaterCommands::menuFilePrintSet_Click);
    // Three print-selection entries, menuFilePrintSel(0) to (2); each passes the run gate before
    // its index reaches menuFilePrintSel_Click.
    for (qint16 i = 0; i < 3; ++i) {
        handlers[arrayName(QStringLiteral("menuFilePrintSel"), i)] = [this, i] {
            if (commands_.refusedWhileRunning()) {
                return;
            }
            forward("menuFilePrintSel_Click", [&] {
                if (cmds_.later) {
                    cmds_.later->menuFilePrintSel_Click(i);
                }
            });
        };
    }
    handlers[QStringLiteral("menuFileCustomer")] = [this] { commands_.menuFileCustomer_Click(); };
    handlers[QStringLiteral("menuFileEasyPrint")] =
        laterModal("menuFileEasyPrint_Click", &LaterCommands::menuFileEasyPrint_Click);
    // Closing is left to the program's hook; with no hook set, the entry does nothing.
    handlers[QStringLiteral("menuFileClose")] = [this] {
        if (hooks_.menuFileClose_Click) {
            hooks_.menuFileClose_Click();
        }
    };
    handlers[QStringLiteral("menuTestun")] = viaPicFun("menuTestun_Click", 0);
    handlers[QStringLiteral("menuTestStop")] = viaPicFun("menuTestStop_Click", 1);
    handlers[QStringLiteral("menuTestZero")] = [this] {
        forward("menuTestZero_Click", [&] {
            if (cmds_.zero) {
                cmds_.zero->menuTestZero_Click();
            }
        });
    };
    // Three instances of each of the port, encoder/LVDT and language arrays; the language choice
    // goes to a hook rather than to a command group.
    for (qint16 i = 0; i < 3; ++i) {
        handlers[arrayName(QStringLiteral("menuSysPort"), i)] = [this, i] {
            forward("menuSysPort_Click", [&] {
                if (cmds_.zero) {
                    cmds_.zero->menuSysPort_Click(i);
                }
            });
        };
        handlers[arrayName(QStringLiteral("sysEncoderLvdt"), i)] = [this, i] {
            forward("sysEncoderLvdt_Click", [&] {
                if (cmds_.zero) {
                    cmds_.zero->sysEncoderLvdt_Click(i);
                }
            });
        };
        handlers[arrayName(QStringLiteral("menuLangu"), i)] = [this, i] {
            if (hooks_.menuLangu_Click) {
                hooks_.menuLangu_Click(i);
            }
        };
    }
    handlers[QStringLiteral("menuSysStant")] = [this] { commands_.menuSysStant_Click(); };
    handlers[QStringLiteral("menuSysPar")] = [this] { commands_.menuSysPar_Click(); };
    handlers[QStringLiteral("menuSysOld")] = [this] { commands_.menuSysOld_Click(); };
    handlers[QStringLiteral("writeHard")] = [this] { commands_.writeHard_Click(); };
    handlers[QStringLiteral("ReadHard")] = [this] { commands_.ReadHard_Click(); };
    handlers[QStringLiteral("Hareware")] = [this] { commands_.Hareware_Click(); };
    handlers[QStringLiteral("menuSysAlarm")] = [this] { commands_.menuSysAlarm_Click(); };
    // One view entry per chart tab; menuViewI(k) switches the tab strip to tab k.
    for (qint16 i = 0; i < ChartTabStrip::TabCount; ++i) {
        handlers[arrayName(QStringLiteral("menuViewI"), i)] = [this, i] {
            forward("menuViewI_Click", [&] { menuViewI_Click(i); });
        };
    }
    handlers[QStringLiteral("menuToolcal")] = [this] { commands_.menuToolcal_Click(); };
    handlers[QStringLiteral("menuToolMoto")] = [this] { commands_.menuToolMoto_Click(); };
    handlers[QStringLiteral("menuToolCom")] = laterModal("menuToolCom_Click", &LaterCommands::menuToolCom_Click);
    handlers[QStringLiteral("menuToolFrum")] = [this] { commands_.menuToolFrum_Click(); };
    handlers[QStringLiteral("menuToolData")] = [this] { commands_.menuToolData_Click(); };
    // Length and number-format units come in four entries each, force units in five. Only length
    // and force changes refresh the shown values through showInUnits, because only those values
    // are kept in N and mm.
    for (qint16 i = 0; i < 4; ++i) {
        handlers[arrayName(QStringLiteral("menuToolL"), i)] = [this, i] {
            units_->menuToolL_Click(i);
            showInUnits();
        };
        handlers[arrayName(QStringLiteral("menuToolNUM"), i)] = [this, i] { units_->menuToolNUM_Click(i); };
    }
    for (qint16 i = 0; i < 5; ++i) {
        handlers[arrayName(QStringLiteral("menuToolW"), i)] = [this, i] {
            units_->menuToolW_Click(i);
            showInUnits();
        };
    }
    handlers[QStringLiteral("menuToolOPt")] = laterModal("menuToolOPt_Click", &LaterCommands::menuToolOPt_Click);
    handlers[QStringLiteral("menuHelpAbout")] = laterModal("menuHelpAbout_Click", &LaterCommands::menuHelpAbout_Click);
    // "更新结果", "暂停", "继续", "显示标签", "帮助主题" and "搜索" have no handler.

    for (const auto& [name, action] : menu_->actions) {
        // A missing name yields an empty Handler, which the connected lambda tests before calling.
        const auto it = handlers.find(name);
        Handler handler = it != handlers.end() ? it->second : Handler();
        // The lambda captures the handler by value, so the local map may be destroyed when
        // connectMenus returns.
        connect(action, &QAction::triggered, this, [action, handler](bool checked) {
            // A check mark moves only by the handlers.
            if (action->isCheckable()) {
                // Qt has already toggled a checkable action; this undoes the toggle, so only a
                // handler calling setMenuChecked changes the mark.
                action->setChecked(!checked);
            }
            if (handler) {
                handler();
            }
        });
    }
}

// ---------------------------------------------------------------------------
// Caption pass and pictures

void FrmMain::captionPass(const core::ModuleSub& sub)
{
    // Every step below runs even when an earlier one fails; the failure is thrown at the end by
    // rethrow.
    StepErrors errors;
    for (const MenuEntry& e : mainMenuTable()) {
        // Menu table entries with no key, such as separators or entries without a language text,
        // keep their captions.
        if (e.key.isEmpty()) {
            continue;
        }
        errors.step([&] {
            const QString caption = sub.loadStr(e.section, e.key);
            // A name found among the pop-up menus sets that menu's title; any other name is
            // treated as an action and has its text set.
            const auto m = menu_->menus.find(e.name);
            if (m != menu_->menus.end()) {
                m->second->setTitle(caption);
            } else {
                menu_->actions.at(e.name)->setText(caption);
            }
        });
    }
    errors.step([&] { c_.stbPicshow->applyCaptions(sub); });

    errors.step([&] { c_.listvResult->buildColumns(sub); });
    // The division counts and LastDrawnIndex are set outside the guarded steps, so they take
    // effect even when a caption fails.
    chartState_.XDivisionCount = 10;
    chartState_.YDivisionCount = 10;

    // Looks the control up by object name and sets the text according to its type. When the name
    // is not found, or the control is none of the three types, qobject_cast returns null and
    // nothing is set.
    auto caption = [&](const char* name, const char* key) {
        errors.step([&] {
            QWidget* w = findChild<QWidget*>(QString::fromLatin1(name));
            const QString text = sub.loadStr(Main, QString::fromLatin1(key));
            if (auto* g = qobject_cast<QGroupBox*>(w)) {
                g->setTitle(text);
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                l->setText(text);
            } else if (auto* b = qobject_cast<QPushButton*>(w)) {
                b->setText(text);
            }
        });
    };
    caption("Frame1", "Ctr8");
    caption("cmdRise", "Ctr9");
    caption("cmdFall", "Ctr10");
    caption("cmdStop", "Ctr11");
    caption("labstate", "Ctr12");
    caption("Label1", "Ctr13");
    caption("MainFrame", "Ctr4");
    caption("Frame2", "Ctr5");
    caption("cmdAverage", "Ctr6");

    const QString sysConfig = QStringLiteral("SysConfig");
    errors.step([&] {
        // The stored unit index is read with default "0" and converted by CInt. For example,
        // UnitWeight "2" gives the force frame the Ctr15 text followed by "(" plus the caption of
        // force-unit entry 2 plus ")".
        const qint16 unit = platform::vb::CInt(b_.settings.read(sysConfig, QStringLiteral("UnitWeight"), QStringLiteral("0")));
        setFrameCaption(Frame::Force, sub.loadStr(Main, QStringLiteral("Ctr15")) + QLatin1Char('(') +
                                          menuCaption(core::MainWindowPort::Menu::ForceUnit, unit) + QLatin1Char(')'));
    });
    errors.step([&] {
        const qint16 unit = platform::vb::CInt(b_.settings.read(sysConfig, QStringLiteral("UnitLen"), QStringLiteral("0")));
        setFrameCaption(Frame::Displacement, sub.loadStr(Main, QStringLiteral("Ctr7")) + QLatin1Char('(') +
                                                 menuCaption(core::MainWindowPort::Menu::LengthUnit, unit) +
                                                 QLatin1Char(')'));
    });
    errors.step([&] {
        // The time frame's unit is always seconds, so its suffix is fixed rather than read from
        // the settings.
        findChild<QGroupBox*>(QStringLiteral("frmTital2"))
            ->setTitle(sub.loadStr(Main, QStringLiteral("Ctr14")) + QStringLiteral("(Sec)"));
    });
    // Pictures are loaded last, so a picture failure does not stop any caption from being set.
    errors.step([&] { loadToolPictures(); });
    chartState_.LastDrawnIndex = 0;
    errors.rethrow();
}

// Tries every button, not stopping at the first failure; a button whose normal picture is null
// keeps its current picture. A single FileNotFound covers any number of failures.
void FrmMain::loadToolPictures()
{
    bool failed = false;
    for (ToolStripButton* button : c_.picFun) {
        const QImage image =
            ToolStripButton::readPicture(ToolStripButton::pictureFile(b_.language.ImageFolder, button->index(), false));
        if (image.isNull()) {
            failed = true;
        } else {
            button->showPicture(image, false);
        }
    }
    if (failed) {
        throw platform::VbException(platform::vberr::FileNotFound);
    }
}

void FrmMain::picFun_MouseMove(int Index, bool inside)
{
    ToolStripButton* button = c_.picFun.at(std::size_t(Index));
    // With an empty ImageFolder no file path is built; a null image asks the button for its
    // built-in picture in the hover or normal state.
    if (b_.language.ImageFolder.isEmpty()) {
        // No picture folder yet: the built-in pictures.
        button->showPicture({}, inside);
        return;
    }
    const QString file = ToolStripButton::pictureFile(b_.language.ImageFolder, Index, inside);
    const QImage image = ToolStripButton::readPicture(file);
    button->showPicture(image, inside);
    // A picture that cannot be read is reported once, not at every move.
    if (image.isNull() && reportedPictures_.insert(file).second) {
        // The failure is raised under the procedure name picFun_MouseMove, through the prompts
        // service.
        platform::ErrorScope err(b_.prompts, QStringLiteral("picFun_MouseMove"));
        err.raise(platform::vberr::FileNotFound);
    }
}

// ---------------------------------------------------------------------------
// Commands

void FrmMain::picFun_Click(qint16 Index)
{
    // Indices outside 0 to ButtonCount-1 throw MenuItemMissing before any button is touched.
    if (Index < 0 || Index >= ToolStripButton::ButtonCount) {
        throw platform::VbException(MenuItemMissing);
    }
    // The normal picture again; a picture that cannot be read is not reported.
    ToolStripButton* button = c_.picFun[std::size_t(Index)];
    // Unlike picFun_MouseMove, a null image here is not reported; with an empty ImageFolder the
    // button shows its built-in picture.
    const QImage image =
        b_.language.ImageFolder.isEmpty()
            ? QImage()
            : ToolStripButton::readPicture(ToolStripButton::pictureFile(b_.language.ImageFolder, Index, false));
    button->showPicture(image, false);
    // The action runs after the picture is restored, so a command that opens a modal window does
    // not leave the button in its hover state.
    picFunAction(Index);
}

void FrmMain::picFunAction(qint16 Index)
{
    // Button order: 0 start, 1 stop, 2 save, 3 parameters, 4 standards, 5 open, 6 wizard
    // (menuFileGrude), 7 device zero. Every other index, in practice 8, goes to the close hook.
    switch (Index) {
    case 0:
        if (cmds_.run) {
            cmds_.run->startTest();
        }
        break;
    case 1:
        if (cmds_.run) {
            cmds_.run->stopTest();
        }
        break;
    case 2:
        if (cmds_.later) {
            cmds_.later->menuFileSave_Click();
        }
        break;
    case 3:
        commands_.menuSysPar_Click();
        break;
    case 4:
        commands_.menuSysStant_Click();
        break;
    case 5:
        if (cmds_.later) {
            cmds_.later->menuFileOpen_Click();
        }
        break;
    case 6:
        commands_.menuFileGrude_Click();
        break;
    case 7:
        if (cmds_.zero) {
            cmds_.zero->menuTestZero_Click();
        }
        break;
    default:
        if (hooks_.menuFileClose_Click) {
            hooks_.menuFileClose_Click();
        }
        break;
    }
}

void FrmMain::menuViewI_Click(qint16 Index)
{
    // The tab strip handles the tab change itself; no range check is made here.
    c_.stbPicshow->setTab(Index);
}

void FrmMain::qovencoderZero_Click()
{
    // The encoder zero goes to the sensor group, if one is attached, under its own procedure name.
    forward("qovencoderZero_Click", [&] {
        if (cmds_.sensor) {
            cmds_.sensor->qovencoderZero_Click();
        }
    });
}

void FrmMain::menuFileSave_Click()
{
    // Also called by the run control for the automatic save at the end of a run.
    forward("menuFileSave_Click", [&] {
        if (cmds_.later) {
            cmds_.later->menuFileSave_Click();
        }
    });
}

void FrmMain::AddResuletStr()
{
    forward("AddResuletStr", [&] {
        if (cmds_.later) {
            cmds_.later->AddResuletStr();
        }
    });
}

void FrmMain::cmdStop_Click()
{
    forward("cmdStop_Click", [&] {
        if (cmds_.run) {
            cmds_.run->cmdStop_Click();
        }
    });
}

// Key commands run inside an ErrorScope named Form_KeyDown, so a failure of the command is
// reported there instead of leaving the event filter.
void FrmMain::runKey(KeyCommand command)
{
    platform::ErrorScope err(b_.prompts, QStringLiteral("Form_KeyDown"));
    err.attempt([&] {
        switch (command) {
        case KeyCommand::Start:
            // Each key uses the same path as its tool button, so the button's picture is restored
            // too.
            picFun_Click(0);
            break;
        case KeyCommand::Stop:
            picFun_Click(1);
            break;
        case KeyCommand::Save:
            picFun_Click(2);
            break;
        case KeyCommand::DeviceZero:
            picFun_Click(7);
            break;
        case KeyCommand::Open:
            picFun_Click(5);
            break;
        case KeyCommand::Wizard:
            picFun_Click(6);
            break;
        case KeyCommand::Close:
            picFun_Click(8);
            break;
        // Motor keys bypass the tool strip and call the run group directly; when cmds_.run is not
        // set, they do nothing.
        case KeyCommand::MotorStop:
            if (cmds_.run) {
                cmds_.run->cmdStop_Click();
            }
            break;
        case KeyCommand::Rise:
            if (cmds_.run) {
                cmds_.run->cmdRise_Click();
            }
            break;
        case KeyCommand::Fall:
            if (cmds_.run) {
                cmds_.run->cmdFall_Click();
            }
            break;
        }
    });
}

// ---------------------------------------------------------------------------
// Window state

void FrmMain::applyDebugFrame()
{
    // Only the exact value 1 shows Frame3; any other value hides it.
    c_.Frame3->setVisible(b_.device.Qovdebug == 1);
}

void FrmMain::PrinterEnable(bool ShowMenus)
{
    printMenus_->PrinterEnable(ShowMenus);
}

void FrmMain::EnPrintf(bool OneTest)
{
    printMenus_->EnPrintf(OneTest);
}

void FrmMain::stbPicEnable()
{
    for (int t = 0; t < ChartTabStrip::TabCount; ++t) {
        c_.stbPicshow->setTabEnabled(t, true);
    }
}

void FrmMain::showRunningStrip(bool running)
{
    // Start and stop share one place on the strip: exactly one of the two buttons is visible at a
    // time.
    c_.picFun[0]->setVisible(!running);
    c_.picFun[1]->setVisible(running);
}

void FrmMain::showClock(const QDateTime& now)
{
    // The format uses MM for the month; lowercase mm would give minutes.
    c_.lblYear->setText(now.toString(QStringLiteral("yyyy-MM-dd")));
    c_.lblTime->setText(now.toString(QStringLiteral("hh:mm:ss")));
}

void FrmMain::setCommPicture(int picture)
{
    // Picture 2 shows the "Split" image; any other value, not only 1, shows "result".
    c_.imgComm->setPixmap(imgListRe(picture == 2 ? QStringLiteral("Split") : QStringLiteral("result")));
}

QAction* FrmMain::menuEntry(const QString& name) const
{
    const auto it = menu_->actions.find(name);
    return it == menu_->actions.end() ? nullptr : it->second;
}

QMenu* FrmMain::menuOf(const QString& name) const
{
    const auto it = menu_->menus.find(name);
    return it == menu_->menus.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// Events

bool FrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // A resize of the central widget places the bars at once, defers the full layout, and returns
    // false so the widget still handles the event.
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        layoutBars();
        scheduleLayout();
        return false;
    }
    // Key preview: the window sees every key before the control with the
    // focus, which still receives it. A key runs its command once: at the
    // event's first delivery inside this window, not again while it climbs
    // to the parents (a command that opens a box moves the focus).
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // The static casts rely on the isWidgetType test and the KeyPress type check just above.
        auto* w = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // A new event, or the same one reaching an unrelated widget, runs the command once and
        // records the event, widget and timestamp.
        if (w->window() == this && !previewedKey_.climbing(key, w)) {
            previewedKey_ = {key, w, key->timestamp()};
            // keyCommand gets TestRunning, so the same key can map to a different command, or
            // none, during a run.
            const auto command = keyCommand(key->key(), b_.run.TestRunning);
            if (command) {
                runKey(*command);
            }
        } else if (w->window() == this) {
            previewedKey_.receiver = w;
        }
    }
    // The base filter still runs, so the key goes on to the focused control.
    return QMainWindow::eventFilter(watched, event);
}

// Besides the same address, the timestamp must match, so a new event allocated at the freed
// address of an earlier one is not taken as a climb.
bool FrmMain::PreviewedKey::climbing(const QKeyEvent* key, const QWidget* w) const
{
    // The same event object on its way up: Qt hands an ignored key from a
    // widget to its parent.
    return key == event && key->timestamp() == timestamp && receiver && w != receiver
           && w->isAncestorOf(receiver);
}

// The layout is coalesced so that many resize events in one pass of the event loop produce at most
// one layout.
void FrmMain::scheduleLayout()
{
    // The layout (which wipes the curve) runs once the sizes settle, and only
    // when the final size differs from the one laid out last: hiding and
    // showing, or sizes a window manager passes through, lay out nothing.
    if (layoutScheduled_) {
        return;
    }
    layoutScheduled_ = true;
    // A zero-delay single shot runs after the pending events, when the sizes have settled.
    QTimer::singleShot(0, this, [this] {
        layoutScheduled_ = false;
        const QSize size = centralWidget()->size();
        // For example, resizes 800x600, then 810x600, then 800x600 within one pass, with
        // laidOutSize_ at 800x600, lay out nothing.
        if (size != laidOutSize_) {
            laidOutSize_ = size;
            layout_->Form_Resize();
        }
    });
}

// Called after a force or length unit change from the menus.
void FrmMain::showInUnits()
{
    // The values kept in N and mm, shown again in the new unit: the peak
    // readouts and the mean of the markers.
    if (hooks_.unitsChanged) {
        // The hook shows the peak readouts again; it is skipped when not set.
        hooks_.unitsChanged();
    }
    // The markers recompute their mean text in the new unit.
    markers_->showMean();
}

void FrmMain::layoutBars()
{
    QWidget* centre = centralWidget();
    auto* cbar = centre->findChild<QWidget*>(QStringLiteral("cbarMain"));
    auto* state = centre->findChild<QWidget*>(QStringLiteral("picState"));
    // The tool strip spans the full width at a fixed height of 1335 twips, converted to pixels.
    cbar->setGeometry(0, 0, centre->width(), twipsToPixels(1335));
    // The status strip keeps its own height and is pinned to the bottom edge.
    state->setGeometry(0, centre->height() - state->height(), centre->width(), state->height());
}

void FrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Minimising calls Form_Resize directly, without scheduleLayout, so laidOutSize_ is not
    // updated by this path.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        layout_->Form_Resize();
    }
}

void FrmMain::closeEvent(QCloseEvent* event)
{
    // A true answer from the QueryUnload hook cancels the close; without the hook, the close
    // always goes ahead.
    if (hooks_.Form_QueryUnload && hooks_.Form_QueryUnload()) {
        event->ignore();
        return;
    }
    // Form_Unload runs only after the close has been accepted.
    event->accept();
    if (hooks_.Form_Unload) {
        hooks_.Form_Unload();
    }
}

} // namespace strevant::mainwindow
