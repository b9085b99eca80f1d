/*
 * Reads one Stabdard row into the run parameters, each column in its own ErrorScope attempt. Each
 * read goes through fieldAsText, which refuses Null, then leadingNumber, which scales and
 * range-checks before narrowing to a Single. Force columns are multiplied by NewtonsPerKg, and
 * directionOf maps the direction text.
 */
#include "setup/runparams.h"

#include "core/dbconnection.h"
#include "platform/deferrederror.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <cfloat>
#include <cmath>

namespace strevant::setup {

namespace vb = platform::vb;
using platform::VbException;

namespace {

constexpr int InvalidUseOfNull = 94;

// A field of the current row as its text; Null cannot be read as text.
QString fieldAsText(const core::Recordset& rs, const char* name)
{
    // An invalid value is refused the same way as Null, with error 94 rather than an empty text.
    const QVariant value = rs.field(QString::fromLatin1(name));
    if (!value.isValid() || value.isNull()) {
        throw VbException(InvalidUseOfNull);
    }
    // Doubles are formatted with a point decimal sign, matching how Val reads the text in
    // leadingNumber.
    if (value.typeId() == QMetaType::Double) {
        return vb::CStr(value.toDouble(), vb::DecimalSign::Point);
    }
    return value.toString();
}

// The leading number of a field's text times the factor, as a Single; 6
// beyond the Single range.
float leadingNumber(const core::Recordset& rs, const char* name, double factor = 1.0)
{
    const double value = vb::Val(fieldAsText(rs, name)) * factor;
    // The check runs on the scaled double: a stored force of 10 becomes 98.065 and passes, and
    // only results beyond FLT_MAX raise Overflow instead of being narrowed.
    if (std::fabs(value) > FLT_MAX) {
        throw VbException(platform::vberr::Overflow);
    }
    return vb::f32(value);
}

} // namespace

qint16 directionOf(const QString& stType)
{
    return stType == QStringLiteral(u"上升") || stType == QLatin1String("Raise") || stType == QLatin1String("UP")
               ? 1
               : 3;
}

void loadRunParams(const core::Recordset& standard, RunParams& params, platform::ErrorScope& err)
{
    // Each column is a separate attempt, so a Null in one does not skip the columns after it.
    err.attempt([&] { params.StdDispTarget = leadingNumber(standard, "stdwy"); });
    err.attempt([&] { params.StdForceTarget = leadingNumber(standard, "stdhz", NewtonsPerKg); });
    err.attempt([&] { params.StdHoldTime = leadingNumber(standard, "stTimlen"); });
    err.attempt([&] { params.StdNullForce = leadingNumber(standard, "stNullsp", NewtonsPerKg); });
    err.attempt([&] { params.StdRunSpeed = leadingNumber(standard, "stRunsp"); });
    err.attempt([&] { params.StdReturnSpeed = leadingNumber(standard, "stReturnsp"); });
    err.attempt([&] { params.StdDirection = directionOf(fieldAsText(standard, "stType")); });
}

} // namespace strevant::setup
