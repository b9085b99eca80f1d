#pragma once

// Device and evaluation settings from ParamInfo.ini, the choice of the
// displacement sensor, and the zero of the displacement source (with the
// encoder preset it writes into the controller).

#include "device/devicestate.h"

#include <QString>
#include <QtGlobal>

namespace strevant::platform {
class ProgramFolder;
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::core {
class ModuleSub;
}

namespace strevant::device {

class ControllerLink;

// GetdevParm: the seventeen keys of ParamInfo.ini read at start-up.
class DeviceSettingsFile {
public:
    DeviceSettingsFile(DeviceSettings& settings, const core::ModuleSub& params,
                       const platform::ProgramFolder& folder, platform::Prompts& prompts);

    // Reads "Sensorsetting<channel>"/"Maxpower" (not used), then the keys of
    // [MoveLen] and [CtlFrequence] into the settings. Numbers are read in the
    // locale's notation into single precision (SetEncoderData and
    // AddHomeEncoder keep that value in a double), integers into 16 bits with
    // halves to even. A key that is missing or cannot be converted keeps its
    // variable as it was; the others are still read, and one
    // "GetdevParm(number) ..." box reports the last failure. False, reading
    // nothing, when ParamInfo.ini is not in the program folder.
    bool GetdevParm(qint16 channel);

    static QString fileName() { return QStringLiteral("ParamInfo.ini"); }

private:
    DeviceSettings& settings_;
    const core::ModuleSub& params_;
    const platform::ProgramFolder& folder_;
    platform::Prompts& prompts_;
};

// The displacement sensor in use and the zero of the displacement source.
class DisplacementSensor {
public:
    DisplacementSensor(LoadCellState& loadCell, RunState& run, const ParamBlockState& block,
                       const DeviceSettings& settings, ControllerLink& controller,
                       const platform::SettingsStore& store, platform::Prompts& prompts);

    // DisplacementSource := index for 0 (encoder), 1 (two-point extensometer,
    // also LvdtRawValue := 0) and 2 (large deformation); any other index
    // changes nothing. Always true.
    bool GetEncoderLvdtParm(qint16 index);

    // EncoderZero_Click(SetEncoderData); nothing while a test runs.
    void qovencoderZero_Click();

    // The zero of the displacement source: for the extensometer LvdtZeroOffset
    // := LvdtRawValue, stored as "SysConfig"/"LvdtZeroPower"; for the encoder
    // SetEncoder(mm); then CmdEncoderZero for every source; LvdtRawValue,
    // CurrentDisplacement and DisplacementOrigin := 0.
    void EncoderZero_Click(double mm);

    // The encoder preset: count := mm / FullStrokeCoef rounded (halves to
    // even), split into high and low words, written into memory words 20 and
    // 24 when the source is the encoder. A count that cannot be formed
    // (FullStrokeCoef 0, beyond 32 bits) is reported as "SetEncoder(...)" and
    // the words of the previous conversion are written.
    void SetEncoder(double mm);

    // The last conversion of SetEncoder (0 before any).
    qint32 PresetCount() const { return presetCount_; }
    qint32 PresetHigh() const { return presetHigh_; }
    qint32 PresetLow() const { return presetLow_; }

private:
    LoadCellState& loadCell_;
    RunState& run_;
    const ParamBlockState& block_;
    const DeviceSettings& settings_;
    ControllerLink& controller_;
    const platform::SettingsStore& store_;
    platform::Prompts& prompts_;
    qint32 presetCount_ = 0;
    qint32 presetHigh_ = 0;
    qint32 presetLow_ = 0;
};

} // namespace strevant::device
