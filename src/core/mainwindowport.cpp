/*
 * Gives MainWindowStandIn the built-in captions of the three unit menus and rejects menu items it
 * does not hold, so code written against MainWindowPort can run without the real window.
 */
#include "core/mainwindowport.h"

#include "platform/vberrors.h"

namespace strevant::core {

MainWindowStandIn::MainWindowStandIn()
{
    // The order of the items is the index callers pass: ForceUnit index 2 is N.
    captions[Menu::ForceUnit] = {QStringLiteral("Gf"), QStringLiteral("KGf"), QStringLiteral("N"),
                                 QStringLiteral("KN"), QStringLiteral("Lbf")};
    captions[Menu::LengthUnit] = {QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("m"),
                                  QStringLiteral("inch")};
    captions[Menu::DecimalPlaces] = {QStringLiteral("不列小数位"), QStringLiteral("一位小数位"),
                                     QStringLiteral("二位小数位"), QStringLiteral("三位小数位")};
}

void MainWindowStandIn::requireItem(Menu menu, int index) const
{
    const auto it = captions.find(menu);
    // A menu without captions, or an index outside 0..size-1, fails: LengthUnit index 4 throws,
    // because that menu has four items.
    if (it == captions.end() || index < 0 || index >= it->second.size()) {
        throw platform::VbException(MenuItemMissing,
                                    QStringLiteral("Control array element '%1' doesn't exist").arg(index));
    }
}

QString MainWindowStandIn::menuCaption(Menu menu, int index) const
{
    requireItem(menu, index);
    return captions.at(menu).at(index);
}

void MainWindowStandIn::setMenuChecked(Menu menu, int index, bool on)
{
    requireItem(menu, index);
    checked[{menu, index}] = on;
}

bool MainWindowStandIn::isChecked(Menu menu, int index) const
{
    const auto it = checked.find({menu, index});
    // A pair that was never set reads as unchecked.
    return it != checked.end() && it->second;
}

QString MainWindowStandIn::readout(Readout r, int index) const
{
    // An unset readout reads as empty text, and no range check is made here, unlike for the menus.
    const auto it = readouts.find({r, index});
    return it == readouts.end() ? QString() : it->second;
}

} // namespace strevant::core
