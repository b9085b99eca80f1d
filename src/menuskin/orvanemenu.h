#pragma once

#include "menuskin/iconlist.h"
#include "menuskin/memdc.h"
#include "menuskin/menucolors.h"
#include "menuskin/menupainter.h"
#include "menuskin/supperclass.h"
#include "menuskin/velloran_global.h"
#include "platform/controlhost.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QPair>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPaintEvent;
class QWidget;

namespace velloran {

using strevant::platform::ControlPicture;
using strevant::platform::PropertyBag;

class MenuSkinStyle;

// The dynamic property of a QAction that holds its command identifier. A
// host may set it before the take-over; otherwise the control numbers the
// actions from 2 in menu order (bar items, then each menu depth first).
inline constexpr char CommandIdProperty[] = "velloranCommandId";

// The arguments of SetCustomAttributes. A colour of 0, and a side-bar
// direction or picture place of 0, leave the property as it is; the three
// switches are always taken.
struct CustomAttributes {
    bool ShowMainBarGradient = false;
    qint32 MainBarGradientDire = 0;
    bool ShowMenuBarGradient = false;
    std::array<OleColor, MenuColorCount> colors{}; // indexed by MenuColor
    bool ShowSideBarGradient = false;
    qint32 SideBarBkGradientDire = 0;
    qint32 SideBarPicFlag = 0;

    OleColor& operator[](MenuColor c) { return colors[static_cast<std::size_t>(c)]; }
    OleColor operator[](MenuColor c) const { return colors[static_cast<std::size_t>(c)]; }
};

// The ready-made palette of a draw style (0 to 4), worked out against the
// current MenuBack; nothing for other values.
VELLORAN_EXPORT std::optional<CustomAttributes> menuStylePalette(qint32 style,
                                                                 OleColor previousMenuBack);

// The colour-scheme name of the active visual style; there are no visual
// styles here, so it is always empty.
VELLORAN_EXPORT QString GetThemeColorName();
// The draw style that follows the colour-scheme name ("NormalColor" blue,
// "HomeStead" olive green, "Metallic" silver); -1 for any other name.
VELLORAN_EXPORT qint32 systemThemeStyle();

// What the control remembers of one converted menu item.
struct MenuItemRecord {
    QPointer<QWidget> hMenu; // the QMenuBar or QMenu holding the item
    QString Caption;         // its text as found, a Tab and the shortcut included
    quint32 fType = 0;       // the type after conversion (mft:: bits)
    bool MainBar = false;
    qint32 ID = 0;
};

// The menu skin control. It takes over a main window's menu bar and its
// pop-up menus: the bar and every pop-up are measured through a proxy style
// and painted by the control's painters in paint-event filters, pop-ups are
// placed so that their open edge meets the bar item, and the control raises
// its events while the actions' own handlers still run.
//
// Property puts behave as the classic control's: colours given as system
// colour references are stored as their current RGB value; propertyChanged
// reports each change (an empty name stands for all properties). The events
// are signals; the font events pass their arguments by reference so that a
// handler can change the item's font and colours.
class VELLORAN_EXPORT OrvaneMenu : public QObject, private ISupperClass {
    Q_OBJECT

public:
    static constexpr int DlgFrameWidth = 3;

    explicit OrvaneMenu(QObject* parent = nullptr);
    ~OrvaneMenu() override;

    // The entry for a main window: a control owned by the window, loaded
    // from the window's saved properties, which takes over the window's menu
    // bar and pop-up menus at once.
    static OrvaneMenu* attach(QMainWindow* window, const PropertyBag& savedProperties);

    // --- properties
    qint32 SideBarBkGradientDire() const { return sideBarBkGradientDire_; }
    void putSideBarBkGradientDire(qint32 value);
    qint32 SideBarPicFlag() const { return sideBarPicFlag_; }
    void putSideBarPicFlag(qint32 value);
    qint32 MainBarGradientDire() const { return mainBarGradientDire_; }
    void putMainBarGradientDire(qint32 value);
    qint32 DrawStyle() const { return drawStyle_; }
    void putDrawStyle(qint32 value);
    OleColor color(MenuColor which) const { return colors_[static_cast<std::size_t>(which)]; }
    void putColor(MenuColor which, OleColor value);
    qint16 SideBarWidth() const { return sideBarWidth_; }
    void putSideBarWidth(qint16 value);
    qint32 BitmapSize() const { return bitmapSize_; }
    void putBitmapSize(qint32 value);
    qint32 MainSepWidth() const { return mainSepWidth_; }
    void putMainSepWidth(qint32 value);
    bool isOn(MenuSwitch which) const { return switches_[static_cast<std::size_t>(which)]; }
    void putSwitch(MenuSwitch which, bool value);
    const ControlFont& Font() const { return font_; }
    void putFont(const ControlFont& value);

    // --- persistence
    // A newly placed control: the Init values and the ambient font.
    void initProperties(const ControlFont& ambientFont);
    // Reads every property by itself (a failing read keeps the value), the
    // icon list, switches the application's menu fade and animation off,
    // prepares the fonts and takes over the container when one is given.
    void readProperties(const PropertyBag& bag, const ControlFont& ambientFont,
                        QMainWindow* container);
    void writeProperties(PropertyBag& bag) const;

    // --- take-over
    void Init(QMainWindow* hwnd);

    // --- picture lists
    const IconList& iconList() const { return iconList_; }
    IconList GetIconList() const { return iconList_; }
    void SetIconList(const IconList& list);
    const IconList& captionIconList() const { return captionIconList_; }
    const IconList& sideBarPicList() const { return sideBarPicList_; }

    // --- state
    QMainWindow* hostForm() const;
    QMenuBar* barMenu() const;
    int TextItemHeight() const { return textItemHeight_; }
    int ItemHeight() const { return itemHeight_; }
    const QList<MenuItemRecord>& menuItemList() const { return menuItemList_; }
    // Record `index` (1-based, the item data), or nothing.
    std::optional<MenuItemRecord> GetMenuItemRecord(int index) const;
    // The item data of an action in a menu or the bar; 0 when unconverted.
    int itemData(const QWidget* menu, const QAction* action) const;
    // The action's command identifier (0 while it has none).
    static qint32 commandId(const QAction* action);
    bool inMenuLoop() const { return inMenuLoop_; }
    qint32 openBarItem() const { return openBarItem_; }
    // The font the items are measured and drawn in.
    QFont menuFont() const;
    // The properties as the painters read them.
    MenuLook look() const;
    // The frame image of an open pop-up; null when it has none yet.
    QImage popupFrame(const QMenu* popup) const;

    // Measures an item for the style; menuWidget is the QMenuBar or QMenu.
    QSize measureItem(const QWidget* menuWidget, const QString& caption, bool separator) const;

    // --- methods
    // Pictures by caption. A picture that is no object removes the icon.
    void SetBitmapByCaption(const QString& sCaption, const ControlPicture& Pic,
                            OleColor MaskColor = 0xFF00FFu);
    void SetSideBarPicByCaption(const QString& sLastMenuItemCaption, const ControlPicture& Pic,
                                OleColor MaskColor = 0xFF00FFu);
    // Colour schemes: stored directly, without PropertyChanged.
    void SetCustomAttributes(const CustomAttributes& args);
    void SetMenuStyle(qint32 Menustyle);
    void AutoThemeWithSystem();
    // The menu functions on handles (see menuhandles.h).
    qint32 InsertMenuItemAPI(const QString& Caption, quint32 hMenu, qint32 ID, quint32 hSubMenu,
                             bool bSeparator = false, bool bDisabled = false,
                             bool bChecked = false);
    // A null bByPosition counts as False.
    qint32 EnableMenuItemApi(quint32 hMenu, qint32 lPositionOrId, bool bEnable,
                             const QVariant& bByPosition = QVariant(true));
    qint32 DestroyMenuAPI(quint32 hMenu);
    qint32 CreateMenuAPI();
    qint32 CreatePopupMenuApi();
    void SetMenuApi(quint32 hwnd, quint32 hMenu);
    void DrawMenuBarApi(quint32 hwnd);
    // Shows the menu for the container's window at the pointer or at (X, y)
    // in screen pixels, its bottom there when PopUp is True; 1 when it was
    // shown, 0 on error. The chosen item's command goes to the container as
    // a CommandEvent; on a taken-over form that raises ItemLeftClick, and the
    // pop-up is drawn skinned.
    qint32 TrackPopupMenuAPI(quint32 hMenu, qint32 X = 0, qint32 y = 0, bool PopAtCursorPos = true,
                             bool PopUp = false);
    // The container's menu items in menu order (bar items, each followed by
    // its menu depth first); a separator's caption is "-".
    QList<QAction*> GetContainerMenus() const;

Q_SIGNALS:
    void propertyChanged(const QString& name);

    void Highlight(const QString& Caption);
    void CustomDrawItemFont(strevant::platform::ControlFont& Font, const QString& Caption,
                            strevant::platform::OleColor& ForeColour);
    void CustomDrawItemHoverFont(strevant::platform::ControlFont& SelectedFont,
                                 const QString& Caption,
                                 strevant::platform::OleColor& SelectedForeColour,
                                 strevant::platform::OleColor& SelectedBackColour,
                                 strevant::platform::OleColor& SelectedBorderColour);
    void ItemRightClick(const QString& Caption);
    void ItemLeftClick(qint32 ID);
    void MainBarRightClick(const QString& Caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class MenuHookSink;
    class Events;

    struct ConvertedMenu {
        QPointer<QMenu> menu;
        QMargins margins;
        QFont font;
        bool fontSet = false;
        bool collapsible = true;
    };
    struct PopupEntry {
        QString key;
        const QObject* window = nullptr; // identity only
        SupperClass* subclass = nullptr;
    };
    struct Selection {
        QPointer<QWidget> menu; // the bar or pop-up holding the selected item
        bool fromBar = false;
        WinRect itemRect; // screen
        bool rightJustified = false;
    };

    // ISupperClass
    void After(bool& lReturn, QObject* hwnd, QEvent* uMsg) override;
    void Before(bool& bHandled, QObject* hwnd, QEvent*& uMsg) override;

    void changed(const QString& name);
    void redrawMenuBar();
    void refreshFonts();
    void CalcItemHeight();
    void relayout();
    void ConvertMenuToOwnerDraw(QWidget* menu, bool mainBar);
    int AddMenuItemRecord(QWidget* menu, const QString& caption, quint32 fType, bool mainBar,
                          qint32 id);
    void RestoreMenuItems();
    void takeOverBar(QMenuBar* bar);
    void releaseBar();
    void prepareMenu(QMenu* menu);
    bool isConverted(const QMenu* menu) const;
    void SubclassPopupMenuWindow(QMenu* popup);
    void releasePopup(const QObject* window);
    // The form's end: everything let go and the lists emptied.
    void endOfForm();
    // Lets go of the form's menus and windows.
    void letGoOfForm();
    qint32 ensureCommandId(QAction* action);
    QString captionOf(const QAction* action, bool mainBar) const;

    bool formRules(QObject* hwnd, QEvent* event);
    bool barRules(QMenuBar* bar, QEvent* event);
    bool popupRules(QMenu* popup, QEvent* event);
    void paintBar(QMenuBar* bar, QPaintEvent* event);
    void paintPopup(QMenu* popup);
    void placePopup(QMenu* popup);
    Selection selectionFor(const QMenu* popup) const;
    const QImage& GetPopupFrameDC(QMenu* popup);
    QImage captureScreen(const QRect& area, bool screenAllowed) const;

    std::optional<IconEntry> CaptionIconEntry(const QString& caption) const;
    std::optional<IconEntry> SideBarPicEntry(const QString& caption) const;
    std::optional<IconEntry> FindIconByCaption(const QString& caption) const;
    std::optional<IconEntry> itemPicture(const QString& text) const;
    bool HasBarItemSideBar(const QMenu* menu) const;
    bool HasLastItemSideBar(const QMenu* menu) const;
    int sideBarKind(const QMenu* menu) const;
    QList<QAction*> formMenuActions() const;

    void onMenuAboutToShow();
    void onActionTriggered();
    void checkMenuLoopEnd();

    // properties
    // A constructed control holds zeros until its properties are set up.
    qint32 sideBarBkGradientDire_ = 0;
    qint32 sideBarPicFlag_ = 0;
    qint32 mainBarGradientDire_ = 0;
    qint32 drawStyle_ = 0;
    std::array<OleColor, MenuColorCount> colors_{};
    qint16 sideBarWidth_ = 0;
    qint32 bitmapSize_ = 0;
    qint32 mainSepWidth_ = 0;
    std::array<bool, MenuSwitchCount> switches_{};
    ControlFont font_;
    ControlFont ambientFont_;

    IconList iconList_;
    IconList captionIconList_;
    IconList sideBarPicList_;
    mutable QString sideBarCaption_;

    // take-over
    QPointer<QMainWindow> hostForm_;
    QPointer<QMenuBar> barMenu_;
    std::unique_ptr<SupperClass> formSubclass_;
    std::unique_ptr<SupperClass> barSubclass_;
    std::unique_ptr<SupperClass> mdiClientSubclass_;
    std::unique_ptr<MenuSkinStyle> style_;
    bool barFontSet_ = false;
    QFont barFont_;
    QList<ConvertedMenu> convertedMenus_;
    QList<PopupEntry> popupSubclassList_;
    QHash<QString, QImage> popupFrameList_;
    QHash<QString, QImage> popupBackgrounds_;
    QList<MenuItemRecord> menuItemList_;
    QHash<QPair<const QWidget*, const QAction*>, int> itemData_;
    MemDC barMemDC_;
    std::optional<QFont> systemMenuFont_;
    std::optional<QFont> controlFontHandle_;
    QList<QPointer<QAction>> hookedActions_;
    const QObject* hostWindow_ = nullptr; // identity only
    const QObject* barWindow_ = nullptr;  // identity only
    int textItemHeight_ = 0;
    int itemHeight_ = 0;
    qint32 openBarItem_ = -1;
    qint32 nextCommandId_ = 2;
    int converting_ = 0;

    bool inMenuLoop_ = false;
    bool trackingPopup_ = false;
    Selection selection_;
    int popupLeft_ = 0;
    int popupTop_ = 0;
    int popupEdgeOffset_ = 0;
    bool popupKeepsX_ = false;
    QAction* acceleratorAction_ = nullptr;
};

// The name part of an icon key: the item's object name, followed by ":" and
// its "Index" property when it is an element of an item array.
VELLORAN_EXPORT QString menuControlName(const QAction* action);
// An item's caption as a menu control gives it: "-" for a separator.
VELLORAN_EXPORT QString menuCaption(const QAction* action);

// The saved properties of the main window's menu control (OrvaneMenu1).
VELLORAN_EXPORT PropertyBag mainWindowMenuProperties();

} // namespace velloran
