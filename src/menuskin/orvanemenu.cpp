/*
 * Takes over a main window's menu bar and the pop-up menus beneath it so the skin's painter draws
 * them. It restyles each menu and keeps a record per item in menuItemList_, reached through
 * itemData_ by (menu, action). Subclass objects on the form, the bar and each shown pop-up
 * intercept paint, show, hide and mouse events. A process-wide show hook hands each QMenu being
 * shown to g_ActiveMenu, which subclasses it during a menu loop. Properties load and save through
 * a PropertyBag, commands come back as ItemLeftClick, Init must run before any conversion, and
 * RestoreMenuItems or letGoOfForm undo it.
 */
#include "menuskin/orvanemenu.h"

#include "menuskin/menuskinstyle.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidgetAction>

#include <algorithm>
#include <functional>

namespace velloran {

using strevant::platform::ControlError;
using strevant::platform::isSystemColor;
using strevant::platform::resolveOleColor;
using strevant::platform::VbException;

namespace {

// The control that converted a menu last; new pop-up windows go to it.
QPointer<OrvaneMenu> g_ActiveMenu;

// In a bar caption, two leading blanks mark a right-justified item and one leading blank marks a
// separator. A two-blank caption also starts with one blank, so the two-blank test must come
// first.
const QString Blank = QStringLiteral(" ");
const QString TwoBlanks = QStringLiteral("  ");

// The key is '#' followed by the window's address in decimal, e.g. "#140234". Entries stored under
// it are removed in releasePopup when the window hides or is destroyed.
QString popupKey(const QObject* window)
{
    return QLatin1Char('#') + QString::number(reinterpret_cast<quintptr>(window));
}

// Maps the local top-left to screen coordinates and keeps the size, so right and bottom lie one
// past the last pixel. For example, a local (10,4) rectangle of 50x20 in a widget whose origin is
// at screen (100,200) gives {110,204,160,224}.
WinRect globalRect(const QWidget* widget, const QRect& local)
{
    const QPoint tl = widget->mapToGlobal(local.topLeft());
    return WinRect{tl.x(), tl.y(), tl.x() + local.width(), tl.y() + local.height()};
}

// Converts the rectangle with the same exclusive right and bottom edges but no coordinate mapping.
WinRect winRect(const QRect& r)
{
    return WinRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// An action counts as disabled if it or its submenu is disabled, and that sets both Grayed and
// Disabled. Checked is set only for a checkable action that is checked, and Popup for any action
// with a submenu.
quint32 stateOf(const QAction* action)
{
    quint32 state = 0;
    const bool enabled = action->isEnabled() && (!action->menu() || action->menu()->isEnabled());
    if (!enabled) {
        state |= mf::Grayed | mf::Disabled;
    }
    if (action->isCheckable() && action->isChecked()) {
        state |= mf::Checked;
    }
    if (action->menu()) {
        state |= mf::Popup;
    }
    return state;
}

// The actions of a menu that have an item on screen.
QList<QAction*> laidOutActions(const QMenu* menu)
{
    // Widget actions are skipped because the skin does not draw them. Actions whose geometry is
    // empty are also left out, so first() and last() are the ends of what is on screen.
    QList<QAction*> list;
    const auto actions = menu->actions();
    for (QAction* a : actions) {
        if (qobject_cast<QWidgetAction*>(a)) {
            continue;
        }
        if (!menu->actionGeometry(a).isEmpty()) {
            list.append(a);
        }
    }
    return list;
}

} // namespace

QString menuControlName(const QAction* action)
{
    // The result is the object name, plus ":index" when an integer Index property of 0 or more is
    // set. For example, "mnuFile" with Index 2 gives "mnuFile:2". FindIconByCaption uses it after
    // '#' as the icon key.
    QString name = action->objectName();
    const QVariant index = action->property("Index");
    bool ok = false;
    const int i = index.toInt(&ok);
    if (index.isValid() && ok && i >= 0) {
        name += QLatin1Char(':') + QString::number(i);
    }
    return name;
}

// ---------------------------------------------------------------------------
// The process-wide hook that finds pop-up menu windows as they are shown.

class MenuHookSink : public ISupperHook {
public:
    void After(QObject*, QEvent*) override {}
    // Only Show events of QMenu widgets count, and only while an active control exists. bHandled
    // is never set, so the menu is still shown normally.
    void Before(bool&, QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !g_ActiveMenu || !receiver->isWidgetType()
            || !receiver->inherits("QMenu")) {
            return;
        }
        g_ActiveMenu->SubclassPopupMenuWindow(static_cast<QMenu*>(receiver));
    }
};

namespace {

// One hook and one sink serve the whole process; both are made on the first call and kept. Hook is
// called again only when the hook is not already active, so every constructor can call this.
void ensureMenuHook()
{
    static SupperHook* hook = nullptr;
    static MenuHookSink sink;
    if (!hook) {
        hook = new SupperHook;
    }
    if (!hook->isHooked()) {
        hook->Hook(SupperHook::WH_CALLWNDPROC, &sink);
    }
}

} // namespace

// ---------------------------------------------------------------------------

class OrvaneMenu::Events : public MenuPaintEvents {
public:
    // Passes the painter's callbacks on as the control's signals. The font and colours are passed
    // by reference, so a directly connected handler can change what gets drawn.
    explicit Events(OrvaneMenu* control) : control_(control) {}

    void highlight(const QString& caption) override { Q_EMIT control_->Highlight(caption); }
    void customDrawItemFont(ControlFont& font, const QString& caption,
                            OleColor& foreColour) override
    {
        Q_EMIT control_->CustomDrawItemFont(font, caption, foreColour);
    }
    void customDrawItemHoverFont(ControlFont& font, const QString& caption, OleColor& fore,
                                 OleColor& back, OleColor& border) override
    {
        Q_EMIT control_->CustomDrawItemHoverFont(font, caption, fore, back, border);
    }

private:
    OrvaneMenu* control_;
};

// A starting bag for a main window: side bar gradient colours, a font and an icon count of 0.
// Every property it lacks falls back to its default in readProperties.
PropertyBag mainWindowMenuProperties()
{
    ControlFont font;
    font.name = QStringLiteral("MS Sans Serif");
    font.size = 8.25;
    return PropertyBag{
        {QStringLiteral("SideBarBkStar"), QVariant::fromValue<quint32>(16777215u)},
        {QStringLiteral("SideBarBkEnd"), QVariant::fromValue<quint32>(15383449u)},
        {QStringLiteral("Font"), QVariant::fromValue(font)},
        {QStringLiteral("BmpCount"), QVariant::fromValue<qint32>(0)},
    };
}

OrvaneMenu::OrvaneMenu(QObject* parent)
    : QObject(parent), mdiClientSubclass_(std::make_unique<SupperClass>()),
      style_(std::make_unique<MenuSkinStyle>(this))
{
    // -1 means no bar item is open.
    openBarItem_ = -1;
    ensureMenuHook();
}

OrvaneMenu::~OrvaneMenu()
{
    // Menus get their own style back here, before members such as style_ are destroyed.
    // g_ActiveMenu is cleared only when it points at this control.
    RestoreMenuItems();
    if (formSubclass_) {
        formSubclass_->Unsubclass();
    }
    mdiClientSubclass_->Unsubclass();
    if (g_ActiveMenu == this) {
        g_ActiveMenu = nullptr;
    }
}

OrvaneMenu* OrvaneMenu::attach(QMainWindow* window, const PropertyBag& savedProperties)
{
    if (!window) {
        return nullptr;
    }
    // The control is parented to the window, so Qt deletes it with the window. Passing the window
    // as container also runs Init.
    auto* control = new OrvaneMenu(window);
    control->readProperties(savedProperties, ControlFont::fromQFont(window->font()), window);
    return control;
}

// ---------------------------------------------------------------------------
// Properties

void OrvaneMenu::changed(const QString& name)
{
    Q_EMIT propertyChanged(name);
}

void OrvaneMenu::redrawMenuBar()
{
    // Schedules a repaint only; the bar paints later through barRules.
    if (barMenu_) {
        barMenu_->update();
    }
}

void OrvaneMenu::putSideBarBkGradientDire(qint32 value)
{
    // Each simple setter returns early on an equal value, so no change signal is emitted.
    if (value == sideBarBkGradientDire_) {
        return;
    }
    sideBarBkGradientDire_ = value;
    changed(QStringLiteral("SideBarBkGradientDire"));
}

void OrvaneMenu::putSideBarPicFlag(qint32 value)
{
    if (value == sideBarPicFlag_) {
        return;
    }
    sideBarPicFlag_ = value;
    changed(QStringLiteral("SideBarPicFlag"));
}

void OrvaneMenu::putMainBarGradientDire(qint32 value)
{
    if (value == mainBarGradientDire_) {
        return;
    }
    mainBarGradientDire_ = value;
    changed(QStringLiteral("MainBarGradientDire"));
    // The bar shows this direction only while its gradient is on, so it is repainted only then.
    if (isOn(MenuSwitch::ShowMainBarGradient)) {
        redrawMenuBar();
    }
}

void OrvaneMenu::putDrawStyle(qint32 value)
{
    if (value == drawStyle_) {
        return;
    }
    drawStyle_ = value;
    // SetMenuStyle may change many properties at once, so the notification carries an empty name
    // instead of a single one.
    SetMenuStyle(value);
    changed(QString());
    if (isOn(MenuSwitch::ShowMainBarGradient)) {
        redrawMenuBar();
    }
}

void OrvaneMenu::putColor(MenuColor which, OleColor value)
{
    // A system colour code is resolved to a concrete colour before it is stored, so changing the
    // system colours later does not change it. An equal value still stores and notifies.
    if (isSystemColor(value)) {
        value = resolveOleColor(value);
    }
    colors_[static_cast<std::size_t>(which)] = value;
    changed(QString::fromLatin1(menuColorEntry(which).name));
    // Only the two main bar gradient colours change the bar's look, and only while that gradient
    // is on.
    if ((which == MenuColor::MainBarBackStar || which == MenuColor::MainBarBackEnd)
        && isOn(MenuSwitch::ShowMainBarGradient)) {
        redrawMenuBar();
    }
}

void OrvaneMenu::putSideBarWidth(qint16 value)
{
    if (value == sideBarWidth_) {
        return;
    }
    sideBarWidth_ = value;
    changed(QStringLiteral("SideBarWidth"));
}

void OrvaneMenu::putBitmapSize(qint32 value)
{
    if (value == bitmapSize_) {
        return;
    }
    bitmapSize_ = value;
    changed(QStringLiteral("BitmapSize"));
    // Item heights depend on the bitmap size, so they are recomputed, which also reconverts and
    // relays out the menus.
    CalcItemHeight();
}

void OrvaneMenu::putMainSepWidth(qint32 value)
{
    if (value == mainSepWidth_) {
        return;
    }
    mainSepWidth_ = value;
    changed(QStringLiteral("MainSepWidth"));
    // The separator width feeds the same item-height calculation, so the same recomputation
    // follows.
    CalcItemHeight();
}

void OrvaneMenu::putSwitch(MenuSwitch which, bool value)
{
    bool& stored = switches_[static_cast<std::size_t>(which)];
    const QString name = QString::fromLatin1(menuSwitchEntry(which).name);
    // These three switches store and notify even when the value is unchanged. All others return
    // early on an equal value.
    switch (which) {
    case MenuSwitch::ShowSideBar:
    case MenuSwitch::ShowSideBarGradient:
    case MenuSwitch::SelectDisabled:
        stored = value;
        changed(name);
        return;
    default:
        break;
    }
    if (stored == value) {
        return;
    }
    stored = value;
    changed(name);
    // ShowMainBarGradient needs only a bar repaint. UseSystemFont changes the font source, so the
    // fonts, item heights and bar are all renewed.
    if (which == MenuSwitch::ShowMainBarGradient) {
        redrawMenuBar();
    } else if (which == MenuSwitch::UseSystemFont) {
        refreshFonts();
        CalcItemHeight();
        redrawMenuBar();
    }
}

void OrvaneMenu::putFont(const ControlFont& value)
{
    // Always notifies. refreshFonts rebuilds only the handle for the active source, so with
    // UseSystemFont on, the new font takes effect when the switch is turned off.
    font_ = value;
    changed(QStringLiteral("Font"));
    refreshFonts();
    CalcItemHeight();
    redrawMenuBar();
}

void OrvaneMenu::refreshFonts()
{
    if (isOn(MenuSwitch::UseSystemFont)) {
        systemMenuFont_ = QApplication::font("QMenu");
    } else {
        controlFontHandle_ = font_.toQFont();
    }
}

QFont OrvaneMenu::menuFont() const
{
    // Takes the cached handle for the active source; if that handle was never made, it uses Qt's
    // application font for QMenu.
    const std::optional<QFont>& chosen =
        isOn(MenuSwitch::UseSystemFont) ? systemMenuFont_ : controlFontHandle_;
    return chosen ? *chosen : QApplication::font("QMenu");
}

MenuLook OrvaneMenu::look() const
{
    // A snapshot passed to the painter. The frame width and caption height are fixed at 0, and the
    // dialog frame width is a constant.
    MenuLook l;
    l.colors = colors_;
    l.switches = switches_;
    l.SideBarBkGradientDire = sideBarBkGradientDire_;
    l.SideBarPicFlag = sideBarPicFlag_;
    l.MainBarGradientDire = mainBarGradientDire_;
    l.SideBarWidth = sideBarWidth_;
    l.BitmapSize = bitmapSize_;
    l.MainSepWidth = mainSepWidth_;
    l.TextItemHeight = textItemHeight_;
    l.ItemHeight = itemHeight_;
    l.menuFont = menuFont();
    l.isNT = true;
    l.frameWidth = 0;
    l.captionHeight = 0;
    l.dlgFrameWidth = DlgFrameWidth;
    return l;
}

void OrvaneMenu::SetIconList(const IconList& list)
{
    // Replaces the whole list and notifies with an empty name.
    iconList_ = list;
    changed(QString());
}

// ---------------------------------------------------------------------------
// Persistence

void OrvaneMenu::initProperties(const ControlFont& ambientFont)
{
    // Defaults for a new control. The two menu background colours are computed rather than taken
    // from the colour table; all other colours and switches come from their tables.
    sideBarBkGradientDire_ = usHorizontal;
    sideBarPicFlag_ = usStretch;
    mainBarGradientDire_ = usHorizontal;
    drawStyle_ = usXP_Blue;
    for (int i = 0; i < MenuColorCount; ++i) {
        colors_[static_cast<std::size_t>(i)] = menuColorEntry(static_cast<MenuColor>(i)).initValue;
    }
    colors_[static_cast<std::size_t>(MenuColor::MenuBack)] = defaultMenuBack();
    // The disabled background derives from MenuBack, so it must follow the line above.
    colors_[static_cast<std::size_t>(MenuColor::DisabledMenuBack)] =
        defaultDisabledMenuBack(color(MenuColor::MenuBack));
    sideBarWidth_ = 22;
    bitmapSize_ = 18;
    mainSepWidth_ = 3;
    for (int i = 0; i < MenuSwitchCount; ++i) {
        switches_[static_cast<std::size_t>(i)] = menuSwitchEntry(static_cast<MenuSwitch>(i)).initValue;
    }
    font_ = ambientFont;
    ambientFont_ = ambientFont;
    openBarItem_ = -1;
}

namespace {

// Runs one read or write by itself: a failing one leaves the value as it was.
template <typename F>
void tolerant(F&& step)
{
    // Only VbException is swallowed; any other exception reaches the caller.
    try {
        step();
    } catch (const VbException&) {
    }
}

QVariant colorValue(OleColor c)
{
    // Colours go into the bag as unsigned 32-bit values.
    return QVariant::fromValue<quint32>(c);
}

} // namespace

void OrvaneMenu::writeProperties(PropertyBag& bag) const
{
    // Each write passes the same default that readProperties falls back on for that name.
    const auto writeLong = [&bag](const char* name, qint32 value, qint32 def) {
        tolerant([&] {
            bag.write(QString::fromLatin1(name), QVariant::fromValue(value), QVariant::fromValue(def));
        });
    };
    const auto writeColor = [&](MenuColor c) {
        const MenuColorEntry& info = menuColorEntry(c);
        OleColor def = info.savedDefault;
        // The two menu background defaults are computed as in initProperties. DisabledMenuBack's
        // default follows the current MenuBack.
        if (c == MenuColor::MenuBack) {
            def = defaultMenuBack();
        } else if (c == MenuColor::DisabledMenuBack) {
            def = defaultDisabledMenuBack(color(MenuColor::MenuBack));
        }
        tolerant([&] {
            bag.write(QString::fromLatin1(info.name), colorValue(color(c)), colorValue(def));
        });
    };
    writeLong("SideBarBkGradientDire", sideBarBkGradientDire_, usHorizontal);
    writeLong("DrawStyle", drawStyle_, usXP_Blue);
    writeLong("SideBarPicFlag", sideBarPicFlag_, usStretch);
    writeColor(MenuColor::SideBarBkStar);
    writeColor(MenuColor::SideBarBkEnd);
    writeColor(MenuColor::SideBarBack);
    writeLong("MainBarGradientDire", mainBarGradientDire_, usHorizontal);
    // Writes every colour from MainBarBackStar to the last one, in enumeration order.
    for (int i = static_cast<int>(MenuColor::MainBarBackStar); i < MenuColorCount; ++i) {
        writeColor(static_cast<MenuColor>(i));
    }
    writeLong("BitmapSize", bitmapSize_, 18);
    // SideBarWidth is written as a 16-bit value to match its member, unlike the 32-bit values that
    // writeLong writes.
    tolerant([&] {
        bag.write(QStringLiteral("SideBarWidth"), QVariant::fromValue<qint16>(sideBarWidth_),
                  QVariant::fromValue<qint16>(22));
    });
    writeLong("MainSepWidth", mainSepWidth_, 3);
    // Every switch is written by its table name, with its table start value as the default.
    for (int i = 0; i < MenuSwitchCount; ++i) {
        const MenuSwitchEntry& info = menuSwitchEntry(static_cast<MenuSwitch>(i));
        tolerant([&] {
            bag.write(QString::fromLatin1(info.name), QVariant(switches_[static_cast<std::size_t>(i)]),
                      QVariant(info.initValue));
        });
    }
    // A font object never equals the ambient font object: it is always saved.
    tolerant([&] { bag.set(QStringLiteral("Font"), QVariant::fromValue(font_)); });

    // Icons are numbered from 1, and entry n goes under Bmp:n, Mask:n and Key:n. The key's default
    // "#n" matches the key readProperties gives an entry before reading. For example, two icons
    // give BmpCount 2 and six named values.
    const int count = iconList_.count();
    tolerant([&] { bag.set(QStringLiteral("BmpCount"), QVariant::fromValue<qint32>(count)); });
    for (int n = 1; n <= count; ++n) {
        const IconEntry& entry = iconList_.at(n - 1);
        const QString num = QString::number(n);
        tolerant([&] {
            bag.set(QStringLiteral("Bmp:") + num, QVariant::fromValue(entry.Picture));
        });
        tolerant([&] {
            bag.write(QStringLiteral("Mask:") + num, colorValue(entry.MaskColor), colorValue(0));
        });
        tolerant([&] {
            bag.write(QStringLiteral("Key:") + num, QVariant(entry.Key), QVariant(QString(QLatin1Char('#') + num)));
        });
    }
}

void OrvaneMenu::readProperties(const PropertyBag& bag, const ControlFont& ambientFont,
                                QMainWindow* container)
{
    // The ambient font is stored first. Every later step runs through tolerant, so a step that
    // throws leaves its member as it was.
    ambientFont_ = ambientFont;
    const auto readLong = [&bag](const char* name, qint32& target, qint32 def) {
        tolerant([&] { target = bag.readLong(QString::fromLatin1(name), def); });
    };
    const auto readColor = [&](MenuColor c) {
        const MenuColorEntry& info = menuColorEntry(c);
        OleColor def = info.savedDefault;
        if (c == MenuColor::MenuBack) {
            def = defaultMenuBack();
        } else if (c == MenuColor::DisabledMenuBack) {
            // These defaults are computed the same way as in writeProperties.
            def = defaultDisabledMenuBack(color(MenuColor::MenuBack));
        }
        tolerant([&] {
            colors_[static_cast<std::size_t>(c)] = bag.readColor(QString::fromLatin1(info.name), def);
        });
    };
    const auto readSwitch = [&](MenuSwitch s) {
        const MenuSwitchEntry& info = menuSwitchEntry(s);
        tolerant([&] {
            switches_[static_cast<std::size_t>(s)] =
                bag.readBool(QString::fromLatin1(info.name), info.initValue);
        });
    };

    readLong("SideBarBkGradientDire", sideBarBkGradientDire_, usHorizontal);
    readLong("DrawStyle", drawStyle_, usXP_Blue);
    readLong("SideBarPicFlag", sideBarPicFlag_, usStretch);
    readColor(MenuColor::SideBarBkStar);
    readColor(MenuColor::SideBarBkEnd);
    readColor(MenuColor::SideBarBack);
    readLong("MainBarGradientDire", mainBarGradientDire_, usHorizontal);
    for (int i = static_cast<int>(MenuColor::MainBarBackStar); i < MenuColorCount; ++i) {
        readColor(static_cast<MenuColor>(i));
    }
    readLong("BitmapSize", bitmapSize_, 18);
    // Read as a 16-bit integer, matching the way it was written.
    tolerant([&] { sideBarWidth_ = bag.readInteger(QStringLiteral("SideBarWidth"), 22); });
    readLong("MainSepWidth", mainSepWidth_, 3);
    readSwitch(MenuSwitch::ShowSideBar);
    readSwitch(MenuSwitch::ShowSideBarGradient);
    readSwitch(MenuSwitch::SelectDisabled);
    readSwitch(MenuSwitch::UseSystemFont);
    // A missing font falls back to the ambient font passed in.
    tolerant([&] { font_ = bag.readFont(QStringLiteral("Font"), ambientFont); });
    for (MenuSwitch s : {MenuSwitch::ShowMainBarGradient, MenuSwitch::ShowMenuBarGradient,
                         MenuSwitch::AllowCustomFont, MenuSwitch::FlatMainBarEdge,
                         MenuSwitch::ForceSetBitmap, MenuSwitch::SideBarPicForLastMenuItem,
                         MenuSwitch::ShowShadow}) {
        readSwitch(s);
    }

    // count stays 0 when BmpCount is missing, so no icon entries are read. Entries are added to
    // the current list; the list is not cleared first.
    qint32 count = 0;
    readLong("BmpCount", count, 0);
    for (qint32 n = 1; n <= count; ++n) {
        const QString num = QString::number(n);
        IconEntry entry;
        // The key starts as "#n", so the entry keeps that key if reading Key:n fails.
        entry.Key = QStringLiteral("#") + num;
        tolerant([&] { entry.Picture = bag.readPicture(QStringLiteral("Bmp:") + num, ControlPicture()); });
        tolerant([&] { entry.MaskColor = bag.readColor(QStringLiteral("Mask:") + num, 0); });
        tolerant([&] {
            entry.Key = bag.readString(QStringLiteral("Key:") + num, QLatin1Char('#') + num);
        });
        iconList_.add(entry.Key, entry);
    }

    // Menus fade or slide in through Qt's effects; the skin draws them at
    // once.
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);

    // Each handle is made only if it is missing, so menuFont has a handle for either font source.
    if (!systemMenuFont_) {
        systemMenuFont_ = QApplication::font("QMenu");
    }
    if (!controlFontHandle_) {
        controlFontHandle_ = font_.toQFont();
    }
    // Without a container only the properties are loaded; nothing is converted or subclassed.
    if (container) {
        Init(container);
    }
}

// ---------------------------------------------------------------------------
// Take-over

QMainWindow* OrvaneMenu::hostForm() const
{
    return hostForm_.data();
}

QMenuBar* OrvaneMenu::barMenu() const
{
    return barMenu_.data();
}

void OrvaneMenu::Init(QMainWindow* hwnd)
{
    // A form that is already subclassed is let go first, which restores its menus.
    if (!hwnd) {
        return;
    }
    if (formSubclass_ && formSubclass_->isSubclassed()) {
        letGoOfForm();
    }
    hostForm_ = hwnd;
    hostWindow_ = hwnd;
    // Only a QMenuBar menu widget is taken over; any other widget leaves barMenu_ null.
    barMenu_ = qobject_cast<QMenuBar*>(hwnd->menuWidget());
    formSubclass_ = std::make_unique<SupperClass>();
    mdiClientSubclass_ = std::make_unique<SupperClass>();
    if (barMenu_) {
        takeOverBar(barMenu_);
    }
    // Item heights are computed, which converts the bar and all its submenus, before the form is
    // subclassed. The form's subclass then sees layout requests, child changes, destruction and
    // command events before the form does.
    CalcItemHeight();
    formSubclass_->Subclass(hwnd, this);
    formSubclass_->AddBeforeMsgs({QEvent::LayoutRequest, QEvent::ChildAdded, QEvent::ChildRemoved,
                                  SupperClass::WindowDestroyed(),
                                  strevant::platform::CommandEvent::eventType()});
}

void OrvaneMenu::CalcItemHeight()
{
    // Recomputes the text and item heights from the menu font and bitmap size, then reconverts the
    // bar (and through it each submenu) and pushes the font out.
    velloran::CalcItemHeight(menuFont(), bitmapSize_, textItemHeight_, itemHeight_);
    ConvertMenuToOwnerDraw(barMenu_, true);
    relayout();
}

void OrvaneMenu::relayout()
{
    // Nothing is relaid out until Init has set a form.
    if (!hostForm_) {
        return;
    }
    const QFont font = menuFont();
    QList<QWidget*> widgets;
    if (barMenu_) {
        widgets.append(barMenu_);
    }
    for (const ConvertedMenu& c : std::as_const(convertedMenus_)) {
        if (c.menu) {
            widgets.append(c.menu);
        }
    }
    for (QWidget* w : widgets) {
        w->setFont(font);
        // The StyleChange event makes each widget lay out its items again with the new font and
        // style metrics.
        QEvent sizes(QEvent::StyleChange);
        QCoreApplication::sendEvent(w, &sizes);
        w->update();
    }
}

void OrvaneMenu::takeOverBar(QMenuBar* bar)
{
    barWindow_ = bar;
    // The native menu bar is turned off so the skin can paint the bar itself. Whether a font had
    // been set explicitly is recorded, so releaseBar can restore it or fall back to the inherited
    // font.
    bar->setNativeMenuBar(false);
    barFontSet_ = bar->testAttribute(Qt::WA_SetFont);
    barFont_ = bar->font();
    bar->setFont(menuFont());
    bar->setStyle(style_.get());
    barSubclass_ = std::make_unique<SupperClass>();
    barSubclass_->Subclass(bar, this);
    // Paint is replaced, right-button releases report a caption, and action changes trigger
    // reconversion.
    barSubclass_->AddBeforeMsgs({QEvent::Paint, QEvent::MouseButtonRelease, QEvent::ActionAdded,
                                 QEvent::ActionChanged, QEvent::ActionRemoved,
                                 SupperClass::WindowDestroyed()});
    bar->update();
}

void OrvaneMenu::releaseBar()
{
    if (barSubclass_) {
        barSubclass_->Unsubclass();
    }
    // The bar is restored only if this control's style is still installed, so a style set by
    // someone else later is left in place.
    if (barMenu_ && barMenu_->style() == style_.get()) {
        barMenu_->setStyle(nullptr);
        barMenu_->setFont(barFontSet_ ? barFont_ : QFont());
        barMenu_->update();
    }
}

void OrvaneMenu::prepareMenu(QMenu* menu)
{
    // Each menu is prepared once, and its own margins, font and separator collapsing are saved for
    // RestoreMenuItems.
    if (isConverted(menu)) {
        return;
    }
    ConvertedMenu c;
    c.menu = menu;
    c.margins = menu->contentsMargins();
    c.fontSet = menu->testAttribute(Qt::WA_SetFont);
    c.font = menu->font();
    c.collapsible = menu->separatorsCollapsible();
    convertedMenus_.append(c);
    // Collapsing is turned off so every separator action keeps an item on screen and in the
    // records. The left and top margins of 1 and 2 match the offset at which paintPopup copies the
    // client area out of the frame image.
    menu->setSeparatorsCollapsible(false);
    menu->setContentsMargins(1, 2, 2 * DlgFrameWidth - 1, 2 * DlgFrameWidth - 2);
    menu->setFont(menuFont());
    menu->setStyle(style_.get());
    menu->installEventFilter(this);
    // Qt::UniqueConnection keeps repeated preparation from connecting twice.
    connect(menu, &QMenu::aboutToShow, this, &OrvaneMenu::onMenuAboutToShow,
            Qt::UniqueConnection);
}

bool OrvaneMenu::isConverted(const QMenu* menu) const
{
    return std::any_of(convertedMenus_.cbegin(), convertedMenus_.cend(),
                       [menu](const ConvertedMenu& c) { return c.menu.data() == menu; });
}

QString OrvaneMenu::captionOf(const QAction* action, bool mainBar) const
{
    // A pop-up caption without a tab gets its shortcut after a tab, e.g. "Open" with Ctrl+O gives
    // "Open\tCtrl+O". Bar captions never get a shortcut added.
    QString text = action->text();
    if (!mainBar && !text.contains(QLatin1Char('\t'))) {
        const QKeySequence seq = action->shortcut();
        if (!seq.isEmpty()) {
            text += QLatin1Char('\t') + seq.toString(QKeySequence::NativeText);
        }
    }
    return text;
}

qint32 OrvaneMenu::commandId(const QAction* action)
{
    bool ok = false;
    // Gives 0 for a null action or a property that is not an integer.
    const qint32 id = action ? action->property(CommandIdProperty).toInt(&ok) : 0;
    return ok ? id : 0;
}

qint32 OrvaneMenu::ensureCommandId(QAction* action)
{
    // An action keeps an identifier once it has one. New ones come from the nextCommandId_
    // counter, which only grows.
    const QVariant v = action->property(CommandIdProperty);
    bool ok = false;
    const qint32 id = v.toInt(&ok);
    if (v.isValid() && ok) {
        return id;
    }
    const qint32 assigned = nextCommandId_++;
    action->setProperty(CommandIdProperty, assigned);
    return assigned;
}

int OrvaneMenu::AddMenuItemRecord(QWidget* menu, const QString& caption, quint32 fType,
                                  bool mainBar, qint32 id)
{
    // Returns a 1-based index, with 0 left to mean none. A record with the same menu, caption, bar
    // flag and id is reused, so reconverting does not grow the list unless a caption changes.
    // fType is not compared, and records for old captions remain.
    for (int i = 0; i < menuItemList_.size(); ++i) {
        const MenuItemRecord& r = menuItemList_.at(i);
        if (r.hMenu.data() == menu && r.Caption == caption && r.MainBar == mainBar && r.ID == id) {
            return i + 1;
        }
    }
    MenuItemRecord r;
    r.hMenu = menu;
    r.Caption = caption;
    r.fType = fType;
    r.MainBar = mainBar;
    r.ID = id;
    menuItemList_.append(r);
    return static_cast<int>(menuItemList_.size());
}

std::optional<MenuItemRecord> OrvaneMenu::GetMenuItemRecord(int index) const
{
    // Indexes below 1, including the 0 that itemData gives for unknown items, yield nothing.
    if (index < 1 || index > menuItemList_.size()) {
        return std::nullopt;
    }
    return menuItemList_.at(index - 1);
}

int OrvaneMenu::itemData(const QWidget* menu, const QAction* action) const
{
    // 0 when the pair was never converted; GetMenuItemRecord treats that as no record.
    return itemData_.value({menu, action}, 0);
}

void OrvaneMenu::ConvertMenuToOwnerDraw(QWidget* menu, bool mainBar)
{
    // converting_ counts the depth of the recursion into submenus and stops at 32, which bounds it
    // even when menus form a cycle.
    if (menu && converting_ < 32) {
        ++converting_;
        // Only pop-ups are prepared; the bar is styled by takeOverBar.
        if (!mainBar) {
            if (QMenu* popup = qobject_cast<QMenu*>(menu)) {
                prepareMenu(popup);
            }
        }
        const auto actions = menu->actions();
        for (QAction* a : actions) {
            if (qobject_cast<QWidgetAction*>(a)) {
                continue;
            }
            const QString caption = captionOf(a, mainBar);
            // For example, a bar caption "  Help" gets OwnerDraw|RightJustify, " x" gets
            // OwnerDraw|Separator, and any pop-up item gets OwnerDraw, plus Separator for a
            // separator action.
            quint32 type = a->isSeparator() ? mft::Separator : 0;
            if (mainBar && caption.startsWith(TwoBlanks)) {
                type |= mft::OwnerDraw | mft::RightJustify;
            } else if (mainBar && caption.startsWith(Blank)) {
                type |= mft::OwnerDraw | mft::Separator;
            } else {
                type |= mft::OwnerDraw;
            }
            const qint32 id = ensureCommandId(a);
            itemData_.insert({menu, a}, AddMenuItemRecord(menu, caption, type, mainBar, id));
            // The event filter is installed once per action, tracked in hookedActions_, so that
            // shortcut events reach eventFilter.
            if (!hookedActions_.contains(a)) {
                hookedActions_.append(a);
                a->installEventFilter(this);
            }
            connect(a, &QAction::triggered, this, &OrvaneMenu::onActionTriggered,
                    Qt::UniqueConnection);
            if (QMenu* sub = a->menu()) {
                ConvertMenuToOwnerDraw(sub, false);
            }
        }
        --converting_;
    }
    // Set even when nothing was converted, so the show hook hands pop-ups to the control that
    // converted last.
    g_ActiveMenu = this;
}

void OrvaneMenu::RestoreMenuItems()
{
    // releasePopup removes the entry it is given, so taking the first each time ends the loop.
    while (!popupSubclassList_.isEmpty()) {
        releasePopup(popupSubclassList_.constFirst().window);
    }
    // Only actions that still exist are unhooked. Menus go back to their saved margins, collapsing
    // and font, and the style only if this control's style is still on them.
    for (const QPointer<QAction>& a : std::as_const(hookedActions_)) {
        if (a) {
            a->removeEventFilter(this);
            disconnect(a, &QAction::triggered, this, &OrvaneMenu::onActionTriggered);
        }
    }
    hookedActions_.clear();
    for (const ConvertedMenu& c : std::as_const(convertedMenus_)) {
        if (!c.menu) {
            continue;
        }
        c.menu->removeEventFilter(this);
        disconnect(c.menu, &QMenu::aboutToShow, this, &OrvaneMenu::onMenuAboutToShow);
        if (c.menu->style() == style_.get()) {
            c.menu->setStyle(nullptr);
        }
        c.menu->setContentsMargins(c.margins);
        c.menu->setSeparatorsCollapsible(c.collapsible);
        c.menu->setFont(c.fontSet ? c.font : QFont());
    }
    convertedMenus_.clear();
    // The records and the item map are cleared, so itemData gives 0 until the next conversion.
    releaseBar();
    menuItemList_.clear();
    itemData_.clear();
}

void OrvaneMenu::endOfForm()
{
    // Runs when the form is destroyed; beyond letting go, it also drops the picture lists and the
    // bar's drawing surface.
    letGoOfForm();
    iconList_.clear();
    captionIconList_.clear();
    sideBarPicList_.clear();
    barMemDC_.destroy();
}

void OrvaneMenu::letGoOfForm()
{
    // After this, g_ActiveMenu is null whichever control it pointed to.
    RestoreMenuItems();
    popupFrameList_.clear();
    popupBackgrounds_.clear();
    if (formSubclass_) {
        formSubclass_->Unsubclass();
    }
    mdiClientSubclass_->Unsubclass();
    g_ActiveMenu = nullptr;
    hostForm_ = nullptr;
    hostWindow_ = nullptr;
    barMenu_ = nullptr;
    barWindow_ = nullptr;
    inMenuLoop_ = false;
}

// ---------------------------------------------------------------------------
// Messages

void OrvaneMenu::After(bool&, QObject*, QEvent*) {}

void OrvaneMenu::Before(bool& bHandled, QObject* hwnd, QEvent*& uMsg)
{
    // Events are routed only while the form is subclassed, then by which window they are for: the
    // form, the bar or a known pop-up.
    if (!formSubclass_ || !formSubclass_->isSubclassed()) {
        return;
    }
    if (hwnd == hostWindow_) {
        bHandled = formRules(hwnd, uMsg);
    } else if (hwnd == barWindow_) {
        // When the bar is destroyed, the control only forgets its window.
        if (uMsg->type() == SupperClass::WindowDestroyed()) {
            barWindow_ = nullptr;
            return;
        }
        bHandled = barRules(static_cast<QMenuBar*>(hwnd), uMsg);
    } else {
        const auto entry = std::find_if(popupSubclassList_.cbegin(), popupSubclassList_.cend(),
                                        [hwnd](const PopupEntry& e) { return e.window == hwnd; });
        if (entry == popupSubclassList_.cend()) {
            return;
        }
        // A destroyed pop-up is released and the highlight cleared, the same as on Hide.
        if (uMsg->type() == SupperClass::WindowDestroyed()) {
            releasePopup(hwnd);
            Q_EMIT Highlight(QString());
            return;
        }
        bHandled = popupRules(static_cast<QMenu*>(hwnd), uMsg);
    }
}

bool OrvaneMenu::formRules(QObject*, QEvent* event)
{
    const int type = event->type();
    // When the form is destroyed everything is undone, and the event still goes to the form.
    if (type == SupperClass::WindowDestroyed()) {
        endOfForm();
        return false;
    }
    if (!hostForm_) {
        return false;
    }
    // Command events are always consumed. ItemLeftClick is emitted only for identifiers above 1.
    if (type == strevant::platform::CommandEvent::eventType()) {
        const qint32 id = static_cast<strevant::platform::CommandEvent*>(event)->id();
        if (id > 1) {
            Q_EMIT ItemLeftClick(id);
        }
        return true;
    }
    // A bar set or replaced after the take-over is taken over in its turn.
    QMenuBar* current = qobject_cast<QMenuBar*>(hostForm_->menuWidget());
    if (current != barMenu_.data()) {
        // The old bar and every converted menu are restored first. barWindow_ is cleared so
        // takeOverBar sets it afresh. With no new bar, the conversion call only sets g_ActiveMenu.
        RestoreMenuItems();
        barMenu_ = current;
        barWindow_ = nullptr;
        if (current) {
            takeOverBar(current);
        }
        ConvertMenuToOwnerDraw(current, true);
        relayout();
    }
    return false;
}

bool OrvaneMenu::barRules(QMenuBar* bar, QEvent* event)
{
    switch (event->type()) {
    // The skin paints the whole bar, so Qt's own paint is suppressed.
    case QEvent::Paint:
        paintBar(bar, static_cast<QPaintEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* me = static_cast<QMouseEvent*>(event);
        // A right click reports the item's caption, or an empty string on empty bar space, and is
        // still passed on to the bar.
        if (me->button() == Qt::RightButton) {
            const QAction* a = bar->actionAt(me->position().toPoint());
            Q_EMIT MainBarRightClick(a ? itemText(captionOf(a, true)) : QString());
        }
        return false;
    }
    case QEvent::ActionAdded:
    case QEvent::ActionChanged:
    case QEvent::ActionRemoved:
        // Added, changed or removed actions get records and hooks without waiting for the next
        // item-height calculation.
        ConvertMenuToOwnerDraw(bar, true);
        return false;
    default:
        return false;
    }
}

bool OrvaneMenu::popupRules(QMenu* popup, QEvent* event)
{
    switch (event->type()) {
    // The skin paints the whole pop-up, so Qt's own paint is suppressed.
    case QEvent::Paint:
        paintPopup(popup);
        return true;
    case QEvent::Show:
        // Placement and the background capture happen on Show, before the pop-up paints over the
        // screen.
        placePopup(popup);
        return false;
    case QEvent::Hide:
        releasePopup(popup);
        Q_EMIT Highlight(QString());
        return false;
    case QEvent::MouseButtonRelease: {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            // A right click reports only when it lands on an item.
            if (const QAction* a = popup->actionAt(me->position().toPoint())) {
                Q_EMIT ItemRightClick(itemText(captionOf(a, false)));
            }
        }
        return false;
    }
    default:
        return false;
    }
}

bool OrvaneMenu::eventFilter(QObject* watched, QEvent* event)
{
    // An action's shortcut event is handled here. acceleratorAction_ marks the action while its
    // own event() runs and triggers it, so onActionTriggered can tag the identifier. The previous
    // value is restored for nested calls, or cleared if a handler deleted the action. Returning
    // true keeps the event from being delivered a second time.
    if (auto* action = qobject_cast<QAction*>(watched)) {
        if (event->type() == QEvent::Shortcut) {
            // A command chosen by its shortcut reports the accelerator flag
            // in the high word of its identifier.
            QAction* previous = acceleratorAction_;
            acceleratorAction_ = action;
            QPointer<QAction> alive(action);
            // Calling through QObject reaches the action's event() override.
            static_cast<QObject*>(action)->event(event);
            if (alive) {
                acceleratorAction_ = previous;
            } else {
                acceleratorAction_ = nullptr;
            }
            return true;
        }
        return false;
    }
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
        switch (event->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionChanged:
        case QEvent::ActionRemoved:
            // Only converted menus are reconverted, so their new actions get records before they
            // paint.
            if (isConverted(menu)) {
                ConvertMenuToOwnerDraw(menu, false);
            }
            break;
        default:
            break;
        }
    }
    return false;
}

void OrvaneMenu::onMenuAboutToShow()
{
    auto* menu = qobject_cast<QMenu*>(sender());
    if (!menu || !hostForm_) {
        return;
    }
    // The loop flag must be set before the Show event, because the show hook subclasses a pop-up
    // only during a loop. Converting here covers actions added since the last pass.
    inMenuLoop_ = true;
    openBarItem_ = -1;
    ConvertMenuToOwnerDraw(menu, false);
}

void OrvaneMenu::onActionTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    // Triggers are ignored while trackingPopup_ is set.
    if (!action || trackingPopup_) {
        return;
    }
    quint32 id = static_cast<quint32>(commandId(action));
    if (action == acceleratorAction_) {
        // For example, identifier 5 chosen by its shortcut is reported as 65541.
        id |= 0x10000u;
    }
    // Identifiers 0 and 1 are never reported, and three specific values are filtered out.
    if (id > 1 && id != 0x1000000u && id != 0x2000000u && id != 0x4000000u) {
        Q_EMIT ItemLeftClick(static_cast<qint32>(id));
    }
}

void OrvaneMenu::checkMenuLoopEnd()
{
    // Runs from a zero-delay timer after a release, so a pop-up shown in between keeps the loop
    // alive.
    if (inMenuLoop_ && popupSubclassList_.isEmpty()) {
        inMenuLoop_ = false;
        Q_EMIT Highlight(QString());
    }
}

// ---------------------------------------------------------------------------
// Pop-up windows

void OrvaneMenu::SubclassPopupMenuWindow(QMenu* popup)
{
    // Only converted menus are subclassed, and only during a menu loop. A window that already has
    // an entry is ignored.
    if (!inMenuLoop_ || !isConverted(popup)) {
        return;
    }
    const bool known = std::any_of(popupSubclassList_.cbegin(), popupSubclassList_.cend(),
                                   [popup](const PopupEntry& e) { return e.window == popup; });
    if (known) {
        return;
    }
    // The subclass object is parented to the control, so it is deleted with it if it is never
    // released.
    auto* subclass = new SupperClass(this);
    subclass->Subclass(popup, this);
    subclass->AddBeforeMsgs({QEvent::Paint, QEvent::Show, QEvent::Hide, QEvent::MouseButtonRelease,
                             SupperClass::WindowDestroyed()});
    popupSubclassList_.append(PopupEntry{popupKey(popup), popup, subclass});
}

void OrvaneMenu::releasePopup(const QObject* window)
{
    for (qsizetype i = 0; i < popupSubclassList_.size(); ++i) {
        if (popupSubclassList_.at(i).window != window) {
            continue;
        }
        const PopupEntry entry = popupSubclassList_.takeAt(i);
        entry.subclass->Unsubclass();
        // It may be the subclassing whose callback is running.
        entry.subclass->deleteLater();
        // The cached frame and background for the window go with its entry. The end-of-loop check
        // is deferred so the current event can finish first.
        popupFrameList_.remove(entry.key);
        popupBackgrounds_.remove(entry.key);
        QTimer::singleShot(0, this, &OrvaneMenu::checkMenuLoopEnd);
        return;
    }
}

OrvaneMenu::Selection OrvaneMenu::selectionFor(const QMenu* popup) const
{
    // Looks for the item that opened the pop-up: first the bar's active item, then the active item
    // of any other visible converted menu. Only the bar case records right justification. A
    // Selection with a null menu means no opener was found.
    Selection s;
    if (barMenu_) {
        QAction* a = barMenu_->activeAction();
        if (a && a->menu() == popup) {
            s.menu = barMenu_.data();
            s.fromBar = true;
            s.itemRect = globalRect(barMenu_, barMenu_->actionGeometry(a));
            s.rightJustified = captionOf(a, true).startsWith(TwoBlanks);
            return s;
        }
    }
    for (const ConvertedMenu& c : convertedMenus_) {
        QMenu* parent = c.menu.data();
        if (!parent || parent == popup || !parent->isVisible()) {
            continue;
        }
        QAction* a = parent->activeAction();
        if (a && a->menu() == popup) {
            s.menu = parent;
            s.itemRect = globalRect(parent, parent->actionGeometry(a));
            return s;
        }
    }
    return s;
}

void OrvaneMenu::placePopup(QMenu* popup)
{
    selection_ = selectionFor(popup);
    const QScreen* primary = QGuiApplication::primaryScreen();
    PopupPlacementInput in;
    in.wanted = popup->pos();
    in.size = popup->size();
    in.currentLeft = popup->x();
    in.hasSelection = selection_.menu != nullptr;
    in.fromBar = selection_.fromBar;
    in.selItem = selection_.itemRect;
    in.selRightJustified = selection_.rightJustified;
    in.screen = primary ? primary->geometry().size() : QSize();
    // popupEdgeOffset_ and popupKeepsX_ carry placement state from one pop-up to the next and are
    // read again by GetPopupFrameDC.
    const PopupPlacement placed = PlacePopup(in, popupEdgeOffset_, popupKeepsX_);
    popupEdgeOffset_ = placed.edgeOffset;
    popupKeepsX_ = placed.keepsX;
    if (placed.pos != popup->pos()) {
        popup->move(placed.pos);
    }
    popupLeft_ = placed.pos.x();
    popupTop_ = placed.pos.y();
    const QString key = popupKey(popup);
    // The frame is rebuilt for the new position, over a background captured where the pop-up will
    // stand.
    popupFrameList_.remove(key);
    popupBackgrounds_.insert(key, captureScreen(QRect(placed.pos, popup->size()), true));
}

QImage OrvaneMenu::captureScreen(const QRect& area, bool screenAllowed) const
{
    // An empty area yields a null image.
    if (area.isEmpty()) {
        return QImage();
    }
    if (screenAllowed) {
        QScreen* screen = QGuiApplication::screenAt(area.center());
        if (!screen) {
            screen = QGuiApplication::primaryScreen();
        }
        if (screen) {
            const QRect g = screen->geometry();
            const QImage shot = screen
                                    ->grabWindow(0, area.x() - g.x(), area.y() - g.y(),
                                                 area.width(), area.height())
                                    .toImage();
            if (!shot.isNull()) {
                // The grab is in screen-relative coordinates. It is scaled when its size differs
                // from the area's, for instance on a screen whose pixel ratio is not 1.
                return shot.size() == area.size()
                           ? shot.convertToFormat(QImage::Format_RGB32)
                           : shot.scaled(area.size()).convertToFormat(QImage::Format_RGB32);
            }
        }
    }
    // No screen to read: the host window's own rendering where it lies under
    // the area, the button face elsewhere.
    QImage out(area.size(), QImage::Format_RGB32);
    out.fill(rgbOf(syscolor::ButtonFace));
    if (hostForm_ && hostForm_->isVisible()) {
        QWidget* top = hostForm_->window();
        // The area is mapped into the top-level window and clipped to it. For example, an area at
        // screen (500,300) over a window whose origin is at (450,280) becomes local (50,20).
        const QRect local(top->mapFromGlobal(area.topLeft()), area.size());
        const QRect part = local & top->rect();
        if (!part.isEmpty()) {
            const QPixmap pm = top->grab(part);
            QPainter p(&out);
            p.drawPixmap(part.topLeft() - local.topLeft(), pm);
        }
    }
    return out;
}

const QImage& OrvaneMenu::GetPopupFrameDC(QMenu* popup)
{
    const QString key = popupKey(popup);
    const auto cached = popupFrameList_.constFind(key);
    // A cached frame is reused only while the pop-up's size is unchanged.
    if (cached != popupFrameList_.cend() && cached->size() == popup->size()) {
        return *cached;
    }
    QImage background = popupBackgrounds_.value(key);
    if (background.size() != popup->size()) {
        // The screen is read again only while the pop-up is hidden; once it is visible the screen
        // would show the pop-up itself, so the host's own rendering is used instead.
        background = captureScreen(QRect(popup->pos(), popup->size()), !popup->isVisible());
        popupBackgrounds_.insert(key, background);
    }
    PopupFrameInput in;
    in.size = popup->size();
    in.background = &background;
    const QList<QAction*> items = laidOutActions(popup);
    if (!items.isEmpty()) {
        in.firstItem = globalRect(popup, popup->actionGeometry(items.first()));
        in.lastItem = globalRect(popup, popup->actionGeometry(items.last()));
    }
    if (barMenu_) {
        QAction* a = barMenu_->activeAction();
        if (a && a->menu() == popup) {
            in.openedFromBarItem = true;
            in.barItem = globalRect(barMenu_, barMenu_->actionGeometry(a));
        }
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    in.screenHeight = primary ? primary->geometry().height() : 0;
    in.rightJustified = selection_.rightJustified;
    in.keepsX = popupKeepsX_;
    in.popupLeft = popup->x();
    // An offset below 2, including a negative one, is reset to 0 for this and later frames.
    if (popupEdgeOffset_ < 2) {
        popupEdgeOffset_ = 0;
    }
    MemDC image;
    BuildPopupFrame(image, look(), in);
    popupFrameList_.insert(key, *image.surface());
    // The reference points into popupFrameList_ and stays valid only until that hash is next
    // changed.
    return *popupFrameList_.constFind(key);
}

QImage OrvaneMenu::popupFrame(const QMenu* popup) const
{
    return popupFrameList_.value(popupKey(popup));
}

void OrvaneMenu::paintPopup(QMenu* popup)
{
    const int W = popup->width();
    const int H = popup->height();
    // copy() leaves the cached frame untouched by item drawing. The client area is cut out at
    // (1,2), matching the margins prepareMenu set.
    QImage window = GetPopupFrameDC(popup).copy();
    // The client area, as the frame image is laid under it.
    QImage client = window.copy(1, 2, W - 2 * DlgFrameWidth + 1, H - 2 * DlgFrameWidth + 2);
    MemDC hdc;
    hdc.initLent(&client);

    const MenuLook lk = look();
    Events events(this);
    const QList<QAction*> items = laidOutActions(popup);
    const qint32 lastId = items.isEmpty() ? 0 : commandId(items.last());
    // sideBarKind also sets sideBarCaption_, which the picture look-ups below read, so it must run
    // first.
    const int kind = sideBarKind(popup);
    std::optional<IconEntry> sidePicture;
    if (kind == 1) {
        sidePicture = isOn(MenuSwitch::ForceSetBitmap) ? CaptionIconEntry(sideBarCaption_)
                                                       : FindIconByCaption(sideBarCaption_);
    } else if (kind == 2) {
        sidePicture = SideBarPicEntry(sideBarCaption_);
    }
    for (QAction* a : items) {
        const std::optional<MenuItemRecord> rec = GetMenuItemRecord(itemData(popup, a));
        // A stale index, a changed identifier or a record for another menu means the item is
        // skipped, and the highlight is cleared.
        if (!rec || rec->ID != commandId(a) || rec->hMenu.data() != popup) {
            Q_EMIT Highlight(QString());
            continue;
        }
        PopupItem item;
        item.caption = rec->Caption;
        item.id = rec->ID;
        item.fType = rec->fType;
        item.state = stateOf(a);
        item.selected = popup->activeAction() == a;
        item.isLast = rec->ID == lastId;
        item.picture = itemPicture(itemText(rec->Caption));
        item.sideBarKind = kind;
        item.sideBarPicture = sidePicture;
        // Shifting by (-1,-2) moves the item from the pop-up's coordinates into the client
        // image's.
        const QRect g = popup->actionGeometry(a).translated(-1, -2);
        DrawPopupItem(hdc, barMemDC_, g.x(), g.y(), g.x() + g.width(), g.y() + g.height(), item,
                      lk, &events);
    }
    {
        QPainter wp(&window);
        wp.drawImage(1, 2, client);
    }
    QPainter p(popup);
    p.drawImage(0, 0, window);
}

// ---------------------------------------------------------------------------
// The bar

void OrvaneMenu::paintBar(QMenuBar* bar, QPaintEvent* event)
{
    // The bar is composed off screen on the system menu colour, then copied in one step.
    QImage image(bar->size(), QImage::Format_RGB32);
    image.fill(rgbOf(syscolor::Menu));
    MemDC hdc;
    hdc.initLent(&image);

    QList<BarItemInfo> items;
    const auto actions = bar->actions();
    for (QAction* a : actions) {
        const QRect g = bar->actionGeometry(a);
        if (g.isEmpty() || qobject_cast<QWidgetAction*>(a)) {
            continue;
        }
        items.append(BarItemInfo{captionOf(a, true), commandId(a), stateOf(a), winRect(g),
                                 itemData(bar, a)});
    }
    BarDrawnItem drawn;
    bool hasDrawn = false;
    // The active item is drawn Selected when its pop-up is open, when the mouse is held on an item
    // without a menu, or when the bar has focus; otherwise it is drawn HotLight.
    if (QAction* a = bar->activeAction(); a && !bar->actionGeometry(a).isEmpty()) {
        const std::optional<MenuItemRecord> rec = GetMenuItemRecord(itemData(bar, a));
        if (rec && rec->ID == commandId(a) && rec->hMenu.data() == bar) {
            const bool popupOpen = a->menu() && a->menu()->isVisible();
            const bool pressed = !a->menu() && (QGuiApplication::mouseButtons() & Qt::LeftButton);
            const bool pushed = popupOpen || pressed || bar->hasFocus();
            drawn.rect = winRect(bar->actionGeometry(a));
            drawn.caption = rec->Caption;
            drawn.id = rec->ID;
            drawn.state = stateOf(a);
            drawn.itemState = pushed ? ods::Selected : ods::HotLight;
            drawn.itemData = itemData(bar, a);
            hasDrawn = true;
        } else {
            Q_EMIT Highlight(QString());
        }
    }
    Events events(this);
    PaintBarItem(hdc, barMemDC_, bar->size(), items, hasDrawn ? &drawn : nullptr, look(), &events,
                 openBarItem_);
    {
        QPainter p(bar);
        p.drawImage(0, 0, image);
    }
    // The pushed item's shadow reaches into its neighbour: a partial repaint
    // asks for a whole one.
    if (!event->rect().contains(bar->rect())) {
        bar->update();
    }
}

// ---------------------------------------------------------------------------
// Measuring and the picture look-ups

QSize OrvaneMenu::measureItem(const QWidget* menuWidget, const QString& caption,
                              bool separator) const
{
    // A bar caption with exactly one leading blank measures as a separator, matching
    // ConvertMenuToOwnerDraw. Whether a pop-up has a side bar changes the width.
    const MenuLook lk = look();
    const bool mainBar = qobject_cast<const QMenuBar*>(menuWidget) != nullptr;
    quint32 type = separator ? mft::Separator : 0;
    if (mainBar && caption.startsWith(Blank) && !caption.startsWith(TwoBlanks)) {
        type |= mft::Separator;
    }
    bool sideBar = false;
    if (!mainBar) {
        if (const auto* menu = qobject_cast<const QMenu*>(menuWidget)) {
            sideBar = sideBarKind(menu) != 0;
        }
    }
    QSize size = MeasureMenuItem(lk, caption, type, mainBar, sideBar);
    // The menu manager widens every owner-drawn item by twice the menu
    // font's average character width.
    size.rwidth() += 2 * QFontMetrics(lk.menuFont).averageCharWidth();
    return size;
}

std::optional<IconEntry> OrvaneMenu::CaptionIconEntry(const QString& caption) const
{
    // Looked up by '#' plus the caption. An entry without a picture counts as missing.
    const IconEntry* e = captionIconList_.find(QLatin1Char('#') + caption);
    return e && e->hasPicture() ? std::optional<IconEntry>(*e) : std::nullopt;
}

std::optional<IconEntry> OrvaneMenu::SideBarPicEntry(const QString& caption) const
{
    // Same rule as CaptionIconEntry, against the side bar picture list.
    const IconEntry* e = sideBarPicList_.find(QLatin1Char('#') + caption);
    return e && e->hasPicture() ? std::optional<IconEntry>(*e) : std::nullopt;
}

QList<QAction*> OrvaneMenu::formMenuActions() const
{
    // Walks depth first and collects every action, separators and widget actions included.
    // Submenus deeper than 32 levels are not entered, and std::function makes the lambda's
    // recursion possible.
    QList<QAction*> list;
    if (!barMenu_) {
        return list;
    }
    const std::function<void(const QWidget*, int)> walk = [&](const QWidget* w, int depth) {
        const auto actions = w->actions();
        for (QAction* a : actions) {
            list.append(a);
            if (a->menu() && depth < 32) {
                walk(a->menu(), depth + 1);
            }
        }
    };
    walk(barMenu_, 0);
    return list;
}

std::optional<IconEntry> OrvaneMenu::FindIconByCaption(const QString& caption) const
{
    // The first action whose text, passed through itemText, equals the caption decides. If that
    // action has no picture the result is empty, even when a later action with the same caption
    // has one.
    const QList<QAction*> actions = formMenuActions();
    for (const QAction* a : actions) {
        if (itemText(a->text()) == caption) {
            const IconEntry* e = iconList_.find(QLatin1Char('#') + menuControlName(a));
            return e && e->hasPicture() ? std::optional<IconEntry>(*e) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<IconEntry> OrvaneMenu::itemPicture(const QString& text) const
{
    // ForceSetBitmap looks up the caption-keyed list; otherwise the lookup goes through the
    // actions' control names.
    return isOn(MenuSwitch::ForceSetBitmap) ? CaptionIconEntry(text) : FindIconByCaption(text);
}

bool OrvaneMenu::HasBarItemSideBar(const QMenu* menu) const
{
    // Although the method is const, it writes sideBarCaption_, which paintPopup reads next. The
    // bar is found as the first record marked MainBar.
    sideBarCaption_.clear();
    const auto bar = std::find_if(menuItemList_.cbegin(), menuItemList_.cend(),
                                  [](const MenuItemRecord& r) { return r.MainBar; });
    if (bar == menuItemList_.cend() || !bar->hMenu) {
        return false;
    }
    const auto actions = bar->hMenu->actions();
    for (const QAction* a : actions) {
        // The bar item whose submenu is this menu decides the result; NUL characters are removed
        // from its caption before the look-up.
        if (a->menu() != menu) {
            continue;
        }
        QString text = captionOf(a, true);
        text.remove(QChar(0));
        if (itemPicture(text)) {
            sideBarCaption_ = text;
            return true;
        }
        return false;
    }
    return false;
}

bool OrvaneMenu::HasLastItemSideBar(const QMenu* menu) const
{
    sideBarCaption_.clear();
    // Uses the menu's last action even when it is a separator or not on screen.
    const auto actions = menu->actions();
    if (actions.isEmpty()) {
        return false;
    }
    QString text = captionOf(actions.last(), false);
    text.remove(QChar(0));
    if (SideBarPicEntry(text)) {
        sideBarCaption_ = text;
        return true;
    }
    return false;
}

int OrvaneMenu::sideBarKind(const QMenu* menu) const
{
    // 0 means no side bar, 1 a picture taken from the opening bar item, and 2 a picture for the
    // last item. The bar item check wins when both apply.
    if (!isOn(MenuSwitch::ShowSideBar)) {
        return 0;
    }
    if (HasBarItemSideBar(menu)) {
        return 1;
    }
    if (isOn(MenuSwitch::SideBarPicForLastMenuItem) && HasLastItemSideBar(menu)) {
        return 2;
    }
    return 0;
}

} // namespace velloran
