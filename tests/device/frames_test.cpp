/*
 * Tests the controller frame helpers and the ControllerLink that sends through them. The first
 * group checks pure functions with worked values: the four-digit hex rule, the LRC checksum,
 * building and parsing request frames, reply recognition, command words, count splitting, speed
 * conversion and the probe texts. The second group uses LinkFixture to drive ControllerLink over a
 * CommPort backed by a FakeSerialDevice. An injected wait callback records every delay in waits
 * instead of sleeping. Each test then checks the exact bytes written, the recorded waits, the
 * debug label and any prompts.
 */
#include "device/frames.h"

#include "core/language.h"
#include "core/modulesub.h"
#include "platform/commport.h"
#include "platform/fakeserialdevice.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/vberrors.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace strevant;
using namespace strevant::device;

namespace {

// Lets expected frames be written as their visible body, since every frame ends in carriage return
// and line feed.
QByteArray crlf(const char* body)
{
    return QByteArray(body) + "\r\n";
}

} // namespace

// ---------------------------------------------------------------------------
// Hex rule, LRC, frames

TEST(HexRule, PadsToFourDigitsAndKeepsTheFirstFourOfLongerTexts)
{
    // Values beyond 16 bits keep their leading digits, so 0x12345 gives "1234" and 400000
    // (0x61A80) gives "61A8". Negatives take the leading digits of their 32-bit two's complement,
    // so -1 (FFFFFFFF) gives "FFFF" and INT_MIN (80000000) gives "8000".
    const struct {
        qint32 value;
        const char* text;
    } cases[] = {
        {0, "0000"},          {1, "0001"},         {0xAB, "00AB"},        {350, "015E"},
        {512, "0200"},        {1591, "0637"},      {65535, "FFFF"},       {65536, "1000"},
        {0x12345, "1234"},    {400000, "61A8"},    {-1, "FFFF"},          {-50000, "FFFF"},
        {-65535, "FFFF"},     {-65536, "FFFF"},    {INT_MAX, "7FFF"},     {INT_MIN, "8000"},
        // Two's complement of 32 bits, first four digits: FFFEFFFF.
        {-65537, "FFFE"},
    };
    for (const auto& c : cases) {
        // Streaming the value names the failing row, because the loop hides which case broke.
        EXPECT_EQ(hexRule(c.value), QByteArray(c.text)) << c.value;
    }
}

TEST(Lrc, IsTheTwosComplementOfTheByteSum)
{
    // Each pair of characters forms one byte, high digit times 16 plus low digit. The bytes are
    // summed and the result is 256 minus the sum, mod 256. For example, 01+26+00+00+02+00 = 0x29 =
    // 41, and 256 - 41 = 215 = 0xD7.
    const struct {
        const char* text;
        int lrc;
    } cases[] = {
        {"012600000200", 0xD7}, // sum 41
        {"0103015E0000", 0x9D}, // sum 99
        {"0126000000D9", 0x00}, // sum 256: 00, never 100
        {"000000000000", 0x00},
        {"FFFFFFFFFFFF", 0x06}, // 1530 mod 256 = 250
        {"010000000000", 0xFF},
        // A character from 64 up counts its code minus 55, so "a" is 42.
        {"0a", 256 - (0 * 16 + 42)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lrcOf(c.text), c.lrc) << c.text;
    }
    // lrcText always gives two uppercase digits, zero-padded, so every frame keeps its fixed
    // length.
    EXPECT_EQ(lrcText(0xD7), QByteArray("D7"));
    EXPECT_EQ(lrcText(0x0A), QByteArray("0A"));
    EXPECT_EQ(lrcText(0), QByteArray("00"));
}

TEST(Lrc, BinaryDataBytesStayWithinOneByte)
{
    // New-format replies carry binary words; bytes below "0" make a pair
    // negative, and the LRC still comes out as two hex digits.
    const QByteArray body = QByteArray("01030186") + QByteArray("\x00\x01\x02\x03", 4);
    const int lrc = lrcOf(body);
    // The bounds hold even though the sum of pairs can go negative here.
    EXPECT_GE(lrc, 0);
    EXPECT_LE(lrc, 255);
    EXPECT_EQ(lrcText(lrc).size(), 2);
}

TEST(Request162, WorkedExamples)
{
    // The stop frame is ":" and a twelve-character body, then the LRC D7 worked in the Lrc table,
    // then CR LF: 17 bytes, which equals Request162Size.
    const QByteArray stop = buildRequest162(FuncWriteMemory, CmdWord, CmdStopMotor.word());
    EXPECT_EQ(stop, crlf(":012600000200D7"));
    EXPECT_EQ(stop.size(), Request162Size);
    // 350 appears as "015E" in the address field and the data is zero. The body matches the "sum
    // 99" Lrc case, hence 9D.
    EXPECT_EQ(buildRequest162(FuncReadPara, 350), crlf(":0103015E00009D"));
    // Data 0xD9 brings the byte sum to exactly 256, so the LRC wraps to "00", not "100".
    EXPECT_EQ(buildRequest162(FuncWriteMemory, 0, 0xD9), crlf(":0126000000D900"));
    // Address and data both pass through hexRule: 65536 gives "1000" and -1 gives "FFFF".
    // mid(WordAddrPos, 8) takes the two fields together.
    EXPECT_EQ(buildRequest162(FuncWriteMemory, 65536, -1).mid(WordAddrPos, 8),
              QByteArray("1000FFFF"));
}

TEST(Request162, ParsesBackWhatItBuilds)
{
    // 1025 and 0x1A80 are the address and low word used later in the parameter read and speed
    // tests.
    const QByteArray frame = buildRequest162(FuncWriteE2rom, 1025, 0x1A80);
    const auto fields = parseRequest162(frame);
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->funcCode, QByteArray(FuncWriteE2rom));
    EXPECT_EQ(fields->address, 1025);
    EXPECT_EQ(fields->dataField, QByteArray("1A80"));
    EXPECT_EQ(fields->data, quint16(0x1A80));
    EXPECT_TRUE(fields->lrcValid);

    // One changed character keeps the frame well formed but breaks its sum. The parse still
    // succeeds and only lrcValid turns false.
    QByteArray garbled = frame;
    garbled[10] = '9';
    ASSERT_TRUE(parseRequest162(garbled).has_value());
    EXPECT_FALSE(parseRequest162(garbled)->lrcValid);

    // Each variant breaks the shape rather than the sum: too short, a trailing extra byte, a wrong
    // start character, CR and LF swapped, and a non-hex 'G'. Each must yield no fields at all.
    const QByteArray notFrames[] = {
        frame.left(16),
        frame + "x",
        QByteArray("!") + frame.mid(1),
        frame.left(15) + "\n\r",
        frame.left(5) + "01G0" + frame.mid(9),
    };
    for (const QByteArray& bad : notFrames) {
        EXPECT_FALSE(parseRequest162(bad).has_value()) << bad.toStdString();
    }
}

TEST(Reply162, OnlyTheStartAndTheDataBytesCount)
{
    // A reply has the same 17-byte size as a request but may carry four raw binary bytes as data.
    const QByteArray reply = buildReply162(FuncReadPara, 355, QByteArray("\x00\x01\xF4\x00", 4));
    EXPECT_EQ(reply.size(), Request162Size);
    EXPECT_TRUE(isReply162(reply));
    EXPECT_EQ(reply162Data(reply), QByteArray("\x00\x01\xF4\x00", 4));

    // Only the leading ':' and the data position are checked, so "ZZ", "AAAA" and "LL" pass.
    // reply162Data returns the four bytes at the data position.
    EXPECT_TRUE(isReply162(":99ZZAAAA0064LL\r\n"));
    EXPECT_EQ(reply162Data(":99ZZAAAA0064LL\r\n"), QByteArray("0064"));
    // Any byte before the ':' or an empty input makes the reply unrecognised.
    EXPECT_FALSE(isReply162("\x0f:0103"));
    EXPECT_FALSE(isReply162(""));
    // Short input yields whatever data bytes exist: two bytes here, none for ":0103".
    EXPECT_EQ(reply162Data(":0103015E00"), QByteArray("00"));
    EXPECT_EQ(reply162Data(":0103"), QByteArray());
}

TEST(HexWord, ReadsExactlyFourHexDigits)
{
    // Exactly four hex digits are required, and lower case is accepted. Three digits, a non-hex
    // digit or a leading space give nullopt.
    EXPECT_EQ(parseHexWord("015E"), quint16(350));
    EXPECT_EQ(parseHexWord("ffff"), quint16(65535));
    EXPECT_FALSE(parseHexWord("15E").has_value());
    EXPECT_FALSE(parseHexWord("015G").has_value());
    EXPECT_FALSE(parseHexWord(" 15E").has_value());
}

TEST(CommandTable, WordsAsTheControllerReadsThem)
{
    // Each command's word is printed by hexRule and mapped back by commandOfWord, so the table
    // must round-trip. CmdLoadChannel(n) and CmdExtSource(n) add n to a base word, for example
    // "0401" and "0404" for n = 1 and n = 0.
    const struct {
        ControllerCommand command;
        const char* data;
    } cases[] = {
        {CmdStopMotor, "0200"},     {CmdStopStream, "0300"},     {CmdStartStream, "0301"},
        {CmdLoadChannel(1), "0401"}, {CmdLoadChannel(3), "0403"}, {CmdExtSource(0), "0404"},
        {CmdExtSource(2), "0406"},  {CmdEncoderZero, "0500"},    {CmdLoadZero, "0501"},
        {CmdDeviceZero, "0502"},    {CmdTestZero, "0503"},       {CmdRunRise, "060B"},
        {CmdRunFall, "0637"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexRule(c.command.word()), QByteArray(c.data)) << c.data;
        EXPECT_EQ(commandOfWord(quint16(c.command.word())), c.command) << c.data;
    }
}

TEST(SplitCount, LowPartKeepsTheSignOfTheCount)
{
    // hi times 65536 plus lo always rebuilds the count, and lo keeps the count's sign. For
    // example, 400000 = 6 * 65536 + 6784 (0x1A80), and -400000 = -6 * 65536 - 6784. hexRule prints
    // the negative lo as "FFFF", the leading digits of FFFFE580.
    const struct {
        qint32 count;
        qint32 hi;
        qint32 lo;
        const char* hiText;
        const char* loText;
    } cases[] = {
        {400000, 6, 0x1A80, "0006", "1A80"},
        {0, 0, 0, "0000", "0000"},
        {65535, 0, 65535, "0000", "FFFF"},
        {65536, 1, 0, "0001", "0000"},
        {-50000, 0, -50000, "0000", "FFFF"},
        {-65536, -1, 0, "FFFF", "0000"},
        {-400000, -6, -6784, "FFFF", "FFFF"},
    };
    for (const auto& c : cases) {
        const SplitCount words = splitCount(c.count);
        EXPECT_EQ(words.hi, c.hi) << c.count;
        EXPECT_EQ(words.lo, c.lo) << c.count;
        EXPECT_EQ(words.hi * 65536 + words.lo, c.count);
        EXPECT_EQ(hexRule(words.hi), QByteArray(c.hiText)) << c.count;
        EXPECT_EQ(hexRule(words.lo), QByteArray(c.loText)) << c.count;
    }
}

TEST(SpeedCount, TenThousandCountsPerMillimetrePerMinute)
{
    // The text is scaled by 10000, so 40.00 gives 400000. Trailing letters are ignored ("12.5mm"
    // gives 125000), and empty or non-numeric text gives 0.
    EXPECT_EQ(speedCount(u"40.00"), 400000);
    EXPECT_EQ(speedCount(u"0000.0"), 0);
    EXPECT_EQ(speedCount(u"00.0"), 0);
    EXPECT_EQ(speedCount(u"-5.00"), -50000);
    EXPECT_EQ(speedCount(u"12.5mm"), 125000);
    EXPECT_EQ(speedCount(u""), 0);
    EXPECT_EQ(speedCount(u"abc"), 0);
    // 300000 * 10000 = 3e9 exceeds qint32, so speedCount must throw a VbException carrying
    // Overflow rather than wrap.
    try {
        speedCount(u"300000");
        FAIL() << "no overflow";
    } catch (const platform::VbException& e) {
        EXPECT_EQ(e.error().number, platform::vberr::Overflow);
    }
}

TEST(Probe, QueryAndReplyTexts)
{
    // The query is "?IDENTIFY" followed by one carriage return, 10 bytes in all.
    EXPECT_EQ(QByteArray(ProbeQuery).size(), 10);
    EXPECT_EQ(QByteArray(ProbeQuery), QByteArray("?IDENTIFY") + char(13));
    EXPECT_EQ(QByteArray(ProbeReply), QByteArray("!"));
}

// ---------------------------------------------------------------------------
// Sending through the port

namespace {

// Members are built in declaration order, so temp, folder, language, prompts and texts exist
// before link. port() creates port_ lazily because link's initializer calls it before the
// constructor body runs.
class LinkFixture : public ::testing::Test {
protected:
    LinkFixture()
        : folder(temp.root()), texts(folder, language, prompts),
          link(port(), texts, prompts, [this](int ms) { waits.push_back(ms); })
    {
        // The language file supplies the Ctr12, Ctr96 and Ctr97 texts that FrequenceCtl is
        // expected to return as its status captions.
        language.LangFilePath = temp.write(QStringLiteral("lngEN.ini"),
                                           "[Main]\r\nCtr12=Stopped\r\nCtr96=Rising\r\n"
                                           "Ctr97=Falling\r\n");
        // The sink keeps only the most recent label, so tests see the last text the link reported.
        link.setDebugLabelSink([this](const QString& text) { debugLabel = text; });
    }

    platform::CommPort& port()
    {
        // fake keeps a raw pointer to the device after ownership moves into the CommPort, so tests
        // can inspect writes and inject failures.
        if (!port_) {
            auto device = std::make_unique<platform::FakeSerialDevice>();
            fake = device.get();
            fake->addDevice(QStringLiteral("/dev/ctrl"));
            port_ = std::make_unique<platform::CommPort>(std::move(device));
            port_->setPortMap({QStringLiteral("/dev/ctrl")});
        }
        return *port_;
    }

    void openPort()
    {
        // The port is opened in binary input mode at the line settings used by the integration
        // test.
        port().setSettings(QStringLiteral("19200,n,8,1"));
        port().setInputMode(platform::CommPort::comInputModeBinary);
        port().setPortOpen(true);
    }

    // WordAddr and WordData of every frame written.
    std::vector<QByteArray> writtenWords() const
    {
        // Every written frame must parse as a write-memory request with a valid LRC. Only its
        // address and data fields, eight characters, are kept for comparison.
        std::vector<QByteArray> words;
        for (const QByteArray& frame : fake->writes()) {
            const auto fields = parseRequest162(frame);
            EXPECT_TRUE(fields.has_value());
            EXPECT_TRUE(fields && fields->lrcValid);
            EXPECT_TRUE(fields && fields->funcCode == FuncWriteMemory);
            words.push_back(frame.mid(WordAddrPos, 8));
        }
        return words;
    }

    test::TempFolder temp;
    platform::ProgramFolder folder;
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub texts;
    platform::FakeSerialDevice* fake = nullptr;
    std::unique_ptr<platform::CommPort> port_;
    std::vector<int> waits;
    QString debugLabel;
    ControllerLink link;
};

using Words = std::vector<QByteArray>;

} // namespace

TEST_F(LinkFixture, WriteMemory162SendsOneFrameThenWaits20Ms)
{
    openPort();
    // 512 is 0x0200, the stop-motor word at address 0. The call returns 1 and waits 20 ms after
    // the frame.
    EXPECT_EQ(link.WriteMemory162(0, 512), 1);
    ASSERT_EQ(fake->writes().size(), 1);
    EXPECT_EQ(fake->writes()[0], crlf(":012600000200D7"));
    EXPECT_EQ(waits, std::vector<int>{20});
}

TEST_F(LinkFixture, ClosedPortSendsNothingAndDoesNotWait)
{
    // With the port closed, WriteMemory162 returns 0 and SendCmdToDeviceTwo returns false.
    // ParaE2rom still returns 1, and FrequenceCtl still returns its caption and sets the label. No
    // wait is recorded and no prompt is shown.
    EXPECT_EQ(link.WriteMemory162(0, 512), 0);
    EXPECT_FALSE(link.SendCmdToDeviceTwo(CmdStopMotor));
    EXPECT_EQ(link.ParaE2rom(350), 1);
    EXPECT_EQ(link.FrequenceCtl(DirectionRise, QStringLiteral("40")), QStringLiteral("Rising"));
    EXPECT_EQ(debugLabel, QStringLiteral("40"));
    EXPECT_TRUE(waits.empty());
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(LinkFixture, ParaE2romArmsTheThresholdAndDoesNotWait)
{
    openPort();
    // Bytes left in the input are discarded before the request. RThreshold is set to 17, the reply
    // size, and ParaE2rom records no wait.
    fake->feed("stale bytes");
    EXPECT_EQ(link.ParaE2rom(350), 1);
    EXPECT_EQ(port().InBufferCount(), 0);
    EXPECT_EQ(port().RThreshold(), 17);
    ASSERT_EQ(fake->writes().size(), 1);
    EXPECT_EQ(fake->writes()[0], crlf(":0103015E00009D"));
    EXPECT_TRUE(waits.empty());
}

TEST_F(LinkFixture, SendCmdToDeviceTwoWritesTheCommandWord)
{
    openPort();
    // The two-argument form builds the word from high and low bytes: 6 * 256 + 55 = 0x0637, the
    // same word as CmdRunFall.
    EXPECT_TRUE(link.SendCmdToDeviceTwo(6, 55));
    EXPECT_TRUE(link.SendCmdToDeviceTwo(CmdStartStream));
    EXPECT_EQ(writtenWords(), (Words{"00000637", "00000301"}));
}

TEST_F(LinkFixture, FrequenceCtlWritesSpeedWordsThenTheDirectionsCommand)
{
    openPort();
    // The high word goes to address 001C and the low word to 0020, then the direction's command
    // follows. Stop sends its command twice, and direction 2 sends no command and returns an empty
    // caption. -5.00 gives -50000, split as 0 and FFFF. Each frame is followed by one 20 ms wait.
    const struct {
        qint16 direction;
        const char* speed;
        const char* status;
        Words words;
    } cases[] = {
        {DirectionRise, "40.00", "Rising", {"001C0006", "00201A80", "0000060B"}},
        {DirectionFall, "40.00", "Falling", {"001C0006", "00201A80", "00000637"}},
        {DirectionStop, "0000.0", "Stopped", {"001C0000", "00200000", "00000200", "00000200"}},
        {2, "00.0", "", {"001C0000", "00200000"}},
        {DirectionRise, "-5.00", "Rising", {"001C0000", "0020FFFF", "0000060B"}},
        // A count beyond 32 bits cannot be formed: both words 0, the command
        // still goes.
        {DirectionFall, "1E9", "Falling", {"001C0000", "00200000", "00000637"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        // Writes and waits are cleared per case, so each row sees only its own frames.
        fake->clearWrites();
        waits.clear();
        const QString speed = QString::fromLatin1(c.speed);
        EXPECT_EQ(link.FrequenceCtl(c.direction, speed), QString::fromUtf8(c.status));
        EXPECT_EQ(writtenWords(), c.words);
        EXPECT_EQ(waits, std::vector<int>(c.words.size(), 20));
        EXPECT_EQ(debugLabel, speed);
    }
}

TEST_F(LinkFixture, FailedWriteStillWaitsReturnsOneAndReportsTheError)
{
    openPort();
    // A fatal write failure still returns 1 and still waits. It shows exactly one message whose
    // text starts with the call name and a number.
    fake->failNextWrite(platform::SerialDevice::ErrorKind::Fatal);
    EXPECT_EQ(link.WriteMemory162(CmdWord, CmdStopMotor.word()), 1);
    EXPECT_EQ(waits, std::vector<int>{20});
    ASSERT_EQ(prompts.messageTexts().size(), 1);
    EXPECT_TRUE(prompts.messageTexts()[0].startsWith(QStringLiteral("WriteMemory162(57)")));
    // The failed device is closed: later sends find the port closed.
    EXPECT_FALSE(port().PortOpen());
    EXPECT_FALSE(link.SendCmdToDeviceTwo(CmdStopMotor));
}
