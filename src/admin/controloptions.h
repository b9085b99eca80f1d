#pragma once

// The control options: the yield-point method, the debug frame and the
// question for the length after fracture. Setting one changes the program's
// variable and writes it to [MoveLen] of ParamInfo.ini; nothing happens
// without that file.

#include <QString>
#include <QtGlobal>

#include <functional>

namespace strevant::platform {
class ProgramFolder;
}

namespace strevant::device {
struct DeviceSettings;
}

namespace strevant::admin {

class ControlOptions {
public:
    enum class Result {
        NoFile,      // ParamInfo.ini missing: nothing changed
        Written,
        WriteFailed, // the variable changed, the file was not written
    };

    // applyDebugFrame shows or hides the main window's debug frame after
    // Qovdebug changed.
    ControlOptions(device::DeviceSettings& settings, const platform::ProgramFolder& folder,
                   std::function<void()> applyDebugFrame);

    // 1 to 4.
    Result setYieldMethod(qint16 method);
    Result setDebug(bool on);
    Result setAskBreakLength(bool ask);

    const device::DeviceSettings& settings() const { return settings_; }

private:
    bool fileExists() const;
    bool write(const QString& key, qint16 value) const;

    device::DeviceSettings& settings_;
    const platform::ProgramFolder& folder_;
    std::function<void()> applyDebugFrame_;
};

} // namespace strevant::admin
