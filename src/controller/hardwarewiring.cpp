/*
 * Adapts the EEPROM senders to EepromWords for the editor's word map, and builds HardwareServices
 * from the program's objects. Each PC-copy action builds a fresh ParamCopy over the form it is
 * handed and runs one of its operations.
 */
#include "controller/hardwarewiring.h"

#include "controller/e2romsenders.h"
#include "controller/paramcopy.h"
#include "platform/commport.h"

namespace strevant::controller {

std::optional<quint16> SenderWords::readWord(qint32 word)
{
    const E2romRead read = senders_.readE2rom(word);
    // A failed read gives no value, and Read162Data counts that word as unread.
    if (!read.ok()) {
        return std::nullopt;
    }
    return read.value;
}

bool SenderWords::writeWord(qint32 word, qint32 value)
{
    // A write counts only when the sender returns exactly 1 and the port is still open afterwards.
    return senders_.Write162E2ROM(word, value) == 1 && port_.PortOpen();
}

HardwareServices hardwareServices(platform::CommPort& port, device::ControllerLink& link, EepromWords& words,
                                  const platform::ProgramFolder& folder, const core::ModuleSub& texts,
                                  platform::Prompts& prompts, const platform::SettingsStore& settings,
                                  HardwareServices::Sleeper sleep)
{
    // Captures folder, texts and prompts by reference, so they must outlive the returned services.
    // Each call makes a new ParamCopy.
    const auto copy = [&folder, &texts, &prompts](HardwareForm& form) { return ParamCopy(form, folder, texts, prompts); };
    // The three lambdas fill readPara, writePara and linearise, in the order the struct declares
    // them.
    return HardwareServices{port,
                            link,
                            words,
                            texts,
                            prompts,
                            settings,
                            std::move(sleep),
                            [copy](HardwareForm& form) { copy(form).qovReadPara(); },
                            [copy](HardwareForm& form) { copy(form).qovWritePara(); },
                            [copy](HardwareForm& form) { copy(form).Command6_Click(); }};
}

} // namespace strevant::controller
