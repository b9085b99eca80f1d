#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace strevant::platform {
class ErrorScope;
}

namespace strevant::results {

class CurveResults;

// The texts of one evaluated result of a saved test.
struct ResultText {
    // The computed value as text; empty when its computation failed.
    QString first;
    // The stored text: the value text of the first text, or for 15 and 16
    // the percent text as it is.
    QString value;
    // The value column of the result list: forces and stresses (5, 7 to 14)
    // in the display force unit, "#0.00"; the stored text otherwise. Empty
    // when it could not be formed (no force unit factor yet).
    std::optional<QString> list;
};

// The value-text rule: the leading number of the text rounded to three
// decimals, halves to even, in plain decimal notation ("12.34567" -> "12.346",
// ".46" -> "0.46", "A1" -> "0"). A text whose number times 1000 leaves the
// 32-bit range comes back unchanged.
QString valueText(const QString& first);

// A ratio as percent text: rounded to three decimals (halves away from zero),
// times 100, shortest form, then "%" (0.24687 -> "24.7%").
QString percentText(double ratio);

// True for the results kept in N or N/mm^2 that the list shows in the display
// force unit: 5 and 7 to 14.
bool isForceResult(qint32 formulaNo);

// Evaluates result number formulaNo (1 to 30; any other number has an empty
// first text) on the curve. A failing computation is recorded in err, the
// error report of the caller's procedure, and leaves the first text empty.
ResultText evaluateResult(qint32 formulaNo, const CurveResults& curve, float forceUnitFactor,
                          const QString& specimenSerial, platform::ErrorScope& err);

} // namespace strevant::results
