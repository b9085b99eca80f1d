#include "excel/chartpicture.h"

#include "platform/atomicsave.h"
#include "platform/vberrors.h"

#include <algorithm>

namespace strevant::excel {

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
    });
}

void ChartPicture::draw(bool print)
{
    printColours_ = print;
    chart_.DrawGrid(chart_.XShowMax(), chart_.YShowMax(), print);
    chart_.setLastDrawnIndex(0);
    chart_.DrawLineGrid(chart_.currentTab());
}

void ChartPicture::save(const QString& folder, const QString& name)
{
    if (chart_.currentTab() == reports::ResultsTab) {
        chart_.showTab(reports::LoadDispTab);
        switched_ = true;
    }
    draw(true);
    chart_.paintPlotOntoFrame();
    if (!isPlainFileName(name)) {
        throw platform::VbException(platform::vberr::BadFileNameOrNumber);
    }
    platform::saveBitmap(chart_.frameImage(), folder + QLatin1Char('/') + name + QStringLiteral(".bmp"));
    if (switched_) {
        chart_.showTab(reports::ResultsTab);
        switched_ = false;
        draw(false);
    }
}

void ChartPicture::screenColours()
{
    draw(false);
}

void ChartPicture::restore()
{
    if (switched_) {
        chart_.showTab(reports::ResultsTab);
        switched_ = false;
        draw(false);
    } else if (printColours_) {
        draw(false);
    }
}

} // namespace strevant::excel
