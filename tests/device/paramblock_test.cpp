/*
 * Checks how a parameter block is read from a controller and turned into settings, using
 * GoogleTest and a fake serial device. The first tests cover the two ways a four-byte word is read
 * from the table: as upper-case hex text by ParaInteger, and as a little-endian integer by
 * BTOResult. ReadFixture wires a ParamBlock reader to a ControllerLink and a DisplacementSensor
 * over one CommPort. It then answers each written read request with a reply built from a
 * ControllerBlock map, until link.Streaming turns true. Later tests place words with putWord and
 * call ParalistData and LoadcellPara directly, checking the capacities, forces, menu items and
 * prompts they produce.
 */
#include "device/paramblock.h"

#include "core/appstate.h"
#include "core/language.h"
#include "core/modulesub.h"
#include "device/devicesettings.h"
#include "device/frames.h"
#include "platform/commport.h"
#include "platform/deferrederror.h"
#include "platform/fakeserialdevice.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vberrors.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <vector>

using namespace strevant;
using namespace strevant::device;
using platform::ErrorScope;
using Menu = LinkWindowPort::Menu;

namespace {

// Builds the message text ErrorScope gives for a scope name and error number, so a test can
// compare it with what ScriptedPrompts recorded.
QString errorText(const char* name, int number)
{
    return ErrorScope::messageText(QString::fromLatin1(name), platform::vbError(number));
}

// Returns a ParamTable holding the bytes from position at onward; callers keep at plus the length
// inside the table, since no index is checked here.
ParamTable tableOf(const QByteArray& bytes, int at = 0)
{
    // Value-initialized with {}, so every byte not copied reads as zero, which the out-of-range
    // and unfilled cases rely on.
    ParamTable table{};
    for (int i = 0; i < bytes.size(); ++i) {
        table[std::size_t(at + i)] = quint8(bytes[i]);
    }
    return table;
}

// The text form of a word as hexRule builds it, used both for the controller's replies and for
// words put straight into the buffer.
QByteArray hexWord(qint32 value)
{
    return hexRule(value);
}

// The binary form of a word: its 32 bits as four bytes, lowest first, so binaryWord(601) gives
// 0x59, 0x02, 0x00, 0x00, which BTOResult reads back as 601.
QByteArray binaryWord(qint32 value)
{
    // Converting to unsigned first keeps the right shifts defined for negative values.
    const quint32 v = quint32(value);
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char((v >> (8 * i)) & 0xFF);
    }
    return bytes;
}

} // namespace

// ---------------------------------------------------------------------------
// Readings of a word

TEST(ParaInteger, ReadsFourCharactersAsUpperCaseHex)
{
    // Each case pairs four bytes with the value ParaInteger must give. A byte from 'A' up counts c
    // - 55 and anything lower c - 48, weighted 4096, 256, 16 and 1: "0259" gives 2 * 256 + 5 * 16
    // + 9 = 601, and "A000" gives 10 * 4096 = 40960.
    const struct {
        QByteArray bytes;
        qint32 value;
    } cases[] = {
        {"0259", 601},
        {"FFFF", 65535},
        {"01F4", 500},
        {"0000", 0},
        {"A000", 40960},
        // Lower case is not hex: "f" (102) counts 47.
        {"00ff", 799},
        // Four zero bytes, as in a block never received: 4369 × -48.
        {QByteArray(4, '\0'), -209712},
        // Binary bytes of a new-format word read as text.
        {binaryWord(601), (0x59 - 55) * 4096 + (2 - 48) * 256 + (0 - 48) * 16 + (0 - 48)},
    };
    platform::ScriptedPrompts prompts;
    for (const auto& c : cases) {
        // Anywhere in the table, the last word included.
        for (const int at : {0, 460, 797}) {
            // Starts 0, 460 and 797 give the same value; 797 is the last start whose four bytes
            // lie in the table, which ends at position 800.
            EXPECT_EQ(ParaInteger(tableOf(c.bytes, at), qint16(at), prompts), c.value)
                << c.bytes.toHex().constData() << " at " << at;
        }
    }
    // Words inside the table never prompt; only positions outside it do.
    EXPECT_TRUE(prompts.calls().empty());
}

TEST(ParaInteger, PositionsOutsideTheTableAddNothingAndAreReported)
{
    platform::ScriptedPrompts prompts;
    // "12" at 799 and 800; positions 801 and 802 lie outside.
    const ParamTable table = tableOf("12", 799);
    // Positions 799 and 800 give 1 * 4096 + 2 * 256 = 4608, and the two positions past the end add
    // nothing instead of failing the read.
    EXPECT_EQ(ParaInteger(table, 799, prompts), 1 * 4096 + 2 * 256);
    // From -2, the two negative positions add nothing, and the zero bytes at 0 and 1 count -48
    // each: -48 * 16 - 48 = -816.
    EXPECT_EQ(ParaInteger(table, -2, prompts), (0 - 48) * 16 + (0 - 48));
    // One report per call under its own name, although each of these calls misses two positions.
    EXPECT_EQ(prompts.messageTexts(),
              QStringList({errorText("ParaInteger", 9), errorText("ParaInteger", 9)}));
}

TEST(BTOResult, ReadsFourBytesLittleEndian)
{
    // Bytes run lowest first: F4 01 00 00 is 0x1F4 = 500, and 00 00 00 80 sets only the sign bit
    // for INT_MIN. The text "0259" read as binary is 0x39353230 = 959787568.
    const struct {
        QByteArray bytes;
        qint32 value;
    } cases[] = {
        {QByteArray("\x59\x02\x00\x00", 4), 601},
        {"0259", 959787568},
        {QByteArray(4, char(0xFF)), -1},
        {QByteArray("\x00\x00\x00\x80", 4), INT_MIN},
        {QByteArray("\xFF\xFF\xFF\x7F", 4), INT_MAX},
        {QByteArray("\xF4\x01\x00\x00", 4), 500},
    };
    platform::ScriptedPrompts prompts;
    for (const auto& c : cases) {
        for (const int at : {0, 72, 797}) {
            // The same three starts as for ParaInteger; at 797 the word takes the last four bytes
            // of the table.
            EXPECT_EQ(BTOResult(tableOf(c.bytes, at), qint16(at), prompts), c.value)
                << c.bytes.toHex().constData() << " at " << at;
        }
    }
    EXPECT_TRUE(prompts.calls().empty());
}

TEST(BTOResult, WordReachingPastTheTableGivesZeroAndIsReported)
{
    platform::ScriptedPrompts prompts;
    // Bytes 797 to 800 are filled, so a read at 797 would succeed, while a read at 798 needs
    // position 801.
    const ParamTable table = tableOf(QByteArray(4, char(0x11)), 797);
    // Unlike ParaInteger, a word that reaches past either end gives 0 as a whole, not a partial
    // sum of the bytes that do exist.
    EXPECT_EQ(BTOResult(table, 798, prompts), 0);
    EXPECT_EQ(BTOResult(table, -1, prompts), 0);
    EXPECT_EQ(prompts.messageTexts(),
              QStringList({errorText("BTOResult", 9), errorText("BTOResult", 9)}));
}

// ---------------------------------------------------------------------------
// The read against a controller

namespace {

// Stands in for the progress window. It records each show, update and close in order, and tracks
// visibility so a test can see the window was closed at the end.
class ProgressRecorder : public ProgressView {
public:
    struct Event {
        enum Kind { Show, Update, Close } kind;
        int value = 0;
        QString text;
    };

    void show(const QString& info) override
    {
        events.push_back({Event::Show, 0, info});
        visible = true;
    }
    void update(int value, const QString& text) override
    {
        events.push_back({Event::Update, value, text});
    }
    void close() override
    {
        events.push_back({Event::Close, 0, {}});
        visible = false;
    }

    // Only the update events, in order, for checking the percentages sent during a read.
    std::vector<Event> updates() const
    {
        std::vector<Event> out;
        for (const Event& e : events) {
            if (e.kind == Event::Update) {
                out.push_back(e);
            }
        }
        return out;
    }

    std::vector<Event> events;
    bool visible = false;
};

// A parameter block on the controller's side: address -> the four data bytes
// of its reply.
using ControllerBlock = std::map<qint32, QByteArray>;

// Every address filled with a word that names it, then the given words.
ControllerBlock blockWith(const std::map<qint32, QByteArray>& words)
{
    // Every address holds its own number in hex, so a word stored at the wrong index would not
    // match the controller's word for that index.
    ControllerBlock block;
    for (qint32 a = para::FirstAddress; a <= para::LastAddress; a += para::AddressStep) {
        block[a] = hexWord(a);
    }
    // The given words replace the defaults, since map assignment overwrites an existing key.
    for (const auto& [address, bytes] : words) {
        block[address] = bytes;
    }
    return block;
}

// An old-format block: two load cells, channel 2 in use, the extensometer.
ControllerBlock oldFormatBlock()
{
    // The value 601 at 925 marks the block as hex text, so LoadcellPara takes the old-format path
    // whose reports carry the name LoadcellParaOld.
    return blockWith({
        {350, hexWord(0x0010)},  // ChZero channel 1
        {440, hexWord(500)},     // CapacityA channel 1
        {445, hexWord(1)},       // CapacityB channel 1
        {450, hexWord(1)},       // CapacityDiv
        {470, hexWord(0x0123)},  // ChZero channel 2
        {560, hexWord(100)},     // CapacityA channel 2
        {565, hexWord(5)},       // CapacityB channel 2
        {590, hexWord(0)},       // ChZero channel 3
        {680, hexWord(0)},       // CapacityA channel 3
        {685, hexWord(0)},       // CapacityB channel 3
        {710, hexWord(100)},     // LvdtZeroValue
        {810, hexWord(1)},       // FullStrokeCoef numerator
        {815, hexWord(200)},     // and denominator
        {910, hexWord(2)},       // LoadChannel
        {915, hexWord(2)},       // ExtSource: two-point extensometer
        {925, hexWord(601)},     // FormatMarker: hexadecimal text
        {1015, hexWord(2)},      // LoadcellCount
    });
}

class ReadFixture : public ::testing::Test {
protected:
    // Members are built in declaration order, so port_ and fake, declared before controller,
    // already hold null when the controller's initializer calls port(). port() then creates the
    // fake device once, and later calls return the same CommPort. Both wait callbacks only log
    // milliseconds, so no test sleeps: linkWaits collects the controller's waits, and waits
    // collects the reader's.
    ReadFixture()
        : folder(temp.root()), texts(folder, language, prompts),
          store(temp.file(QStringLiteral("Strevant.ini"))),
          controller(port(), texts, prompts, [this](int ms) { linkWaits.push_back(ms); }),
          sensor(loadCell, run, block, settings, controller, store, prompts),
          reader(block, link, loadCell, run, units, controller, port(), texts, prompts, progress,
                 window, sensor, [this](int ms) { waits.push_back(ms); })
    {
        // A fixed English locale makes percent texts such as "2.1%" use a point; the destructor
        // puts the C locale back for later tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Key Ctr130 of this language file gives the progress window its text, "Reading
        // parameters", which the progress test checks.
        language.LangFilePath =
            temp.write(QStringLiteral("lngEN.ini"), "[Main]\r\nCtr130=Reading parameters\r\n");
        // Factors of 1 leave forces and lengths in the block's own units, so expected values need
        // no conversion.
        units.ForceUnitFactor = 1;
        units.LengthUnitFactor = 1;
    }
    ~ReadFixture() override { QLocale::setDefault(QLocale::c()); }

    // The fake stays reachable through a raw pointer while CommPort owns it, so tests can inspect
    // its writes and feed it replies.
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

    // Opens the port in binary input mode and sets the link to port 1, awaiting data; tests that
    // skip this check what happens while the port is closed.
    void openPort()
    {
        port().setSettings(QStringLiteral("19200,n,8,1"));
        port().setInputMode(platform::CommPort::comInputModeBinary);
        port().setPortOpen(true);
        link.ControllerPort = 1;
        link.AwaitingData = 1;
    }

    static std::optional<Request162Fields> fieldsOf(const QByteArray& frame)
    {
        return parseRequest162(frame);
    }

    // The last request written, when it is a parameter read.
    std::optional<qint32> lastReadAddress() const
    {
        // Returns nothing when the last frame is not a read request, such as a memory write, and
        // that stops answerAll.
        if (fake->writes().isEmpty()) {
            return std::nullopt;
        }
        const auto fields = fieldsOf(fake->writes().back());
        if (!fields || fields->funcCode != FuncReadPara) {
            return std::nullopt;
        }
        return fields->address;
    }

    // Answers each request with the block's word (the word after the block
    // with zeros) until the read ends; at most limit replies.
    int answerAll(const ControllerBlock& words, int limit = 1000)
    {
        // Each pass answers the request just written, and the reply makes the reader write the
        // next one. The loop ends when streaming starts, when the last frame is not a read, or
        // after limit replies, so a read that never ends cannot loop forever.
        int replies = 0;
        while (!link.Streaming && replies < limit) {
            const auto address = lastReadAddress();
            if (!address) {
                break;
            }
            const auto it = words.find(*address);
            // Addresses missing from the map are answered with "0000".
            reader.onParaReply(
                buildReply162(FuncReadPara, *address, it == words.end() ? "0000" : it->second));
            ++replies;
        }
        return replies;
    }

    // Read requests, in order.
    std::vector<qint32> readAddresses() const
    {
        std::vector<qint32> out;
        for (const QByteArray& frame : fake->writes()) {
            const auto fields = fieldsOf(frame);
            if (fields && fields->funcCode == FuncReadPara) {
                out.push_back(fields->address);
            }
        }
        return out;
    }

    // Memory writes as (word address, data), in order.
    std::vector<std::pair<int, qint32>> memoryWrites() const
    {
        std::vector<std::pair<int, qint32>> out;
        for (const QByteArray& frame : fake->writes()) {
            const auto fields = fieldsOf(frame);
            if (fields && fields->funcCode == FuncWriteMemory) {
                // A frame without a data field is recorded with -1.
                out.emplace_back(fields->address, fields->data.value_or(-1));
            }
        }
        return out;
    }

    int commandCount(ControllerCommand command) const
    {
        int n = 0;
        for (const auto& [address, data] : memoryWrites()) {
            // Only writes to CmdWord count, each adding one when its data equals the command's
            // word.
            n += address == CmdWord && data == command.word();
        }
        return n;
    }

    // Writes a word's four bytes straight into the reader's buffer at index, without any serial
    // read; this sets up ParalistData and LoadcellPara.
    void putWord(int index, const QByteArray& bytes)
    {
        for (int i = 0; i < 4; ++i) {
            block.ParamBuffer[std::size_t(index + i)] = quint8(bytes[i]);
        }
    }

    test::TempFolder temp;
    platform::ProgramFolder folder;
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub texts;
    platform::SettingsStore store;
    // Owned by port_ and set by the first call to port().
    platform::FakeSerialDevice* fake = nullptr;
    std::unique_ptr<platform::CommPort> port_;
    // Delays the controller link asks for, in order.
    std::vector<int> linkWaits;
    // Delays the reader asks for, in order.
    std::vector<int> waits;

    ParamBlockState block;
    LinkState link;
    LoadCellState loadCell;
    RunState run;
    DeviceSettings settings;
    core::UnitState units;
    ProgressRecorder progress;
    LinkWindowStandIn window;
    ControllerLink controller;
    DisplacementSensor sensor;
    ParamBlock reader;
};

} // namespace

TEST_F(ReadFixture, AnsweringControllerFillsTheBlockAndStartsTheStream)
{
    openPort();
    // Addresses 350 to 1020 in steps of 5 are 135 words, so 135 replies. The reply to 1020 leads
    // to the request for 1025, and streaming then stops answerAll before it answers that request.
    const ControllerBlock words = oldFormatBlock();
    reader.beginRead();
    // The reply to 1020 ends the read with the request for 1025.
    EXPECT_EQ(answerAll(words), 135);

    // Two stream stops, then 350, 355 .. 1025 once each.
    const auto writes = memoryWrites();
    // The first two frames written are both stream stops, sent before the first read request.
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(fieldsOf(fake->writes()[0])->data, CmdStopStream.word());
    EXPECT_EQ(fieldsOf(fake->writes()[1])->data, CmdStopStream.word());
    std::vector<qint32> expected;
    // Each address is requested once: 136 requests, from 350 through 1025.
    for (qint32 a = 350; a <= 1025; a += 5) {
        expected.push_back(a);
    }
    EXPECT_EQ(readAddresses(), expected);

    // 135 words at indices 0..539, as they came; nothing after them.
    for (qint32 a = para::FirstAddress; a <= para::LastAddress; a += para::AddressStep) {
        // Each step of 5 in the address moves the index by 4, so address 360 maps to index 8, and
        // 135 words fill indices 0 to 539.
        const int index = para::indexOf(a);
        const QByteArray stored(reinterpret_cast<const char*>(&block.ParamBuffer[std::size_t(index)]), 4);
        EXPECT_EQ(stored, words.at(a)) << a;
    }
    for (int i = 540; i < ParamBlockState::ParamBufferSize; ++i) {
        EXPECT_EQ(block.ParamBuffer[std::size_t(i)], 0) << i;
    }
    // Index and address both stand one word past the last word stored, at the request for 1025
    // that got no reply.
    EXPECT_EQ(link.ParaIndex, 540);
    EXPECT_EQ(link.ParaAddress, 1025);

    EXPECT_TRUE(link.Streaming);
    // Once streaming starts, the port's receive threshold is 23 bytes.
    EXPECT_EQ(port().RThreshold(), 23);
    EXPECT_EQ(commandCount(CmdStartStream), 1);
    // LoadChannel 2 in the block is sent as CmdLoadChannel(2), and ExtSource 2 as CmdExtSource(1),
    // the latter twice.
    EXPECT_EQ(commandCount(CmdLoadChannel(2)), 1);
    EXPECT_EQ(commandCount(CmdExtSource(1)), 2);
    EXPECT_EQ(commandCount(CmdEncoderZero), 1);
    EXPECT_FALSE(progress.visible);
    // label6 shows the last address requested.
    EXPECT_EQ(window.label6, QStringLiteral("1025"));
    EXPECT_EQ(window.showDotCount, 1);
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'\n').toStdString();
}

TEST_F(ReadFixture, EndOfReadRunsItsStepsInOrder)
{
    openPort();
    reader.beginRead();
    answerAll(oldFormatBlock());

    // After the request for 1025: the stream start, then 50 ms, the encoder
    // zero (here of the extensometer: no preset words), 100, ShowDot, 100.
    const auto writes = memoryWrites();
    ASSERT_GE(writes.size(), 2u);
    // The last two memory writes are the stream start and then the encoder zero.
    EXPECT_EQ(writes[writes.size() - 2].second, CmdStartStream.word());
    EXPECT_EQ(writes.back().second, CmdEncoderZero.word());
    // ParalistData's waits around the channel and source commands, then the
    // end of the read's own.
    EXPECT_EQ(waits, (std::vector<int>{50, 50, 50, 50, 50, 100, 100}));
}

TEST_F(ReadFixture, EvaluationTakesChannelSourceCountAndCoefficients)
{
    openPort();
    link.ControllerPort = 3;
    reader.beginRead();
    answerAll(oldFormatBlock());

    // From oldFormatBlock, channel 1 gives 500 * 1 / 1 = 500, channel 2 gives 100 * 5 = 500, and
    // channel 3's zero words give 0.
    EXPECT_EQ(block.LoadcellCount, 2);
    EXPECT_EQ(block.LoadChannel, 2);
    EXPECT_FLOAT_EQ(block.Capacity1, 500);
    EXPECT_FLOAT_EQ(block.Capacity2, 500);
    EXPECT_FLOAT_EQ(block.Capacity3, 0);
    // Each caption shows its channel's capacity followed by kg.
    EXPECT_EQ((window.captions[{Menu::SysPort, 0}]), QStringLiteral("500kg"));
    EXPECT_EQ((window.captions[{Menu::SysPort, 1}]), QStringLiteral("500kg"));
    EXPECT_EQ((window.captions[{Menu::SysPort, 2}]), QStringLiteral("0kg"));
    // LoadcellCount 2 enables the first two channel items, and LoadChannel 2 checks item 1.
    EXPECT_TRUE(window.isEnabled(Menu::SysPort, 0));
    EXPECT_TRUE(window.isEnabled(Menu::SysPort, 1));
    EXPECT_FALSE(window.isEnabled(Menu::SysPort, 2));
    EXPECT_FALSE(window.isChecked(Menu::SysPort, 0));
    EXPECT_TRUE(window.isChecked(Menu::SysPort, 1));
    EXPECT_TRUE(window.isEnabled(Menu::ToolCom, 0));
    EXPECT_FALSE(window.isEnabled(Menu::ToolMoto, 0));

    // ExtSource 2 becomes DisplacementSource 1, and that EncoderLvdt item is the one checked.
    EXPECT_EQ(loadCell.DisplacementSource, 1);
    EXPECT_TRUE(window.isChecked(Menu::EncoderLvdt, 1));
    EXPECT_FALSE(window.isChecked(Menu::EncoderLvdt, 0));
    // The numerator 1 at 810 over the denominator 200 at 815.
    EXPECT_FLOAT_EQ(block.FullStrokeCoef, 0.005f);
    // The extensometer zero at the end of the read replaced the block's value.
    EXPECT_FLOAT_EQ(run.LvdtZeroOffset, 0);

    // Channel 2's full scale and zero.
    EXPECT_FLOAT_EQ(loadCell.FullScaleForce, 4903.25f);
    // The zero of channel 2, 0x0123 = 291, because LoadChannel is 2; the full scale above is 500 *
    // 9.8065 = 4903.25.
    EXPECT_FLOAT_EQ(run.LoadZeroOffset, 0x0123);
    // Permille 10 goes with the hex-text format; the same words in binary give 4.
    EXPECT_EQ(loadCell.BreakPointPermille, 10);
    EXPECT_EQ(window.initialDrawCount, 1);
}

TEST_F(ReadFixture, LoadcellCountSetsWhichChannelItemsAreEnabled)
{
    const struct {
        qint32 count;
        bool enabled[3];
    } cases[] = {
        {1, {true, false, false}},
        {2, {true, true, false}},
        {3, {true, true, true}},
        // Any other count leaves them as they were.
        {0, {false, true, false}},
        {7, {false, true, false}},
    };
    for (const auto& c : cases) {
        // The items start as disabled, enabled, disabled before each case, so counts 0 and 7 show
        // that nothing was changed.
        window.enabledItems = {{{Menu::SysPort, 0}, false}, {{Menu::SysPort, 1}, true},
                               {{Menu::SysPort, 2}, false}};
        // The other three words hold valid values so ParalistData's other steps run quietly; a
        // zero denominator, for one, would add a prompt.
        putWord(para::LoadcellCount, hexWord(c.count));
        putWord(para::LoadChannel, hexWord(1));
        putWord(para::ExtSource, hexWord(1));
        putWord(para::FullStrokeDenominator, hexWord(1));
        reader.ParalistData();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(window.isEnabled(Menu::SysPort, i), c.enabled[i])
                << "count " << c.count << " item " << i;
        }
    }
}

TEST_F(ReadFixture, ProgressShowsFromAddress365On)
{
    openPort();
    reader.beginRead();
    answerAll(oldFormatBlock());

    const auto updates = progress.updates();
    // 365 .. 1025 (133 requests) and the final 100 %.
    ASSERT_EQ(updates.size(), 134u);
    // Updates begin at 365: 133 requests from 365 to 1025, plus the closing 100%, which shows no
    // decimal.
    EXPECT_EQ(updates.front().value, 2);
    EXPECT_EQ(updates.front().text, QStringLiteral("2.1%"));
    EXPECT_EQ(updates[updates.size() - 2].value, 96);
    EXPECT_EQ(updates[updates.size() - 2].text, QStringLiteral("96.4%"));
    EXPECT_EQ(updates.back().value, 100);
    EXPECT_EQ(updates.back().text, QStringLiteral("100%"));
    ASSERT_FALSE(progress.events.empty());
    // Show comes before any update and carries the language text; close is the last event.
    EXPECT_EQ(progress.events.front().kind, ProgressRecorder::Event::Show);
    EXPECT_EQ(progress.events.front().text, QStringLiteral("Reading parameters"));
    EXPECT_EQ(progress.events.back().kind, ProgressRecorder::Event::Close);
}

TEST_F(ReadFixture, BlockWithoutStartCharacterAsksForTheSameAddressAgain)
{
    openPort();
    reader.beginRead();
    // Two good replies move the read on to address 360 and index 8.
    reader.onParaReply(buildReply162(FuncReadPara, 350, "0001"));
    reader.onParaReply(buildReply162(FuncReadPara, 355, "0002"));
    ASSERT_EQ(link.ParaAddress, 360);
    ASSERT_EQ(link.ParaIndex, 8);

    // Rejected replies: one without the ':' start, one that starts right but is too short to hold
    // a data word, and empty input.
    const QByteArray garbled = "#0103016800000000\r\n";
    const QByteArray truncated = ":0103016800"; // starts right but holds no data word
    const QByteArray empty;
    for (const QByteArray& bad : {garbled, truncated, empty}) {
        // Each rejected reply writes the request for 360 again, without moving the address or the
        // index.
        reader.onParaReply(bad);
        EXPECT_EQ(link.ParaAddress, 360);
        EXPECT_EQ(link.ParaIndex, 8);
        EXPECT_EQ(lastReadAddress(), 360);
    }
    // Three repeats follow the first request for 360.
    EXPECT_EQ(readAddresses(), (std::vector<qint32>{350, 355, 360, 360, 360, 360}));
    EXPECT_EQ(block.ParamBuffer[8], 0);
    // The reply's other bytes are not checked: a wrong LRC is stored alike.
    QByteArray badLrc = buildReply162(FuncReadPara, 360, "ABCD");
    badLrc[13] = 'Z';
    reader.onParaReply(badLrc);
    EXPECT_EQ(link.ParaAddress, 365);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&block.ParamBuffer[8]), 4), "ABCD");
}

TEST_F(ReadFixture, ReplyWithNoRoomLeftInTheTableIsNotStored)
{
    openPort();
    link.ParaAddress = 1000;
    // Index 798 leaves only bytes 798 to 800, one short of a word, so the reply is dropped and
    // 1000 is requested again.
    link.ParaIndex = 798; // out of step with the address: only three bytes left
    reader.onParaReply(buildReply162(FuncReadPara, 1000, "ABCD"));
    EXPECT_EQ(link.ParaIndex, 798);
    EXPECT_EQ(link.ParaAddress, 1000);
    EXPECT_EQ(block.ParamBuffer[798], 0);
    EXPECT_EQ(lastReadAddress(), 1000);
}

TEST_F(ReadFixture, ParaReadAfterTheEndRepeatsTheLastRequestAndTheEnding)
{
    openPort();
    reader.beginRead();
    answerAll(oldFormatBlock());
    // Clearing the write log isolates what one more ParaRead sends.
    fake->clearWrites();
    // With the read already at its end, ParaRead requests 1025 again and repeats the ending, which
    // includes one more stream start.
    reader.ParaRead();
    EXPECT_EQ(readAddresses(), std::vector<qint32>{1025});
    EXPECT_EQ(commandCount(CmdStartStream), 1);
    EXPECT_EQ(link.ParaAddress, 1025);
    EXPECT_TRUE(link.Streaming);
}

TEST_F(ReadFixture, ClosedPortSendsNothingShowsNoProgressAndDoesNotAdvance)
{
    // No openPort here, so the port stays closed.
    link.ParaAddress = 700;
    reader.ParaRead();
    EXPECT_TRUE(fake->writes().isEmpty());
    EXPECT_TRUE(progress.events.empty());
    EXPECT_EQ(link.ParaAddress, 700);
    // The label still shows the address, even though nothing was sent.
    EXPECT_EQ(window.label6, QStringLiteral("700"));
    EXPECT_FALSE(link.Streaming);
}

TEST_F(ReadFixture, UnfilledBlockLeavesValuesAndReportsUnderParaRead)
{
    // A block of zero bytes: LoadcellCount, LoadChannel and ExtSource read
    // -209712, which no 16-bit variable holds.
    block.LoadcellCount = 1;
    block.LoadChannel = 1;
    loadCell.DisplacementSource = 2;
    // Every word reads -209712 = 4369 * -48. The out-of-range ones are skipped, yet FullStrokeCoef
    // becomes -209712 / -209712 = 1, and LvdtZeroOffset takes -209712 directly.
    reader.ParalistData();
    EXPECT_EQ(block.LoadcellCount, 1);
    EXPECT_EQ(block.LoadChannel, 1);
    EXPECT_EQ(loadCell.DisplacementSource, 2);
    EXPECT_TRUE(window.isChecked(Menu::SysPort, 0));
    EXPECT_TRUE(window.isChecked(Menu::EncoderLvdt, 2));
    EXPECT_FLOAT_EQ(block.FullStrokeCoef, 1);
    EXPECT_FLOAT_EQ(run.LvdtZeroOffset, -209712);
    // The marker is not 601: the new format, whose 0 / 0 for channel 1 fails.
    EXPECT_EQ(loadCell.BreakPointPermille, 4);
    // Two reports with error 6: one from the new-format load-cell path and one under ParaRead(),
    // not one for each skipped word.
    EXPECT_EQ(prompts.messageTexts(),
              QStringList({errorText("LoadcellParaNew", 6), errorText("ParaRead()", 6)}));
}

TEST_F(ReadFixture, ZeroDenominatorKeepsFullStrokeCoef)
{
    putWord(para::LoadcellCount, hexWord(1));
    putWord(para::LoadChannel, hexWord(1));
    putWord(para::ExtSource, hexWord(1));
    putWord(para::FormatMarker, hexWord(601));
    putWord(para::CapacityA(1), hexWord(500));
    putWord(para::CapacityB(1), hexWord(1));
    putWord(para::CapacityDiv, hexWord(1));
    putWord(para::FullStrokeNumerator, hexWord(1));
    // Denominator 0 in hex text: the coefficient stays at its initial 0, and error 11 is reported
    // under ParaRead().
    putWord(para::FullStrokeDenominator, hexWord(0));
    reader.ParalistData();
    EXPECT_FLOAT_EQ(block.FullStrokeCoef, 0);
    EXPECT_EQ(prompts.messageTexts(), QStringList{errorText("ParaRead()", 11)});
    // The other steps ran.
    EXPECT_TRUE(window.isChecked(Menu::SysPort, 0));
    EXPECT_TRUE(window.isChecked(Menu::EncoderLvdt, 0));
    EXPECT_FLOAT_EQ(loadCell.FullScaleForce, 4903.25f);
}

TEST_F(ReadFixture, LoadChannelOutsideTheMenuLeavesItsItemsUnchecked)
{
    putWord(para::LoadcellCount, hexWord(1));
    // Both words hold 4, which fits 16 bits, so LoadChannel stores it, but neither menu has a
    // fourth item; ExtSource 4 gives DisplacementSource 3.
    putWord(para::LoadChannel, hexWord(4));
    putWord(para::ExtSource, hexWord(4));
    putWord(para::FormatMarker, hexWord(601));
    putWord(para::CapacityDiv, hexWord(1));
    putWord(para::FullStrokeDenominator, hexWord(1));
    reader.ParalistData();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(window.isChecked(Menu::SysPort, i));
        EXPECT_FALSE(window.isChecked(Menu::EncoderLvdt, i));
    }
    EXPECT_EQ(block.LoadChannel, 4);
    EXPECT_EQ(loadCell.DisplacementSource, 3);
    // A single MenuItemMissing report, although both menus lack the item.
    EXPECT_EQ(prompts.messageTexts(), QStringList{errorText("ParaRead()", ParamBlock::MenuItemMissing)});
}

TEST_F(ReadFixture, RepliesThroughThePortEventsDriveTheWholeRead)
{
    const ControllerBlock words = oldFormatBlock();
    // Each read request written to the fake is answered at once by feeding the matching reply back
    // as input.
    fake->setOnWrite([&](const QString&, const QByteArray& frame) {
        const auto fields = parseRequest162(frame);
        if (fields && fields->funcCode == FuncReadPara) {
            const auto it = words.find(fields->address);
            fake->feed(buildReply162(FuncReadPara, fields->address,
                                     it == words.end() ? "0000" : it->second));
        }
    });
    // The OnComm handler passes the input to the reader only before streaming starts.
    QObject::connect(&port(), &platform::CommPort::OnComm, [&] {
        const QByteArray bytes = port().InputBytes();
        if (!link.Streaming) {
            reader.onParaReply(bytes);
        }
    });
    openPort();
    reader.beginRead();
    QElapsedTimer clock;
    clock.start();
    // Pumps events for up to 5 s, so the read must finish through signals alone.
    while (!link.Streaming && clock.elapsed() < 5000) {
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(link.Streaming);
    // The request for 1025 also gets a reply here. The handler drains that reply without storing
    // it, so the input buffer ends empty.
    EXPECT_EQ(readAddresses().size(), 136u);
    EXPECT_EQ(block.LoadChannel, 2);
    EXPECT_EQ(port().InBufferCount(), 0);
}

// ---------------------------------------------------------------------------
// Load-cell calibration

namespace {

// Raw words for the calibration tests: the zero and the two capacity factors a and b of channels 1
// to 3, plus the divisor. div starts at 1, so a case that does not set it does not divide by zero.
struct CellWords {
    qint32 zero[3] = {0, 0, 0};
    qint32 a[3] = {0, 0, 0};
    qint32 b[3] = {0, 0, 0};
    qint32 div = 1;
};

} // namespace

class LoadcellFixture : public ReadFixture {
protected:
    // Writes the cells either as hex text with marker 601 or as binary with marker 602; the marker
    // itself is hex text in both cases.
    void putCells(const CellWords& cells, bool hexText)
    {
        const auto word = [&](qint32 v) { return hexText ? hexWord(v) : binaryWord(v); };
        putWord(para::FormatMarker, hexWord(hexText ? 601 : 602));
        for (int ch = 1; ch <= 3; ++ch) {
            putWord(para::ChZero(ch), word(cells.zero[ch - 1]));
            putWord(para::CapacityA(ch), word(cells.a[ch - 1]));
            putWord(para::CapacityB(ch), word(cells.b[ch - 1]));
        }
        putWord(para::CapacityDiv, word(cells.div));
    }
};

TEST_F(LoadcellFixture, WorkedExampleInBothFormats)
{
    CellWords cells;
    cells.a[0] = 500;
    cells.b[0] = 1;
    cells.zero[0] = 37;
    // The same words in both formats must give the same results, except for BreakPointPermille.
    for (const bool hexText : {true, false}) {
        putCells(cells, hexText);
        units.ForceUnitFactor = 1;
        // Channel 1 works out as: capacity 500 * 1 / 1 = 500, full scale 500 * 9.8065 = 4903.25,
        // start force a thousandth of that (4.90325), limit force 95% of it (4658.0875), and
        // YShowMax a hundredth of it (49.0325).
        reader.LoadcellPara(1);
        EXPECT_FLOAT_EQ(block.Capacity1, 500);
        EXPECT_FLOAT_EQ(loadCell.FullScaleForce, 4903.25f);
        EXPECT_NEAR(loadCell.StartForce, 4.90325, 1e-5);
        EXPECT_NEAR(loadCell.LimitForce, 4658.087, 1e-3);
        EXPECT_FLOAT_EQ(run.LoadZeroOffset, 37);
        EXPECT_EQ(loadCell.BreakPointPermille, hexText ? 10 : 4);
        EXPECT_FLOAT_EQ(window.XShowMax, 5);
        EXPECT_FLOAT_EQ(window.YShowMax, 49.0325f);
        EXPECT_EQ(window.LastDrawnIndex, 0);

        // A force unit factor of 9.8065 rescales the display: 49.0325 / 9.8065 = 5.
        units.ForceUnitFactor = 9.8065f;
        reader.LoadcellPara(1);
        EXPECT_FLOAT_EQ(window.YShowMax, 5);
    }
    // Two calls per format, each drawing once, make four.
    EXPECT_EQ(window.initialDrawCount, 4);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(LoadcellFixture, CapacitiesOfTheThreeChannels)
{
    const struct {
        qint32 a, b, div;
        int channel;
        float capacity;
    } cases[] = {
        {100, 5, 1, 2, 500},
        {100, 5, 2, 1, 250},
        {100, 5, 7, 3, 500},
        // The hexadecimal product may pass 32 bits.
        {65535, 65535, 1, 1, 4294836225.0f},
    };
    // div divides channel 1 (100 * 5 / 2 = 250) but not channel 3, where div 7 still gives 500.
    for (const bool hexText : {true, false}) {
        for (const auto& c : cases) {
            // 65535 * 65535 = 4294836225 is over INT_MAX, so only the hex format runs that case.
            if (!hexText && qint64(c.a) * c.b > INT_MAX) {
                continue;
            }
            CellWords cells;
            cells.a[c.channel - 1] = c.a;
            cells.b[c.channel - 1] = c.b;
            cells.div = c.div;
            putCells(cells, hexText);
            // The word between CapacityB and the next channel plays no part.
            putWord(para::indexOf(570), hexWord(0xFFFF));
            reader.LoadcellPara(qint16(c.channel));
            const float capacities[] = {block.Capacity1, block.Capacity2, block.Capacity3};
            EXPECT_FLOAT_EQ(capacities[c.channel - 1], c.capacity) << c.channel;
            // Full scale is the asked channel's capacity times 9.8065.
            EXPECT_FLOAT_EQ(loadCell.FullScaleForce, float(double(c.capacity) * 9.8065));
        }
    }
}

TEST_F(LoadcellFixture, ChannelThreeTakesItsOwnFullScaleAndZero)
{
    CellWords cells;
    cells.a[0] = 500;
    cells.b[0] = 1;
    cells.a[2] = 50;
    cells.b[2] = 2;
    cells.zero[0] = 11;
    cells.zero[2] = 33;
    putCells(cells, true);
    // The later call for channel 3 replaces full scale and zero: 50 * 2 = 100, times 9.8065, and
    // zero 33. Capacity1 stays 500.
    reader.LoadcellPara(1);
    reader.LoadcellPara(3);
    EXPECT_FLOAT_EQ(loadCell.FullScaleForce, float(100 * 9.8065));
    EXPECT_FLOAT_EQ(loadCell.StartForce, loadCell.FullScaleForce / 1000);
    EXPECT_FLOAT_EQ(run.LoadZeroOffset, 33);
    EXPECT_FLOAT_EQ(block.Capacity1, 500);
}

TEST_F(LoadcellFixture, CapacityThatCannotBeFormedKeepsItsValue)
{
    CellWords cells;
    cells.a[0] = 500;
    cells.b[0] = 1;
    // Divisor 0 on the hex path: Capacity1 keeps 123, full scale is formed from it as 123 *
    // 9.8065, and error 11 is reported under LoadcellParaOld.
    cells.div = 0;
    block.Capacity1 = 123;
    putCells(cells, true);
    reader.LoadcellPara(1);
    EXPECT_FLOAT_EQ(block.Capacity1, 123);
    EXPECT_FLOAT_EQ(loadCell.FullScaleForce, float(123 * 9.8065));
    EXPECT_EQ(prompts.messageTexts(), QStringList{errorText("LoadcellParaOld", 11)});

    // A binary product beyond 32 bits.
    prompts.clear();
    // 100000 * 100000 = 10^10 does not fit 32 bits in binary, so Capacity2 keeps 7, and error 6 is
    // reported under LoadcellParaNew.
    cells.a[1] = 100000;
    cells.b[1] = 100000;
    cells.div = 1;
    block.Capacity2 = 7;
    putCells(cells, false);
    reader.LoadcellPara(2);
    EXPECT_FLOAT_EQ(block.Capacity2, 7);
    // The call for channel 2 still forms Capacity1 from channel 1's words: 500 * 1 / 1.
    EXPECT_FLOAT_EQ(block.Capacity1, 500);
    EXPECT_EQ(prompts.messageTexts(), QStringList{errorText("LoadcellParaNew", 6)});
}

TEST_F(LoadcellFixture, ChannelOutsideOneToThreeLeavesFullScaleAndZero)
{
    CellWords cells;
    cells.a[0] = 500;
    cells.b[0] = 1;
    putCells(cells, true);
    run.LoadZeroOffset = 5;
    // Channel 0 still forms the capacities but sets no full scale, forces, scale maximum or zero;
    // the chart is drawn once and nothing is reported.
    reader.LoadcellPara(0);
    EXPECT_FLOAT_EQ(block.Capacity1, 500);
    EXPECT_FLOAT_EQ(loadCell.FullScaleForce, 0);
    EXPECT_FLOAT_EQ(loadCell.StartForce, 0);
    EXPECT_FLOAT_EQ(loadCell.LimitForce, 0);
    EXPECT_FLOAT_EQ(window.YShowMax, 0);
    EXPECT_FLOAT_EQ(run.LoadZeroOffset, 5);
    EXPECT_EQ(window.initialDrawCount, 1);
    EXPECT_TRUE(prompts.calls().empty());
}
