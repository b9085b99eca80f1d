/*
 * Builds the objects the supervision tests use and offers helpers to feed frames and read back
 * results. Members are declared in the order they depend on each other, ending with the supervisor
 * and then the data-frame path, so each reference bound in an initialiser already exists. feed
 * sets the tick that the supervisor and the path read, then passes the frame in. startRun and
 * openStore open a run, and motor turns the controller writes back into words.
 */
#pragma once

// The objects a test run works on, wired as the program wires them, with a
// fake serial device, a settable tick count and no real waits: the data-frame
// path with the run supervision, the zero commands and the displacement
// sensor. Load cell: 1000 kgf (9806.5 N), start threshold 1 kgf.

#include "core/alarm.h"
#include "core/appstate.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "core/units.h"
#include "device/dataframe.h"
#include "device/devicesettings.h"
#include "device/devicestate.h"
#include "device/frames.h"
#include "device/paramblock.h"
#include "device/runsupervisor.h"
#include "device/runwindowport.h"
#include "device/zeroing.h"
#include "platform/commport.h"
#include "platform/fakeserialdevice.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "support/testenv.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace strevant::test {

// The alarm centre's window: counts rows and showings.
class AlarmViewStandIn : public core::AlarmCentreView {
public:
    bool isLoaded() const override { return loaded; }
    void load() override { loaded = true; }
    void applyCaptions(const core::AlarmCentreCaptions&) override {}
    void setSwitches(bool, bool) override {}
    // Rows are kept in arrival order so tests can count and inspect them; clearRows empties them.
    void addRow(const core::AlarmRow& row) override { rows.push_back(row); }
    void clearRows() override { rows.clear(); }
    void stripeRows() override {}
    void showWindow() override { ++shown; }
    void unload() override { loaded = false; }

    bool loaded = false;
    std::vector<core::AlarmRow> rows;
    int shown = 0;
};

inline QByteArray frameField(const QByteArray& text)
{
    // Pads on the left with blanks to TextFieldLength; the true argument cuts longer text to that
    // length.
    return text.rightJustified(device::TextFieldLength, ' ', true);
}

// A measurement frame: load in kgf, displacement in mm, extensometer reading.
inline QByteArray dataFrame(double kgf, double mm = 0, double ext = 0)
{
    // Layout: a head byte, three fixed-width fields with three decimals each, then the StatusData
    // byte; for example 1.5 kgf becomes "1.500" padded to the field width.
    QByteArray frame;
    frame.append(char(device::FrameHead));
    frame += frameField(QByteArray::number(kgf, 'f', 3));
    frame += frameField(QByteArray::number(mm, 'f', 3));
    frame += frameField(QByteArray::number(ext, 'f', 3));
    frame.append(char(device::StatusData));
    return frame;
}

inline QByteArray statusFrame(quint8 state)
{
    QByteArray frame = dataFrame(0);
    // Overwrites the byte at FrameStatePos of a zero-load data frame with the given state.
    frame[device::FrameStatePos] = char(state);
    return frame;
}

class SupervisionRig {
public:
    static constexpr double FullScaleKgf = 1000;

    SupervisionRig()
    {
        // The texts the tests compare with, one key per line, separated by CRLF.
        language.LangFilePath = temp.write(
            QStringLiteral("lngEN.ini"),
            "[Main]\r\nCtr12=Stopped\r\nCtr87=No zero acknowledge\r\nCtr89=Overload\r\nCtr90=Limit load\r\n"
            "Ctr96=Moving up\r\nCtr97=Moving down\r\nCtr119=Stopped by controller\r\n"
            "Ctr122=End: force held\r\nCtr123=End: displacement held\r\nCtr124=End: break\r\n"
            "Ctr131=End: maximum load\r\nCtr132=End: force decay\r\n");
        // Full scale is kept in N as a 32-bit float: 1000 x KgfFactor = 9806.5 N. StartForce is
        // then 9.8065 N (1 kgf), and LimitForce is about 9316 N (950 kgf).
        loadCell.FullScaleForce = platform::vb::f32(FullScaleKgf * device::KgfFactor);
        loadCell.StartForce = loadCell.FullScaleForce / 1000;
        loadCell.LimitForce = loadCell.FullScaleForce * 0.95f;
        loadCell.BreakPointPermille = 10;
        units.ForceUnitFactor = 1;
        units.LengthUnitFactor = 1;
        units.ValueFormat = QStringLiteral("0.00");
        // Nonzero here; a test sets it to 0 to make the encoder set-up fail.
        block.FullStrokeCoef = 0.001f;
        deviceSettings.SetEncoderData = 0;
        alarms.setView(&alarmView);
        port->setSettings(QStringLiteral("19200,n,8,1"));
        port->setInputMode(platform::CommPort::comInputModeBinary);
        port->setPortOpen(true);
        // The speed written when the force-target rule restarts the motor, decoded as "speed 40".
        window.txtSpeed = QStringLiteral("40");
        standard.StdDirection = device::DirectionFall;
        standard.StdRunSpeed = 40;
    }

    void feed(const QByteArray& frame, qint32 at)
    {
        // Set first, so the supervisor and the path, which read the tick through their callbacks,
        // see the frame's time.
        tick = at;
        path.DealDataPower(frame);
    }
    void feed(double kgf, qint32 at, double mm = 0) { feed(dataFrame(kgf, mm), at); }

    // What the run start leaves for the supervision and the data-frame path.
    void startRun()
    {
        run.TestRunning = true;
        run.MotionState = standard.StdDirection;
        run.ForceHoldStart = 0;
        run.HoldPhase = 0;
        run.DispHoldStart = 0;
        run.DispTargetReached = 0;
        run.ReturnPending = false;
        run.ReturnRequested = false;
        run.CurrentDisplacement = 0;
        run.CurrentForce = 0;
        run.DisplacementOrigin = 0;
        run.ReturnOrigin = 0;
        run.ReturnTravel = 0;
        store.SampleCount = 0;
        // 9806.5 x 10 / 5000 = 19.613 N, that is 2 kgf.
        store.MaxForce = double(loadCell.FullScaleForce) * loadCell.BreakPointPermille / 5000;
        store.MaxDisplacement = 5;
        store.MaxTime = 5;
        window.showRunningStrip(true);
    }
    // A waiting frame, the opening frame and the frame at SampleCount 1, 100
    // ms apart from `at` on: the next frame is an ordinary append.
    void openStore(qint32 at = 1000, double mm = 0)
    {
        // 0.5 kgf is under the 1 kgf start force and 1.0 kgf reaches it; after the third frame
        // SampleCount is 2.
        startRun();
        feed(0.5, at, mm);
        feed(1.0, at + 100, mm);
        feed(1.5, at + 200, mm);
    }

    // The controller's memory writes since the last clear, in words:
    // "stop", "rise", "fall", "encoderZero", "loadZero", "deviceZero",
    // "cmd(c,p)", "speed <mm/min>", "preset(<hi>,<lo>)".
    QStringList motor() const
    {
        QStringList out;
        qint32 speedHi = 0;
        qint32 presetHi = 0;
        const auto word = [](const device::Request162Fields& f) {
            // A missing data word shows as -99999; a present one is read as a signed 16-bit value.
            return f.data ? qint32(qint16(*f.data)) : qint32(-99999);
        };
        for (const QByteArray& frame : fake->writes()) {
            const auto f = device::parseRequest162(frame);
            // Frames that do not parse, or that are not memory writes, are listed as "?" followed
            // by their text.
            if (!f || f->funcCode != device::FuncWriteMemory) {
                out << QStringLiteral("?") + QString::fromLatin1(frame.trimmed());
                continue;
            }
            switch (f->address) {
            case device::CmdWord: {
                const device::ControllerCommand c = device::commandOfWord(f->data.value_or(0));
                if (c == device::CmdStopMotor) {
                    out << QStringLiteral("stop");
                } else if (c == device::CmdRunRise) {
                    out << QStringLiteral("rise");
                } else if (c == device::CmdRunFall) {
                    out << QStringLiteral("fall");
                } else if (c == device::CmdEncoderZero) {
                    out << QStringLiteral("encoderZero");
                } else if (c == device::CmdLoadZero) {
                    out << QStringLiteral("loadZero");
                } else if (c == device::CmdDeviceZero) {
                    out << QStringLiteral("deviceZero");
                } else {
                    out << QStringLiteral("cmd(%1,%2)").arg(c.cmd).arg(c.param);
                }
                break;
            }
            case device::SpeedHi:
                // The high word is held until the low word arrives, and the low write emits the
                // word. For example, 40 mm/min is a raw 400000: hi 6, lo 6784, so 6 x 65536 + 6784
                // = 400000, and 400000 / 10000 = 40.
                speedHi = word(*f);
                break;
            case device::SpeedLo:
                out << QStringLiteral("speed %1").arg(double(speedHi * 65536 + word(*f)) / 10000.0);
                break;
            case device::EncoderPresetHi:
                presetHi = word(*f);
                break;
            case device::EncoderPresetLo:
                out << QStringLiteral("preset(%1,%2)").arg(presetHi).arg(word(*f));
                break;
            default:
                // Any other address is listed as W followed by its number.
                out << QStringLiteral("W%1").arg(f->address);
                break;
            }
        }
        return out;
    }
    void clearMotor() { fake->clearWrites(); }

    std::vector<core::AlarmLogLine> alarmLog() const
    {
        // Reads the alarm log file that the alarm centre writes in the program folder.
        return core::AlarmLog::inFolder(folder).read();
    }
    QString mainText(const char* key) const
    {
        return texts.loadStr(QStringLiteral("Main"), QLatin1String(key));
    }

    static std::unique_ptr<platform::CommPort> makePort(platform::FakeSerialDevice*& fake)
    {
        auto device = std::make_unique<platform::FakeSerialDevice>();
        // The rig keeps a raw pointer to the device while the port owns it. fake is declared
        // before port, so its nullptr initialiser runs first and is then overwritten here.
        fake = device.get();
        fake->addDevice(QStringLiteral("/dev/ctrl"));
        auto port = std::make_unique<platform::CommPort>(std::move(device));
        // Maps the port to the one device path registered above.
        port->setPortMap({QStringLiteral("/dev/ctrl")});
        return port;
    }

    TempFolder temp;
    platform::ProgramFolder folder{temp.root()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    // Bound to language, whose file path the constructor body sets after all members are built.
    core::ModuleSub texts{folder, language, prompts};
    platform::SettingsStore settings{temp.file(QStringLiteral("Strevant.ini"))};
    core::UnitState units;
    core::MainWindowStandIn mainWindow;
    core::Units unitProcs{units, settings, texts, mainWindow, prompts};
    core::AlarmState alarmState;
    core::AlarmCentre alarms{alarmState, texts, settings, folder, mainWindow, prompts};
    AlarmViewStandIn alarmView;
    platform::FakeSerialDevice* fake = nullptr;
    std::unique_ptr<platform::CommPort> port = makePort(fake);
    // The controller's int callback does nothing in the rig.
    device::ControllerLink controller{*port, texts, prompts, [](int) {}};

    device::SampleStore store;
    device::LoadCellState loadCell;
    device::LinkState link;
    device::RunState run;
    device::ParamBlockState block;
    device::DeviceSettings deviceSettings;
    core::RunParams standard;
    core::SpecimenState specimen;
    device::DisplacementSensor sensor{loadCell, run, block, deviceSettings, controller, settings, prompts};
    device::RunWindowStandIn window;
    device::LinkWindowStandIn linkWindow;
    device::ChartStandIn chart;

    // Starting tick; feed overwrites it with each frame's time.
    qint32 tick = 1000;
    std::vector<int> waits; // the supervision's blocking waits, in ms
    // Reads time from tick and records its blocking waits in waits instead of sleeping.
    device::TestRunSupervisor supervisor{
        device::RunSupervisionBindings{run, store, loadCell, standard, specimen, *port, controller, sensor, alarms,
                                       texts, settings, mainWindow, window, prompts},
        [this] { return tick; }, [this](int ms) { waits.push_back(ms); }};
    // Passes frames to the supervisor and shares the same tick source.
    device::DataFramePath path{run,      store,      loadCell, units,      unitProcs, texts, settings,
                               mainWindow, chart,    supervisor, prompts, [this] { return tick; }};
};

} // namespace strevant::test
