#pragma once

// Value helpers with the behaviour of the classic run-time: reading numbers
// from text, integer conversions, number and date texts. Failures throw
// VbException with the classic numbers (5 invalid procedure call, 6 overflow,
// 13 type mismatch), for callers to catch through ErrorScope::attempt.
//
// "Locale" below is the default QLocale (QLocale()), which tests switch with
// QLocale::setDefault.

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <concepts>
#include <optional>

namespace strevant::platform::vb {

// Which decimal sign a number text uses.
enum class DecimalSign {
    Locale, // the locale's decimal sign (and group separator)
    Point,  // "." (and "," as group separator) whatever the locale
};

// Lenient reading: blanks (space, tab, line feed) anywhere are ignored, "." is
// the decimal sign, an optional sign, an exponent with E or D; reading stops
// at the first other character; 0 when there is no number. A number beyond
// the double range throws 6.
double Val(QStringView text);

// True when the whole text, blanks around it aside, is one number in the
// locale's notation: sign, digits with optional group separators in groups of
// three, the locale's decimal sign, exponent with E or D.
bool IsNumeric(QStringView text);
// The number of such a text; 13 when it is not one, 6 beyond the double range.
// With DecimalSign::Point the text is read in "." notation whatever the
// locale (stored values).
double CDbl(QStringView text, DecimalSign sign = DecimalSign::Locale);
// The same reading without the error: nothing for a text that is no number
// or lies beyond the double range.
std::optional<double> TryCDbl(QStringView text, DecimalSign sign = DecimalSign::Locale);

// Integer conversions rounding halves to even; 6 outside the type's range
// (NaN included). The text forms read through CDbl.
qint16 CInt(double value);
qint16 CInt(QStringView text);
qint32 CLng(double value);
qint32 CLng(QStringView text);

// Rounding to single precision.
inline float f32(double value) { return static_cast<float>(value); }

// Throws the failure of a division by zero: 6 for 0 / 0, 11 for any other
// dividend.
[[noreturn]] void throwZeroDivisor(double dividend);

// x / y as the run-time divides: a zero divisor throws 11, or 6 for 0 / 0.
template <std::floating_point T>
T Divide(T x, T y)
{
    if (y == 0) {
        throwZeroDivisor(x);
    }
    return x / y;
}

// Rounds to a number of decimals, halves to even on the binary value
// (Round(2.5) = 2, Round(0.125, 2) = 0.12); negative digits throw 5.
double Round(double value, int digits = 0);

// Number texts in the shortest form with at most 7 (single) or 15 (double)
// significant digits: no trailing zeros, no trailing decimal sign, "0" before
// a leading decimal sign. Fixed form for decimal exponents from -4 to the
// precision minus one (0.0001, 123456789012345), otherwise scientific with a
// signed exponent of at least two digits ("1E-05", "1.5E+15"). A non-finite
// value throws 6.
QString CStr(float value, DecimalSign sign = DecimalSign::Locale);
QString CStr(double value, DecimalSign sign = DecimalSign::Locale);
// Whole numbers in decimal.
template <std::integral T>
    requires(!std::same_as<T, bool>)
QString CStr(T value)
{
    return QString::number(value);
}
// A number with room for its sign: a blank before a value that is not
// negative, "-" before a negative one, "." as decimal sign (" 4660", "-1.5").
QString Str(double value);

// Number patterns made of an integer part of "0", "#" and "," and an optional
// "." with "0"s after it: "0", "#0", "#.00", "#0.000", "#,##0.00" and the
// like. A "0" is a digit always written, "#" one written only when the value
// has it, a "," between placeholders groups the integer digits by three with
// the group separator. The value is taken in its 15 (double) or 7 (single)
// significant digit decimal form and rounded on that form, halves away from
// zero (Format(2.675, "0.00") = "2.68"). A result that rounds to zero has no
// minus sign. An empty pattern gives CStr. Any other pattern throws 5; a
// non-finite value throws 6.
QString Format(double value, const QString& pattern, DecimalSign sign = DecimalSign::Locale);
QString Format(float value, const QString& pattern, DecimalSign sign = DecimalSign::Locale);
template <std::integral T>
    requires(!std::same_as<T, bool>)
QString Format(T value, const QString& pattern, DecimalSign sign = DecimalSign::Locale)
{
    return Format(static_cast<double>(value), pattern, sign);
}

// Date and time patterns built of "yyyy", "mm", "dd", "hh", "nn", "ss" and
// characters that are not letters, which are copied: "yyyy-mm-dd hh:mm:ss",
// "yyyymmddhhmmss". "mm" is the month, but the minutes right after "hh" (a
// ":" between allowed) or right before "ss" (likewise); "nn" is always the
// minutes. Two digits zero-padded, four-digit year, 24-hour clock. Other
// letters throw 5; an invalid date and time throws 13.
QString Format(const QDateTime& value, const QString& pattern);

} // namespace strevant::platform::vb
