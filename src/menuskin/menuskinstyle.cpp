/*
 * Sizes a taken-over menu bar and its pop-up menus by asking the OrvaneMenu control to measure
 * each item, and leaves every other question to QProxyStyle. Panel, margin and spacing metrics are
 * zeroed, so the platform style adds no frame around the items the control measures. Pop-up item
 * widths are reduced by the shortcut column that QMenu adds itself. The control is held through a
 * QPointer, so once it is destroyed every query falls back to the base style.
 */
#include "menuskin/menuskinstyle.h"

#include "menuskin/orvanemenu.h"

#include <QAction>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStyleOption>
#include <QWidgetAction>

#include <algorithm>

namespace velloran {

namespace {

// The shortcut column QMenu adds to the widest item on its own: the widest
// text after a Tab, or shortcut, of the menu's items.
int reservedShortcutWidth(const QMenu* menu)
{
    const QFontMetrics fm = menu->fontMetrics();
    int width = 0;
    const auto actions = menu->actions();
    for (const QAction* a : actions) {
        // Hidden actions, separators without text and widget actions are skipped and add nothing
        // to the column.
        if (!a->isVisible() || (a->isSeparator() && a->text().isEmpty())
            || qobject_cast<const QWidgetAction*>(a)) {
            continue;
        }
        const QString text = a->text();
        // Text after the first Tab is measured before any real shortcut, e.g. "Open\tCtrl+O"
        // measures "Ctrl+O" even when the action has no shortcut set.
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab >= 0) {
            width = std::max(width, fm.horizontalAdvance(text.mid(tab + 1)));
        } else if (!a->shortcut().isEmpty()) {
            width = std::max(width, fm.horizontalAdvance(
                                        a->shortcut().toString(QKeySequence::NativeText)));
        }
    }
    return width;
}

} // namespace

MenuSkinStyle::MenuSkinStyle(OrvaneMenu* control) : control_(control) {}

int MenuSkinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                               const QWidget* widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuDesktopFrameWidth:
    case PM_MenuBarPanelWidth:
    case PM_MenuBarItemSpacing:
    case PM_MenuBarHMargin:
    case PM_MenuBarVMargin:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize MenuSkinStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                      const QSize& size, const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (control_ && item && type == CT_MenuItem) {
        const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
        // Separators are measured with an empty text, so a separator's text never changes its row
        // size.
        QSize s = control_->measureItem(widget, separator ? QString() : item->text, separator);
        if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
            // Offsets the shortcut column that QMenu adds on its own, so the item ends up as wide
            // as the control measured it.
            s.rwidth() -= reservedShortcutWidth(menu);
        }
        // Clamped to at least 1, because a narrow item minus a wide column can go to zero or
        // below, e.g. 40 - 60 becomes 1.
        s.setWidth(std::max(1, s.width()));
        return s;
    }
    if (control_ && item && type == CT_MenuBarItem) {
        return control_->measureItem(widget, item->text, false);
    }
    if (control_ && (type == CT_Menu || type == CT_MenuBar)) {
        // The contents size passes through unchanged, so with the zero metrics above the style
        // adds no frame of its own.
        return size;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int MenuSkinStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_MainWindow_SpaceBelowMenuBar:
        return 1;
    case SH_Menu_AllowActiveAndDisabled:
    case SH_MenuBar_AltKeyNavigation:
    case SH_Menu_MouseTracking:
    case SH_MenuBar_MouseTracking:
        return 1;
    case SH_Menu_FlashTriggeredItem:
    case SH_Menu_FadeOutOnHide:
    case SH_Menu_SupportsSections:
    case SH_DrawMenuBarSeparator:
    // Menus never scroll, and triggered items neither flash nor fade.
    case SH_Menu_Scrollable:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

} // namespace velloran
