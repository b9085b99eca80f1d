#pragma once

// The parameter editor over the program's objects: the word map's requests
// through the editor's EEPROM senders, and the PC copy and load-cell table
// on the editor's form.

#include "controller/eepromwords.h"
#include "controller/hardwareeditor.h"

namespace strevant::platform {
class ProgramFolder;
}

namespace strevant::controller {

class E2romSenders;

// One word per request through the senders. A write counts as sent only
// while the port is still open afterwards.
class SenderWords : public EepromWords {
public:
    SenderWords(E2romSenders& senders, const platform::CommPort& port) : senders_(senders), port_(port) {}

    std::optional<quint16> readWord(qint32 word) override;
    bool writeWord(qint32 word, qint32 value) override;

private:
    E2romSenders& senders_;
    const platform::CommPort& port_;
};

// The editor's services: the stream commands on the link, the words through
// `words`, ParamInfo.ini beside the program for the PC copy and the table.
// Every reference must outlive the editor.
HardwareServices hardwareServices(platform::CommPort& port, device::ControllerLink& link, EepromWords& words,
                                  const platform::ProgramFolder& folder, const core::ModuleSub& texts,
                                  platform::Prompts& prompts, const platform::SettingsStore& settings,
                                  HardwareServices::Sleeper sleep = {});

} // namespace strevant::controller
