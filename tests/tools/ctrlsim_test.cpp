/*
 * Exercises the controller simulator from the host's side: requests are built with the program's
 * own frame builders, and replies are decoded with the host's lenient rules (vb::Val fields,
 * hex-text and little-endian binary words). The CtrlsimLink fixture owns one ControllerEngine and
 * drives it through send, which feeds bytes to receive, and tick, which advances time and returns
 * any streamed frames. Tick yields frames only after a start-stream command, and the crosshead
 * moves only after both speed words and a run command are written. The later groups cover the
 * machine model, field and frame formatting, the parameter block's text form, the script parser
 * and runner, the pseudo-terminal host and the built simulator run as a separate process.
 */
#include "ctrlsim/controllerengine.h"
#include "ctrlsim/dataframe.h"
#include "ctrlsim/machinemodel.h"
#include "ctrlsim/parameterblock.h"
#include "ctrlsim/ptyhost.h"
#include "ctrlsim/script.h"
#include "device/frames.h"
#include "platform/vb.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <random>

namespace {

using namespace strevant::ctrlsim;
namespace dev = strevant::device;
namespace vb = strevant::platform::vb;

// ---------------------------------------------------------------------------
// The host's side, as the program reads frames

QByteArray memWrite(qint32 address, qint32 data)
{
    // Commands and speed words both travel as this one memory-write request, so the engine sees
    // them exactly as the program would send them.
    return dev::buildRequest162(dev::FuncWriteMemory, address, data);
}

QByteArray command(dev::ControllerCommand c)
{
    // A command is a memory write of its packed word to the command address.
    return memWrite(dev::CmdWord, c.word());
}

QByteArray readPara(int address)
{
    // A parameter read has no data, so zero is sent; the reply carries the word stored at the
    // address.
    return dev::buildRequest162(dev::FuncReadPara, address, 0);
}

// State stays -1 when decode rejects a frame, so a broken frame cannot pass a state check by
// accident.
struct Decoded {
    double load = 0; // kgf, signed
    double disp = 0;
    double ext = 0;
    int state = -1;
};

// Fields through the lenient number rule the host uses.
Decoded decode(QByteArrayView frame)
{
    Decoded d;
    // A wrong size or head fails the running test but still returns the defaults, so the caller's
    // own checks can report too.
    if (frame.size() != DataFrameSize || frame[0] != FrameHead) {
        ADD_FAILURE() << "not a data frame: " << qPrintable(escapeBytes(frame));
        return d;
    }
    // Each field is a fixed-width Latin-1 slice read with vb::Val, which gives 0 for text holding
    // no number, as the script test with "  abc" relies on.
    const auto field = [&](int pos) {
        return vb::Val(QString::fromLatin1(frame.sliced(pos, FieldWidth)));
    };
    d.load = field(LoadTextPos);
    d.disp = field(DispTextPos);
    d.ext = field(ExtTextPos);
    // The state byte is read unsigned, so values above 127 do not come out negative.
    d.state = static_cast<unsigned char>(frame[FrameStatePos]);
    return d;
}

// The host's two word decoders.
qint32 paraInteger(QByteArrayView b)
{
    // Reads the first four characters as hex text: codes from 64 up map by code - 55 and lower
    // codes by code - 48, so "03E8" gives 1000.
    qint32 value = 0;
    for (const char c : b.first(4)) {
        const int code = static_cast<unsigned char>(c);
        value = value * 16 + (code >= 64 ? code - 55 : code - 48);
    }
    return value;
}

qint32 btoResult(QByteArrayView b)
{
    // Builds the value from the highest byte down, so the first byte is the lowest; bytes 70 11 01
    // 00 give 70000, and four 0xFF bytes give -1 once cast to signed.
    quint32 value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(b[i]);
    }
    return qint32(value);
}

class CtrlsimLink : public ::testing::Test {
protected:
    // Only the reply is kept; the frame records that receive also returns are dropped here.
    QByteArray send(const QByteArray& bytes) { return engine.receive(bytes).reply; }

    void setSpeed(const QString& mmPerMin)
    {
        // speedCount turns mm/min text into a count that splitCount cuts into 16-bit words:
        // "40.00" is 400000, high word 6 and low word 0x1A80, since 6 × 65536 + 6784 = 400000.
        const dev::SplitCount words = dev::splitCount(dev::speedCount(mmPerMin));
        send(memWrite(dev::SpeedHi, words.hi));
        send(memWrite(dev::SpeedLo, words.lo));
    }

    // One tick while streaming: exactly one data frame.
    Decoded tick(double seconds)
    {
        // No frame while not streaming, and two on a limit stop, so the size check catches both.
        const QByteArray bytes = engine.tick(seconds);
        EXPECT_EQ(bytes.size(), DataFrameSize);
        return decode(bytes);
    }

    // Runs the crosshead for a time in small steps, returns the last frame.
    Decoded run(double seconds, double step = 0.02)
    {
        // The 1e-9 margin keeps float drift in t from adding a step: run(1) with 0.02 steps ticks
        // 50 times, one second of machine time.
        Decoded last;
        for (double t = 0; t < seconds - 1e-9; t += step) {
            last = tick(step);
        }
        return last;
    }

    // A fresh engine for each test, so no stream or motor state carries over between tests.
    ControllerEngine engine;
};

// ---------------------------------------------------------------------------
// Probe

TEST(CtrlsimProbe, AnswersExactlyTheIdentifyQuery)
{
    struct Case {
        std::vector<QByteArray> chunks;
        QByteArray reply;
    };
    // Only an exact upper-case query ended by CR gets the single '!' reply; bytes before it are
    // skipped, and a CR is required before any answer.
    const Case cases[] = {
        {{"?IDENTIFY\r"}, "!"},
        {{"?IDENT", "IFY\r"}, "!"},          // split across reads
        {{"?IDENTIFY\r\n"}, "!"},            // a trailing LF is tolerated
        {{"\x01\xFFgarbage?IDENTIFY\r"}, "!"}, // noise before it is cut off
        {{"?identify\r"}, ""},
        {{"?IDENTIFYX\r"}, ""},
        {{"?IDENTIFY"}, ""},                 // no CR yet
    };
    // A new engine per case keeps a partial query left by one case from completing in the next.
    for (const Case& c : cases) {
        ControllerEngine engine;
        QByteArray reply;
        // The replies to all chunks are joined, so a query split across reads is judged as one.
        for (const QByteArray& chunk : c.chunks) {
            reply += engine.receive(chunk).reply;
        }
        EXPECT_EQ(reply, c.reply) << qPrintable(escapeBytes(c.chunks.front()));
    }
}

TEST_F(CtrlsimLink, ProbeStopsStreamAndMotorSoNothingFollowsTheReply)
{
    // Streaming and a rising motor are set up first so that the probe's effect on both can be
    // seen.
    send(command(dev::CmdStartStream));
    setSpeed(QStringLiteral("10"));
    send(command(dev::CmdRunRise));
    ASSERT_TRUE(engine.streaming());

    EXPECT_EQ(send(dev::ProbeQuery), "!");
    EXPECT_FALSE(engine.streaming());
    EXPECT_EQ(engine.model().direction(), 0);
    // No frame follows the '!', so a host that reads the probe answer gets that byte alone.
    EXPECT_TRUE(engine.tick(0.02).isEmpty());
}

TEST_F(CtrlsimLink, MuteControllerAnswersNeitherProbeNorReadsButTakesCommands)
{
    // A mute engine still acts on writes; only its answers are held back.
    engine.setAnswering(false);
    EXPECT_TRUE(send(dev::ProbeQuery).isEmpty());
    EXPECT_TRUE(send(readPara(350)).isEmpty());
    send(command(dev::CmdStartStream));
    EXPECT_TRUE(engine.streaming());
}

// ---------------------------------------------------------------------------
// Parameter block

TEST_F(CtrlsimLink, WholeBlockReadGivesAHostTheBuiltInLoadCell)
{
    // The host's read: 350 .. 1025, one reply per request, words 350 .. 1020
    // stored as they come.
    QByteArray table(801, '\0');
    // The reply data sits at offset 9 as four bytes, after ':', station, function and address;
    // function "03" and the address are echoed back.
    int index = 0;
    for (int address = 350; address <= 1025; address += 5) {
        const QByteArray reply = send(readPara(address));
        ASSERT_EQ(reply.size(), dev::Request162Size) << address;
        EXPECT_EQ(reply[0], ':');
        EXPECT_EQ(reply.mid(3, 2), "03");
        EXPECT_EQ(reply.mid(5, 4), dev::hexRule(address));
        EXPECT_EQ(reply.right(2), "\r\n");
        // The read runs to 1025, but only words up to 1020 are kept: 135 words of 4 bytes fill 540
        // bytes, which the index check confirms.
        if (address <= 1020) {
            table.replace(index, 4, reply.mid(9, 4));
            index += 4;
        }
    }
    ASSERT_EQ(index, 540);

    // Word offsets in the table are 4 × (address - 350) / 5: offset 72 is address 440, 76 is 445,
    // 80 is 450 and 460 is 925.
    const QByteArrayView t(table);
    EXPECT_NE(paraInteger(t.sliced(460)), param::OldFormat); // new format
    // The first two words multiplied and divided by the third give channel 1's capacity; the
    // built-in block gives 500 kg.
    const double capacity1 = double(btoResult(t.sliced(72))) * btoResult(t.sliced(76))
                             / btoResult(t.sliced(80));
    EXPECT_DOUBLE_EQ(capacity1, 500.0);
    EXPECT_EQ(btoResult(t.sliced(0)), 0);    // ChZero channel 1
    // The words at 560 and 565 multiply to zero, which is how channel 2 shows that no cell is
    // fitted.
    EXPECT_EQ(btoResult(t.sliced(168)) * btoResult(t.sliced(172)), 0); // channel 2 empty
    EXPECT_EQ(paraInteger(t.sliced(532)), 1); // LoadcellCount
    EXPECT_EQ(paraInteger(t.sliced(448)), 1); // LoadChannel
    EXPECT_EQ(paraInteger(t.sliced(452)), 1); // ExtSource: encoder
    // Words 810 and 815 form the ratio 0.001, the mm per encoder count that the encoder-zero test
    // relies on.
    EXPECT_FLOAT_EQ(float(paraInteger(t.sliced(368))) / float(paraInteger(t.sliced(372))), 0.001f);

    // Every word of the three load-channel blocks (350 .. 705) is binary,
    // every later word hex text.
    const ParameterBlock block = ParameterBlock::builtIn();
    for (int address = 350; address <= 1020; address += 5) {
        const QByteArrayView word = t.sliced(dev::para::indexOf(address), 4);
        // Words up to 705 are decoded as binary, the later ones as hex text, and each must match
        // the block's own value.
        EXPECT_EQ(address <= 705 ? btoResult(word) : paraInteger(word), block.value(address)) << address;
    }
    // Channels 2 and 3 carry ranges and coefficients that a parameter sheet
    // can divide: every ratio has a non-zero denominator.
    for (int channel = 1; channel <= 3; ++channel) {
        SCOPED_TRACE(channel);
        // The word lambda decodes binary, which holds because every channel-block address lies at
        // or below 705.
        const auto word = [&](int address) { return btoResult(t.sliced(dev::para::indexOf(address))); };
        for (int k = 1; k <= 3; ++k) {
            EXPECT_GT(word(param::chRange(channel, k)), 0);
            EXPECT_GT(word(param::chCoefUp(channel, k)), 0);
            // Address + 5 holds the divisor of each coefficient, so a zero there would make a
            // parameter sheet divide by zero.
            EXPECT_GT(word(param::chCoefUp(channel, k) + 5), 0);
            EXPECT_GT(word(param::chCoefDown(channel, k)), 0);
            EXPECT_GT(word(param::chCoefDown(channel, k) + 5), 0);
        }
    }
    // These pin two built-in values: channel 2's first range is 5000, and channel 3's second
    // rising coefficient over its divisor is 1.25.
    EXPECT_EQ(btoResult(t.sliced(dev::para::indexOf(param::chRange(2, 1)))), 5000);
    EXPECT_DOUBLE_EQ(double(btoResult(t.sliced(dev::para::indexOf(param::chCoefUp(3, 2)))))
                         / btoResult(t.sliced(dev::para::indexOf(param::chCoefUp(3, 2) + 5))),
                     1.25);
}

TEST_F(CtrlsimLink, ReadE2romAnswersWithTheSameWord)
{
    const QByteArray para = send(readPara(440));
    // The E2ROM read echoes function "23" but returns the same four data bytes as a parameter read
    // of the same address.
    const QByteArray e2rom = send(dev::buildRequest162(dev::FuncReadE2rom, 440, 0));
    ASSERT_EQ(e2rom.size(), dev::Request162Size);
    EXPECT_EQ(e2rom.mid(3, 2), "23");
    EXPECT_EQ(e2rom.mid(9, 4), para.mid(9, 4));
    EXPECT_EQ(btoResult(QByteArrayView(e2rom).sliced(9)), 500);
}

TEST_F(CtrlsimLink, WritesAreStoredAndReadBackInTheWordsEncoding)
{
    const auto write = [&](int address, int value) {
        // Writes get no reply, so an empty answer is required.
        EXPECT_TRUE(send(dev::buildRequest162(dev::FuncWriteE2rom, address, value)).isEmpty());
    };
    const auto data = [&](int address) {
        return send(dev::buildRequest162(dev::FuncReadE2rom, address, 0)).mid(9, 4);
    };

    // In the new format 440 is a binary word, so 250 comes back as little-endian bytes.
    write(440, 250); // a load-cell word: binary in the new format
    EXPECT_EQ(btoResult(data(440)), 250);
    write(910, 2); // an ordinary word: hex text
    EXPECT_EQ(data(910), "0002");
    // Address 4 lies outside the block yet is still stored; 1000 reads back as "03E8".
    write(4, 1000); // a word outside the block (the editor's word map)
    EXPECT_EQ(data(4), "03E8");
    EXPECT_EQ(data(8), "0000"); // never written

    // Switching the marker to the old format changes how the stored words are sent: the 250 at 440
    // now reads as hex text "00FA".
    write(param::FormatMarker, param::OldFormat); // the old format: all hex text
    EXPECT_EQ(data(440), "00FA");
    EXPECT_EQ(paraInteger(data(param::FormatMarker)), 601);
}

TEST_F(CtrlsimLink, DamagedRequestsAreIgnored)
{
    QByteArray badLrc = readPara(350);
    // Offsets 13 and 14 hold the LRC; changing one of its digits breaks the check and nothing
    // else.
    badLrc[13] = badLrc[13] == '0' ? '1' : '0';
    QByteArray otherStation = dev::buildRequest162(dev::FuncReadPara, 350, 0);
    // Offset 2 is the second station digit; the LRC is recomputed over offsets 1 to 12, so the
    // station number is the only fault.
    otherStation[2] = '2';
    otherStation.replace(13, 2, dev::lrcText(dev::lrcOf(otherStation.mid(1, 12))));
    // Address "01B8" is 440; the 'G' makes the data field non-hex.
    const QByteArray notHexData = dev::frame162("06", "01B8", "0G00"); // a write to 440
    const QByteArray unknownCode = dev::buildRequest162("99", 350, 0);
    // The first 12 bytes stop before the LRC and the line end.
    const QByteArray truncated = readPara(350).left(12);

    struct Case {
        const char* name;
        QByteArray bytes;
        FrameKind kind;
    };
    const Case cases[] = {
        {"wrong LRC", badLrc, FrameKind::Request},
        {"other station", otherStation, FrameKind::Request},
        {"data not hex", notHexData, FrameKind::Request},
        {"unknown function", unknownCode, FrameKind::Request},
        {"unknown query", "?STATUS\r", FrameKind::Invalid},
        {"stray bytes", QByteArray("\x0F\x00\x7F\xFE", 4), FrameKind::Invalid},
    };
    for (const Case& c : cases) {
        // A fresh engine per case keeps leftovers from one case out of the next.
        ControllerEngine fresh;
        const ReceiveResult result = fresh.receive(c.bytes);
        EXPECT_TRUE(result.reply.isEmpty()) << c.name;
        ASSERT_EQ(result.frames.size(), 1u) << c.name;
        EXPECT_EQ(result.frames[0].kind, c.kind) << c.name;
        // Every rejected frame carries a note saying why, and recordLine writes that note into the
        // record.
        EXPECT_FALSE(result.frames[0].note.isEmpty()) << c.name;
        // 440 still holding the built-in 500 shows that no damaged write reached the block.
        EXPECT_EQ(fresh.block().value(440), 500) << c.name;
    }

    // A truncated frame is dropped when the next one starts, which is answered.
    ControllerEngine fresh;
    // The partial frame is judged only when the next request starts; it is reported as invalid
    // ahead of the full read, and the full read is still answered.
    EXPECT_TRUE(fresh.receive(truncated).reply.isEmpty());
    const ReceiveResult result = fresh.receive(readPara(440));
    EXPECT_EQ(result.reply.size(), dev::Request162Size);
    ASSERT_EQ(result.frames.size(), 2u);
    EXPECT_EQ(result.frames[0].kind, FrameKind::Invalid);
    EXPECT_EQ(result.frames[1].kind, FrameKind::Request);
}

TEST_F(CtrlsimLink, RandomBytesNeitherCrashNorBlockTheNextFrames)
{
    send(command(dev::CmdStartStream));
    // The fixed seed makes the noise the same on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> chunk(1, 80);
    // About 50000 random bytes go in chunks of 1 to 80, with a 1 ms tick between chunks, so noise
    // mixes with streaming.
    for (int sent = 0; sent < 50000;) {
        QByteArray bytes;
        for (int n = chunk(random); n > 0; --n, ++sent) {
            bytes.append(char(byte(random)));
        }
        engine.receive(bytes);
        engine.tick(0.001);
    }
    // Whatever the noise did to the state, the link still works.
    EXPECT_LT(engine.receive(QByteArray()).frames.size(), 2u);
    EXPECT_EQ(send(dev::ProbeQuery), "!");
    EXPECT_EQ(send(readPara(440)).size(), dev::Request162Size);
    // Streaming is restarted because the noise may have stopped it, for example through the probe,
    // which stops the stream.
    send(command(dev::CmdStartStream));
    EXPECT_EQ(engine.tick(0.02).size(), DataFrameSize);
}

// ---------------------------------------------------------------------------
// Streaming and motion

TEST_F(CtrlsimLink, StreamsOnlyBetweenStartAndStopStream)
{
    // Before start-stream, tick returns nothing at all.
    EXPECT_TRUE(engine.tick(0.02).isEmpty());
    send(command(dev::CmdStartStream));
    EXPECT_EQ(tick(0.02).state, StatusData);
    EXPECT_EQ(tick(0.02).state, StatusData);
    send(command(dev::CmdStopStream));
    EXPECT_TRUE(engine.tick(0.02).isEmpty());
}

TEST_F(CtrlsimLink, SpeedWordsAndRunCommandsMoveTheCrosshead)
{
    send(command(dev::CmdStartStream));
    setSpeed(QStringLiteral("40.00")); // count 400000: words 0006 and 1A80
    EXPECT_EQ(engine.memoryWord(dev::SpeedHi), 0x0006);
    EXPECT_EQ(engine.memoryWord(dev::SpeedLo), 0x1A80);
    EXPECT_DOUBLE_EQ(engine.speedMmPerMin(), 40.0);

    // A speed alone does not move the crosshead; displacement stays at 0 until a run command
    // arrives.
    EXPECT_NEAR(run(5).disp, 0.0, 1e-9); // no run command yet
    send(command(dev::CmdRunRise));
    // 40 mm/min for 30 s is 20 mm; falling for 15 s brings it back to 10 mm, and the stop holds it
    // there.
    EXPECT_NEAR(run(30).disp, 20.0, 0.002);
    send(command(dev::CmdRunFall));
    EXPECT_NEAR(run(15).disp, 10.0, 0.002);
    send(command(dev::CmdStopMotor));
    EXPECT_NEAR(run(5).disp, 10.0, 0.002);

    // A new speed takes effect while running.
    send(command(dev::CmdRunRise));
    // At 120 mm/min, 1 s adds 2 mm, taking it from 10 mm to 12 mm.
    setSpeed(QStringLiteral("120"));
    EXPECT_NEAR(run(1).disp, 12.0, 0.002);
}

TEST_F(CtrlsimLink, TensionTestRisesYieldsHardensNecksAndBreaks)
{
    const SpecimenCurve c;
    send(command(dev::CmdStartStream));
    send(command(dev::CmdTestZero));
    // 60 mm/min is 1 mm/s, so displacement in mm equals the seconds ticked.
    setSpeed(QStringLiteral("60")); // 1 mm/s
    send(command(dev::CmdRunRise));

    std::vector<Decoded> frames;
    // Ticks of 5 ms run until 2 mm past the break, so the whole curve and the run after the break
    // are both sampled.
    while (frames.empty() || frames.back().disp < c.slackMm + c.breakAtMm + 2) {
        frames.push_back(tick(0.005));
    }
    // Peak load among the frames whose displacement lies in [from, to).
    const auto maxLoad = [&](double from, double to) {
        double m = 0;
        for (const Decoded& d : frames) {
            if (d.disp >= from && d.disp < to) {
                m = std::max(m, d.load);
            }
        }
        return m;
    };
    // Load of the first frame at or past a displacement; -1 when none reaches it, which fails any
    // positive check.
    const auto loadAt = [&](double disp) {
        for (const Decoded& d : frames) {
            if (d.disp >= disp) {
                return d.load;
            }
        }
        return -1.0;
    };

    // Slack, then linear elastic (1 µm of displacement is 0.5 kgf).
    for (const Decoded& d : frames) {
        if (d.disp <= c.slackMm) {
            EXPECT_NEAR(d.load, 0.0, 1e-9) << d.disp;
        } else if (d.load < c.upperYieldKgf - 5 && d.disp < c.slackMm + 0.45) {
            EXPECT_NEAR(d.load, c.stiffnessKgfPerMm * (d.disp - c.slackMm), 0.6) << d.disp;
        }
    }
    // Upper yield, then the drop to the lower yield plateau.
    const double upperYield = maxLoad(0, c.slackMm + c.plateauEndMm);
    EXPECT_NEAR(upperYield, c.upperYieldKgf, 3.0);
    EXPECT_NEAR(loadAt(c.slackMm + 1.0), c.lowerYieldKgf, 0.5);
    // The lower yield at 1 mm of elongation must sit at least 10 kgf under the upper yield, so the
    // drop is clear of noise.
    EXPECT_LT(loadAt(c.slackMm + 1.0), upperYield - 10);
    // Hardening to the ultimate force, necking after it.
    const double ultimate = maxLoad(0, 1000);
    EXPECT_NEAR(ultimate, c.ultimateKgf, 0.5);
    // A higher load at 6 mm than at 3 mm shows hardening; 20 kgf under the ultimate at 15 mm shows
    // necking.
    EXPECT_GT(loadAt(c.slackMm + 6), loadAt(c.slackMm + 3));
    EXPECT_LT(loadAt(c.slackMm + 15), ultimate - 20);
    // Break: near zero from there on, while the crosshead runs on.
    EXPECT_GT(loadAt(c.slackMm + c.breakAtMm - 0.05), c.breakKgf - 5);
    for (const Decoded& d : frames) {
        if (d.disp > c.slackMm + c.breakAtMm + 0.01) {
            EXPECT_LT(std::abs(d.load), 0.5) << d.disp;
        }
    }
    EXPECT_TRUE(engine.model().broken());
}

TEST(CtrlsimModel, UnloadingBeforeTheBreakIsElastic)
{
    MachineModel model;
    const SpecimenCurve& c = model.options().curve;
    model.fitSpecimen();
    model.setSpeed(60);
    // Direction 1 rises, 3 falls and 0 stops, as these tests use them.
    model.setDirection(1);
    model.advance(c.slackMm + 5.0); // 5 mm elongation: hardening
    const double top = model.forceKgf();
    // At 5 mm of elongation the force lies exactly on the curve.
    EXPECT_DOUBLE_EQ(top, c.forceAt(5.0));

    model.setDirection(3);
    model.advance(0.1);
    // Unloading follows the elastic slope: 0.1 mm lower means stiffness × 0.1 less force.
    EXPECT_NEAR(model.forceKgf(), top - c.stiffnessKgfPerMm * 0.1, 1e-6);
    // Moving top / stiffness + 1 mm further unloads fully and goes into slack, where the force is
    // zero rather than negative.
    model.advance(top / c.stiffnessKgfPerMm + 1.0);
    EXPECT_DOUBLE_EQ(model.forceKgf(), 0.0); // slack again, never pushing

    model.setDirection(1);
    // Rising back the same total, top / stiffness + 1.1 mm, returns to the point it left; 1 mm
    // more continues along the curve to 6 mm.
    model.advance(top / c.stiffnessKgfPerMm + 1.1);
    EXPECT_NEAR(model.forceKgf(), top, 1e-6); // back on the curve where it left it
    model.advance(1.0);
    EXPECT_NEAR(model.forceKgf(), c.forceAt(6.0), 1e-6);
    EXPECT_FALSE(model.broken());
}

TEST_F(CtrlsimLink, LimitSwitchStopsTheMotorWithAStopFrame)
{
    send(command(dev::CmdStartStream));
    // At 100 mm/s a 0.5 s tick moves 50 mm, so the upper limit is reached well within the 100
    // ticks.
    setSpeed(QStringLiteral("6000")); // 100 mm/s
    send(command(dev::CmdRunRise));
    QByteArray bytes;
    // The loop stops at the first tick that returns more than one frame, which is the limit tick.
    for (int i = 0; i < 100 && bytes.size() <= DataFrameSize; ++i) {
        bytes = engine.tick(0.5);
    }
    // The limit tick yields a stop frame followed by an ordinary data frame at the limit position.
    ASSERT_EQ(bytes.size(), 2 * DataFrameSize);
    EXPECT_EQ(decode(bytes.left(DataFrameSize)).state, StatusStop);
    const Decoded after = decode(bytes.mid(DataFrameSize));
    EXPECT_EQ(after.state, StatusData);
    EXPECT_NEAR(after.disp, engine.model().options().upperLimitMm, 1e-6);
    EXPECT_EQ(engine.model().direction(), 0);
    // Later ticks return one frame again, so the stop frame is not repeated.
    EXPECT_EQ(engine.tick(0.5).size(), DataFrameSize); // one stop frame only
}

// ---------------------------------------------------------------------------
// Zeroing, channel, sensor

TEST_F(CtrlsimLink, ZeroCommandsAreAcknowledgedByAFrameWithTheZeroedReadings)
{
    struct Case {
        const char* name;
        dev::ControllerCommand command;
        bool zeroesLoad;
        bool zeroesDisplacement;
    };
    const Case cases[] = {
        {"load zero", dev::CmdLoadZero, true, false},
        {"device zero", dev::CmdDeviceZero, true, true},
        {"encoder zero", dev::CmdEncoderZero, false, true},
        {"test zero", dev::CmdTestZero, true, true},
    };
    // Default options and curve match those of each case's engine, so their offset and yield give
    // the expected readings.
    const EngineOptions options;
    const SpecimenCurve c;
    for (const Case& k : cases) {
        ControllerEngine e;
        e.receive(command(dev::CmdStartStream));
        // 60 mm/min is a count of 600000: low word 600000 - 9 × 65536 = 10176 and high word 9,
        // written low first here.
        e.receive(memWrite(dev::SpeedLo, 60 * 10000 - 65536 * 9)); // 60 mm/min
        e.receive(memWrite(dev::SpeedHi, 9));
        e.receive(command(dev::CmdRunRise));
        // 75 ticks of 0.02 s at 1 mm/s are 1.5 mm, which is on the yield plateau.
        for (int i = 0; i < 75; ++i) {
            e.tick(0.02); // 1.5 mm: on the yield plateau
        }
        e.receive(command(dev::CmdStopMotor));
        const Decoded before = decode(e.tick(0.02));
        // The load reading includes the simulated cell offset, which the load-zeroing commands
        // must take out.
        ASSERT_NEAR(before.load, c.lowerYieldKgf + options.loadCellOffsetKgf, 0.01) << k.name;
        ASSERT_NEAR(before.disp, 1.5, 0.001) << k.name;

        // A zero command answers at once with a data frame, and that frame is its acknowledgement.
        const QByteArray ack = e.receive(command(k.command)).reply;
        ASSERT_EQ(ack.size(), DataFrameSize) << k.name;
        const Decoded acked = decode(ack);
        EXPECT_EQ(acked.state, StatusData) << k.name;
        EXPECT_NEAR(acked.load, k.zeroesLoad ? 0.0 : before.load, 0.001) << k.name;
        EXPECT_NEAR(acked.disp, k.zeroesDisplacement ? 0.0 : before.disp, 0.001) << k.name;
        // The next tick keeps the zeroed values, so zeroing lasts beyond the acknowledgement.
        const Decoded next = decode(e.tick(0.02));
        EXPECT_NEAR(next.load, acked.load, 0.001) << k.name;
        EXPECT_NEAR(next.disp, acked.disp, 0.001) << k.name;
    }
}

TEST_F(CtrlsimLink, TestZeroFitsAFreshSpecimen)
{
    send(command(dev::CmdStartStream));
    setSpeed(QStringLiteral("60"));
    send(command(dev::CmdRunRise));
    // 20 s at 1 mm/s runs past the break.
    run(20);
    ASSERT_TRUE(engine.model().broken());

    // Test zero also fits a new specimen and clears the break; from zero the curve starts again
    // with slack.
    send(command(dev::CmdTestZero));
    EXPECT_FALSE(engine.model().broken());
    const SpecimenCurve c;
    // Steps of 0.01 s up to slack + 0.2 mm end 0.2 mm into the elastic part, where the load is
    // stiffness × 0.2.
    const Decoded d = run(c.slackMm + 0.2, 0.01);
    EXPECT_NEAR(d.disp, c.slackMm + 0.2, 0.001);
    EXPECT_NEAR(d.load, c.stiffnessKgfPerMm * 0.2, 0.6);
}

TEST_F(CtrlsimLink, ZeroWithoutStreamSendsNothingButStillZeroes)
{
    // Without a stream the zero sends no acknowledgement, but the first streamed frame shows the
    // load zeroed.
    EXPECT_TRUE(send(command(dev::CmdLoadZero)).isEmpty());
    send(command(dev::CmdStartStream));
    EXPECT_NEAR(tick(0.02).load, 0.0, 1e-9);
}

TEST_F(CtrlsimLink, EncoderZeroTakesThePresetCount)
{
    // 100 mm at 0.0005 mm per count is 200000 counts: words 3 and 3392; with
    // the block's 0.001 mm per count that is 200 mm.
    const dev::SplitCount preset = dev::splitCount(200000);
    ASSERT_EQ(preset.hi, 3);
    ASSERT_EQ(preset.lo, 3392);
    send(memWrite(dev::EncoderPresetHi, preset.hi));
    send(memWrite(dev::EncoderPresetLo, preset.lo));
    EXPECT_EQ(engine.encoderPresetCount(), 200000);
    send(command(dev::CmdStartStream));
    // The acknowledgement after encoder zero reads the preset: 200000 counts × 0.001 mm is 200 mm.
    EXPECT_NEAR(decode(send(command(dev::CmdEncoderZero))).disp, 200.0, 1e-9);

    setSpeed(QStringLiteral("60"));
    send(command(dev::CmdRunFall));
    // Falling for 1 s at 1 mm/s gives 199 mm.
    EXPECT_NEAR(run(1).disp, 199.0, 0.001);
}

TEST_F(CtrlsimLink, ChannelAndSensorCommandsChooseWhatTheFieldsCarry)
{
    const EngineOptions options;
    const SpecimenCurve c;
    send(command(dev::CmdStartStream));
    setSpeed(QStringLiteral("60"));
    send(command(dev::CmdRunRise));
    run(c.slackMm + 1.0, 0.01); // 1 mm elongation: on the yield plateau
    send(command(dev::CmdStopMotor));
    const double loaded = c.lowerYieldKgf + options.loadCellOffsetKgf;

    struct Case {
        dev::ControllerCommand command;
        double load;
        double ext;
    };
    // Each case builds on the state the ones before left: after channel 3 the unknown command
    // changes nothing, so the load stays 0, and channel 1 then brings the load back while ext
    // stays at the encoder's 0.
    const Case cases[] = {
        {dev::CmdExtSource(1), loaded, 1.0 * options.model.gaugeShare}, // two-point extensometer
        {dev::CmdExtSource(2), loaded, 1.0},                            // large deformation
        {dev::CmdExtSource(0), loaded, 0.0},                            // encoder
        {dev::CmdLoadChannel(2), 0.0, 0.0},                             // no cell fitted
        {dev::CmdLoadChannel(3), 0.0, 0.0},
        {dev::ControllerCommand{4, 9}, 0.0, 0.0},                       // unknown: ignored
        {dev::CmdLoadChannel(1), loaded, 0.0},
    };
    for (const Case& k : cases) {
        send(command(k.command));
        const Decoded d = tick(0.02);
        EXPECT_NEAR(d.load, k.load, 0.001) << k.command.param;
        EXPECT_NEAR(d.ext, k.ext, 0.001) << k.command.param;
        EXPECT_NEAR(d.disp, c.slackMm + 1.0, 0.01) << k.command.param;
    }
    // The end state confirms that the last channel and source commands are the ones kept.
    EXPECT_EQ(engine.loadChannel(), 1);
    EXPECT_EQ(engine.displacementSource(), 0);
}

TEST(CtrlsimEngine, StartsWithTheBlocksChannelAndSource)
{
    // The block's ExtSource counts from 1, with 1 the encoder, while displacementSource counts
    // from 0, so 2 becomes 1; zero in either word falls back to channel 1 and the encoder.
    ParameterBlock block = ParameterBlock::builtIn();
    block.setValue(param::LoadChannel, 3);
    block.setValue(param::ExtSource, 2);
    const ControllerEngine engine(block);
    EXPECT_EQ(engine.loadChannel(), 3);
    EXPECT_EQ(engine.displacementSource(), 1);

    block.setValue(param::LoadChannel, 0); // an unfilled block
    block.setValue(param::ExtSource, 0);
    const ControllerEngine unfilled(block);
    EXPECT_EQ(unfilled.loadChannel(), 1);
    EXPECT_EQ(unfilled.displacementSource(), 0);
}

TEST(CtrlsimEngine, NoiseScattersReadingsRepeatablyPerSeed)
{
    EngineOptions options;
    options.noise = true;
    options.seed = 5;
    ControllerEngine first(ParameterBlock::builtIn(), options);
    ControllerEngine second(ParameterBlock::builtIn(), options);
    // The quiet engine is built after noise is turned off; the first two share seed 5.
    options.noise = false;
    ControllerEngine quiet(ParameterBlock::builtIn(), options);

    const int n = 4000;
    double sum = 0;
    double squares = 0;
    for (int i = 0; i < n; ++i) {
        const Readings a = first.readings();
        const Readings b = second.readings();
        // Equal seeds must give equal sequences, reading for reading.
        EXPECT_EQ(a.loadKgf, b.loadKgf);
        EXPECT_EQ(a.displacementMm, b.displacementMm);
        sum += a.loadKgf;
        squares += a.loadKgf * a.loadKgf;
        // Without noise the load is exactly the cell offset on every reading.
        EXPECT_EQ(quiet.readings().loadKgf, options.loadCellOffsetKgf);
    }
    const double mean = sum / n;
    // Standard deviation as the mean of squares minus the squared mean; it must match
    // forceNoiseKgf within 20%.
    const double sigma = std::sqrt(squares / n - mean * mean);
    EXPECT_NEAR(mean, options.loadCellOffsetKgf, 0.01);
    EXPECT_NEAR(sigma, options.forceNoiseKgf, 0.2 * options.forceNoiseKgf);
}

// ---------------------------------------------------------------------------
// Frame encoding

TEST(CtrlsimFrames, FieldsAreSevenCharactersTheHostReadsBack)
{
    struct Case {
        double value;
        const char* text;
    };
    // Fields are seven characters: values round to fit, -0.0004 rounds to an unsigned zero,
    // oversized values clamp to all nines, and NaN shows as zero.
    const Case cases[] = {
        {1.5, "  1.500"},      {0, "  0.000"},       {-0.0004, "  0.000"},
        {-250.1234, "-250.12"}, {330.0, "330.000"},  {1234.5678, "1234.57"},
        {123456.7, " 123457"},  {1e9, "9999999"},    {-1e9, "-999999"},
        {std::nan(""), "  0.000"},
    };
    for (const Case& c : cases) {
        const QByteArray field = formatField(c.value);
        EXPECT_EQ(field, QByteArray(c.text)) << c.value;
        // The round trip is checked only below 1e4, where two decimals survive; 0.006 covers the
        // rounding.
        if (std::isfinite(c.value) && std::abs(c.value) < 1e4) {
            EXPECT_NEAR(vb::Val(QString::fromLatin1(field)), c.value, 0.006) << c.value;
        }
    }
}

TEST(CtrlsimFrames, DataFrameLayout)
{
    // A frame is the head byte, three seven-character fields and one state byte.
    const QByteArray frame = dataFrame({12.5, 3.25, -0.5}, StatusNotice);
    ASSERT_EQ(frame.size(), DataFrameSize);
    EXPECT_EQ(frame, QByteArray("\x0F 12.500  3.250 -0.500\x04"));
    // dataFrameFromFields pads short text and cuts long text to seven characters; its last
    // argument is the state byte.
    EXPECT_EQ(dataFrameFromFields("abcdefghij", "", "1", 13),
              QByteArray("\x0F" "abcdefg" "       " "      1" "\x0D"));
}

TEST(CtrlsimFrames, EscapedBytesRoundTrip)
{
    const QByteArray bytes("\x0F a\\\r\n\t\xFF\x00z", 10);
    // Backslash, CR, LF, tab and non-printing bytes are escaped, and unescaping restores the exact
    // bytes.
    const QString text = escapeBytes(bytes);
    EXPECT_EQ(text, QStringLiteral("\\x0F a\\\\\\r\\n\\t\\xFF\\x00z"));
    EXPECT_EQ(unescapeBytes(text), bytes);
    // Unescaping also takes a one-digit \x, an unknown escape as its letter, and a trailing
    // backslash as itself.
    EXPECT_EQ(unescapeBytes(u"\\x7\\q\\"), QByteArray("\x07q\\"));
}

// ---------------------------------------------------------------------------
// Parameter block file

TEST(CtrlsimParameterBlock, ReadsTheTextForm)
{
    // '#' and ';' start comments, a value follows a space or '=', 0x marks hex, and 925 set to 601
    // selects the old format.
    const auto block = ParameterBlock::parse(
        u"# a block\n350 5   # zero\n440=0x1F4\n\n; old format\n925 601\n445 1\n450 2\n");
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->value(350), 5);
    EXPECT_EQ(block->value(440), 500);
    // An address never given reads as 0.
    EXPECT_EQ(block->value(999), 0);
    EXPECT_FALSE(block->newFormat());
    EXPECT_EQ(block->wireWord(440), "01F4");
    // 500 × 1 / 2 = 250; a channel past 3 has no capacity.
    EXPECT_DOUBLE_EQ(block->capacityKg(1), 250.0);
    EXPECT_DOUBLE_EQ(block->capacityKg(4), 0.0);
}

TEST(CtrlsimParameterBlock, RejectsBadLinesNamingThem)
{
    struct Case {
        const char16_t* text;
        const char* where;
    };
    // Each error begins with the line it failed on, and every bad value rejects the whole text.
    const Case cases[] = {
        {u"350", "line 1"},
        {u"350 1\n355 abc", "line 2"},
        {u"350 1 2", "line 1"},
        {u"70000 1", "line 1"},
        {u"910 70000", "line 1"},           // a hex-text word holds 16 bits
        {u"910 -1", "line 1"},
        {u"440 -5\n925 601", "line 1"},     // old format: load-cell words are 16-bit
        {u"440 99999999999", "line 1"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(ParameterBlock::parse(c.text, &error).has_value()) << QString::fromUtf16(c.text).toStdString();
        EXPECT_TRUE(error.startsWith(QLatin1String(c.where))) << error.toStdString();
    }
    // Binary words take any 32-bit value, 2^32 - 1 included as -1.
    const auto binary = ParameterBlock::parse(u"440 -5\n445 4294967295");
    ASSERT_TRUE(binary.has_value());
    EXPECT_EQ(binary->value(440), -5);
    EXPECT_EQ(binary->wireWord(445), QByteArray(4, '\xFF'));
}

TEST(CtrlsimParameterBlock, TheWholeChannelBlocksAreBinaryInTheNewFormat)
{
    // Ranges and coefficients too, on every channel; the block ends at 705.
    auto block = ParameterBlock::parse(u"355 -5\n480 70000\n705 100000\n");
    ASSERT_TRUE(block.has_value());
    // Binary words are the multiples of 5 from 350 to 705; 352 is not one of them, and 345 and 710
    // lie outside.
    for (const int address : {350, 355, 380, 475, 480, 570, 590, 705}) {
        EXPECT_TRUE(block->isBinaryWord(address)) << address;
    }
    for (const int address : {345, 352, 710, 910, 925, 4}) {
        EXPECT_FALSE(block->isBinaryWord(address)) << address;
    }
    // 70000 is 0x00011170, sent with its lowest byte first.
    EXPECT_EQ(block->wireWord(480), QByteArray("\x70\x11\x01\x00", 4));
    EXPECT_EQ(block->wireWord(355), QByteArray("\xFB\xFF\xFF\xFF", 4));
    block->setValue(710, 70000);
    // Only the low 16 bits of 70000 are kept, 4464, which is 1170 in hex.
    EXPECT_EQ(block->wireWord(710), "1170"); // a hex-text word keeps 16 bits

    // The old format: all hex text, 16 bits.
    EXPECT_FALSE(ParameterBlock::parse(u"480 70000\n925 601\n").has_value());
    const auto old = ParameterBlock::parse(u"480 7000\n925 601\n");
    ASSERT_TRUE(old.has_value());
    EXPECT_FALSE(old->isBinaryWord(480));
    EXPECT_EQ(old->wireWord(480), "1B58");
}

TEST(CtrlsimParameterBlock, TextFormRoundTripsAndLoadsFromAFile)
{
    const ParameterBlock original = ParameterBlock::builtIn();
    strevant::test::TempFolder dir;
    // The built-in block written as text and loaded back must give the same wire word at every
    // address from 0 to 1100, inside the block and outside it.
    const QString path = dir.write(QStringLiteral("block.txt"), original.toText().toUtf8());
    QString error;
    const auto loaded = ParameterBlock::load(path, &error);
    ASSERT_TRUE(loaded.has_value()) << error.toStdString();
    for (int address = 0; address <= 1100; ++address) {
        EXPECT_EQ(loaded->wireWord(address), original.wireWord(address)) << address;
    }
    EXPECT_FALSE(ParameterBlock::load(dir.file(QStringLiteral("missing.txt")), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

// ---------------------------------------------------------------------------
// Script language

TEST(CtrlsimScript, ParsesEveryCommand)
{
    const auto commands = parseScript(
        u"# comment\n"
        "wait 100\n"
        "await :0103\n"
        "timeout 50\n"
        "send 0F 20 31\n"
        "text \"?IDENTIFY\\r\"\n"
        "frame 1.5 \"  abc\" -2 4\n"
        "status 2\n"
        "reply 03 350 \"\\x00\\x00\\x00\\x00\"\n"
        "stream on\n"
        "answers off\n"
        "break\n"
        "specimen\n"
        "QUIT\n");
    ASSERT_TRUE(commands.has_value());
    using Op = ScriptCommand::Op;
    // text, frame and reply all become Send with their bytes already built; commands are read
    // without regard to case, as QUIT shows.
    const std::vector<Op> ops{Op::Wait, Op::Await, Op::Timeout, Op::Send, Op::Send, Op::Send,
                              Op::Status, Op::Send, Op::Stream, Op::Answers, Op::Break,
                              Op::Specimen, Op::Quit};
    ASSERT_EQ(commands->size(), ops.size());
    for (std::size_t i = 0; i < ops.size(); ++i) {
        EXPECT_EQ((*commands)[i].op, ops[i]) << i;
    }
    const auto& c = *commands;
    EXPECT_EQ(c[0].ms, 100);
    // Line numbers count from 1 and include comment lines.
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].bytes, ":0103");
    // Space-separated hex pairs become raw bytes.
    EXPECT_EQ(c[3].bytes, "\x0F 1");
    EXPECT_EQ(c[4].bytes, "?IDENTIFY\r");
    // Numbers in frame are formatted as fields, quoted text is used as given, and the last value
    // is the state byte.
    EXPECT_EQ(c[5].bytes, dataFrameFromFields(formatField(1.5), "  abc", formatField(-2), 4));
    EXPECT_EQ(c[6].state, 2);
    EXPECT_EQ(c[7].bytes, dev::buildReply162("03", 350, QByteArray(4, '\0')));
    EXPECT_TRUE(c[8].on);
    EXPECT_FALSE(c[9].on);
}

TEST(CtrlsimScript, RejectsBadLinesNamingThem)
{
    const char16_t* const bad[] = {
        u"wait",         u"wait -1",           u"wait soon",      u"send 0F2",
        u"send zz",      u"send",              u"frame 1 2",      u"frame 1 2 x",
        u"frame 1 2 3 300", u"status",         u"status 256",     u"reply 03 350 \"abc\"",
        u"reply 3 350 0000", u"stream maybe",  u"break now",      u"jump 1",
        u"text \"open",  u"await",
    };
    for (const char16_t* line : bad) {
        QString error;
        const QString text = QStringLiteral("wait 1\n\n") + QString::fromUtf16(line);
        EXPECT_FALSE(parseScript(text, &error).has_value()) << QString::fromUtf16(line).toStdString();
        EXPECT_TRUE(error.startsWith(QLatin1String("line 3:"))) << error.toStdString();
    }
    // A bad line keeps the whole text out.
    ScriptRunner runner;
    // The valid "send 41" is not kept either, so the runner stays finished with nothing queued.
    EXPECT_FALSE(runner.append(u"send 41\njump", nullptr));
    EXPECT_TRUE(runner.finished());
}

TEST(CtrlsimScript, RunnerKeepsTimeAndOrder)
{
    ControllerEngine engine;
    ScriptRunner runner;
    // run takes a time in ms and the engine, and returns what is due to be sent by then.
    ASSERT_TRUE(runner.append(u"send 41\nwait 100\nsend 42\nawait PING\nstatus 4\nstream on\nquit\nsend 43"));

    // At 1000 "send 41" emits 'A' and "wait 100" starts; 1050 is mid-wait, and at 1100 the wait
    // ends and 'B' goes out.
    EXPECT_EQ(runner.run(1000, engine).send, "A");
    EXPECT_TRUE(runner.run(1050, engine).send.isEmpty());
    const ScriptRunner::Output atWaitEnd = runner.run(1100, engine);
    EXPECT_EQ(atWaitEnd.send, "B");
    EXPECT_FALSE(atWaitEnd.quit);

    // The await matches any received frame that contains its text.
    runner.noteReceived("xxPINGxx");
    const ScriptRunner::Output afterMatch = runner.run(1150, engine);
    ASSERT_EQ(afterMatch.send.size(), DataFrameSize);
    // status 4 sends a data frame carrying that state.
    EXPECT_EQ(decode(afterMatch.send).state, StatusNotice);
    EXPECT_TRUE(engine.streaming());
    // quit is reported to the caller but leaves the rest of the script queued.
    EXPECT_TRUE(afterMatch.quit);
    EXPECT_FALSE(runner.finished()); // "send 43" comes after the quit
    EXPECT_TRUE(afterMatch.messages.isEmpty());
}

TEST(CtrlsimScript, AwaitConsumesFramesInOrderAndTimesOut)
{
    ControllerEngine engine;
    ScriptRunner runner;
    // Frames noted before the await are kept, so the first two awaits match the earlier PINGs.
    runner.noteReceived("PING 1"); // frames before the await count
    runner.noteReceived("other");
    runner.noteReceived("PING 2");
    ASSERT_TRUE(runner.append(u"timeout 10\nawait PING\nawait PING\nawait PING\nsend 41"));

    ScriptRunner::Output out = runner.run(0, engine);
    EXPECT_TRUE(out.send.isEmpty()); // third await waits
    EXPECT_TRUE(runner.run(9, engine).messages.isEmpty());
    out = runner.run(10, engine);
    ASSERT_EQ(out.messages.size(), 1);
    EXPECT_TRUE(out.messages[0].startsWith(QLatin1String("line 4:")));
    EXPECT_EQ(out.send, "A");
    EXPECT_TRUE(runner.finished());
}

TEST(CtrlsimScript, RecordLineShowsTimeKindBytesAndNote)
{
    ControllerEngine engine;
    // Three frames arriving in one read are split and reported in order.
    const ReceiveResult result = engine.receive(QByteArray(QByteArray(dev::ProbeQuery) + readPara(350) + "\x01"));
    ASSERT_EQ(result.frames.size(), 3u);
    // A record line holds the time, kind, escaped bytes and note, separated by tabs and ended by a
    // newline.
    EXPECT_EQ(recordLine(12, result.frames[0]),
              QStringLiteral("12\tprobe\t?IDENTIFY\\r\tidentify: answered\n"));
    EXPECT_EQ(recordLine(13, result.frames[1]),
              QStringLiteral("13\trequest\t:0103015E00009D\\r\\n\tread 350: 0\n"));
    EXPECT_TRUE(recordLine(14, result.frames[2]).startsWith(QLatin1String("14\tinvalid\t\\x01\t")));
}

// ---------------------------------------------------------------------------
// Pseudo-terminal

class SlaveFd {
public:
    // O_NOCTTY keeps the test from taking the terminal as its controlling terminal, and O_NONBLOCK
    // lets readFor poll without blocking.
    explicit SlaveFd(const QString& path)
        : fd_(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
    }
    ~SlaveFd() { close(); }
    SlaveFd(const SlaveFd&) = delete;
    SlaveFd& operator=(const SlaveFd&) = delete;

    int fd() const { return fd_; }
    void close()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    // Everything that arrives within the time.
    QByteArray readFor(int ms)
    {
        // Reads for the whole interval even after data arrives, so late bytes are not missed;
        // qWait runs Qt's event loop so PtyHost can act meanwhile.
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        char buffer[256];
        while (timer.elapsed() < ms) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                got.append(buffer, n);
            } else {
                QTest::qWait(2);
            }
        }
        return got;
    }

private:
    int fd_ = -1;
};

TEST(CtrlsimPty, SendsOnlyToAPresentHostAndNothingStaleToTheNext)
{
    PtyHost pty;
    QString error;
    ASSERT_TRUE(pty.open(&error)) << error.toStdString();
    QSignalSpy connected(&pty, &PtyHost::peerConnected);
    QSignalSpy lost(&pty, &PtyHost::peerLost);
    QSignalSpy received(&pty, &PtyHost::received);
    // Nothing is written while no host has the device open.
    EXPECT_EQ(pty.write("early"), 0);

    auto host = std::make_unique<SlaveFd>(pty.devicePath());
    ASSERT_GE(host->fd(), 0);
    termios tio{};
    ASSERT_EQ(::tcgetattr(host->fd(), &tio), 0);
    // The device is already raw when the host opens it, so no echo or line editing can alter
    // frames.
    EXPECT_EQ(tio.c_lflag & (ECHO | ICANON), 0u); // raw before the host sets anything
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);

    // peerConnected comes through the event loop, so the test waits up to 2 s for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected.count() == 1; }, 2000));
    EXPECT_EQ(pty.write("abc"), 3);
    EXPECT_EQ(host->readFor(50), "abc");
    ASSERT_EQ(::write(host->fd(), "?IDENTIFY\r", 10), 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 2000));
    EXPECT_EQ(received.at(0).at(0).toByteArray(), "?IDENTIFY\r");

    // The host leaves without reading what was sent last.
    EXPECT_EQ(pty.write("stale"), 5);
    host->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost.count() == 1; }, 2000));
    EXPECT_EQ(pty.write("while away"), 0);
    EXPECT_FALSE(pty.peerPresent());

    host = std::make_unique<SlaveFd>(pty.devicePath());
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected.count() == 2; }, 2000));
    // The new host reads nothing: the stale bytes did not reach it.
    EXPECT_EQ(host->readFor(50), QByteArray());
    EXPECT_EQ(pty.write("fresh"), 5);
    EXPECT_EQ(host->readFor(50), "fresh");
}

// ---------------------------------------------------------------------------
// The program

class Simulator {
public:
    ~Simulator()
    {
        // A simulator still running is killed, so a failed test leaves no process behind.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Starts the simulator and reads the device path from its first line.
    bool start(const QStringList& arguments)
    {
        // CTRLSIM_EXECUTABLE is a compile-time definition holding the simulator's path.
        process.start(QStringLiteral(CTRLSIM_EXECUTABLE), arguments);
        if (!process.waitForStarted(5000)) {
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        // Up to 10 s for the first line, giving up early if the process exits.
        while (!process.canReadLine() && timer.elapsed() < 10000
               && process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
        }
        if (!process.canReadLine()) {
            return false;
        }
        // The first line on standard output is the pseudo-terminal device path.
        device = QString::fromLocal8Bit(process.readLine()).trimmed();
        return true;
    }
    bool finish(int ms = 5000)
    {
        // Success needs a normal exit with code 0 within the time.
        return process.waitForFinished(ms) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }

    QProcess process;
    QString device;
};

// Collects until at least atLeast bytes or until the time is up, and may return more than asked.
QByteArray readFor(QSerialPort& port, qsizetype atLeast, int ms)
{
    QByteArray got = port.readAll();
    QElapsedTimer timer;
    timer.start();
    while (got.size() < atLeast && timer.elapsed() < ms) {
        port.waitForReadyRead(10);
        got += port.readAll();
    }
    return got;
}

bool openPort(QSerialPort& port, const QString& path)
{
    port.setPortName(path);
    port.setBaudRate(QSerialPort::Baud19200);
    return port.open(QIODevice::ReadWrite);
}

TEST(CtrlsimProgram, AnswersProbeAndParameterReadOnItsDevice)
{
    strevant::test::TempFolder dir;
    const QString link = dir.file(QStringLiteral("controller"));
    Simulator sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--link"), link})) << sim.process.readAllStandardError().constData();
    // --link makes a symlink at the given path that points at the pts device.
    EXPECT_TRUE(sim.device.startsWith(QLatin1String("/dev/pts/"))) << sim.device.toStdString();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), sim.device);

    QSerialPort port;
    ASSERT_TRUE(openPort(port, link)) << port.errorString().toStdString();

    // The host reads the probe's answer 10 ms after sending; allow for a
    // loaded machine but not for a slow presence check.
    QElapsedTimer timer;
    timer.start();
    port.write(dev::ProbeQuery);
    port.waitForBytesWritten(100);
    EXPECT_EQ(readFor(port, 1, 2000), "!");
    // The '!' must come back within 100 ms of the write.
    EXPECT_LT(timer.elapsed(), 100);

    port.write(readPara(440));
    const QByteArray reply = readFor(port, dev::Request162Size, 2000);
    ASSERT_EQ(reply.size(), dev::Request162Size);
    EXPECT_EQ(reply[0], ':');
    EXPECT_EQ(btoResult(QByteArrayView(reply).sliced(9)), 500);

    port.write(command(dev::CmdStartStream));
    // Three frames show the stream keeps running without further requests.
    const QByteArray frames = readFor(port, 3 * DataFrameSize, 2000);
    ASSERT_GE(frames.size(), 3 * DataFrameSize);
    EXPECT_EQ(decode(QByteArrayView(frames).first(DataFrameSize)).state, StatusData);
    port.close();

    // terminate sends SIGTERM, which must end the simulator cleanly with code 0 and remove the
    // link.
    sim.process.terminate();
    EXPECT_TRUE(sim.finish());
    EXPECT_FALSE(QFileInfo(link).isSymLink()); // removed on the way out
}

TEST(CtrlsimProgram, ScriptSendsRecordsAndEndsWithItsInput)
{
    strevant::test::TempFolder dir;
    // The script waits for the first parameter read, then sends raw text with one escaped byte and
    // a frame whose second field is text.
    const QString script = dir.write(QStringLiteral("script.txt"),
                                     "# after the first parameter request\n"
                                     "await :0103\n"
                                     "text noise\\xFF\n"
                                     "frame 12.5 3 \"  abc\" 13\n");
    const QString record = dir.file(QStringLiteral("record.txt"));
    Simulator sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--script"), script, QStringLiteral("--record"), record,
                           QStringLiteral("--exit-on-eof")}))
        << sim.process.readAllStandardError().constData();

    QSerialPort port;
    ASSERT_TRUE(openPort(port, sim.device)) << port.errorString().toStdString();
    port.write(dev::ProbeQuery);
    EXPECT_EQ(readFor(port, 1, 2000), "!");
    port.write(readPara(350));
    // Expected bytes: the read reply, the six bytes "noise\xFF", then one data frame, in that
    // order.
    const QByteArray got = readFor(port, dev::Request162Size + 6 + DataFrameSize, 2000);
    ASSERT_EQ(got.size(), dev::Request162Size + 6 + DataFrameSize);
    EXPECT_EQ(got.left(dev::Request162Size), dev::buildReply162("03", 350, QByteArray(4, '\0')));
    EXPECT_EQ(got.mid(dev::Request162Size, 6), "noise\xFF");
    const Decoded frame = decode(QByteArrayView(got).sliced(dev::Request162Size + 6));
    EXPECT_DOUBLE_EQ(frame.load, 12.5);
    EXPECT_EQ(frame.ext, 0.0); // "  abc" has no number

    // A command line on standard input.
    sim.process.write("status 2\n");
    ASSERT_TRUE(sim.process.waitForBytesWritten(2000));
    EXPECT_EQ(decode(readFor(port, DataFrameSize, 2000)).state, StatusAlarm2);

    // Closing standard input ends the program because of --exit-on-eof.
    sim.process.closeWriteChannel();
    EXPECT_TRUE(sim.finish());

    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Only the host's two frames are recorded; the simulator's own output is not.
    ASSERT_EQ(lines.size(), 2);
    const QStringList probe = lines[0].split(QLatin1Char('\t'));
    const QStringList read = lines[1].split(QLatin1Char('\t'));
    ASSERT_EQ(probe.size(), 4);
    ASSERT_EQ(read.size(), 4);
    EXPECT_EQ(probe[1], QStringLiteral("probe"));
    EXPECT_EQ(probe[2], QStringLiteral("?IDENTIFY\\r"));
    EXPECT_EQ(read[1], QStringLiteral("request"));
    EXPECT_EQ(read[2], QStringLiteral(":0103015E00009D\\r\\n"));
    // Times in the first column never go backwards.
    EXPECT_LE(probe[0].toLongLong(), read[0].toLongLong());
}

TEST(CtrlsimProgram, RefusesBadArgumentsAndFiles)
{
    strevant::test::TempFolder dir;
    const QString badBlock = dir.write(QStringLiteral("block.txt"), "350 1\n910 -1\n");
    const QString badScript = dir.write(QStringLiteral("script.txt"), "jump\n");
    const QString occupied = dir.write(QStringLiteral("occupied"), "a file");
    // Each bad argument or file must end the program with code 2 before the device line is
    // printed.
    const QStringList cases[] = {
        {QStringLiteral("--rate"), QStringLiteral("0")},
        {QStringLiteral("--block"), badBlock},
        {QStringLiteral("--block"), dir.file(QStringLiteral("missing"))},
        {QStringLiteral("--script"), badScript},
        {QStringLiteral("--link"), occupied},
    };
    for (const QStringList& arguments : cases) {
        QProcess process;
        process.start(QStringLiteral(CTRLSIM_EXECUTABLE), arguments);
        ASSERT_TRUE(process.waitForFinished(5000)) << arguments.join(' ').toStdString();
        EXPECT_EQ(process.exitCode(), 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty()); // no device line
        EXPECT_FALSE(process.readAllStandardError().isEmpty());
    }
    // The link was refused rather than replacing the existing file.
    EXPECT_EQ(dir.read(QStringLiteral("occupied")), "a file"); // never replaced
}

} // namespace
