/*
 * Runs the chart's tab strip as a QTabBar child over a page frame painted by the strip itself.
 * Every change of the bar's current tab goes through currentChanged, which stores the new index in
 * shown_, shows or hides the registered page controls and raises Click with the index that was
 * shown before. The captions start as the built-in texts and can be replaced from the language
 * file. Place and size come in twips and become pixels; the bar always spans the caption band at
 * the top.
 */
#include "mainwindow/chart/charttabstrip.h"

#include "core/modulesub.h"
#include "platform/screenunits.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>

namespace strevant::mainwindow {

// The tabs are added before currentChanged is connected, so the first addTab, which makes tab 0
// current, raises no Click; shown_ starts at 0 to match.
ChartTabStrip::ChartTabStrip(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this))
{
    setObjectName(QStringLiteral("stbPicshow"));
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    bar_->setUsesScrollButtons(true);
    for (int i = 0; i < TabCount; ++i) {
        bar_->addTab(builtInCaption(i));
    }
    bar_->setCurrentIndex(0);
    connect(bar_, &QTabBar::currentChanged, this, [this](int index) { currentChanged(index); });
}

// Any index outside 0 to 5 gives an empty caption.
QString ChartTabStrip::builtInCaption(int tab)
{
    switch (tab) {
    case 0:
        return QStringLiteral("荷重－时间");
    case 1:
        return QStringLiteral("荷重－位移");
    case 2:
        return QStringLiteral("位移－时间");
    case 3:
        return QStringLiteral("应力－应变");
    case 4:
        return QStringLiteral("荷重－两点延伸");
    case 5:
        return QStringLiteral("测试结果");
    default:
        return {};
    }
}

void ChartTabStrip::applyCaptions(const core::ModuleSub& sub)
{
    for (int i = 0; i < TabCount; ++i) {
        // Tab i reads key "Ctr" followed by 16 + i, so tab 0 reads "Ctr16" and tab 5 reads
        // "Ctr21"; the caption is replaced by whatever loadStr returns.
        setTabCaption(i, sub.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr") + QString::number(16 + i)));
    }
}

qint16 ChartTabStrip::Tab() const
{
    return qint16(bar_->currentIndex());
}

void ChartTabStrip::setTab(qint16 tab)
{
    // The bar emits currentChanged only when the index really changes, so setting the tab that is
    // already current raises no Click.
    bar_->setCurrentIndex(tab);
}

QString ChartTabStrip::TabCaption(int tab) const
{
    return bar_->tabText(tab);
}

void ChartTabStrip::setTabCaption(int tab, const QString& caption)
{
    bar_->setTabText(tab, caption);
}

bool ChartTabStrip::TabEnabled(int tab) const
{
    return bar_->isTabEnabled(tab);
}

void ChartTabStrip::setTabEnabled(int tab, bool enabled)
{
    // The tab bar moves its selection off a tab that is disabled; here the
    // current tab stays, and no Click is raised.
    const int current = bar_->currentIndex();
    // The blocker holds back currentChanged both for the bar's own move off a disabled tab and for
    // the restore below, so shown_ and the page controls stay as they were.
    const QSignalBlocker quiet(bar_);
    bar_->setTabEnabled(tab, enabled);
    if (bar_->currentIndex() != current) {
        bar_->setCurrentIndex(current);
    }
}

void ChartTabStrip::setPageControl(int tab, QWidget* control)
{
    // Entries are only added; registering one control twice adds a second entry. The control is
    // shown or hidden at once to match the current tab.
    pageControls_.emplace_back(tab, control);
    showPageControls();
}

void ChartTabStrip::showPageControls()
{
    for (const auto& [tab, control] : pageControls_) {
        // Compares with the bar's current index rather than shown_, so it is also right when
        // called before any Click.
        control->setHidden(tab != Tab());
    }
}

void ChartTabStrip::currentChanged(int index)
{
    // shown_ still holds the tab from the last change that passed here, which becomes the
    // PreviousTab of Click.
    const qint16 previous = shown_;
    shown_ = qint16(index);
    showPageControls();
    Q_EMIT Click(previous);
}

void ChartTabStrip::move(double left, double top, double width, double height)
{
    // Negative sizes are clamped to zero; the position is not. A width of 11835 twips gives 789
    // pixels.
    setGeometry(platform::twipsToPixels(left), platform::twipsToPixels(top),
                std::max(0, platform::twipsToPixels(width)), std::max(0, platform::twipsToPixels(height)));
}

void ChartTabStrip::resizeEvent(QResizeEvent* event)
{
    // The bar spans the full width and the 450-twip caption band, which is 30 pixels.
    bar_->setGeometry(0, 0, width(), platform::twipsToPixels(CaptionHeight));
    QWidget::resizeEvent(event);
}

void ChartTabStrip::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    // The page starts 2 pixels above the bottom of the caption band, so its top edge runs under
    // the tabs. The rectangle is one pixel short of the width and height so the right and bottom
    // lines fall inside the widget; light top and left lines with dark bottom and right lines give
    // a raised frame.
    const int top = platform::twipsToPixels(CaptionHeight) - 2;
    const QRect page(0, top, width() - 1, height() - top - 1);
    p.fillRect(page, palette().window());
    p.setPen(palette().light().color());
    p.drawLine(page.topLeft(), page.topRight());
    p.drawLine(page.topLeft(), page.bottomLeft());
    p.setPen(palette().dark().color());
    p.drawLine(page.bottomLeft(), page.bottomRight());
    p.drawLine(page.topRight(), page.bottomRight());
}

} // namespace strevant::mainwindow
