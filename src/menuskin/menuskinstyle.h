#pragma once

// The sizes of a taken-over menu bar and its pop-up menus: the items measure
// as the menu control says, with no panel, margins or spacing of the
// platform style around them. Painting is done by the control itself.

#include <QPointer>
#include <QProxyStyle>

namespace velloran {

class OrvaneMenu;

class MenuSkinStyle : public QProxyStyle {
public:
    explicit MenuSkinStyle(OrvaneMenu* control);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr, QStyleHintReturn* returnData = nullptr) const override;

private:
    QPointer<OrvaneMenu> control_;
};

} // namespace velloran
