/*
 * Tests the alarm log and the alarm centre: how a log line is split and formatted, how
 * WriteAlarminfo appends an ANSI line and adds a row to the centre's window, and how the centre
 * loads, numbers, clears and dismisses alarms. A FakeView stands in for the window and records
 * each call, while a temporary program folder holds the log, the language file with the kind
 * texts, and the settings file. Failing writes are provoked with a directory at the log's path, a
 * missing program folder, a full tmpfs and a file-size limit; the last two run in child processes.
 * The tests compare the log's bytes, the view's rows and the prompts raised.
 */
#include "core/alarm.h"

#include "core/appstate.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "platform/codepage.h"
#include "platform/deferrederror.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vberrors.h"
#include "support/childrun.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace strevant::core;
using strevant::platform::encodeAnsi;
using strevant::platform::ErrorScope;
using strevant::platform::ProgramFolder;
using strevant::platform::ScriptedPrompts;
using strevant::platform::SettingsStore;
using strevant::test::ChildResult;
using strevant::test::runInChild;
using strevant::test::TempFolder;
namespace vberr = strevant::platform::vberr;

namespace {

// Records what the alarm log does to the alarm centre's window.
class FakeView : public AlarmCentreView {
public:
    bool isLoaded() const override { return loaded; }
    // Loading empties the rows and counts the load, as a fresh window would, so a second load
    // shows in loads and drops the rows added before it.
    void load() override
    {
        loaded = true;
        rows.clear();
        ++loads;
    }
    void applyCaptions(const AlarmCentreCaptions& c) override { captions = c; }
    void setSwitches(bool s, bool a) override
    {
        save = s;
        autoShow = a;
    }
    void addRow(const AlarmRow& row) override { rows.push_back(row); }
    void clearRows() override { rows.clear(); }
    void stripeRows() override { ++stripes; }
    void showWindow() override { visible = true; }
    // Unloading hides the window and drops its rows, so the next showCentre must rebuild them from
    // the log.
    void unload() override
    {
        loaded = false;
        visible = false;
        rows.clear();
    }

    // Returns the row numbers in order, for comparing numbering across reloads.
    QStringList numbers() const
    {
        QStringList n;
        for (const AlarmRow& r : rows) {
            n << r.number;
        }
        return n;
    }

    bool loaded = false;
    bool visible = false;
    bool save = false;
    bool autoShow = false;
    int loads = 0;
    int stripes = 0;
    AlarmCentreCaptions captions;
    std::vector<AlarmRow> rows;
};

// Five lines in the log's own format; kind 7 is outside 1 to 4, so its row gets icon 4.
const QString FiveLines = QStringLiteral(u"1;系统错误;数据库未打开\r\n2;试验报警;过载\r\n3;数据错误;导出失败\r\n"
                                         u"4;一般提示;零点未应答\r\n7;其他;未知\r\n");

// In this language file section, Ctr10 to Ctr13 hold the texts written for kinds 1 to 4, as the
// expected log lines show.
const QString KindTexts = QStringLiteral(u"[Alarm]\r\nCtr10=系统错误\r\nCtr11=试验报警\r\nCtr12=数据错误\r\nCtr13=一般提示\r\n");

class AlarmTest : public ::testing::Test {
protected:
    AlarmTest()
    {
        language.LangFilePath = folder.write(QStringLiteral("lngCH.ini"), KindTexts.toUtf8());
        centre.setView(&view);
    }

    QString logPath() const { return program.path(AlarmLog::fileName()); }
    QByteArray logBytes() const { return folder.read(AlarmLog::fileName()); }
    // The log's lines as the ANSI code page gives them.
    QStringList logLines() const
    {
        // Each line ends with CR LF, so splitting leaves one empty piece after the last line,
        // which is removed here; an empty log therefore gives no lines.
        QStringList lines = strevant::platform::decodeAnsi(logBytes()).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }
    void writeLog(const QString& text) const { folder.write(AlarmLog::fileName(), encodeAnsi(text)); }

    // Alarms too long for the room `squeeze` leaves, into a program folder
    // `small` without a log and then into one with a log; reports the boxes
    // and what became of the log.
    void appendWithoutRoom(ChildResult& out, const QString& small, const std::function<QString()>& squeeze)
    {
        const ProgramFolder there(small);
        AlarmCentre elsewhere(state, sub, settings, there, mainWindow, prompts);
        const QString log = there.path(AlarmLog::fileName());
        // 20000 characters is more than either test leaves room for: the filled tmpfs keeps only
        // 4096 bytes free, and the size limit allows 8192.
        const QString message(20000, u'x');
        // Runs the squeeze after the folder and centre are set up and before the first write; a
        // non-empty reason marks the run as skipped.
        if (const QString why = squeeze(); !why.isEmpty()) {
            out.skipped = why;
            return;
        }
        elsewhere.WriteAlarminfo(message, 4);
        out.set(QStringLiteral("no log: boxes"), prompts.messageTexts().join(u'|'));
        // The parent reads these booleans back as "0" or "1".
        out.set(QStringLiteral("no log: made"), QFileInfo::exists(log));

        // For the second round, the earlier log of FiveLines must be written in full, or the run
        // is skipped, so the failing append can be compared with bytes known to be on disk.
        prompts.clear();
        const QByteArray earlier = encodeAnsi(FiveLines);
        QFile file(log);
        if (!file.open(QIODevice::WriteOnly) || file.write(earlier) != earlier.size() || !file.flush()) {
            out.skipped = QStringLiteral("no room for the earlier log");
            return;
        }
        file.close();
        elsewhere.WriteAlarminfo(message, 4);
        out.set(QStringLiteral("log: boxes"), prompts.messageTexts().join(u'|'));
        QFile after(log);
        // The log counts as kept only if its bytes equal the earlier ones, so a partly appended
        // line counts as a change.
        out.set(QStringLiteral("log: kept"), after.open(QIODevice::ReadOnly) && after.readAll() == earlier);
    }
    // The default "unset" tells a key that was never written apart from any stored value.
    QString stored(const QString& key) const { return settings.read(AlarmSection, key, QStringLiteral("unset")); }

    // Declaration order matters: the folder, program, language and prompts are constructed before
    // sub, settings and centre, which are built from them.
    TempFolder folder;
    ProgramFolder program{folder.root()};
    LanguageState language;
    ScriptedPrompts prompts;
    ModuleSub sub{program, language, prompts};
    SettingsStore settings{folder.file(QStringLiteral("config/Strevant.ini"))};
    AlarmState state;
    MainWindowStandIn mainWindow;
    AlarmCentre centre{state, sub, settings, program, mainWindow, prompts};
    FakeView view;
};

} // namespace

TEST(AlarmLogLine, SplitsAtTheFirstTwoSeparators)
{
    struct Case {
        const char16_t* line;
        const char16_t* kindField;
        const char16_t* kindText;
        const char16_t* message;
        int icon;
    };
    // Only the first two semicolons split the line; later ones stay in the message. icon() gives
    // the kind field's number when it reads as 1 to 4 after trimming blanks, and 4 for anything
    // else: empty, 0, 9, 2.5, text, or a value beyond the double range.
    const Case cases[] = {
        {u"4;一般提示;零点未应答", u"4", u"一般提示", u"零点未应答", 4},
        {u"2;T;over;load;;", u"2", u"T", u"over;load;;", 2},
        {u"1;T;", u"1", u"T", u"", 1},
        {u"3;only", u"3", u"", u"only", 3},      // one separator: the rest is the message
        {u"no separator", u"", u"", u"no separator", 4}, // none: the whole line is the message
        {u"", u"", u"", u"", 4},
        {u";;", u"", u"", u"", 4},
        {u" 2 ;T;m", u" 2 ", u"T", u"m", 2}, // the kind field is read leniently
        {u"2.5;T;m", u"2.5", u"T", u"m", 4},
        {u"9;T;m", u"9", u"T", u"m", 4},
        {u"0;T;m", u"0", u"T", u"m", 4},
        {u"x;T;m", u"x", u"T", u"m", 4},
        {u"1e999;T;m", u"1e999", u"T", u"m", 4}, // beyond the double range
    };
    for (const Case& c : cases) {
        const QString line = QString::fromUtf16(c.line);
        const AlarmLogLine parsed = AlarmLogLine::parse(line);
        EXPECT_EQ(parsed.kindField, QString::fromUtf16(c.kindField)) << line.toStdString();
        EXPECT_EQ(parsed.kindText, QString::fromUtf16(c.kindText)) << line.toStdString();
        EXPECT_EQ(parsed.message, QString::fromUtf16(c.message)) << line.toStdString();
        EXPECT_EQ(parsed.icon(), c.icon) << line.toStdString();
    }
    // format joins the kind, the text and the message with semicolons and leaves a semicolon
    // inside the message as it is.
    EXPECT_EQ(AlarmLogLine::format(4, QStringLiteral("T"), QStringLiteral("a;b")), QStringLiteral("4;T;a;b"));
}

TEST_F(AlarmTest, RecordsOneAnsiLinePerAlarmAndARowWithTheKindNumber)
{
    // Kind texts come from the language file. A row added when recording shows the kind number and
    // icon 1, while rows read back from the log show the text and an icon by kind.
    centre.WriteAlarminfo(QStringLiteral(u"零点未应答"), 4);
    centre.WriteAlarminfo(QStringLiteral(u"超载;停机"), 2);

    EXPECT_EQ(logBytes(), encodeAnsi(QStringLiteral(u"4;一般提示;零点未应答\r\n2;试验报警;超载;停机\r\n")));
    EXPECT_FALSE(strevant::platform::isValidUtf8(logBytes())); // GBK, not UTF-8
    const std::vector<AlarmRow> expected = {{QStringLiteral("1"), 1, QStringLiteral("4"), QStringLiteral(u"零点未应答")},
                                            {QStringLiteral("2"), 1, QStringLiteral("2"), QStringLiteral(u"超载;停机")}};
    EXPECT_EQ(view.rows, expected);
    // The current kind is the last one recorded, 2.
    EXPECT_EQ(state.QovErrorType, 2);
    EXPECT_EQ(centre.LoadNum(), 2);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(AlarmTest, AnAlarmOfTheCurrentKindIsDropped)
{
    // Dismiss stands for a click on the button that resets the current kind.
    constexpr int Dismiss = -1; // "解除报警"
    struct Case {
        const char* name;
        std::vector<int> steps;
        QStringList recordedKinds;
        qint16 currentAfter;
    };
    // A kind equal to the current one is not recorded again. Kind 4 and unknown kinds such as 5
    // are always recorded and leave the current kind unchanged, and kind 0 records nothing.
    const Case cases[] = {
        {"same kind twice", {2, 2}, {"2"}, 2},
        {"recorded again after dismissing", {2, 2, Dismiss, 2}, {"2", "2"}, 2},
        {"current kind follows the last", {2, 3, 2}, {"2", "3", "2"}, 2},
        {"kind 4 every time", {4, 4, 4}, {"4", "4", "4"}, 0},
        {"kind 4 leaves the current kind", {1, 4, 1, 4}, {"1", "4", "4"}, 1},
        {"unknown kind is a notice", {5, 5}, {"5", "5"}, 0},
        {"kind 0 is the kind of no alarm", {0}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no log and no current kind.
        QFile::remove(logPath());
        state.QovErrorType = 0;
        for (const int step : c.steps) {
            if (step == Dismiss) {
                centre.cmdAlarm_Click();
            } else {
                centre.WriteAlarminfo(QStringLiteral("m"), static_cast<qint16>(step));
            }
        }
        QStringList kinds;
        for (const QString& line : logLines()) {
            kinds << AlarmLogLine::parse(line).kindField;
        }
        EXPECT_EQ(kinds, c.recordedKinds);
        EXPECT_EQ(state.QovErrorType, c.currentAfter);
    }
}

TEST_F(AlarmTest, FirstAlarmLoadsTheCentreWithTheLogAndNumbersOnAfterReopening)
{
    // The first alarm loads the closed centre: the five logged lines are read back and numbered 1
    // to 5, and the new alarm becomes row 6.
    writeLog(FiveLines);
    centre.WriteAlarminfo(QStringLiteral("new"), 4);

    EXPECT_EQ(view.numbers(), QStringList({"1", "2", "3", "4", "5", "6"}));
    std::vector<int> icons;
    for (const AlarmRow& r : view.rows) {
        icons.push_back(r.icon);
    }
    EXPECT_EQ(icons, (std::vector<int>{1, 2, 3, 4, 4, 1}));
    EXPECT_EQ(view.rows[1].kind, QStringLiteral(u"试验报警")); // read back: the kind text
    EXPECT_EQ(view.rows[1].message, QStringLiteral(u"过载"));
    EXPECT_EQ(view.rows[5].kind, QStringLiteral("4")); // recorded now: the kind number
    EXPECT_EQ(logLines().size(), 6);
    // The rows are striped once, after the log is read.
    EXPECT_EQ(view.stripes, 1);
    EXPECT_TRUE(view.visible);
    EXPECT_FALSE(mainWindow.visible); // the centre stands in for the main window
    // The centre was opened by an alarm rather than from the menu, so frmAlarmFlag stays 0.
    EXPECT_EQ(state.frmAlarmFlag, 0);

    centre.Form_Unload(); // the close box
    EXPECT_FALSE(view.loaded);
    EXPECT_TRUE(mainWindow.visible);

    // Reloading reads all six lines back, numbered on from 7 because LoadNum is kept across
    // unloads; row 6 now shows the kind text from the log.
    centre.showCentre();
    EXPECT_EQ(view.numbers(), QStringList({"7", "8", "9", "10", "11", "12"}));
    EXPECT_EQ(view.rows[5].kind, QStringLiteral(u"一般提示"));
    EXPECT_EQ(view.rows[5].message, QStringLiteral("new"));
    EXPECT_EQ(centre.LoadNum(), 12);
}

TEST_F(AlarmTest, ClearAllEmptiesListAndLogButKeepsNumberAndCurrentKind)
{
    writeLog(FiveLines);
    centre.WriteAlarminfo(QStringLiteral("over-load"), 2);
    ASSERT_EQ(view.rows.size(), 6u);

    // Clearing empties the rows and truncates the log to zero bytes, but keeps the file, LoadNum
    // and the current kind.
    centre.cmdClear_Click();
    EXPECT_TRUE(view.rows.empty());
    EXPECT_TRUE(QFile::exists(logPath()));
    EXPECT_TRUE(logBytes().isEmpty());
    EXPECT_EQ(state.QovErrorType, 2);

    // Kind 3 differs from the current kind 2, so it is recorded and numbered 7, after the six rows
    // shown before the clear.
    centre.WriteAlarminfo(QStringLiteral("export failed"), 3);
    EXPECT_EQ(view.numbers(), QStringList({"7"}));
    EXPECT_EQ(logLines(), QStringList({QStringLiteral(u"3;数据错误;export failed")}));
}

TEST_F(AlarmTest, DeleteSelectedEmptiesTheLogOnly)
{
    writeLog(FiveLines);
    centre.showCentre();
    // Only the log is emptied; the five rows on view stay.
    centre.cmdDelSel_Click();
    EXPECT_EQ(view.rows.size(), 5u);
    EXPECT_TRUE(logBytes().isEmpty());
}

TEST_F(AlarmTest, MessagesComeBackWholeWithSeparatorsAndLineBreaksAsBlanks)
{
    // One line per alarm: CR LF, CR and LF inside a message are written as
    // one blank each; a log with a line break written by hand still splits.
    centre.WriteAlarminfo(QStringLiteral("a;b;;c"), 4);
    centre.WriteAlarminfo(QStringLiteral("first\r\nsecond"), 4);
    centre.WriteAlarminfo(QStringLiteral("Export failed\rFile not found\nnovix.xlsx"), 3);
    centre.Form_Unload();
    centre.showCentre();

    ASSERT_EQ(view.rows.size(), 3u);
    EXPECT_EQ(view.rows[0], (AlarmRow{QStringLiteral("4"), 4, QStringLiteral(u"一般提示"), QStringLiteral("a;b;;c")}));
    EXPECT_EQ(view.rows[1].message, QStringLiteral("first second"));
    EXPECT_EQ(view.rows[2].message, QStringLiteral("Export failed File not found novix.xlsx"));
    EXPECT_EQ(logLines().size(), 3);

    // In a log line broken by hand, the second piece has no separator, so the whole piece becomes
    // the message of its own row.
    writeLog(QStringLiteral("4;T;first\r\nsecond\r\n"));
    centre.Form_Unload();
    centre.showCentre();
    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(view.rows[1].message, QStringLiteral("second"));
}

TEST_F(AlarmTest, EachLineKeepsTheKindTextOfTheLanguageAtItsTime)
{
    centre.WriteAlarminfo(QStringLiteral("one"), 1);
    // Switching the language file between writes means the first line keeps the first language's
    // text and the second line gets the new one; reading back shows each as stored.
    language.LangFilePath = folder.write(
        QStringLiteral("lngEN.ini"),
        QByteArray("[Alarm]\r\nCtr10=System error\r\nCtr11=Test alarm\r\nCtr12=Data error\r\nCtr13=Notice\r\n"));
    centre.WriteAlarminfo(QStringLiteral("two"), 4);

    EXPECT_EQ(logLines(), QStringList({QStringLiteral(u"1;系统错误;one"), QStringLiteral("4;Notice;two")}));
    centre.Form_Unload();
    centre.showCentre();
    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(view.rows[0].kind, QStringLiteral(u"系统错误"));
    EXPECT_EQ(view.rows[1].kind, QStringLiteral("Notice"));
}

TEST_F(AlarmTest, UnwritableLogStillAddsTheRowAndReportsUnderWriteAlarminfo)
{
    // A directory at the log's path makes writing the log fail.
    ASSERT_TRUE(QDir(folder.root()).mkdir(AlarmLog::fileName())); // a folder where the file belongs

    centre.WriteAlarminfo(QStringLiteral("zero"), 4);

    // The row is still added and numbered, but with no log to read nothing is striped; the one
    // prompt names WriteAlarminfo and the path/file access error.
    EXPECT_EQ(view.numbers(), QStringList({"1"}));
    EXPECT_EQ(view.stripes, 0); // no log to read: nothing striped, no error
    const auto messages = prompts.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, ErrorScope::messageText(QStringLiteral("WriteAlarminfo"),
                                                        strevant::platform::vbError(vberr::PathFileAccessError)));
    EXPECT_EQ(messages[0].title, ErrorScope::title());

    // The clear buttons report under their own names.
    prompts.clear();
    // Each clear button runs under its own error scope, so its prompt starts with its own name.
    centre.cmdClear_Click();
    centre.cmdDelSel_Click();
    ASSERT_EQ(prompts.messages().size(), 2u);
    EXPECT_TRUE(prompts.messageTexts()[0].startsWith(QStringLiteral("cmdClear_Click(75)")));
    EXPECT_TRUE(prompts.messageTexts()[1].startsWith(QStringLiteral("cmdDelSel_Click(75)")));
}

TEST_F(AlarmTest, MissingProgramFolderReportsPathNotFound)
{
    // Writing into a program folder that does not exist is reported once, under WriteAlarminfo.
    const ProgramFolder gone(folder.file(QStringLiteral("missing")));
    AlarmCentre elsewhere(state, sub, settings, gone, mainWindow, prompts);
    elsewhere.WriteAlarminfo(QStringLiteral("m"), 4);
    ASSERT_EQ(prompts.messageTexts().size(), 1u);
    EXPECT_TRUE(prompts.messageTexts()[0].startsWith(QStringLiteral("WriteAlarminfo(76)")));
}

TEST_F(AlarmTest, MissingLogIsAnEmptyListAndNoFile)
{
    // Opening the centre with no log gives an empty list, no striping and no prompt, and creates
    // no log file.
    centre.showCentre();
    EXPECT_TRUE(view.loaded);
    EXPECT_TRUE(view.rows.empty());
    EXPECT_EQ(view.stripes, 0);
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(AlarmTest, LogsAreReadInTheirEncodingAndAppendedInIt)
{
    const QString line = QStringLiteral(u"1;系统错误;数据库未打开\r\n");
    const QString added = QStringLiteral(u"4;一般提示;新\r\n");
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;
    };
    // The log is read in whichever of these encodings it has, and the new line is appended in the
    // same encoding, with a leading BOM kept.
    const Case cases[] = {
        {"ANSI", encodeAnsi(line), encodeAnsi(QString(line + added))},
        {"UTF-8", line.toUtf8(), (line + added).toUtf8()},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + line.toUtf8(), "\xEF\xBB\xBF" + (line + added).toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write(AlarmLog::fileName(), c.before);
        // Unloading first makes showCentre load again and read the log written for this case.
        centre.Form_Unload();
        centre.showCentre();
        ASSERT_EQ(view.rows.size(), 1u);
        EXPECT_EQ(view.rows[0].kind, QStringLiteral(u"系统错误"));
        EXPECT_EQ(view.rows[0].message, QStringLiteral(u"数据库未打开"));
        centre.WriteAlarminfo(QStringLiteral(u"新"), 4);
        EXPECT_EQ(logBytes(), c.after);
    }
}

TEST_F(AlarmTest, RaisingFollowsTheTwoSwitches)
{
    struct Case {
        bool save;
        bool show;
        bool recorded;
        bool shown;
    };
    // A row is recorded only with the save switch on. The centre is shown when either switch is
    // on, because recording alone loads and shows it, and the main window is hidden exactly when
    // the centre shows.
    const Case cases[] = {
        {true, true, true, true},
        {true, false, true, true}, // recording loads and shows a closed centre by itself
        {false, true, false, true},
        {false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "save " << c.save << " show " << c.show);
        // Each case starts with no log and the centre unloaded.
        QFile::remove(logPath());
        centre.Form_Unload();
        state.AlarmAutoSave = c.save;
        state.AlarmAutoShow = c.show;

        centre.raiseAlarm(QStringLiteral("m"), 4);
        EXPECT_EQ(QFile::exists(logPath()), c.recorded);
        EXPECT_EQ(view.rows.size(), c.recorded ? 1u : 0u);
        EXPECT_EQ(view.visible, c.shown);
        EXPECT_EQ(mainWindow.visible, !c.shown);
    }
}

TEST_F(AlarmTest, MenuOpensTheCentreInPlaceOfTheMainWindowAndUnloadingRestoresIt)
{
    writeLog(FiveLines);
    // Opening from the menu sets frmAlarmFlag to 1.
    centre.openFromMenu();
    EXPECT_FALSE(mainWindow.visible);
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(state.frmAlarmFlag, 1);

    centre.WriteAlarminfo(QStringLiteral("while open"), 3); // no second load
    EXPECT_EQ(view.loads, 1);
    EXPECT_EQ(view.numbers().last(), QStringLiteral("6"));
    EXPECT_EQ(state.QovErrorType, 3);

    // Dismissing clears the current kind and the menu flag, unloads the centre and shows the main
    // window again.
    centre.cmdAlarm_Click();
    EXPECT_EQ(state.QovErrorType, 0);
    EXPECT_EQ(state.frmAlarmFlag, 0);
    EXPECT_FALSE(view.loaded);
    EXPECT_TRUE(mainWindow.visible);
}

TEST_F(AlarmTest, LoadAppliesCaptionsWithoutCheckingTheLanguageFile)
{
    // Captions come from the test resources' language file; the second half points at a missing
    // file and expects empty captions rather than an error.
    language.LangFilePath = strevant::test::resourcesDir() + QStringLiteral("/lngCH.ini");
    centre.showCentre();
    EXPECT_EQ(view.captions.window, QStringLiteral(u"系统报警信息中心"));
    EXPECT_EQ(view.captions.chkSave, QStringLiteral(u"自动保存"));
    EXPECT_EQ(view.captions.chkAutoShow, QStringLiteral(u"自动弹出"));
    EXPECT_EQ(view.captions.cmdDelSel, QStringLiteral(u"删除选定"));
    EXPECT_EQ(view.captions.cmdClear, QStringLiteral(u"全部清除"));
    EXPECT_EQ(view.captions.cmdAlarm, QStringLiteral(u"解除报警"));
    EXPECT_EQ(view.captions.columns,
              QStringList({QStringLiteral(u"流水编号"), QStringLiteral(u"报警类型"), QStringLiteral(u"报警信息")}));

    centre.Form_Unload();
    language.LangFilePath = folder.file(QStringLiteral("lngXX.ini")); // no such file
    centre.showCentre();
    EXPECT_EQ(view.captions.window, QString());
    EXPECT_EQ(view.captions.cmdAlarm, QString());
    EXPECT_EQ(view.captions.columns, QStringList({QString(), QString(), QString()}));
}

TEST_F(AlarmTest, LoadSetsTheBoxesFromTheStoreAndWritesBackThoseThatAreOn)
{
    centre.showCentre(); // keys never written: both on, and stored so
    EXPECT_TRUE(view.save);
    EXPECT_TRUE(view.autoShow);
    EXPECT_EQ(stored(AlarmAutoSaveKey), QStringLiteral("1"));
    EXPECT_EQ(stored(AlarmAutoShowKey), QStringLiteral("1"));

    // Each check box writes 0 to the store as soon as it is clicked.
    centre.chkSave_Click(false);
    centre.chkAutoShow_Click(false);
    EXPECT_EQ(stored(AlarmAutoSaveKey), QStringLiteral("0"));
    EXPECT_EQ(stored(AlarmAutoShowKey), QStringLiteral("0"));
    centre.Form_Unload();
    centre.showCentre();
    EXPECT_FALSE(view.save);
    EXPECT_FALSE(view.autoShow);
    EXPECT_EQ(stored(AlarmAutoSaveKey), QStringLiteral("0"));
    // The running switches change only when the main window is activated.
    EXPECT_TRUE(state.AlarmAutoSave);
    EXPECT_TRUE(state.AlarmAutoShow);
}

TEST_F(AlarmTest, ActivationReadsBothSwitchesAndKeepsAnUnreadableOne)
{
    struct Case {
        const char* save; // nullptr: never written
        const char* show;
        bool expectSave;
        bool expectShow;
        bool error;
    };
    // The values accept 0 and 1 as well as true and false written either way. A value that cannot
    // be read raises one prompt under the scope's name and leaves that switch as it was, while the
    // other switch is still read.
    const Case cases[] = {
        {nullptr, nullptr, true, true, false},
        {"0", "1", false, true, false},
        {"1", "0", true, false, false},
        {"False", "true", false, true, false},
        {"junk", "0", false, false, true}, // AutoSave keeps its previous value (false)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.save ? c.save : "unset") << "/" << (c.show ? c.show : "unset"));
        // Each case uses its own settings file, named by the case's index, so no earlier case's
        // keys are read.
        SettingsStore store(folder.file(QStringLiteral("switches/%1.ini").arg(&c - cases)));
        if (c.save) {
            store.write(AlarmSection, AlarmAutoSaveKey, QString::fromLatin1(c.save));
        }
        if (c.show) {
            store.write(AlarmSection, AlarmAutoShowKey, QString::fromLatin1(c.show));
        }
        state.AlarmAutoSave = false;
        state.AlarmAutoShow = true;
        prompts.clear();
        {
            ErrorScope err(prompts, QStringLiteral("Form_Activate"));
            readAlarmSwitches(state, store, err);
        }
        EXPECT_EQ(state.AlarmAutoSave, c.expectSave);
        EXPECT_EQ(state.AlarmAutoShow, c.expectShow);
        EXPECT_EQ(prompts.messages().size(), c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_TRUE(prompts.messageTexts()[0].startsWith(QStringLiteral("Form_Activate(13)")));
        }
    }
}

TEST_F(AlarmTest, RowNumberStopsAtItsLimit)
{
    // Writes LoadNumLimit + 2 lines, each a valid kind-4 line.
    QByteArray log;
    for (int i = 0; i < AlarmCentre::LoadNumLimit + 2; ++i) {
        log += "4;T;m\r\n";
    }
    folder.write(AlarmLog::fileName(), log);
    centre.showCentre();
    ASSERT_EQ(view.rows.size(), static_cast<size_t>(AlarmCentre::LoadNumLimit + 2));
    // Numbers count up to 32767 and then stay there: both extra rows and the next recorded alarm
    // repeat it, and LoadNum ends at LoadNumLimit with no prompt.
    EXPECT_EQ(view.rows[AlarmCentre::LoadNumLimit - 2].number, QStringLiteral("32766"));
    EXPECT_EQ(view.rows[AlarmCentre::LoadNumLimit - 1].number, QStringLiteral("32767"));
    EXPECT_EQ(view.rows.back().number, QStringLiteral("32767"));
    centre.WriteAlarminfo(QStringLiteral("more"), 4);
    EXPECT_EQ(view.rows.back().number, QStringLiteral("32767"));
    EXPECT_EQ(centre.LoadNum(), AlarmCentre::LoadNumLimit);
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(AlarmTest, WithoutAWindowTheLogIsStillWritten)
{
    // With no view attached, raiseAlarm still writes the log line and sets the current kind, and
    // the main window stays shown.
    centre.setView(nullptr);
    centre.raiseAlarm(QStringLiteral("early"), 1);
    EXPECT_EQ(logLines(), QStringList({QStringLiteral(u"1;系统错误;early")}));
    EXPECT_EQ(state.QovErrorType, 1);
    EXPECT_TRUE(mainWindow.visible);
}

TEST_F(AlarmTest, AFullDiskIsToldAsDiskFullAndLeavesTheLogAsItWas)
{
    const QString small = folder.file(QStringLiteral("small"));
    QDir().mkpath(small);
    // Runs in a child process that gets its own mount namespace and mounts a 256 KiB tmpfs over
    // small, so filling it affects nothing outside; if either step fails, the test is skipped.
    const ChildResult child = runInChild([&](ChildResult& out) {
        QString why = strevant::test::ownMountNamespace();
        if (why.isEmpty()) {
            why = strevant::test::mountTmpfs(small, 256 * 1024);
        }
        if (!why.isEmpty()) {
            out.skipped = why;
            return;
        }
        appendWithoutRoom(out, small, [&] {
            // Fills the file system until only 4096 bytes are free, less than the 20000-character
            // message needs.
            return strevant::test::fillUntilFree(small + QStringLiteral("/filler"), 4096)
                ? QString()
                : QStringLiteral("the small file system cannot be filled");
        });
    });
    if (!child.skipped.isEmpty()) {
        GTEST_SKIP() << child.skipped.toStdString();
    }
    // The child must finish; otherwise its recorded exception or signal is printed.
    ASSERT_TRUE(child.finished) << child["exception"].toStdString() << child["signal"].toStdString();
    const QString box =
        ErrorScope::messageText(QStringLiteral("WriteAlarminfo"), strevant::platform::vbError(vberr::DiskFull));
    // Both rounds show the DiskFull prompt under WriteAlarminfo; the first leaves no log behind,
    // and the second leaves the earlier log unchanged.
    EXPECT_EQ(child["no log: boxes"], box);
    EXPECT_EQ(child["no log: made"], QStringLiteral("0"));
    EXPECT_EQ(child["log: boxes"], box);
    EXPECT_EQ(child["log: kept"], QStringLiteral("1"));
}

TEST_F(AlarmTest, AWriteFailingOtherwiseKeepsItsNumber)
{
    // Files may not grow past 8 KB: writes fail with EFBIG.
    const ChildResult child = runInChild([&](ChildResult& out) {
        // Sets the limit inside the child, so the parent's own writes are unaffected; the earlier
        // log of FiveLines fits under it.
        appendWithoutRoom(out, folder.root(), [] {
            strevant::test::limitFileSize(8192);
            return QString();
        });
    });
    ASSERT_TRUE(child.finished) << child["exception"].toStdString() << child["signal"].toStdString();
    // Any other write failure, here one past the size limit, shows as DeviceIoError, and the log
    // is left just as in the disk-full test.
    const QString box =
        ErrorScope::messageText(QStringLiteral("WriteAlarminfo"), strevant::platform::vbError(vberr::DeviceIoError));
    EXPECT_EQ(child["no log: boxes"], box);
    EXPECT_EQ(child["no log: made"], QStringLiteral("0"));
    EXPECT_EQ(child["log: boxes"], box);
    EXPECT_EQ(child["log: kept"], QStringLiteral("1"));
}
