/*
 * Computes the average, median, coefficient of variation, maximum and minimum of the first n
 * values of a span. Every element read goes through at, which throws a subscript error for an
 * index outside the span. Each read runs inside an ErrorScope attempt, so a bad index is reported
 * and the loop goes on with the values it could read. The median and the coefficient of variation
 * first copy up to CopyCapacity values into a PrivateCopy and work on that.
 */
#include "core/userdeffunc.h"

#include "platform/deferrederror.h"

#include <array>
#include <cmath>

namespace strevant::core {

using platform::ErrorScope;
using platform::VbException;
namespace vberr = platform::vberr;

namespace {

// The index is a qint64, so a negative qint32 index is also caught.
double at(std::span<const double> values, qint64 i)
{
    if (i < 0 || i >= static_cast<qint64>(values.size())) {
        throw VbException(vberr::SubscriptOutOfRange);
    }
    return values[static_cast<std::size_t>(i)];
}

// The private copy of the median and the coefficient of variation. A count
// above its capacity is an error of the caller's procedure; the copy then
// holds the first values that fit.
struct PrivateCopy {
    std::array<double, UserDefFunc::CopyCapacity> slots{};
    qint32 count = 0;

    PrivateCopy(ErrorScope& err, std::span<const double> values, qint32 n)
    {
        for (qint32 i = 0; i < n; ++i) {
            // Reaching the capacity raises once and stops copying; for example, n 60 copies 51
            // values and count ends at 51.
            if (i >= UserDefFunc::CopyCapacity) {
                err.raise(vberr::SubscriptOutOfRange);
                break;
            }
            // A failed read leaves its slot at 0; a later successful read still moves count past
            // it.
            err.attempt([&] {
                slots[static_cast<std::size_t>(i)] = at(values, i);
                count = i + 1;
            });
        }
    }

    std::span<const double> span() const { return {slots.data(), static_cast<std::size_t>(count)}; }
};

} // namespace

double UserDefFunc::Test_Average(std::span<const double> values, qint32 n) const
{
    ErrorScope err(prompts_, QStringLiteral("Test_Average"));
    // Failed reads add nothing, but n still divides; for example, values {2,4} with n 3 report the
    // third read and return 6/3 = 2.
    double sum = 0;
    for (qint32 i = 0; i < n; ++i) {
        err.attempt([&] { sum += at(values, i); });
    }
    if (n == 0) {
        // 0 / 0 overflows in the classic run-time.
        err.raise(vberr::Overflow);
        return 0;
    }
    return sum / n;
}

double UserDefFunc::Test_midValue(std::span<const double> values, qint32 n) const
{
    ErrorScope err(prompts_, QStringLiteral("Test_midValue"));
    PrivateCopy copy(err, values, n);
    auto& v = copy.slots;
    const qint32 m = copy.count;

    // Bubble sort, descending; equal neighbours stay where they are.
    for (qint32 end = m - 1; end > 0; --end) {
        for (qint32 j = 0; j < end; ++j) {
            const auto a = static_cast<std::size_t>(j);
            // The strict comparison leaves equal neighbours in place; after every pass, v[0] holds
            // the largest value.
            if (v[a] < v[a + 1]) {
                std::swap(v[a], v[a + 1]);
            }
        }
    }

    double result = 0;
    err.attempt([&] {
        // For odd m the middle index is (m+1)/2-1, so m 5 gives index 2. For even m, indices m/2-1
        // and m/2 are averaged, so m 4 averages indices 1 and 2. m 0 reads index -1, which is
        // reported, and 0 is returned.
        if (m % 2 == 1) {
            result = at(copy.span(), (m + 1) / 2 - 1);
        } else {
            result = (at(copy.span(), m / 2 - 1) + at(copy.span(), m / 2)) / 2;
        }
    });
    return result;
}

double UserDefFunc::Test_CV_Value(std::span<const double> values, qint32 n) const
{
    // One value or fewer returns 0 before any error scope exists, so nothing is reported.
    if (n <= 1) {
        return 0;
    }
    ErrorScope err(prompts_, QStringLiteral("Test_CV_Value"));
    PrivateCopy copy(err, values, n);
    const double mean = Test_Average(copy.span(), copy.count);

    double squares = 0;
    for (qint32 i = 0; i < copy.count; ++i) {
        err.attempt([&] {
            const double d = at(values, i) - mean;
            squares += d * d;
        });
    }
    // A zero mean returns 0 instead of dividing by it.
    if (mean == 0) {
        return 0;
    }
    // This is the sample standard deviation, with divisor count-1, as a percentage of the mean.
    // Example: {2,4} has mean 3 and squares 2, and sqrt(2)·100/3 ≈ 47.14.
    return std::sqrt(squares / (copy.count - 1)) * 100 / mean;
}

double UserDefFunc::Test_Max(std::span<const double> values, qint32 n) const
{
    ErrorScope err(prompts_, QStringLiteral("Test_Max"));
    double result = 0;
    // The start value is the first element. With an empty span it stays 0 and the failed read is
    // reported; index 0 is then compared again in the loop, which changes nothing.
    err.attempt([&] { result = at(values, 0); });
    for (qint32 i = 0; i < n; ++i) {
        err.attempt([&] {
            const double x = at(values, i);
            if (x > result) {
                result = x;
            }
        });
    }
    return result;
}

double UserDefFunc::Test_Min(std::span<const double> values, qint32 n) const
{
    ErrorScope err(prompts_, QStringLiteral("Test_Min"));
    double result = 0;
    // Works as Test_Max with the comparison reversed.
    err.attempt([&] { result = at(values, 0); });
    for (qint32 i = 0; i < n; ++i) {
        err.attempt([&] {
            const double x = at(values, i);
            if (x < result) {
                result = x;
            }
        });
    }
    return result;
}

} // namespace strevant::core
