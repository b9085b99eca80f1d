/*
 * Builds the parameter editor against a fake serial device so tests can drive it without hardware.
 * A CommPort runs over a FakeSerialDevice opened on one mapped port, and a ControllerLink and a
 * FakeEeprom share that port, with a HardwareEditor over a HardwareForm on top. Every wait the
 * link or the editor asks for is recorded in waits and never slept, each progress bar change is
 * recorded in bar, and each parameter read only bumps paraReads. FakeEeprom numbers every word
 * request and can close the shared port at a chosen one, so tests see how the editor meets a port
 * that closes mid-transfer.
 */
#pragma once

// The parameter editor's logic on a fake serial device: the program's port
// and controller link, an in-memory EEPROM behind the word requests, the
// English texts, a scripted operator and a clock of the plain waits.

#include "controller/eepromwords.h"
#include "controller/hardwareeditor.h"
#include "controller/hardwareform.h"
#include "core/language.h"
#include "core/modulesub.h"
#include "device/frames.h"
#include "platform/commport.h"
#include "platform/fakeserialdevice.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "support/testenv.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace strevant::test {

// An EEPROM answering the word requests, with words that never answer and a
// port that closes at a given request.
class FakeEeprom : public controller::EepromWords {
public:
    // Holds only references, so the port, prompts and texts must outlive it; EditorRig declares
    // them before eeprom.
    FakeEeprom(platform::CommPort& port, platform::Prompts& prompts, const core::ModuleSub& texts)
        : port_(port), prompts_(prompts), texts_(texts)
    {
    }

    // The request is counted first. If the port is closed then, or closes at this request, it
    // shows the Ctr36 text of the Hareware section and answers nothing without recording a read.
    // Otherwise the word goes into reads, and a silent word answers nothing. Any other word
    // answers its stored value, which is 0 for a word never set, since operator[] inserts it.
    std::optional<quint16> readWord(qint32 word) override
    {
        if (!arrive()) {
            prompts_.message(texts_.loadStr(QStringLiteral("Hareware"), QStringLiteral("Ctr36")),
                             platform::MsgIcon::None, QStringLiteral("Strevant"));
            ++closedRequests;
            return std::nullopt;
        }
        reads.push_back(word);
        if (silent.count(word) != 0) {
            return std::nullopt;
        }
        return words[word];
    }

    // A closed port counts as a closed request with no message and no record. Values above 65535
    // are stored as 65535, so writing 70000 stores 65535; the cast to quint16 turns a negative
    // value such as -1 into 65535 as well.
    bool writeWord(qint32 word, qint32 value) override
    {
        if (!arrive()) {
            ++closedRequests;
            return false;
        }
        writes.emplace_back(word, value);
        words[word] = quint16(qMin(value, 65535));
        return true;
    }

    // The EEPROM contents, keyed by word address; a read of an unset word adds it with 0.
    std::map<qint32, quint16> words;
    // Words whose reads are recorded but answer nothing.
    std::set<qint32> silent;
    int closeAt = 0; // the request (from 1) before which the port closes; 0 never
    // Every word read that found the port open, in request order, silent words included.
    std::vector<qint32> reads;
    std::vector<std::pair<qint32, qint32>> writes;
    // Requests that found the port closed, reads and writes together.
    int closedRequests = 0;

private:
    // Numbers reads and writes together from 1, so closeAt = 4 closes the port just before the
    // fourth request. That request fails, and so does every later one while the port stays closed.
    bool arrive()
    {
        if (++requests_ == closeAt) {
            port_.setPortOpen(false);
        }
        return port_.PortOpen();
    }

    platform::CommPort& port_;
    platform::Prompts& prompts_;
    const core::ModuleSub& texts_;
    int requests_ = 0;
};

// Members are initialised in declaration order before the constructor body runs, so temp, folder,
// language, prompts, texts and settings exist before port, link, eeprom and editor take references
// to them.
struct EditorRig {
    EditorRig()
    {
        // The texts come from lngEN.ini in the test resources; a test may point LangFilePath at
        // another file before building a window.
        language.LangFilePath = resourcesDir() + QStringLiteral("/lngEN.ini");
        auto device = std::make_unique<platform::FakeSerialDevice>();
        // The raw pointer stays valid after the device moves into the CommPort, which owns it from
        // then on; tests use it to feed bytes and read the frames sent.
        fake = device.get();
        fake->addDevice(QStringLiteral("/dev/ctrl"));
        port = std::make_unique<platform::CommPort>(std::move(device));
        // Maps the one fake device and opens it, so requests find an open port by default.
        port->setPortMap({QStringLiteral("/dev/ctrl")});
        port->setCommPort(1);
        port->setPortOpen(true);
        // The link records its pauses into the same waits list as the editor, so tests see every
        // pause in one order.
        link = std::make_unique<device::ControllerLink>(*port, texts, prompts, [this](int ms) { waits.push_back(ms); });
        eeprom = std::make_unique<FakeEeprom>(*port, prompts, texts);
        editor = std::make_unique<controller::HardwareEditor>(form, services());
        // Only progress bar changes are recorded, each as the form's progress at that moment.
        QObject::connect(&form, &controller::HardwareForm::changed, [this](const QString& control) {
            if (control == QLatin1StringView(controller::HardwareForm::ProgressBar)) {
                bar.push_back(form.progress());
            }
        });
    }

    // Builds a fresh set of services on every call, all referring to the rig's members. The
    // parameter-read hook only counts calls, and the last two members are left empty.
    controller::HardwareServices services()
    {
        return controller::HardwareServices{*port,
                                            *link,
                                            *eeprom,
                                            texts,
                                            prompts,
                                            settings,
                                            [this](int ms) { waits.push_back(ms); },
                                            [this](controller::HardwareForm&) { ++paraReads; },
                                            {},
                                            {}};
    }

    // Looks up a key of the Hareware section in the current language's texts.
    QString text(const char* key) const { return texts.loadStr(QStringLiteral("Hareware"), QLatin1String(key)); }

    // The stream commands sent, "stop" or "start", in order.
    QStringList streamCommands() const
    {
        // Parses each frame the fake device received. Only memory writes to the command word that
        // carry data count, and data matching neither stream command is skipped.
        QStringList out;
        for (const QByteArray& frame : fake->writes()) {
            const auto f = device::parseRequest162(frame);
            if (!f || f->funcCode != device::FuncWriteMemory || f->address != device::CmdWord || !f->data) {
                continue;
            }
            if (*f->data == device::CmdStopStream.word()) {
                out << QStringLiteral("stop");
            } else if (*f->data == device::CmdStartStream.word()) {
                out << QStringLiteral("start");
            }
        }
        return out;
    }

    TempFolder temp;
    platform::ProgramFolder folder{temp.root()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub texts{folder, language, prompts};
    platform::SettingsStore settings{temp.file(QStringLiteral("Strevant.ini"))};
    // Owned by port; set in the constructor.
    platform::FakeSerialDevice* fake = nullptr;
    std::unique_ptr<platform::CommPort> port;
    std::vector<int> waits;
    std::unique_ptr<device::ControllerLink> link;
    std::unique_ptr<FakeEeprom> eeprom;
    controller::HardwareForm form;
    std::unique_ptr<controller::HardwareEditor> editor;
    std::vector<int> bar;
    int paraReads = 0;
};

} // namespace strevant::test
