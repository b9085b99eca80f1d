/*
 * Keeps the alarm log file and drives the alarm centre window over the shared AlarmState. AlarmLog
 * reads and appends lines of the form "kind;kindText;message". It picks UTF-8 or the ANSI code
 * page from what the file already holds, so one file stays in one encoding. raiseAlarm sends a
 * condition to WriteAlarminfo, which adds a row and a log line, and to showCentre; the two
 * switches decide which of these run. Form_Load fills captions, switches and rows through the
 * attached AlarmCentreView, and LoadNum numbers rows across both recording and reading back. Most
 * procedures wrap each step in an ErrorScope attempt, so a failed step is reported and the
 * procedure runs on.
 */
#include "core/alarm.h"

#include "core/modulesub.h"
#include "platform/codepage.h"
#include "platform/deferrederror.h"
#include "platform/filewrite.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <unistd.h>

namespace strevant::core {

namespace vb = platform::vb;
namespace vberr = platform::vberr;
using platform::VbException;

namespace {

// Language-file section of every alarm caption and kind text; not the same as AlarmSection, the
// settings-store section of the switches.
const QString AlarmLangSection = QStringLiteral("Alarm");
const QByteArray Utf8Bom("\xEF\xBB\xBF");

QString alarmText(const ModuleSub& sub, const char* key)
{
    return sub.loadStr(AlarmLangSection, QString::fromLatin1(key));
}

// The text of the log's bytes and whether they are UTF-8 (see AlarmLog).
struct DecodedLog {
    QString text;
    bool utf8 = false;
};

DecodedLog decodeLog(const QByteArray& bytes)
{
    // A leading byte-order mark counts only when what follows it is valid UTF-8; the text then
    // starts after the mark, so the mark never shows in the first line.
    if (bytes.startsWith(Utf8Bom) && platform::isValidUtf8(QByteArrayView(bytes).sliced(Utf8Bom.size()))) {
        return {QString::fromUtf8(QByteArrayView(bytes).sliced(Utf8Bom.size())), true};
    }
    // Without a mark, pure ASCII reads the same in either encoding, so UTF-8 is claimed only when
    // there is a non-ASCII byte and the whole buffer is valid UTF-8. An empty or ASCII-only file
    // therefore counts as ANSI.
    if (!platform::isAscii(bytes) && platform::isValidUtf8(bytes)) {
        return {QString::fromUtf8(bytes), true};
    }
    // Anything else is decoded in the code page, including a mark followed by invalid UTF-8, whose
    // mark bytes then stay in the text.
    return {platform::decodeAnsi(bytes), false};
}

// Lines end at CR LF, CR or LF; text after the last line end is one more line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        lines.append(text.mid(start, i - start));
        // A CR directly followed by LF is one line end; skipping the LF keeps it from closing an
        // empty line. Example: "a\r\rb" gives "a", "", "b", while "a\r\nb" gives "a", "b".
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    // Only a non-empty remainder becomes a line, so a final line end adds no empty line and an
    // empty text gives no lines at all.
    if (start < text.size()) {
        lines.append(text.mid(start));
    }
    return lines;
}

[[noreturn]] void throwOpenFailure(const QFile& file)
{
    // A missing folder is told apart from any other open failure by checking whether the file's
    // folder exists now.
    if (!QFileInfo(file.fileName()).absoluteDir().exists()) {
        throw VbException(vberr::PathNotFound);
    }
    throw VbException(vberr::PathFileAccessError);
}

// Appends the bytes at the end of the open file. A failed append takes back
// what it wrote, and the file too when this append made it.
void appendAll(QFile& file, const QByteArray& bytes, bool made)
{
    const int fd = file.handle();
    // The end is taken just before writing, so a failed write can be cut back to exactly where
    // this append began.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    // cause is an errno value, 0 on success; a failed seek skips the write and is reported the
    // same way as a failed write.
    const int cause = end < 0 ? errno : platform::writeAll(fd, bytes);
    if (cause == 0) {
        return;
    }
    // A file this call created is removed entirely rather than left behind empty; a file that
    // already existed is cut back to its old size, which needs a valid end offset.
    if (made) {
        file.close();
        QFile::remove(file.fileName());
    } else if (end >= 0 && ::ftruncate(fd, end) != 0) {
        // The part stays; the failure is told all the same.
    }
    // The errno is turned into a VB error number through writeErrorNumber, with DeviceIoError
    // given alongside it.
    throw VbException(platform::writeErrorNumber(cause, vberr::DeviceIoError));
}

// True when an existing log is kept in UTF-8 (see AlarmLog).
bool isUtf8Log(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing or unreadable file counts as not UTF-8, so a new log starts in the ANSI code
        // page.
        return false;
    }
    return decodeLog(file.readAll()).utf8;
}

bool boolOfText(const QString& text)
{
    const QString word = text.trimmed();
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    // Besides True or False, in any case and with surrounding blanks, the text is read as a number
    // where zero is off; text CDbl cannot read makes it throw.
    return vb::CDbl(text) != 0;
}

} // namespace

QString alarmKindKey(qint16 kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("Ctr10");
    case 2:
        return QStringLiteral("Ctr11");
    case 3:
        return QStringLiteral("Ctr12");
    default:
        return QStringLiteral("Ctr13");
    }
}

bool readAlarmSwitch(const platform::SettingsStore& settings, const QString& key)
{
    // A key never written reads as "1", so both switches start on.
    return boolOfText(settings.read(AlarmSection, key, QStringLiteral("1")));
}

void readAlarmSwitches(AlarmState& state, const platform::SettingsStore& settings, platform::ErrorScope& err)
{
    // Each switch has its own attempt, so an unreadable AutoSave still lets AutoShow load, and a
    // failed read keeps the state's earlier value.
    err.attempt([&] { state.AlarmAutoSave = readAlarmSwitch(settings, AlarmAutoSaveKey); });
    err.attempt([&] { state.AlarmAutoShow = readAlarmSwitch(settings, AlarmAutoShowKey); });
}

// --- AlarmLogLine -----------------------------------------------------------

int AlarmLogLine::icon() const
{
    double value = 0;
    try {
        // Val reads the field as a number; a throw, or any value other than exactly 1, 2 or 3 (for
        // example "" or "2.5"), gives icon 4.
        value = vb::Val(kindField);
    } catch (const VbException&) {
        return 4;
    }
    if (value == 1 || value == 2 || value == 3) {
        return static_cast<int>(value);
    }
    return 4;
}

AlarmLogLine AlarmLogLine::parse(const QString& line)
{
    AlarmLogLine parsed;
    // Only the first two ';' split the line, and any further ';' stay in the message. Example:
    // "1;Over;a;b" gives kindField "1", kindText "Over", message "a;b".
    const qsizetype first = line.indexOf(u';');
    if (first < 0) {
        parsed.message = line;
        return parsed;
    }
    parsed.kindField = line.left(first);
    const qsizetype second = line.indexOf(u';', first + 1);
    // With a single ';' the kind text stays empty. Example: "2;hot" gives kindField "2" and
    // message "hot".
    if (second < 0) {
        parsed.message = line.mid(first + 1);
        return parsed;
    }
    parsed.kindText = line.mid(first + 1, second - first - 1);
    parsed.message = line.mid(second + 1);
    return parsed;
}

QString AlarmLogLine::format(qint16 kind, const QString& kindText, const QString& message)
{
    // Fields are joined as they are. parse gets the same three parts back only while kindText
    // holds no ';', since everything after the second ';' goes to message.
    return QString::number(kind) + u';' + kindText + u';' + message;
}

// --- AlarmLog ---------------------------------------------------------------

AlarmLog::AlarmLog(QString filePath) : filePath_(std::move(filePath)) {}

AlarmLog AlarmLog::inFolder(const platform::ProgramFolder& folder)
{
    // The path is the program folder joined with the fixed file name, whatever the current
    // directory is.
    return AlarmLog(folder.path(fileName()));
}

bool AlarmLog::exists() const
{
    // A directory of that name does not count as the log.
    return QFileInfo(filePath_).isFile();
}

void AlarmLog::append(qint16 kind, const QString& kindText, const QString& message) const
{
    // One line per alarm: a line break inside the message is written as a blank.
    QString flat = message;
    // CR LF is replaced first so that it becomes one blank, not two; a lone CR or LF then also
    // becomes one blank. Example: "a\r\nb\nc" becomes "a b c".
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString line = AlarmLogLine::format(kind, kindText, flat) + QStringLiteral("\r\n");
    // The encoding follows what the file already holds, and the whole file is read to decide this
    // on each append.
    const QByteArray bytes = isUtf8Log(filePath_) ? line.toUtf8() : platform::encodeAnsi(line);
    // Taken before open, because opening in Append mode creates the file; appendAll uses it to
    // decide whether to delete the file on failure.
    const bool made = !QFileInfo::exists(filePath_);
    QFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throwOpenFailure(file);
    }
    appendAll(file, bytes, made);
}

std::vector<AlarmLogLine> AlarmLog::read() const
{
    std::vector<AlarmLogLine> lines;
    // A missing log is not an error; the result is simply empty.
    if (!exists()) {
        return lines;
    }
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that exists but cannot be opened is reported as PathFileAccessError, without the
        // missing-folder check used by append and clear.
        throw VbException(vberr::PathFileAccessError);
    }
    for (const QString& line : splitLines(decodeLog(file.readAll()).text)) {
        lines.push_back(AlarmLogLine::parse(line));
    }
    return lines;
}

void AlarmLog::clear() const
{
    QFile file(filePath_);
    // Truncate empties the file and creates it when absent; QFile closes it when it goes out of
    // scope.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throwOpenFailure(file);
    }
}

// --- AlarmCentre ------------------------------------------------------------

AlarmCentre::AlarmCentre(AlarmState& state, const ModuleSub& sub, const platform::SettingsStore& settings,
                         const platform::ProgramFolder& folder, MainWindowPort& mainWindow,
                         platform::Prompts& prompts)
    : state_(state), sub_(sub), settings_(settings), folder_(folder), mainWindow_(mainWindow), prompts_(prompts)
{
}

AlarmLog AlarmCentre::log() const
{
    // A fresh AlarmLog each call; it holds only the path, so nothing is cached between calls.
    return AlarmLog::inFolder(folder_);
}

qint16 AlarmCentre::nextNumber()
{
    // Stops at the limit instead of wrapping past the qint16 maximum, so every row after the
    // 32767th shows LoadNumLimit.
    if (LoadNum_ < LoadNumLimit) {
        ++LoadNum_;
    }
    return LoadNum_;
}

void AlarmCentre::raiseAlarm(const QString& message, qint16 kind)
{
    // Recording runs before showing, so when WriteAlarminfo has loaded the centre, showCentre only
    // brings it to the front.
    if (state_.AlarmAutoSave) {
        WriteAlarminfo(message, kind);
    }
    if (state_.AlarmAutoShow) {
        showCentre();
    }
}

void AlarmCentre::WriteAlarminfo(const QString& message, qint16 AlarmKind)
{
    platform::ErrorScope err(prompts_, QStringLiteral("WriteAlarminfo"));
    // An alarm of the kind already current is neither listed nor logged until Form_Unload or
    // cmdAlarm_Click resets QovErrorType to 0. Kind 0 is likewise dropped while no kind is
    // current.
    if (AlarmKind == state_.QovErrorType) {
        return;
    }
    // Loading a closed centre runs ReadAlarm, so the older log lines are listed, and numbered,
    // before this new row.
    if (view_ != nullptr && !view_->isLoaded()) {
        Form_Load();
    }
    // The number is taken even without a view, so LoadNum advances for every recorded alarm.
    const qint16 number = nextNumber();
    const QString kindText = sub_.loadStr(AlarmLangSection, alarmKindKey(AlarmKind));
    if (isCurrentKind(AlarmKind)) {
        state_.QovErrorType = AlarmKind;
    }
    if (view_ != nullptr) {
        // A new row shows icon 1 and the kind number, while the log line keeps the kind text; rows
        // read back later show that text instead.
        err.attempt([&] { view_->addRow({QString::number(number), 1, QString::number(AlarmKind), message}); });
    }
    // The log append has its own attempt, so a row already added stays even when the file write
    // fails.
    err.attempt([&] { log().append(AlarmKind, kindText, message); });
}

void AlarmCentre::showCentre()
{
    if (view_ == nullptr) {
        return;
    }
    if (!view_->isLoaded()) {
        Form_Load();
    }
    view_->showWindow();
}

void AlarmCentre::openFromMenu()
{
    mainWindow_.hideMainWindow();
    showCentre();
    // Set only after showCentre has loaded and shown the window; it stays 1 until Form_Unload.
    state_.frmAlarmFlag = 1;
}

void AlarmCentre::Form_Load()
{
    if (view_ == nullptr) {
        return;
    }
    platform::ErrorScope err(prompts_, QStringLiteral("Form_Load(frmAlarm)"));
    view_->load();

    AlarmCentreCaptions captions;
    captions.window = alarmText(sub_, "Ctr1");
    captions.chkSave = alarmText(sub_, "Ctr2");
    captions.chkAutoShow = alarmText(sub_, "Ctr3");
    captions.cmdDelSel = alarmText(sub_, "Ctr4");
    captions.cmdClear = alarmText(sub_, "Ctr5");
    captions.cmdAlarm = alarmText(sub_, "Ctr6");
    captions.columns = {alarmText(sub_, "Ctr7"), alarmText(sub_, "Ctr8"), alarmText(sub_, "Ctr9")};
    view_->applyCaptions(captions);

    // A box shows the stored number; one that comes on runs its click handler.
    bool autoShow = false;
    bool save = false;
    // CInt reads the stored text; a read that throws leaves that switch off for the boxes.
    err.attempt([&] { autoShow = vb::CInt(settings_.read(AlarmSection, AlarmAutoShowKey, QStringLiteral("1"))) != 0; });
    err.attempt([&] { save = vb::CInt(settings_.read(AlarmSection, AlarmAutoSaveKey, QStringLiteral("1"))) != 0; });
    view_->setSwitches(save, autoShow);
    // A switch that is on is written back as "1" through its click handler; a switch that is off
    // is not written.
    if (autoShow) {
        chkAutoShow_Click(true);
    }
    if (save) {
        chkSave_Click(true);
    }

    ReadAlarm();
    // With frmAlarmFlag at 1, showing is left to the caller, as showCentre does right after
    // loading.
    if (state_.frmAlarmFlag != 1) {
        view_->showWindow();
    }
    // The main window is hidden on every load, whichever path led here.
    mainWindow_.hideMainWindow();
}

void AlarmCentre::ReadAlarm()
{
    platform::ErrorScope err(prompts_, QStringLiteral("ReadAlarm"));
    const AlarmLog file = log();
    // Returning before the read means a missing log leaves the list untouched and unstriped.
    if (view_ == nullptr || !file.exists()) {
        return;
    }
    std::vector<AlarmLogLine> lines;
    // A failed read lists nothing but still stripes the rows already present.
    err.attempt([&] { lines = file.read(); });
    for (const AlarmLogLine& line : lines) {
        // Rows read back continue LoadNum, so numbering carries on across reloads instead of
        // restarting.
        const qint16 number = nextNumber();
        view_->addRow({QString::number(number), line.icon(), line.kindText, line.message});
    }
    view_->stripeRows();
}

void AlarmCentre::Form_Unload()
{
    // Clearing QovErrorType lets the same kind be recorded again once the centre is closed.
    state_.frmAlarmFlag = 0;
    if (view_ != nullptr) {
        view_->unload();
    }
    mainWindow_.showMainWindow();
    state_.QovErrorType = 0;
}

void AlarmCentre::cmdAlarm_Click()
{
    state_.QovErrorType = 0;
    Form_Unload();
}

void AlarmCentre::cmdClear_Click()
{
    platform::ErrorScope err(prompts_, QStringLiteral("cmdClear_Click"));
    if (view_ != nullptr) {
        // The list is emptied first, and the file is cleared in its own attempt, so a file failure
        // still leaves an empty list.
        view_->clearRows();
    }
    err.attempt([&] { log().clear(); });
}

void AlarmCentre::cmdDelSel_Click()
{
    platform::ErrorScope err(prompts_, QStringLiteral("cmdDelSel_Click"));
    // Only the file is emptied; the rows on screen remain until the centre is unloaded.
    err.attempt([&] { log().clear(); });
}

void AlarmCentre::storeSwitch(const QString& procedure, const QString& key, bool on)
{
    platform::ErrorScope err(prompts_, procedure);
    // A store that reports failure is raised as PathFileAccessError under the calling procedure's
    // name.
    if (!settings_.write(AlarmSection, key, on ? QStringLiteral("1") : QStringLiteral("0"))) {
        err.raise(vberr::PathFileAccessError);
    }
}

void AlarmCentre::chkSave_Click(bool on)
{
    storeSwitch(QStringLiteral("chkSave_Click"), AlarmAutoSaveKey, on);
}

void AlarmCentre::chkAutoShow_Click(bool on)
{
    storeSwitch(QStringLiteral("chkAutoShow_Click"), AlarmAutoShowKey, on);
}

} // namespace strevant::core
