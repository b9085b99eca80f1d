/*
 * Drives the settings dialogs (display settings, control options, about box and serial settings)
 * against the shared admin fixture. The fixture's scripted prompts record message boxes, colour
 * dialogs and URL opens instead of showing them. Each test builds a dialog over the fixture's
 * context, works its widgets, and then checks what landed in the INI stores in the program folder:
 * Strevant.ini through settings and ParamInfo.ini through folder and sub. Captions come from the
 * fixture's language file, or from the dialogs' built-in Chinese texts when that file is cleared
 * or missing. Read-only files force the write-failure paths, and the tests stop unless
 * PermissionsEnforced reports that such permissions take effect.
 */
#include "admin/controloptions.h"
#include "admin/frmabout.h"
#include "admin/frmcomset.h"
#include "admin/frmsetting.h"
#include "admin/frmsysinfo.h"

#include "adminfixture.h"
#include "device/devicestate.h"
#include "support/permissions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace strevant;
using admin::ChartColour;

namespace {

class SettingsWindows : public test::AdminFixture {
protected:
    // Path of ParamInfo.ini inside the temporary program folder; the file may not exist yet.
    QString paramInfo() const { return folder.file(QStringLiteral("ParamInfo.ini")); }
    void writeParamInfo(const QByteArray& bytes) { folder.write(QStringLiteral("ParamInfo.ini"), bytes); }
    // Raw bytes of the settings store, compared byte for byte to show that a step wrote nothing.
    QByteArray storeBytes() const { return folder.read(QStringLiteral("Strevant.ini")); }
    QString stored(const char* section, const char* key) const
    {
        return settings.read(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"));
    }

    // The dialog changes these variables through colours, and the test reads them back after each
    // click.
    platform::OleColor back = 0x808000, textColour = 0, curve = 0xFF00, grid = 0xFFC0C0;
    admin::ChartColours colours{back, textColour, curve, grid};
};

TEST_F(SettingsWindows, DisplaySettingsLoadWithoutWritingAndStoreEachChange)
{
    settings.write(QStringLiteral("Settings"), QStringLiteral("CoName"), QStringLiteral("Lab"));
    settings.write(QStringLiteral("GridSet"), QStringLiteral("GridType"), QStringLiteral("x"));
    // Snapshot taken before the form loads, to compare against afterwards.
    const QByteArray before = storeBytes();
    admin::frmSysInfo w(ctx, colours);
    w.Form_Activate();
    EXPECT_EQ(storeBytes(), before);
    EXPECT_EQ(w.txtCoName->text(), QStringLiteral("Lab"));
    EXPECT_EQ(w.windowTitle(), text("SysInfo", "Ctr1"));
    // A line style that does not convert: the list stays, the box tells.
    EXPECT_EQ(w.cmbLine->currentIndex(), 0);
    // GridType "x" is the line style that fails to convert; the single message carries the routine
    // name and a number as its prefix.
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("Form_Activate(frmsysinfo)(13)")));

    // The dialog opens at the last result (black first); Cancel stores the
    // unchanged colour again, a choice sets the variable at once.
    prompts.queueColor(0x0000FFu);
    // The queued colour answers the dialog, and 0x0000FF is stored as its decimal text 255.
    w.colourBox_Click(ChartColour::Curve);
    EXPECT_EQ(curve, 0x0000FFu);
    EXPECT_EQ(stored("ManageColor", "CurOperColor"), QStringLiteral("255"));
    // With nothing queued, the dialog gives back the colour it opened with, so back keeps 0x808000
    // and its decimal form 8421376 is written.
    w.colourBox_Click(ChartColour::Back);
    EXPECT_EQ(back, 0x808000u);
    EXPECT_EQ(stored("ManageColor", "BakWinColor"), QStringLiteral("8421376"));
    const auto calls = prompts.calls();
    ASSERT_GE(calls.size(), 3u);
    // The second-last call is the curve dialog, opened at 0 because no result existed yet; the
    // last call is the back dialog, opened at the curve's chosen 0x0000FF.
    EXPECT_EQ(calls[calls.size() - 2].colour, 0u);
    EXPECT_EQ(calls.back().colour, 0x0000FFu);

    // Each text edit is stored at once, and the company name is trimmed of surrounding spaces.
    w.txtCoName->setText(QStringLiteral("  New Lab  "));
    EXPECT_EQ(stored("Settings", "CoName"), QStringLiteral("New Lab"));
    // Counts keep only their leading digits: "12ab" stores 12, and "ab", which has none, stores 0.
    w.txtHNum->setText(QStringLiteral("12ab"));
    EXPECT_EQ(stored("GridSet", "HNum"), QStringLiteral("12"));
    w.txtVNum->setText(QStringLiteral("ab"));
    EXPECT_EQ(stored("GridSet", "VNum"), QStringLiteral("0"));

    // Default: the colours and counts, not the name.
    grid = 1;
    w.cmdDefault_Click();
    EXPECT_EQ(curve, 0x00FF00u);
    EXPECT_EQ(grid, 0xFFC0C0u);
    // 16761024 is 0xFFC0C0 written in decimal.
    EXPECT_EQ(stored("ManageColor", "GridColor"), QStringLiteral("16761024"));
    EXPECT_EQ(stored("GridSet", "HNum"), QStringLiteral("10"));
    EXPECT_EQ(stored("Settings", "CoName"), QStringLiteral("New Lab"));
}

TEST_F(SettingsWindows, DisplaySettingsWithoutLanguageFileKeepBuiltInCaptions)
{
    // The path names a language file that is never written.
    language.LangFilePath = folder.file(QStringLiteral("lngXX.ini"));
    settings.write(QStringLiteral("GridSet"), QStringLiteral("GridType"), QStringLiteral("9"));
    admin::frmSysInfo w(ctx, colours);
    w.Form_Activate();
    // With no language file, the captions fall back to the built-in Chinese texts.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("系统设置"));
    EXPECT_EQ(w.cmdOk->text(), QStringLiteral("确定"));
    // The back colour box shows the colour passed in through colours.
    EXPECT_EQ(w.boxColour(ChartColour::Back), 0x808000u);
    ASSERT_EQ(prompts.messages().size(), 1u); // GridType outside 0-5
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("Form_Activate(frmsysinfo)(380)")));
}

TEST_F(SettingsWindows, ControlOptionsNeedParamInfoAndWriteTheirKeys)
{
    device::DeviceSettings device;
    int debugFrameCalls = 0;
    // The callback counts how often the options ask for a debug frame.
    admin::ControlOptions options(device, program, [&] { ++debugFrameCalls; });
    {
        // Without ParamInfo.ini, the buttons change no variable, create no file and show no
        // message.
        admin::frmSetting w(ctx, options);
        EXPECT_TRUE(w.Option1->isChecked()); // YieldMethod 0
        w.Option11->setChecked(true);
        w.Command1_Click();
        w.Command2_Click();
        EXPECT_EQ(device.YieldMethod, 0);
        EXPECT_EQ(debugFrameCalls, 0);
        EXPECT_FALSE(QFile::exists(paramInfo()));
        EXPECT_TRUE(prompts.messages().empty());
    }
    // Once ParamInfo.ini exists with a MoveLen section the writes take place; its CRLF line
    // endings carry through to the result checked below.
    writeParamInfo("[MoveLen]\r\nYieldType=1\r\n");
    admin::frmSetting w(ctx, options);
    w.Option11->setChecked(true);
    w.Option5->setChecked(true); // the extensometer type does nothing
    w.Command1_Click();
    // Option11 selects yield method 4, which replaces the file's YieldType=1.
    EXPECT_EQ(device.YieldMethod, 4);
    w.Option7->setChecked(true);
    w.Command2_Click();
    EXPECT_EQ(device.Qovdebug, 1);
    // Command2 stores Qovdebug and asks for exactly one debug frame.
    EXPECT_EQ(debugFrameCalls, 1);
    w.Option9->setChecked(true);
    w.Command3_Click();
    EXPECT_EQ(device.AskBreakLength, 1);
    // Each command writes its own key into MoveLen, replacing YieldType in place and appending
    // Qovdebug and InputArea in the order clicked.
    EXPECT_EQ(folder.read(QStringLiteral("ParamInfo.ini")),
              QByteArray("[MoveLen]\r\nYieldType=4\r\nQovdebug=1\r\nInputArea=1\r\n"));

    // A write that fails is reported; the variable has changed (read-only file).
    QFile::setPermissions(paramInfo(), QFile::ReadOwner);
    // Without enforced permissions the owner could still write the file, and the failure path
    // would not be reached.
    const test::PermissionsEnforced enforced;
    ASSERT_TRUE(enforced.enforced());
    w.Option8->setChecked(true);
    w.Command2_Click();
    EXPECT_EQ(device.Qovdebug, 0);
    ASSERT_EQ(prompts.messages().size(), 1u);
    // The report's prefix holds the routine name and 75.
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("Command2_Click(75)")));
    QFile::setPermissions(paramInfo(), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(SettingsWindows, AboutBoxShowsVersionAndComputerAndOpensOnlyWebAddresses)
{
    {
        language.LangFilePath.clear();
        // The callback supplies the computer name shown in labComputer.
        admin::frmAbout w(ctx, [] { return QStringLiteral("LAB-PC"); });
        // With no language file, the version label keeps its built-in caption and shows no
        // version.
        EXPECT_EQ(w.labsysver->text(), QStringLiteral("系统版本号"));
        EXPECT_EQ(w.labComputer->text(), QStringLiteral("LAB-PC"));
    }
    useLanguage(2);
    // An empty computer name leaves the label on its caption.
    admin::frmAbout w(ctx, [] { return QString(); });
    EXPECT_EQ(w.labsysver->text(), text("About", "Ctr3") + QStringLiteral(" V3.0.771"));
    EXPECT_EQ(w.labComputer->text(), QStringLiteral("计算机名称"));
    // Clicking the address label reaches the prompts as an OpenUrl call.
    w.labaddress_Click();
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].kind, platform::ScriptedPrompts::Call::OpenUrl);
    // The address text is not a web address, so the scripted open refuses it.
    EXPECT_FALSE(prompts.openUrl(w.labaddress->text())); // the hyphens name nothing
    prompts.clear();
    // Clicking the email label opens nothing.
    w.labemail_Click();
    EXPECT_TRUE(prompts.calls().empty());
    // Label5 shows a box titled with the company name, whose text starts with two About captions
    // and a newline.
    w.Label5_Click();
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].title, text("system", "CoName"));
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(text("About", "Ctr2") + text("About", "Ctr9") + QLatin1Char('\n')));

    // Hovering underlines each link label, and moving over Frame1 clears both underlines.
    w.labaddress_MouseMove();
    w.labemail_MouseMove();
    EXPECT_TRUE(w.labaddress->font().underline());
    EXPECT_TRUE(w.labemail->font().underline());
    w.Frame1_MouseMove();
    EXPECT_FALSE(w.labaddress->font().underline());
    EXPECT_FALSE(w.labemail->font().underline());
}

TEST_F(SettingsWindows, SerialSettingsListThePortsAndStoreTheChoice)
{
    // The stored settings give port COM3, a frequency, and a Check value that is not in the
    // dialog's list.
    writeParamInfo("[CommSet]\r\nCOM=COM3\r\nFrequency=9600\r\nCheck=Weird\r\n");
    const QStringList ports{QStringLiteral("COM1"), QStringLiteral("COM3")};
    {
        // No language file: built-in entries, the stored port, no port list.
        language.LangFilePath.clear();
        // The callback lists the ports found on the machine; an empty optional means the list
        // could not be read.
        admin::frmComset w(ctx, [&] { return std::optional(ports); });
        // The port box holds 16 built-in entries, whatever ports are found.
        EXPECT_EQ(w.cmbcom->count(), 16);
        EXPECT_EQ(w.cmbcom->currentText(), QStringLiteral("COM3"));
        EXPECT_EQ(w.cmbadjust->currentIndex(), -1); // a stored value not in the list
        EXPECT_EQ(w.List1->count(), 0);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("串口设置"));
        EXPECT_TRUE(prompts.messages().empty());
    }
    useLanguage(2);
    // Snapshot used to show that Cancel writes nothing.
    const QByteArray before = folder.read(QStringLiteral("ParamInfo.ini"));
    {
        admin::frmComset w(ctx, [&] { return std::optional(ports); });
        // With a language file, the found ports are numbered from 1 in List1, and the first one is
        // selected instead of the stored COM3.
        EXPECT_EQ(w.List1->item(0)->text(), QStringLiteral("1: COM1"));
        EXPECT_EQ(w.List1->item(1)->text(), QStringLiteral("2: COM3"));
        EXPECT_EQ(w.cmbcom->currentText(), QStringLiteral("COM1"));
        w.cmdcancel_Click();
        EXPECT_EQ(folder.read(QStringLiteral("ParamInfo.ini")), before);
    }
    {
        // When the port list cannot be read, one box says "Cannot open key" under the title
        // Strevant, yet the dialog still fills its 16 entries and can save.
        admin::frmComset w(ctx, [] { return std::optional<QStringList>(); });
        ASSERT_EQ(prompts.messages().size(), 1u);
        EXPECT_EQ(prompts.messages()[0].text, QStringLiteral("Cannot open key"));
        EXPECT_EQ(prompts.messages()[0].title, QStringLiteral("Strevant"));
        EXPECT_EQ(w.cmbcom->count(), 16);
        w.cmdsave->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    const QString file = paramInfo();
    // Reads a CommSet key back through sub from ParamInfo.ini.
    auto read = [&](const char* key) { return sub.loadParStr(QStringLiteral("CommSet"), QString::fromLatin1(key)); };
    // Saving from the dialog without a port list kept the stored port COM3 and the frequency.
    EXPECT_EQ(read("COM"), QStringLiteral("COM3"));
    EXPECT_EQ(read("Frequency"), QStringLiteral("9600"));
    EXPECT_EQ(read("Check"), QString()); // nothing chosen: an empty value
    // Fields left unset, such as DataBit, are still written, each with an empty value.
    EXPECT_TRUE(folder.read(QStringLiteral("ParamInfo.ini")).contains("DataBit=\r\n"));

    // A failed write keeps the window open.
    prompts.clear();
    QFile::setPermissions(file, QFile::ReadOwner);
    const test::PermissionsEnforced enforced;
    ASSERT_TRUE(enforced.enforced());
    admin::frmComset w(ctx, [&] { return std::optional(ports); });
    // Result is preset to 0, so an acceptance would show up as a change.
    w.setResult(0);
    w.cmdSave_Click();
    EXPECT_EQ(w.result(), 0);
    ASSERT_EQ(prompts.messages().size(), 1u);
    // The write failure is reported with the routine name and 75 as its prefix.
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("cmdSave_Click(75)")));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace
