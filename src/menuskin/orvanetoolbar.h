#pragma once

#include "menuskin/memdc.h"
#include "menuskin/menucolors.h"
#include "menuskin/velloran_global.h"
#include "platform/controlhost.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QMenu;

namespace velloran {

using strevant::platform::ControlFont;
using strevant::platform::ControlPicture;
using strevant::platform::ControlSite;
using strevant::platform::PropertyBag;

enum sbStyle : qint32 {
    sbCoolButton = 0,
    sbUp_DownButton = 1,
    sbSeperator = 2,
    sbMainSeperator = 3,
    sbPlaceHolder = 4,
};

enum sbCaptionAlignments : qint32 {
    sbCaptionOnLeft = 0,
    sbCaptionOnTop = 1,
    sbCaptionOnRight = 2,
    sbCaptionOnBottom = 3,
};

enum sbTBSizeStyle : qint32 {
    sbTBAutoSizeWidth = 0,
    sbTBFixedWidthSize = 1,
};

// One toolbar button. Records are shared: a client holding one through
// Button() keeps it after the toolbar deleted it.
class VELLORAN_EXPORT ClsButton {
public:
    QString Key;
    QString Caption;
    QString Tag;
    QString ToolTipText;
    bool Enabled = false;
    bool Visible = false;
    bool UseMaskColor = false;
    OleColor MaskColor = 0;
    bool Checked = false;
    bool AlwaysShowCaption = false;
    float ClientLeft = 0;
    float ClientTop = 0;
    float ClientWidth = 0;
    float ClientHeight = 0;
    float Width = 0;
    qint16 GroupID = 0;
    ControlPicture APicture;
    qint32 Style = sbCoolButton;
};
using ButtonRecord = std::shared_ptr<ClsButton>;

// The toolbar's colour properties in member (and save) order.
enum class ToolColor : int {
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
    BorderColor,
    ToolBarBackStar,
    ToolBarBackEnd,
};
inline constexpr int ToolColorCount = 23;

struct ToolColorEntry {
    const char* name;    // property name
    const char* bagName; // saved as
    OleColor initValue;  // also the saved default
};
VELLORAN_EXPORT const ToolColorEntry& toolColorEntry(ToolColor c);

// The arguments of the toolbar's SetCustomAttributes; a colour of 0 leaves
// the property as it is.
struct ToolBarAttributes {
    bool ShowGradient = false;
    qint32 GradientDire = 0;
    std::array<OleColor, ToolColorCount> colors{};
    OleColor& operator[](ToolColor c) { return colors[static_cast<std::size_t>(c)]; }
    OleColor operator[](ToolColor c) const { return colors[static_cast<std::size_t>(c)]; }
};
VELLORAN_EXPORT std::optional<ToolBarAttributes> toolBarStylePalette(qint32 style);

// A row of owner-drawn buttons in the menu skin's look. Everything is
// composed in memory surfaces and copied to a persistent image that the
// paint event shows. Events are signals; by-reference arguments may be
// changed by a directly connected handler.
class VELLORAN_EXPORT OrvaneToolBar : public QWidget {
    Q_OBJECT

public:
    static constexpr char ClassName[] = "OrvaneToolBar";

    explicit OrvaneToolBar(QWidget* parent = nullptr);
    ~OrvaneToolBar() override;

    // The container; design-mode boxes go through its prompts.
    void setSite(const ControlSite& site) { site_ = site; }
    const ControlSite& site() const { return site_; }

    // --- persistence
    void initProperties();
    // Traps nothing: a bad value ends the read with its error, Redraw False.
    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag) const;

    // --- properties
    bool Redraw = false;
    qint32 DrawStyle() const { return drawStyle_; }
    void putDrawStyle(qint32 value);
    bool ShowBorder(int side) const { return showBorder_[static_cast<std::size_t>(side)]; } // 0 L, 1 T, 2 R, 3 B
    void putShowBorder(int side, bool value);
    bool ShowShadow() const { return showShadow_; }
    void putShowShadow(bool value);
    float OffSet(int side) const { return offSet_[static_cast<std::size_t>(side)]; }
    void putOffSet(int side, float value);
    qint16 MainSepWidth() const { return mainSepWidth_; }
    void putMainSepWidth(float value);
    qint16 ButtonCount() const { return static_cast<qint16>(buttons_.size() - 1); }
    qint16 ButtonGap() const { return buttonGap_; }
    void putButtonGap(qint16 value);
    qint16 MousePointer() const { return mousePointer_; }
    void putMousePointer(qint16 value);
    const ControlPicture& MouseIcon() const { return mouseIcon_; }
    void putMouseIcon(const ControlPicture& value);
    const std::optional<ControlFont>& ToolTipFont() const { return toolTipFont_; }
    void putToolTipFont(const std::optional<ControlFont>& value);
    bool ShowToolTips() const { return showToolTips_; }
    void putShowToolTips(bool value);
    qint32 CaptionAlignment() const { return captionAlignment_; }
    void putCaptionAlignment(qint32 value);
    qint32 TBSizeStyle() const { return tbSizeStyle_; }
    void putTBSizeStyle(qint32 value);
    float FixedWidthSize() const { return fixedWidthSize_; }
    void putFixedWidthSize(float value);
    const ControlFont& Font() const { return font_; }
    void putFont(const ControlFont& value);
    bool Enabled() const { return isEnabled(); }
    void putEnabled(bool value);
    bool ShowGradient() const { return showGradient_; }
    void putShowGradient(bool value);
    qint32 GradientDire() const { return gradientDire_; }
    void putGradientDire(qint32 value);
    qint32 ButtonGradientDire() const { return buttonGradientDire_; }
    void putButtonGradientDire(qint32 value);
    OleColor color(ToolColor c) const { return colors_[static_cast<std::size_t>(c)]; }
    void putColor(ToolColor c, OleColor value);
    quint32 hwnd() const { return static_cast<quint32>(winId()); }
    quint32 hDC() const { return 0; }
    float ScaleWidth() const { return static_cast<float>(width()); }
    float ScaleHeight() const { return static_cast<float>(height()); }
    float MouseX() const { return mouseX_; }
    float MouseY() const { return mouseY_; }
    int CaptionLineHeight() const { return captionLineHeight_; }

    // --- per-button properties (Index: a number or a key)
    float ButtonClientLeft(const QVariant& index);
    float ButtonClientTop(const QVariant& index);
    float ButtonClientWidth(const QVariant& index);
    float ButtonClientHeight(const QVariant& index);
    void putButtonCaption(const QVariant& index, const QString& value);
    void putButtonStyle(const QVariant& index, qint32 value);
    void putButtonWidth(const QVariant& index, float value);
    void putButtonVisible(const QVariant& index, bool value);
    void putButtonAlwaysShowCaption(const QVariant& index, bool value);
    void putButtonEnabled(const QVariant& index, bool value);
    void putButtonUseMaskColor(const QVariant& index, bool value);
    void putButtonMaskColor(const QVariant& index, OleColor value);
    void putButtonChecked(const QVariant& index, bool value);
    void putButtonPicture(const QVariant& index, const ControlPicture& value);
    void putButtonToolTipText(const QVariant& index, const QString& value);
    void putButtonKey(const QVariant& index, const QString& value);
    void putButtonGroupID(const QVariant& index, qint16 value);

    // --- methods
    qint16 KeyToIndex(const QVariant& Index);
    qint16 AddButton();
    struct NewButton {
        QString Key;
        qint32 Style = sbCoolButton;
        ControlPicture Picture;
        QString ToolTipText;
        OleColor MaskColor = 0xFF00FFu;
        bool UseMaskColor = true;
        QString Caption;
        bool Checked = false;
        bool Enabled = true;
        float ButtonWidth = 0;
        bool Visible = true;
    };
    qint16 AddButtonEx(const NewButton& b);
    qint16 DeleteButton(const QVariant& Index);
    qint16 SwapButton(const QVariant& CurIndex, const QVariant& NewIndex);
    ButtonRecord Button(const QVariant& Index);
    void ForceResize();
    float PictureWidth() const;
    float PictureHeight() const;
    void ForceClick(const QVariant& Index);
    void Refresh();
    void RefreshButton(const QVariant& Index);
    // Shows the menu under the hovered button (or at (X, y) in the
    // container's pixels), the button marked as open meanwhile; the mark is
    // taken off on every exit.
    void PopMenu(QMenu* ObjMenu, bool AutoPostion = true, qint32 X = 0, qint32 y = 0,
                 bool PopUp = false);
    QVariant TrackPopupMenuAPI(quint32 hMenu, bool AutoPostion = true, qint32 X = 0, qint32 y = 0,
                               bool PopUp = false);
    void SetCustomAttributes(const ToolBarAttributes& args);
    void SetButtonStyle(qint32 ButtonStyle);
    void AutoThemeWithSystem();
    QString GetThemeName(quint32 hwnd) const;

    // --- input and timers: tmrCheck (10 ms) polls whether the pointer left
    // the control while a button is lit, tmrTip (1000 ms) is the tooltip
    // delay. The ticks are the timers' slots and may be called directly.
    qint16 HitTest(float X, float Y) const;
    qint16 hoverIndex() const { return hoverIndex_; }
    bool menuOpen() const { return menuOpen_; }
    void checkTick();
    void tipTick();
    bool checkTimerOn() const { return tmrCheck_.isActive(); }
    bool tipTimerOn() const { return tmrTip_.isActive(); }
    const QString& pendingTip() const { return tipTag_; }
    // The persistent surface as last composed.
    const QImage& surfaceImage() const { return surface_; }

Q_SIGNALS:
    void propertyChanged(const QString& name);
    void ButtonClick(qint16 ButtonIndex, const QString& ButtonKey);
    void ButtonDropDownClick(qint16 ButtonIndex, const QString& ButtonKey);
    void ButtonRightClick(qint16 ButtonIndex, const QString& ButtonKey, bool& CancelBeep);
    void ButtonMouseOver(qint16 ButtonIndex, const QString& ButtonKey);
    void BeforeButtonClick(qint16 ButtonIndex, const QString& ButtonKey, bool& Cancel);
    void Click();
    void DblClick();
    void MouseUp(qint16& Button, qint16& Shift, float& X, float& Y);
    void MouseDown(qint16& Button, qint16& Shift, float& X, float& Y);
    void MouseMove(qint16& Button, qint16& Shift, float& X, float& Y);
    void Resize(float NewWidth, float NewHeight);
    void RightClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void changed(const QString& name) { Q_EMIT propertyChanged(name); }
    void RebuildSurfaces();
    void toSurface(int l, int t, int w, int h);
    ClsButton& record(qint16 index);
    ClsButton& at(const QVariant& index);
    void RaiseToolBarError(const QString& procedure, int number, const QString& description);
    float cellWidth(const ClsButton& b, float ch);
    bool cursorOverControl() const;
    void mouseMoveSteps(qint16 button, qint16 shift, float x, float y);
    void RestoreButton(qint16 index);
    void ResetToolTip();
    void ArmToolTip(const QString& text);
    void ApplyGroupCheck(qint16 index);
    void startCheck();
    template <typename Show> void markedPopup(Show&& show);
    QPoint anchor(bool popUp) const;
    void computeCaptionLineHeight();

    ControlSite site_;
    qint32 drawStyle_ = 0;
    std::array<bool, 4> showBorder_{};
    bool showShadow_ = false;
    std::array<float, 4> offSet_{};
    qint16 mainSepWidth_ = 0;
    qint16 buttonGap_ = 0;
    qint16 mousePointer_ = 0;
    ControlPicture mouseIcon_;
    std::optional<ControlFont> toolTipFont_;
    bool showToolTips_ = false;
    qint32 captionAlignment_ = 0;
    qint32 tbSizeStyle_ = 0;
    float fixedWidthSize_ = 0;
    ControlFont font_;
    bool showGradient_ = false;
    qint32 gradientDire_ = 0;
    qint32 buttonGradientDire_ = 0;
    std::array<OleColor, ToolColorCount> colors_{};
    int captionLineHeight_ = 0;
    QList<ButtonRecord> buttons_;

    MemDC backDC_;
    MemDC workDC_;
    QImage surface_;

    qint16 hoverIndex_ = 0;
    qint16 litIndex_ = 0;
    qint16 savedLitIndex_ = 0;
    bool mouseIsDown_ = false;
    bool clickTaken_ = false;
    bool menuOpen_ = false;
    float mouseX_ = 0;
    float mouseY_ = 0;
    QTimer tmrCheck_;
    QTimer tmrTip_;
    QString tipTag_;
};

// The shared tooltip window of the toolbars: frameless, never active, at
// the pointer 2 pixels left and 18 below, pulled inside the screen; a move
// over it or another active window closes it.
class VELLORAN_EXPORT ToolTipWindow {
public:
    static bool ShowToolTip(const QString& text, QWidget* activeWindow,
                            const std::optional<ControlFont>& font);
    static void HideToolTip();
    // The open window, or nullptr.
    static QWidget* window();
    // Its 100 ms check: closes it when the active window changed.
    static void checkTick();
};

} // namespace velloran
