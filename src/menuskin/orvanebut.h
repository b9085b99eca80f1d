/*
 * Declares a skinned button widget and the small value types around it. Style, area side and
 * nine-point alignment are plain enumerations, while colours, Boolean switches and pixel offsets
 * are indexed enumerations that address flat arrays. The put methods change properties and feed a
 * layout pass whose rectangles are kept as members. The Draw methods and paintLook then compose
 * the normal, hover or pressed look into surface_. Qt input handlers pass through the host-style
 * methods, which emit signals with by-reference arguments, and a timer drives the hover check.
 */
#pragma once

#include "menuskin/memdc.h"
#include "menuskin/menucolors.h"
#include "menuskin/menupainter.h"
#include "menuskin/velloran_global.h"
#include "platform/controlhost.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

// Forward declarations are enough because the class holds only pointers to these types.
class QMenu;
class QShortcut;
class QTimer;

namespace velloran {

using strevant::platform::ControlFont;
using strevant::platform::ControlPicture;
using strevant::platform::ControlSite;
using strevant::platform::PropertyBag;

// Values for ButtonAppearance, which buttonAppearance_ starts at sbButCoolButton.
enum sbButStyle : qint32 {
    sbButCoolButton = 0,
    sbButSeperator = 1,
    sbButUp_Down = 2,
};

// Values for CaptionAreaLayout, which captionAreaLayout_ starts at sbRight.
enum sbAreaLayout : qint32 {
    sbLeft = 0,
    sbRight = 1,
    sbTop = 2,
    sbBottom = 3,
};

// Values for CaptionLayout and PictureLayout, both starting at sbMiddleCenter. Rows run bottom
// first and columns run left to right, so value / 3 gives the row and value % 3 the column; for
// example sbTopRight = 8 gives row 2, column 2.
enum sbLayout : qint32 {
    sbBottomLeft = 0,
    sbBottomCenter = 1,
    sbBottomRight = 2,
    sbMiddleLeft = 3,
    sbMiddleCenter = 4,
    sbMiddleRight = 5,
    sbTopLeft = 6,
    sbTopCenter = 7,
    sbTopRight = 8,
};

// The button's colour properties in member (and save) order.
enum class ButColor : int {
    DownColorXP,
    DownColorStar,
    DownColorEnd,
    OverColorXP,
    OverColorStar,
    OverColorEnd,
    CheckedColorXP,
    CheckedColorStar,
    CheckedColorEnd,
    CheckOverColorStar,
    CheckOverColorEnd,
    SepForeColor,
    EdgeColor,
    ActionAsMenuEdgeColor,
    DisabledEdgeColor,
    BackColor,
    ForeColor,
    OverForeColor,
    DownForeColor,
    DisabledForeColor,
};
// Must equal the number of ButColor enumerators, because it sizes colors_ and
// ButtonAttributes::colors, and those enumerators index them with no bounds check.
inline constexpr int ButColorCount = 20;

// The Boolean properties in member order.
enum class ButSwitch : int {
    ShowShadow,
    ShowCaption,
    Check,
    EnableDblClick,
    AutoWordBreak,
    HotKeyDynamicEffect,
    ShowEdgeOnNoFocus,
    ShowFocusRect,
    ShowPictureFixSize,
    IgnoeDisEnabledEffect,
    ShowGradient,
};
// Must equal the number of ButSwitch enumerators, because it sizes switches_, which flag() and
// putFlag() index directly.
inline constexpr int ButSwitchCount = 11;

// The 16-bit pixel properties in member order.
enum class ButOffset : int {
    CaptionOffsetBottom,
    CaptionOffsetLeft,
    CaptionOffsetRight,
    CaptionOffsetTop,
    PictureOffsetBottom,
    PictureOffsetLeft,
    PictureOffsetRight,
    PictureOffsetTop,
    ShadowOffset,
    FoucsRectOffSet,
    Up_DownWidht,
};
// Must equal the number of ButOffset enumerators, because it sizes offsets_, which offset() and
// putOffset() index directly.
inline constexpr int ButOffsetCount = 11;

// A rectangle as the layout keeps it: right and bottom lie outside.
using ButRect = WinRect;

VELLORAN_EXPORT const char* butColorName(ButColor c);
VELLORAN_EXPORT OleColor butColorDefault(ButColor c);

// The arguments of the button's SetCustomAttributes; a colour of 0 leaves
// the property as it is.
struct ButtonAttributes {
    bool ShowGradient = false;
    qint32 ButtonGradientDire = 0;
    std::array<OleColor, ButColorCount> colors{};
    // The enumerator itself becomes the array index, so c must be one of the ButColor values; the
    // index is not checked.
    OleColor& operator[](ButColor c) { return colors[static_cast<std::size_t>(c)]; }
    OleColor operator[](ButColor c) const { return colors[static_cast<std::size_t>(c)]; }
};
// The optional return means a style value can yield no palette at all, and callers must test it
// before use.
VELLORAN_EXPORT std::optional<ButtonAttributes> buttonStylePalette(qint32 style);

// A flat button in the menu skin's look: a picture area and a caption area,
// a separator line or a split button with a drop-down part. Each look is
// composed in a memory surface and copied to a persistent image the paint
// event shows. Events are signals; by-reference arguments may be changed by
// a directly connected handler.
class VELLORAN_EXPORT OrvaneBut : public QWidget {
    Q_OBJECT

public:
    static constexpr char ClassName[] = "OrvaneBut";

    // The widget starts from the member initialisers below; colours, switches and offsets are zero
    // until something writes them.
    explicit OrvaneBut(QWidget* parent = nullptr);
    ~OrvaneBut() override;

    // The site is copied into site_, so later changes to the caller's object do not reach the
    // button.
    void setSite(const ControlSite& site) { site_ = site; }
    const ControlSite& site() const { return site_; }

    // --- persistence
    void initProperties();
    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag) const;

    // --- properties
    qint32 DrawStyle() const { return drawStyle_; }
    void putDrawStyle(qint32 value);
    // These indexed accessors read the arrays directly; the named accessors below wrap them so
    // both forms reach the same storage.
    OleColor color(ButColor c) const { return colors_[static_cast<std::size_t>(c)]; }
    void putColor(ButColor c, OleColor value);
    bool flag(ButSwitch s) const { return switches_[static_cast<std::size_t>(s)]; }
    void putFlag(ButSwitch s, bool value);
    qint16 offset(ButOffset o) const { return offsets_[static_cast<std::size_t>(o)]; }
    void putOffset(ButOffset o, qint16 value);

    // Convenience wrappers over flag, offset and color for properties used by name; a put through
    // either form changes the same array entry.
    bool Check() const { return flag(ButSwitch::Check); }
    void putCheck(bool v) { putFlag(ButSwitch::Check, v); }
    bool IgnoeDisEnabledEffect() const { return flag(ButSwitch::IgnoeDisEnabledEffect); }
    void putIgnoeDisEnabledEffect(bool v) { putFlag(ButSwitch::IgnoeDisEnabledEffect, v); }
    qint16 FoucsRectOffSet() const { return offset(ButOffset::FoucsRectOffSet); }
    void putFoucsRectOffSet(qint16 v) { putOffset(ButOffset::FoucsRectOffSet, v); }
    qint16 Up_DownWidht() const { return offset(ButOffset::Up_DownWidht); }
    void putUp_DownWidht(qint16 v) { putOffset(ButOffset::Up_DownWidht, v); }
    OleColor EdgeColor() const { return color(ButColor::EdgeColor); }

    qint32 ButtonGradientDire() const { return buttonGradientDire_; }
    void putButtonGradientDire(qint32 value);
    qint32 CaptionAreaLayout() const { return captionAreaLayout_; }
    void putCaptionAreaLayout(qint32 value);
    qint32 CaptionLayout() const { return captionLayout_; }
    void putCaptionLayout(qint32 value);
    qint32 PictureLayout() const { return pictureLayout_; }
    void putPictureLayout(qint32 value);
    qint32 ButtonAppearance() const { return buttonAppearance_; }
    void putButtonAppearance(qint32 value);
    double CaptionAreaPercent() const { return captionAreaPercent_; }
    void putCaptionAreaPercent(double value);
    double PicAreaFixHeight() const { return picAreaFixHeight_; }
    void putPicAreaFixHeight(double value);
    double PicAreaFixWidth() const { return picAreaFixWidth_; }
    void putPicAreaFixWidth(double value);
    const QString& Caption() const { return caption_; }
    void putCaption(const QString& value);
    const ControlPicture& ButtonPicture() const { return picture_; }
    void putButtonPicture(const ControlPicture& value);
    // Enabled reads QWidget's own enabled state, so no member mirrors it.
    bool Enabled() const { return isEnabled(); }
    void putEnabled(bool value);
    const ControlPicture& MouseIcon() const { return mouseIcon_; }
    void putMouseIcon(const ControlPicture& value);
    qint16 MousePointer() const { return mousePointer_; }
    void putMousePointer(qint16 value);
    const ControlFont& Font() const { return font_; }
    void putFont(const ControlFont& value);
    // winId() gives the widget a native window if it has none, so calling hwnd() has that side
    // effect; the id is narrowed to 32 bits.
    quint32 hwnd() const { return static_cast<quint32>(winId()); }
    quint32 hDC() const { return 0; }

    // --- methods
    void Refresh();
    void ForceRefresh();
    // The container's menu under the button (or at (X, y) of the container),
    // the button shown checked in the menu edge colour meanwhile; Check and
    // EdgeColor come back on every exit.
    void PopMenu(QMenu* ObjMenu, bool AutoPostion = true, qint32 X = 0, qint32 y = 0, bool PopUp = false);
    QVariant TrackPopupMenuAPI(quint32 hMenu, bool AutoPostion = true, qint32 X = 0, qint32 y = 0,
                               bool PopUp = false);
    void SetCustomAttributes(const ButtonAttributes& args);
    void SetButtonStyle(qint32 ButtonStyle);
    void AutoThemeWithSystem();

    // The container marks the button as its default (Enter) or cancel (Esc)
    // button; the key then reaches the access-key handler.
    void setDefaultButton(bool on);
    void setCancelButton(bool on);

    // --- layout state
    bool layoutOK() const { return layoutOK_; }
    ButRect rcClient() const { return rcClient_; }
    ButRect rcPicArea() const { return rcPicArea_; }
    ButRect rcCapArea() const { return rcCapArea_; }
    ButRect rcPicInner() const { return rcPicInner_; }
    ButRect rcCapInner() const { return rcCapInner_; }
    ButRect rcCapText() const { return rcCapText_; }
    ButRect rcUpDown() const { return rcUpDown_; }
    ButRect rcArrow() const { return rcArrow_; }
    // picturePos and separatorLine both read rcPicPos_, so that one rectangle serves both as the
    // picture origin and as the separator line.
    QPoint picturePos() const { return {rcPicPos_.left, rcPicPos_.top}; }
    ButRect separatorLine() const { return rcPicPos_; }
    bool showPicArea() const { return showPicArea_; }
    bool showCapArea() const { return showCapArea_; }
    quint32 textFlags() const { return textFlags_; }
    qint16 state() const { return state_; }
    bool mouseOver() const { return mouseOver_; }
    // The registered access key (lower case), or none.
    QChar accessKey() const { return accessKey_; }
    // Returns a reference to the member, so its contents change when the next look is composed.
    const QImage& surfaceImage() const { return surface_; }

    // --- input as the host delivers it (the Qt handlers call these)
    void hostMouseDown(qint16 Button, qint16 Shift, float X, float Y);
    void hostMouseMove(qint16 Button, qint16 Shift, float X, float Y);
    void hostMouseUp(qint16 Button, qint16 Shift, float X, float Y);
    void hostClick();
    void hostDblClick();
    void hostKeyDown(qint16 KeyCode, qint16 Shift);
    void hostKeyPress(qint16 KeyAscii);
    void hostKeyUp(qint16 KeyCode, qint16 Shift);
    void hostAccessKey(qint16 KeyAscii);
    // The 5 ms hover check.
    void overTick();
    bool overTimerOn() const;

Q_SIGNALS:
    // Emitted through changed() with the property's name.
    void propertyChanged(const QString& name);
    void Click();
    void DblClick();
    void KeyDown(qint16& KeyCode, qint16& Shift);
    void KeyPress(qint16& KeyAscii);
    void KeyUp(qint16& KeyCode, qint16& Shift);
    void MouseDown(qint16& Button, qint16& Shift, float& X, float& Y);
    void MouseMove(qint16& Button, qint16& Shift, float& X, float& Y);
    void MouseUp(qint16& Button, qint16& Shift, float& X, float& Y);
    // Resize, MouseEnter, MouseExit and DropDownClick carry no arguments.
    void Resize();
    void MouseEnter();
    void MouseExit();
    void DropDownClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The one place property notifications are emitted from inside the class.
    void changed(const QString& name) { Q_EMIT propertyChanged(name); }
    void RaiseButtonError(const QString& property, int number, const QString& text);
    void relayout();
    void CalcLayout();
    void layoutAreas(const ButRect& r);
    void SplitAreasFixed(const ButRect& r);
    void SplitAreasPercent(const ButRect& r);
    void PlacePicture();
    void PlaceCaption();
    // Each of DrawNormal, DrawOver and DrawDown draws one look; force is passed on to paintLook.
    void DrawNormal(bool force);
    void DrawOver(bool force);
    void DrawDown(bool force);
    void paintLook(int look, bool force);
    void paintCurrent();
    void UpdateAccessKey();
    void FlashButton();
    // Chooses whether the disabled look applies, which the IgnoeDisEnabledEffect switch can
    // influence.
    bool disabledLook() const;
    template <typename Show> void markedPopup(Show&& show);
    QPoint bottomLeftInParent() const;

    // Copied in by setSite.
    ControlSite site_;
    qint32 drawStyle_ = 0;
    // Value-initialised to zero, as are switches_ and offsets_.
    std::array<OleColor, ButColorCount> colors_{};
    std::array<bool, ButSwitchCount> switches_{};
    std::array<qint16, ButOffsetCount> offsets_{};
    // The gradient direction, area side and alignments start at fixed defaults; usVerticality
    // comes from the included skin headers.
    qint32 buttonGradientDire_ = usVerticality;
    qint32 captionAreaLayout_ = sbRight;
    qint32 captionLayout_ = sbMiddleCenter;
    qint32 pictureLayout_ = sbMiddleCenter;
    qint32 buttonAppearance_ = sbButCoolButton;
    // The caption area starts at 80 and the fixed picture area at 26 by 26.
    double captionAreaPercent_ = 80;
    double picAreaFixHeight_ = 26;
    double picAreaFixWidth_ = 26;
    QString caption_;
    ControlPicture picture_;
    ControlPicture mouseIcon_;
    qint16 mousePointer_ = 0;
    ControlFont font_;

    // Layout results for the client area, the picture and caption areas and their inner parts, the
    // drop-down part, the arrow, the picture position and the text box, each with an exclusive
    // right and bottom edge.
    ButRect rcClient_, rcPicArea_, rcCapArea_, rcUpDown_, rcPicInner_, rcCapInner_, rcPicPos_, rcCapText_,
        rcArrow_;
    int picWidth_ = 0;
    int picHeight_ = 0;
    // The text flags that the layout chose for drawing the caption, read back through textFlags().
    quint32 textFlags_ = 0;
    bool layoutOK_ = false;
    bool showPicArea_ = false;
    bool showCapArea_ = false;
    bool isSeparator_ = false;
    bool isUpDown_ = false;
    // The current look, read back through state().
    qint16 state_ = 0;
    QImage surface_;
    // Set while paintEvent runs.
    bool inPaintEvent_ = false;

    // Input tracking shared by the host input methods and the hover timer.
    bool mouseOver_ = false;
    bool hasFocus_ = false;
    qint16 lastKeyCode_ = 0;
    // lastButton_ starts at 1 rather than 0.
    qint16 lastButton_ = 1;
    bool afterDblClick_ = false;
    // Null until created; the hover check runs from it.
    QTimer* overTimer_ = nullptr;
    QChar accessKey_;
    // Each shortcut stays null until its key is registered: the access key, the default button's
    // two keys or the cancel key.
    QShortcut* accessShortcut_ = nullptr;
    QShortcut* defaultShortcut_ = nullptr;
    QShortcut* defaultShortcut2_ = nullptr;
    QShortcut* cancelShortcut_ = nullptr;
};

} // namespace velloran
