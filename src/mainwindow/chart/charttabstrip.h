#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class QPaintEvent;
class QResizeEvent;
class QTabBar;

namespace strevant::core {
class ModuleSub;
}

namespace strevant::mainwindow {

// The chart's tab strip stbPicshow: six tabs, one per ChartView, over a
// framed page. A change of the current tab, by the user or by setTab,
// raises Click with the tab shown before. Controls placed on one tab's page
// (the result list on tab 5) show only while that tab is current.
class ChartTabStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int TabCount = 6;
    // Height of the tab captions above the page, twips.
    static constexpr int CaptionHeight = 450;

    explicit ChartTabStrip(QWidget* parent = nullptr);

    qint16 Tab() const;
    void setTab(qint16 tab);

    QString TabCaption(int tab) const;
    void setTabCaption(int tab, const QString& caption);
    bool TabEnabled(int tab) const;
    void setTabEnabled(int tab, bool enabled);

    // The built-in captions; applyCaptions takes "Main"/"Ctr16" to "Ctr21"
    // of the language file instead.
    static QString builtInCaption(int tab);
    void applyCaptions(const core::ModuleSub& sub);

    // A child shown only while the tab is current.
    void setPageControl(int tab, QWidget* control);

    // Place and size in twips, relative to the parent.
    using QWidget::move;
    void move(double left, double top, double width, double height);

    QTabBar* tabBar() const { return bar_; }

Q_SIGNALS:
    void Click(qint16 PreviousTab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void currentChanged(int index);
    void showPageControls();

    QTabBar* const bar_;
    qint16 shown_ = 0;
    std::vector<std::pair<int, QWidget*>> pageControls_;
};

} // namespace strevant::mainwindow
