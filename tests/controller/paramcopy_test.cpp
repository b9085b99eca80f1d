/*
 * Checks ParamCopy against a ParamInfo.ini in a temporary folder. qovWritePara saves the hardware
 * boxes and the machine combo, and qovReadPara loads them back, using defaults for missing keys.
 * Command6_Click turns one load cell's linearisation table into a Maxpower key and six segments,
 * each with a base, a coefficient and a span. The fixture gives the copy a single form, program
 * folder, text lookup and set of scripted prompts. Each test sets boxes, calls one method, then
 * checks the file's keys or bytes and the prompt texts shown.
 */
#include "controller/paramcopy.h"

#include "controller/hardwareform.h"
#include "core/language.h"
#include "core/modulesub.h"
#include "platform/profile.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "support/permissions.h"
#include "support/testenv.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

using namespace strevant;
using strevant::controller::HardwareForm;
using strevant::controller::ParamCopy;

namespace {

class ParamCopyFixture : public ::testing::Test {
protected:
    // Members are built in declaration order, not in this list's order: temp exists before folder
    // takes its root, and form, folder, texts and prompts all exist before copy is given them.
    ParamCopyFixture() : folder(temp.root()), texts(folder, language, prompts), copy(form, folder, texts, prompts)
    {
        // Ctr38 and Ctr81 get short texts, so a save shows "Saved" and a refused table shows
        // "Check the table".
        language.LangFilePath = temp.write(QStringLiteral("lng.ini"),
                                           "[Hareware]\r\nCtr38=Saved\r\nCtr81=Check the table\r\n");
        form.setItems(QStringLiteral("ComMachine"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        // Each test starts on machine item 1 and load cell 0, so Command6_Click targets
        // Sensorsetting0 and Simulate0 to Simulate5 unless a test changes the combo.
        form.setListIndex(QStringLiteral("ComMachine"), 1);
        form.setItems(QStringLiteral("ComLoadcell"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        form.setListIndex(QStringLiteral("ComLoadcell"), 0);
        // Text24 to Text37 are the boxes table() fills; all "0" is the table as the window opens,
        // which Command6_Click refuses.
        for (int box = 24; box <= 37; ++box) {
            form.setText(QStringLiteral("Text%1").arg(box), QStringLiteral("0"));
        }
    }

    QString file() const { return temp.file(QStringLiteral("ParamInfo.ini")); }
    // A key as the file holds it; "<none>" when missing.
    QString key(const QString& section, const QString& name) const
    {
        return platform::getPrivateProfileString(section, name, QStringLiteral("<none>"), 500, file());
    }
    QStringList messages() const { return prompts.messageTexts(); }

    // The linearisation table: base, then (force, reading) for points 1 to 6.
    void table(const QString& base, const std::vector<std::pair<QString, QString>>& points,
               const QString& maxForce = QStringLiteral("500"))
    {
        form.setText(QStringLiteral("Text24"), base);
        for (int k = 1; k <= 6; ++k) {
            // Point k uses Text(23+2k) for force and Text(24+2k) for reading: point 1 is
            // Text25/Text26 and point 6 is Text35/Text36.
            form.setText(QStringLiteral("Text%1").arg(23 + 2 * k), points[std::size_t(k - 1)].first);
            form.setText(QStringLiteral("Text%1").arg(24 + 2 * k), points[std::size_t(k - 1)].second);
        }
        form.setText(QStringLiteral("Text37"), maxForce);
    }

    // Pins the C locale so that the decimal points in the expected strings do not depend on the
    // host's settings.
    test::LocaleGuard locale{QLocale::c()};
    test::TempFolder temp;
    platform::ProgramFolder folder;
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub texts;
    HardwareForm form;
    ParamCopy copy;
};

using Points = std::vector<std::pair<QString, QString>>;

Points validPoints()
{
    // With base 100, each point gives coefficient 0.1. For example, force 50 over reading 600
    // gives a span of 600-100=500 and 50/500=0.1.
    return {{"50", "600"}, {"10", "200"}, {"20", "300"}, {"30", "400"}, {"40", "500"}, {"60", "700"}};
}

} // namespace

// ---------------------------------------------------------------------------
// PC copy

TEST_F(ParamCopyFixture, SaveStoresEveryBoxTrimmedAndLowerCaseAndKeepsOtherKeys)
{
    // Keys already in the file must survive, including Simulate0's StrVaule and BVaule; only
    // KVaule is overwritten.
    temp.write(QStringLiteral("ParamInfo.ini"),
               "[Simulate0]\r\nKVaule=0.5\r\nStrVaule=500\r\nBVaule=100\r\n"
               "[MoveLen]\r\nOther=keep\r\n[SensorNum]\r\nGuageNo=7\r\n");
    // Text1, Text3 and Text5 go to Maxpower of load cells 0 to 2, and Text2, Text4 and Text6 go to
    // their coefficients. Save does not check them as numbers, so "Letters" is stored.
    const std::map<QString, QString> boxes{
        {"Text1", "1000"}, {"Text2", " 1.5E3 "}, {"Text3", "2000"}, {"Text4", "Letters"}, {"Text5", "3000"},
        {"Text6", "3"},    {"Text7", "0.01"},    {"Text8", "0.02"}, {"Text9", "0.03"},    {"Text10", "6"},
        {"Text11", "1385"}, {"Text12", "40"},    {"Text14", "2"},   {"Text18", "0.5"},
    };
    for (const auto& [box, text] : boxes) {
        form.setText(box, text);
    }
    form.setListIndex(QStringLiteral("ComMachine"), 2);
    EXPECT_EQ(copy.qovWritePara(), 1);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Saved")});

    const struct {
        const char* section;
        const char* key;
        const char* value;
    } expected[] = {
        {"MoveLen", "MlScale", "0.01"},        {"MoveLen", "MlScaleBig", "0.03"},  {"MoveLen", "LvdtScale", "0.02"},
        {"MoveLen", "guage", "0.5"},           {"MoveLen", "Other", "keep"},       {"CtlFrequence", "MachineType", "2"},
        {"CtlFrequence", "MaxSpeed", "1385"},  {"CtlFrequence", "ScrewLen", "6"},  {"CtlFrequence", "SpeedRate", "40"},
        {"CtlFrequence", "First", "1"},        {"SensorNum", "Number", "2"},       {"SensorNum", "GuageNo", "7"},
        {"Sensorsetting0", "Maxpower", "1000"}, {"Sensorsetting1", "Maxpower", "2000"},
        {"Sensorsetting2", "Maxpower", "3000"},
        // The linearisation's other keys survive the save.
        {"Simulate0", "StrVaule", "500"},      {"Simulate0", "BVaule", "100"},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(key(e.section, e.key), QString::fromLatin1(e.value)) << e.section << "/" << e.key;
    }
    // One coefficient box per load cell into all six of its segments.
    for (int s = 0; s < 18; ++s) {
        // Segments 0 to 5 take Text2, 6 to 11 take Text4 and 12 to 17 take Text6, each trimmed and
        // lower-cased: " 1.5E3 " becomes "1.5e3".
        const char* value = s < 6 ? "1.5e3" : s < 12 ? "letters" : "3";
        EXPECT_EQ(key(QStringLiteral("Simulate%1").arg(s), QStringLiteral("KVaule")), QString::fromLatin1(value)) << s;
    }
    // First is written with room for a sign.
    EXPECT_TRUE(temp.read(QStringLiteral("ParamInfo.ini")).contains("First= 1\r\n"));

    // No machine chosen: -1, and the next load leaves the combo as it was.
    form.setComboText(QStringLiteral("ComMachine"), QStringLiteral("typed"));
    // Typed text leaves the combo at index -1, and that value is saved.
    copy.qovWritePara();
    EXPECT_EQ(key("CtlFrequence", "MachineType"), QStringLiteral("-1"));
    form.setListIndex(QStringLiteral("ComMachine"), 1);
    // Reading -1 back keeps item 1 chosen.
    copy.qovReadPara();
    EXPECT_EQ(form.listIndex(QStringLiteral("ComMachine")), 1);
}

TEST_F(ParamCopyFixture, LoadFillsTheBoxesWithDefaultsCutsAndTheGaugeFromGuageNo)
{
    // No file: the defaults.
    form.setListIndex(QStringLiteral("ComMachine"), 2);
    form.setText(QStringLiteral("Text38"), QStringLiteral("keep"));
    // With no file, qovReadPara still returns 1, shows nothing and creates no file.
    EXPECT_EQ(copy.qovReadPara(), 1);
    // Each loaded box falls back to "0", except the three coefficient boxes, which get "1". Text38
    // is not loaded and keeps its text.
    for (const char* box : {"Text1", "Text3", "Text5", "Text7", "Text8", "Text9", "Text10", "Text11", "Text12",
                            "Text14", "Text18"}) {
        EXPECT_EQ(form.text(QString::fromLatin1(box)), QStringLiteral("0")) << box;
    }
    for (const char* box : {"Text2", "Text4", "Text6"}) {
        EXPECT_EQ(form.text(QString::fromLatin1(box)), QStringLiteral("1")) << box;
    }
    EXPECT_EQ(form.listIndex(QStringLiteral("ComMachine")), 0);
    EXPECT_EQ(form.text(QStringLiteral("Text38")), QStringLiteral("keep"));
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_FALSE(QFile::exists(file()));

    // Sensorsetting1 and Simulate6 are absent, so Text3 and Text4 keep their defaults. Simulate1
    // is ignored: only the first segment of each load cell (Simulate0, 6 and 12) is loaded.
    temp.write(QStringLiteral("ParamInfo.ini"),
               "[Sensorsetting0]\r\nMaxpower=12345678901234567890\r\n[Sensorsetting2]\r\nMaxpower=3000\r\n"
               "[Simulate0]\r\nKVaule=0.2\r\n[Simulate1]\r\nKVaule=0.9\r\n[Simulate12]\r\nKVaule=0.4\r\n"
               "[MoveLen]\r\nMlScale=0.01\r\nguage=0.7\r\n[CtlFrequence]\r\nMaxSpeed=1385\r\n"
               "[SensorNum]\r\nNumber=2\r\nGuageNo=0.3\r\n");
    copy.qovReadPara();
    // The 20-digit Maxpower is cut to its first 14 characters.
    const std::map<QString, QString> expected{
        {"Text1", "12345678901234"}, {"Text3", "0"},    {"Text5", "3000"},   {"Text2", "0.2"}, {"Text4", "1"},
        {"Text6", "0.4"},            {"Text7", "0.01"}, {"Text11", "1385"},  {"Text14", "2"},
        // Loaded from the key the main window reads, not from the saved one.
        {"Text18", "0.3"},
    };
    for (const auto& [box, text] : expected) {
        EXPECT_EQ(form.text(box), text) << box.toStdString();
    }
}

TEST_F(ParamCopyFixture, MachineTypeChoosesOnlyItemsZeroToTwo)
{
    // An item is chosen only when the value reads as 0, 1 or 2 after rounding half to even: 1.5
    // and 2.5 both give 2, and 0.4 gives 0. Text and a missing key read as 0. Values outside that
    // range, or past the double range, leave the combo as it was.
    const struct {
        const char* stored; // nullptr: no key
        int before;
        int after;
    } cases[] = {
        {"2", 1, 2}, {"0", 1, 0},   {"5", 1, 1},      {"-1", 2, 2}, {"letters", 2, 0},
        {"1.5", 0, 2}, {"2.5", 0, 2}, {"0.4", 2, 0}, {nullptr, 2, 0}, {"1e999", 1, 1},
    };
    for (const auto& c : cases) {
        QFile::remove(file());
        if (c.stored != nullptr) {
            temp.write(QStringLiteral("ParamInfo.ini"), QByteArray("[CtlFrequence]\r\nMachineType=") + c.stored + "\r\n");
        }
        form.setListIndex(QStringLiteral("ComMachine"), c.before);
        copy.qovReadPara();
        EXPECT_EQ(form.listIndex(QStringLiteral("ComMachine")), c.after) << (c.stored ? c.stored : "none");
    }
}

TEST_F(ParamCopyFixture, ASaveThenLoadDoesNotBringTheGaugeBack)
{
    // Save writes Text18 to MoveLen/guage, but load reads SensorNum/GuageNo, which save never
    // writes, so the box comes back "0".
    form.setText(QStringLiteral("Text18"), QStringLiteral("0.8"));
    copy.qovWritePara();
    copy.qovReadPara();
    EXPECT_EQ(form.text(QStringLiteral("Text18")), QStringLiteral("0"));
}

TEST_F(ParamCopyFixture, AWriteThatFailsIsReportedInsteadOfSaved)
{
    const QString path = temp.write(QStringLiteral("ParamInfo.ini"), "[MoveLen]\r\nMlScale=1\r\n");
    const QByteArray before = temp.read(QStringLiteral("ParamInfo.ini"));
    // The file is made read-only; where PermissionsEnforced finds this has no effect, the test is
    // skipped.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    test::PermissionsEnforced enforced;
    if (!enforced.enforced()) {
        GTEST_SKIP() << "file permissions cannot be enforced here";
    }
    form.setText(QStringLiteral("Text7"), QStringLiteral("2"));
    // Both saves fail on the read-only file. Each shows a message starting with its own
    // procedure's name instead of "Saved", and the file's bytes stay the same.
    copy.qovWritePara();
    table(QStringLiteral("100"), validPoints());
    copy.Command6_Click();
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("qovWritePara(75)"))) << messages()[0].toStdString();
    EXPECT_TRUE(messages()[1].startsWith(QStringLiteral("Command6_Click(75)"))) << messages()[1].toStdString();
    EXPECT_EQ(temp.read(QStringLiteral("ParamInfo.ini")), before);
}

// ---------------------------------------------------------------------------
// Load-cell linearisation

TEST_F(ParamCopyFixture, LinearisationWritesNineteenKeysInOrder)
{
    // The base and the maximum force are trimmed and lower-cased: " 1.5E3 " becomes
    // Maxpower=1.5e3.
    table(QStringLiteral(" 100 "), validPoints(), QStringLiteral(" 1.5E3 "));
    copy.Command6_Click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Saved")});
    // The whole file is compared byte for byte: Sensorsetting0 comes first, then Simulate0 to
    // Simulate5, each with BVaule, KVaule and StrVaule in that order and each coefficient to ten
    // decimals.
    QByteArray expected = "[Sensorsetting0]\r\nMaxpower=1.5e3\r\n";
    const char* coefficients[] = {"0.1000000000", "0.1000000000", "0.1000000000",
                                  "0.1000000000", "0.1000000000", "0.1000000000"};
    const char* spans[] = {"500", "100", "200", "300", "400", "600"};
    for (int s = 0; s < 6; ++s) {
        expected += QByteArray("[Simulate") + QByteArray::number(s) + "]\r\nBVaule=100\r\nKVaule=" + coefficients[s]
                    + "\r\nStrVaule=" + spans[s] + "\r\n";
    }
    EXPECT_EQ(temp.read(QStringLiteral("ParamInfo.ini")), expected);
}

TEST_F(ParamCopyFixture, LinearisationSegmentsAsTheTableGives)
{
    // Load cell n writes Sensorsetting n and Simulate(6n) to Simulate(6n+5), with the default
    // maximum force of 500.
    const struct {
        const char* name;
        int loadCell;
        QString base;
        Points points;
        // section, KVaule, StrVaule of the segments checked
        std::vector<std::tuple<QString, QString, QString>> segments;
    } cases[] = {
        {"reading below the base", 0, "1000",
         {{"1", "1100"}, {"20", "500"}, {"1", "1200"}, {"1", "1300"}, {"1", "1400"}, {"1", "1500"}},
         {{"Simulate1", "0.0400000000", "500"}}},
        {"negative force and zero force", 1, "100",
         {{"-50", "600"}, {"0", "200"}, {"1", "300"}, {"1", "400"}, {"1", "500"}, {"1", "700"}},
         {{"Simulate6", "-0.1000000000", "500"}, {"Simulate7", "0.0000000000", "100"}}},
        {"equal readings, unordered points", 2, "0",
         {{"3", "4"}, {"6", "4"}, {"1", "-8"}, {"1", "0.25"}, {"1", "1E+20"}, {"1", "3"}},
         {{"Simulate12", "0.7500000000", "4"}, {"Simulate13", "1.5000000000", "4"},
          {"Simulate14", "0.1250000000", "8"}, {"Simulate15", "4.0000000000", "0.25"},
          {"Simulate16", "0.0000000000", "1e+20"}, {"Simulate17", "0.3333333333", "3"}}},
    };
    // In the first case, reading 500 below base 1000 gives span 500 and KVaule 20/500=0.04. In the
    // third case, reading -8 over base 0 gives span 8 and 1/8=0.125, and 1E+20 is stored as
    // "1e+20" with coefficient 0.0000000000.
    for (const auto& c : cases) {
        QFile::remove(file());
        prompts.clear();
        form.setListIndex(QStringLiteral("ComLoadcell"), c.loadCell);
        table(c.base, c.points);
        copy.Command6_Click();
        EXPECT_EQ(messages(), QStringList{QStringLiteral("Saved")}) << c.name;
        for (const auto& [section, k, span] : c.segments) {
            EXPECT_EQ(key(section, "KVaule"), k) << c.name << " " << section.toStdString();
            EXPECT_EQ(key(section, "StrVaule"), span) << c.name << " " << section.toStdString();
            EXPECT_EQ(key(section, "BVaule"), c.base) << c.name;
        }
        EXPECT_EQ(key(QStringLiteral("Sensorsetting%1").arg(c.loadCell), "Maxpower"), QStringLiteral("500")) << c.name;
    }
}

TEST_F(ParamCopyFixture, LoadCellThreeLeavesTheOtherCellsAlone)
{
    const QByteArray others = "[Sensorsetting0]\r\nMaxpower=1\r\n[Simulate5]\r\nKVaule=9\r\nBVaule=9\r\n"
                              "[Simulate6]\r\nStrVaule=9\r\n[Simulate11]\r\nKVaule=8\r\n";
    temp.write(QStringLiteral("ParamInfo.ini"), others);
    form.setListIndex(QStringLiteral("ComLoadcell"), 2);
    table(QStringLiteral("100"), validPoints());
    copy.Command6_Click();
    const QByteArray after = temp.read(QStringLiteral("ParamInfo.ini"));
    // Load cell 2's sections are added after the existing ones, whose bytes stay unchanged.
    EXPECT_TRUE(after.startsWith(others));
    EXPECT_EQ(key("Sensorsetting2", "Maxpower"), QStringLiteral("500"));
    for (int s = 12; s < 18; ++s) {
        EXPECT_EQ(key(QStringLiteral("Simulate%1").arg(s), "BVaule"), QStringLiteral("100")) << s;
    }
    EXPECT_EQ(key("Simulate17", "StrVaule"), QStringLiteral("600"));
}

TEST_F(ParamCopyFixture, AnInvalidTableWritesNothing)
{
    const QByteArray before = "[Sensorsetting0]\r\nMaxpower=1\r\n[Simulate0]\r\nBVaule=5\r\nKVaule=2\r\n";
    // A table is refused when a reading equals the base (a zero span, which the all-zero table
    // also hits); when a base, force or reading is empty or not a number; when a coefficient or
    // span leaves the double range (1E+300 over 1E-300, or 1E+308 minus -1E+308); or when no load
    // cell is chosen.
    const struct {
        const char* name;
        int loadCell;
        QString base;
        Points points;
    } cases[] = {
        {"the boxes as the window opens", 0, "0",
         {{"0", "0"}, {"0", "0"}, {"0", "0"}, {"0", "0"}, {"0", "0"}, {"0", "0"}}},
        {"a reading equal to the base", 0, "100", {{"1", "600"}, {"1", "100"}, {"1", "3"}, {"1", "4"}, {"1", "5"}, {"1", "6"}}},
        {"an empty reading", 0, "100", {{"1", "600"}, {"1", ""}, {"1", "3"}, {"1", "4"}, {"1", "5"}, {"1", "6"}}},
        {"letters in the base", 0, "Abc", validPoints()},
        {"an empty base", 0, "", validPoints()},
        {"a force that is no number", 0, "100", {{"1", "600"}, {"x", "200"}, {"1", "3"}, {"1", "4"}, {"1", "5"}, {"1", "6"}}},
        {"an empty force", 0, "100", {{"1", "600"}, {"1", "200"}, {"1", "3"}, {"1", "4"}, {"1", "5"}, {"", "6"}}},
        {"a coefficient beyond the double range", 0, "0",
         {{"1E+300", "1E-300"}, {"1", "2"}, {"1", "3"}, {"1", "4"}, {"1", "5"}, {"1", "6"}}},
        {"a span beyond the double range", 0, "-1E+308",
         {{"1", "1E+308"}, {"1", "2"}, {"1", "3"}, {"1", "4"}, {"1", "5"}, {"1", "6"}}},
        {"no load cell chosen", -1, "100", validPoints()},
    };
    for (const auto& c : cases) {
        temp.write(QStringLiteral("ParamInfo.ini"), before);
        prompts.clear();
        if (c.loadCell < 0) {
            form.setComboText(QStringLiteral("ComLoadcell"), QStringLiteral("typed"));
        } else {
            form.setListIndex(QStringLiteral("ComLoadcell"), c.loadCell);
        }
        table(c.base, c.points);
        copy.Command6_Click();
        EXPECT_EQ(messages(), QStringList{QStringLiteral("Check the table")}) << c.name;
        // Each refused table shows only "Check the table", and the file keeps its exact bytes.
        EXPECT_EQ(temp.read(QStringLiteral("ParamInfo.ini")), before) << c.name;
    }
    // Nothing is created either.
    QFile::remove(file());
    form.setListIndex(QStringLiteral("ComLoadcell"), 0);
    table(QStringLiteral("0"), {{"0", "0"}, {"0", "0"}, {"0", "0"}, {"0", "0"}, {"0", "0"}, {"0", "0"}});
    copy.Command6_Click();
    EXPECT_FALSE(QFile::exists(file()));
}
