/*
 * Message-box helpers plus a scripted Prompts for tests. answersOf maps a button set to its
 * answers in button order, and defaultAnswerOf picks the default one by index. The plain Prompts
 * overloads pack their arguments into request structs and call the request forms. ScriptedPrompts
 * records every call in calls_ in order, then answers from queues filled ahead (answers_, inputs_,
 * colours_, fileNames_). When a queue is empty it falls back to the default answer, the default
 * text or no result.
 */
#include "platform/prompts.h"

#include <QUrl>

namespace strevant::platform {

bool isWebAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) {
        // mailto has no host; it needs only a non-empty path, the recipient.
        return !url.path().isEmpty();
    }
    // Any other scheme, such as ftp, is rejected even when the URL is valid.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

std::vector<MsgAnswer> answersOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return {MsgAnswer::Ok};
    case MsgButtons::OkCancel:
        return {MsgAnswer::Ok, MsgAnswer::Cancel};
    case MsgButtons::AbortRetryIgnore:
        return {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore};
    case MsgButtons::YesNoCancel:
        return {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
    case MsgButtons::YesNo:
        return {MsgAnswer::Yes, MsgAnswer::No};
    case MsgButtons::RetryCancel:
        return {MsgAnswer::Retry, MsgAnswer::Cancel};
    }
    // Reached only for a value outside the listed cases, such as one cast from an int.
    return {MsgAnswer::Ok};
}

MsgAnswer defaultAnswerOf(const MessageRequest& request)
{
    const auto answers = answersOf(request.buttons);
    const auto index = static_cast<std::size_t>(request.defaultButton);
    // An out-of-range default, such as 3 with YesNo's two answers, falls back to the first answer;
    // a negative int cast to size_t becomes huge and does the same.
    return index < answers.size() ? answers[index] : answers.front();
}

MsgAnswer Prompts::message(const QString& text, MsgIcon icon, const QString& title,
                           MsgButtons buttons, int defaultButton)
{
    return message(MessageRequest{text, icon, buttons, defaultButton, title});
}

QString Prompts::input(const QString& prompt, const QString& title, const QString& defaultText)
{
    return input(InputRequest{prompt, title, defaultText, false});
}

MsgAnswer ScriptedPrompts::message(const MessageRequest& request)
{
    Call call{Call::Message, request, {}, {}, {}};
    calls_.push_back(call);
    // calls_ already holds this call when the hook runs.
    if (onMessage_) {
        onMessage_(request);
    }
    if (!answers_.empty()) {
        const MsgAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    return defaultAnswerOf(request);
}

QString ScriptedPrompts::input(const InputRequest& request)
{
    calls_.push_back(Call{Call::Input, {}, request, {}, {}});
    if (!inputs_.empty()) {
        QString text = inputs_.front();
        inputs_.pop_front();
        return text;
    }
    return request.defaultText;
}

bool ScriptedPrompts::openDocument(const QString& path)
{
    calls_.push_back(Call{Call::OpenDocument, {}, {}, path, {}});
    return openResult_;
}

bool ScriptedPrompts::startProgram(const QString& program, const QStringList& arguments)
{
    calls_.push_back(Call{Call::StartProgram, {}, {}, program, arguments});
    return startResult_;
}

std::optional<quint32> ScriptedPrompts::chooseColor(quint32 initial, CustomColours& customColours)
{
    Call call{Call::ChooseColor, {}, {}, {}, {}};
    call.colour = initial;
    calls_.push_back(call);
    // The custom colours as passed in are kept before a scripted replacement overwrites them.
    shownCustomColours_ = customColours;
    if (customColours_) {
        customColours = *customColours_;
    }
    if (colours_.empty()) {
        return std::nullopt;
    }
    const auto colour = colours_.front();
    colours_.pop_front();
    return colour;
}

bool ScriptedPrompts::openUrl(const QString& address)
{
    calls_.push_back(Call{Call::OpenUrl, {}, {}, address, {}});
    // An address that isWebAddress rejects fails even when openResult_ is true.
    return isWebAddress(address) && openResult_;
}

std::optional<QString> ScriptedPrompts::openFileName(const FileOpenRequest& request)
{
    Call call{Call::OpenFileName, {}, {}, {}, {}};
    call.file = request;
    calls_.push_back(call);
    return nextFileName();
}

std::optional<QString> ScriptedPrompts::saveFileName(const FileSaveRequest& request)
{
    Call call{Call::SaveFileName, {}, {}, {}, {}};
    call.save = request;
    calls_.push_back(call);
    return nextFileName();
}

std::optional<QString> ScriptedPrompts::nextFileName()
{
    if (fileNames_.empty()) {
        return std::nullopt;
    }
    // An entry holding no name plays a cancelled dialog and is used up; an empty queue also gives
    // no name but has nothing to use up.
    const bool chosen = fileNames_.front().has_value();
    const QString path = chosen ? *fileNames_.front() : QString();
    fileNames_.pop_front();
    if (!chosen) {
        return std::nullopt;
    }
    return path;
}

std::vector<MessageRequest> ScriptedPrompts::messages() const
{
    std::vector<MessageRequest> result;
    for (const auto& call : calls_) {
        if (call.kind == Call::Message) {
            result.push_back(call.message);
        }
    }
    return result;
}

QStringList ScriptedPrompts::messageTexts() const
{
    QStringList result;
    // Texts come in call order; calls of other kinds are skipped.
    for (const auto& m : messages()) {
        result << m.text;
    }
    return result;
}

} // namespace strevant::platform
