/*
 * Tests the EEPROM and memory senders on a CommPort backed by a fake serial device. The fixture
 * injects a sleep function that only records each wait and advances an integer clock, so every
 * written frame is logged with the simulated millisecond at which it left. A reply set in reply is
 * fed back after each write, arriving where only a poll sees it. This lets the tests check how
 * reads wait, drop stale bytes and parse the answer. Messages go to scripted prompts, with texts
 * taken from a small English language file.
 */
#include "controller/e2romsenders.h"

#include "core/language.h"
#include "core/modulesub.h"
#include "device/frames.h"
#include "platform/commport.h"
#include "platform/fakeserialdevice.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace strevant;
using strevant::controller::E2romRead;
using strevant::controller::E2romSenders;

namespace {

// Expected frames are compared together with their CRLF terminator.
QByteArray crlf(const char* body)
{
    return QByteArray(body) + "\r\n";
}

// The senders on a fake port whose sleeper moves a clock; every frame written
// is kept with the clock's time.
struct Sent {
    int at = 0;
    QByteArray frame;
    bool operator==(const Sent&) const = default;
};
using SentList = std::vector<Sent>;

class SendersFixture : public ::testing::Test {
protected:

    // port() is called while senders is built; this works because port_ and the other members are
    // declared, and so constructed, before senders.
    SendersFixture()
        : folder(temp.root()), texts(folder, language, prompts), senders(port(), texts, prompts, [this](int ms) {
              waits.push_back(ms);
              clock += ms;
          })
    {
        // The language file maps the port-closed text to "Port closed", which the closed-port test
        // checks.
        language.LangFilePath = temp.write(QStringLiteral("lngEN.ini"), "[Hareware]\r\nCtr36=Port closed\r\n");
    }

    // The port is created on first use; fake is a raw pointer to the device, which is moved into
    // and owned by the port.
    platform::CommPort& port()
    {
        if (!port_) {
            auto device = std::make_unique<platform::FakeSerialDevice>();
            fake = device.get();
            fake->addDevice(QStringLiteral("/dev/ctrl"));
            // Every write is logged at the current clock value before any reply is fed.
            fake->setOnWrite([this](const QString&, const QByteArray& data) {
                sent.push_back({clock, data});
                if (!reply.isNull()) {
                    // Arrives while the sender sleeps: only a poll sees it.
                    fake->feed(reply, true);
                }
            });
            port_ = std::make_unique<platform::CommPort>(std::move(device));
            // The port's only mapped path is the fake's one device.
            port_->setPortMap({QStringLiteral("/dev/ctrl")});
        }
        return *port_;
    }

    void openPort()
    {
        port().setSettings(QStringLiteral("19200,n,8,1"));
        port().setInputMode(platform::CommPort::comInputModeBinary);
        port().setPortOpen(true);
        // Threshold 23 is a marker, so a test can see whether a sender changed it.
        port().setRThreshold(23);
    }

    test::TempFolder temp;
    platform::ProgramFolder folder;
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub texts;
    platform::FakeSerialDevice* fake = nullptr;
    std::unique_ptr<platform::CommPort> port_;
    int clock = 0;
    std::vector<int> waits;
    std::vector<Sent> sent;
    QByteArray reply; // the controller's answer to every write; null: none
    E2romSenders senders;
};

} // namespace

TEST_F(SendersFixture, AnEepromWriteGoesOutTwice200MsApartAndEnds200MsLater)
{
    openPort();
    // The value 1000 appears as 03E8 in the frame, and the return value 1 means the write went
    // out.
    EXPECT_EQ(senders.Write162E2ROM(4, 1000), 1);
    const QByteArray frame = crlf(":0106000403E80A");
    // Two identical frames leave at 0 and 200 ms, and a final 200 ms wait brings the clock to 400.
    EXPECT_EQ(sent, (SentList{{0, frame}, {200, frame}}));
    EXPECT_EQ(clock, 400);
    // No reply is read: the threshold stays as it was.
    EXPECT_EQ(port().RThreshold(), 23);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(SendersFixture, AnEepromWriteAboveTheWordRangeGoesOutAsFFFF)
{
    openPort();
    const struct {
        qint32 value;
        const char* data;
    } cases[] = {{70000, "FFFF"}, {65535, "FFFF"}, {65536, "FFFF"}, {0, "0000"}, {-1, "FFFF"}};
    for (const auto& c : cases) {
        sent.clear();
        EXPECT_EQ(senders.Write162E2ROM(4, c.value), 1) << c.value;
        ASSERT_EQ(sent.size(), 2u) << c.value;
        // Parsing the first frame checks its function code, its data field and that its LRC is
        // valid.
        const auto fields = device::parseRequest162(sent[0].frame);
        ASSERT_TRUE(fields.has_value());
        EXPECT_EQ(fields->funcCode, QByteArray(device::FuncWriteE2rom));
        EXPECT_EQ(fields->dataField, QByteArray(c.data)) << c.value;
        EXPECT_TRUE(fields->lrcValid);
    }
}

TEST_F(SendersFixture, AnEepromReadTakesOnlyAWellFormedReply)
{
    openPort();
    const struct {
        const char* name;
        QByteArray reply;
        E2romRead::Status status;
        qint32 value;
    } cases[] = {
        {"03E8", device::buildReply162(device::FuncReadE2rom, 4, "03E8"), E2romRead::Status::Read, 1000},
        {"FFFF", device::buildReply162(device::FuncReadE2rom, 4, "FFFF"), E2romRead::Status::Read, 65535},
        {"lower case", device::buildReply162(device::FuncReadE2rom, 4, "03e8"), E2romRead::Status::Read, 1000},
        // Exactly 13 bytes are enough: the digits are all there.
        {"13 bytes", QByteArray(":01230004abcd"), E2romRead::Status::Read, 0xABCD},
        {"no colon", device::buildReply162(device::FuncReadE2rom, 4, "03E8").replace(0, 1, "!"),
         E2romRead::Status::Unread, 0},
        {"short", QByteArray(":01230004" "03E"), E2romRead::Status::Unread, 0},
        {"empty", QByteArray(), E2romRead::Status::Unread, 0},
        {"not hex", device::buildReply162(device::FuncReadE2rom, 4, "03G8"), E2romRead::Status::Unread, 0},
        {"blank digit", device::buildReply162(device::FuncReadE2rom, 4, " 3E8"), E2romRead::Status::Unread, 0},
    };
    // Each case resets the log, the clock and the threshold, so it starts from the same state.
    for (const auto& c : cases) {
        sent.clear();
        clock = 0;
        port().setRThreshold(23);
        reply = c.reply;
        const E2romRead read = senders.readE2rom(4);
        EXPECT_EQ(read.status, c.status) << c.name;
        // The value is compared only when the read succeeded; otherwise both sides are 0.
        EXPECT_EQ(read.ok() ? qint32(read.value) : 0, c.value) << c.name;
        // The request went out once, at once; the word is there 400 ms later.
        EXPECT_EQ(sent, (SentList{{0, crlf(":012300040000D8")}})) << c.name;
        EXPECT_EQ(clock, 400) << c.name;
        // No receive event reaches the main window afterwards either.
        EXPECT_EQ(port().RThreshold(), 0) << c.name;
    }
    reply = device::buildReply162(device::FuncReadE2rom, 4, "03E8");
    // Read162E2rom gives the word on success and 0 on any failure, without a prompt.
    EXPECT_EQ(senders.Read162E2rom(4), 1000);
    reply = "garbage";
    EXPECT_EQ(senders.Read162E2rom(4), 0);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(SendersFixture, AnEepromReadDropsWhatWaitedBeforeTheRequest)
{
    openPort();
    // A stale answer is waiting before the request; the fresh answer 0002 must win and read as 2.
    fake->feed(device::buildReply162(device::FuncReadE2rom, 4, "1111"), true);
    reply = device::buildReply162(device::FuncReadE2rom, 4, "0002");
    EXPECT_EQ(senders.Read162E2rom(4), 2);
    // Without an answer the stale bytes do not stand in for one.
    fake->feed(device::buildReply162(device::FuncReadE2rom, 4, "1111"), true);
    reply = QByteArray();
    const E2romRead read = senders.readE2rom(4);
    EXPECT_EQ(read.status, E2romRead::Status::Unread);
}

TEST_F(SendersFixture, WithThePortClosedOnlyTheReadSaysSo)
{
    // The port is never opened here.
    port().setRThreshold(23);
    const E2romRead read = senders.readE2rom(4);
    EXPECT_EQ(read.status, E2romRead::Status::PortClosed);
    // Both writes return 0 and send nothing, without a message.
    EXPECT_EQ(senders.Write162E2ROM(4, 1000), 0);
    EXPECT_EQ(senders.WriteMemory162(0, 512), 0);
    EXPECT_TRUE(fake->writes().isEmpty());
    // One box for the one read, then its closing wait.
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, QStringLiteral("Port closed"));
    EXPECT_EQ(prompts.messages()[0].buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(prompts.messages()[0].title, QStringLiteral("Strevant"));
    // The only wait recorded is the 200 ms after the read's box.
    EXPECT_EQ(waits, std::vector<int>{200});
    prompts.clear();
    // Read162E2rom shows the same box again.
    EXPECT_EQ(senders.Read162E2rom(4), 0);
    EXPECT_EQ(prompts.messages().size(), 1u);
}

TEST_F(SendersFixture, TheEditorsMemoryWriteGoesOutTwice20MsApart)
{
    openPort();
    // The memory write sends two frames 20 ms apart and ends with a further 20 ms, so the clock
    // reaches 40.
    EXPECT_EQ(senders.WriteMemory162(0, 512), 1);
    const QByteArray frame = crlf(":012600000200D7");
    EXPECT_EQ(sent, (SentList{{0, frame}, {20, frame}}));
    EXPECT_EQ(clock, 40);
    // The value is not limited: 65536 goes out by the hex rule.
    sent.clear();
    senders.WriteMemory162(0, 65536);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].frame.mid(device::WordDataPos, 4), QByteArray("1000"));
    // The memory write leaves the threshold as it was.
    EXPECT_EQ(port().RThreshold(), 23);
}

TEST_F(SendersFixture, APortThatFailsMidwayIsReportedUnderTheSendersName)
{
    openPort();
    // The first frame fails; the sender still returns 1, the port is closed, and one message names
    // the sender.
    fake->failNextWrite();
    EXPECT_EQ(senders.Write162E2ROM(4, 1000), 1);
    EXPECT_FALSE(port().PortOpen());
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("Write162E2ROM("))) << prompts.messages()[0].text.toStdString();
    // The next write finds the port closed and sends nothing, silently.
    EXPECT_EQ(senders.Write162E2ROM(4, 1000), 0);
    EXPECT_EQ(prompts.messages().size(), 1u);
}
