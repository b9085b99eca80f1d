#include "core/frmalarm.h"

#include "core/alarm.h"
#include "core/clslvsb.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "panels/csspanel.h"
#include "platform/codepage.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/screenunits.h"
#include "platform/settingsstore.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace strevant::core;
using strevant::platform::encodeAnsi;
using strevant::platform::ProgramFolder;
using strevant::platform::ScriptedPrompts;
using strevant::platform::SettingsStore;
using strevant::platform::toQColor;
using strevant::platform::twipsToPixels;
using strevant::test::TempFolder;

namespace {

// The offscreen platform cannot raise a window that is already shown.
void quietRaise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only messages containing this phrase are dropped; every other message is passed to Qt's
    // default output, so real warnings still appear.
    if (!message.contains(QLatin1String("does not support raise()"))) {
        qt_message_output(type, context, message);
    }
}

// Members are built in declaration order, so the form exists before the constructor body runs. The
// language path set there still takes effect, which shows that captions are read when the centre
// is shown rather than when the form is built.
class FrmAlarmTest : public ::testing::Test {
protected:
    FrmAlarmTest() { language.LangFilePath = strevant::test::resourcesDir() + QStringLiteral("/lngCH.ini"); }
    // The previous handler is kept so that TearDown can put it back and the filter does not leak
    // into other tests.
    void SetUp() override { previousHandler = qInstallMessageHandler(quietRaise); }
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // The log holds one "number;type;message" line per row, ending in CRLF. It is written
    // ANSI-encoded, so the centre must decode it to get the Chinese texts back.
    void writeLog(const QString& text) const { folder.write(AlarmLog::fileName(), encodeAnsi(text)); }
    // Reads the list in its current display order, so after a sort the result shows the sorted
    // order, not the log order.
    QStringList column(int c) const
    {
        QStringList texts;
        for (int i = 0; i < form.lvAlarm->topLevelItemCount(); ++i) {
            texts << form.lvAlarm->topLevelItem(i)->text(c);
        }
        return texts;
    }

    TempFolder folder;
    ProgramFolder program{folder.root()};
    LanguageState language;
    ScriptedPrompts prompts;
    ModuleSub sub{program, language, prompts};
    SettingsStore settings{folder.file(QStringLiteral("config/Strevant.ini"))};
    AlarmState state;
    MainWindowStandIn mainWindow;
    AlarmCentre centre{state, sub, settings, program, mainWindow, prompts};
    frmAlarm form{centre};
    QtMessageHandler previousHandler = nullptr;
};

// Each value is converted on its own, so a design rectangle given in twips maps straight onto the
// pixel geometry that Qt reports.
QRect twips(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

} // namespace

TEST_F(FrmAlarmTest, GrabbedCentreRendersItsControls)
{
    // Three log rows plus one written row give four rows numbered 1 to 4, as column(0) shows
    // below.
    writeLog(QStringLiteral(u"1;系统错误;数据库未打开\r\n2;试验报警;过载\r\n4;一般提示;零点未应答\r\n"));
    centre.WriteAlarminfo(QStringLiteral(u"导出失败"), 3);
    ASSERT_TRUE(form.isVisible());
    // Opening the centre for a new alarm hides the main window.
    EXPECT_FALSE(mainWindow.visible);

    EXPECT_EQ(form.size(), QSize(601, 335));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form.windowTitle(), QStringLiteral(u"系统报警信息中心"));
    EXPECT_EQ(form.lvAlarm->geometry(), twips(135, 120, 7020, 4140));
    EXPECT_EQ(form.CSSPanel1->geometry(), twips(7320, 120, 1455, 4095));
    EXPECT_EQ(form.CSSPanel1->Caption(), QString());
    EXPECT_EQ(form.chkSave->parentWidget(), form.CSSPanel1);
    EXPECT_EQ(form.chkSave->geometry(), twips(120, 480, 1275, 240));
    EXPECT_EQ(form.cmdClear->geometry(), twips(120, 3240, 1215, 375));
    EXPECT_EQ(form.cmdAlarm->geometry(), twips(3600, 4395, 1620, 450));
    EXPECT_EQ(form.chkSave->text(), QStringLiteral(u"自动保存"));
    EXPECT_EQ(form.chkAutoShow->text(), QStringLiteral(u"自动弹出"));
    EXPECT_EQ(form.cmdClear->text(), QStringLiteral(u"全部清除"));
    EXPECT_EQ(form.cmdAlarm->text(), QStringLiteral(u"解除报警"));
    EXPECT_EQ(form.cmdDelSel->text(), QStringLiteral(u"删除选定"));
    // cmdDelSel carries a caption but stays hidden while the other six controls show.
    EXPECT_FALSE(form.cmdDelSel->isVisible());
    for (QWidget* w : {static_cast<QWidget*>(form.lvAlarm), static_cast<QWidget*>(form.CSSPanel1),
                       static_cast<QWidget*>(form.chkSave), static_cast<QWidget*>(form.chkAutoShow),
                       static_cast<QWidget*>(form.cmdClear), static_cast<QWidget*>(form.cmdAlarm)}) {
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    }
    // Both switches start checked, so each first click in SwitchClicksWriteTheStoreAtOnce stores
    // "0".
    EXPECT_TRUE(form.chkSave->isChecked());
    EXPECT_TRUE(form.chkAutoShow->isChecked());
    EXPECT_EQ(form.lvAlarm->headerItem()->text(0), QStringLiteral(u"流水编号"));
    EXPECT_EQ(form.lvAlarm->headerItem()->text(2), QStringLiteral(u"报警信息"));
    // Rows read from the log show the type text from the file. The row written with type 3 shows
    // the bare number "3" in that column.
    EXPECT_EQ(column(0), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(column(1), QStringList({QStringLiteral(u"系统错误"), QStringLiteral(u"试验报警"),
                                      QStringLiteral(u"一般提示"), QStringLiteral("3")}));
    EXPECT_EQ(column(2).last(), QStringLiteral(u"导出失败"));

    const QImage shot = form.grab().toImage();
    const QString dir = qEnvironmentVariable("STREVANT_GRAB_DIR");
    if (!dir.isEmpty()) {
        shot.save(QDir(dir).filePath(QStringLiteral("frmAlarm.png")));
    }
    // The grab is scaled by the device pixel ratio, so the pixel samples below assume a ratio of
    // 1.
    ASSERT_EQ(shot.size(), form.size() * shot.devicePixelRatio());

    // Stripes behind the first three rows, on the message column's empty right end.
    const QRect list = form.lvAlarm->geometry();
    // Adding the viewport's offset skips the header, so top is where the first row starts.
    const int top = list.top() + form.lvAlarm->viewport()->y();
    const int h = form.lvAlarm->visualItemRect(form.lvAlarm->topLevelItem(0)).height();
    // A point 8 pixels inside the right edge lies past the end of the short messages, so only the
    // row background is sampled.
    const int x = list.right() - 8;
    // Rows 0 and 2 share one colour and row 1 has the other, which shows that the rows alternate.
    EXPECT_EQ(shot.pixelColor(x, top + h / 2), toQColor(0x80000005u));
    EXPECT_EQ(shot.pixelColor(x, top + h + h / 2), QColor(0xD0, 0xEA, 0xF4));
    EXPECT_EQ(shot.pixelColor(x, top + 2 * h + h / 2), toQColor(0x80000005u));
    // The panel's face, between its switches and buttons.
    const QRect panel = form.CSSPanel1->geometry();
    EXPECT_EQ(shot.pixelColor(panel.left() + 40, panel.top() + twipsToPixels(1800)), toQColor(0x8000000Fu));

    // Text and icons make many colours in the list and on the buttons.
    QSet<QRgb> listColours;
    // Every second pixel in each direction is sampled. A plain background would give only a few
    // colours, so more than 20 shows that text and icons were painted.
    for (int y = list.top(); y < list.bottom(); y += 2) {
        for (int x2 = list.left(); x2 < list.right(); x2 += 2) {
            listColours.insert(shot.pixel(x2, y));
        }
    }
    EXPECT_GT(listColours.size(), 20);
    QSet<QRgb> buttonColours;
    const QRect button = form.cmdAlarm->geometry();
    // The button is scanned pixel by pixel. More than four colours means a caption or image was
    // drawn over the face.
    for (int y = button.top(); y < button.bottom(); ++y) {
        for (int x2 = button.left(); x2 < button.right(); ++x2) {
            buttonColours.insert(shot.pixel(x2, y));
        }
    }
    EXPECT_GT(buttonColours.size(), 4);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(FrmAlarmTest, CaptionsAreEmptyWithoutTheLanguageFile)
{
    // This path lies in the empty temporary folder, so the lookup finds no file and each caption
    // reads back empty.
    language.LangFilePath = folder.file(QStringLiteral("lngCH.ini")); // not there
    centre.showCentre();
    EXPECT_EQ(form.windowTitle(), QString());
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(form.chkSave), static_cast<QAbstractButton*>(form.chkAutoShow),
                               static_cast<QAbstractButton*>(form.cmdDelSel), static_cast<QAbstractButton*>(form.cmdClear),
                               static_cast<QAbstractButton*>(form.cmdAlarm)}) {
        EXPECT_EQ(b->text(), QString()) << b->objectName().toStdString();
    }
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(form.lvAlarm->headerItem()->text(c), QString()) << c;
    }
}

TEST_F(FrmAlarmTest, SwitchClicksWriteTheStoreAtOnce)
{
    centre.showCentre();
    form.chkSave->click();
    // The store changes at the moment of each click, with no dialog to confirm and no close
    // needed.
    EXPECT_EQ(settings.read(AlarmSection, AlarmAutoSaveKey), QStringLiteral("0"));
    form.chkAutoShow->click();
    EXPECT_EQ(settings.read(AlarmSection, AlarmAutoShowKey), QStringLiteral("0"));
    form.chkSave->click();
    EXPECT_EQ(settings.read(AlarmSection, AlarmAutoSaveKey), QStringLiteral("1"));
    EXPECT_TRUE(state.AlarmAutoSave); // applied when the main window is next activated
}

TEST_F(FrmAlarmTest, HeadingClicksSortAsTextsFlippingTheOrderEveryClick)
{
    for (int i = 1; i <= 10; ++i) {
        // Because 7 and 10 share no factor, (i*7)%10 runs through every digit for i from 1 to 10.
        // This gives ten different messages, "mh", "me", "mb" and so on, out of alphabetical
        // order.
        centre.WriteAlarminfo(QStringLiteral("m%1").arg(QChar(u'a' + (i * 7) % 10)), 4);
    }
    ASSERT_EQ(column(0), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));

    QHeaderView* header = form.lvAlarm->header();
    Q_EMIT header->sectionClicked(0); // first click: descending
    // The sort compares the numbers as text, so "10" falls between "2" and "1" in descending
    // order, and between "1" and "2" in ascending order.
    EXPECT_EQ(column(0), QStringList({"9", "8", "7", "6", "5", "4", "3", "2", "10", "1"}));
    Q_EMIT header->sectionClicked(0);
    EXPECT_EQ(column(0), QStringList({"1", "10", "2", "3", "4", "5", "6", "7", "8", "9"}));

    Q_EMIT header->sectionClicked(2); // another column flips the order too
    // Clicking a new column does not reset the order: it flips the ascending order left by the
    // previous click to descending.
    EXPECT_EQ(form.sortKey(), 2);
    EXPECT_EQ(form.sortOrder(), Qt::DescendingOrder);
    const QStringList messages = column(2);
    QStringList sorted = messages;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    EXPECT_EQ(messages, sorted);

    Q_EMIT header->sectionClicked(0); // ascending again; new rows take their place
    centre.WriteAlarminfo(QStringLiteral("late"), 4);
    // A row added while the list is sorted is placed by the sort, so "11" lands between "10" and
    // "2".
    EXPECT_EQ(column(0), QStringList({"1", "10", "11", "2", "3", "4", "5", "6", "7", "8", "9"}));

    // A reopened centre starts unsorted, in log order.
    form.close();
    centre.showCentre();
    EXPECT_FALSE(form.isSorted());
    EXPECT_EQ(column(0).first(), QStringLiteral("12"));
    EXPECT_EQ(column(2).last(), QStringLiteral("late"));
}

TEST_F(FrmAlarmTest, CloseBoxUnloadsAndRestoresTheMainWindow)
{
    centre.openFromMenu();
    centre.WriteAlarminfo(QStringLiteral("over-load"), 2);
    // While the form is loaded, frmAlarmFlag is 1 and QovErrorType holds the type of the last
    // alarm written.
    ASSERT_EQ(state.frmAlarmFlag, 1);
    ASSERT_EQ(state.QovErrorType, 2);

    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.isLoaded());
    // Closing unloads the form: it empties the list, zeroes both state fields and shows the main
    // window again.
    EXPECT_EQ(form.lvAlarm->topLevelItemCount(), 0);
    EXPECT_EQ(state.frmAlarmFlag, 0);
    EXPECT_EQ(state.QovErrorType, 0);
    EXPECT_TRUE(mainWindow.visible);

    centre.WriteAlarminfo(QStringLiteral("over-load"), 2); // recorded again, centre back
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(column(0), QStringList({"2", "3"}));
}

TEST_F(FrmAlarmTest, ButtonsClearTheAlarmAndTheLog)
{
    writeLog(QStringLiteral("4;T;a\r\n4;T;b\r\n"));
    centre.WriteAlarminfo(QStringLiteral("c"), 1);
    ASSERT_EQ(form.lvAlarm->topLevelItemCount(), 3);

    form.cmdClear->click();
    EXPECT_EQ(form.lvAlarm->topLevelItemCount(), 0);
    EXPECT_TRUE(folder.read(AlarmLog::fileName()).isEmpty());
    // Clearing empties the list and the log file but leaves the alarm type set. The form also
    // stays open.
    EXPECT_EQ(state.QovErrorType, 1);
    EXPECT_TRUE(form.isVisible());

    form.cmdAlarm->click();
    // Only cmdAlarm resets the alarm type. It also hides the centre and brings the main window
    // back.
    EXPECT_EQ(state.QovErrorType, 0);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(mainWindow.visible);
}

TEST(FrmAlarmIcons, FourDrawnAndDistinct)
{
    QList<QImage> images;
    for (int i = 1; i <= 4; ++i) {
        // Icons are indexed from 1 to 4, the same range as the alarm types written in the tests
        // above.
        images << frmAlarm::alarmIcon(i).pixmap(16, 16).toImage();
        ASSERT_FALSE(images.last().isNull());
        // Pixel (8, 10) lies inside every icon's drawing, so a fully transparent pixel there would
        // mean a blank image.
        EXPECT_NE(images.last().pixelColor(8, 10).alpha(), 0) << i; // drawn, not blank
    }
    for (int a = 0; a < 4; ++a) {
        // Each pair is compared once, six pairs in all, so no two types share an icon.
        for (int b = a + 1; b < 4; ++b) {
            EXPECT_NE(images[a], images[b]) << a + 1 << " and " << b + 1;
        }
    }
}
