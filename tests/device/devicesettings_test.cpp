/*
 * Tests two things: how DeviceSettingsFile::GetdevParm reads ParamInfo.ini into DeviceSettings,
 * and how DisplacementSensor presets and zeroes the encoder over a serial link. SettingsFixture
 * points a ProgramFolder at a temporary root, so each test writes an ini there, calls GetdevParm
 * and checks the fields and the texts shown through the scripted prompts. SensorFixture puts a
 * CommPort over a fake serial device, so every frame the sensor sends is captured and decoded back
 * into word-address writes. State carries across the cases of a loop, so tests reset the fields,
 * the writes and the prompts before each case.
 */
#include "device/devicesettings.h"

#include "core/language.h"
#include "core/modulesub.h"
#include "device/frames.h"
#include "platform/commport.h"
#include "platform/deferrederror.h"
#include "platform/fakeserialdevice.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vberrors.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace strevant;
using namespace strevant::device;
using platform::ErrorScope;

namespace {

// Builds the message the prompts should show when the named routine raises the given error number,
// formatted the same way ErrorScope formats it.
QString errorText(const char* name, int number)
{
    return ErrorScope::messageText(QString::fromLatin1(name), platform::vbError(number));
}

// Sets the default locale for one test and puts it back.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    // Restores the C locale rather than the earlier default, so a nested guard and the fixture's
    // guard both end in the same state.
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

// Members are built in declaration order, which the initializer list relies on: the locale is set
// before any parsing, and params and file come after the objects they take.
class SettingsFixture : public ::testing::Test {
protected:
    SettingsFixture() : folder(temp.root()), params(folder, language, prompts),
                        file(settings, params, folder, prompts)
    {
    }

    // Replaces the whole file each time, so each case in a loop sees only its own text.
    void writeIni(const QByteArray& text) { temp.write(QStringLiteral("ParamInfo.ini"), text); }

    LocaleGuard locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    test::TempFolder temp;
    platform::ProgramFolder folder;
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub params;
    DeviceSettings settings;
    DeviceSettingsFile file;
};

} // namespace

// Without a file the call returns false, leaves the fields as they were and shows nothing.
TEST_F(SettingsFixture, MissingFileReadsNothing)
{
    settings.YieldMethod = 3;
    EXPECT_FALSE(file.GetdevParm(0));
    EXPECT_EQ(settings.YieldMethod, 3);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(SettingsFixture, KeysPresentAreTakenAndMissingOnesReportedOnce)
{
    writeIni("[MoveLen]\r\nSetEncoderData=0\r\nAddHomeEncoder=2\r\nYieldType=1\r\n"
             "InputArea=1\r\nmodUp=0.4\r\nmodDown=0.1\r\nyieldValue=0.5\r\n");
    // Returns true because the file exists, even though several expected keys are absent.
    EXPECT_TRUE(file.GetdevParm(0));
    EXPECT_EQ(settings.SetEncoderData, 0);
    EXPECT_EQ(settings.AddHomeEncoder, 2);
    EXPECT_EQ(settings.YieldMethod, 1);
    EXPECT_EQ(settings.AskBreakLength, 1);
    EXPECT_EQ(settings.ElasticUpper, 0.4f);
    EXPECT_EQ(settings.ElasticLower, 0.1f);
    EXPECT_EQ(settings.YieldSlopeRatio, 0.5f);
    // Keys missing from the file leave their fields at their zero defaults.
    EXPECT_EQ(settings.Qovdebug, 0);
    EXPECT_EQ(settings.FreMax, 0);
    EXPECT_EQ(settings.lvdtEnable, 0);
    // The last key (modDown) was read fine; the failures before it still show.
    EXPECT_EQ(prompts.messageTexts(), QStringList{errorText("GetdevParm", 13)});
}

TEST_F(SettingsFixture, TheSeedFileReadsWithoutFailure)
{
    QFile seed(QDir(test::resourcesDir()).filePath(QStringLiteral("ParamInfo.ini")));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    const QByteArray text = seed.readAll();
    EXPECT_EQ(text.count("\n"), text.count("\r\n")); // CRLF line ends
    writeIni(text);
    // Reads the seed file once for each channel from 0 to 2. No channel may raise a prompt.
    for (qint16 channel = 0; channel <= 2; ++channel) {
        EXPECT_TRUE(file.GetdevParm(channel));
    }
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'\n').toStdString();
    EXPECT_GE(settings.YieldMethod, 1);
    EXPECT_LE(settings.YieldMethod, 4);
    EXPECT_EQ(settings.Qovdebug, 0);
    EXPECT_GT(settings.ElasticUpper, settings.ElasticLower);
}

// YieldType goes into a qint16 with round-half-to-even: 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0.
// Surrounding spaces are ignored, and 32767 is the largest value accepted.
TEST_F(SettingsFixture, IntegersRoundHalvesToEvenAndNumbersStaySingle)
{
    const struct {
        const char* text;
        qint16 integer;
    } cases[] = {
        {"2.5", 2}, {"3.5", 4}, {"1.4999", 1}, {"-0.5", 0}, {" 4 ", 4}, {"32767", 32767},
    };
    for (const auto& c : cases) {
        writeIni(QByteArray("[MoveLen]\r\nYieldType=") + c.text + "\r\nSetEncoderData=" + c.text
                 + "\r\n");
        // The return value is not checked here; only the converted fields matter.
        file.GetdevParm(0);
        EXPECT_EQ(settings.YieldMethod, c.integer) << c.text;
        // The double keeps the single-precision value.
        EXPECT_EQ(settings.SetEncoderData, double(float(QByteArray(c.text).trimmed().toDouble())))
            << c.text;
    }
}

// Non-numeric or empty text gives error 13. A value beyond the target type's range gives error 6,
// and the variable keeps its old value.
TEST_F(SettingsFixture, UnconvertibleValueKeepsItsVariable)
{
    const struct {
        const char* text;
        int error;
    } cases[] = {
        {"abc", platform::vberr::TypeMismatch},
        {"", platform::vberr::TypeMismatch},
        {"40000", platform::vberr::Overflow},
        {"1e40", platform::vberr::Overflow},
    };
    for (const auto& c : cases) {
        // Fields and prompts are reset for each case because the fixture is shared across the
        // loop.
        settings.Qovdebug = 1;
        settings.ElasticUpper = 0.25f;
        prompts.clear();
        // Every other key present, so only these two can fail.
        writeIni(QByteArray("[MoveLen]\r\nSetEncoderData=0\r\nyieldValue=0\r\nYieldType=1\r\n"
                            "LvdtADDir=0\r\nAddHomeEncoder=0\r\nPeel=0\r\nQovYieldCounder=0\r\n"
                            "QovBreak=0\r\nLvdtYieldMod=0\r\nlvdtEnable=0\r\nInputArea=0\r\n"
                            "modDown=0\r\nQovdebug=")
                 + c.text + "\r\nmodUp=" + c.text + "\r\n[CtlFrequence]\r\nFreMax=0\r\nFreMin=0\r\n");
        // Channel 1 is used, with the CtlFrequence keys supplied, so that the only failures come
        // from the two keys under test.
        EXPECT_TRUE(file.GetdevParm(1));
        EXPECT_EQ(settings.Qovdebug, 1) << c.text;
        // 40000 overflows the qint16 Qovdebug but fits the float modUp, so ElasticUpper is checked
        // only where its value must also have failed.
        if (c.error != platform::vberr::Overflow || QByteArray(c.text) == "1e40") {
            EXPECT_EQ(settings.ElasticUpper, 0.25f) << c.text;
        }
        // Only one message appears per call, even when both keys fail.
        EXPECT_EQ(prompts.messageTexts(), QStringList{errorText("GetdevParm", c.error)}) << c.text;
    }
}

TEST_F(SettingsFixture, NumbersFollowTheLocalesDecimalSign)
{
    // Under German the decimal sign is a comma, so "0,4" reads as 0.4. The guard restores the C
    // locale when the test ends.
    LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    writeIni("[MoveLen]\r\nmodUp=0,4\r\nAddHomeEncoder=2,5\r\n");
    file.GetdevParm(0);
    EXPECT_EQ(settings.ElasticUpper, 0.4f);
    EXPECT_EQ(settings.AddHomeEncoder, 2.5);
}

// ---------------------------------------------------------------------------
// Displacement sensor and its zero

namespace {

// The port is opened at 19200 baud in binary input mode before any sensor call, so every request
// is really written to the fake device.
class SensorFixture : public ::testing::Test {
protected:
    SensorFixture()
        : folder(temp.root()), texts(folder, language, prompts),
          store(temp.file(QStringLiteral("Strevant.ini"))),
          controller(port(), texts, prompts, [](int) {}),
          sensor(loadCell, run, block, settings, controller, store, prompts)
    {
        port().setSettings(QStringLiteral("19200,n,8,1"));
        port().setInputMode(platform::CommPort::comInputModeBinary);
        port().setPortOpen(true);
    }

    // Creates the fake device and the port on first use. The first caller is the controller's
    // initializer, which runs after port_ has been default-initialized because port_ is declared
    // earlier.
    platform::CommPort& port()
    {
        if (!port_) {
            auto device = std::make_unique<platform::FakeSerialDevice>();
            fake = device.get();
            fake->addDevice(QStringLiteral("/dev/ctrl"));
            port_ = std::make_unique<platform::CommPort>(std::move(device));
            port_->setPortMap({QStringLiteral("/dev/ctrl")});
        }
        return *port_;
    }

    // Memory writes as (word address, data text).
    std::vector<std::pair<int, QByteArray>> memoryWrites() const
    {
        std::vector<std::pair<int, QByteArray>> out;
        for (const QByteArray& frame : fake->writes()) {
            // Each captured frame is decoded. A frame that is not a write-memory request fails the
            // test, and a frame that cannot be decoded is dropped.
            const auto fields = parseRequest162(frame);
            EXPECT_TRUE(fields && fields->funcCode == FuncWriteMemory);
            if (fields) {
                out.emplace_back(fields->address, fields->dataField);
            }
        }
        return out;
    }

    using Writes = std::vector<std::pair<int, QByteArray>>;

    test::TempFolder temp;
    platform::ProgramFolder folder;
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub texts;
    platform::SettingsStore store;
    platform::FakeSerialDevice* fake = nullptr;
    std::unique_ptr<platform::CommPort> port_;
    ParamBlockState block;
    LoadCellState loadCell;
    RunState run;
    DeviceSettings settings;
    ControllerLink controller;
    DisplacementSensor sensor;
};

// The data text expected when the encoder-zero command is written to CmdWord.
const QByteArray EncoderZeroWord = hexRule(CmdEncoderZero.word());

} // namespace

// Indices 0 and 1 select that source. Indices 2, 5 and -1 all end with source 2. The raw LVDT
// value is cleared only for index 1, and the call returns true in every case.
TEST_F(SensorFixture, GetEncoderLvdtParmSetsTheSourceOfAKnownIndex)
{
    const struct {
        qint16 index;
        qint16 source;
        float rawValue;
    } cases[] = {{0, 0, 7}, {1, 1, 0}, {2, 2, 7}, {5, 2, 7}, {-1, 2, 7}};
    for (const auto& c : cases) {
        loadCell.DisplacementSource = 2;
        run.LvdtRawValue = 7;
        EXPECT_TRUE(sensor.GetEncoderLvdtParm(c.index));
        EXPECT_EQ(loadCell.DisplacementSource, c.source) << c.index;
        EXPECT_EQ(run.LvdtRawValue, c.rawValue) << c.index;
    }
}

// The count is millimetres divided by FullStrokeCoef, rounded half to even. For example,
// 100/0.0005 = 200000 = 0x30D40, which is sent as high 0003 and low 0D40, and 2.5 gives 2.
TEST_F(SensorFixture, SetEncoderWritesThePresetWords)
{
    const struct {
        double mm;
        float coef;
        qint32 count;
        const char* hi;
        const char* lo;
    } cases[] = {
        {10, 0.001f, 10000, "0000", "2710"},
        {100, 0.0005f, 200000, "0003", "0D40"},
        {2.5, 1, 2, "0000", "0002"},
        {3.5, 1, 4, "0000", "0004"},
        {70000, 1, 70000, "0001", "1170"},
        // Negative parts go out as FFFF.
        {-70000, 1, -70000, "FFFF", "FFFF"},
    };
    for (const auto& c : cases) {
        fake->clearWrites();
        block.FullStrokeCoef = c.coef;
        sensor.SetEncoder(c.mm);
        EXPECT_EQ(sensor.PresetCount(), c.count) << c.mm;
        EXPECT_EQ(memoryWrites(), (Writes{{EncoderPresetHi, c.hi}, {EncoderPresetLo, c.lo}}))
            << c.mm;
    }
    // The last case, -70000, keeps high -1 and low -4464: -70000 = -1 × 65536 − 4464, a quotient
    // truncated toward zero.
    EXPECT_EQ(sensor.PresetHigh(), -1);
    EXPECT_EQ(sensor.PresetLow(), -4464);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(SensorFixture, SetEncoderWithoutCoefficientWritesThePreviousWords)
{
    // A zero coefficient raises error 11, and the previous preset words (initially zero) are sent
    // unchanged.
    sensor.SetEncoder(10);
    EXPECT_EQ(memoryWrites(), (Writes{{EncoderPresetHi, "0000"}, {EncoderPresetLo, "0000"}}));
    EXPECT_EQ(prompts.messageTexts(), QStringList{errorText("SetEncoder", 11)});

    block.FullStrokeCoef = 0.001f;
    sensor.SetEncoder(10);
    // Clearing after the good call leaves only the failing call's writes. 1e9/0.001 overflows 32
    // bits, raises error 6 and resends 10000 (0x2710).
    fake->clearWrites();
    prompts.clear();
    // Beyond 32 bits.
    sensor.SetEncoder(1e9);
    EXPECT_EQ(memoryWrites(), (Writes{{EncoderPresetHi, "0000"}, {EncoderPresetLo, "2710"}}));
    EXPECT_EQ(prompts.messageTexts(), QStringList{errorText("SetEncoder", 6)});
}

// Only the encoder source (0) writes the preset words before the zero command. Only the LVDT
// source (1) clears LvdtZeroOffset and stores "0" under SysConfig/LvdtZeroPower. Every source
// resets the displacement, the origin and the raw value.
TEST_F(SensorFixture, ZeroOfEachSource)
{
    block.FullStrokeCoef = 0.001f;
    const struct {
        qint16 source;
        Writes writes;
        bool storesLvdtZero;
    } cases[] = {
        {0, {{EncoderPresetHi, "0000"}, {EncoderPresetLo, "2710"}, {CmdWord, EncoderZeroWord}}, false},
        {1, {{CmdWord, EncoderZeroWord}}, true},
        {2, {{CmdWord, EncoderZeroWord}}, false},
    };
    for (const auto& c : cases) {
        fake->clearWrites();
        // Removing the store file lets the "none" default prove that no value was written.
        QFile::remove(store.filePath());
        loadCell.DisplacementSource = c.source;
        run.LvdtZeroOffset = 9;
        run.CurrentDisplacement = 12.5;
        run.DisplacementOrigin = 3;
        sensor.EncoderZero_Click(10);
        EXPECT_EQ(memoryWrites(), c.writes) << c.source;
        EXPECT_EQ(run.LvdtZeroOffset, c.storesLvdtZero ? 0 : 9) << c.source;
        EXPECT_EQ(store.read(QStringLiteral("SysConfig"), QStringLiteral("LvdtZeroPower"),
                             QStringLiteral("none")),
                  c.storesLvdtZero ? QStringLiteral("0") : QStringLiteral("none"));
        EXPECT_EQ(run.CurrentDisplacement, 0);
        EXPECT_EQ(run.DisplacementOrigin, 0);
        EXPECT_EQ(run.LvdtRawValue, 0);
    }
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(SensorFixture, ZeroButtonDoesNothingDuringARun)
{
    block.FullStrokeCoef = 0.001f;
    settings.SetEncoderData = 5;
    run.TestRunning = true;
    run.CurrentDisplacement = 4;
    // While a test runs, the zero button writes nothing and leaves the displacement alone.
    sensor.qovencoderZero_Click();
    EXPECT_TRUE(fake->writes().isEmpty());
    EXPECT_EQ(run.CurrentDisplacement, 4);

    run.TestRunning = false;
    // After the run, the preset comes from SetEncoderData: 5 mm / 0.001 = 5000 = 0x1388.
    sensor.qovencoderZero_Click();
    EXPECT_EQ(memoryWrites(), (Writes{{EncoderPresetHi, "0000"},
                                      {EncoderPresetLo, "1388"},
                                      {CmdWord, EncoderZeroWord}}));
}

// With the port closed, the preset count is still computed and the displacement still zeroed, and
// no error prompt is shown.
TEST_F(SensorFixture, ClosedPortStillResetsTheDisplacement)
{
    port().setPortOpen(false);
    block.FullStrokeCoef = 0.001f;
    run.CurrentDisplacement = 4;
    sensor.EncoderZero_Click(10);
    EXPECT_EQ(sensor.PresetCount(), 10000);
    EXPECT_EQ(run.CurrentDisplacement, 0);
    EXPECT_TRUE(prompts.calls().empty());
}
