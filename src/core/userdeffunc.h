#pragma once

#include <QtGlobal>

#include <span>

namespace strevant::platform {
class Prompts;
}

namespace strevant::core {

// Summaries of a short column of result values: the first n values of the
// array, which is only read. A failure shows the program's error box under the
// function's name and the function returns what it has (0 when nothing).
class UserDefFunc {
public:
    // The median and the coefficient of variation work on a private copy of
    // this many values.
    static constexpr int CopyCapacity = 51;

    explicit UserDefFunc(platform::Prompts& prompts) : prompts_(prompts) {}

    double Test_Average(std::span<const double> values, qint32 n) const;
    double Test_midValue(std::span<const double> values, qint32 n) const;
    double Test_CV_Value(std::span<const double> values, qint32 n) const;
    double Test_Max(std::span<const double> values, qint32 n) const;
    double Test_Min(std::span<const double> values, qint32 n) const;

private:
    platform::Prompts& prompts_;
};

} // namespace strevant::core
