#pragma once

#include "platform/vberrors.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <utility>
#include <array>
#include <vector>

namespace strevant::device {

// One measured point of a run.
struct SampleRecord {
    double Force = 0;        // N
    double Displacement = 0; // mm
    double Extension = 0;    // extensometer reading, signed
    double Time = 0;         // s since time zero of the run
};

// The sample store of the running (or last) test. Valid records of a run are
// Samples[1] .. Samples[SampleCount - 1]; every access goes through at().
struct SampleStore {
    // Samples grows in blocks of this many records.
    static constexpr qint32 GrowthBlock = 1000;

    std::vector<SampleRecord> Samples;
    qint32 SampleCount = 0;
    double MaxForce = 0;
    double MaxDisplacement = 0;
    double MaxExtension = 0;
    double MaxTime = 0;
    double PeakDisplacement = 0; // mm, of the frame that raised MaxForce

    // Record index, 0 <= index < SampleCount; anything else (also a count
    // beyond the array) throws VbException 9 (subscript out of range).
    const SampleRecord& at(qint32 index) const
    {
        if (index < 0 || index >= SampleCount || std::size_t(index) >= Samples.size()) {
            throw platform::VbException(platform::vberr::SubscriptOutOfRange);
        }
        return Samples[std::size_t(index)];
    }
    SampleRecord& at(qint32 index)
    {
        return const_cast<SampleRecord&>(std::as_const(*this).at(index));
    }

    // Writes a record anywhere inside the array (an append writes at or past
    // SampleCount); outside the array throws VbException 9.
    void put(qint32 index, const SampleRecord& record)
    {
        if (index < 0 || std::size_t(index) >= Samples.size()) {
            throw platform::VbException(platform::vberr::SubscriptOutOfRange);
        }
        Samples[std::size_t(index)] = record;
    }
};

// The serial link to the controller.
struct LinkState {
    bool Streaming = false;     // false in parameter mode, true once data frames stream
    qint16 AwaitingData = 0;    // 1 from a successful port search until the first data-frame event
    qint16 ControllerPort = 0;  // 0 = none
    qint16 ParaIndex = 0;       // next table index of the parameter read
    qint16 ParaAddress = 0;     // address being read
    qint16 ReceiveSkipCount = 0;
    bool ControllerLost = false; // the port closed on an error; nothing comes until a restart
};

// Load cell in use and its thresholds.
struct LoadCellState {
    float FullScaleForce = 0;   // N
    float StartForce = 0;       // N, FullScaleForce / 1000
    float LimitForce = 0;       // N, 0.95 x FullScaleForce
    qint16 BreakPointPermille = 10;
    qint16 DisplacementSource = 0; // 0 encoder, 1 two-point extensometer, 2 large deformation
};

// Values of the current frame, the run clock and the run flags.
struct RunState {
    bool TestRunning = false;
    double CurrentForce = 0;
    double CurrentDisplacement = 0;
    double CurrentExtension = 0;
    double CurrentTime = 0;
    qint32 RunStartTick = 0;
    qint32 FrameTick = 0;
    double DisplacementOrigin = 0;
    double ReturnOrigin = 0;
    qint16 ZeroAckPending = 0;
    qint16 NoticeShown = 0;
    float LoadZeroOffset = 0;  // "SysConfig"/"ZeroPower"
    float LvdtZeroOffset = 0;  // "SysConfig"/"LvdtZeroPower"
    float LvdtRawValue = 0;    // extensometer capture copied into LvdtZeroOffset at a zero
    float RollingMax = 0;      // result of the last LoadcellTmpData

    // The motor: 0 stop, 1 up, 3 down (the run's direction while running).
    // After a run it keeps the run's direction for the return, though the
    // motor has stopped.
    qint16 MotionState = 0;
    // The motor runs from an up or down command until a stop, a run or a
    // return takes over.
    bool Jogging = false;

    // Supervision and the end rules. LimitLatch, EndReason and DecayRegister
    // are kept from run to run.
    bool LimitLatch = false;    // the limit-load stop has fired (once per program run)
    qint16 EndReason = 0;       // 10, 20, 30, 40 or 50: the last end rule that fired
    qint32 ForceHoldStart = 0;  // tick (ms) the force target was first reached; 0 = no hold
    qint16 HoldPhase = 0;       // 3 target reached, 0 motor stopped at it, 11 restarted below 95 %
    qint32 DispHoldStart = 0;   // tick (ms) the displacement target was reached; 0 = none
    qint16 DispTargetReached = 0; // 88 once the displacement target was reached in this run
    // Slots 0..10 hold the latest appended forces, slot 0 the newest; 11..16 unused.
    std::array<float, 17> DecayRegister{};

    // The automatic return after a run.
    double ReturnTravel = 0;      // mm, the displacement at the end of the run
    bool ReturnPending = false;   // the end of the run asks for the return
    bool ReturnRequested = false; // the return waits for ReturnDelay to run out
    qint16 ReturnDelay = 0;       // receive events before the return starts
    bool Returning = false;       // the return movement is under way
};

// The controller's parameter block ParaBlock as the parameter read stores it
// (the word of address a at ParamBuffer[(a - 350) / 5 * 4], four bytes as they
// came), and the values its evaluation takes from it.
struct ParamBlockState {
    static constexpr int ParamBufferSize = 801;
    std::array<quint8, ParamBufferSize> ParamBuffer{};
    qint16 LoadcellCount = 0;
    qint16 LoadChannel = 0;   // 1 to 3
    float Capacity1 = 0;      // kg, load channels 1, 2, 3
    float Capacity2 = 0;
    float Capacity3 = 0;
    float FullStrokeCoef = 0; // mm per encoder count
};

// Device and evaluation settings from ParamInfo.ini, read once at start-up.
struct DeviceSettings {
    double SetEncoderData = 0; // mm, encoder preset of every displacement zero
    double AddHomeEncoder = 0; // mm, extra travel of the automatic return
    float YieldSlopeRatio = 0; // slope-ratio threshold of yield method 1
    qint16 YieldMethod = 0;    // 1 to 4
    qint16 Qovdebug = 0;       // 1 shows the debug frame
    qint16 AskBreakLength = 0; // 1 asks for the length after fracture at a save
    float ElasticUpper = 0;    // elastic segment, fractions of the maximum force
    float ElasticLower = 0;
    // Read and kept; nothing uses them.
    qint16 LvdtADDir = 0;
    float FreMax = 0;
    float FreMin = 0;
    qint16 Peel = 0;
    float QovYieldCounder = 0;
    float QovBreak = 0;
    float LvdtYieldMod = 0;
    qint16 lvdtEnable = 0;
};

} // namespace strevant::device
