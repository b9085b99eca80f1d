#pragma once

#include "platform/prompts.h"
#include "platform/vberrors.h"

#include <QString>

#include <exception>
#include <new>

namespace strevant::platform {

// The program's error convention: a procedure records a failure, runs on, and
// at its end shows "Name(number) description" with the information icon and
// the title "System Error Info", then clears the error and returns normally.
//
//     ErrorScope err(prompts, "Form_Load");
//     err.attempt([&] { ... });   // a throwing statement becomes pending
//     if (bad) err.raise(vberr::FileNotFound);
//     // the box is shown when err goes out of scope (or at err.finish())
//
// Scopes nest per thread. Like the classic run-time's error object, the end
// of an inner scope clears the pending error of the scope that called it, so
// a procedure's box reports only what failed after its last such call.
class ErrorScope {
public:
    ErrorScope(Prompts& prompts, QString name);
    ~ErrorScope();
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;

    void raise(int number);
    void raise(int number, const QString& description);
    void raise(const VbError& error);

    // Runs one statement; a failure becomes the pending error. True when it ran
    // without failing.
    template <class F>
    bool attempt(F&& statement) noexcept
    {
        try {
            statement();
            return true;
        } catch (const VbException& e) {
            raise(e.error());
        } catch (const std::bad_alloc&) {
            raise(vberr::OutOfMemory);
        } catch (const std::exception& e) {
            raise(vberr::InvalidProcedureCall, QString::fromLocal8Bit(e.what()));
        }
        return false;
    }

    bool pending() const { return error_.isSet(); }
    const VbError& error() const { return error_; }
    const QString& name() const { return name_; }
    void clear() { error_ = {}; }

    // Shows the pending error, if any, and clears it. Runs once; later calls
    // and the destructor do nothing more.
    void finish();

    // The text of the box for a procedure name and an error.
    static QString messageText(const QString& name, const VbError& error);
    static QString title() { return QStringLiteral("System Error Info"); }

private:
    Prompts& prompts_;
    QString name_;
    VbError error_;
    ErrorScope* parent_;
    bool finished_ = false;
};

} // namespace strevant::platform
