#include "mainwindow/chart/charthost.h"

#include "platform/vberrors.h"

namespace strevant::mainwindow {

namespace {

// Control array element doesn't exist.
constexpr int ElementMissing = 340;

template <std::size_t N>
bool& element(std::array<bool, N>& items, qint16 index)
{
    // The negative test runs first, so the cast to size_t cannot wrap. For viewChecked (six
    // entries), indexes 0 to 5 pass and 6 throws.
    if (index < 0 || std::size_t(index) >= N) {
        throw platform::VbException(ElementMissing);
    }
    return items[std::size_t(index)];
}

} // namespace

void ChartHostStandIn::setViewMenuChecked(qint16 index, bool checked)
{
    element(viewChecked, index) = checked;
}

void ChartHostStandIn::setPrintSelEnabled(qint16 index, bool enabled)
{
    element(printSelEnabled, index) = enabled;
}

} // namespace strevant::mainwindow
