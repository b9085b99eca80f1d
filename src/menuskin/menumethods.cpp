// The menu control's methods: colour schemes, pictures by caption and the
// menu functions on handles.

#include "menuskin/menuhandles.h"
#include "menuskin/orvanemenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace velloran {

using strevant::platform::CommandEvent;
using strevant::platform::HostProbe;

namespace {

namespace sys = syscolor;

// Marks of the palette table for the values worked out at the call.
constexpr OleColor Unchanged = 0;
// Marks carry a bit that no plain colour in the table uses, so the switch below can tell them
// apart by exact value. Unchanged is 0, which SetCustomAttributes skips, so the control keeps its
// current colour for that property.
constexpr OleColor Mark = 0x01000000u;
constexpr OleColor SelBlend = Mark | 1;       // S
constexpr OleColor SelCheckBlend = Mark | 2;  // BlendColor(BlendColor(highlight, S, 128), S, 128)
constexpr OleColor CheckBlend = Mark | 3;     // BlendColor(window, S, 128)
constexpr OleColor BackBlend = Mark | 4;      // BlendColor(button face, window, 214)
constexpr OleColor DisabledBlend = Mark | 5;  // BlendColor(previous MenuBack, window, 128)

// One row per colour property; values is indexed directly by the style number, from usXP_Blue 0 to
// usHoarinessXP 4.
struct PaletteRow {
    MenuColor color;
    OleColor values[5];
};

// The colours of the five styles, in argument order.
const PaletteRow PaletteRows[] = {
    {MenuColor::SelMenuBorder, {sys::Highlight, 0x70A093, 0xB5ABA9, sys::Highlight, 0xB5ABA9}},
    {MenuColor::SelMenuBack, {0xC0F0FF, 0xC3D1CE, 0xF4F3EE, SelBlend, 0xF4F3EE}},
    {MenuColor::SelMenuFore, {sys::MenuText, sys::MenuText, sys::MenuText, sys::MenuText, sys::MenuText}},
    {MenuColor::SelCheckBack, {0xA5DEF8, 0xA5DEF8, 0xA5DEF8, SelCheckBlend, 0xA5DEF8}},
    {MenuColor::MenuBorder, {0xCB8C6A, 0x588060, 0x8F6F6E, sys::ButtonShadow, sys::ButtonShadow}},
    {MenuColor::MenuBack, {BackBlend, 0xD1D8DB, 0xD1D8DB, sys::ButtonFace, 0xD1D8DB}},
    {MenuColor::MenuFore, {sys::WindowText, sys::WindowText, sys::WindowText, sys::WindowText, sys::WindowText}},
    {MenuColor::CheckBack, {0xF19FAA, 0xF19FAA, 0xF19FAA, CheckBlend, 0xF19FAA}},
    {MenuColor::CheckFore, {sys::MenuText, sys::MenuText, sys::MenuText, sys::MenuText, sys::MenuText}},
    {MenuColor::DisabledMenuBorder,
     {sys::ButtonShadow, sys::ButtonShadow, sys::ButtonShadow, sys::ButtonShadow, sys::ButtonShadow}},
    {MenuColor::DisabledMenuBack, {DisabledBlend, 0xE4E4E4, 0xE4E4E4, DisabledBlend, 0xE4E4E4}},
    {MenuColor::DisabledMenuFore, {sys::GrayText, sys::GrayText, sys::GrayText, sys::GrayText, sys::GrayText}},
    {MenuColor::MenuBarBack, {sys::ButtonFace, sys::ButtonFace, sys::ButtonFace, sys::ButtonFace, sys::ButtonFace}},
    {MenuColor::MenuBarStar, {0xFFFFFF, 0xDEF7F4, 0xFAF4F3, Unchanged, 0xF4F5F7}},
    {MenuColor::MenuBarEnd, {0xEABB99, 0x94C8B9, 0xE3D3D4, Unchanged, 0xCDD4D5}},
    {MenuColor::MenuPopupBack, {0xF6F6F6, 0xF6F6F6, 0xF6F6F6, sys::Window, 0xF6F6F6}},
    {MenuColor::MenuShadow, {0x902D00, Unchanged, Unchanged, Unchanged, Unchanged}},
    {MenuColor::MainHoveStar, {0xF8F8FF, 0xF8F8FF, 0xF8F8FF, Unchanged, 0xF8F8FF}},
    {MenuColor::MainHoveEnd, {0x9DD7FF, 0xC3D1C3, 0xF4F3EF, Unchanged, 0xF4F3EF}},
    {MenuColor::MainBarBackStar, {0xEABB99, 0x94C8B9, 0xE3D3D4, Unchanged, 0xC8D1D5}},
    {MenuColor::MainBarBackEnd, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, Unchanged, 0xFFFFFF}},
    {MenuColor::MainSeprator, {0x828080, 0x828080, 0x828080, 0x828080, 0x828080}},
    {MenuColor::SubMenuArrow, {sys::WindowText, sys::WindowText, sys::WindowText, sys::WindowText, sys::WindowText}},
    {MenuColor::SideBarBkStar, {0xFFFFFF, 0xDEF7F4, 0xFAF4F3, Unchanged, 0xCDD4D5}},
    {MenuColor::SideBarBkEnd, {0xEABB99, 0x94C8B9, 0xE3D3D4, Unchanged, 0xF4F5F7}},
    {MenuColor::SideBarBack, {sys::ButtonFace, sys::ButtonFace, sys::ButtonFace, sys::ButtonFace, sys::ButtonFace}},
};

} // namespace

// Returns nullopt for any style outside 0..4. Office XP is the only style with every gradient off
// and side-bar picture flag 0; the others get horizontal main-bar gradients and a stretched
// side-bar picture. Every row is written to the result, including Unchanged zeros, after the
// marked values are resolved.
std::optional<CustomAttributes> menuStylePalette(qint32 style, OleColor previousMenuBack)
{
    if (style < usXP_Blue || style > usHoarinessXP) {
        return std::nullopt;
    }
    const bool gradients = style != usOfficeXp;
    CustomAttributes a;
    a.ShowMainBarGradient = gradients;
    a.MainBarGradientDire = usHorizontal;
    a.ShowMenuBarGradient = gradients;
    a.ShowSideBarGradient = gradients;
    a.SideBarPicFlag = gradients ? usStretch : 0;
    // The selection base S: weight 70 puts 70/255 of the highlight and 185/255 of the window into
    // each channel.
    const OleColor s = BlendColor(sys::Highlight, sys::Window, 70);
    for (const PaletteRow& row : PaletteRows) {
        OleColor v = row.values[style];
        switch (v) {
        case SelBlend:
            v = s;
            break;
        case SelCheckBlend:
            // Half highlight with S, then half again with S, which leaves a quarter highlight over
            // three quarters S.
            v = BlendColor(BlendColor(sys::Highlight, s, 128), s, 128);
            break;
        case CheckBlend:
            v = BlendColor(sys::Window, s, 128);
            break;
        case BackBlend:
            v = BlendColor(sys::ButtonFace, sys::Window, 214);
            break;
        case DisabledBlend:
            // Uses the caller's current MenuBack, not the value this palette sets, so for XP Blue
            // and Office XP the disabled back follows the colour from before the switch.
            v = BlendColor(previousMenuBack, sys::Window, 128);
            break;
        default:
            break;
        }
        a[row.color] = v;
    }
    return a;
}

QString GetThemeColorName()
{
    return {};
}

// Maps the three theme names to styles. Any other name gives -1, which AutoThemeWithSystem takes
// as no change.
qint32 systemThemeStyle()
{
    const QString name = GetThemeColorName();
    if (name == QLatin1String("NormalColor")) {
        return usXP_Blue;
    }
    if (name == QLatin1String("Metallic")) {
        return usXP_Silver;
    }
    if (name == QLatin1String("HomeStead")) {
        return usXP_OliveGreen;
    }
    return -1;
}

// Applies an attribute set field by field. The three gradient switches and MainBarGradientDire are
// always overwritten, while colours and the two side-bar values apply only when non-zero. A colour
// of 0, which is black, therefore leaves that property as it was. The menu bar is redrawn at the
// end.
void OrvaneMenu::SetCustomAttributes(const CustomAttributes& args)
{
    switches_[static_cast<std::size_t>(MenuSwitch::ShowMainBarGradient)] = args.ShowMainBarGradient;
    mainBarGradientDire_ = args.MainBarGradientDire;
    switches_[static_cast<std::size_t>(MenuSwitch::ShowMenuBarGradient)] = args.ShowMenuBarGradient;
    for (int i = 0; i < MenuColorCount; ++i) {
        const OleColor v = args.colors[static_cast<std::size_t>(i)];
        if (v != 0) {
            colors_[static_cast<std::size_t>(i)] = v;
        }
    }
    switches_[static_cast<std::size_t>(MenuSwitch::ShowSideBarGradient)] = args.ShowSideBarGradient;
    if (args.SideBarBkGradientDire != 0) {
        sideBarBkGradientDire_ = args.SideBarBkGradientDire;
    }
    // Office XP's flag 0 therefore keeps the previous side-bar picture mode.
    if (args.SideBarPicFlag != 0) {
        sideBarPicFlag_ = args.SideBarPicFlag;
    }
    redrawMenuBar();
}

void OrvaneMenu::SetMenuStyle(qint32 Menustyle)
{
    // The current MenuBack is read before anything changes and feeds the DisabledBlend rows.
    if (const auto palette = menuStylePalette(Menustyle, color(MenuColor::MenuBack))) {
        SetCustomAttributes(*palette);
    }
}

void OrvaneMenu::AutoThemeWithSystem()
{
    if (const qint32 style = systemThemeStyle(); style >= 0) {
        SetMenuStyle(style);
    }
}

void OrvaneMenu::SetBitmapByCaption(const QString& sCaption, const ControlPicture& Pic,
                                    OleColor MaskColor)
{
    // With ForceSetBitmap the picture is keyed by '#' plus the caption itself and the per-item
    // list is emptied. Otherwise the caption list is emptied and the picture is keyed by the
    // matching item's control name, so each call clears the other list.
    if (isOn(MenuSwitch::ForceSetBitmap)) {
        iconList_.clear();
        const QString key = QLatin1Char('#') + sCaption;
        captionIconList_.remove(key);
        // A picture of none only removes the key, so passing none clears that caption's picture.
        if (!Pic.isNone()) {
            captionIconList_.add(key, IconEntry{Pic, MaskColor, key});
        }
        return;
    }
    captionIconList_.clear();
    const QList<QAction*> actions = formMenuActions();
    for (const QAction* a : actions) {
        // Compared with the text before any tab, so "Open\tCtrl+O" matches "Open". Only the first
        // matching item is changed and notified; later items with the same caption are left alone.
        if (itemText(a->text()) != sCaption) {
            continue;
        }
        const QString key = QLatin1Char('#') + menuControlName(a);
        iconList_.remove(key);
        if (!Pic.isNone()) {
            iconList_.add(key, IconEntry{Pic, MaskColor, key});
        }
        changed(QString());
        return;
    }
}

void OrvaneMenu::SetSideBarPicByCaption(const QString& sLastMenuItemCaption,
                                        const ControlPicture& Pic, OleColor MaskColor)
{
    // A picture is stored only when both switches are on. With the side bar off the whole list is
    // cleared, and with only SideBarPicForLastMenuItem off nothing changes.
    if (isOn(MenuSwitch::SideBarPicForLastMenuItem) && isOn(MenuSwitch::ShowSideBar)) {
        const QString key = QLatin1Char('#') + sLastMenuItemCaption;
        sideBarPicList_.remove(key);
        if (!Pic.isNone()) {
            sideBarPicList_.add(key, IconEntry{Pic, MaskColor, key});
        }
    } else if (!isOn(MenuSwitch::ShowSideBar)) {
        sideBarPicList_.clear();
    }
}

qint32 OrvaneMenu::InsertMenuItemAPI(const QString& Caption, quint32 hMenu, qint32 ID,
                                     quint32 hSubMenu, bool bSeparator, bool bDisabled,
                                     bool bChecked)
{
    menuapi::InsertItem item;
    item.caption = Caption;
    item.id = ID;
    item.subMenu = hSubMenu;
    item.separator = bSeparator;
    item.disabled = bDisabled;
    item.checked = bChecked;
    return menuapi::InsertMenuItem(hMenu, item);
}

qint32 OrvaneMenu::EnableMenuItemApi(quint32 hMenu, qint32 lPositionOrId, bool bEnable,
                                     const QVariant& bByPosition)
{
    // A null variant, when the argument is left out, means by command.
    const bool byPosition = !bByPosition.isNull() && bByPosition.toBool();
    const quint32 flags = (byPosition ? menuapi::MF_BYPOSITION : menuapi::MF_BYCOMMAND)
                          | (bEnable ? 0u : menuapi::MF_GRAYED);
    return menuapi::EnableMenuItem(hMenu, lPositionOrId, flags);
}

qint32 OrvaneMenu::DestroyMenuAPI(quint32 hMenu)
{
    return menuapi::DestroyMenu(hMenu);
}

qint32 OrvaneMenu::CreateMenuAPI()
{
    return static_cast<qint32>(menuapi::CreateMenu());
}

qint32 OrvaneMenu::CreatePopupMenuApi()
{
    return static_cast<qint32>(menuapi::CreatePopupMenu());
}

void OrvaneMenu::SetMenuApi(quint32 hwnd, quint32 hMenu)
{
    menuapi::SetMenu(hwnd, hMenu);
}

void OrvaneMenu::DrawMenuBarApi(quint32 hwnd)
{
    menuapi::DrawMenuBar(hwnd);
}

qint32 OrvaneMenu::TrackPopupMenuAPI(quint32 hMenu, qint32 X, qint32 y, bool PopAtCursorPos,
                                     bool PopUp)
{
    QPointer<QMenu> menu = menuapi::menuOf(hMenu);
    // The host form is the owner when set, else the parent widget; both are guarded because the
    // popup's event loop may delete them.
    QPointer<QWidget> owner = hostForm_ ? static_cast<QWidget*>(hostForm_.data())
                                        : qobject_cast<QWidget*>(parent());
    // trackingPopup_ refuses a second track while the nested loop of an earlier one is still
    // running.
    if (!menu || !owner || trackingPopup_) {
        return 0;
    }
    if (hostForm_) {
        // Menus are converted to owner draw only when a host form is set.
        ConvertMenuToOwnerDraw(menu, false);
    }
    const QPoint at = PopAtCursorPos ? HostProbe::cursorPos() : QPoint(X, y);
    trackingPopup_ = true;
    // The result of the inner call is not used; 1 is returned once the menu and owner were known.
    menuapi::TrackPopupMenu(hMenu, at, PopUp, owner);
    trackingPopup_ = false;
    return 1;
}

QString menuCaption(const QAction* action)
{
    // A separator is reported with the caption "-".
    return action->isSeparator() ? QStringLiteral("-") : action->text();
}

QList<QAction*> OrvaneMenu::GetContainerMenus() const
{
    return formMenuActions();
}

} // namespace velloran
