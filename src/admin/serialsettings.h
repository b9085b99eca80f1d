#pragma once

// The serial settings of [CommSet] in ParamInfo.ini (kept for the operator;
// the controller link finds its port by its own search) and the list of the
// system's serial ports.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace strevant::platform {
class ProgramFolder;
}

namespace strevant::core {
class ModuleSub;
}

namespace strevant::admin {

// The system's serial ports as "COMn", in order; nullopt when they cannot be
// read.
using PortSource = std::function<std::optional<QStringList>()>;

// "COMn" for each n of CommPort::systemPortMap() that has a device.
std::optional<QStringList> systemPorts();

struct CommSettings {
    QString COM;
    QString Frequency;
    QString Check;
    QString StopBit;
    QString DataBit;

    friend bool operator==(const CommSettings&, const CommSettings&) = default;
};

// The stored values ("" for missing keys).
CommSettings readCommSettings(const core::ModuleSub& params);

// Writes the five keys in the order COM, Frequency, Check, StopBit, DataBit
// (the file is created when missing). False when a write failed.
bool writeCommSettings(const platform::ProgramFolder& folder, const CommSettings& settings);

} // namespace strevant::admin
