#pragma once

// One EEPROM word at a time: what the parameter editor's word map reads and
// writes through (the FuncReadE2rom and FuncWriteE2rom requests).

#include <QtGlobal>

#include <optional>

namespace strevant::controller {

class EepromWords {
public:
    virtual ~EepromWords() = default;

    // The word, or nothing when it did not come back (port closed, no reply
    // or a malformed one). A closed port is named to the operator by the
    // reader itself.
    virtual std::optional<quint16> readWord(qint32 word) = 0;

    // True when the word went out; false, sending nothing, on a closed port.
    virtual bool writeWord(qint32 word, qint32 value) = 0;
};

} // namespace strevant::controller
