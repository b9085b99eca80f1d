/*
 * A drawn toolbar widget. Its buttons sit in a list numbered from 1, with slot 0 a blank record.
 * Refresh lays them out left to right, and RefreshButton paints each one into a work image, then
 * copies it onto the surface image that paintEvent shows. RebuildSurfaces renders the background
 * (colour, optional gradient, borders) into a back image that both of those copy from, so it must
 * run before any button can be drawn and again after any size or background change. Mouse handlers
 * hit-test the laid-out rectangles, track the lit button, arm a delayed tooltip in one shared tip
 * window and raise the click signals; two timers watch for the cursor leaving and for the tip
 * delay. Properties go to and from a property bag under the names in ToolColors and per-button
 * names suffixed with the button number.
 */
#include "menuskin/orvanetoolbar.h"

#include "menuskin/menuhandles.h"
#include "menuskin/orvanemenu.h"
#include "menuskin/pictureimages.h"
#include "platform/prompts.h"
#include "platform/vb.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace velloran {

using strevant::platform::ControlError;
using strevant::platform::HostProbe;
using strevant::platform::isSystemColor;
using strevant::platform::resolveOleColor;

namespace {

// One entry per ToolColor in enum order, because toolColorEntry and the colour loops index this
// table by the colour's integer value. Each entry holds a name, the name used in the property bag
// and the Init value, which is also the default when writing and reading. For the two back colours
// the two names differ only in case.
const ToolColorEntry ToolColors[ToolColorCount] = {
    {"DownColorXP", "DownColorXP", 0xB59285},
    {"DownColorStar", "DownColorStar", 0x4E91FE},
    {"DownColorEnd", "DownColorEnd", 0xFFFFFF},
    {"OverColorXP", "OverColorXP", 0xD1ADAD},
    {"OverColorStar", "OverColorStar", 0xF8F8FF},
    {"OverColorEnd", "OverColorEnd", 0x9DD7FF},
    {"CheckedColorXP", "CheckedColorXP", 0xD8CCCC},
    {"CheckedColorStar", "CheckedColorStar", 0xFFFFFF},
    {"CheckedColorEnd", "CheckedColorEnd", 0xEABB99},
    {"CheckOverColorStar", "CheckOverColorStar", 0xF8F8FF},
    {"CheckOverColorEnd", "CheckOverColorEnd", 0x9DD7FF},
    {"SepForeColor", "SepForeColor", 0x828080},
    {"EdgeColor", "EdgeColor", syscolor::Highlight},
    {"ActionAsMenuEdgeColor", "ActionAsMenuEdgeColor", 0xCB8C6A},
    {"DisabledEdgeColor", "DisabledEdgeColor", syscolor::GrayText},
    {"BackColor", "BackColor", syscolor::ButtonFace},
    {"ForeColor", "ForeColor", syscolor::WindowText},
    {"OverForeColor", "OverForeColor", syscolor::WindowText},
    {"DownForeColor", "DownForeColor", syscolor::WindowText},
    {"DisabledForeColor", "DisabledForeColor", syscolor::GrayText},
    {"BorderColor", "BorderColor", syscolor::Highlight},
    {"ToolBarBackStar", "ToolbarBackStar", 0xEABB99},
    {"ToolBarBackEnd", "ToolbarBackEnd", 0xFFFFFF},
};

// Which setters repaint: 0 nothing, 1 Refresh, 2 the surfaces.
int colorRepaint(ToolColor c)
{
    // Only the two back gradient colours rebuild the surfaces; the colours returning 1 re-lay and
    // repaint the buttons through Refresh; all others, such as the Down, Over, CheckOver,
    // separator and hover or pressed text colours, repaint nothing until the next refresh.
    switch (c) {
    case ToolColor::ToolBarBackStar:
    case ToolColor::ToolBarBackEnd:
        return 2;
    case ToolColor::CheckedColorXP:
    case ToolColor::CheckedColorStar:
    case ToolColor::CheckedColorEnd:
    case ToolColor::EdgeColor:
    case ToolColor::ActionAsMenuEdgeColor:
    case ToolColor::DisabledEdgeColor:
    case ToolColor::BackColor:
    case ToolColor::ForeColor:
    case ToolColor::DisabledForeColor:
    case ToolColor::BorderColor:
        return 1;
    default:
        return 0;
    }
}

// Both tables are indexed by side: 0 left, 1 top, 2 right, 3 bottom. This matches showBorder_ and
// offSet_ and the line each side draws in RebuildSurfaces.
const char* const BorderNames[4] = {"ShowBorderLeft", "ShowBorderTop", "ShowBorderRight", "ShowBorderBottom"};
const char* const OffSetNames[4] = {"OffSetLeft", "OffSetTop", "OffSetRight", "OffSetBottom"};

// Halves to even, as every value handed to drawing is rounded.
int rnd(double v)
{
    // Under the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

// Colours are wrapped as quint32 variants, and both a colour and its default are written this way.
QVariant colorValue(OleColor c)
{
    return QVariant::fromValue<quint32>(c);
}

// The palettes of SetButtonStyle, one row per colour (0 = unchanged).
struct StyleRow {
    // values holds one colour per draw style 0 to 4; toolBarStylePalette picks the column with the
    // style as index.
    ToolColor color;
    OleColor values[5];
};
// A 0 in a column leaves that colour as it is, because SetCustomAttributes copies only non-zero
// colours; column 3 leaves both back gradient colours this way. System colour references in this
// table reach colors_ unresolved, since SetCustomAttributes does not go through putColor.
const StyleRow StyleRows[] = {
    {ToolColor::ToolBarBackStar, {0xEABB99, 0x94C8B9, 0xE3D3D4, 0, 0xC8D1D5}},
    {ToolColor::ToolBarBackEnd, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0xFFFFFF}},
    {ToolColor::BorderColor, {syscolor::Highlight, 0x70A093, 0xB5ABA9, syscolor::Highlight, 0xB5ABA9}},
    {ToolColor::BackColor, {syscolor::ButtonFace, syscolor::ButtonFace, syscolor::ButtonFace, syscolor::ButtonFace, syscolor::ButtonFace}},
    {ToolColor::DownColorXP, {0xB59285, 0xB59285, 0xB59285, 0xB59285, 0xB59285}},
    {ToolColor::DownColorStar, {0x4E91FE, 0x4E91FE, 0x4E91FE, 0x4E91FE, 0x4E91FE}},
    {ToolColor::DownColorEnd, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
    {ToolColor::OverColorXP, {0xD1ADAD, 0xD1ADAD, 0xD1ADAD, 0xD8CCCC, 0xD1ADAD}},
    {ToolColor::OverColorStar, {0xF8F8FF, 0xF8F8FF, 0xF8F8FF, 0xF8F8FF, 0xF8F8FF}},
    {ToolColor::OverColorEnd, {0x9DD7FF, 0xC3D1C3, 0xF4F3EF, 0x9DD7FF, 0xF4F3EF}},
    {ToolColor::CheckedColorXP, {0xD8CCCC, 0xD8CCCC, 0xD8CCCC, 0xD1ADAD, 0xD8CCCC}},
    {ToolColor::CheckedColorStar, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
    {ToolColor::CheckedColorEnd, {0xEABB99, 0x94C8B9, 0xE3D3D4, 0xEABB99, 0xC8D1D5}},
    {ToolColor::CheckOverColorStar, {0xF8F8FF, 0xF8F8FF, 0xF8F8FF, 0xF8F8FF, 0xF8F8FF}},
    {ToolColor::CheckOverColorEnd, {0x9DD7FF, 0x9DD7FF, 0x9DD7FF, 0x9DD7FF, 0x9DD7FF}},
    {ToolColor::SepForeColor, {0x828080, 0x828080, 0x828080, 0x828080, 0x828080}},
    {ToolColor::EdgeColor, {syscolor::Highlight, 0x70A093, 0xB5ABA9, syscolor::Highlight, 0xB5ABA9}},
    {ToolColor::ActionAsMenuEdgeColor, {0xCB8C6A, 0x588060, 0x8F6F6E, syscolor::ButtonShadow, 0x8F6F6E}},
    {ToolColor::DisabledEdgeColor, {syscolor::GrayText, syscolor::GrayText, syscolor::GrayText, syscolor::GrayText, syscolor::GrayText}},
    {ToolColor::ForeColor, {syscolor::WindowText, syscolor::WindowText, syscolor::WindowText, syscolor::WindowText, syscolor::WindowText}},
    {ToolColor::OverForeColor, {syscolor::WindowText, syscolor::WindowText, syscolor::WindowText, syscolor::WindowText, syscolor::WindowText}},
    {ToolColor::DownForeColor, {syscolor::WindowText, syscolor::WindowText, syscolor::WindowText, syscolor::WindowText, syscolor::WindowText}},
    {ToolColor::DisabledForeColor, {syscolor::GrayText, syscolor::GrayText, syscolor::GrayText, syscolor::GrayText, syscolor::GrayText}},
};

} // namespace

const ToolColorEntry& toolColorEntry(ToolColor c)
{
    // No range check: c must be a valid ToolColor below ToolColorCount.
    return ToolColors[static_cast<int>(c)];
}

std::optional<ToolBarAttributes> toolBarStylePalette(qint32 style)
{
    // Styles outside 0 to 4 give nothing, so SetButtonStyle then changes no colour at all.
    if (style < 0 || style > 4) {
        return std::nullopt;
    }
    ToolBarAttributes a;
    // Every palette shows the back gradient except usOfficeXp, and every one uses a horizontal
    // back gradient.
    a.ShowGradient = style != usOfficeXp;
    a.GradientDire = usHorizontal;
    // Each row writes its column for this style into a, so the result holds one value for every
    // colour listed in StyleRows.
    for (const StyleRow& row : StyleRows) {
        a[row.color] = row.values[style];
    }
    return a;
}

// ---------------------------------------------------------------------------

OrvaneToolBar::OrvaneToolBar(QWidget* parent) : QWidget(parent)
{
    // The widget paints its whole area from surface_, so Qt need not clear it first. Mouse
    // tracking lets mouseMoveEvent run without a pressed button, for hover and tooltips.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    resize(192, 31); // 2880 x 465 twips
    // Slot 0 of buttons_ is a blank record, so buttons are numbered from 1, as KeyToIndex and
    // every loop over ButtonCount expect.
    buttons_.append(std::make_shared<ClsButton>());
    font_.name = QStringLiteral("Arial");
    font_.size = 9;
    // tmrCheck_ polls every 10 ms whether the cursor has left the control (checkTick). tmrTip_ is
    // the one-second delay before a tooltip shows (tipTick). They are started only by startCheck
    // and ArmToolTip respectively.
    tmrCheck_.setInterval(10);
    tmrTip_.setInterval(1000);
    connect(&tmrCheck_, &QTimer::timeout, this, &OrvaneToolBar::checkTick);
    connect(&tmrTip_, &QTimer::timeout, this, &OrvaneToolBar::tipTick);
}

OrvaneToolBar::~OrvaneToolBar()
{
    // Redraw is cleared first, so Refresh and RefreshButton return at once if anything calls them
    // during destruction. The shared tip window is not a child of this widget, so it is closed
    // explicitly.
    Redraw = false;
    tmrCheck_.stop();
    tmrTip_.stop();
    ToolTipWindow::HideToolTip();
}

void OrvaneToolBar::computeCaptionLineHeight()
{
    // The caption strip height: the font's text height plus 6. RefreshButton uses it to split a
    // cell between picture and caption, so it must be recomputed whenever font_ changes.
    captionLineHeight_ = strevant::platform::gdiTextHeight(QFontMetrics(font_.toQFont())) + 6;
}

void OrvaneToolBar::initProperties()
{
    // The Init values of a newly placed control, with both fonts taken from the ambient font.
    // Redraw is set only after every value is in place, just before the single RebuildSurfaces
    // that draws them.
    drawStyle_ = usXP_Blue;
    offSet_ = {2, 2, 2, 2};
    showBorder_ = {};
    showShadow_ = true;
    mainSepWidth_ = 3;
    buttonGap_ = 2;
    showToolTips_ = true;
    captionAlignment_ = sbCaptionOnBottom;
    tbSizeStyle_ = sbTBAutoSizeWidth;
    fixedWidthSize_ = 46;
    font_ = site_.ambient.font;
    toolTipFont_ = site_.ambient.font;
    for (int i = 0; i < ToolColorCount; ++i) {
        colors_[static_cast<std::size_t>(i)] = ToolColors[i].initValue;
    }
    showGradient_ = true;
    gradientDire_ = usHorizontal;
    buttonGradientDire_ = usVerticality;
    // Worked out after font_ is set and before the surfaces are built, since RebuildSurfaces ends
    // in Refresh, which paints each button with this height.
    computeCaptionLineHeight();
    Redraw = true;
    RebuildSurfaces();
}

void OrvaneToolBar::writeProperties(PropertyBag& bag) const
{
    // bag.write takes a default as well as the value; bag.set is used for pictures and fonts,
    // which are written without a default.
    const QVariant emptyText{QStringLiteral("")};
    const auto put = [&bag](const QString& name, const QVariant& v, const QVariant& def) {
        bag.write(name, v, def);
    };
    put(QStringLiteral("DrawStyle"), drawStyle_, 0);
    put(QStringLiteral("ButtonGap"), QVariant::fromValue(buttonGap_), QVariant::fromValue<qint16>(2));
    put(QStringLiteral("FixedWidthSize"), fixedWidthSize_, 46.0f);
    put(QStringLiteral("TBSizeStyle"), tbSizeStyle_, 0);
    for (int s = 0; s < 4; ++s) {
        put(QString::fromLatin1(OffSetNames[s]), offSet_[static_cast<std::size_t>(s)], 2.0f);
    }
    put(QStringLiteral("MainSepWidth"), QVariant::fromValue(mainSepWidth_), QVariant::fromValue<qint16>(3));
    for (int s = 0; s < 4; ++s) {
        put(QString::fromLatin1(BorderNames[s]), showBorder_[static_cast<std::size_t>(s)], false);
    }
    put(QStringLiteral("ShowShadow"), showShadow_, true);
    put(QStringLiteral("MousePointer"), qint32(mousePointer_), 0);
    // The mouse icon is written only when it holds a picture; a later read then falls back to an
    // empty picture.
    if (!mouseIcon_.isNone()) {
        bag.set(QStringLiteral("MouseIcon"), QVariant::fromValue(mouseIcon_));
    }
    put(QStringLiteral("ShowToolTips"), showToolTips_, true);
    put(QStringLiteral("CaptionAlignment"), captionAlignment_, 3);
    // Font objects are always handed over.
    bag.set(QStringLiteral("Font"), QVariant::fromValue(font_));
    // toolTipFont_ is optional; an empty one is not written, and readProperties then takes the
    // ambient font.
    if (toolTipFont_) {
        bag.set(QStringLiteral("ToolTipFont"), QVariant::fromValue(*toolTipFont_));
    }
    put(QStringLiteral("Enabled"), isEnabled(), true);
    for (int i = 0; i < ToolColorCount; ++i) {
        const ToolColorEntry& e = ToolColors[i];
        // The three gradient properties are written inside the colour loop, just before
        // BorderColor; readProperties reads them at the same spot.
        if (i == static_cast<int>(ToolColor::BorderColor)) {
            put(QStringLiteral("ShowGradient"), showGradient_, true);
            put(QStringLiteral("GradientDire"), gradientDire_, 0);
            put(QStringLiteral("ButtonGradientDire"), buttonGradientDire_, 1);
        }
        put(QString::fromLatin1(e.bagName), colorValue(colors_[static_cast<std::size_t>(i)]),
            colorValue(e.initValue));
    }
    // ButtonCount excludes slot 0. Button n from 1 is written under each base name with n
    // appended, e.g. ButtonCaption3 for the third.
    put(QStringLiteral("ButtonCount"), QVariant::fromValue(ButtonCount()), QVariant::fromValue<qint16>(0));
    for (int n = 1; n <= ButtonCount(); ++n) {
        const ClsButton& b = *buttons_.at(n);
        const QString num = QString::number(n);
        const auto name = [&num](const char* base) -> QString { return QString::fromLatin1(base) + num; };
        put(name("ButtonEnabled"), b.Enabled, true);
        put(name("ButtonChecked"), b.Checked, false);
        put(name("ButtonCaption"), QVariant(b.Caption), emptyText);
        put(name("ButtonKey"), QVariant(b.Key), emptyText);
        put(name("ButtonUseMaskColor"), b.UseMaskColor, true);
        put(name("ButtonMaskColor"), colorValue(b.MaskColor), colorValue(0xFF00FF));
        // As with the mouse icon, a button picture is written only when present.
        if (!b.APicture.isNone()) {
            bag.set(name("ButtonPicture"), QVariant::fromValue(b.APicture));
        }
        put(name("ButtonWidth"), b.Width, 0.0f);
        put(name("ButtonStyle"), b.Style, 0);
        put(name("ButtonToolTipText"), QVariant(b.ToolTipText), emptyText);
        put(name("ButtonVisible"), b.Visible, true);
        put(name("ButtonAlwaysShowCaption"), b.AlwaysShowCaption, false);
        put(name("ButtonGroupID"), QVariant::fromValue(b.GroupID), QVariant::fromValue<qint16>(0));
    }
}

namespace {

// Reads a numeric property as a float. A value that does not convert to a number raises
// ControlError 13 with the property name, and the exception leaves readProperties at that point.
float readSingle(const PropertyBag& bag, const QString& name, float def)
{
    const QVariant v = bag.read(name, def);
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) {
        throw ControlError(13, name);
    }
    return static_cast<float>(d);
}

} // namespace

void OrvaneToolBar::readProperties(const PropertyBag& bag)
{
    // Redraw stays off while the fields change, so setters called here, such as putEnabled, do not
    // paint a half-read state. It is turned back on just before the final RebuildSurfaces.
    Redraw = false;
    drawStyle_ = bag.readLong(QStringLiteral("DrawStyle"), 0);
    fixedWidthSize_ = readSingle(bag, QStringLiteral("FixedWidthSize"), 46);
    tbSizeStyle_ = bag.readLong(QStringLiteral("TBSizeStyle"), 0);
    for (int s = 0; s < 4; ++s) {
        offSet_[static_cast<std::size_t>(s)] = readSingle(bag, QString::fromLatin1(OffSetNames[s]), 2);
    }
    mainSepWidth_ = bag.readInteger(QStringLiteral("MainSepWidth"), 3);
    for (int s = 0; s < 4; ++s) {
        showBorder_[static_cast<std::size_t>(s)] = bag.readBool(QString::fromLatin1(BorderNames[s]), false);
    }
    showShadow_ = bag.readBool(QStringLiteral("ShowShadow"), true);
    const qint32 pointer = bag.readLong(QStringLiteral("MousePointer"), 0);
    // MousePointer is read as a long but kept in 16 bits; a value outside the qint16 range raises
    // ControlError 6 instead of being truncated.
    if (pointer < -32768 || pointer > 32767) {
        throw ControlError(6, QStringLiteral("MousePointer"));
    }
    mousePointer_ = static_cast<qint16>(pointer);
    mouseIcon_ = bag.readPicture(QStringLiteral("MouseIcon"), ControlPicture());
    buttonGap_ = bag.readInteger(QStringLiteral("ButtonGap"), 2);
    showToolTips_ = bag.readBool(QStringLiteral("ShowToolTips"), true);
    captionAlignment_ = bag.readLong(QStringLiteral("CaptionAlignment"), 3);
    // Both fonts fall back to the ambient font when absent; the caption height must be recomputed
    // after the Font read.
    toolTipFont_ = bag.readFont(QStringLiteral("ToolTipFont"), site_.ambient.font);
    font_ = bag.readFont(QStringLiteral("Font"), site_.ambient.font);
    computeCaptionLineHeight();
    for (int i = 0; i < ToolColorCount; ++i) {
        const ToolColorEntry& e = ToolColors[i];
        // Same placement as in writeProperties: the gradient properties are read just before
        // BorderColor.
        if (i == static_cast<int>(ToolColor::BorderColor)) {
            showGradient_ = bag.readBool(QStringLiteral("ShowGradient"), true);
            gradientDire_ = bag.readLong(QStringLiteral("GradientDire"), 0);
            buttonGradientDire_ = bag.readLong(QStringLiteral("ButtonGradientDire"), 1);
        }
        colors_[static_cast<std::size_t>(i)] = bag.readColor(QString::fromLatin1(e.bagName), e.initValue);
    }
    // putEnabled is used for its setEnabled call; its Refresh does nothing while Redraw is off,
    // but it still reports the Enabled change.
    putEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    const qint16 count = bag.readInteger(QStringLiteral("ButtonCount"), 0);
    // A negative count raises ControlError 9; a count of 0 leaves only the blank slot 0.
    if (count < 0) {
        throw ControlError(9, QStringLiteral("ButtonCount"));
    }
    // Buttons are built into a fresh list and swapped in only at the end, so a throw part way,
    // such as from readSingle on a ButtonWidth, leaves buttons_ as it was.
    QList<ButtonRecord> list;
    // One extra place is reserved for the blank slot 0.
    list.reserve(count + 1);
    list.append(std::make_shared<ClsButton>());
    for (int n = 1; n <= count; ++n) {
        auto b = std::make_shared<ClsButton>();
        const QString num = QString::number(n);
        const auto name = [&num](const char* base) -> QString { return QString::fromLatin1(base) + num; };
        b->Enabled = bag.readBool(name("ButtonEnabled"), true);
        b->Checked = bag.readBool(name("ButtonChecked"), false);
        b->Caption = bag.readString(name("ButtonCaption"), QString());
        b->Key = bag.readString(name("ButtonKey"), QString());
        b->UseMaskColor = bag.readBool(name("ButtonUseMaskColor"), true);
        b->MaskColor = bag.readColor(name("ButtonMaskColor"), 0xFF00FF);
        b->APicture = bag.readPicture(name("ButtonPicture"), ControlPicture());
        b->Width = readSingle(bag, name("ButtonWidth"), 0);
        b->Style = bag.readLong(name("ButtonStyle"), 0);
        b->ToolTipText = bag.readString(name("ButtonToolTipText"), QString());
        b->Visible = bag.readBool(name("ButtonVisible"), true);
        b->AlwaysShowCaption = bag.readBool(name("ButtonAlwaysShowCaption"), false);
        b->GroupID = bag.readInteger(name("ButtonGroupID"), 0);
        list.append(b);
    }
    buttons_ = list;
    // The freshly read buttons cannot have a menu open, so the marked-menu state is cleared.
    menuOpen_ = false;
    Redraw = true;
    RebuildSurfaces();
}

// ---------------------------------------------------------------------------
// Property puts

void OrvaneToolBar::putDrawStyle(qint32 value)
{
    // An unchanged value is ignored. A new one applies that style's palette through
    // SetButtonStyle, which rewrites colours without reporting them. changed then gets an empty
    // name rather than DrawStyle.
    if (value == drawStyle_) {
        return;
    }
    drawStyle_ = value;
    SetButtonStyle(value);
    changed(QString());
}

// side indexes showBorder_ and BorderNames without a range check, so it must be 0 to 3. Borders
// live in the back image, so a change rebuilds the surfaces.
void OrvaneToolBar::putShowBorder(int side, bool value)
{
    auto& v = showBorder_[static_cast<std::size_t>(side)];
    if (v == value) {
        return;
    }
    v = value;
    RebuildSurfaces();
    changed(QString::fromLatin1(BorderNames[side]));
}

// The shadow only affects how a lit button's picture is painted, so nothing is repainted here; it
// shows at the next hover.
void OrvaneToolBar::putShowShadow(bool value)
{
    if (value != showShadow_) {
        showShadow_ = value;
        changed(QStringLiteral("ShowShadow"));
    }
}

// side must be 0 to 3. Offsets move every cell: the left offset is where the first button starts,
// and the top and bottom offsets shrink the cell height, so Refresh re-lays them all.
void OrvaneToolBar::putOffSet(int side, float value)
{
    auto& v = offSet_[static_cast<std::size_t>(side)];
    if (v == value) {
        return;
    }
    v = value;
    Refresh();
    changed(QString::fromLatin1(OffSetNames[side]));
}

void OrvaneToolBar::putMainSepWidth(float value)
{
    // The float is compared with the stored integer, and a new value is stored rounded: 3.0
    // against 3 is ignored, while 3.5 differs and is stored as 4.
    if (static_cast<float>(mainSepWidth_) == value) {
        return;
    }
    mainSepWidth_ = static_cast<qint16>(rnd(value));
    Refresh();
    changed(QStringLiteral("MainSepWidth"));
}

// The gap is added after every visible cell in Refresh, so all cells to the right shift.
void OrvaneToolBar::putButtonGap(qint16 value)
{
    if (value == buttonGap_) {
        return;
    }
    buttonGap_ = value;
    Refresh();
    changed(QStringLiteral("ButtonGap"));
}

// Always applied and reported, even when unchanged. A custom pointer uses the mouse icon's image
// only when one is loaded; otherwise the platform shape for the code is used.
void OrvaneToolBar::putMousePointer(qint16 value)
{
    mousePointer_ = value;
    if (value == strevant::platform::CustomMousePointer && mouseIcon_.hasImage()) {
        setCursor(QCursor(QPixmap::fromImage(mouseIcon_.image())));
    } else {
        setCursor(strevant::platform::mousePointerShape(value));
    }
    changed(QStringLiteral("MousePointer"));
}

// Setting the icon does not reapply the cursor; putMousePointer must be called afterwards for a
// custom pointer to show it.
void OrvaneToolBar::putMouseIcon(const ControlPicture& value)
{
    mouseIcon_ = value;
    changed(QStringLiteral("MouseIcon"));
}

// An empty font is refused with error 424 through RaiseToolBarError. That call throws at run time;
// in design mode it shows a message and returns, leaving the old font.
void OrvaneToolBar::putToolTipFont(const std::optional<ControlFont>& value)
{
    if (!value) {
        RaiseToolBarError(QStringLiteral("ToolTipFont"), 424, QString());
        return;
    }
    toolTipFont_ = value;
    changed(QStringLiteral("ToolTipFont"));
}

// No repaint or tip change here; ArmToolTip reads showToolTips_ at the next button reached.
void OrvaneToolBar::putShowToolTips(bool value)
{
    showToolTips_ = value;
    changed(QStringLiteral("ShowToolTips"));
}

// The alignment changes both the cell width, through cellWidth, and where RefreshButton places
// picture and caption, so all cells are re-laid.
void OrvaneToolBar::putCaptionAlignment(qint32 value)
{
    if (value == captionAlignment_) {
        return;
    }
    captionAlignment_ = value;
    Refresh();
    changed(QStringLiteral("CaptionAlignment"));
}

// Switching to the fixed-width style also sets the control's height to fixedWidthSize_ rounded,
// e.g. 46 gives 46. That resize goes through resizeEvent and rebuilds the surfaces; other styles
// leave the size alone.
void OrvaneToolBar::putTBSizeStyle(qint32 value)
{
    if (value == tbSizeStyle_) {
        return;
    }
    tbSizeStyle_ = value;
    if (value == sbTBFixedWidthSize) {
        resize(width(), rnd(fixedWidthSize_));
    }
    Refresh();
    changed(QStringLiteral("TBSizeStyle"));
}

// Only the cell widths change in fixed style; the control's height is not touched here.
void OrvaneToolBar::putFixedWidthSize(float value)
{
    if (value == fixedWidthSize_) {
        return;
    }
    fixedWidthSize_ = value;
    Refresh();
    changed(QStringLiteral("FixedWidthSize"));
}

// Always applied and reported, with no equality test.
void OrvaneToolBar::putFont(const ControlFont& value)
{
    font_ = value;
    Refresh();
    changed(QStringLiteral("Font"));
    computeCaptionLineHeight();
}

// Goes through QWidget::setEnabled; RefreshButton combines this with each button's own Enabled, so
// a disabled control draws every button greyed.
void OrvaneToolBar::putEnabled(bool value)
{
    setEnabled(value);
    Refresh();
    changed(QStringLiteral("Enabled"));
}

// The gradient switch affects both the back image and the button fills; RebuildSurfaces ends in
// Refresh, so the buttons are repainted too.
void OrvaneToolBar::putShowGradient(bool value)
{
    if (value != showGradient_) {
        showGradient_ = value;
        RebuildSurfaces();
        changed(QStringLiteral("ShowGradient"));
    }
}

void OrvaneToolBar::putGradientDire(qint32 value)
{
    if (value != gradientDire_) {
        gradientDire_ = value;
        RebuildSurfaces();
        changed(QStringLiteral("GradientDire"));
    }
}

void OrvaneToolBar::putButtonGradientDire(qint32 value)
{
    if (value != buttonGradientDire_) {
        buttonGradientDire_ = value;
        RebuildSurfaces();
        changed(QStringLiteral("ButtonGradientDire"));
    }
}

// System colour references are resolved to their current RGB value before storing, so the stored
// colour stays fixed if the system colour later changes. colorRepaint decides how much is then
// redrawn.
void OrvaneToolBar::putColor(ToolColor c, OleColor value)
{
    if (isSystemColor(value)) {
        value = resolveOleColor(value);
    }
    colors_[static_cast<std::size_t>(c)] = value;
    const int repaint = colorRepaint(c);
    if (repaint == 2) {
        RebuildSurfaces();
    } else if (repaint == 1) {
        Refresh();
    }
    changed(QString::fromLatin1(toolColorEntry(c).name));
}

// ---------------------------------------------------------------------------
// Buttons

void OrvaneToolBar::RaiseToolBarError(const QString& procedure, int number, const QString& description)
{
    // The error source combines the library name, ClassName and the procedure. At run time the
    // error is thrown; in design mode it is shown as a critical message when a prompt service is
    // set, and the caller continues, which is why callers return a fallback after this call.
    const QString source = strevant::platform::controlErrorSource(QStringLiteral("Velloran"),
                                                                  QString::fromLatin1(ClassName), procedure);
    const ControlError error = description.isEmpty() ? ControlError(number, source)
                                                     : ControlError(number, source, description);
    if (!site_.designMode()) {
        throw error;
    }
    if (site_.prompts) {
        site_.prompts->message(error.description() + QStringLiteral("\nError number: ")
                                   + QString::number(number),
                               strevant::platform::MsgIcon::Critical,
                               QStringLiteral("Velloran.") + QString::fromLatin1(ClassName));
    }
}

// Turns a number or a key into a button index. Text that Val reads as non-zero is taken as the
// index, rounded by CInt (e.g. "2.6" gives 3) and not range-checked here, so a key starting with a
// number is never found by key. Otherwise keys are compared case-insensitively and the first match
// wins.
qint16 OrvaneToolBar::KeyToIndex(const QVariant& Index)
{
    const QString text = Index.toString();
    const double number = strevant::platform::vb::Val(text);
    if (number != 0) {
        return strevant::platform::vb::CInt(number);
    }
    for (int i = 1; i <= ButtonCount(); ++i) {
        if (buttons_.at(i)->Key.compare(text, Qt::CaseInsensitive) == 0) {
            return static_cast<qint16>(i);
        }
    }
    // An invalid variant, or a non-string number equal to 0, gives 0 without an error. The string
    // "0" or an unknown key raises error 35601 first.
    const bool numericZero = !Index.isValid()
                             || (Index.typeId() != QMetaType::QString && Index.toDouble() == 0);
    if (!numericZero) {
        RaiseToolBarError(QStringLiteral("KeyToIndex"), 35601,
                          QStringLiteral("Element not found. Key is missing or illegal."));
    }
    return 0;
}

// Index 0 is accepted and returns the blank record; only indexes outside 0 to ButtonCount raise
// VbException 9.
ClsButton& OrvaneToolBar::record(qint16 index)
{
    if (index < 0 || index > ButtonCount()) {
        throw strevant::platform::VbException(9);
    }
    return *buttons_[index];
}

ClsButton& OrvaneToolBar::at(const QVariant& index)
{
    return record(KeyToIndex(index));
}

// The cell rectangle found by Refresh is reported multiplied by 15.
float OrvaneToolBar::ButtonClientLeft(const QVariant& index) { return at(index).ClientLeft * 15; }
float OrvaneToolBar::ButtonClientTop(const QVariant& index) { return at(index).ClientTop * 15; }
float OrvaneToolBar::ButtonClientWidth(const QVariant& index) { return at(index).ClientWidth * 15; }
float OrvaneToolBar::ButtonClientHeight(const QVariant& index) { return at(index).ClientHeight * 15; }

// A hidden button needs no repaint; for a visible one the whole bar is refreshed, since caption,
// style and width can all change the cell width and so move later cells.
void OrvaneToolBar::putButtonCaption(const QVariant& index, const QString& value)
{
    ClsButton& b = at(index);
    b.Caption = value;
    if (b.Visible) {
        Refresh();
    }
    changed(QStringLiteral("ButtonCaption"));
}

void OrvaneToolBar::putButtonStyle(const QVariant& index, qint32 value)
{
    ClsButton& b = at(index);
    b.Style = value;
    if (b.Visible) {
        Refresh();
    }
    changed(QStringLiteral("ButtonStyle"));
}

void OrvaneToolBar::putButtonWidth(const QVariant& index, float value)
{
    ClsButton& b = at(index);
    b.Width = value;
    if (b.Visible) {
        Refresh();
    }
    changed(QStringLiteral("ButtonWidth"));
}

// Visibility changes the layout, so every cell is re-laid; an unchanged value is ignored.
void OrvaneToolBar::putButtonVisible(const QVariant& index, bool value)
{
    ClsButton& b = at(index);
    if (b.Visible != value) {
        b.Visible = value;
        Refresh();
        changed(QStringLiteral("ButtonVisible"));
    }
}

// Only a visible button that has a caption changes width when this switch flips, so only then is
// the bar refreshed.
void OrvaneToolBar::putButtonAlwaysShowCaption(const QVariant& index, bool value)
{
    ClsButton& b = at(index);
    if (b.AlwaysShowCaption != value) {
        b.AlwaysShowCaption = value;
        if (!b.Caption.isEmpty() && b.Visible) {
            Refresh();
        }
        changed(QStringLiteral("ButtonAlwaysShowCaption"));
    }
}

// Enabled, mask and checked changes keep the cell width, so only this one button is repainted, not
// the whole bar.
void OrvaneToolBar::putButtonEnabled(const QVariant& index, bool value)
{
    const qint16 i = KeyToIndex(index);
    ClsButton& b = record(i);
    if (b.Enabled != value) {
        b.Enabled = value;
        if (b.Visible) {
            RefreshButton(i);
        }
        changed(QStringLiteral("ButtonEnabled"));
    }
}

void OrvaneToolBar::putButtonUseMaskColor(const QVariant& index, bool value)
{
    const qint16 i = KeyToIndex(index);
    ClsButton& b = record(i);
    if (b.UseMaskColor != value) {
        b.UseMaskColor = value;
        if (b.Visible) {
            RefreshButton(i);
        }
        changed(QStringLiteral("ButtonUseMaskColor"));
    }
}

void OrvaneToolBar::putButtonMaskColor(const QVariant& index, OleColor value)
{
    const qint16 i = KeyToIndex(index);
    ClsButton& b = record(i);
    if (b.MaskColor != value) {
        b.MaskColor = value;
        if (b.Visible) {
            RefreshButton(i);
        }
        changed(QStringLiteral("ButtonMaskColor"));
    }
}

void OrvaneToolBar::putButtonChecked(const QVariant& index, bool value)
{
    const qint16 i = KeyToIndex(index);
    ClsButton& b = record(i);
    if (b.Checked != value) {
        b.Checked = value;
        if (b.Visible) {
            RefreshButton(i);
        }
        // The reported name carries the button number, e.g. ButtonChecked2.
        changed(QStringLiteral("ButtonChecked") + QString::number(i));
    }
}

// A picture is always applied and reported, even when it is the same.
void OrvaneToolBar::putButtonPicture(const QVariant& index, const ControlPicture& value)
{
    const qint16 i = KeyToIndex(index);
    ClsButton& b = record(i);
    b.APicture = value;
    if (b.Visible) {
        RefreshButton(i);
    }
    changed(QStringLiteral("ButtonPicture") + QString::number(i));
}

// Tooltip text, key and group need no repaint. A changed key affects later KeyToIndex lookups,
// where the first button with a matching key wins.
void OrvaneToolBar::putButtonToolTipText(const QVariant& index, const QString& value)
{
    at(index).ToolTipText = value;
    changed(QStringLiteral("ButtonToolTipText"));
}

void OrvaneToolBar::putButtonKey(const QVariant& index, const QString& value)
{
    at(index).Key = value;
    changed(QStringLiteral("ButtonKey"));
}

void OrvaneToolBar::putButtonGroupID(const QVariant& index, qint16 value)
{
    at(index).GroupID = value;
    changed(QStringLiteral("ButtonGroupID"));
}

qint16 OrvaneToolBar::AddButton()
{
    return AddButtonEx(NewButton{});
}

// The new record is appended first and filled with Redraw off. Redraw is then restored to its
// previous value, and one Refresh lays out the bar. GroupID and AlwaysShowCaption keep the
// record's defaults, and the result is the new button's index, which equals the new ButtonCount.
qint16 OrvaneToolBar::AddButtonEx(const NewButton& n)
{
    auto b = std::make_shared<ClsButton>();
    buttons_.append(b);
    const bool redraw = Redraw;
    Redraw = false;
    b->Key = n.Key;
    b->Style = n.Style;
    b->APicture = n.Picture;
    b->ToolTipText = n.ToolTipText;
    b->MaskColor = n.MaskColor;
    b->UseMaskColor = n.UseMaskColor;
    b->Caption = n.Caption;
    b->Checked = n.Checked;
    b->Enabled = n.Enabled;
    b->Width = n.ButtonWidth;
    b->Visible = n.Visible;
    Redraw = redraw;
    Refresh();
    changed(QStringLiteral("ButtonCount"));
    return ButtonCount();
}

// The button is moved to the end by SwapButton, shifting the later ones down by one, and then
// removed, so the others keep their order but later indexes drop by one. A bad index raises error
// 380, and -1 is returned when that does not throw.
qint16 OrvaneToolBar::DeleteButton(const QVariant& Index)
{
    const qint16 i = KeyToIndex(Index);
    if (i <= 0 || i > ButtonCount()) {
        RaiseToolBarError(QStringLiteral("DeleteButton"), 380, QString());
        return -1;
    }
    SwapButton(i, ButtonCount());
    buttons_.removeLast();
    changed(QStringLiteral("ButtonCount"));
    Refresh();
    return ButtonCount();
}

// Moves the button at c to n by adjacent swaps: with c 2 and n 5, the order 1,2,3,4,5 becomes
// 1,3,4,5,2. Returns n, or 0 after error 380 when either index is outside 1 to ButtonCount.
qint16 OrvaneToolBar::SwapButton(const QVariant& CurIndex, const QVariant& NewIndex)
{
    const qint16 c = KeyToIndex(CurIndex);
    const qint16 n = KeyToIndex(NewIndex);
    if (c <= 0 || n <= 0 || c > ButtonCount() || n > ButtonCount()) {
        RaiseToolBarError(QStringLiteral("SwapButton"), 380, QString());
        return 0;
    }
    const int s = c < n ? 1 : -1;
    for (int e = c; e != n; e += s) {
        buttons_.swapItemsAt(e, e + s);
    }
    Refresh();
    return n;
}

// record is called only for its range check. The shared record returned lets the caller change the
// button directly, with no repaint and no report.
ButtonRecord OrvaneToolBar::Button(const QVariant& Index)
{
    const qint16 i = KeyToIndex(Index);
    record(i);
    return buttons_.at(i);
}

// The largest picture width over all buttons, hidden ones included; 0 when none has a picture.
float OrvaneToolBar::PictureWidth() const
{
    int w = 0;
    for (int i = 1; i <= ButtonCount(); ++i) {
        w = std::max(w, buttons_.at(i)->APicture.size().width());
    }
    return static_cast<float>(w);
}

float OrvaneToolBar::PictureHeight() const
{
    int h = 0;
    for (int i = 1; i <= ButtonCount(); ++i) {
        h = std::max(h, buttons_.at(i)->APicture.size().height());
    }
    return static_cast<float>(h);
}

// Raises ButtonClick without a mouse press and without BeforeButtonClick, then applies the group
// check; disabled and hidden buttons are clicked as well.
void OrvaneToolBar::ForceClick(const QVariant& Index)
{
    const qint16 i = KeyToIndex(Index);
    if (i <= 0 || i > ButtonCount()) {
        RaiseToolBarError(QStringLiteral("ForceClick"), 9, QStringLiteral("Invalid Key or Index value"));
        return;
    }
    Q_EMIT ButtonClick(i, buttons_.at(i)->Key);
    ApplyGroupCheck(i);
}

// Both switches are taken as given, but only non-zero colours are copied. The copy goes straight
// into colors_, with no system-colour resolution and no report. ButtonGradientDire is left alone,
// and ForceResize then rebuilds the back image and repaints every button.
void OrvaneToolBar::SetCustomAttributes(const ToolBarAttributes& args)
{
    showGradient_ = args.ShowGradient;
    gradientDire_ = args.GradientDire;
    for (int i = 0; i < ToolColorCount; ++i) {
        if (args.colors[static_cast<std::size_t>(i)] != 0) {
            colors_[static_cast<std::size_t>(i)] = args.colors[static_cast<std::size_t>(i)];
        }
    }
    ForceResize();
}

void OrvaneToolBar::SetButtonStyle(qint32 ButtonStyle)
{
    if (const auto p = toolBarStylePalette(ButtonStyle)) {
        SetCustomAttributes(*p);
    }
}

// The argument is ignored; the name comes from GetThemeColorName.
QString OrvaneToolBar::GetThemeName(quint32) const
{
    return GetThemeColorName();
}

// Applies the palette matching the system colour scheme; when systemThemeStyle gives -1 nothing
// changes.
void OrvaneToolBar::AutoThemeWithSystem()
{
    if (const qint32 style = systemThemeStyle(); style >= 0) {
        SetButtonStyle(style);
    }
}

// ---------------------------------------------------------------------------
// Layout and painting

void OrvaneToolBar::ForceResize()
{
    // The surfaces are rebuilt at the current size; this also re-lays and repaints every button.
    RebuildSurfaces();
}

// Every resize rebuilds both images at the new size and re-lays the buttons.
void OrvaneToolBar::resizeEvent(QResizeEvent*)
{
    RebuildSurfaces();
}

// Builds backDC_, the background without buttons: BackColor first, then the gradient over the
// whole area when shown, then the chosen border lines. workDC_ starts as a copy of it and is where
// buttons are drawn, and surface_ is what paintEvent shows. Refresh then draws the buttons, and
// Resize reports the new size.
void OrvaneToolBar::RebuildSurfaces()
{
    const int W = width();
    const int H = height();
    backDC_.init(W, H);
    backDC_.cls(color(ToolColor::BackColor));
    backDC_.setBackStyle(1);
    if (showGradient_) {
        // A vertical gradient runs from ToolBarBackEnd to ToolBarBackStar; a horizontal one runs
        // the other way round.
        if (gradientDire_ == usVerticality) {
            backDC_.fillGradient(0, 0, W, H, color(ToolColor::ToolBarBackEnd), color(ToolColor::ToolBarBackStar), true);
        } else {
            backDC_.fillGradient(0, 0, W, H, color(ToolColor::ToolBarBackStar), color(ToolColor::ToolBarBackEnd), false);
        }
    }
    const OleColor border = color(ToolColor::BorderColor);
    if (showBorder_[0]) {
        // Border lines sit on the outermost pixels: x 0, y 0, x W-1 and y H-1.
        backDC_.drawLine(0, 1, 0, H, border);
    }
    if (showBorder_[1]) {
        backDC_.drawLine(0, 0, W, 0, border);
    }
    if (showBorder_[2]) {
        backDC_.drawLine(W - 1, 1, W - 1, H, border);
    }
    if (showBorder_[3]) {
        backDC_.drawLine(0, H - 1, W, H - 1, border);
    }
    // surface_ starts as a plain copy of the back image; toSurface then copies button cells over
    // it.
    surface_ = backDC_.surface()->copy();
    workDC_.init(W, H);
    workDC_.setBackStyle(1);
    workDC_.loadBlt(backDC_, 0, 0, 0, 0, W, H);
    // The work image carries the control font; cellWidth measures captions in it and RefreshButton
    // draws them in it.
    workDC_.setFont(font_.toQFont());
    update();
    Refresh();
    Q_EMIT Resize(static_cast<float>(W), static_cast<float>(H));
}

// Copies one cell from the work image onto the shown surface and schedules a repaint of just that
// rectangle. It does nothing before the first RebuildSurfaces.
void OrvaneToolBar::toSurface(int l, int t, int w, int h)
{
    if (surface_.isNull() || !workDC_.surface()) {
        return;
    }
    QPainter p(&surface_);
    p.drawImage(QPoint(l, t), *workDC_.surface(), QRect(l, t, w, h));
    update(l, t, w, h);
}

// Draws only the finished surface image. With WA_OpaquePaintEvent nothing else clears the widget,
// so before the first RebuildSurfaces nothing is painted.
void OrvaneToolBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!surface_.isNull()) {
        p.drawImage(0, 0, surface_);
    }
}

// A cell's width for cell height ch. Separators are 4, main separators MainSepWidth, and place
// holders their Width or 5. Other buttons add 12 for an up-down button's drop-down part, then take
// fixedWidthSize_ in fixed style, else their Width if set, else ch, giving a square. A shown
// caption then widens the cell: e.g. ch 27 and a 40-wide bottom caption give max(27, 50) = 50.
float OrvaneToolBar::cellWidth(const ClsButton& b, float ch)
{
    const bool fixed = tbSizeStyle_ == sbTBFixedWidthSize;
    switch (b.Style) {
    case sbSeperator:
        return 4;
    case sbMainSeperator:
        return mainSepWidth_;
    case sbPlaceHolder:
        return b.Width != 0 ? b.Width : 5;
    default:
        break;
    }
    const float e = b.Style == sbUp_DownButton ? 12 : 0;
    if (fixed) {
        return fixedWidthSize_ + e;
    }
    if (b.Width != 0) {
        return b.Width + e;
    }
    float w = ch + e;
    if (!b.Caption.isEmpty() && b.AlwaysShowCaption) {
        int l = 0, t = 0, r = 0, bt = 0;
        // With CalcRect the text is measured, not drawn; its extent comes back in l, t, r and bt.
        workDC_.drawText(b.Caption, l, t, r, bt, dt::CalcRect | dt::SingleLine | dt::VCenter | dt::Center);
        const float tw = static_cast<float>(r - l);
        if (captionAlignment_ == sbCaptionOnTop || captionAlignment_ == sbCaptionOnBottom) {
            w = std::max(w, tw + 10);
        } else {
            w = w + tw + 10;
        }
    }
    return w;
}

// Lays out and repaints every button. It hides any tooltip and restarts the shown surface from the
// back image. It then walks the visible buttons left to right from the left offset, each cell ch
// high and followed by buttonGap_. E.g. height 31 with offsets 2 gives ch 27, and two 27-wide
// buttons at x 2 and x 31.
void OrvaneToolBar::Refresh()
{
    if (!Redraw) {
        return;
    }
    ToolTipWindow::HideToolTip();
    setToolTip(QString());
    tmrTip_.stop();
    // Before RebuildSurfaces has built the back image there is nothing to copy from.
    if (!backDC_.surface()) {
        return;
    }
    surface_ = backDC_.surface()->copy();
    update();
    const float ch = ScaleHeight() - offSet_[1] - offSet_[3];
    float x = offSet_[0];
    for (int i = 1; i <= ButtonCount(); ++i) {
        ClsButton& b = *buttons_[i];
        // Hidden buttons take no room and keep their last rectangle; HitTest skips them by
        // Visible.
        if (!b.Visible) {
            continue;
        }
        const float w = cellWidth(b, ch);
        b.ClientLeft = x;
        b.ClientTop = offSet_[1];
        b.ClientWidth = w;
        b.ClientHeight = ch;
        // A cell that would run past the right edge still gets its rectangle but is not drawn.
        if (x + w <= ScaleWidth()) {
            RefreshButton(i);
        }
        x = x + w + buttonGap_;
    }
}

bool OrvaneToolBar::cursorOverControl() const
{
    return menuapi::cursorOverWidget(this);
}

// Repaints one cell. The back image is copied over it first, erasing the previous state, then the
// separator or button is drawn and the cell copied to the surface. Place holders, hidden buttons,
// Redraw off or no work image draw nothing; record throws for an index out of range.
void OrvaneToolBar::RefreshButton(const QVariant& Index)
{
    const qint16 i = KeyToIndex(Index);
    ClsButton& b = record(i);
    if (b.Style == sbPlaceHolder || !Redraw || !b.Visible || !workDC_.surface()) {
        return;
    }
    const int L = rnd(b.ClientLeft);
    const int T = rnd(b.ClientTop);
    const int W = rnd(b.ClientWidth);
    const int H = rnd(b.ClientHeight);
    const int R = L + W;
    const int B = T + H;
    workDC_.loadBlt(backDC_, L, T, L, T, W, H);
    const OleColor sep = color(ToolColor::SepForeColor);
    if (b.Style == sbSeperator) {
        // A plain separator is a vertical line through the cell's middle, 6 pixels in from top and
        // bottom.
        const int mx = rnd(b.ClientLeft + std::floor(b.ClientWidth / 2));
        workDC_.drawLine(mx, T + 6, mx, B - 6, sep);
    } else if (b.Style == sbMainSeperator) {
        // A main separator is a horizontal line on every odd y from 4 below the top to 5 above the
        // bottom, giving stripes.
        for (int y = rnd(b.ClientTop + 4); y <= rnd(b.ClientTop + b.ClientHeight - 5); ++y) {
            if (y % 2 != 0) {
                workDC_.drawLine(L, y, R, y, sep);
            }
        }
    } else {
        // A button is hovered only while it is hoverIndex_, the cursor is over the control and
        // both button and control are enabled. Pressed also needs the mouse down. While a
        // drop-down menu is open, a hovered button that is not pressed is not lit.
        const bool enabled = b.Enabled && isEnabled();
        const bool hovered = i == hoverIndex_ && cursorOverControl() && enabled;
        enum { Rest, Lit, Pressed } state = Rest;
        if (hovered && mouseIsDown_) {
            state = Pressed;
        } else if (hovered && !menuOpen_) {
            state = Lit;
        }
        const bool vertical = buttonGradientDire_ == usVerticality;
        const OleColor edge = color(ToolColor::EdgeColor);
        bool framed = true;
        OleColor frame = edge;
        OleColor text = color(ToolColor::ForeColor);
        enum { Plain, Lifted, Grey } pic = Plain;
        // Either a gradient fill drawn with the frame colour, or a flat fill in the third colour
        // followed by a frame, depending on showGradient_. frame is captured by reference, so the
        // value it has at the call is used.
        const auto fill = [&](ToolColor a, ToolColor z, ToolColor flat) {
            if (showGradient_) {
                workDC_.fillGradient(L, T, R, B, color(a), color(z), vertical, true, frame);
            } else {
                workDC_.fillRect(L, T, R, B, color(flat));
                workDC_.frameRect(L, T, R, B, frame);
            }
        };
        if (state == Pressed) {
            fill(ToolColor::DownColorStar, ToolColor::DownColorEnd, ToolColor::DownColorXP);
            text = color(ToolColor::DownForeColor);
        } else if (state == Lit) {
            if (b.Checked) {
                // A checked button under the cursor uses the CheckOver gradient, and DownColorXP
                // when flat.
                fill(ToolColor::CheckOverColorStar, ToolColor::CheckOverColorEnd, ToolColor::DownColorXP);
            } else {
                fill(ToolColor::OverColorStar, ToolColor::OverColorEnd, ToolColor::OverColorXP);
            }
            text = color(ToolColor::OverForeColor);
            // The lifted picture look is used only when showShadow_ is on.
            pic = showShadow_ ? Lifted : Plain;
        } else {
            if (!enabled) {
                text = color(ToolColor::DisabledForeColor);
                pic = Grey;
            }
            // At rest a checked button keeps a filled frame, its edge greyed when disabled. While
            // markedPopup has a menu open, the flat colour is OverColorXP instead of DownColorXP.
            // An unchecked button at rest gets no fill or frame over the back image.
            if (b.Checked) {
                frame = enabled ? edge : color(ToolColor::DisabledEdgeColor);
                fill(ToolColor::CheckedColorStar, ToolColor::CheckedColorEnd,
                     menuOpen_ ? ToolColor::OverColorXP : ToolColor::DownColorXP);
            } else {
                framed = false;
            }
        }
        // The divider before an up-down button's 12-pixel drop-down part is drawn only when the
        // button is framed.
        if (b.Style == sbUp_DownButton && framed) {
            workDC_.drawLine(R - 12, T, R - 12, B, frame);
        }
        // cw is the part of the cell left of the drop-down part; pictures and top or bottom
        // captions are centred in it.
        const float cw = b.ClientWidth - (b.Style == sbUp_DownButton ? 12 : 0);
        const float M = b.ClientLeft + cw;
        const bool hasPic = !b.APicture.isNone();
        const bool hasCaption = !b.Caption.isEmpty() && b.AlwaysShowCaption;
        const float pw = static_cast<float>(b.APicture.size().width());
        const float ph = static_cast<float>(b.APicture.size().height());
        const float TH = static_cast<float>(captionLineHeight_);
        const float fL = b.ClientLeft, fT = b.ClientTop, fH = b.ClientHeight, fB = fT + fH;
        float px = 0, py = 0;
        float cl = fL, ct = fT, cr = M, cb = fB;
        // With both a picture and a caption, the caption takes a strip TH high at the top or
        // bottom, or the space beside a square of the cell height for left and right. Bottom is
        // the default branch, so any other alignment lays out as bottom. E.g. bottom, a 46-high
        // cell, TH 20 and a 16-high picture: the picture starts 5 below the top and the caption
        // spans 26 to 46.
        if (hasPic && hasCaption) {
            switch (captionAlignment_) {
            case sbCaptionOnTop:
                px = fL + std::floor((cw - pw) / 2);
                py = fT + TH + std::floor((fH - TH - ph) / 2);
                cb = fT + TH;
                break;
            case sbCaptionOnRight:
                // Caption on the right: the picture is centred in a square of side fH at the
                // cell's left, and the caption fills the rest.
                px = fL + std::floor((fH - pw) / 2);
                py = fT + std::floor((fH - ph) / 2);
                cl = fL + fH;
                break;
            case sbCaptionOnLeft:
                // Caption on the left: the picture square sits at the right end of cw, and the
                // caption fills the space before it.
                px = M - fH + std::floor((fH - pw) / 2);
                py = fT + std::floor((fH - ph) / 2);
                cr = M - fH;
                break;
            default:
                px = fL + std::floor((cw - pw) / 2);
                py = fT + std::floor((fH - TH - ph) / 2);
                ct = fB - TH;
                break;
            }
        } else if (hasPic) {
            // Picture only: centred both ways in cw and the cell height.
            px = fL + std::floor((cw - pw) / 2);
            py = fT + std::floor((fH - ph) / 2);
        }
        if (hasPic) {
            const int ix = rnd(px);
            const int iy = rnd(py);
            // Lifted: a shadow of the picture is drawn at its place, then the picture itself 2
            // pixels up and to the left of it. Magenta is the transparent colour in every picture
            // draw.
            if (pic == Lifted) {
                MemDC s = MakeShadowImage(b.APicture, MemDC::Magenta, Luminance(color(ToolColor::OverColorXP)));
                s.transBlt(workDC_, ix, iy, s.width(), s.height(), 0, 0, MemDC::Magenta);
                workDC_.paintPicture(b.APicture, ix - 2, iy - 2, 0, 0, 0, 0, MemDC::Magenta);
            } else if (pic == Grey) {
                // Disabled: a greyed copy of the picture replaces it.
                MemDC g = MakeDisabledImage(b.APicture, MemDC::Magenta);
                g.transBlt(workDC_, ix, iy, g.width(), g.height(), 0, 0, MemDC::Magenta);
            } else {
                workDC_.paintPicture(b.APicture, ix, iy, 0, 0, 0, 0, MemDC::Magenta);
            }
        }
        if (hasCaption) {
            // The text colour was chosen by the state above: pressed, lit, disabled or normal.
            workDC_.setForeColor(text);
            int l = rnd(cl), t = rnd(ct), r = rnd(cr), bt = rnd(cb);
            workDC_.drawText(b.Caption, l, t, r, bt, dt::SingleLine | dt::VCenter | dt::Center);
        }
        // The drop-down arrow is a downward triangle of 5, 3 and 1 pixels, centred 6 pixels from
        // the right edge on the cell's middle row.
        if (b.Style == sbUp_DownButton) {
            const int u = R - 6;
            const int y = T + H / 2;
            for (int x = u - 2; x <= u + 2; ++x) {
                workDC_.setPixel(x, y - 1, text);
            }
            for (int x = u - 1; x <= u + 1; ++x) {
                workDC_.setPixel(x, y, text);
            }
            workDC_.setPixel(u, y + 1, text);
        }
    }
    // The whole cell goes to the surface at once, whatever was drawn in it.
    toSurface(L, T, W, H);
}

// ---------------------------------------------------------------------------
// Input

qint16 OrvaneToolBar::HitTest(float X, float Y) const
{
    // Returns the first visible button whose rectangle holds the point, or 0 for none, which
    // includes the gaps between buttons. The test runs to ClientLeft + ClientWidth - 1, so a
    // button at 2 with width 27 covers x 2 to 28.
    for (int i = 1; i <= ButtonCount(); ++i) {
        const ClsButton& b = *buttons_.at(i);
        if (b.Visible && b.ClientLeft <= X && X <= b.ClientLeft + b.ClientWidth - 1 && b.ClientTop <= Y
            && Y <= b.ClientTop + b.ClientHeight - 1) {
            return static_cast<qint16>(i);
        }
    }
    return 0;
}

// Ticks only at run time; a running check goes on as it is.
void OrvaneToolBar::startCheck()
{
    if (!site_.ambient.userMode) {
        tmrCheck_.stop();
    } else if (!tmrCheck_.isActive()) {
        tmrCheck_.start();
    }
}

// Repaints the button in whatever state RefreshButton finds and clears the tip. Index 0 or an
// index out of range is ignored, so callers may pass litIndex_ when nothing is lit.
void OrvaneToolBar::RestoreButton(qint16 index)
{
    if (index >= 1 && index <= ButtonCount()) {
        RefreshButton(index);
        ToolTipWindow::HideToolTip();
        setToolTip(QString());
    }
}

// Stops the tip delay and hides the tip, but starts the leave check if it is not running, so hover
// tracking goes on.
void OrvaneToolBar::ResetToolTip()
{
    tmrTip_.stop();
    ToolTipWindow::HideToolTip();
    startCheck();
    setToolTip(QString());
}

// The text is remembered and the delay started only when the text is non-empty and tooltips are
// on; tipTick shows tipTag_ when the delay ends. Otherwise any shown tip is hidden.
void OrvaneToolBar::ArmToolTip(const QString& text)
{
    if (!text.isEmpty() && showToolTips_) {
        // Each button reached waits the whole delay.
        if (site_.ambient.userMode) {
            tmrTip_.start();
        } else {
            tmrTip_.stop();
        }
        tipTag_ = text;
    } else {
        ToolTipWindow::HideToolTip();
        tmrTip_.stop();
        setToolTip(QString());
    }
}

// Radio behaviour for buttons sharing a non-zero GroupID. Every other member is unchecked and this
// one checked, all through putButtonChecked, so only actual changes are repainted and reported.
void OrvaneToolBar::ApplyGroupCheck(qint16 index)
{
    const qint16 group = buttons_.at(index)->GroupID;
    if (group == 0) {
        return;
    }
    for (int i = 1; i <= ButtonCount(); ++i) {
        if (i != index && buttons_.at(i)->GroupID == group) {
            putButtonChecked(i, false);
        }
    }
    putButtonChecked(index, true);
}

// Shared by move and press. hoverIndex_ is the hit button only while the cursor is over the
// control. Off every button, the lit button is restored, the leave check stops, the tip is cleared
// and MouseMove is raised; MouseMove is not raised over a button. Staying on the lit button does
// nothing more.
void OrvaneToolBar::mouseMoveSteps(qint16 button, qint16 shift, float x, float y)
{
    mouseX_ = x;
    mouseY_ = y;
    const qint16 b = HitTest(x, y);
    hoverIndex_ = cursorOverControl() ? b : 0;
    if (b == 0) {
        if (litIndex_ != 0) {
            RestoreButton(litIndex_);
            litIndex_ = 0;
            tmrCheck_.stop();
        }
        tmrTip_.stop();
        ToolTipWindow::HideToolTip();
        setToolTip(QString());
        Q_EMIT MouseMove(button, shift, x, y);
        return;
    }
    if (b == litIndex_) {
        return;
    }
    const ClsButton& rec = *buttons_.at(b);
    // Only cool buttons and up-down buttons light up, arm a tooltip and raise ButtonMouseOver;
    // separators and place holders just clear the tip.
    const bool isButton = rec.Style == sbCoolButton || rec.Style == sbUp_DownButton;
    if (!isButton) {
        tmrTip_.stop();
        ToolTipWindow::HideToolTip();
        setToolTip(QString());
    } else {
        ArmToolTip(rec.ToolTipText);
    }
    // The previous button is restored before the new one is drawn. litIndex_ is set even for a
    // disabled or non-button cell, so moving within it does nothing until the cursor leaves.
    RestoreButton(litIndex_);
    if (rec.Enabled && isButton) {
        RefreshButton(b);
        startCheck();
        Q_EMIT ButtonMouseOver(b, rec.Key);
    }
    litIndex_ = b;
}

void OrvaneToolBar::mouseMoveEvent(QMouseEvent* event)
{
    mouseMoveSteps(strevant::platform::mouseButtonCode(event->buttons()),
                   strevant::platform::shiftCode(event->modifiers()),
                   static_cast<float>(event->position().x()), static_cast<float>(event->position().y()));
}

// Ignored when the control or the hovered button is disabled; with nothing hovered, hoverIndex_ 0
// checks the blank record. The lit index is saved and cleared so mouseMoveSteps treats the button
// as newly reached and repaints it pressed, since mouseIsDown_ is already set. mouseReleaseEvent
// puts the saved index back.
void OrvaneToolBar::mousePressEvent(QMouseEvent* event)
{
    qint16 button = strevant::platform::mouseButtonCode(event->button());
    qint16 shift = strevant::platform::shiftCode(event->modifiers());
    float x = static_cast<float>(event->position().x());
    float y = static_cast<float>(event->position().y());
    if (!isEnabled() || !buttons_.at(hoverIndex_)->Enabled) {
        return;
    }
    mouseIsDown_ = true;
    savedLitIndex_ = litIndex_;
    litIndex_ = 0;
    ResetToolTip();
    mouseMoveSteps(button, shift, x, y);
    Q_EMIT MouseDown(button, shift, x, y);
}

// inside is taken from the release point before anything else. The lit index comes back from the
// press, and the button under the release point is repainted without the pressed look.
void OrvaneToolBar::mouseReleaseEvent(QMouseEvent* event)
{
    qint16 button = strevant::platform::mouseButtonCode(event->button());
    qint16 shift = strevant::platform::shiftCode(event->modifiers());
    float x = static_cast<float>(event->position().x());
    float y = static_cast<float>(event->position().y());
    const bool inside = rect().contains(event->position().toPoint());
    mouseIsDown_ = false;
    litIndex_ = savedLitIndex_;
    ResetToolTip();
    Q_EMIT MouseUp(button, shift, x, y);
    const qint16 i = HitTest(x, y);
    if (i != 0) {
        RefreshButton(i);
        const ClsButton& rec = *buttons_.at(i);
        const bool isButton = rec.Style == sbCoolButton || rec.Style == sbUp_DownButton;
        // Releasing over a non-button or a disabled cell only redraws it.
        if (!isButton || !rec.Enabled) {
            RestoreButton(i);
        } else if (button == 1) {
            bool cancel = false;
            Q_EMIT BeforeButtonClick(i, rec.Key, cancel);
            if (!cancel) {
                // Marks that a button took this left click, so the control's own Click is not
                // raised as well.
                clickTaken_ = true;
                ApplyGroupCheck(i);
                if (rec.Style == sbUp_DownButton && x > rec.ClientLeft + rec.ClientWidth - 12) {
                    Q_EMIT ButtonDropDownClick(i, rec.Key);
                } else {
                    Q_EMIT ButtonClick(i, rec.Key);
                }
            }
        } else {
            // Any other mouse button released over a button raises ButtonRightClick, then beeps
            // unless the handler sets cancelBeep.
            bool cancelBeep = false;
            Q_EMIT ButtonRightClick(i, rec.Key, cancelBeep);
            if (!cancelBeep) {
                QApplication::beep();
            }
        }
    } else if (button == 2) {
        Q_EMIT RightClick();
    }
    ResetToolTip();
    // The control's Click: a left press and release inside it.
    if (button == 1 && inside) {
        if (!clickTaken_) {
            Q_EMIT Click();
        }
        clickTaken_ = false;
    }
}

// A double click repeats the press steps and then raises DblClick; Qt's following release event
// completes it as a click.
void OrvaneToolBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
    Q_EMIT DblClick();
}

// Runs every 10 ms while the leave check is active. Once the cursor is off the control, the lit
// button is restored and both timers stop, which catches a cursor leaving between move events.
void OrvaneToolBar::checkTick()
{
    if (!tmrCheck_.isActive() || cursorOverControl()) {
        return;
    }
    mouseX_ = 0;
    mouseY_ = 0;
    RestoreButton(litIndex_);
    litIndex_ = 0;
    tmrCheck_.stop();
    tmrTip_.stop();
}

// Fires once per arming. ResetToolTip stops the delay and keeps the leave check going, then the
// tip shows at the cursor only if the cursor is still over the control.
void OrvaneToolBar::tipTick()
{
    if (!tmrTip_.isActive()) {
        return;
    }
    ResetToolTip();
    if (!cursorOverControl()) {
        return;
    }
    ToolTipWindow::ShowToolTip(tipTag_, QApplication::activeWindow(), toolTipFont_);
}

// ---------------------------------------------------------------------------
// Drop-down menus

QPoint OrvaneToolBar::anchor(bool popUp) const
{
    // The menu anchor in control pixels at the hovered button's left edge: one pixel below its top
    // when PopUp, else at its bottom. hoverIndex_ 0 uses the blank record's rectangle.
    const ClsButton& b = *buttons_.at(hoverIndex_);
    const float y = popUp ? b.ClientTop + 1 : b.ClientTop + b.ClientHeight;
    return QPoint(rnd(b.ClientLeft), rnd(y));
}

// While a menu runs, the hovered button is drawn checked, with ActionAsMenuEdgeColor as its edge
// and menuOpen_ set. The edge colour, the checked state and menuOpen_ are put back afterwards,
// also when show throws, and the button is repainted. index is read once, so hoverIndex_ changing
// during the menu does not move the restore.
template <typename Show>
void OrvaneToolBar::markedPopup(Show&& show)
{
    const qint16 index = hoverIndex_;
    ClsButton& b = *buttons_[index];
    const OleColor edge = color(ToolColor::EdgeColor);
    const bool checked = b.Checked;
    colors_[static_cast<std::size_t>(ToolColor::EdgeColor)] = color(ToolColor::ActionAsMenuEdgeColor);
    b.Checked = true;
    menuOpen_ = true;
    const auto restore = [&] {
        colors_[static_cast<std::size_t>(ToolColor::EdgeColor)] = edge;
        b.Checked = checked;
        menuOpen_ = false;
        RefreshButton(index);
    };
    try {
        RefreshButton(index);
        show();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void OrvaneToolBar::PopMenu(QMenu* ObjMenu, bool AutoPostion, qint32 X, qint32 y, bool PopUp)
{
    // Without automatic placement a hovered button is still required; X and y are then taken as
    // given, in the container's coordinates.
    if (hoverIndex_ == 0 && !AutoPostion) {
        return;
    }
    // Points are in the parent's coordinates, or in the control's own when it has no parent.
    QWidget* container = parentWidget() ? parentWidget() : this;
    QPoint at = AutoPostion ? container->mapFromGlobal(mapToGlobal(anchor(PopUp))) : QPoint(X, y);
    // The point moves up one pixel, e.g. an anchor at y 29 becomes 28.
    at.ry() -= 1;
    markedPopup([&] { menuapi::ContainerPopupMenu(site_, container, ObjMenu, at, PopUp ? 32 : 0); });
}

// Like PopMenu but in screen coordinates. It returns TrackPopupMenu's result, or an empty variant
// when nothing is hovered and AutoPostion is off.
QVariant OrvaneToolBar::TrackPopupMenuAPI(quint32 hMenu, bool AutoPostion, qint32 X, qint32 y, bool PopUp)
{
    if (hoverIndex_ == 0 && !AutoPostion) {
        return {};
    }
    QPoint at = AutoPostion ? mapToGlobal(anchor(PopUp)) : QPoint(X, y);
    at.ry() -= 1;
    qint32 r = 0;
    markedPopup([&] { r = menuapi::TrackPopupMenu(hMenu, at, PopUp, window()); });
    return QVariant::fromValue<qint32>(r);
}

// ---------------------------------------------------------------------------
// Tooltip window

namespace {

// A frameless tooltip window that never takes focus and deletes itself when closed; any mouse move
// over it or its label closes it. Its 100 ms timer calls ToolTipWindow::checkTick, which drops the
// tip once the active window changes.
class TipWindow : public QWidget {
public:
    TipWindow()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        setMouseTracking(true);
        label = new QLabel(this);
        // The label sits 3 pixels in and 2 down; ShowToolTip sizes the window to the label plus 8
        // by 5 to leave room for the frame.
        label->move(3, 2);
        label->setMouseTracking(true);
        label->installEventFilter(this);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, strevant::platform::toQColor(0x80000018u));
        pal.setColor(QPalette::WindowText, strevant::platform::toQColor(0x80000017u));
        setPalette(pal);
        setAutoFillBackground(true);
        timer.setInterval(100);
        QObject::connect(&timer, &QTimer::timeout, [] { ToolTipWindow::checkTick(); });
    }
    QLabel* label = nullptr;
    // The window that was active when the tip was shown; as a QPointer it reads null once that
    // window is gone.
    QPointer<QWidget> ctlHWnd;
    QTimer timer;

protected:
    void mouseMoveEvent(QMouseEvent*) override { close(); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseMove) {
            close();
        }
        return false;
    }
    // Draws a one-pixel frame over the auto-filled background: top and left in one colour, right
    // and bottom in another. The label draws itself.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int w = width();
        const int h = height();
        p.setPen(strevant::platform::toQColor(0x80000016u));
        strevant::platform::gdiLine(p, 0, 0, w, 0);
        strevant::platform::gdiLine(p, 0, 0, 0, h);
        p.setPen(strevant::platform::toQColor(0x80000015u));
        strevant::platform::gdiLine(p, w - 1, 0, w - 1, h);
        strevant::platform::gdiLine(p, 0, h - 1, w, h - 1);
    }
};

// The one tip window shared by every toolbar; as a QPointer it reads null after the window deletes
// itself on close.
QPointer<TipWindow>& tipWindow()
{
    static QPointer<TipWindow> w;
    return w;
}

} // namespace

// Replaces any shown tip with a new window holding the text, 2 pixels left of and 18 below the
// cursor. When it would run past the right or bottom edge of the screen under the cursor (or the
// primary screen), it is pulled back inside. E.g. a 100-wide tip at x 1870 on a screen ending at
// 1919 moves to x 1820. Always returns true.
bool ToolTipWindow::ShowToolTip(const QString& text, QWidget* activeWindow,
                                const std::optional<ControlFont>& font)
{
    // The cursor position is read before the old tip is removed.
    const QPoint c = HostProbe::cursorPos();
    HideToolTip();
    auto* w = new TipWindow;
    tipWindow() = w;
    if (font) {
        w->setFont(font->toQFont());
        w->label->setFont(font->toQFont());
    }
    w->label->setText(text);
    w->label->adjustSize();
    w->ctlHWnd = activeWindow;
    int left = c.x() - 2;
    int top = c.y() + 18;
    const int width = w->label->width() + 8;
    const int height = w->label->height() + 5;
    w->resize(width, height);
    w->timer.start();
    QScreen* screen = QGuiApplication::screenAt(c);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen) {
        const QRect s = screen->geometry();
        if (left + width > s.right() + 1) {
            left = s.right() + 1 - width;
        }
        if (top + height > s.bottom() + 1) {
            top = s.bottom() + 1 - height;
        }
    }
    w->move(left, top);
    w->show();
    return true;
}

// Deletes the tip window at once; with none shown it does nothing.
void ToolTipWindow::HideToolTip()
{
    if (tipWindow()) {
        tipWindow()->timer.stop();
        delete tipWindow().data();
    }
}

QWidget* ToolTipWindow::window()
{
    return tipWindow().data();
}

// Hides the tip once a window other than the one recorded at show time is active.
void ToolTipWindow::checkTick()
{
    if (tipWindow() && QApplication::activeWindow() != tipWindow()->ctlHWnd) {
        HideToolTip();
    }
}

} // namespace velloran
