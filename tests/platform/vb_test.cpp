/*
 * Tests the number and date helpers for conversion, rounding and formatting that follow the Basic
 * runtime's rules. Failures surface as VbException with an error number, and errorOf turns that
 * into a plain int so each table can list the expected error beside its input. The VbTest fixture
 * fixes en_US before each test and restores the previous default locale afterwards. This matters
 * because some helpers read the default locale's decimal and group separators, while Val, Str and
 * the DecimalSign::Point forms must not.
 */
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace strevant::platform;
using namespace strevant::platform::vb;

namespace {

// The error number a call throws, 0 when it returns.
template <class F>
int errorOf(F&& call)
{
    // Runs the call and returns its error number, or 0 when it returns normally; any other
    // exception escapes to gtest.
    try {
        call();
    } catch (const VbException& e) {
        return e.error().number;
    }
    return 0;
}

// Every test starts under en_US and gets the previous default locale back.
class VbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current default is saved first, so TearDown restores it even after a test switches
        // locales with use().
        saved_ = QLocale();
        use("en_US");
    }
    void TearDown() override { QLocale::setDefault(saved_); }
    static void use(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }

private:
    QLocale saved_;
};

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

TEST_F(VbTest, ValReadsLeadingNumberLenientlyWhateverTheLocale)
{
    // Reading skips blanks, tabs and line feeds anywhere in the number and stops at the first
    // other character. So "1 e - 2" is 0.01, "1.2.3" stops at the second point and "1,5" stops at
    // the comma. d works as an exponent marker, and an exponent without digits is dropped, as in
    // "1e+". A carriage return is not skipped, so "\r5" is 0, and "1e-400" underflows quietly to
    // 0.
    struct Case {
        const char16_t* text;
        double expected;
    } const cases[] = {
        {u"abc", 0},         {u"", 0},           {u" 1 2 3", 123},     {u"12abc", 12},      {u"-.5", -0.5},
        {u"1e", 1},          {u"1e+", 1},        {u"1.5E3", 1500},     {u"2d2", 200},       {u"1e-3x", 0.001},
        {u"\t-\n4 . 2 5", -4.25}, {u"1 e - 2", 0.01}, {u"1.2.3", 1.2}, {u"+7", 7},          {u"--5", 0},
        {u".", 0},           {u"-", 0},          {u"1,5", 1},          {u"\r5", 0},         {u"1e-400", 0},
        {u"0.1", 0.1},       {u"123456789012345678901234567890", 1.2345678901234568e29},
    };
    // Val ignores the locale, so every case must read the same under de_DE, where the comma is the
    // decimal sign.
    for (const char* locale : {"en_US", "de_DE"}) {
        use(locale);
        for (const Case& c : cases) {
            const QString text = QString::fromUtf16(c.text);
            EXPECT_EQ(Val(text), c.expected) << locale << " '" << text.toStdString() << "'";
        }
    }
    // A negative zero keeps its sign.
    EXPECT_TRUE(std::signbit(Val(u"-0")));
    // Overflow, unlike underflow, raises an error.
    EXPECT_EQ(errorOf([] { Val(u"1e400"); }), vberr::Overflow);
    EXPECT_EQ(errorOf([] { Val(u"-9e99999999999"); }), vberr::Overflow);
}

TEST_F(VbTest, IsNumericAndCDblFollowTheLocale)
{
    // Under en_US the comma is accepted only as digit grouping, so "1,234,567.5" passes while
    // "1,5", "0,123" and "1234,567" do not. Under de_DE the roles swap and "1.5" is rejected.
    // Surrounding blanks are allowed, but inner blanks and trailing text are not.
    struct Case {
        const char* locale;
        const char16_t* text;
        bool numeric;
        double value;
    } const cases[] = {
        {"en_US", u" 1.5 ", true, 1.5},
        {"en_US", u"\t-2.5E2\n", true, -250},
        {"en_US", u"+.5", true, 0.5},
        {"en_US", u"5.", true, 5},
        {"en_US", u"1D2", true, 100},
        {"en_US", u"1e-2", true, 0.01},
        {"en_US", u"1,234,567.5", true, 1234567.5},
        {"en_US", u"1,5", false, 0},
        {"en_US", u"0,123", false, 0},
        {"en_US", u"1234,567", false, 0},
        {"en_US", u"1,", false, 0},
        {"en_US", u"", false, 0},
        {"en_US", u"   ", false, 0},
        {"en_US", u"abc", false, 0},
        {"en_US", u"1.5x", false, 0},
        {"en_US", u"1 5", false, 0},
        {"en_US", u"1e", false, 0},
        {"en_US", u"-", false, 0},
        {"en_US", u".", false, 0},
        {"de_DE", u"1,5", true, 1.5},
        {"de_DE", u"-0,25", true, -0.25},
        {"de_DE", u"1.234,5", true, 1234.5},
        {"de_DE", u"1.234.567", true, 1234567},
        {"de_DE", u"2,5E-3", true, 0.0025},
        {"de_DE", u"1.5", false, 0},
        {"de_DE", u"0.5", false, 0},
    };
    for (const Case& c : cases) {
        use(c.locale);
        const QString text = QString::fromUtf16(c.text);
        const std::string where = std::string(c.locale) + " '" + text.toStdString() + "'";
        EXPECT_EQ(IsNumeric(text), c.numeric) << where;
        if (c.numeric) {
            EXPECT_EQ(CDbl(text), c.value) << where;
        } else {
            // Any text IsNumeric rejects makes CDbl throw TypeMismatch.
            EXPECT_EQ(errorOf([&] { CDbl(text); }), vberr::TypeMismatch) << where;
        }
    }
    use("en_US");
    // Text out of range is not numeric, and CDbl reports Overflow for it instead of TypeMismatch;
    // a too-small exponent still reads as 0.
    EXPECT_FALSE(IsNumeric(u"1e400"));
    EXPECT_EQ(errorOf([] { CDbl(u"1e400"); }), vberr::Overflow);
    EXPECT_EQ(CDbl(u"1e-400"), 0.0);
}

TEST_F(VbTest, CDblWithAPointReadsStoredTextsInAnyLocale)
{
    // DecimalSign::Point makes the point the decimal sign and the comma the group separator in
    // every locale, so stored texts read the same everywhere. "12,5" stays an error even under
    // de_DE.
    for (const char* locale : {"de_DE", "fr_FR", "en_US", "zh_CN"}) {
        use(locale);
        SCOPED_TRACE(locale);
        EXPECT_EQ(CDbl(u"1234.5678", DecimalSign::Point), 1234.5678);
        EXPECT_EQ(CDbl(u" -0.25 ", DecimalSign::Point), -0.25);
        EXPECT_EQ(CDbl(u"1,234.5", DecimalSign::Point), 1234.5);
        EXPECT_EQ(CDbl(u"5E3", DecimalSign::Point), 5000.0);
        EXPECT_EQ(errorOf([] { CDbl(u"12,5", DecimalSign::Point); }), vberr::TypeMismatch);
        EXPECT_EQ(errorOf([] { CDbl(u"abc", DecimalSign::Point); }), vberr::TypeMismatch);
    }
}

TEST_F(VbTest, CIntAndCLngRoundHalfToEvenWithinRange)
{
    // Halves round to even: 2.5 gives 2 and 3.5 gives 4. The range -32768 to 32767 applies after
    // rounding, so 32767.5, rounding to 32768, overflows, while -32768.5, rounding to the even
    // -32768, fits. NaN and infinity also overflow.
    struct Case {
        double value;
        int cint;
        bool cintOverflow;
    } const ints[] = {
        {2.5, 2, false},      {3.5, 4, false},          {-2.5, -2, false},       {-3.5, -4, false},
        {0.5, 0, false},      {1.5, 2, false},          {2.4999, 2, false},      {-0.6, -1, false},
        {32767.4, 32767, false}, {-32768.5, -32768, false}, {32767.5, 0, true}, {-32768.6, 0, true},
        {32768.0, 0, true},   {NaN, 0, true},           {Inf, 0, true},
    };
    for (const Case& c : ints) {
        if (c.cintOverflow) {
            EXPECT_EQ(errorOf([&] { CInt(c.value); }), vberr::Overflow) << c.value;
        } else {
            EXPECT_EQ(CInt(c.value), c.cint) << c.value;
        }
    }

    EXPECT_EQ(CLng(2147483647.4), 2147483647);
    // -2147483647 - 1 spells the minimum int, because the literal 2147483648 does not fit an int
    // before negation; -2147483648.5 rounds to that even value.
    EXPECT_EQ(CLng(-2147483648.5), -2147483647 - 1);
    EXPECT_EQ(CLng(-4.5), -4);
    EXPECT_EQ(CLng(40000.5), 40000);
    // 2147483647.5 rounds to 2147483648, one past the range.
    EXPECT_EQ(errorOf([] { CLng(2147483647.5); }), vberr::Overflow);
    EXPECT_EQ(errorOf([] { CLng(-2147483648.6); }), vberr::Overflow);
    EXPECT_EQ(errorOf([] { CLng(NaN); }), vberr::Overflow);
}

TEST_F(VbTest, CIntAndCLngOfTextReadThroughCDbl)
{
    // Text goes through CDbl first, so the locale decides the separators and the errors are
    // CDbl's; half-even rounding follows, turning 1000001.5 into 1000002.
    EXPECT_EQ(CInt(u" 2.5 "), 2);
    EXPECT_EQ(CLng(u"1,000,001.5"), 1000002);
    EXPECT_EQ(errorOf([] { CInt(u"2,5"); }), vberr::TypeMismatch);
    EXPECT_EQ(errorOf([] { CInt(u""); }), vberr::TypeMismatch);
    // "40000" parses but exceeds CInt's range.
    EXPECT_EQ(errorOf([] { CInt(u"40000"); }), vberr::Overflow);
    EXPECT_EQ(errorOf([] { CLng(u"3e9"); }), vberr::Overflow);
    use("de_DE");
    // Under de_DE "3,5" rounds to 4, and the point in "-70.000" groups thousands.
    EXPECT_EQ(CInt(u"3,5"), 4);
    EXPECT_EQ(CLng(u"-70.000"), -70000);
}

TEST_F(VbTest, F32RoundsToSinglePrecision)
{
    EXPECT_EQ(f32(0.1), 0.1f);
    EXPECT_NE(static_cast<double>(f32(0.1)), 0.1);
    // 16777217 is 2^24 + 1, exactly between the floats 16777216 and 16777218, and the tie goes to
    // the one with the even mantissa.
    EXPECT_EQ(f32(16777217.0), 16777216.0f); // tie goes to even
    // Widened back to double, 0.1f shows its binary error within CStr's 15 significant digits.
    EXPECT_EQ(CStr(static_cast<double>(f32(0.1))), QStringLiteral("0.100000001490116"));
}

TEST_F(VbTest, DivideFailsOnAZeroDivisorLikeTheRunTime)
{
    EXPECT_EQ(Divide(7.5, 2.5), 3.0);
    EXPECT_EQ(Divide(-1.0f, 4.0f), -0.25f);
    EXPECT_EQ(Divide(0.0, -3.0), 0.0);
    struct Case {
        double dividend;
        double divisor;
        int error;
    };
    // Any nonzero value over zero is DivisionByZero whatever the signs, zero over zero is
    // Overflow, and the float overload must match.
    const Case cases[] = {
        {1.0, 0.0, vberr::DivisionByZero},   {-2.5, 0.0, vberr::DivisionByZero}, {1e-30, -0.0, vberr::DivisionByZero},
        {0.0, 0.0, vberr::Overflow},         {-0.0, 0.0, vberr::Overflow},       {0.0, -0.0, vberr::Overflow},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { Divide(c.dividend, c.divisor); }), c.error) << c.dividend << " / " << c.divisor;
        EXPECT_EQ(errorOf([&] { Divide(float(c.dividend), float(c.divisor)); }), c.error)
            << c.dividend << " / " << c.divisor << " in single precision";
    }
}

TEST_F(VbTest, RoundUsesHalfEvenOnTheBinaryValue)
{
    // Ties go to even on the stored binary value. 0.125 is exact and goes to 0.12, 0.375 goes to
    // 0.38, and 1.005 is stored just below its half and so gives 1.0. A huge value such as 1e300
    // comes back unchanged.
    struct Case {
        double value;
        int digits;
        double expected;
    } const cases[] = {
        {2.5, 0, 2},     {3.5, 0, 4},     {-2.5, 0, -2},    {0.125, 2, 0.12}, {0.375, 2, 0.38},
        {1.005, 2, 1.0}, {2.567, 1, 2.6}, {-1.25, 1, -1.2}, {1e300, 2, 1e300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Round(c.value, c.digits), c.expected) << c.value << " " << c.digits;
    }
    // A negative digit count is an invalid call.
    EXPECT_EQ(errorOf([] { Round(1.0, -1); }), vberr::InvalidProcedureCall);
}

TEST_F(VbTest, CStrWritesShortestClassicForm)
{
    // Singles keep 7 significant digits and switch to E notation from 1E+07 up and below 0.0001.
    // 9999999.5f rounds to 10000000 and so prints as 1E+07, and negative zero prints as 0.
    struct SingleCase {
        float value;
        const char* expected;
    } const singles[] = {
        {0.1f, "0.1"},           {1 / 3.0f, "0.3333333"}, {123456789.0f, "1.234568E+08"},
        {1234567.0f, "1234567"}, {1e7f, "1E+07"},         {2.0f, "2"},
        {-1.25f, "-1.25"},       {0.0f, "0"},             {-0.0f, "0"},
        {0.0001f, "0.0001"},     {0.00001f, "1E-05"},     {-1.5e-10f, "-1.5E-10"},
        {78.539816f, "78.53982"}, {9999999.5f, "1E+07"},
    };
    for (const SingleCase& c : singles) {
        EXPECT_EQ(CStr(c.value), QString::fromLatin1(c.expected)) << c.expected;
    }

    // Doubles keep 15 significant digits and switch to E notation from 1E+15, so 0.1 + 0.2 prints
    // as 0.3 and 999999999999999.9 rounds up to 1E+15. Exponents show at least two digits.
    struct DoubleCase {
        double value;
        const char* expected;
    } const doubles[] = {
        {1 / 3.0, "0.333333333333333"},
        {2 / 3.0, "0.666666666666667"},
        {1e15, "1E+15"},
        {1.5e15, "1.5E+15"},
        {1e14, "100000000000000"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.9, "1E+15"},
        {1e-5, "1E-05"},
        {1.25e-5, "1.25E-05"},
        {0.0001, "0.0001"},
        {0.000123456789012345, "0.000123456789012345"},
        {0.1 + 0.2, "0.3"},
        {-1e-100, "-1E-100"},
        {1.5e300, "1.5E+300"},
        {0.5, "0.5"},
        {-2.0, "-2"},
    };
    for (const DoubleCase& c : doubles) {
        EXPECT_EQ(CStr(c.value), QString::fromLatin1(c.expected)) << c.expected;
    }

    EXPECT_EQ(CStr(qint16(-5)), QStringLiteral("-5"));
    // Infinity and NaN have no text form and raise Overflow.
    EXPECT_EQ(errorOf([] { CStr(Inf); }), vberr::Overflow);
    EXPECT_EQ(errorOf([] { CStr(NaN); }), vberr::Overflow);
}

TEST_F(VbTest, CStrUsesLocaleDecimalSignUnlessPointIsAsked)
{
    // Under de_DE the comma replaces the point, also inside E notation; DecimalSign::Point brings
    // the point back.
    use("de_DE");
    EXPECT_EQ(CStr(0.5), QStringLiteral("0,5"));
    EXPECT_EQ(CStr(-1.25f), QStringLiteral("-1,25"));
    EXPECT_EQ(CStr(1.5e15), QStringLiteral("1,5E+15"));
    EXPECT_EQ(CStr(1234567.5), QStringLiteral("1234567,5")); // never grouped
    EXPECT_EQ(CStr(0.5, DecimalSign::Point), QStringLiteral("0.5"));
    EXPECT_EQ(CStr(2.5e-7f, DecimalSign::Point), QStringLiteral("2.5E-07"));
    // What CStr writes, CDbl reads back under the same locale.
    EXPECT_EQ(CDbl(CStr(1234.0625)), 1234.0625);
}

TEST_F(VbTest, FormatRoundsDecimalFormHalfAwayFromZero)
{
    // Format rounds the decimal digits half away from zero, unlike Round. So 2.675 and 1.005 round
    // up although their binary values lie below the half, and -2.5 gives -3. A result that rounds
    // to zero drops its minus sign, as -0.001 does with 0.00, while -0.005 keeps it as -0.01. A
    // leading # prints no digit for a zero integer part (.5), #,##0 groups thousands, and an empty
    // pattern gives the plain form.
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    } const cases[] = {
        {2.675, "0.00", "2.68"},
        {1.005, "0.00", "1.01"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {-0.5, "#0", "-1"},
        {-0.4, "#0", "0"},
        {-0.001, "0.00", "0.00"},
        {-0.005, "0.00", "-0.01"},
        {0.04, "0.0", "0.0"},
        {0.05, "#0.0", "0.1"},
        {9.9995, "0.000", "10.000"},
        {0.5, "#.0", ".5"},
        {0.0, "#.0", ".0"},
        {-0.25, "#.00", "-.25"},
        {12.3, "#.00", "12.30"},
        {1234.5, "0.0", "1234.5"},
        {12.34567, "#0.0000", "12.3457"},
        {0.123456785, "#0.00000000", "0.12345679"},
        {1 / 3.0, "#0.0000000000", "0.3333333333"},
        {1 / 3.0, "#0.00000", "0.33333"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {-999.995, "#,##0.00", "-1,000.00"},
        {123.0, "#,##0.00", "123.00"},
        {0.0, "#,##0.00", "0.00"},
        {1e20, "0", "100000000000000000000"},
        {1.5e-20, "0.000", "0.000"},
        {0.5, "", "0.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected))
            << c.value << " '" << c.pattern << "'";
    }

    // A single is taken in its 7-digit form, not its longer binary value.
    EXPECT_EQ(Format(2.675f, QStringLiteral("0.00")), QStringLiteral("2.68"));
    EXPECT_EQ(Format(0.1f, QStringLiteral("#0.0000000000")), QStringLiteral("0.1000000000"));
    EXPECT_EQ(Format(static_cast<double>(0.1f), QStringLiteral("#0.0000000000")), QStringLiteral("0.1000000015"));
    // An integer argument gets the decimal places the pattern asks for.
    EXPECT_EQ(Format(7, QStringLiteral("0.00")), QStringLiteral("7.00"));
}

TEST_F(VbTest, FormatUsesLocaleSeparatorsUnlessPointIsAsked)
{
    // Under de_DE the point groups and the comma marks decimals, while DecimalSign::Point gives
    // point decimals with comma grouping.
    use("de_DE");
    EXPECT_EQ(Format(1234567.891, QStringLiteral("#,##0.00")), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(Format(12.5, QStringLiteral("#0.0000")), QStringLiteral("12,5000"));
    EXPECT_EQ(Format(0.5, QStringLiteral("#.0")), QStringLiteral(",5"));
    EXPECT_EQ(Format(12.5, QStringLiteral("#0.0000"), DecimalSign::Point), QStringLiteral("12.5000"));
    EXPECT_EQ(Format(1234.5, QStringLiteral("#,##0.00"), DecimalSign::Point), QStringLiteral("1,234.50"));
}

TEST_F(VbTest, FormatRejectsPatternsOutsideItsGrammar)
{
    // Percent signs, scientific form, sections, literal text, a # after 0 in the fraction and a
    // comma not between digits all make the pattern an invalid call.
    for (const char* pattern : {"0%", "0.0#", "0,", ",0", "0,,0", "abc", "0.00E+00", ".", ",", "0;-0", "$0.00"}) {
        EXPECT_EQ(errorOf([&] { Format(1.5, QString::fromLatin1(pattern)); }), vberr::InvalidProcedureCall)
            << pattern;
    }
    // Infinity and NaN raise Overflow rather than an invalid call.
    EXPECT_EQ(errorOf([] { Format(Inf, QStringLiteral("0.00")); }), vberr::Overflow);
    EXPECT_EQ(errorOf([] { Format(NaN, QStringLiteral("0")); }), vberr::Overflow);
}

TEST_F(VbTest, FormatDateTellsMinutesFromMonthByNeighbours)
{
    // morning has month 03 and minute 05, so each case shows which of the two mm took.
    const QDateTime morning(QDate(2024, 3, 7), QTime(9, 5, 4));
    const QDateTime evening(QDate(987, 12, 31), QTime(23, 59, 58));
    // mm reads as minutes when it sits next to hh or ss, as in hh:mm:ss, hhmmss and mm:ss, and as
    // the month otherwise. A blank breaks the link, so "hh mm" prints 03. Letters match in either
    // case, NN also gives minutes, and the year is padded to four digits, as 0987 shows.
    struct Case {
        const QDateTime* value;
        const char* pattern;
        const char* expected;
    } const cases[] = {
        {&morning, "yyyy-mm-dd", "2024-03-07"},
        {&morning, "hh:mm:ss", "09:05:04"},
        {&morning, "yyyymmdd", "20240307"},
        {&morning, "hhmmss", "090504"},
        {&morning, "yyyymmddhhmmss", "20240307090504"},
        {&morning, "yyyy-mm-dd hh:mm:ss", "2024-03-07 09:05:04"},
        {&morning, "YYYY/MM/DD HH:NN", "2024/03/07 09:05"},
        {&morning, "mm:ss", "05:04"},
        {&morning, "mm", "03"},
        {&morning, "hh mm", "09 03"},
        {&evening, "yyyy-mm-dd hh:mm:ss", "0987-12-31 23:59:58"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(*c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected)) << c.pattern;
    }
    // An unknown letter makes the pattern invalid, and a null QDateTime is a type mismatch.
    EXPECT_EQ(errorOf([&] { Format(morning, QStringLiteral("yyyy-mm-dd q")); }), vberr::InvalidProcedureCall);
    EXPECT_EQ(errorOf([] { Format(QDateTime(), QStringLiteral("yyyy")); }), vberr::TypeMismatch);
}

} // namespace

TEST_F(VbTest, StrKeepsTheFirstCharacterForTheSign)
{
    // Non-negative numbers get a leading blank where a minus sign would go.
    EXPECT_EQ(Str(4660), " 4660");
    EXPECT_EQ(Str(0), " 0");
    EXPECT_EQ(Str(-61440), "-61440");
    // A 14-digit whole number prints in full, not in E notation.
    EXPECT_EQ(Str(20240101120000.0), " 20240101120000");
    use("de_DE");
    // Str keeps the point even under de_DE.
    EXPECT_EQ(Str(-1.5), "-1.5");
}

TEST_F(VbTest, TryCDblGivesNothingWhereCDblWouldThrow)
{
    // TryCDbl reads like CDbl but gives an empty optional for malformed or overflowing text
    // instead of throwing.
    EXPECT_EQ(TryCDbl(u" 12.5 "), 12.5);
    EXPECT_EQ(TryCDbl(u"1e3"), 1000.0);
    for (const char16_t* text : {u"", u"abc", u"12,5x", u"1e999"}) {
        EXPECT_FALSE(TryCDbl(text).has_value()) << QString::fromUtf16(text).toStdString();
    }
}
