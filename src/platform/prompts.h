#pragma once

#include <QString>
#include <QStringList>

#include <QtGlobal>

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace strevant::platform {

enum class MsgIcon { None, Critical, Question, Exclamation, Information };

enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// The colour dialog's 16 custom colours (&HBBGGRR values).
using CustomColours = std::array<quint32, 16>;

// True for an address the desktop may open from a link: http, https or
// mailto with something after the scheme.
bool isWebAddress(const QString& address);

// Answers carry the classic message-box return values.
enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageRequest {
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    int defaultButton = 0; // 0 first, 1 second, 2 third button
    QString title;
};

// An open-file dialog. The filter is written as pairs of description and
// patterns, all parted by '|' ("Pictures (*.bmp)|*.bmp|All Files (*.*)|*.*");
// filterIndex counts the pairs from 1; defaultExtension is put on a typed
// name without one. The chosen file must exist.
struct FileOpenRequest {
    QString filter;
    int filterIndex = 1;
    QString defaultExtension;
    QString title;
};

// A save-file dialog: the filter as in FileOpenRequest, fileName the name
// it proposes. Whether an existing file may be replaced is asked there.
struct FileSaveRequest {
    QString filter;
    QString fileName;
    QString title;
};

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
    bool masked = false; // the typed text is shown as bullets
};

// The answers of a button set in their order on the box.
std::vector<MsgAnswer> answersOf(MsgButtons buttons);

// The answer of the default button of a request.
MsgAnswer defaultAnswerOf(const MessageRequest& request);

// Everything that asks the operator or hands work to the desktop goes through
// this interface, so that tests can script it and nothing modal blocks them.
class Prompts {
public:
    virtual ~Prompts() = default;

    virtual MsgAnswer message(const MessageRequest& request) = 0;
    // Cancel gives the empty text.
    virtual QString input(const InputRequest& request) = 0;
    // Opens a document with the desktop's opener; false when that failed.
    virtual bool openDocument(const QString& path) = 0;
    // Starts an outside program; false when it could not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    // The colour dialog, opened at `initial` (&HBBGGRR); the chosen colour,
    // or nothing after Cancel. The custom colours are shown and keep the
    // operator's changes.
    virtual std::optional<quint32> chooseColor(quint32 initial, CustomColours& customColours) = 0;
    // Opens a web or mail address with the desktop's handler; false, opening
    // nothing, for any other text (see isWebAddress) and when that failed.
    virtual bool openUrl(const QString& address) = 0;
    // The open-file dialog; the chosen file's path, or nothing after Cancel.
    virtual std::optional<QString> openFileName(const FileOpenRequest& request) = 0;
    // The save-file dialog; the chosen path, or nothing after Cancel.
    virtual std::optional<QString> saveFileName(const FileSaveRequest& request) = 0;

    // Shorthands.
    MsgAnswer message(const QString& text, MsgIcon icon, const QString& title,
                      MsgButtons buttons = MsgButtons::Ok, int defaultButton = 0);
    QString input(const QString& prompt, const QString& title, const QString& defaultText = {});
};

// A Prompts for tests: records every call and answers from scripted queues.
// A message with no scripted answer gets its default button's answer; an input
// with no scripted answer gets its default text.
class ScriptedPrompts : public Prompts {
public:
    struct Call {
        enum Kind { Message, Input, OpenDocument, StartProgram, ChooseColor, OpenUrl, OpenFileName, SaveFileName } kind;
        MessageRequest message;
        InputRequest input;
        QString path; // also the address of OpenUrl
        QStringList arguments;
        quint32 colour = 0; // the colour a ChooseColor opened at
        FileOpenRequest file{}; // the dialog an OpenFileName asked for
        FileSaveRequest save{}; // the dialog a SaveFileName asked for
    };

    MsgAnswer message(const MessageRequest& request) override;
    QString input(const InputRequest& request) override;
    bool openDocument(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    // Answers from the colour queue; Cancel when it is empty. A queued
    // custom-colour table replaces the caller's, as if the operator edited it.
    std::optional<quint32> chooseColor(quint32 initial, CustomColours& customColours) override;
    // Records the call; false for what isWebAddress refuses.
    bool openUrl(const QString& address) override;
    // Answers from the file queue; Cancel when it is empty.
    std::optional<QString> openFileName(const FileOpenRequest& request) override;
    // Answers from the same file queue; Cancel when it is empty.
    std::optional<QString> saveFileName(const FileSaveRequest& request) override;
    using Prompts::input;
    using Prompts::message;

    void queueFileName(std::optional<QString> path) { fileNames_.push_back(std::move(path)); }
    void queueColor(std::optional<quint32> colour) { colours_.push_back(colour); }
    void setCustomColours(const CustomColours& colours) { customColours_ = colours; }
    // The custom colours the last colour dialog was opened with.
    const CustomColours& shownCustomColours() const { return shownCustomColours_; }
    void queueAnswer(MsgAnswer answer) { answers_.push_back(answer); }
    void queueInput(const QString& text) { inputs_.push_back(text); }
    void setOpenResult(bool ok) { openResult_ = ok; }
    void setStartResult(bool ok) { startResult_ = ok; }
    // Runs inside a message call, before it returns (to test re-entry).
    void setOnMessage(std::function<void(const MessageRequest&)> hook) { onMessage_ = std::move(hook); }

    const std::vector<Call>& calls() const { return calls_; }
    std::vector<MessageRequest> messages() const;
    QStringList messageTexts() const;
    void clear() { calls_.clear(); }

private:
    std::optional<QString> nextFileName();

    std::vector<Call> calls_;
    std::deque<MsgAnswer> answers_;
    std::deque<QString> inputs_;
    std::deque<std::optional<quint32>> colours_;
    std::deque<std::optional<QString>> fileNames_;
    std::optional<CustomColours> customColours_;
    CustomColours shownCustomColours_{};
    bool openResult_ = true;
    bool startResult_ = true;
    std::function<void(const MessageRequest&)> onMessage_;
};

} // namespace strevant::platform
