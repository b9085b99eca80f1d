#pragma once

#include "platform/deferrederror.h"
#include "platform/prompts.h"

#include <QString>

namespace strevant::results::detail {

// Runs the body of one routine under its own error report. A failing step
// (a sample read outside the store among them) ends the body; the report is
// shown when the routine returns and the result is then zero.
template <class T, class Body>
T runProcedure(platform::Prompts& prompts, const QString& name, Body&& body)
{
    platform::ErrorScope err(prompts, name);
    T result{};
    if (!err.attempt([&] { result = body(err); })) {
        result = T{};
    }
    return result;
}

} // namespace strevant::results::detail
