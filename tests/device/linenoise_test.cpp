// Noise on the serial line through the real receive path: the fake port, the
// receive event, the frame cutter, the data-frame path and the run
// supervision with the alarm centre. Noise must not stop the machine, raise
// an alarm or become a sample, and costs at most the frame it lands in.

#include "device/receiver.h"
#include "device/supervisionrig.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace strevant;
using namespace strevant::device;
using strevant::test::dataFrame;
using strevant::test::statusFrame;
using strevant::test::SupervisionRig;

namespace {

// The rig with a running test, fed through the port's receive events.
class NoisyLine {
public:
    NoisyLine()
    {
        rig.language.LangFilePath = rig.temp.write(
            QStringLiteral("lngEN.ini"),
            "[Main]\r\nCtr12=Stopped\r\nCtr119=Stopped by controller\r\nCtr120=Alarm two\r\n"
            "Ctr121=Alarm three\r\nCtr125=Check the machine\r\n");
        rig.port->setRThreshold(1);
        rig.link.Streaming = true;
        rig.startRun();
        rig.window.calls.clear();
        rig.clearMotor();
    }

    // One receive event carrying the bytes, 100 ms after the last one.
    void deliver(const QByteArray& bytes)
    {
        rig.tick += 100;
        rig.fake->feed(bytes);
        QCoreApplication::processEvents();
    }

    SupervisionRig rig;
    Receiver receiver{*rig.port, rig.link, rig.run.ReturnRequested, rig.run.ReturnDelay,
                      [this](QByteArrayView f) { rig.path.DealDataPower(f); }, Receiver::ReplyHandler()};
};

class LineNoise : public ::testing::Test {
protected:
    void deliver(const QByteArray& bytes) { line.deliver(bytes); }

    // The n-th frame of a stream: forces rise by 0.05 kgf from 100 kgf, well
    // inside the 1000 kgf load cell.
    static double kgfOf(int n) { return 100.0 + 0.05 * n; }
    static QByteArray frame(int n) { return dataFrame(kgfOf(n), 0.01 * n); }

    // The frames that acted, in order: the store holds every measured frame
    // of the run from the third on (the second is written over), and
    // SampleCount counts them all.
    void expectStoreHolds(const std::vector<int>& acted) { expectStoreHolds(rig, acted); }
    static void expectStoreHolds(SupervisionRig& rig, const std::vector<int>& acted)
    {
        ASSERT_EQ(rig.store.SampleCount, qint32(acted.size()));
        for (std::size_t k = 2; k < acted.size(); ++k) {
            const SampleRecord& sample = rig.store.at(qint32(k));
            ASSERT_NEAR(sample.Force, kgfOf(acted[k]) * KgfFactor, 1e-6) << "sample " << k;
        }
    }

    // Nothing was sent, no alarm, no box, the run goes on.
    void expectUndisturbed() { expectUndisturbed(rig); }
    static void expectUndisturbed(SupervisionRig& rig)
    {
        EXPECT_TRUE(rig.fake->writes().isEmpty()) << rig.motor().join(u',').toStdString();
        EXPECT_TRUE(rig.alarmLog().empty());
        EXPECT_EQ(rig.alarmState.QovErrorType, 0);
        EXPECT_EQ(rig.mainWindow.labstate, core::MainWindowStandIn().labstate);
        EXPECT_TRUE(rig.prompts.calls().empty()) << rig.prompts.messageTexts().join(u'|').toStdString();
        EXPECT_TRUE(rig.run.TestRunning);
        EXPECT_TRUE(rig.window.calls.isEmpty()) << rig.window.calls.join(u',').toStdString();
    }

    NoisyLine line;
    SupervisionRig& rig = line.rig;
};

} // namespace

TEST_F(LineNoise, AStrayByteBetweenFramesCostsNothing)
{
    // Every byte value, the frame head and the state codes included, once
    // between two frames.
    std::vector<int> acted;
    int n = 0;
    for (int value = 0; value < 256; ++value) {
        QByteArray bytes = frame(n);
        acted.push_back(n++);
        bytes.append(char(value));
        bytes += frame(n);
        acted.push_back(n++);
        deliver(bytes);
    }
    expectStoreHolds(acted);
    expectUndisturbed();
}

TEST_F(LineNoise, AStrayByteInsideAFrameCostsThatFrameOnly)
{
    // A byte inserted after each position of a frame: that frame is lost,
    // the next one acts. Just before the state byte a state code would make a
    // well-formed frame of the shifted bytes, which no check can tell
    // (the frame has no checksum): those values are left out there.
    const std::vector<char> strays{0x00, 0x0F, 0x0D, 0x01, 0x02, 0x03, 0x04, 'a', '9', '.', '-', ' ', '\xFF', '\n'};
    std::vector<int> acted;
    int n = 0;
    int lost = 0;
    for (int pos = 1; pos < DataFrameSize; ++pos) {
        for (const char stray : strays) {
            const bool stateCode = stray == 0x0D || (stray >= 1 && stray <= 4);
            if (pos == FrameStatePos && stateCode) {
                continue;
            }
            QByteArray hit = frame(n);
            hit.insert(pos, stray);
            // A second frame head right after the first leaves the frame
            // whole behind it.
            if (pos == 1 && stray == char(FrameHead)) {
                acted.push_back(n);
            } else {
                ++lost;
            }
            ++n;
            QByteArray bytes = hit + frame(n);
            acted.push_back(n++);
            deliver(bytes);
        }
    }
    ASSERT_EQ(qint64(n) - qint64(acted.size()), lost);
    expectStoreHolds(acted);
    expectUndisturbed();
    // Counted: by the data-frame path, or as skipped bytes when the stray
    // byte was a frame head.
    EXPECT_GT(rig.path.droppedFrames(), 0);
    EXPECT_GT(line.receiver.cutter().skipped(), 0);
}

TEST_F(LineNoise, ABurstOfRandomBytesCostsNothing)
{
    std::mt19937 random(14);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<int> acted;
    int n = 0;
    for (const int burst : {1, 22, 23, 24, 46, 500, 3000}) {
        QByteArray noise;
        for (int i = 0; i < burst; ++i) {
            noise.append(char(byte(random)));
        }
        // A burst split over two events, then frames.
        deliver(frame(n) + noise.left(burst / 2));
        acted.push_back(n++);
        deliver(noise.mid(burst / 2) + frame(n) + frame(n + 1));
        acted.push_back(n++);
        acted.push_back(n++);
    }
    expectStoreHolds(acted);
    expectUndisturbed();
    EXPECT_GT(line.receiver.cutter().skipped(), 3000);
}

TEST_F(LineNoise, AMinuteOfRandomBytesAtLineRateBetweenFrames)
{
    // 19200 baud, 8N1: 1920 bytes a second, in events of 100 ms. The
    // controller's frames take 1150 or 230 of them (50 or 10 frames a
    // second); random bytes fill the rest, at random places between the
    // frames.
    constexpr int Events = 600;
    constexpr int BytesPerEvent = 192;
    for (const int framesPerEvent : {5, 1}) {
        SCOPED_TRACE(framesPerEvent);
        NoisyLine fresh;
        std::mt19937 random(2024);
        std::uniform_int_distribution<int> byte(0, 255);
        std::uniform_int_distribution<int> gap(0, framesPerEvent);
        std::vector<int> acted;
        int n = 0;
        qint64 noiseBytes = 0;
        for (int event = 0; event < Events; ++event) {
            std::vector<QByteArray> gaps(std::size_t(framesPerEvent + 1));
            for (int i = 0; i < BytesPerEvent - framesPerEvent * DataFrameSize; ++i) {
                gaps[std::size_t(gap(random))].append(char(byte(random)));
            }
            QByteArray bytes = gaps[0];
            for (int f = 0; f < framesPerEvent; ++f) {
                bytes += frame(n);
                acted.push_back(n++);
                bytes += gaps[std::size_t(f + 1)];
            }
            noiseBytes += bytes.size() - framesPerEvent * DataFrameSize;
            fresh.deliver(bytes);
        }
        ASSERT_EQ(noiseBytes, Events * (BytesPerEvent - framesPerEvent * DataFrameSize));
        expectStoreHolds(fresh.rig, acted);
        expectUndisturbed(fresh.rig);
        EXPECT_GT(fresh.rig.path.droppedFrames(), 0);
    }
}

TEST_F(LineNoise, RealStatusFramesStillActInsideNoise)
{
    struct Row {
        quint8 state;
        bool stops;
        QString caption;
        quint32 colour;
    };
    const Row rows[] = {
        {StatusStop, true, QStringLiteral("Stopped by controller"), core::MainWindowStandIn::ButtonTextColour},
        {StatusAlarm2, true, QStringLiteral("Alarm two"), StateRed},
        {StatusAlarm3, true, QStringLiteral("Alarm three"), StateRed},
        {StatusNotice, false, QStringLiteral("Check the machine"), StateRed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.state));
        NoisyLine fresh;
        SupervisionRig& r = fresh.rig;
        fresh.deliver(QByteArray("\x0F\x01\x02garbage\x03", 11) + statusFrame(row.state)
                      + QByteArray("\x04\x0F noise", 8));
        EXPECT_EQ(r.window.calls.contains(QStringLiteral("cmdStop_Click")), row.stops);
        EXPECT_EQ(r.mainWindow.labstate, row.caption);
        EXPECT_EQ(r.mainWindow.labstateColour, row.colour);
        EXPECT_EQ(r.prompts.messages().size(), row.state == StatusNotice ? 1u : 0u);
        EXPECT_EQ(r.run.NoticeShown, row.state == StatusNotice ? 4 : 0);
        // A measurement frame after the noise acts as well.
        fresh.deliver(dataFrame(321.5));
        EXPECT_EQ(r.mainWindow.rawLabels[core::MainWindowPort::RawLabel::Load], QStringLiteral("321.500"));
    }
}
