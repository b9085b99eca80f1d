/*
 * Keeps one chain of ErrorScope objects per thread, innermost first: construction links a scope in
 * front and destruction unlinks it, so scopes must end in reverse order of creation.
 */
#include "platform/deferrederror.h"

namespace strevant::platform {

namespace {
thread_local ErrorScope* innermost = nullptr;
}

ErrorScope::ErrorScope(Prompts& prompts, QString name)
    : prompts_(prompts), name_(std::move(name)), parent_(innermost)
{
    innermost = this;
}

ErrorScope::~ErrorScope()
{
    finish();
    innermost = parent_;
}

void ErrorScope::raise(int number)
{
    raise(vbError(number));
}

void ErrorScope::raise(int number, const QString& description)
{
    raise(VbError{number, description.isEmpty() ? vbErrorDescription(number) : description});
}

void ErrorScope::raise(const VbError& error)
{
    // An unset error is ignored, so it never wipes a pending one; a set error replaces the earlier
    // one.
    if (error.isSet()) {
        error_ = error;
    }
}

QString ErrorScope::messageText(const QString& name, const VbError& error)
{
    return name + QLatin1Char('(') + QString::number(error.number) + QStringLiteral(") ") +
           error.description;
}

void ErrorScope::finish()
{
    if (finished_) {
        return;
    }
    finished_ = true;
    if (pending()) {
        const VbError shown = error_;
        clear();
        prompts_.message(messageText(name_, shown), MsgIcon::Information, title());
    }
    if (parent_ != nullptr) {
        // Runs whether or not this scope had an error.
        parent_->clear();
    }
}

} // namespace strevant::platform
