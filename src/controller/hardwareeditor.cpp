/*
 * Implements the parameter editor's handlers over one HardwareForm and the services it was given,
 * with the caption keys looked up in HardwareSection. Form_Load fills the form from the tables
 * below, stops the stream, loads the PC copy, empties the receive buffer and waits. Read162Data
 * reads the words in readOrder into a map that showWords puts on the form. CmdWrite_Click runs
 * only after Command2_Click has matched the access code and set accessLevel_, and it forms every
 * word before writing any of them. Form_Unload starts the stream again, and unloaded_ lets it run
 * only once.
 */
#include "controller/hardwareeditor.h"

#include "controller/eepromwords.h"
#include "controller/hardwareform.h"
#include "controller/wordmap.h"
#include "core/modulesub.h"
#include "device/frames.h"
#include "platform/commport.h"
#include "platform/deferrederror.h"
#include "platform/programname.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QThread>

#include <array>
#include <map>

namespace strevant::controller {

using platform::ErrorScope;
namespace vb = platform::vb;

namespace {

// Pairs each labelled control with its label and the label's caption key. labelKey searches this
// table in order and returns the first entry whose control name matches exactly.
constexpr std::array<HardwareEditor::ControlLabel, 37> Labels{{
    {"Text1", "Label1", "Ctr5"},          {"Text2", "Label2", "Ctr6"},
    {"Text3", "Label3", "Ctr7"},          {"Text4", "Label4", "Ctr8"},
    {"Text5", "Label5", "Ctr9"},          {"Text6", "Label6", "Ctr10"},
    {"Text14", "Label16", "Ctr37"},       {"Text7", "Label7", "Ctr11"},
    {"Text8", "Label8", "Ctr12"},         {"Text9", "Label9", "Ctr13"},
    {"Text18", "Label20", "Ctr43"},       {"ComMachine", "Label15", "Ctr27"},
    {"Text11", "Label11", "Ctr15"},       {"LoadGain", "Label47", "Ctr67"},
    {"Comchannel2", "Label48", "Ctr68"},  {"Comchannel3", "Label49", "Ctr69"},
    {"Text12", "Label12", "Ctr16"},       {"Text10", "Label10", "Ctr14"},
    {"AdFilter", "Label50", "Ctr77"},     {"Text38", "Label51", "Ctr80"},
    {"ComAd", "Label13", "Ctr25"},        {"Text23", "Label25", "Ctr49"},
    {"Text24", "Label26", "Ctr50"},       {"Text25", "Label27", "Ctr51"},
    {"Text26", "Label28", "Ctr52"},       {"Text27", "Label29", "Ctr53"},
    {"Text28", "Label30", "Ctr54"},       {"Text29", "Label31", "Ctr55"},
    {"Text30", "Label32", "Ctr56"},       {"Text31", "Label33", "Ctr57"},
    {"Text32", "Label34", "Ctr58"},       {"Text33", "Label35", "Ctr59"},
    {"Text34", "Label36", "Ctr60"},       {"Text35", "Label37", "Ctr61"},
    {"Text36", "Label38", "Ctr62"},       {"Text37", "Label45", "Ctr65"},
    {"ComLoadcell", "Label46", "Ctr66"},
}};

// The items of one combo as caption keys, with nullptr filling the unused slots. The index is set
// after the items, so for AdFilter (Ctr79, Ctr78; index 1) the load shows the text loaded for
// Ctr78.
struct ComboSetup {
    const char* combo;
    std::array<const char*, 5> items; // nullptr after the last
    int index;                        // chosen at load
};

// The order of this table is the order in which the load fills the combos and the order that
// combos() returns them.
constexpr std::array<ComboSetup, 7> Combos{{
    {"ComMachine", {"Ctr29", "Ctr28", "Ctr30", nullptr, nullptr}, 1},
    {"LoadGain", {"Ctr71", "Ctr72", "Ctr73", "Ctr74", "Ctr75"}, 0},
    {"Comchannel2", {"Ctr71", "Ctr72", "Ctr73", "Ctr74", "Ctr75"}, 0},
    {"Comchannel3", {"Ctr71", "Ctr72", "Ctr73", "Ctr74", "Ctr75"}, 0},
    {"AdFilter", {"Ctr79", "Ctr78", nullptr, nullptr, nullptr}, 1},
    {"ComAd", {"Ctr31", "Ctr32", "Ctr33", "Ctr34", nullptr}, 2},
    {"ComLoadcell", {"Ctr67", "Ctr68", "Ctr69", nullptr, nullptr}, 0},
}};

// The boxes the load sets, in its order (after Text24..Text38).
constexpr std::array<std::pair<const char*, const char*>, 13> Defaults{{
    {"Text1", "1000"}, {"Text2", "1"}, {"Text3", "1000"}, {"Text4", "1"}, {"Text5", "1000"},
    {"Text6", "1"}, {"Text7", "1"}, {"Text8", "1"}, {"Text9", "1"}, {"Text10", "6"},
    {"Text11", "1385"}, {"Text12", "40"}, {"Text14", "1"},
}};

// Converts one of the Latin-1 literals in the tables to a QString.
QString text(const char* s) { return QString::fromLatin1(s); }

} // namespace

HardwareEditor::HardwareEditor(HardwareForm& form, HardwareServices services)
    : form_(form), b_(std::move(services))
{
    // An empty sleeper is replaced here, so the later calls to b_.sleep always have a function to
    // call.
    if (!b_.sleep) {
        b_.sleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    }
}

std::span<const HardwareEditor::ControlLabel> HardwareEditor::controlLabels()
{
    return Labels;
}

QString HardwareEditor::labelKey(const QString& control)
{
    for (const ControlLabel& l : controlLabels()) {
        if (control == QLatin1StringView(l.control)) {
            return text(l.key);
        }
    }
    return {};
}

QStringList HardwareEditor::comboItemKeys(const QString& combo)
{
    for (const ComboSetup& c : Combos) {
        if (combo == QLatin1StringView(c.combo)) {
            QStringList keys;
            // The nullptr slots are skipped, so ComMachine gives three keys and LoadGain gives
            // five.
            for (const char* item : c.items) {
                if (item != nullptr) {
                    keys << text(item);
                }
            }
            return keys;
        }
    }
    return {};
}

QStringList HardwareEditor::combos()
{
    QStringList names;
    for (const ComboSetup& c : Combos) {
        names << text(c.combo);
    }
    return names;
}

QString HardwareEditor::loadStr(const char* key) const
{
    return b_.texts.loadStr(text(HardwareSection), text(key));
}

void HardwareEditor::message(const QString& s)
{
    b_.prompts.message(s, platform::MsgIcon::None, platform::ProgramName);
}

void HardwareEditor::clearTable()
{
    // The load-cell table's boxes Text24..Text37.
    for (int n = 24; n <= 37; ++n) {
        // The text is set to the string "0", and setText emits a change only for a box whose text
        // differs.
        form_.setText(QStringLiteral("Text%1").arg(n), QStringLiteral("0"));
    }
}

void HardwareEditor::Form_Load()
{
    ErrorScope err(b_.prompts, QStringLiteral("Form_Load"));
    HardwareForm& f = form_;
    clearTable();
    // Text38 lies outside the 24..37 range that clearTable zeroes, so it is set on its own.
    f.setText(QStringLiteral("Text38"), QStringLiteral("10"));
    for (const ComboSetup& c : Combos) {
        const QString combo = text(c.combo);
        QStringList items;
        for (const QString& key : comboItemKeys(combo)) {
            items << b_.texts.loadStr(text(HardwareSection), key);
        }
        // The items go in before the index. With no items, setListIndex would treat every index as
        // out of range and store -1.
        f.setItems(combo, items);
        f.setListIndex(combo, c.index);
    }
    // The defaults come after the combos and overwrite anything an earlier step put in these
    // boxes.
    for (const auto& [box, value] : Defaults) {
        f.setText(text(box), text(value));
    }
    // Designed contents the load does not change.
    f.setText(QStringLiteral("Text18"), QStringLiteral("0"));
    f.setText(QStringLiteral("Text23"), QString());
    f.setVisible(QStringLiteral("Text23"), false);
    f.setVisible(QStringLiteral("Label25"), false);
    // The load clears any earlier grant, so a write needs Command2 again.
    accessLevel_ = 0;

    // The stream is stopped before the PC copy is loaded and before the receive buffer is emptied.
    b_.link.SendCmdToDeviceTwo(device::CmdStopStream);
    if (b_.readPara) {
        b_.readPara(form_);
    }
    // The port calls run inside err.attempt, so a failure there is taken by the scope and the wait
    // that follows still runs.
    err.attempt([&] {
        if (b_.port.PortOpen()) {
            b_.port.setInBufferCount(0);
        }
    });
    b_.sleep(LoadWaitMs);
}

void HardwareEditor::Form_Unload()
{
    // Both Command4 and the close box end up here. The flag makes a second call return at once.
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    // The stream comes back whichever way the window closes, so the live
    // readouts never stay dead.
    b_.link.SendCmdToDeviceTwo(device::CmdStartStream);
    b_.link.SendCmdToDeviceTwo(device::CmdStartStream);
    b_.sleep(ExitWaitMs);
    // The flush and the threshold share one try. If the flush throws, the threshold of 23 is not
    // set.
    try {
        if (b_.port.PortOpen()) {
            b_.port.setInBufferCount(0);
        }
        b_.port.setRThreshold(DataFrameThreshold);
    } catch (const platform::VbException&) {
        // The unload reports nothing.
    }
}

void HardwareEditor::Command5_Click()
{
    ErrorScope err(b_.prompts, QStringLiteral("Command5_Click"));
    clearTable();
}

void HardwareEditor::Command3_Click()
{
    ErrorScope err(b_.prompts, QStringLiteral("Command3_Click"));
    if (b_.writePara) {
        b_.writePara(form_);
    }
}

void HardwareEditor::Command6_Click()
{
    if (b_.linearise) {
        b_.linearise(form_);
    }
}

void HardwareEditor::Command7_Click()
{
    ErrorScope err(b_.prompts, QStringLiteral("Command7_Click"));
    if (b_.readPara) {
        b_.readPara(form_);
    }
}

// Clamps a box to its bounds, first the upper and then the lower. For Text14, "5" becomes "3" and
// "0" becomes "1". For Text18, "2" becomes "1" while "-5" stays, since it has no lower bound.
// "abc" in Text14 raises a type mismatch and becomes "3", and the lower test then reads the "3"
// and finds it in range.
void HardwareEditor::limit(const char* procedure, const char* box, double upper, std::optional<double> lower)
{
    ErrorScope err(b_.prompts, text(procedure));
    const QString name = text(box);
    // A text that is no number cannot be compared: the test counts as met
    // and the type mismatch is reported at the end.
    const auto beyond = [&](double bound, bool above) {
        // The text is lowered before it is converted.
        const auto n = vb::TryCDbl(form_.text(name).toLower());
        if (!n) {
            err.raise(platform::vberr::TypeMismatch);
            return true;
        }
        return above ? *n > bound : *n < bound;
    };
    if (beyond(upper, true)) {
        form_.setText(name, QString::number(upper));
    }
    if (lower && beyond(*lower, false)) {
        form_.setText(name, QString::number(*lower));
    }
}

void HardwareEditor::Text14_LostFocus() { limit("Text14_LostFocus", "Text14", 3, 1); }

void HardwareEditor::Text18_LostFocus() { limit("Text18_LostFocus", "Text18", 1, std::nullopt); }

void HardwareEditor::Read162Data()
{
    ErrorScope err(b_.prompts, QStringLiteral("Read162Data"));
    // When the port is closed, the read stops with Ctr35 before it sends any command.
    if (!b_.port.PortOpen()) {
        message(loadStr("Ctr35"));
        return;
    }
    b_.link.SendCmdToDeviceTwo(device::CmdStopStream);
    form_.setProgress(10);
    // A std::map keyed by word number, so showWords gets the words in ascending order whatever
    // readOrder is.
    std::map<qint32, quint16> words;
    QStringList unread;
    bool portClosed = false;
    // Once the port has gone, each remaining word is only noted as unread, without a request.
    for (const qint32 word : readOrder()) {
        if (portClosed) {
            unread << QString::number(word);
            continue;
        }
        if (const auto value = b_.eeprom.readWord(word)) {
            words[word] = *value;
        } else {
            unread << QString::number(word);
            // The reader has named the closed port once; nothing more can come.
            portClosed = !b_.port.PortOpen();
            if (portClosed) {
                continue;
            }
        }
        // Only some words raise the bar, by 2 each. setProgress caps it at 100.
        if (raisesAfterRead(word)) {
            form_.raiseProgress();
        }
    }
    // When the port closed, the bar stays where it stopped.
    if (!portClosed) {
        form_.setProgress(100);
    }
    // Whatever words were read are shown, even when the map is partial or empty.
    showWords(form_, words);
    if (!unread.isEmpty()) {
        // Lists the word numbers that were not read, for example Ctr82's text followed by " 3, 7".
        message(loadStr("Ctr82") + QLatin1Char(' ') + unread.join(QStringLiteral(", ")));
    } else if (!err.pending()) {
        message(QStringLiteral("ok"));
    }
}

bool HardwareEditor::codeMatches() const
{
    // Both sides must convert to numbers and are compared as doubles, so "007" typed against a
    // stored "7" matches. If either side fails to convert, nothing matches.
    const auto typed = vb::TryCDbl(form_.text(QStringLiteral("Text23")));
    const auto code = vb::TryCDbl(
        b_.settings.read(text(HardwareCodeSection), text(HardwareCodeKey), text(HardwareCodeDefault)));
    return typed && code && *typed == *code;
}

void HardwareEditor::Command2_Click()
{
    ErrorScope err(b_.prompts, QStringLiteral("Command2_Click"));
    // The code box and its label are hidden at load and shown here.
    form_.setVisible(QStringLiteral("Text23"), true);
    form_.setVisible(QStringLiteral("Label25"), true);
    form_.setFocus(QStringLiteral("Text23"));
    // The level is cleared before the check, so a wrong code also takes back an earlier grant.
    accessLevel_ = 0;
    if (codeMatches()) {
        accessLevel_ = AccessGranted;
        // A match goes straight on to the write.
        CmdWrite_Click();
    } else {
        message(loadStr("Ctr41"));
    }
}

void HardwareEditor::CmdWrite_Click()
{
    ErrorScope err(b_.prompts, QStringLiteral("CmdWrite_Click"));
    if (!b_.port.PortOpen()) {
        message(loadStr("Ctr35"));
        return;
    }
    // Without the grant the write returns with no message.
    if (accessLevel_ != AccessGranted) {
        return;
    }
    // Every value is formed before the first word goes out: a value that
    // cannot be written stops the whole write.
    const auto formed = formAllWords(form_);
    // Formed words or a Refusal naming the first control whose value cannot be written. A refusal
    // stops the write before any word is sent.
    if (const auto* refusal = std::get_if<Refusal>(&formed)) {
        QString label = b_.texts.loadStr(text(HardwareSection), labelKey(refusal->control));
        // Trailing ASCII and full-width colons are removed, so "Max force:" becomes "Max force".
        // An empty caption falls back to the control's name.
        while (label.endsWith(u':') || label.endsWith(QChar(0xFF1A))) {
            label.chop(1);
        }
        message(loadStr("Ctr83") + QLatin1Char(' ') + (label.isEmpty() ? refusal->control : label));
        return;
    }
    form_.setProgress(10);
    b_.sleep(WriteStartWaitMs);
    form_.raiseProgress();
    for (const auto& [word, value] : std::get<0>(formed)) {
        // The first failed write ends the loop, and the words already written stay on the device.
        if (!b_.eeprom.writeWord(word, value)) {
            message(loadStr("Ctr35"));
            return;
        }
        if (raisesAfterWrite(word)) {
            form_.raiseProgress();
        }
    }
    // The bar reaches 100 and "ok" is shown only when every word was written.
    form_.setProgress(100);
    message(QStringLiteral("ok"));
}

} // namespace strevant::controller
