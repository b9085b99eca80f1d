// The main window: its menus, tool strip, controls and ports, the caption
// pass and the commands it forwards, offscreen with stand-ins.
#include "core/alarm.h"
#include "core/appstate.h"
#include "core/dbconnection.h"
#include "core/language.h"
#include "core/modudata.h"
#include "core/modulesub.h"
#include "device/devicestate.h"
#include "mainwindow/chart/chartsurface.h"
#include "mainwindow/chart/charttabstrip.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/toolstrip.h"
#include "mainwindow/yieldpanel.h"
#include "mkdb/dbbuilder.h"
#include "panels/csspanel.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vberrors.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace strevant;
using mainwindow::FrmMain;
using mainwindow::ToolStripButton;
using test::TempFolder;

// Records the slots of the later parts by name.
class RecordingLater : public mainwindow::LaterCommands {
public:
    // Every override appends its own slot name to calls and does nothing else, so a test can
    // compare the whole ordered list of forwarded commands against an expected list.
    void menuFileNew_Click() override { calls << QStringLiteral("menuFileNew_Click"); }
    void menuFileOpen_Click() override { calls << QStringLiteral("menuFileOpen_Click"); }
    void menuFileSave_Click() override { calls << QStringLiteral("menuFileSave_Click"); }
    void QovExcelmenuFileOut_file() override { calls << QStringLiteral("QovExcelmenuFileOut_file"); }
    void exportCurrentTest() override { calls << QStringLiteral("exportCurrentTest"); }
    void menuFileOutCustom_Click() override { calls << QStringLiteral("menuFileOutCustom_Click"); }
    void menuFileCustomer_Click() override { calls << QStringLiteral("menuFileCustomer_Click"); }
    void menuSysUser_Click() override { calls << QStringLiteral("menuSysUser_Click"); }
    void menuHelpAbout_Click() override { calls << QStringLiteral("menuHelpAbout_Click"); }
    void menuToolFrum_Click() override { calls << QStringLiteral("menuToolFrum_Click"); }
    void AddResuletStr() override { calls << QStringLiteral("AddResuletStr"); }
    // The flag is appended through arg, so calls with true and with false record different
    // entries.
    void ShowAverage(bool Sign) override { calls << QStringLiteral("ShowAverage(%1)").arg(Sign); }

    // Ordered record of the overrides that ran; tests clear it between cases when they reuse the
    // fixture.
    QStringList calls;
};

// Members are built in declaration order, and frm is declared last because its bindings hold
// references to the state objects above it; moving it up would bind it to objects not yet
// constructed.
class FrmMainTest : public ::testing::Test {
protected:
    FrmMainTest()
    {
        // The first four slots stay null in the plain fixture; tests that need the alarm centre or
        // the database module call attach again with them filled in. The last three route run,
        // zero and later commands into their call lists.
        frm.attach({nullptr, nullptr, nullptr, nullptr, &run, &zero, &later});
    }

    // The shipped language file of an index in the program folder, made
    // current.
    void useLanguage(int index)
    {
        // The language file is copied out of the test resources into the temporary program folder,
        // so the window reads it from the same place it would in use.
        const QString name = core::languageFileName(index);
        QFile::copy(test::resourcesDir() + QLatin1Char('/') + name, folder.file(name));
        language.LangIndex = qint16(index);
        language.LangFilePath = folder.file(name);
        // ImageFolder is a prefix rather than a directory: pictureFile appends the picture number
        // and ".bmp", so "image/2" and picture 18 give "image/218.bmp".
        language.ImageFolder = folder.file(QStringLiteral("image/%1").arg(index));
    }

    // Picture files of one language: colour per button, lighter under the
    // mouse; only the buttons listed.
    void writePictures(int languageIndex, std::initializer_list<int> buttons, bool hover = true)
    {
        // File names follow the numbering pictureFile reads: button k in language L has normal
        // picture 2k+1 and hover picture 2k+2, so button 8 hovered in language 2 is
        // "image/218.bmp". With hover false the inner loop runs once and only the normal file is
        // written.
        QDir().mkpath(folder.file(QStringLiteral("image")));
        for (int k : buttons) {
            for (int h = 0; h < (hover ? 2 : 1); ++h) {
                // The size matches the 73 by 81 buttons checked in
                // ToolStripButtonsPlacesAndBuiltInPictures, so a loaded picture covers the sampled
                // pixel at (10, 10).
                QImage img(73, 81, QImage::Format_RGB32);
                img.fill(pictureColour(k, h != 0));
                img.save(folder.file(QStringLiteral("image/%1%2.bmp").arg(languageIndex).arg(2 * k + 1 + h)), "BMP");
            }
        }
    }
    // Red is 20 per button, 0 up to 160 for buttons 0 to 8, and green is 100 normal or 200
    // hovered, so one sampled pixel tells which button's file and which state was loaded.
    static QColor pictureColour(int k, bool hover) { return QColor(20 * k, hover ? 200 : 100, 50); }

    QAction* entry(const QString& name) const
    {
        // The check is non-fatal and carries the entry name into the message; the pointer is
        // returned as found, so callers that go on to use it rely on it being present.
        QAction* a = frm.menuEntry(name);
        EXPECT_NE(a, nullptr) << name.toStdString();
        return a;
    }
    // Triggering the action runs its handler directly, as a click or shortcut would, without
    // opening any menu.
    void choose(const QString& name) { entry(name)->trigger(); }

    ToolStripButton* picFun(int k) const { return frm.controls().picFun[std::size_t(k)]; }

    static void key(QWidget* target, int code)
    {
        // Only the press is sent, synchronously through sendEvent. Space carries the text " " so a
        // focused line edit inserts it, which TheFocusedFieldStillReceivesAPreviewedKey relies on.
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, code == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(target, &press);
    }

    static void click(QWidget* w)
    {
        const QPointF at(5, 5);
        // The press reports the left button held; the release reports no buttons, since none is
        // held once it is let go.
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        // Both events are delivered synchronously, so the button's handler has already run when
        // click returns.
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }

    static void hover(QWidget* w, QPointF at)
    {
        // A move with no buttons held; the point may lie outside the widget, which is how the
        // tests end a hover.
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }

    // A fresh temporary folder for each test, holding the program folder, the settings file and
    // the picture files.
    TempFolder folder;
    platform::ProgramFolder program{folder.root()};
    // Settings live in an ini file inside the temporary folder, so tests can read back what the
    // menus saved, such as UnitWeight.
    platform::SettingsStore settings{folder.file(QStringLiteral("config/Strevant.ini"))};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub sub{program, language, prompts};
    core::UserSession user;
    core::UnitState units;
    core::AlarmState alarm;
    core::SpecimenState specimen;
    core::BatchState batch;
    device::SampleStore store;
    device::RunState runState;
    device::LoadCellState loadCell;
    device::DeviceSettings device;
    mainwindow::RunControlStandIn run;
    mainwindow::ZeroControlStandIn zero;
    RecordingLater later;
    // Built from references to all the state above; every state object a test changes is therefore
    // the one the window reads.
    FrmMain frm{mainwindow::FrmMainBindings{sub, program, language, settings, prompts, user, units, alarm, specimen,
                                            batch, store, runState, loadCell, device}};
};

// ---------------------------------------------------------------- menus

struct MenuCase {
    // The object name of the entry, with a control-array index in parentheses where the entry
    // belongs to one.
    const char* name;
    const char* parent; // "" for the menu bar
    // An empty caption means the entry is a separator; the test checks isSeparator instead of the
    // text.
    const char* caption;
    // An empty text gives an empty QKeySequence, so entries without a shortcut are checked to have
    // none.
    const char* shortcut;
    bool checked;
};

// Rows are in display order within each parent; the test derives each entry's expected index by
// counting earlier rows with the same parent, so a new entry must be inserted at its place in this
// table.
const MenuCase menuCases[] = {
    {"menuFile", "", "文件(&F)", "", false},
    {"menuFileNew", "menuFile", "新建", "Ctrl+N", false},
    {"menuFileGrude", "menuFile", "试验向导", "", false},
    {"menuFileOpen", "menuFile", "打开文档", "Ctrl+O", false},
    {"menuFileSave", "menuFile", "保存", "Ctrl+S", false},
    {"menuFileSaveO", "menuFile", "更新结果", "", false},
    {"menuFileBar0", "menuFile", "", "", false},
    {"menuSysUser", "menuFile", "用户管理", "", false},
    {"menuSysUserLog", "menuFile", "系统日志", "", false},
    {"menuFileBar4", "menuFile", "", "", false},
    {"menuFileOutMax", "menuFile", "导出峰值数据...", "", false},
    {"menuFileOutCustom", "menuFile", "导出专用报表...", "", false},
    {"menuFileOut", "menuFile", "导出数据...", "", false},
    {"menuFileBar1", "menuFile", "", "", false},
    {"menuFilePrintSet", "menuFile", "打印设置...", "Ctrl+P", false},
    {"menuFilePrint", "menuFile", "打印", "", false},
    {"menuFilePrintSel(0)", "menuFilePrint", "当前数据及图形", "", false},
    {"menuFilePrintSel(1)", "menuFilePrint", "所有图形信息", "", false},
    {"menuFilePrintSel(2)", "menuFilePrint", "所有数据信息", "", false},
    {"menuFileCustomer", "menuFilePrint", "专用报表", "", false},
    {"menuFileEasyPrint", "menuFilePrint", "简易报表", "", false},
    {"menuFileClose", "menuFile", "关闭", "", false},
    {"menuTest", "", "试验(&T)", "", false},
    {"menuTestun", "menuTest", "开始运行", "F5", false},
    {"menuTestStop", "menuTest", "停止", "F6", false},
    {"menuTestbar1", "menuTest", "", "", false},
    {"menuTestPouse", "menuTest", "暂停", "", false},
    {"menuTestGo", "menuTest", "继续", "", false},
    {"menuTestbar", "menuTest", "", "", false},
    {"menuTestZero", "menuTest", "设备归零", "Ctrl+Z", false},
    {"menuSys", "", "系统(&S)", "", false},
    {"menuSysPort(0)", "menuSys", "通道一", "Shift+F1", false},
    {"menuSysPort(1)", "menuSys", "通道二", "Shift+F2", false},
    {"menuSysPort(2)", "menuSys", "通道三", "Shift+F3", false},
    {"menuSysbar", "menuSys", "", "", false},
    {"sysEncoderLvdt(0)", "menuSys", "全程位移", "", false},
    {"sysEncoderLvdt(1)", "menuSys", "两点延伸计", "", false},
    {"sysEncoderLvdt(2)", "menuSys", "位移大变形", "", false},
    {"EncoderLvdt", "menuSys", "", "", false},
    {"menuSysStant", "menuSys", "测试标准", "Ctrl+G", false},
    {"menuSysPar", "menuSys", "试样参数", "", false},
    {"menuSysOld", "menuSys", "历史文档", "", false},
    {"menuSysbar1", "menuSys", "", "", false},
    {"writeHard", "menuSys", "硬件参数（写）", "", false},
    {"ReadHard", "menuSys", "硬件参数（读）", "", false},
    {"Hareware", "menuSys", "硬件参数", "", false},
    {"menuSysAlarm", "menuSys", "报警信息", "", false},
    {"menuView", "", "视图(&V)", "", false},
    {"menuViewI(0)", "menuView", "荷重－时间", "", true},
    {"menuViewI(1)", "menuView", "荷重－位移", "", false},
    {"menuViewI(2)", "menuView", "位移－时间", "", false},
    {"menuViewI(3)", "menuView", "应力－应变", "", false},
    {"menuViewI(4)", "menuView", "荷重－两点延伸", "", false},
    {"menuViewI(5)", "menuView", "测试结果", "", false},
    {"menuViewBar", "menuView", "", "", false},
    {"menuViewShow", "menuView", "显示标签", "", true},
    {"menuTool", "", "工具(&T)", "", false},
    {"menuToolcal", "menuTool", "计算器", "", false},
    {"menuToolMoto", "menuTool", "变频器控制", "", false},
    {"menuToolCom", "menuTool", "串口设置", "", false},
    {"menuToolFrum", "menuTool", "公式编辑器", "", false},
    {"menuToolData", "menuTool", "压缩数据库", "", false},
    {"menuToolbar1", "menuTool", "", "", false},
    {"menuToolLH", "menuTool", "长度单位", "", false},
    {"menuToolL(0)", "menuToolLH", "mm", "", false},
    {"menuToolL(1)", "menuToolLH", "cm", "", false},
    {"menuToolL(2)", "menuToolLH", "m", "", false},
    {"menuToolL(3)", "menuToolLH", "inch", "", false},
    {"menuToolWH", "menuTool", "重量单位", "", false},
    {"menuToolW(0)", "menuToolWH", "Gf", "", false},
    {"menuToolW(1)", "menuToolWH", "KGf", "", false},
    {"menuToolW(2)", "menuToolWH", "N", "", false},
    {"menuToolW(3)", "menuToolWH", "KN", "", false},
    {"menuToolW(4)", "menuToolWH", "Lbf", "", false},
    {"menuToolNUMH", "menuTool", "小数位数", "", false},
    {"menuToolNUM(0)", "menuToolNUMH", "不列小数位", "", false},
    {"menuToolNUM(1)", "menuToolNUMH", "一位小数位", "", false},
    {"menuToolNUM(2)", "menuToolNUMH", "二位小数位", "", false},
    {"menuToolNUM(3)", "menuToolNUMH", "三位小数位", "", false},
    {"menuToolLang", "menuTool", "选择语言", "", false},
    {"menuLangu(0)", "menuToolLang", "简体中文", "", false},
    {"menuLangu(1)", "menuToolLang", "繁體中文", "", false},
    {"menuLangu(2)", "menuToolLang", "English", "", false},
    {"menuToolbar", "menuTool", "", "", false},
    {"menuToolOPt", "menuTool", "选项...", "", false},
    {"menuHelp", "", "帮助(&A)", "", false},
    {"menuHelpt", "menuHelp", "帮助主题", "Ctrl+H", false},
    {"menuHelpFind", "menuHelp", "搜索", "", false},
    {"menuHelpbar", "menuHelp", "", "", false},
    {"menuHelpAbout", "menuHelp", "关于我们", "Ctrl+A", false},
};

TEST_F(FrmMainTest, EveryMenuEntryHasItsPlaceCaptionShortcutAndCheckInOrder)
{
    std::map<QString, int> position; // index within its menu
    // Next expected index for each parent; operator[] starts a parent not yet seen at 0.
    std::map<QString, int> next;
    for (const MenuCase& c : menuCases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        QAction* a = entry(name);
        ASSERT_NE(a, nullptr);
        const QString parent = QString::fromUtf8(c.parent);
        // Top-level menus are compared with the menu bar's actions, the others with the actions of
        // the menu found by their parent's name.
        const QList<QAction*> siblings = parent.isEmpty() ? frm.menuBar()->actions() : frm.menuOf(parent)->actions();
        // For example menuFileNew is the first row under menuFile and must be at index 0 there,
        // menuFileGrude at 1, and so on down the table.
        EXPECT_EQ(siblings.indexOf(a), next[parent]++) << "order within " << c.parent;
        if (QString::fromUtf8(c.caption).isEmpty()) {
            EXPECT_TRUE(a->isSeparator());
        } else {
            EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
        }
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(c.shortcut)));
        EXPECT_EQ(a->isChecked(), c.checked);
    }
    // The table has six rows with an empty parent, File, Test, System, View, Tools and Help, and
    // nothing else may sit on the menu bar.
    EXPECT_EQ(frm.menuBar()->actions().size(), 6);
}

TEST_F(FrmMainTest, InitialMenuStates)
{
    // The hardware-write entry starts disabled and the three print-selection entries start hidden.
    EXPECT_FALSE(entry(QStringLiteral("writeHard"))->isEnabled());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(entry(QStringLiteral("menuFilePrintSel(%1)").arg(i))->isVisible());
    }
    for (const char* name : {"menuFilePrint", "menuFileOut", "menuFileOutMax", "menuFileOutCustom"}) {
        EXPECT_TRUE(entry(QString::fromLatin1(name))->isVisible()) << name;
    }
    // The weight unit menu has five entries, indexes 0 to 4; asking for a sixth finds nothing.
    EXPECT_EQ(frm.menuEntry(QStringLiteral("menuToolW(5)")), nullptr);
    EXPECT_FALSE(frm.controls().tmrTime->isActive());
    // The clock timer is set to 100 ms but not started until a test starts it.
    EXPECT_EQ(frm.controls().tmrTime->interval(), 100);
    EXPECT_TRUE(picFun(0)->isVisibleTo(&frm));
    // Button 1 shares button 0's place and stays hidden until the running strip is shown.
    EXPECT_FALSE(picFun(1)->isVisibleTo(&frm));
    EXPECT_FALSE(frm.controls().cmdAverage->isEnabled());
    EXPECT_TRUE(frm.controls().Frame3->isVisibleTo(&frm));
}

TEST_F(FrmMainTest, EntriesWithoutHandlerDoNothingAndKeepTheirCheck)
{
    // None of these entries is wired to a command: triggering them must reach no run, zero or
    // later command and raise no prompt.
    for (const char* name : {"menuFileSaveO", "menuTestPouse", "menuTestGo", "menuViewShow", "menuHelpt",
                             "menuHelpFind"}) {
        choose(QString::fromLatin1(name));
    }
    // menuViewShow starts checked and is still checked after being triggered.
    EXPECT_TRUE(entry(QStringLiteral("menuViewShow"))->isChecked());
    EXPECT_TRUE(run.calls.isEmpty());
    EXPECT_TRUE(zero.calls.isEmpty());
    EXPECT_TRUE(later.calls.isEmpty());
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(FrmMainTest, UnitMenusSetTheFactorAndMoveTheirCheckMark)
{
    // Weight index 2 is N with factor 1, index 3 is KN with factor 1000.
    choose(QStringLiteral("menuToolW(2)"));
    EXPECT_EQ(units.ForceUnitFactor, 1.0f);
    choose(QStringLiteral("menuToolW(3)"));
    EXPECT_EQ(units.ForceUnitFactor, 1000.0f);
    // Exactly one weight entry carries the check: the last one chosen.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(entry(QStringLiteral("menuToolW(%1)").arg(i))->isChecked(), i == 3) << i;
    }
    // The chosen weight index is saved as its decimal text under SysConfig/UnitWeight.
    EXPECT_EQ(settings.read(QStringLiteral("SysConfig"), QStringLiteral("UnitWeight")), QStringLiteral("3"));

    choose(QStringLiteral("menuToolL(1)"));
    // Length index 1 is cm, ten times the base length unit.
    EXPECT_EQ(units.LengthUnitFactor, 10.0f);
    EXPECT_TRUE(entry(QStringLiteral("menuToolL(1)"))->isChecked());

    choose(QStringLiteral("menuToolNUM(3)"));
    // Choosing the checked entry again must not toggle its check off.
    choose(QStringLiteral("menuToolNUM(3)")); // chosen again: the check stays
    EXPECT_TRUE(entry(QStringLiteral("menuToolNUM(3)"))->isChecked());
    // Three decimal places give the format text "0.000".
    EXPECT_EQ(units.ValueFormat, QStringLiteral("0.000"));
}

TEST_F(FrmMainTest, MenusForwardToTheirProcedures)
{
    choose(QStringLiteral("menuTestun"));
    choose(QStringLiteral("menuTestStop"));
    // Start and stop reach the run control in the order chosen.
    EXPECT_EQ(run.calls, (QStringList{QStringLiteral("startTest"), QStringLiteral("stopTest")}));

    choose(QStringLiteral("menuTestZero"));
    choose(QStringLiteral("menuSysPort(2)"));
    choose(QStringLiteral("sysEncoderLvdt(1)"));
    // Indexed entries pass their index on, written into the recorded name.
    EXPECT_EQ(zero.calls, (QStringList{QStringLiteral("menuTestZero_Click"), QStringLiteral("menuSysPort_Click(2)"),
                                       QStringLiteral("sysEncoderLvdt_Click(1)")}));
    // The link's own handler sets the check mark, not the click.
    EXPECT_FALSE(entry(QStringLiteral("menuSysPort(2)"))->isChecked());

    choose(QStringLiteral("menuFileNew"));
    choose(QStringLiteral("menuSysOld"));
    choose(QStringLiteral("menuSysUser"));
    choose(QStringLiteral("menuHelpAbout"));
    choose(QStringLiteral("menuToolFrum"));
    // menuSysOld is recorded as menuFileOpen_Click, and menuToolFrum_Click is followed by
    // AddResuletStr, so five entries give six calls.
    EXPECT_EQ(later.calls, (QStringList{QStringLiteral("menuFileNew_Click"), QStringLiteral("menuFileOpen_Click"),
                                        QStringLiteral("menuSysUser_Click"), QStringLiteral("menuHelpAbout_Click"),
                                        QStringLiteral("menuToolFrum_Click"), QStringLiteral("AddResuletStr")}));

    // Close and language go to window hooks rather than to the attached commands; the hooks are
    // installed only after the earlier entries have run.
    int closes = 0;
    qint16 chosen = -1;
    mainwindow::WindowHooks hooks;
    hooks.menuFileClose_Click = [&] { ++closes; };
    hooks.menuLangu_Click = [&](qint16 i) { chosen = i; };
    frm.setHooks(hooks);
    choose(QStringLiteral("menuFileClose"));
    choose(QStringLiteral("menuLangu(2)"));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(chosen, 2);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(FrmMainTest, ExportsRunOnlyWithTenSamplesAndOpenedTests)
{
    // One export situation: stored sample count, QovFileNumer, and whether the four exports are
    // expected to reach their commands.
    struct Case {
        qint32 samples;
        qint16 opened;
        bool runs;
    };
    // The cases bound the rule: 9 samples with one opened test and 10 samples with none run
    // nothing, while 10 with one and 500 with three run all four.
    for (const Case c : {Case{9, 1, false}, Case{10, 0, false}, Case{10, 1, true}, Case{500, 3, true}}) {
        later.calls.clear();
        store.SampleCount = c.samples;
        frm.members().QovFileNumer = c.opened;
        // menuFileOut is expected to reach exportCurrentTest and menuFileOutMax
        // QovExcelmenuFileOut_file, as the expected list below pairs them in order.
        choose(QStringLiteral("menuFileOut"));
        choose(QStringLiteral("menuFileOutMax"));
        choose(QStringLiteral("menuFileOutCustom"));
        choose(QStringLiteral("menuFileCustomer"));
        const QStringList expected =
            c.runs ? QStringList{QStringLiteral("exportCurrentTest"), QStringLiteral("QovExcelmenuFileOut_file"),
                                 QStringLiteral("menuFileOutCustom_Click"), QStringLiteral("menuFileCustomer_Click")}
                   : QStringList{};
        EXPECT_EQ(later.calls, expected) << c.samples << " samples, " << c.opened << " opened";
    }
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(FrmMainTest, ToolsStartTheProgramsOfTheSettingsFromTheProgramFolderFirst)
{
    // Unset: a desktop calculator from the search path, and no driver
    // installer, which is reported as a missing file.
    choose(QStringLiteral("menuToolcal"));
    choose(QStringLiteral("menuToolMoto"));
    // Two prompt calls: a program start for the calculator and a message for the driver installer
    // that is not set.
    ASSERT_EQ(prompts.calls().size(), 2u);
    EXPECT_EQ(prompts.calls()[0].kind, platform::ScriptedPrompts::Call::StartProgram);
    EXPECT_EQ(prompts.calls()[0].path, QStringLiteral("gnome-calculator"));
    // The default calculator is started by name from the search path with no arguments.
    EXPECT_TRUE(prompts.calls()[0].arguments.isEmpty());
    ASSERT_EQ(prompts.messages().size(), 1u);
    // The message text begins with the handler's name and an error number in parentheses.
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("menuToolMoto_Click(53) ")));

    // Set: a program in the program folder is taken from there; a name with
    // spaces and shell characters is one program name, never a command line.
    folder.write(QStringLiteral("CH341SER.EXE"), "installer");
    // The installer is named without a path and exists in the program folder, so the start must
    // use its full path there.
    settings.write(QStringLiteral("Tools"), QStringLiteral("DriverInstaller"), QStringLiteral("CH341SER.EXE"));
    // A name with a semicolon and spaces that is not in the program folder is passed on whole as
    // the program path.
    settings.write(QStringLiteral("Tools"), QStringLiteral("Calculator"), QStringLiteral("calc; rm -rf x"));
    prompts.clear();
    choose(QStringLiteral("menuToolMoto"));
    choose(QStringLiteral("menuToolcal"));
    ASSERT_EQ(prompts.calls().size(), 2u);
    EXPECT_EQ(prompts.calls()[0].path, folder.file(QStringLiteral("CH341SER.EXE")));
    EXPECT_EQ(prompts.calls()[1].path, QStringLiteral("calc; rm -rf x"));
    // Nothing of that name is split off into arguments.
    EXPECT_TRUE(prompts.calls()[1].arguments.isEmpty());

    // A program that cannot be started ends in the handler's box.
    prompts.clear();
    // Makes the next program start report failure, so the handler's error box is expected instead
    // of a start.
    prompts.setStartResult(false);
    choose(QStringLiteral("menuToolcal"));
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("menuToolcal_Click(53) ")));
    EXPECT_EQ(prompts.messages()[0].title, QStringLiteral("System Error Info"));
}

TEST_F(FrmMainTest, TheAlarmMenuHandsTheWindowToTheAlarmCentre)
{
    // The centre is built with the window itself as its port and attached in the first slot,
    // replacing the fixture's null.
    core::AlarmCentre centre(alarm, sub, settings, program, frm, prompts);
    frm.attach({&centre, nullptr, nullptr, nullptr, &run, &zero, &later});
    frm.show();
    choose(QStringLiteral("menuSysAlarm"));
    EXPECT_EQ(alarm.frmAlarmFlag, 1);
    // The alarm menu sets frmAlarmFlag to 1 and hides the main window.
    EXPECT_FALSE(frm.isVisible());
}

class FrmMainCompaction : public FrmMainTest {
protected:
    // The English language file makes the prompt texts below English, and the attach fills the
    // alarm centre and database module slots.
    FrmMainCompaction()
    {
        useLanguage(2);
        frm.attach({&centre, &modu, nullptr, nullptr, &run, &zero, &later});
    }

    core::DbConnection db;
    // Declared after db because it takes db by reference; centre takes frm, which the base fixture
    // has already built.
    core::ModuData modu{db, program, settings, prompts, user};
    core::AlarmCentre centre{alarm, sub, settings, program, frm, prompts};
};

TEST_F(FrmMainCompaction, SuccessIsTold)
{
    // Builds the database file from the schema and seed scripts with the password the settings
    // give, so ConnectDB can open it before the compaction.
    tools::createDatabase(folder.file(QStringLiteral("DataBase.dat")), core::databasePassword(settings),
                          {test::resourcesDir() + QStringLiteral("/schema.sql"),
                           test::resourcesDir() + QStringLiteral("/seed.sql")});
    // A Data folder is created next to the database before compaction is chosen.
    QDir(folder.root()).mkpath(QStringLiteral("Data"));
    ASSERT_TRUE(modu.ConnectDB());
    choose(QStringLiteral("menuToolData"));
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, QStringLiteral("The database has been compacted."));
    // Success is reported once as an information box titled "Information".
    EXPECT_EQ(prompts.messages()[0].icon, platform::MsgIcon::Information);
    EXPECT_EQ(prompts.messages()[0].title, QStringLiteral("Information"));
}

TEST_F(FrmMainCompaction, FailureIsRecordedOnlyWhenAlarmsAreSaved)
{
    const QString log = folder.file(core::AlarmLog::fileName());
    // No database is created in this test, so compaction fails; with saving off, no alarm log file
    // may appear.
    alarm.AlarmAutoSave = false;
    alarm.AlarmAutoShow = false;
    choose(QStringLiteral("menuToolData"));
    EXPECT_FALSE(QFile::exists(log));
    // Whatever messages appear, none may claim the database was compacted.
    for (const auto& m : prompts.messages()) {
        EXPECT_FALSE(m.text.contains(QStringLiteral("compacted"))) << m.text.toStdString();
    }

    // With saving on, the same failure is written to the alarm log file in the program folder.
    alarm.AlarmAutoSave = true;
    choose(QStringLiteral("menuToolData"));
    EXPECT_TRUE(QString::fromUtf8(folder.read(core::AlarmLog::fileName()))
                    .contains(QStringLiteral("The database could not be compacted.")));
}

TEST_F(FrmMainTest, ViewItemsSelectTheTabAndMoveTheCheckMark)
{
    // Shown first, since the visibility checks at the end need a visible window.
    frm.show();
    choose(QStringLiteral("menuViewI(3)"));
    // The view entry selects the tab strip's tab of the same index, and the window reports it too.
    EXPECT_EQ(frm.controls().stbPicshow->Tab(), 3);
    EXPECT_EQ(frm.stbPicshowTab(), 3);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(entry(QStringLiteral("menuViewI(%1)").arg(i))->isChecked(), i == 3) << i;
    }
    // Setting the tab on the strip itself moves the check mark in the View menu the same way.
    frm.controls().stbPicshow->setTab(5); // a click on the tab does the same
    EXPECT_TRUE(entry(QStringLiteral("menuViewI(5)"))->isChecked());
    EXPECT_FALSE(entry(QStringLiteral("menuViewI(3)"))->isChecked());
    // Tab 5 is the results tab: the result list is shown and the chart picture hidden.
    EXPECT_TRUE(frm.controls().listvResult->isVisible());
    EXPECT_FALSE(frm.controls().PicPaint->isVisible());
}

TEST_F(FrmMainTest, PrintMenusFollowPrinterEnable)
{
    // Disabling the printer hides printing and the three exports but keeps printer setup visible.
    frm.PrinterEnable(false);
    for (const char* name : {"menuFilePrint", "menuFileOut", "menuFileOutMax", "menuFileOutCustom"}) {
        EXPECT_FALSE(entry(QString::fromLatin1(name))->isVisible()) << name;
    }
    EXPECT_TRUE(entry(QStringLiteral("menuFilePrintSet"))->isVisible());
    frm.PrinterEnable(true);
    EXPECT_TRUE(entry(QStringLiteral("menuFileOutCustom"))->isVisible());
    // The print-selection entries stay hidden even with the printer enabled.
    EXPECT_FALSE(entry(QStringLiteral("menuFilePrintSel(0)"))->isVisible()); // never shown
}

// ---------------------------------------------------------------- keys

TEST_F(FrmMainTest, KeysFollowTheKeyboardMapIdleAndRunning)
{
    struct Case {
        int key;
        bool running;
        // The command name the run control should record, or an empty string when the key must
        // reach none.
        const char* call; // "" when nothing
    };
    // F1, Up and Down act only while idle; Space is cmdStop_Click when idle and stopTest while
    // running.
    const Case cases[] = {
        {Qt::Key_F1, false, "startTest"},  {Qt::Key_F1, true, ""},
        {Qt::Key_Space, false, "cmdStop_Click"}, {Qt::Key_Space, true, "stopTest"},
        {Qt::Key_Up, false, "cmdRise_Click"}, {Qt::Key_Up, true, ""},
        {Qt::Key_Down, false, "cmdFall_Click"}, {Qt::Key_Down, true, ""},
        {Qt::Key_F5, false, ""}, // a menu shortcut, not a key of the map
        {Qt::Key_A, false, ""},
    };
    for (const Case& c : cases) {
        run.calls.clear();
        runState.TestRunning = c.running;
        key(&frm, c.key);
        // An empty name means an empty expected list, so stray calls on unmapped keys fail the
        // case.
        const QStringList expected = *c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList{};
        EXPECT_EQ(run.calls, expected) << "key " << c.key << (c.running ? " running" : " idle");
    }

    runState.TestRunning = true;
    // F7 is accepted while running and reaches the zero control.
    key(&frm, Qt::Key_F7);
    // F2 while running adds nothing to the later list.
    key(&frm, Qt::Key_F2); // refused while running
    runState.TestRunning = false;
    key(&frm, Qt::Key_F2);
    key(&frm, Qt::Key_F3);
    // The two entries come from the F2 and F3 presses made while idle.
    EXPECT_EQ(later.calls, (QStringList{QStringLiteral("menuFileOpen_Click"), QStringLiteral("menuFileSave_Click")}));
    EXPECT_EQ(zero.calls, QStringList{QStringLiteral("menuTestZero_Click")});
}

TEST_F(FrmMainTest, TheFocusedFieldStillReceivesAPreviewedKey)
{
    frm.show();
    frm.activateWindow();
    QLineEdit* speed = frm.controls().txtSpeed;
    speed->setFocus();
    QApplication::processEvents();
    // Offscreen platforms may not give keyboard focus; without it the key would not reach the line
    // edit, so the test is skipped.
    if (QApplication::focusWidget() != speed) {
        GTEST_SKIP() << "no keyboard focus on this platform";
    }
    speed->setText(QStringLiteral("40"));
    speed->setCursorPosition(2);
    // Space runs its command and the line edit still inserts the space after the cursor at the end
    // of "40".
    key(speed, Qt::Key_Space);
    EXPECT_EQ(run.calls, QStringList{QStringLiteral("cmdStop_Click")});
    EXPECT_EQ(speed->text(), QStringLiteral("40 "));
    // The speed text the run control holds follows the edited field.
    EXPECT_EQ(run.speedText, QStringLiteral("40 "));
}

// The commands of F1, F2, F3 and F7 with something inside that takes the
// focus away, as a message box or an acknowledge wait does.
struct FocusTakingCommands {
    // Called by each overridden command after it records itself; must be set before any command
    // runs.
    std::function<void()> inside;
    struct Run : mainwindow::RunControlStandIn {
        explicit Run(FocusTakingCommands& o) : owner(o) {}
        // The comma operator runs the base command first, so the call is recorded before the focus
        // is taken away.
        void startTest() override { RunControlStandIn::startTest(), owner.inside(); }
        FocusTakingCommands& owner;
    } run{*this};
    struct Zero : mainwindow::ZeroControlStandIn {
        explicit Zero(FocusTakingCommands& o) : owner(o) {}
        void menuTestZero_Click() override { ZeroControlStandIn::menuTestZero_Click(), owner.inside(); }
        FocusTakingCommands& owner;
    } zero{*this};
    struct Later : RecordingLater {
        explicit Later(FocusTakingCommands& o) : owner(o) {}
        void menuFileOpen_Click() override { RecordingLater::menuFileOpen_Click(), owner.inside(); }
        void menuFileSave_Click() override { RecordingLater::menuFileSave_Click(), owner.inside(); }
        FocusTakingCommands& owner;
    } later{*this};
};

// Checks that a key is handled once even when its command moves the focus to a widget the key
// event would pass on its way up to the window.
TEST_F(FrmMainTest, AKeyRunsItsCommandOnceEvenWhenTheCommandMovesTheFocus)
{
    FocusTakingCommands commands;
    frm.attach({nullptr, nullptr, nullptr, nullptr, &commands.run, &commands.zero, &commands.later});
    frm.show();
    frm.activateWindow();
    QLineEdit* speed = frm.controls().txtSpeed;
    // The focus goes to a control the key passes on its way up.
    QWidget* up = speed->parentWidget();
    // The parent normally takes no focus; a strong policy lets the commands move focus onto it.
    up->setFocusPolicy(Qt::StrongFocus);
    // Moving the focus and processing events inside the command is what could let the same key
    // reach a second handler.
    commands.inside = [up] {
        up->setFocus();
        QApplication::processEvents();
    };
    speed->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != speed) {
        GTEST_SKIP() << "no keyboard focus on this platform";
    }
    // Focus is put back on the field before each key, since the previous command moved it to the
    // parent.
    for (const int code : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F7}) {
        speed->setFocus();
        QApplication::processEvents();
        key(speed, code);
    }
    // Each of the four keys produced exactly one call across the three command sets.
    EXPECT_EQ(commands.run.calls, QStringList{QStringLiteral("startTest")});
    EXPECT_EQ(commands.zero.calls, QStringList{QStringLiteral("menuTestZero_Click")});
    EXPECT_EQ(commands.later.calls,
              (QStringList{QStringLiteral("menuFileSave_Click"), QStringLiteral("menuFileOpen_Click")}));

    // A second press is a second command.
    speed->setFocus();
    // Two more presses add two more calls, taking the zero control's list from the one entry of
    // the loop to three.
    key(speed, Qt::Key_F3);
    key(speed, Qt::Key_F3);
    EXPECT_EQ(commands.zero.calls.size(), 3);
}

// ---------------------------------------------------------------- tool strip

TEST_F(FrmMainTest, ToolStripButtonsRunTheirActions)
{
    int closes = 0;
    mainwindow::WindowHooks hooks;
    hooks.menuFileClose_Click = [&] { ++closes; };
    frm.setHooks(hooks);
    // Clicks go through the synthetic press and release; button 2 reaches menuFileSave_Click and
    // button 5 menuFileOpen_Click, in that order in the later list.
    for (int k : {0, 2, 5, 7, 8}) {
        click(picFun(k));
    }
    EXPECT_EQ(run.calls, QStringList{QStringLiteral("startTest")});
    EXPECT_EQ(later.calls, (QStringList{QStringLiteral("menuFileSave_Click"), QStringLiteral("menuFileOpen_Click")}));
    EXPECT_EQ(zero.calls, QStringList{QStringLiteral("menuTestZero_Click")});
    EXPECT_EQ(closes, 1);

    // The running strip hides button 0 and shows button 1 at the same position; clicking it stops
    // the test.
    frm.showRunningStrip(true);
    EXPECT_FALSE(picFun(0)->isVisibleTo(&frm));
    EXPECT_TRUE(picFun(1)->isVisibleTo(&frm));
    EXPECT_EQ(picFun(1)->pos(), picFun(0)->pos());
    click(picFun(1));
    EXPECT_EQ(run.calls.last(), QStringLiteral("stopTest"));
}

TEST_F(FrmMainTest, ToolStripPlacesAndBuiltInPictures)
{
    // Left edges in twips: buttons 0 and 1 share 120, and each later button is 1080 further right.
    const int lefts[] = {120, 120, 1200, 2280, 3360, 4440, 5520, 6600, 7680};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(picFun(k)->x(), platform::twipsToPixels(lefts[k])) << k;
        EXPECT_EQ(picFun(k)->size(), QSize(73, 81));
        // Before any caption pass every button shows its built-in normal picture.
        EXPECT_EQ(picFun(k)->picture(), ToolStripButton::builtInPicture(k, false)) << k;
    }
    // Picture numbers are 2k+1 normal and 2k+2 hover: button 0 normal is 1, button 8 hover is 18,
    // each appended to the folder prefix.
    EXPECT_EQ(ToolStripButton::pictureFile(QStringLiteral("/p/image/0"), 0, false), QStringLiteral("/p/image/01.bmp"));
    EXPECT_EQ(ToolStripButton::pictureFile(QStringLiteral("/p/image/2"), 8, true), QStringLiteral("/p/image/218.bmp"));
    // Built-in pictures differ per button and between normal and hover.
    EXPECT_NE(ToolStripButton::builtInPicture(3, false), ToolStripButton::builtInPicture(4, false));
    EXPECT_NE(ToolStripButton::builtInPicture(3, false), ToolStripButton::builtInPicture(3, true));
}

TEST_F(FrmMainTest, CaptionPassLoadsThePicturesOfTheLanguage)
{
    useLanguage(2);
    // Files of language 0 are written as well, so a pass reading the wrong language would show
    // their colour at button 0.
    writePictures(2, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    writePictures(0, {0}); // another language's files are not used
    // The caption pass loads the current language's pictures; each button then shows its own
    // normal colour.
    frm.captionPass(sub);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(picFun(k)->picture().pixelColor(10, 10), pictureColour(k, false)) << k;
    }
}

TEST_F(FrmMainTest, MissingPictureFilesKeepTheBuiltInsAndAreReportedAfterTheOthers)
{
    useLanguage(0);
    // Only buttons 0 and 3 have files; the others' files are missing.
    writePictures(0, {0, 3});
    try {
        // The load keeps going past missing files and only afterwards throws one file-not-found
        // error.
        frm.loadToolPictures();
        ADD_FAILURE() << "no failure reported";
    } catch (const platform::VbException& e) {
        EXPECT_EQ(e.error().number, platform::vberr::FileNotFound);
    }
    EXPECT_EQ(picFun(0)->picture().pixelColor(10, 10), pictureColour(0, false));
    EXPECT_EQ(picFun(3)->picture().pixelColor(10, 10), pictureColour(3, false));
    // A button whose file is missing keeps its built-in picture.
    EXPECT_EQ(picFun(8)->picture(), ToolStripButton::builtInPicture(8, false));
}

TEST_F(FrmMainTest, HoverSwapsThePictureAndAMissingFileIsReportedOnce)
{
    useLanguage(0);
    writePictures(0, {2});
    frm.show();
    // A move inside the button sets its hover state and shows the hover picture.
    hover(picFun(2), {10, 10});
    EXPECT_TRUE(picFun(2)->hovering());
    EXPECT_EQ(picFun(2)->picture().pixelColor(10, 10), pictureColour(2, true));
    // x 100 lies past the 73-pixel width, so the button leaves hover and shows its normal picture
    // again.
    hover(picFun(2), {100, 10}); // outside: the normal picture
    EXPECT_EQ(picFun(2)->picture().pixelColor(10, 10), pictureColour(2, false));
    EXPECT_TRUE(prompts.calls().empty());

    // Button 4 has no files; moving in and out three times must not report each move.
    for (int i = 0; i < 3; ++i) {
        hover(picFun(4), {10, 10});
        hover(picFun(4), {-5, 10});
    }
    EXPECT_EQ(picFun(4)->picture(), ToolStripButton::builtInPicture(4, false));
    // One report for each file that could not be read, not one per move.
    ASSERT_EQ(prompts.messages().size(), 2u);
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("picFun_MouseMove(53) ")));
}

TEST_F(FrmMainTest, AClickShowsTheNormalPictureFirst)
{
    useLanguage(0);
    writePictures(0, {2});
    // The button is put in hover first, so the click has a hover state to clear.
    hover(picFun(2), {10, 10});
    ASSERT_TRUE(picFun(2)->hovering());
    // The click ends the hover and shows the normal picture before forwarding button 2's command.
    frm.picFun_Click(2);
    EXPECT_FALSE(picFun(2)->hovering());
    EXPECT_EQ(picFun(2)->picture().pixelColor(10, 10), pictureColour(2, false));
    EXPECT_EQ(later.calls, QStringList{QStringLiteral("menuFileSave_Click")});
}

// ---------------------------------------------------------------- captions

TEST_F(FrmMainTest, CaptionPassInEnglish)
{
    useLanguage(2);
    writePictures(2, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    // Weight index 2 and length index 1 should appear in the frame titles as N and cm.
    settings.write(QStringLiteral("SysConfig"), QStringLiteral("UnitWeight"), QStringLiteral("2"));
    settings.write(QStringLiteral("SysConfig"), QStringLiteral("UnitLen"), QStringLiteral("1"));
    frm.captionPass(sub);

    EXPECT_EQ(entry(QStringLiteral("menuFile"))->text(), QStringLiteral("&File"));
    EXPECT_EQ(entry(QStringLiteral("menuToolLH"))->text(), QStringLiteral("Length Unit"));
    EXPECT_EQ(entry(QStringLiteral("menuFileClose"))->text(), QStringLiteral("Close"));
    EXPECT_EQ(entry(QStringLiteral("menuViewI(4)"))->text(), QStringLiteral("Load-Extension"));
    EXPECT_EQ(entry(QStringLiteral("menuLangu(0)"))->text(), QStringLiteral("Simplified Chinese"));
    EXPECT_EQ(entry(QStringLiteral("menuLangu(2)"))->text(), QStringLiteral("English"));
    // Port captions are left as they were by the pass.
    EXPECT_EQ(entry(QStringLiteral("menuSysPort(0)"))->text(), QStringLiteral("通道一")); // not translated
    // Unit names are kept as they are rather than translated.
    EXPECT_EQ(entry(QStringLiteral("menuToolW(1)"))->text(), QStringLiteral("KGf"));
    EXPECT_EQ(frm.controls().stbPicshow->TabCaption(5), QStringLiteral("Results"));

    const auto* f = &frm;
    auto title = [f](const char* name) { return f->findChild<QGroupBox*>(QString::fromLatin1(name))->title(); };
    EXPECT_EQ(title("frmTital1"), QStringLiteral("Force(N)"));
    EXPECT_EQ(title("frmMovLen"), QStringLiteral("Displacement(cm)"));
    EXPECT_EQ(title("frmTital2"), QStringLiteral("Time(Sec)"));
    EXPECT_EQ(title("MainFrame"), QStringLiteral("Information and Control"));
    EXPECT_EQ(title("Frame1"), QStringLiteral("Machine Control"));
    EXPECT_EQ(frm.controls().cmdRise->text(), QStringLiteral("Up"));
    EXPECT_EQ(frm.controls().labstate->text(), QStringLiteral("Machine stopped!"));
    EXPECT_EQ(frm.controls().loadcellZero->text(), QStringLiteral("Zero"));

    QTreeWidget* list = frm.controls().listvResult;
    ASSERT_EQ(list->columnCount(), 6);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("No."));
    EXPECT_EQ(list->headerItem()->text(5), QStringLiteral("Note"));
    // The caption pass sets the result list's columns, six in all with column 1 at 140 pixels, and
    // the chart's ten X divisions.
    EXPECT_EQ(list->columnWidth(1), 140);
    EXPECT_EQ(frm.chartState().XDivisionCount, 10);
}

TEST_F(FrmMainTest, CaptionPassRunsEveryStepBeforeReportingABadUnitIndex)
{
    useLanguage(2);
    writePictures(2, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    // Weight index 9 lies outside the five weight entries, so the pass cannot find its menu item.
    settings.write(QStringLiteral("SysConfig"), QStringLiteral("UnitWeight"), QStringLiteral("9"));
    try {
        frm.captionPass(sub);
        ADD_FAILURE() << "no failure reported";
    } catch (const platform::VbException& e) {
        // The error surfaces as MenuItemMissing, but only after the pass has finished its other
        // steps.
        EXPECT_EQ(e.error().number, core::MainWindowPort::MenuItemMissing);
    }
    // Later steps still ran: the time frame is titled and button 8 shows its loaded picture.
    EXPECT_EQ(frm.findChild<QGroupBox*>(QStringLiteral("frmTital2"))->title(), QStringLiteral("Time(Sec)"));
    EXPECT_EQ(picFun(8)->picture().pixelColor(10, 10), pictureColour(8, false));
}

// ---------------------------------------------------------------- ports

TEST_F(FrmMainTest, PortsSetTheirControls)
{
    core::MainWindowPort& main = frm;
    main.setMaterialCaption(QStringLiteral("Steel Q235 #7"));
    main.setStandardCaption(QStringLiteral("GB/T 228"));
    EXPECT_EQ(frm.controls().labMaterNo->text(), QStringLiteral("Steel Q235 #7"));
    EXPECT_EQ(frm.controls().labGB->text(), QStringLiteral("GB/T 228"));
    // The setup port reads back the standard caption the main port set.
    EXPECT_EQ(static_cast<setup::SetupWindowPort&>(frm).standardCaption(), QStringLiteral("GB/T 228"));

    using R = core::MainWindowPort::Readout;
    main.setReadout(R::Data, 1, QStringLiteral("12.50"));
    main.setReadout(R::Len, 0, QStringLiteral("3.1"));
    main.setReadout(R::Time, 1, QStringLiteral("9.9"));
    EXPECT_EQ(frm.controls().labData[1]->text(), QStringLiteral("12.50"));
    EXPECT_EQ(frm.controls().labLen[0]->text(), QStringLiteral("3.1"));
    EXPECT_EQ(main.readout(R::Time, 1), QStringLiteral("9.9"));
    // Each readout row has indexes 0 and 1 only; index 2 throws.
    EXPECT_THROW(main.setReadout(R::Data, 2, {}), platform::VbException);

    main.setStateCaption(QStringLiteral("上升中"));
    // The colour is an OLE colour with red in the low byte, so 0x0000FF shows as pure red.
    main.setStateColour(0x0000FF);
    EXPECT_EQ(frm.controls().labstate->text(), QStringLiteral("上升中"));
    EXPECT_EQ(frm.controls().labstate->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    main.setRawLabel(core::MainWindowPort::RawLabel::Ext, QStringLiteral("123"));
    EXPECT_EQ(frm.controls().Label8->text(), QStringLiteral("123"));
    main.setFrameCaption(core::MainWindowPort::Frame::Force, QStringLiteral("荷重(N)"));
    EXPECT_EQ(frm.findChild<QGroupBox*>(QStringLiteral("frmTital1"))->title(), QStringLiteral("荷重(N)"));

    EXPECT_EQ(main.menuCaption(core::MainWindowPort::Menu::LengthUnit, 3), QStringLiteral("inch"));
    // Decimal places have entries 0 to 3; index 4 throws.
    EXPECT_THROW(main.menuCaption(core::MainWindowPort::Menu::DecimalPlaces, 4), platform::VbException);

    setup::SetupWindowPort& setupPort = frm;
    setupPort.setTestNameCaption(QStringLiteral("Batch 12"));
    setupPort.setCounterCaption(QStringLiteral("3"));
    EXPECT_EQ(frm.controls().labInfo->text(), QStringLiteral("Batch 12"));
    EXPECT_EQ(frm.controls().Label7->text(), QStringLiteral("3"));
}

TEST_F(FrmMainTest, LinkPortSetsTheLinkMenusAndChartMembers)
{
    device::LinkWindowPort& link = frm;
    using M = device::LinkWindowPort::Menu;
    // The link port addresses entries by menu and index, the same entries the menu test names.
    link.setMenuCaption(M::SysPort, 1, QStringLiteral("通道二 (500kg)"));
    link.setMenuChecked(M::EncoderLvdt, 2, true);
    link.setMenuEnabled(M::ToolMoto, 0, false);
    EXPECT_EQ(entry(QStringLiteral("menuSysPort(1)"))->text(), QStringLiteral("通道二 (500kg)"));
    EXPECT_TRUE(entry(QStringLiteral("sysEncoderLvdt(2)"))->isChecked());
    EXPECT_FALSE(entry(QStringLiteral("menuToolMoto"))->isEnabled());
    // ToolCom has no entry at index 1, so the call throws.
    EXPECT_THROW(link.setMenuEnabled(M::ToolCom, 1, true), platform::VbException);

    frm.controls().Label6->hide();
    // Setting the label text also shows the hidden label.
    link.setLabel6(QStringLiteral("4096"));
    EXPECT_TRUE(frm.controls().Label6->isVisibleTo(&frm));
    EXPECT_EQ(frm.controls().Label6->text(), QStringLiteral("4096"));

    link.setXShowMax(5);
    link.setYShowMax(20);
    // The chart members written through the link port are the window's chart state.
    link.setLastDrawnIndex(7);
    EXPECT_EQ(frm.chartState().XShowMax, 5.0f);
    EXPECT_EQ(frm.chartState().YShowMax, 20.0f);
    EXPECT_EQ(frm.chartState().LastDrawnIndex, 7);

    units.ValueFormat = QStringLiteral("0.00");
    frm.controls().labData[0]->setText(QStringLiteral("88"));
    // ShowDot writes the current value format into the first data readout.
    link.ShowDot();
    EXPECT_EQ(frm.controls().labData[0]->text(), QStringLiteral("0.00"));
}

TEST_F(FrmMainTest, ChartHostGoesToTheRunControlAndTheLaterParts)
{
    mainwindow::ChartHost& host = frm;
    // The stop command of the chart host reaches the run control.
    host.cmdStop_Click();
    // ShowAverage is handled by the window, enabling the average button, and is not forwarded to
    // the later commands.
    host.ShowAverage(true);
    EXPECT_EQ(run.calls, QStringList{QStringLiteral("cmdStop_Click")});
    // The markers are the window's own.
    EXPECT_TRUE(later.calls.isEmpty());
    EXPECT_TRUE(frm.controls().cmdAverage->isEnabled());
    // The print-selection entries stay hidden; their enabled state is kept
    // all the same.
    QAction* sel = entry(QStringLiteral("menuFilePrintSel(1)"));
    // The enabled state is stored even while the entry is hidden; it is made visible only to read
    // it.
    host.setPrintSelEnabled(1, false);
    sel->setVisible(true);
    EXPECT_FALSE(sel->isEnabled());
    sel->setVisible(false);
    // After EnPrintf(false) the same entry reads enabled again.
    frm.EnPrintf(false);
    sel->setVisible(true);
    EXPECT_TRUE(sel->isEnabled());
}

TEST_F(FrmMainTest, ControlsForwardToTheirCommands)
{
    // The synthetic press and release and click() both target cmdRise; only the last three
    // recorded calls are compared, so the check does not depend on how many calls the synthetic
    // click adds.
    click(frm.controls().cmdRise);
    frm.controls().cmdRise->click();
    frm.controls().cmdFall->click();
    frm.controls().cmdStop->click();
    // Setting the speed text programmatically is enough for the run control to receive it.
    frm.controls().txtSpeed->setText(QStringLiteral("12.5"));
    frm.controls().loadcellZero->click();
    EXPECT_EQ(run.calls.mid(run.calls.size() - 3),
              (QStringList{QStringLiteral("cmdRise_Click"), QStringLiteral("cmdFall_Click"),
                           QStringLiteral("cmdStop_Click")}));
    EXPECT_EQ(run.speedText, QStringLiteral("12.5"));
    // The load cell zero button reaches the zero control, not the run control.
    EXPECT_EQ(zero.calls, QStringList{QStringLiteral("loadcellZero_Click")});
}

TEST_F(FrmMainTest, StatusStripClockDebugFrameAndLinkPicture)
{
    frm.showClock(QDateTime(QDate(2026, 3, 4), QTime(7, 8, 9)));
    // Date and time are written with zero-padded fields, the date as year-month-day.
    EXPECT_EQ(frm.controls().lblYear->text(), QStringLiteral("2026-03-04"));
    EXPECT_EQ(frm.controls().lblTime->text(), QStringLiteral("07:08:09"));

    // Qovdebug 0 hides the debug frame and 1 shows it; applyDebugFrame reads the current value
    // each time.
    device.Qovdebug = 0;
    frm.applyDebugFrame();
    EXPECT_FALSE(frm.controls().Frame3->isVisibleTo(&frm));
    device.Qovdebug = 1;
    frm.applyDebugFrame();
    EXPECT_TRUE(frm.controls().Frame3->isVisibleTo(&frm));

    const QImage first = frm.controls().imgComm->pixmap().toImage();
    // Picture 2 differs from the initial picture and picture 1 restores it exactly.
    frm.setCommPicture(2);
    EXPECT_NE(frm.controls().imgComm->pixmap().toImage(), first);
    frm.setCommPicture(1);
    EXPECT_EQ(frm.controls().imgComm->pixmap().toImage(), first);
}

TEST_F(FrmMainTest, TheCloseBoxAsksTheShutDown)
{
    bool cancel = true;
    int unloads = 0;
    mainwindow::WindowHooks hooks;
    // A true return cancels the close: the window stays visible and Form_Unload does not run.
    hooks.Form_QueryUnload = [&] { return cancel; };
    hooks.Form_Unload = [&] { ++unloads; };
    frm.setHooks(hooks);
    frm.show();
    frm.close();
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(unloads, 0);
    cancel = false;
    // With the hook answering false the close goes through and Form_Unload runs once.
    frm.close();
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(unloads, 1);
}

TEST_F(FrmMainTest, TimerTicksGoToTheHook)
{
    int ticks = 0;
    mainwindow::WindowHooks hooks;
    hooks.tmrTime_Timer = [&] { ++ticks; };
    frm.setHooks(hooks);
    // With the 100 ms interval, two ticks are awaited for at most two seconds so a slow machine
    // does not fail the test.
    frm.controls().tmrTime->start();
    QElapsedTimer t;
    t.start();
    while (ticks < 2 && t.elapsed() < 2000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    frm.controls().tmrTime->stop();
    EXPECT_GE(ticks, 2);
}

// ---------------------------------------------------------------- layout

// Child widgets of a container must lie inside it and not overlap.
void expectTidy(const QWidget* container)
{
    // Direct children only: each frame's own controls, not controls nested deeper.
    const QList<QWidget*> children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* a : children) {
        // Hidden children are skipped, judged against the top window rather than the container.
        if (!a->isVisibleTo(container->window())) {
            continue;
        }
        EXPECT_TRUE(container->rect().contains(a->geometry()))
            << a->objectName().toStdString() << " leaves " << container->objectName().toStdString();
        for (const QWidget* b : children) {
            // The pointer comparison checks each pair once and never a widget against itself.
            if (a < b && b->isVisibleTo(container->window()) && a->geometry().intersects(b->geometry())) {
                ADD_FAILURE() << a->objectName().toStdString() << " overlaps " << b->objectName().toStdString();
            }
        }
    }
}

TEST_F(FrmMainTest, LayoutFillsTheWindowWithoutOverlaps)
{
    useLanguage(2);
    writePictures(2, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    frm.captionPass(sub);
    // The layout is checked at 1280 by 1000 after the English caption pass, with the captions that
    // need the most room in place.
    frm.resize(1280, 1000);
    frm.show();
    QApplication::processEvents();

    const auto& c = frm.controls();
    const QWidget* centre = frm.centralWidget();
    const QWidget* cbar = centre->findChild<QWidget*>(QStringLiteral("cbarMain"));
    const QWidget* state = centre->findChild<QWidget*>(QStringLiteral("picState"));
    // The tool bar strip spans the top of the central widget at a height of 89 pixels.
    EXPECT_EQ(cbar->geometry(), QRect(0, 0, centre->width(), 89));
    // The status strip sits on the bottom edge, full width.
    EXPECT_EQ(state->geometry().bottom(), centre->height() - 1);
    EXPECT_EQ(state->width(), centre->width());
    EXPECT_LT(c.MainFrame->geometry().right(), centre->width());
    // The chart tabs lie left of the control frame and above the status strip.
    EXPECT_LT(c.stbPicshow->geometry().right(), c.MainFrame->geometry().left());
    EXPECT_LE(c.stbPicshow->geometry().bottom(), state->geometry().top());
    EXPECT_GT(c.cssPois->x(), c.Frame3->geometry().right());

    for (const char* frame : {"frmTital1", "frmMovLen", "frmTital2", "Frame2", "Frame1"}) {
        SCOPED_TRACE(frame);
        expectTidy(frm.findChild<QWidget*>(QString::fromLatin1(frame)));
    }
    expectTidy(c.MainFrame);
    // Every caption fits its control.
    for (const QLabel* l : frm.findChildren<QLabel*>()) {
        // Status strip labels are left out of the caption-width check.
        if (l->isVisibleTo(&frm) && !l->text().isEmpty() && l->parentWidget() != state) {
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << l->objectName().toStdString();
        }
    }
    for (const QPushButton* b : frm.findChildren<QPushButton*>()) {
        // Each push button needs its caption width plus at least 6 pixels.
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 6, b->width()) << b->objectName().toStdString();
    }
}

TEST_F(FrmMainTest, OnlyAChangeOfTheFinalSizeLaysOut)
{
    useLanguage(2);
    writePictures(2, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    frm.captionPass(sub);
    frm.resize(1280, 1000);
    frm.show();
    QApplication::processEvents();
    QWidget* tabs = frm.controls().stbPicshow;
    const QRect laidOut = tabs->geometry();
    // A mark a layout would overwrite.
    const QRect mark(1, 1, 10, 10);
    tabs->setGeometry(mark);

    // Hidden (the alarm centre), sizes passed through, shown at the same size.
    frm.hide();
    frm.resize(900, 700);
    frm.resize(1280, 1000);
    frm.show();
    QApplication::processEvents();
    EXPECT_EQ(tabs->geometry(), mark);

    // Sizes passed through while shown, ending where they started.
    frm.resize(1000, 800);
    frm.resize(1280, 1000);
    QApplication::processEvents();
    EXPECT_EQ(tabs->geometry(), mark);

    // A real change of size lays out.
    frm.resize(1200, 950);
    QApplication::processEvents();
    EXPECT_NE(tabs->geometry(), mark);
    frm.resize(1280, 1000);
    QApplication::processEvents();
    EXPECT_EQ(tabs->geometry(), laidOut);
}

// Under a real display with STREVANT_SHOT_DIR set, shows the window and
// captures the screen in Chinese and in English.
TEST_F(FrmMainTest, Screenshots)
{
    // Runs only when a screenshot folder is set and a real display is present; otherwise it skips.
    const QString dir = qEnvironmentVariable("STREVANT_SHOT_DIR");
    if (dir.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        GTEST_SKIP() << "set STREVANT_SHOT_DIR under a display";
    }
    for (int lang : {0, 2}) {
        useLanguage(lang);
        QProcess mk;
        // The program named by STREVANT_MKIMAGES writes the tool strip pictures into the image
        // folder before the pass loads them.
        mk.start(qEnvironmentVariable("STREVANT_MKIMAGES"), {folder.file(QStringLiteral("image"))});
        mk.waitForFinished();
        units.ValueFormat = QStringLiteral("0.00");
        frm.menuEntry(QStringLiteral("menuToolW(2)"))->trigger();
        frm.menuEntry(QStringLiteral("menuToolL(0)"))->trigger();
        frm.menuEntry(QStringLiteral("menuToolNUM(2)"))->trigger();
        // A failure of the caption pass is ignored so the window is still captured.
        try {
            frm.captionPass(sub);
        } catch (const platform::VbException&) {
        }
        frm.PrinterEnable(false);
        device.Qovdebug = 0;
        frm.applyDebugFrame();
        frm.showClock(QDateTime::currentDateTime());
        frm.setGeometry(0, 0, 1280, 1024);
        frm.show();
        frm.InitialDraw();
        QElapsedTimer t;
        t.start();
        // Events are processed for 800 ms so the window is fully painted before the first capture.
        while (t.elapsed() < 800) {
            QApplication::processEvents();
        }
        auto shoot = [&](const QString& name) {
            QElapsedTimer wait;
            wait.start();
            // Each capture first processes events for 500 ms, then an external command saves the
            // whole root window as a PNG named after the view and language index.
            while (wait.elapsed() < 500) {
                QApplication::processEvents();
            }
            QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                          dir + QStringLiteral("/%1-%2.png").arg(name).arg(lang)});
        };
        shoot(QStringLiteral("frmmain"));
        // Each menu open, with the Tools menu's unit sub-menu.
        for (const char* name : {"menuFile", "menuSys", "menuTool"}) {
            QMenu* m = frm.menuOf(QString::fromLatin1(name));
            m->popup(frm.mapToGlobal(QPoint(10, 30)));
            // For the Tools menu the decimal-places sub-menu is also opened, after a capture of
            // the Tools menu alone.
            if (QLatin1String(name) == QLatin1String("menuTool")) {
                shoot(QStringLiteral("menuTool"));
                frm.menuOf(QStringLiteral("menuToolNUMH"))->popup(frm.mapToGlobal(QPoint(260, 260)));
            }
            shoot(QString::fromLatin1(name));
            // Every open menu is hidden before the next one is popped up.
            for (QMenu* open : frm.findChildren<QMenu*>()) {
                open->hide();
            }
        }
    }
}

} // namespace
