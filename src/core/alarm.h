#pragma once

#include "core/appstate.h"
#include "core/mainwindowport.h"
#include "platform/programfolder.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace strevant::platform {
class ErrorScope;
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::core {

class ModuleSub;

// Settings-store keys of the two alarm switches.
inline const QString AlarmSection = QStringLiteral("SysAlarm");
inline const QString AlarmAutoSaveKey = QStringLiteral("AutoSave");
inline const QString AlarmAutoShowKey = QStringLiteral("AutoShow");

// Kinds 1..3 become the current alarm kind; any other kind (the program uses
// 4 for notices) never does.
constexpr bool isCurrentKind(qint16 kind) { return kind >= 1 && kind <= 3; }

// Language key of a kind's text in section "Alarm": "Ctr10".."Ctr12" for
// kinds 1..3, "Ctr13" for any other kind.
QString alarmKindKey(qint16 kind);

// A stored switch as a Boolean: a number (non-zero is on) or "True"/"False";
// "1" when the key was never written. Any other text throws VbException 13.
bool readAlarmSwitch(const platform::SettingsStore& settings, const QString& key);

// The main window's activation step: AlarmAutoSave and AlarmAutoShow from the
// store. A switch whose stored text is unreadable keeps its value and leaves
// the error pending in the caller's scope.
void readAlarmSwitches(AlarmState& state, const platform::SettingsStore& settings, platform::ErrorScope& err);

// One line of the alarm log, split at its first two ';'.
struct AlarmLogLine {
    QString kindField; // before the first ';' ("" when the line has none)
    QString kindText;  // between the first and the second ';' ("" when there is no second)
    QString message;   // the rest: after the second ';', after the only ';', or the whole line

    // The list icon of a line read back: 1, 2 or 3 for those kind values, else 4.
    int icon() const;

    static AlarmLogLine parse(const QString& line);
    // "kind;kindText;message", without the line end.
    static QString format(qint16 kind, const QString& kindText, const QString& message);

    friend bool operator==(const AlarmLogLine&, const AlarmLogLine&) = default;
};

// The alarm log file "AlarmInfo.ref": one alarm per line, lines ending in
// CR LF, oldest first. New files and files in the ANSI code page are written
// in that code page; a file that is valid UTF-8 and holds a non-ASCII byte is
// read as UTF-8 (a byte-order mark is dropped) and appended to in UTF-8, so a
// file stays in one encoding. Lines end at CR LF, CR or LF; a final line end
// does not start another line.
class AlarmLog {
public:
    static QString fileName() { return QStringLiteral("AlarmInfo.ref"); }

    explicit AlarmLog(QString filePath);
    static AlarmLog inFolder(const platform::ProgramFolder& folder);

    const QString& filePath() const { return filePath_; }
    bool exists() const;

    // Appends one line, creating the file. Throws VbException when the file
    // cannot be written (76 folder missing, 75 not accessible, 61 disk full).
    void append(qint16 kind, const QString& kindText, const QString& message) const;
    // The lines, oldest first; none when the file is missing. Throws
    // VbException 75 when it exists but cannot be read.
    std::vector<AlarmLogLine> read() const;
    // Leaves the file empty, creating it. Throws as append.
    void clear() const;

private:
    QString filePath_;
};

// A row of the alarm centre's list.
struct AlarmRow {
    QString number; // LoadNum as decimal text
    int icon = 1;   // 1..4, the alarm icons
    QString kind;   // the kind number (recorded now) or the kind text (read from the log)
    QString message;

    friend bool operator==(const AlarmRow&, const AlarmRow&) = default;
};

// Language texts of the alarm centre's captions.
struct AlarmCentreCaptions {
    QString window;      // frmAlarm
    QString chkSave;
    QString chkAutoShow;
    QString cmdDelSel;
    QString cmdClear;
    QString cmdAlarm;
    QStringList columns; // lvAlarm: number, kind, message
};

// What the alarm log needs of the alarm centre's window (frmAlarm). A closed
// window is not loaded; load() makes it loaded with an empty list, hidden.
class AlarmCentreView {
public:
    virtual ~AlarmCentreView() = default;

    virtual bool isLoaded() const = 0;
    virtual void load() = 0;
    virtual void applyCaptions(const AlarmCentreCaptions& captions) = 0;
    // The two check boxes, without running their click handlers.
    virtual void setSwitches(bool save, bool autoShow) = 0;
    virtual void addRow(const AlarmRow& row) = 0;
    virtual void clearRows() = 0;
    // Stripes the rows present now.
    virtual void stripeRows() = 0;
    // Shows the window modelessly and brings it to the front.
    virtual void showWindow() = 0;
    // Hides the window and drops its rows; it is no longer loaded.
    virtual void unload() = 0;
};

// The alarm log and the procedures of the alarm centre. One instance lives for
// the whole run (it keeps LoadNum); the window attaches itself as the view.
// Procedures report failures under their own names in the usual
// "System Error Info" box and run on.
class AlarmCentre {
public:
    static constexpr qint16 LoadNumLimit = 32767;

    AlarmCentre(AlarmState& state, const ModuleSub& sub, const platform::SettingsStore& settings,
                const platform::ProgramFolder& folder, MainWindowPort& mainWindow, platform::Prompts& prompts);

    void setView(AlarmCentreView* view) { view_ = view; }
    AlarmCentreView* view() const { return view_; }
    AlarmState& state() const { return state_; }
    platform::Prompts& prompts() const { return prompts_; }
    AlarmLog log() const;

    // The running number of the list rows: 0 at start, never reset; it stays
    // at LoadNumLimit once there.
    qint16 LoadNum() const { return LoadNum_; }

    // How every raiser reports a condition: records it when AlarmAutoSave is
    // on, then shows the alarm centre when AlarmAutoShow is on.
    void raiseAlarm(const QString& message, qint16 kind);

    // Records an alarm: dropped when its kind is the current kind; otherwise
    // the centre is loaded if closed, a row is added (number, icon 1, the kind
    // number, the message) and a line appended to the log. Kinds 1..3 become
    // the current kind.
    void WriteAlarminfo(const QString& message, qint16 AlarmKind);

    // Shows the centre modelessly, loading it first when closed.
    void showCentre();
    // The System menu's command: hides the main window, shows the centre and
    // sets frmAlarmFlag.
    void openFromMenu();

    // The window's load procedure: captions from the language file (without
    // checking that it exists), the switches from the store (a switch that is
    // on is written back), the list from the log, then the window is shown
    // unless frmAlarmFlag is 1, and the main window hidden.
    void Form_Load();
    // Fills the list from the log and stripes it; nothing when there is no log.
    void ReadAlarm();
    // Unloading (also the close box): frmAlarmFlag 0, the window hidden, the
    // main window shown, the current kind cleared.
    void Form_Unload();

    void cmdAlarm_Click();  // clears the current kind and unloads
    void cmdClear_Click();  // empties list and log
    void cmdDelSel_Click(); // empties the log only
    void chkSave_Click(bool on);
    void chkAutoShow_Click(bool on);

private:
    void storeSwitch(const QString& procedure, const QString& key, bool on);
    qint16 nextNumber();

    AlarmState& state_;
    const ModuleSub& sub_;
    const platform::SettingsStore& settings_;
    platform::ProgramFolder folder_;
    MainWindowPort& mainWindow_;
    platform::Prompts& prompts_;
    AlarmCentreView* view_ = nullptr;
    qint16 LoadNum_ = 0;
};

} // namespace strevant::core
