#pragma once

// The rules of the controller parameter editor without its window: the load
// sequence with its defaults and lists, the limits of two boxes, the exit
// that starts the data stream again, and the word map's read, access gate
// and write. Everything works on a HardwareForm; the window only shows it.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <span>

namespace strevant::platform {
class CommPort;
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::core {
class ModuleSub;
}

namespace strevant::device {
class ControllerLink;
}

namespace strevant::controller {

class EepromWords;
class HardwareForm;

// The language section of the editor's texts.
inline constexpr const char* HardwareSection = "Hareware";

// The access code of the write: a setting, never shown and never logged.
inline constexpr const char* HardwareCodeSection = "SysConfig";
inline constexpr const char* HardwareCodeKey = "HardwareCode";
inline constexpr const char* HardwareCodeDefault = "71803925";

// The program's services the editor works with. References must outlive it.
struct HardwareServices {
    using Sleeper = std::function<void(int ms)>;
    using FormWork = std::function<void(HardwareForm&)>;

    platform::CommPort& port;          // PortOpen, InBufferCount, RThreshold
    device::ControllerLink& link;      // the stream commands
    EepromWords& eeprom;               // one word per request
    const core::ModuleSub& texts;
    platform::Prompts& prompts;
    const platform::SettingsStore& settings; // the access code
    Sleeper sleep;                     // plain waits; empty: the thread sleeps
    // The PC copy: loads it into the form (the load's step and Command7),
    // stores the form into it (Command3); the load-cell table (Command6).
    // Empty: nothing is done.
    FormWork readPara;
    FormWork writePara;
    FormWork linearise;
};

class HardwareEditor {
public:
    static constexpr int LoadWaitMs = 200;
    static constexpr int ExitWaitMs = 200;
    static constexpr int WriteStartWaitMs = 10;
    static constexpr int DataFrameThreshold = 23;
    static constexpr qint16 AccessGranted = 33;

    HardwareEditor(HardwareForm& form, HardwareServices services);

    // Each labelled control with its label and the label's caption key.
    struct ControlLabel {
        const char* control;
        const char* label;
        const char* key;
    };
    static std::span<const ControlLabel> controlLabels();
    // The caption key of a control's label ("Text2" -> "Ctr6"); "" for a
    // control without one.
    static QString labelKey(const QString& control);
    // The item keys of a combo, in list order.
    static QStringList comboItemKeys(const QString& combo);
    // The combos, in the order the load fills them.
    static QStringList combos();

    // The load from its second step: boxes, lists and defaults, the stream
    // stopped once, the PC copy, the receive buffer emptied, 200 ms. The
    // window sets its captions first.
    void Form_Load();

    // The exit, by Command4 or the close box: the stream started twice, 200
    // ms, then the unload (buffer emptied, threshold 23). Runs once.
    void Form_Unload();
    bool unloaded() const { return unloaded_; }

    void Command3_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Text14_LostFocus();
    void Text18_LostFocus();

    // The word map.
    void Read162Data();
    void Command2_Click();
    void CmdWrite_Click();
    qint16 AccessLevel() const { return accessLevel_; }

private:
    QString loadStr(const char* key) const;
    void clearTable();
    void message(const QString& text);
    void limit(const char* procedure, const char* box, double upper, std::optional<double> lower);
    bool codeMatches() const;

    HardwareForm& form_;
    HardwareServices b_;
    qint16 accessLevel_ = 0;
    bool unloaded_ = false;
};

} // namespace strevant::controller
