/*
 * Conversions between numbers and text in the manner of the VB runtime, with errors thrown as
 * VbException. Text parsing goes through either Val's lenient scan or parseLocaleNumber's strict
 * whole-text read; both end in decimalToDouble, which decides between overflow and underflow.
 * Output goes through decimalForm, which rounds to the value type's significant digits (7 for
 * float, 15 for double), and then shortestText for plain text or formatNumber for a pattern. CInt,
 * CLng and Round share the half-to-even rounding; Format of a date has its own token reader.
 */
#include "platform/vb.h"

#include "platform/vberrors.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace strevant::platform::vb {

namespace {

// Being [[noreturn]], a call to fail ends a branch, so a switch case that calls it neither falls
// through nor needs a return.
[[noreturn]] void fail(int number)
{
    throw VbException(number);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isExponentMark(QChar c)
{
    return c == u'E' || c == u'e' || c == u'D' || c == u'd';
}

// The double of a decimal number given as digit runs and a decimal exponent;
// throws 6 beyond the double range, gives 0 below it.
double decimalToDouble(bool negative, const std::string& whole, const std::string& fraction, long exponent)
{
    // The digits are rebuilt into one text for std::from_chars; whole "12", fraction "5" and
    // exponent 3 give "12.5e3", which reads as 12500. An empty whole part becomes "0".
    std::string text = whole.empty() ? std::string("0") : whole;
    if (!fraction.empty()) {
        text += '.';
        text += fraction;
    }
    text += 'e';
    text += std::to_string(exponent);

    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Overflow or underflow: decide by the position of the first nonzero digit.
        long magnitude = 0;
        const auto w = whole.find_first_not_of('0');
        if (w != std::string::npos) {
            magnitude = static_cast<long>(whole.size() - w) + exponent;
        } else {
            const auto f = fraction.find_first_not_of('0');
            magnitude = exponent - static_cast<long>(f);
        }
        if (magnitude > 0) {
            fail(vberr::Overflow);
        }
        value = 0.0;
    } else if (ec != std::errc()) {
        // Any other from_chars failure reads as 0.
        value = 0.0;
    }
    // An infinity that from_chars returned without a range error is also treated as overflow.
    if (!std::isfinite(value)) {
        fail(vberr::Overflow);
    }
    return negative ? -value : value;
}

// Exponent digits to a number, clamped far beyond any double's range.
long exponentValue(const std::string& digits, bool negative)
{
    // Clamping keeps the running value inside a long on a long digit run; 999999 is still far past
    // any double exponent, so the result still overflows or underflows.
    constexpr long limit = 999999;
    long value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
        if (value > limit) {
            value = limit;
            break;
        }
    }
    return negative ? -value : value;
}

bool isValBlank(QChar c)
{
    // Val skips only space, tab and line feed, while the strict parser trims any Unicode space.
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isTrimBlank(QChar c)
{
    return c.isSpace();
}

enum class ParseResult { Number, NotNumber, Overflow };

struct LocaleNumber {
    ParseResult result = ParseResult::NotNumber;
    double value = 0.0;
};

// Reads the whole text as one number in the locale's notation, or in "."
// notation.
LocaleNumber parseLocaleNumber(QStringView text, DecimalSign sign = DecimalSign::Locale)
{
    // Point notation uses the C locale with "." and ",", so its signs are the plain ASCII ones
    // too.
    const QLocale locale = sign == DecimalSign::Point ? QLocale::c() : QLocale();
    const QString point = sign == DecimalSign::Point ? QStringLiteral(".") : locale.decimalPoint();
    const QString group = sign == DecimalSign::Point ? QStringLiteral(",") : locale.groupSeparator();
    const QString minus = locale.negativeSign();
    const QString plus = locale.positiveSign();

    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isTrimBlank(text[end - 1])) {
        --end;
    }
    const QStringView s = text.sliced(begin, end - begin);
    qsizetype i = 0;
    auto at = [&](const QString& token) {
        // An empty token never matches, so a locale without a group separator accepts no grouping
        // at all.
        return !token.isEmpty() && s.sliced(i).startsWith(token);
    };

    bool negative = false;
    // ASCII signs are tried before the locale's own signs.
    if (i < s.size() && s[i] == u'-') {
        negative = true;
        ++i;
    } else if (i < s.size() && s[i] == u'+') {
        ++i;
    } else if (at(minus)) {
        negative = true;
        i += minus.size();
    } else if (at(plus)) {
        i += plus.size();
    }

    std::string whole;
    std::vector<int> groups;
    auto readDigits = [&](std::string& into) {
        int count = 0;
        while (i < s.size() && isDigit(s[i])) {
            into += static_cast<char>(s[i].unicode());
            ++i;
            ++count;
        }
        return count;
    };
    // Each digit run's length is recorded while whole collects the digits without separators:
    // "1,234,567" gives runs 1, 3 and 3 and the digits "1234567". A separator is only taken when a
    // digit follows it.
    groups.push_back(readDigits(whole));
    while (groups.front() > 0 && at(group) && i + group.size() < s.size() && isDigit(s[i + group.size()])) {
        i += group.size();
        groups.push_back(readDigits(whole));
    }
    if (groups.size() > 1) {
        // Group separators only in groups of three after a nonzero first group,
        // so that a "1.5" or "0.5" typed under a locale with "." as group
        // separator is not read as 15 or 5.
        if (groups.front() > 3 || whole.front() == '0') {
            return {};
        }
        for (std::size_t g = 1; g < groups.size(); ++g) {
            if (groups[g] != 3) {
                return {};
            }
        }
    }

    std::string fraction;
    if (at(point)) {
        i += point.size();
        readDigits(fraction);
    }
    // A lone decimal point or sign, with no digit on either side, is not a number.
    if (whole.empty() && fraction.empty()) {
        return {};
    }

    long exponent = 0;
    if (i < s.size() && isExponentMark(s[i])) {
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
            expNegative = s[i] == u'-';
            ++i;
        }
        std::string digits;
        // An exponent mark must be followed by digits, so "1E" or "1E+" is not a number.
        if (readDigits(digits) == 0) {
            return {};
        }
        exponent = exponentValue(digits, expNegative);
    }
    // Unlike Val, any text left after the number makes the whole text not a number.
    if (i != s.size()) {
        return {};
    }
    try {
        return {ParseResult::Number, decimalToDouble(negative, whole, fraction, exponent)};
    } catch (const VbException&) {
        // Overflow comes back as a result rather than an exception, so IsNumeric can answer false
        // while CDbl throws the overflow error.
        return {ParseResult::Overflow, 0.0};
    }
}

double roundHalfEven(double value)
{
    const double r = std::round(value);
    // An exact half goes to the even neighbour: 2.5 gives 2 * round(1.25) = 2, 3.5 gives 2 *
    // round(1.75) = 4, and -2.5 gives -2. Other values round to the nearest integer.
    if (std::fabs(value - std::trunc(value)) == 0.5) {
        return 2.0 * std::round(value / 2.0);
    }
    return r;
}

// A value's decimal form: digits d1 d2 ... (no trailing zeros, none for
// zero) standing for d1.d2... x 10^exponent.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

Decimal decimalForm(double value, int precision)
{
    // Non-finite values throw the overflow error.
    if (!std::isfinite(value)) {
        fail(vberr::Overflow);
    }
    Decimal d;
    d.negative = std::signbit(value);
    // Zero, negative zero included, has no digits but keeps its sign flag.
    if (value == 0.0) {
        return d;
    }
    char buffer[64];
    // With precision - 1 digits after the point the text carries precision significant digits,
    // rounded by to_chars; 1234.5 at 15 gives "1.23450000000000e+03", which becomes the digits
    // "12345" and exponent 3 once trailing zeros are dropped.
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                                   precision - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(res.ptr - buffer));
    const auto e = text.find('e');
    for (const char c : text.substr(0, e)) {
        if (c != '.') {
            d.digits += c;
        }
    }
    std::string_view exp = text.substr(e + 1);
    const bool expNegative = exp.front() == '-';
    if (exp.front() == '-' || exp.front() == '+') {
        exp.remove_prefix(1);
    }
    int magnitude = 0;
    std::from_chars(exp.data(), exp.data() + exp.size(), magnitude);
    d.exponent = expNegative ? -magnitude : magnitude;
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    return d;
}

QString decimalPoint(DecimalSign sign)
{
    return sign == DecimalSign::Point ? QStringLiteral(".") : QLocale().decimalPoint();
}

QString groupSeparator(DecimalSign sign)
{
    return sign == DecimalSign::Point ? QStringLiteral(",") : QLocale().groupSeparator();
}

QString shortestText(double value, int precision, DecimalSign sign)
{
    const Decimal d = decimalForm(value, precision);
    // Zero prints as "0" without a minus, even for negative zero.
    if (d.digits.empty()) {
        return QStringLiteral("0");
    }
    const QString digits = QString::fromLatin1(d.digits.data(), static_cast<qsizetype>(d.digits.size()));
    const qsizetype n = digits.size();
    const QString point = decimalPoint(sign);
    QString out;
    if (d.negative) {
        out += u'-';
    }
    // Plain notation is used for exponents from -4 up to precision - 1: 1200 gives "1200", 0.0001
    // gives "0.0001", but 0.00001 gives "1E-05" and, at precision 15, 1E15 gives "1E+15".
    if (d.exponent >= -4 && d.exponent < precision) {
        if (d.exponent >= 0) {
            const qsizetype whole = d.exponent + 1;
            if (n <= whole) {
                out += digits;
                out += QString(whole - n, u'0');
            } else {
                out += digits.left(whole);
                out += point;
                out += digits.mid(whole);
            }
        } else {
            out += u'0';
            out += point;
            out += QString(-d.exponent - 1, u'0');
            out += digits;
        }
    } else {
        out += digits.front();
        if (n > 1) {
            out += point;
            out += digits.mid(1);
        }
        out += u'E';
        out += d.exponent < 0 ? u'-' : u'+';
        // The exponent is printed with at least two digits.
        out += QStringLiteral("%1").arg(std::abs(d.exponent), 2, 10, QLatin1Char('0'));
    }
    return out;
}

struct NumberPattern {
    int minWholeDigits = 0;
    bool grouped = false;
    bool hasPoint = false;
    int decimals = 0;
};

// A pattern's whole part may hold only '0', '#' and single commas that are neither first nor last,
// and its fraction only '0'; "#,##0.00" gives one minimum whole digit, grouping and two decimals.
// Any other character, or a pattern with no placeholder, throws an invalid procedure call.
NumberPattern parseNumberPattern(const QString& pattern)
{
    NumberPattern p;
    const qsizetype dot = pattern.indexOf(u'.');
    const QStringView whole = QStringView(pattern).left(dot < 0 ? pattern.size() : dot);
    int placeholders = 0;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const QChar c = whole[i];
        if (c == u'0') {
            ++p.minWholeDigits;
            ++placeholders;
        } else if (c == u'#') {
            ++placeholders;
        } else if (c == u',' && i > 0 && i + 1 < whole.size() && whole[i - 1] != u',' && whole[i + 1] != u',') {
            p.grouped = true;
        } else {
            fail(vberr::InvalidProcedureCall);
        }
    }
    if (dot >= 0) {
        p.hasPoint = true;
        for (const QChar c : QStringView(pattern).sliced(dot + 1)) {
            if (c != u'0') {
                fail(vberr::InvalidProcedureCall);
            }
            ++p.decimals;
        }
    }
    if (placeholders + p.decimals == 0) {
        fail(vberr::InvalidProcedureCall);
    }
    return p;
}

QString formatNumber(double value, int precision, const QString& pattern, DecimalSign sign)
{
    if (pattern.isEmpty()) {
        return shortestText(value, precision, sign);
    }
    const NumberPattern p = parseNumberPattern(pattern);
    const Decimal d = decimalForm(value, precision);

    // The value times 10^decimals, rounded half away from zero on the digits.
    std::string scaled;
    // keep is the number of digits up to the last decimal shown. 1234.567 with "0.00" has digits
    // "1234567" and exponent 3, so keep is 6; "123456" is kept and the next digit '7' rounds it to
    // "123457", printed as 1234.57.
    const long keep = static_cast<long>(d.exponent) + 1 + p.decimals;
    const long n = static_cast<long>(d.digits.size());
    // When keep is negative the value is too small to show any kept digit, so scaled stays empty
    // and the value prints as zero.
    if (!d.digits.empty() && keep >= 0) {
        scaled = d.digits.substr(0, static_cast<std::size_t>(std::min(keep, n)));
        if (keep > n) {
            scaled.append(static_cast<std::size_t>(keep - n), '0');
        }
        if (keep < n && d.digits[static_cast<std::size_t>(keep)] >= '5') {
            long i = static_cast<long>(scaled.size()) - 1;
            // A carry runs through the nines and may add a digit in front: 9.995 with "0.00" gives
            // "999" and then "1000", printed as 10.00.
            while (i >= 0 && scaled[static_cast<std::size_t>(i)] == '9') {
                scaled[static_cast<std::size_t>(i)] = '0';
                --i;
            }
            if (i < 0) {
                scaled.insert(scaled.begin(), '1');
            } else {
                ++scaled[static_cast<std::size_t>(i)];
            }
        }
    }
    // A value that rounds to zero loses its minus sign: -0.001 with "0.00" prints "0.00", while
    // -0.005 rounds up to "1" and prints "-0.01".
    const bool zero = scaled.find_first_not_of('0') == std::string::npos;
    if (scaled.size() < static_cast<std::size_t>(p.decimals)) {
        scaled.insert(0, static_cast<std::size_t>(p.decimals) - scaled.size(), '0');
    }
    const std::size_t split = scaled.size() - static_cast<std::size_t>(p.decimals);
    std::string whole = scaled.substr(0, split);
    const std::string fraction = scaled.substr(split);
    // Leading zeros are stripped before padding to the pattern's minimum, so a pattern of only '#'
    // prints nothing for a value that rounds to zero.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.size() < static_cast<std::size_t>(p.minWholeDigits)) {
        whole.insert(0, static_cast<std::size_t>(p.minWholeDigits) - whole.size(), '0');
    }

    QString out;
    if (d.negative && !zero) {
        out += u'-';
    }
    const QString separator = p.grouped ? groupSeparator(sign) : QString();
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A separator goes before each digit that starts a group of three counted from the right,
        // giving "1,234,567"; without grouping the separator is empty.
        if (i > 0 && (whole.size() - i) % 3 == 0) {
            out += separator;
        }
        out += QLatin1Char(whole[i]);
    }
    if (p.hasPoint) {
        out += decimalPoint(sign);
        out += QString::fromLatin1(fraction.data(), static_cast<qsizetype>(fraction.size()));
    }
    return out;
}

} // namespace

// Reads the number at the start of the text and ignores whatever follows, always with '.' as the
// decimal point. Blanks are skipped anywhere inside the number, so "1 2 3" and "- 5" read as 123
// and -5. Text without a leading digit gives 0, and an exponent mark without digits counts as
// exponent 0. Only an overflowing value throws.
double Val(QStringView text)
{
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && isValBlank(text[i])) {
            ++i;
        }
    };
    auto readDigits = [&](std::string& into) {
        for (skipBlanks(); i < text.size() && isDigit(text[i]); skipBlanks()) {
            into += static_cast<char>(text[i].unicode());
            ++i;
        }
    };

    skipBlanks();
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::string whole;
    std::string fraction;
    readDigits(whole);
    if (i < text.size() && text[i] == u'.') {
        ++i;
        readDigits(fraction);
    }
    if (whole.empty() && fraction.empty()) {
        return 0.0;
    }
    long exponent = 0;
    if (i < text.size() && isExponentMark(text[i])) {
        ++i;
        skipBlanks();
        bool expNegative = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        std::string digits;
        readDigits(digits);
        exponent = exponentValue(digits, expNegative);
    }
    return decimalToDouble(negative, whole, fraction, exponent);
}

// Uses the locale's notation; a number too large for a double is not numeric.
bool IsNumeric(QStringView text)
{
    return parseLocaleNumber(text).result == ParseResult::Number;
}

std::optional<double> TryCDbl(QStringView text, DecimalSign sign)
{
    // Every VbException from CDbl, overflow and type mismatch alike, becomes an empty result.
    try {
        return CDbl(text, sign);
    } catch (const VbException&) {
        return std::nullopt;
    }
}

double CDbl(QStringView text, DecimalSign sign)
{
    const LocaleNumber n = parseLocaleNumber(text, sign);
    // Text that is not a number throws a type mismatch, and an overflowing number throws the
    // overflow error.
    switch (n.result) {
    case ParseResult::Number:
        return n.value;
    case ParseResult::Overflow:
        fail(vberr::Overflow);
    case ParseResult::NotNumber:
        break;
    }
    fail(vberr::TypeMismatch);
}

qint16 CInt(double value)
{
    const double r = roundHalfEven(value);
    // The negated range test also sends NaN to the overflow error; 32767.5 rounds to 32768 and
    // overflows, while 2.5 gives 2.
    if (!(r >= -32768.0 && r <= 32767.0)) {
        fail(vberr::Overflow);
    }
    return static_cast<qint16>(r);
}

qint16 CInt(QStringView text)
{
    // The text is read in the locale's notation before rounding.
    return CInt(CDbl(text));
}

qint32 CLng(double value)
{
    const double r = roundHalfEven(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) {
        fail(vberr::Overflow);
    }
    return static_cast<qint32>(r);
}

qint32 CLng(QStringView text)
{
    return CLng(CDbl(text));
}

void throwZeroDivisor(double dividend)
{
    // A zero dividend over a zero divisor gives the overflow error; any other dividend gives
    // division by zero.
    throw VbException(dividend == 0 ? vberr::Overflow : vberr::DivisionByZero);
}

double Round(double value, int digits)
{
    // A negative digit count throws an invalid procedure call, and infinities and NaN come back
    // unchanged.
    if (digits < 0) {
        fail(vberr::InvalidProcedureCall);
    }
    if (!std::isfinite(value)) {
        return value;
    }
    const double scale = std::pow(10.0, digits);
    const double scaled = value * scale;
    // Beyond 2^52 a double has no fractional part left to round.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0) {
        return value;
    }
    // Half-even rounding on the scaled value: Round(0.125, 2) scales to exactly 12.5, which rounds
    // to 12 and gives 0.12.
    return roundHalfEven(scaled) / scale;
}

QString CStr(float value, DecimalSign sign)
{
    // Seven significant digits for a float and fifteen for a double, as decimalForm rounds them.
    return shortestText(static_cast<double>(value), 7, sign);
}

QString CStr(double value, DecimalSign sign)
{
    return shortestText(value, 15, sign);
}

QString Str(double value)
{
    const QString digits = CStr(value, DecimalSign::Point);
    // Always uses '.', with a leading space for any value not below zero: 5 gives " 5" and -5
    // gives "-5".
    return value < 0 ? digits : QLatin1Char(' ') + digits;
}

QString Format(double value, const QString& pattern, DecimalSign sign)
{
    return formatNumber(value, 15, pattern, sign);
}

QString Format(float value, const QString& pattern, DecimalSign sign)
{
    return formatNumber(static_cast<double>(value), 7, pattern, sign);
}

QString Format(const QDateTime& value, const QString& pattern)
{
    // An invalid date and time throws a type mismatch.
    if (!value.isValid()) {
        fail(vberr::TypeMismatch);
    }
    enum class Part { Literal, Year, Month, Day, Hour, Minute, Second };
    struct Token {
        Part part;
        QChar literal;
    };
    std::vector<Token> tokens;
    // Letters are read case-insensitively as yyyy, mm, dd, hh, nn or ss; any other letter run,
    // such as a single "d" or "yy", throws an invalid procedure call. Non-letters are copied as
    // they stand.
    for (qsizetype i = 0; i < pattern.size();) {
        const QStringView rest = QStringView(pattern).sliced(i);
        auto at = [&](QStringView token) { return rest.startsWith(token, Qt::CaseInsensitive); };
        if (!pattern[i].isLetter()) {
            tokens.push_back({Part::Literal, pattern[i]});
            ++i;
        } else if (at(u"yyyy")) {
            tokens.push_back({Part::Year, {}});
            i += 4;
        } else if (at(u"mm")) {
            tokens.push_back({Part::Month, {}});
            i += 2;
        } else if (at(u"dd")) {
            tokens.push_back({Part::Day, {}});
            i += 2;
        } else if (at(u"hh")) {
            tokens.push_back({Part::Hour, {}});
            i += 2;
        } else if (at(u"nn")) {
            tokens.push_back({Part::Minute, {}});
            i += 2;
        } else if (at(u"ss")) {
            tokens.push_back({Part::Second, {}});
            i += 2;
        } else {
            fail(vberr::InvalidProcedureCall);
        }
    }

    // "mm" next to "hh" or "ss", with at most ":" between, is the minutes.
    auto neighbour = [&](std::size_t from, int step) {
        // The walk passes only ':' literals; any other literal, or the end of the pattern, stops
        // it. So "hh:mm:ss" reads mm as minutes, while "dd/mm/yyyy" keeps it as the month.
        for (auto j = static_cast<long>(from) + step; j >= 0 && j < static_cast<long>(tokens.size()); j += step) {
            const Token& t = tokens[static_cast<std::size_t>(j)];
            if (t.part != Part::Literal) {
                return t.part;
            }
            if (t.literal != u':') {
                break;
            }
        }
        return Part::Literal;
    };
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k].part == Part::Month
            && (neighbour(k, -1) == Part::Hour || neighbour(k, +1) == Part::Second)) {
            tokens[k].part = Part::Minute;
        }
    }

    const QDate date = value.date();
    const QTime time = value.time();
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    QString out;
    for (const Token& t : tokens) {
        switch (t.part) {
        case Part::Literal:
            out += t.literal;
            break;
        case Part::Year:
            // The year is padded to four digits; every other part is padded to two.
            out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            break;
        case Part::Month:
            out += two(date.month());
            break;
        case Part::Day:
            out += two(date.day());
            break;
        case Part::Hour:
            out += two(time.hour());
            break;
        case Part::Minute:
            out += two(time.minute());
            break;
        case Part::Second:
            out += two(time.second());
            break;
        }
    }
    return out;
}

} // namespace strevant::platform::vb
