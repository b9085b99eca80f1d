#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace strevant::platform {

enum class MsgIcon { None, Critical, Question, Exclamation, Information };

enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// Answers carry the classic message-box return values.
enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageRequest {
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    int defaultButton = 0; // 0 first, 1 second, 2 third button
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
        enum Kind { Message, Input, OpenDocument, StartProgram } kind;
        MessageRequest message;
        InputRequest input;
        QString path;
        QStringList arguments;
    };

    MsgAnswer message(const MessageRequest& request) override;
    QString input(const InputRequest& request) override;
    bool openDocument(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    using Prompts::input;
    using Prompts::message;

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
    std::vector<Call> calls_;
    std::deque<MsgAnswer> answers_;
    std::deque<QString> inputs_;
    bool openResult_ = true;
    bool startResult_ = true;
    std::function<void(const MessageRequest&)> onMessage_;
};

} // namespace strevant::platform
