#pragma once
// The parameter editor's own requests to the controller: EEPROM words written
// and read one at a time, and memory words written twice. They use no control
// of the editor, so the import from a sheet calls them without the window.
// Every wait is a plain sleep: no window or receive event runs meanwhile.

#include <QtGlobal>

#include <functional>

namespace strevant::platform {
class CommPort;
class Prompts;
} // namespace strevant::platform

namespace strevant::core {
class ModuleSub;
}

namespace strevant::controller {

// The outcome of one EEPROM read.
struct E2romRead {
    enum class Status {
        Read,       // a valid reply came: value holds the word
        Unread,     // no valid reply (short, no ":", not four hex digits)
        PortClosed, // nothing sent ("Hareware"/"Ctr36" was shown)
    };
    Status status = Status::Unread;
    quint16 value = 0;

    bool ok() const { return status == Status::Read; }
};

class E2romSenders {
public:
    using Sleeper = std::function<void(int ms)>;

    static constexpr int E2romWaitMs = 200;
    static constexpr int MemoryWaitMs = 20;
    static constexpr qint32 MaxWord = 65535;

    // An empty sleeper sleeps the thread.
    E2romSenders(platform::CommPort& port, const core::ModuleSub& texts, platform::Prompts& prompts,
                 Sleeper sleep = {});

    // Stores one EEPROM word: a value above 65535 goes out as 65535. With the
    // port open the request goes out, 200 ms pass, it goes out again and
    // 200 ms pass; 1. With the port closed nothing is sent: 0.
    qint32 Write162E2ROM(qint32 address, qint32 value);

    // Reads one EEPROM word: the receive buffer emptied, the receive
    // threshold set to 0 (it stays 0), the request sent once, 200 ms, the
    // reply taken, 200 ms. A reply counts only with at least 13 bytes, ":"
    // first and four hexadecimal digits (either case) at bytes 9 to 12. With
    // the port closed one "Hareware"/"Ctr36" box, nothing sent, then 200 ms.
    E2romRead readE2rom(qint32 address);
    // The word read, 0 when unread or with the port closed.
    qint32 Read162E2rom(qint32 address);

    // Writes one memory word (not limited): out, 20 ms, out again, 20 ms; 1.
    // With the port closed nothing is sent: 0.
    qint32 WriteMemory162(qint32 address, qint32 value);

private:
    platform::CommPort& port_;
    const core::ModuleSub& texts_;
    platform::Prompts& prompts_;
    Sleeper sleep_;
};

} // namespace strevant::controller
