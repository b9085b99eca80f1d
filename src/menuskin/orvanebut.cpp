/*
 * A skinned push button that renders each look into an off-screen MemDC and draws the stored image
 * in paintEvent. Three tables give each colour, switch and offset its persisted name, its default
 * and the effect of changing it. The put* setters, initProperties, readProperties and
 * writeProperties all index these tables by enum value. CalcLayout turns the client rectangle into
 * picture, caption, separator and drop-down rectangles and sets layoutOK_; paintLook reads them to
 * render the normal (0), over (1) or down (2) look into surface_. Qt input and shortcut events go
 * through host* handlers, which emit the control's events and pick the look; a 5-interval timer
 * polls the cursor to notice when it leaves.
 */
#include "menuskin/orvanebut.h"

#include "menuskin/menuhandles.h"
#include "menuskin/orvanemenu.h"
#include "menuskin/pictureimages.h"
#include "platform/prompts.h"

#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTimer>

#include <cmath>

namespace velloran {

using strevant::platform::ControlError;
using strevant::platform::HostProbe;
using strevant::platform::isSystemColor;
using strevant::platform::resolveOleColor;

namespace {

// What a colour setter repaints.
enum class ColorRepaint { None, Always, WhileChecked, Separator };

struct ButColorInfo {
    const char* name;
    OleColor initValue;
    // None only stores the value, Always repaints the normal look, WhileChecked repaints only
    // while Check is on, and Separator takes its own path in putColor.
    ColorRepaint repaint;
};

// Indexed by static_cast<int>(ButColor), so the rows must stay in enum order and their number must
// equal ButColorCount.
const ButColorInfo ButColors[ButColorCount] = {
    {"DownColorXP", 0xB59285, ColorRepaint::None},
    {"DownColorStar", 0x4E91FE, ColorRepaint::None},
    {"DownColorEnd", 0xFFFFFF, ColorRepaint::None},
    {"OverColorXP", 0xD1ADAD, ColorRepaint::None},
    {"OverColorStar", 0xF8F8FF, ColorRepaint::None},
    {"OverColorEnd", 0x9DD7FF, ColorRepaint::None},
    {"CheckedColorXP", 0xD8CCCC, ColorRepaint::WhileChecked},
    {"CheckedColorStar", 0xFFFFFF, ColorRepaint::WhileChecked},
    {"CheckedColorEnd", 0xEABB99, ColorRepaint::WhileChecked},
    {"CheckOverColorStar", 0xF8F8FF, ColorRepaint::None},
    {"CheckOverColorEnd", 0x9DD7FF, ColorRepaint::None},
    {"SepForeColor", 0x828080, ColorRepaint::Separator},
    {"EdgeColor", syscolor::Highlight, ColorRepaint::Always},
    {"ActionAsMenuEdgeColor", 0xCB8C6A, ColorRepaint::Always},
    {"DisabledEdgeColor", syscolor::GrayText, ColorRepaint::Always},
    {"BackColor", syscolor::ButtonFace, ColorRepaint::Always},
    {"ForeColor", syscolor::WindowText, ColorRepaint::Always},
    {"OverForeColor", syscolor::WindowText, ColorRepaint::None},
    {"DownForeColor", syscolor::WindowText, ColorRepaint::None},
    {"DisabledForeColor", syscolor::GrayText, ColorRepaint::Always},
};

// What a Boolean setter does after storing: 0 nothing, 1 relayout, 2 repaint.
struct ButSwitchInfo {
    const char* name;
    bool initValue;
    int effect;
};
// Indexed by ButSwitch in enum order; initValue is both the constructor default and the fallback
// used by the property bag.
const ButSwitchInfo ButSwitches[ButSwitchCount] = {
    {"ShowShadow", true, 0},          {"ShowCaption", true, 1},       {"Check", false, 2},
    {"EnableDblClick", false, 0},     {"AutoWordBreak", false, 1},    {"HotKeyDynamicEffect", true, 0},
    {"ShowEdgeOnNoFocus", false, 2},  {"ShowFocusRect", false, 2},    {"ShowPictureFixSize", true, 1},
    {"IgnoeDisEnabledEffect", false, 2}, {"ShowGradient", true, 2},
};

struct ButOffsetInfo {
    const char* name;
    qint16 initValue;
    int effect;
};
// Indexed by ButOffset; effect uses the same codes as the switches: 1 relayouts, 2 repaints and 0
// only stores.
const ButOffsetInfo ButOffsets[ButOffsetCount] = {
    {"CaptionOffsetBottom", 2, 1}, {"CaptionOffsetLeft", 2, 1},   {"CaptionOffsetRight", 2, 1},
    {"CaptionOffsetTop", 2, 1},    {"PictureOffsetBottom", 4, 1}, {"PictureOffsetLeft", 4, 1},
    {"PictureOffsetRight", 4, 1},  {"PictureOffsetTop", 4, 1},    {"ShadowOffset", 2, 0},
    {"FoucsRectOffSet", 2, 2},     {"Up_DownWidht", 12, 1},
};

// The theme rows that differ between the five draw styles.
struct ThemeRow {
    ButColor color;
    // One colour for each draw style 0..4; buttonStylePalette checks that range before indexing.
    OleColor values[5];
};
// Only these six colours change with the draw style; every other colour keeps its ButColors
// default.
const ThemeRow ThemeRows[] = {
    {ButColor::OverColorStar, {0xF8F8FF, 0xF8F8FF, 0xF8F8FF, 0xF8F8FF, 0xF4F5F7}},
    {ButColor::OverColorEnd, {0x9DD7FF, 0xC3D1C3, 0xF4F3EF, 0x9DD7FF, 0xCDD4D5}},
    {ButColor::CheckedColorStar, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xF4F5F7}},
    {ButColor::CheckedColorEnd, {0xEABB99, 0x94C8B9, 0xE3D3D4, 0xEABB99, 0xCDD4D5}},
    {ButColor::EdgeColor, {syscolor::Highlight, 0x70A093, 0xB5ABA9, syscolor::Highlight, 0xB5ABA9}},
    {ButColor::ActionAsMenuEdgeColor, {0xCB8C6A, 0x588060, 0x8F6F6E, syscolor::ButtonShadow, 0x8F6F6E}},
};

// Halves to even, as VB converts a double to an integer.
int cint(double v)
{
    // e.g. 2.5 gives 2 and 3.5 gives 4 under the default rounding mode, where a plain cast would
    // give 2 and 3.
    return static_cast<int>(std::nearbyint(v));
}

int floorInt(double v)
{
    // Rounds toward negative infinity, unlike a cast, which truncates: -1.5 gives -2, not -1.
    return static_cast<int>(std::floor(v));
}

QVariant colorValue(OleColor c)
{
    // Both the stored colour and its default go through this helper, so they share the quint32
    // variant type.
    return QVariant::fromValue<quint32>(c);
}

// The opening and closing text of the design-time error box; RaiseButtonError puts the message and
// its number between them.
const QString ErrorBoxLead = QStringLiteral("应用程序出现不期望的错误!");
const QString ErrorBoxClose = QStringLiteral("如果此错误反复出现，请与控件的提供者联系。");

// The dotted focus frame: every other pixel of the rectangle's edge inverted.
void drawFocusRect(MemDC& dc, int l, int t, int r, int b)
{
    // Right and bottom are exclusive, and an empty or inverted rectangle draws nothing.
    if (r <= l || b <= t) {
        return;
    }
    const auto invert = [&dc](int x, int y) {
        // Pixels that getPixel reports as NoColor are skipped. XOR with 0xFFFFFF flips the low 24
        // bits, so drawing the same frame twice restores the image.
        const OleColor c = dc.getPixel(x, y);
        if (c != MemDC::NoColor) {
            dc.setPixel(x, y, c ^ 0xFFFFFFu);
        }
    };
    for (int x = l; x < r; x += 2) {
        invert(x, t);
        // When the rectangle is one pixel high, its top and bottom fall on the same row, so the
        // second pass is skipped to keep that row from being flipped back.
        if (b - 1 > t) {
            invert(x, b - 1);
        }
    }
    // Starting at t + 2 and stopping before b - 1 keeps the corner pixels from being flipped a
    // second time; e.g. t 0 and b 6 invert only rows 2 and 4 on the sides.
    for (int y = t + 2; y < b - 1; y += 2) {
        invert(l, y);
        if (r - 1 > l) {
            invert(r - 1, y);
        }
    }
}

} // namespace

const char* butColorName(ButColor c)
{
    // Has no range check, so c must be a ButColor below ButColorCount.
    return ButColors[static_cast<int>(c)].name;
}

OleColor butColorDefault(ButColor c)
{
    return ButColors[static_cast<int>(c)].initValue;
}

// Starts every colour at its default and then overlays the six theme rows for the style; a style
// outside 0..4 gives nullopt, so SetButtonStyle changes nothing.
std::optional<ButtonAttributes> buttonStylePalette(qint32 style)
{
    if (style < 0 || style > 4) {
        return std::nullopt;
    }
    ButtonAttributes a;
    // Gradients are off only for usOfficeXp.
    a.ShowGradient = style != usOfficeXp;
    a.ButtonGradientDire = usVerticality;
    for (int i = 0; i < ButColorCount; ++i) {
        a.colors[static_cast<std::size_t>(i)] = ButColors[i].initValue;
    }
    for (const ThemeRow& row : ThemeRows) {
        a[row.color] = row.values[style];
    }
    return a;
}

// ---------------------------------------------------------------------------

OrvaneBut::OrvaneBut(QWidget* parent) : QWidget(parent)
{
    // paintEvent always fills the whole widget, either with surface_ or with the back colour, so
    // Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking delivers moves with no button held, which is how hostMouseMove notices entry for
    // the over look.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(188, 35); // 2820 x 525 twips
    font_.name = QStringLiteral("Arial");
    font_.size = 9;
    setFont(font_.toQFont());
    overTimer_ = new QTimer(this);
    // Runs only while the cursor is over the button; overTick stops it once the cursor has left.
    overTimer_->setInterval(5);
    connect(overTimer_, &QTimer::timeout, this, &OrvaneBut::overTick);
    // Uses the same table defaults as initProperties.
    for (int i = 0; i < ButColorCount; ++i) {
        colors_[static_cast<std::size_t>(i)] = ButColors[i].initValue;
    }
    for (int i = 0; i < ButSwitchCount; ++i) {
        switches_[static_cast<std::size_t>(i)] = ButSwitches[i].initValue;
    }
    for (int i = 0; i < ButOffsetCount; ++i) {
        offsets_[static_cast<std::size_t>(i)] = ButOffsets[i].initValue;
    }
}

OrvaneBut::~OrvaneBut() = default;

// ---------------------------------------------------------------------------
// Persistence

void OrvaneBut::initProperties()
{
    // Resets every property to its default and takes the caption and font from the site's ambient
    // values. Unlike readProperties, it neither relayouts nor repaints.
    drawStyle_ = usXP_Blue;
    for (int i = 0; i < ButColorCount; ++i) {
        colors_[static_cast<std::size_t>(i)] = ButColors[i].initValue;
    }
    for (int i = 0; i < ButSwitchCount; ++i) {
        switches_[static_cast<std::size_t>(i)] = ButSwitches[i].initValue;
    }
    for (int i = 0; i < ButOffsetCount; ++i) {
        offsets_[static_cast<std::size_t>(i)] = ButOffsets[i].initValue;
    }
    buttonGradientDire_ = usVerticality;
    captionAreaLayout_ = sbRight;
    captionLayout_ = sbMiddleCenter;
    pictureLayout_ = sbMiddleCenter;
    buttonAppearance_ = sbButCoolButton;
    captionAreaPercent_ = 80;
    picAreaFixHeight_ = 26;
    picAreaFixWidth_ = 26;
    caption_ = site_.ambient.displayName;
    picture_ = ControlPicture::empty();
    mouseIcon_ = ControlPicture();
    mousePointer_ = 0;
    font_ = site_.ambient.font;
    setFont(font_.toQFont());
    // hostClick and hostDblClick act only while lastButton_ is 1; state_ 0 marks the normal look
    // as current.
    lastButton_ = 1;
    state_ = 0;
}

void OrvaneBut::writeProperties(PropertyBag& bag) const
{
    // The third argument is the default, and it must match the fallback that readProperties uses
    // for the same name so that a round trip keeps the value.
    bag.write(QStringLiteral("DrawStyle"), drawStyle_, 0);
    for (int i = 0; i < ButColorCount; ++i) {
        bag.write(QString::fromLatin1(ButColors[i].name), colorValue(colors_[static_cast<std::size_t>(i)]),
                  colorValue(ButColors[i].initValue));
    }
    for (int i = 0; i < ButSwitchCount; ++i) {
        bag.write(QString::fromLatin1(ButSwitches[i].name), switches_[static_cast<std::size_t>(i)],
                  ButSwitches[i].initValue);
    }
    bag.write(QStringLiteral("ButtonGradientDire"), buttonGradientDire_, 1);
    bag.write(QStringLiteral("CaptionAreaLayout"), captionAreaLayout_, 1);
    bag.write(QStringLiteral("CaptionLayout"), captionLayout_, 4);
    bag.write(QStringLiteral("PictureLayout"), pictureLayout_, 4);
    bag.write(QStringLiteral("ButtonAppearance"), buttonAppearance_, 0);
    bag.write(QStringLiteral("CaptionAreaPercent"), captionAreaPercent_, 80.0);
    bag.write(QStringLiteral("PicAreaFixHeight"), picAreaFixHeight_, 26.0);
    bag.write(QStringLiteral("PicAreaFixWidth"), picAreaFixWidth_, 26.0);
    for (int i = 0; i < ButOffsetCount; ++i) {
        bag.write(QString::fromLatin1(ButOffsets[i].name), QVariant::fromValue(offsets_[static_cast<std::size_t>(i)]),
                  QVariant::fromValue(ButOffsets[i].initValue));
    }
    bag.write(QStringLiteral("Caption"), caption_, QString());
    // Pictures and icons are stored only when they hold an image; otherwise readProperties falls
    // back to an empty picture.
    if (picture_.hasImage()) {
        bag.set(QStringLiteral("ButtonPicture"), QVariant::fromValue(picture_));
    }
    // Font objects are always handed over.
    bag.set(QStringLiteral("Font"), QVariant::fromValue(font_));
    bag.write(QStringLiteral("Enabled"), isEnabled(), true);
    if (mouseIcon_.hasImage()) {
        bag.set(QStringLiteral("MouseIcon"), QVariant::fromValue(mouseIcon_));
    }
    bag.write(QStringLiteral("MousePointer"), QVariant::fromValue(mousePointer_), QVariant::fromValue<qint16>(0));
}

void OrvaneBut::readProperties(const PropertyBag& bag)
{
    // Reads every property in a fixed order, then rebuilds what derives from it: the font, cursor,
    // access key and layout. A missing entry takes the same default that writeProperties compares
    // with.
    drawStyle_ = bag.readLong(QStringLiteral("DrawStyle"), 0);
    for (int i = 0; i < ButColorCount; ++i) {
        colors_[static_cast<std::size_t>(i)] = bag.readColor(QString::fromLatin1(ButColors[i].name),
                                                             ButColors[i].initValue);
    }
    for (int i = 0; i < ButSwitchCount; ++i) {
        switches_[static_cast<std::size_t>(i)] = bag.readBool(QString::fromLatin1(ButSwitches[i].name),
                                                              ButSwitches[i].initValue);
    }
    buttonGradientDire_ = bag.readLong(QStringLiteral("ButtonGradientDire"), 1);
    captionAreaLayout_ = bag.readLong(QStringLiteral("CaptionAreaLayout"), 1);
    captionLayout_ = bag.readLong(QStringLiteral("CaptionLayout"), 4);
    pictureLayout_ = bag.readLong(QStringLiteral("PictureLayout"), 4);
    buttonAppearance_ = bag.readLong(QStringLiteral("ButtonAppearance"), 0);
    // A value that isn't a number throws ControlError naming the property, and the fields read
    // before it stay updated.
    const auto readDouble = [&bag](const char* name, double def) {
        bool ok = false;
        const double v = bag.read(QString::fromLatin1(name), def).toDouble(&ok);
        if (!ok) {
            throw ControlError(13, QString::fromLatin1(name));
        }
        return v;
    };
    captionAreaPercent_ = readDouble("CaptionAreaPercent", 80);
    picAreaFixHeight_ = readDouble("PicAreaFixHeight", 26);
    picAreaFixWidth_ = readDouble("PicAreaFixWidth", 26);
    for (int i = 0; i < ButOffsetCount; ++i) {
        offsets_[static_cast<std::size_t>(i)] = bag.readInteger(QString::fromLatin1(ButOffsets[i].name),
                                                                ButOffsets[i].initValue);
    }
    caption_ = bag.readString(QStringLiteral("Caption"), QString());
    picture_ = bag.readPicture(QStringLiteral("ButtonPicture"), ControlPicture::empty());
    font_ = bag.readFont(QStringLiteral("Font"), site_.ambient.font);
    setFont(font_.toQFont());
    setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    // putMouseIcon sets the cursor only for the custom pointer, but mousePointer_ still holds its
    // old value at this point, so the cursor is set again below once the pointer is read.
    putMouseIcon(bag.readPicture(QStringLiteral("MouseIcon"), ControlPicture()));
    mousePointer_ = bag.readInteger(QStringLiteral("MousePointer"), 0);
    setCursor(mousePointer_ == strevant::platform::CustomMousePointer && mouseIcon_.hasImage()
                  ? QCursor(QPixmap::fromImage(mouseIcon_.image()))
                  : QCursor(strevant::platform::mousePointerShape(mousePointer_)));
    // Both steps depend on the caption just read. CalcLayout only computes rectangles, so painting
    // waits for the next paintEvent.
    UpdateAccessKey();
    CalcLayout();
    lastButton_ = 1;
    state_ = 0;
}

// ---------------------------------------------------------------------------
// Property puts

void OrvaneBut::RaiseButtonError(const QString& property, int number, const QString& text)
{
    // At run time the error is thrown to the caller with the composed source. In design mode it is
    // shown as a critical message box and the call returns normally, which is why each caller
    // raises it as its last step.
    const QString source = strevant::platform::controlErrorSource(QStringLiteral("Velloran"),
                                                                  QString::fromLatin1(ClassName), property);
    if (!site_.designMode()) {
        throw text.isEmpty() ? ControlError(number, source) : ControlError(number, source, text);
    }
    if (site_.prompts) {
        site_.prompts->message(ErrorBoxLead + QStringLiteral("\n\n") + text + QStringLiteral(" (")
                                   + QString::number(number) + QStringLiteral(")\n\n") + ErrorBoxClose,
                               strevant::platform::MsgIcon::Critical,
                               QStringLiteral("Velloran.") + QString::fromLatin1(ClassName));
    }
}

// Recomputes the rectangles and then forces the normal look; every setter whose value changes
// geometry calls this.
void OrvaneBut::relayout()
{
    CalcLayout();
    DrawNormal(true);
}

void OrvaneBut::putDrawStyle(qint32 value)
{
    if (value == drawStyle_) {
        return;
    }
    // A value outside 0..4 is stored but changes no colour, because buttonStylePalette returns
    // nullopt for it.
    drawStyle_ = value;
    SetButtonStyle(value);
    changed(QString());
}

void OrvaneBut::putColor(ButColor c, OleColor value)
{
    const ButColorInfo& info = ButColors[static_cast<int>(c)];
    // colors_ holds the resolved value, not the system colour code.
    if (isSystemColor(value)) {
        value = resolveOleColor(value);
    }
    // SepForeColor is stored only while the button is a laid-out separator, but changed is always
    // raised and a separator always repaints.
    if (info.repaint == ColorRepaint::Separator) {
        if (buttonAppearance_ == sbButSeperator && layoutOK_) {
            colors_[static_cast<std::size_t>(c)] = value;
        }
        changed(QString::fromLatin1(info.name));
        if (buttonAppearance_ == sbButSeperator) {
            DrawNormal(true);
        }
        return;
    }
    colors_[static_cast<std::size_t>(c)] = value;
    changed(QString::fromLatin1(info.name));
    // e.g. CheckedColorEnd repaints only while Check is on, since only the checked normal look
    // draws it; OverColorXP never repaints, because the normal look doesn't use it.
    if (info.repaint == ColorRepaint::Always || (info.repaint == ColorRepaint::WhileChecked && Check())) {
        DrawNormal(true);
    }
}

void OrvaneBut::putFlag(ButSwitch s, bool value)
{
    bool& stored = switches_[static_cast<std::size_t>(s)];
    // An unchanged value returns early, without a change notice.
    if (value == stored) {
        return;
    }
    const ButSwitchInfo& info = ButSwitches[static_cast<int>(s)];
    // IgnoeDisEnabledEffect may change only on sbButCoolButton. Otherwise the value is kept, the
    // change is still announced and the button repainted, and RaiseButtonError reports it last.
    if (s == ButSwitch::IgnoeDisEnabledEffect && buttonAppearance_ != sbButCoolButton) {
        changed(QString::fromLatin1(info.name));
        DrawNormal(true);
        RaiseButtonError(QString::fromLatin1(info.name), 380,
                         QStringLiteral("只有按钮风格为sbCoolButton时，才能改变此属性。目的是为了保证按钮最佳效果,减少不必要的错误。"));
        return;
    }
    stored = value;
    changed(QString::fromLatin1(info.name));
    // e.g. ShowCaption (1) re-splits the areas, ShowFocusRect (2) only repaints, and ShowShadow
    // (0) waits for the next over look.
    if (info.effect == 1) {
        relayout();
    } else if (info.effect == 2) {
        DrawNormal(true);
    }
}

void OrvaneBut::putOffset(ButOffset o, qint16 value)
{
    qint16& stored = offsets_[static_cast<std::size_t>(o)];
    if (value == stored) {
        return;
    }
    const ButOffsetInfo& info = ButOffsets[static_cast<int>(o)];
    const QString name = QString::fromLatin1(info.name);
    // Up_DownWidht is stored only on a laid-out sbButUp_Down. Otherwise it is refused with one of
    // two messages, depending on whether the appearance is already split.
    if (o == ButOffset::Up_DownWidht && !(buttonAppearance_ == sbButUp_Down && layoutOK_)) {
        changed(name);
        relayout();
        RaiseButtonError(name, 380,
                         buttonAppearance_ == sbButUp_Down
                             ? QStringLiteral("将按钮拉大些再看有没有效果。")
                             : QStringLiteral("只有当按钮风格为sbUp_DownButton时才能设置此属性。目的是为了保证按钮最佳效果,减少不必要的错误。"));
        return;
    }
    stored = value;
    changed(name);
    if (info.effect == 1) {
        relayout();
    } else if (info.effect == 2) {
        DrawNormal(true);
    }
}

namespace {

// Returns whether the field changed, so setters announce and relayout only on a real change;
// doubles are compared exactly.
template <typename T> bool storeIfNew(T& field, T value)
{
    if (field == value) {
        return false;
    }
    field = value;
    return true;
}

} // namespace

void OrvaneBut::putButtonGradientDire(qint32 value)
{
    if (storeIfNew(buttonGradientDire_, value)) {
        changed(QStringLiteral("ButtonGradientDire"));
        DrawNormal(true);
    }
}

void OrvaneBut::putCaptionAreaLayout(qint32 value)
{
    if (storeIfNew(captionAreaLayout_, value)) {
        changed(QStringLiteral("CaptionAreaLayout"));
        relayout();
    }
}

void OrvaneBut::putCaptionLayout(qint32 value)
{
    if (storeIfNew(captionLayout_, value)) {
        changed(QStringLiteral("CaptionLayout"));
        relayout();
    }
}

void OrvaneBut::putPictureLayout(qint32 value)
{
    if (storeIfNew(pictureLayout_, value)) {
        changed(QStringLiteral("PictureLayout"));
        relayout();
    }
}

void OrvaneBut::putButtonAppearance(qint32 value)
{
    if (value == buttonAppearance_) {
        return;
    }
    // layoutOK_ still describes the current appearance here, so a switch to separator or split is
    // undone while that layout isn't OK; changed and relayout run in either case.
    const qint32 old = buttonAppearance_;
    buttonAppearance_ = value;
    if ((value == sbButSeperator || value == sbButUp_Down) && !layoutOK_) {
        buttonAppearance_ = old;
    }
    changed(QStringLiteral("ButtonAppearance"));
    relayout();
}

void OrvaneBut::putCaptionAreaPercent(double value)
{
    if (value == captionAreaPercent_) {
        return;
    }
    // The valid range is 0..100 inclusive. e.g. 120 keeps the old value, raises changed and then
    // reports the error. In layoutAreas, 0 shows only the picture area and 100 only the caption
    // area.
    if (value > 100 || value < 0) {
        changed(QStringLiteral("CaptionAreaPercent"));
        RaiseButtonError(QStringLiteral("CaptionAreaPercent"), 380,
                         QStringLiteral("本属性范围0--100，设为0时只显示图片区域，设为100时只显示标题区域"));
        return;
    }
    captionAreaPercent_ = value;
    changed(QStringLiteral("CaptionAreaPercent"));
    relayout();
}

void OrvaneBut::putPicAreaFixHeight(double value)
{
    // relayout runs even while ShowPictureFixSize is off, in which case SplitAreasPercent ignores
    // this value.
    if (storeIfNew(picAreaFixHeight_, value)) {
        changed(QStringLiteral("PicAreaFixHeight"));
        relayout();
    }
}

void OrvaneBut::putPicAreaFixWidth(double value)
{
    if (storeIfNew(picAreaFixWidth_, value)) {
        changed(QStringLiteral("PicAreaFixWidth"));
        relayout();
    }
}

void OrvaneBut::putCaption(const QString& value)
{
    if (value == caption_) {
        return;
    }
    caption_ = value;
    changed(QStringLiteral("Caption"));
    // The access key is updated first, from the '&' marker in the new caption.
    UpdateAccessKey();
    relayout();
}

void OrvaneBut::putButtonPicture(const ControlPicture& value)
{
    // There is no equality check, so assigning the same picture still announces the change and
    // relayouts, and PlacePicture re-reads the picture's size.
    picture_ = value;
    changed(QStringLiteral("ButtonPicture"));
    relayout();
}

void OrvaneBut::putEnabled(bool value)
{
    setEnabled(value);
    changed(QStringLiteral("Enabled"));
    // Repaints because disabledLook changes the fore, edge and picture drawing.
    DrawNormal(true);
}

void OrvaneBut::putMouseIcon(const ControlPicture& value)
{
    mouseIcon_ = value;
    // The icon becomes the cursor only while mousePointer_ is the custom pointer; otherwise it is
    // kept for a later putMousePointer.
    if (mousePointer_ == strevant::platform::CustomMousePointer && mouseIcon_.hasImage()) {
        setCursor(QCursor(QPixmap::fromImage(mouseIcon_.image())));
    }
    changed(QStringLiteral("MouseIcon"));
}

void OrvaneBut::putMousePointer(qint16 value)
{
    mousePointer_ = value;
    if (value == strevant::platform::CustomMousePointer && mouseIcon_.hasImage()) {
        setCursor(QCursor(QPixmap::fromImage(mouseIcon_.image())));
    } else {
        setCursor(QCursor(strevant::platform::mousePointerShape(value)));
    }
    changed(QStringLiteral("MousePointer"));
}

void OrvaneBut::putFont(const ControlFont& value)
{
    font_ = value;
    // Both font_ and the widget font change, because PlaceCaption and paintLook measure and draw
    // with font().
    setFont(font_.toQFont());
    changed(QStringLiteral("Font"));
    relayout();
}

// ---------------------------------------------------------------------------
// Themes

void OrvaneBut::SetCustomAttributes(const ButtonAttributes& args)
{
    // Writes the fields directly, so no change notice is raised and no relayout runs, only a
    // repaint.
    switches_[static_cast<std::size_t>(ButSwitch::ShowGradient)] = args.ShowGradient;
    buttonGradientDire_ = args.ButtonGradientDire;
    for (int i = 0; i < ButColorCount; ++i) {
        // A zero entry leaves that colour unchanged, so zero itself can't be set this way.
        if (args.colors[static_cast<std::size_t>(i)] != 0) {
            colors_[static_cast<std::size_t>(i)] = args.colors[static_cast<std::size_t>(i)];
        }
    }
    DrawNormal(true);
}

void OrvaneBut::SetButtonStyle(qint32 ButtonStyle)
{
    if (const auto palette = buttonStylePalette(ButtonStyle)) {
        SetCustomAttributes(*palette);
    }
}

void OrvaneBut::AutoThemeWithSystem()
{
    // A negative result from systemThemeStyle leaves the colours untouched.
    if (const qint32 style = systemThemeStyle(); style >= 0) {
        SetButtonStyle(style);
    }
}

// ---------------------------------------------------------------------------
// Layout

void OrvaneBut::CalcLayout()
{
    // Works on rcClient_, which resizeEvent keeps equal to the widget size.
    const ButRect& c = rcClient_;
    switch (buttonAppearance_) {
    case sbButCoolButton:
        layoutOK_ = true;
        isSeparator_ = false;
        isUpDown_ = false;
        layoutAreas(c);
        break;
    case sbButSeperator: {
        rcPicArea_ = c;
        // The separator line runs down the middle of the inner rectangle; e.g. inner left 4 and
        // width 181 give x = 4 + 90 = 94.
        rcPicInner_ = {c.left + offset(ButOffset::PictureOffsetLeft), c.top + offset(ButOffset::PictureOffsetTop),
                       c.right - offset(ButOffset::PictureOffsetRight),
                       c.bottom - offset(ButOffset::PictureOffsetBottom)};
        // When the rectangle is too small, layoutOK_ becomes false and paintEvent stops
        // re-rendering, so the last surface_ stays on screen.
        if (rcPicInner_.width() < 1 || rcPicInner_.height() < 1) {
            layoutOK_ = false;
            return;
        }
        const int x = rcPicInner_.left + floorInt(rcPicInner_.width() / 2.0);
        rcPicPos_ = {x, rcPicInner_.top, x, rcPicInner_.bottom};
        layoutOK_ = true;
        isSeparator_ = true;
        showPicArea_ = false;
        showCapArea_ = false;
        isUpDown_ = false;
        break;
    }
    case sbButUp_Down: {
        const int udw = Up_DownWidht();
        // The strip needs width left over beside it and more than 2 pixels of height; e.g. an
        // Up_DownWidht of 12 on a button 12 wide fails.
        if (!(udw < c.width() && c.height() > 2)) {
            layoutOK_ = false;
            return;
        }
        layoutOK_ = true;
        rcUpDown_ = {c.right - udw, c.top, c.right, c.bottom};
        const int l = rcUpDown_.left + offset(ButOffset::CaptionOffsetLeft);
        const int t = rcUpDown_.top + offset(ButOffset::CaptionOffsetTop);
        const int w = rcUpDown_.right - offset(ButOffset::CaptionOffsetRight) - l;
        const int h = rcUpDown_.bottom - offset(ButOffset::CaptionOffsetBottom) - t;
        // A box 6 by 2 centred in the strip minus the caption offsets; e.g. a strip 12 by 35 with
        // offsets of 2 gives w 8 and h 31, so x runs from l + 1 to l + 7 and y from t + 14 to t +
        // 16.
        rcArrow_ = {l + floorInt(w / 2.0 - 3), t + floorInt(h / 2.0 - 1), l + floorInt(w / 2.0 + 3),
                    t + floorInt(h / 2.0 + 1)};
        isUpDown_ = true;
        isSeparator_ = false;
        // The cool-button layout runs on what is left of the client rectangle to the left of the
        // strip.
        layoutAreas({c.left, c.top, rcUpDown_.left, c.bottom});
        break;
    }
    // Any other appearance leaves all rectangles and layoutOK_ as they were.
    default:
        break;
    }
}

void OrvaneBut::layoutAreas(const ButRect& r)
{
    // 100 gives a caption-only area even when ShowCaption is off or the caption is empty; 0, an
    // empty caption or ShowCaption off give a picture-only area.
    if (captionAreaPercent_ == 100) {
        showPicArea_ = false;
        showCapArea_ = true;
        rcCapArea_ = r;
        PlaceCaption();
    } else if (captionAreaPercent_ != 0 && flag(ButSwitch::ShowCaption) && !caption_.isEmpty()) {
        showPicArea_ = true;
        showCapArea_ = true;
        if (flag(ButSwitch::ShowPictureFixSize)) {
            SplitAreasFixed(r);
        } else {
            SplitAreasPercent(r);
        }
        PlacePicture();
        PlaceCaption();
    } else {
        showPicArea_ = true;
        showCapArea_ = false;
        rcPicArea_ = r;
        PlacePicture();
    }
}

void OrvaneBut::SplitAreasFixed(const ButRect& r)
{
    const double fw = picAreaFixWidth_;
    const double fh = picAreaFixHeight_;
    switch (captionAreaLayout_) {
    case sbLeft:
        // The picture takes the fixed size on the side opposite the caption; e.g. sbRight with
        // r.left 0 and fw 26 puts the picture at 0..26 and the caption from 26 on.
        rcPicArea_ = {cint(r.right - fw), r.top, r.right, r.bottom};
        rcCapArea_ = {r.left, r.top, cint(r.right - fw), r.bottom};
        break;
    case sbRight:
        rcPicArea_ = {r.left, r.top, cint(r.left + fw), r.bottom};
        rcCapArea_ = {cint(r.left + fw), r.top, r.right, r.bottom};
        break;
    case sbTop:
        rcPicArea_ = {r.left, cint(r.bottom - fh), r.right, r.bottom};
        rcCapArea_ = {r.left, r.top, r.right, cint(r.bottom - fh)};
        break;
    case sbBottom:
        rcPicArea_ = {r.left, r.top, r.right, cint(r.top + fh)};
        rcCapArea_ = {r.left, cint(r.top + fh), r.right, r.bottom};
        break;
    // Any other caption layout leaves both areas from the previous layout.
    default:
        break;
    }
}

void OrvaneBut::SplitAreasPercent(const ButRect& r)
{
    const double p = captionAreaPercent_;
    const double w = r.width();
    const double h = r.height();
    switch (captionAreaLayout_) {
    case sbLeft: {
        // p is the caption's share of the rectangle; e.g. sbLeft with width 188 and p 80 splits at
        // floor(150.4) = 150, giving the caption 0..150 and the picture 150..188.
        const int x = r.left + floorInt(w * p / 100);
        rcPicArea_ = {x, r.top, r.right, r.bottom};
        rcCapArea_ = {r.left, r.top, x, r.bottom};
        break;
    }
    case sbRight: {
        // e.g. width 188 and p 80 give the picture floor(37.6) = 37 pixels, so the caption runs
        // from 37 to 188.
        const int x = r.left + floorInt(w * (100 - p) / 100);
        rcPicArea_ = {r.left, r.top, x, r.bottom};
        rcCapArea_ = {x, r.top, r.right, r.bottom};
        break;
    }
    case sbTop: {
        const int y = r.top + floorInt(h * p / 100);
        rcPicArea_ = {r.left, y, r.right, r.bottom};
        rcCapArea_ = {r.left, r.top, r.right, y};
        break;
    }
    case sbBottom: {
        const int y = r.top + floorInt(h * (100 - p) / 100);
        rcPicArea_ = {r.left, r.top, r.right, y};
        rcCapArea_ = {r.left, y, r.right, r.bottom};
        break;
    }
    default:
        break;
    }
}

void OrvaneBut::PlacePicture()
{
    rcPicInner_ = {rcPicArea_.left + offset(ButOffset::PictureOffsetLeft),
                   rcPicArea_.top + offset(ButOffset::PictureOffsetTop),
                   rcPicArea_.right - offset(ButOffset::PictureOffsetRight),
                   rcPicArea_.bottom - offset(ButOffset::PictureOffsetBottom)};
    const ButRect& in = rcPicInner_;
    // Without an image the size is 0 by 0, and paintLook's hasImage check is what skips drawing
    // it.
    const QSize size = picture_.hasImage() ? picture_.size() : QSize(0, 0);
    picWidth_ = size.width();
    picHeight_ = size.height();
    const int w = picWidth_;
    const int h = picHeight_;
    // A layout outside the range keeps the previous rcPicPos_, although picWidth_ and picHeight_
    // are already updated.
    if (pictureLayout_ < sbBottomLeft || pictureLayout_ > sbTopRight) {
        return;
    }
    // Layout codes are read as row * 3 + column; e.g. 4 gives column 1 and row 1, centred both
    // ways.
    const int column = pictureLayout_ % 3; // left, centre, right
    const int row = pictureLayout_ / 3;    // bottom, middle, top
    // e.g. an inner left of 4, width 180 and a picture 16 wide centred give 4 + floor(90 - 8) =
    // 86.
    const int x = column == 0 ? in.left : column == 1 ? in.left + floorInt(in.width() / 2.0 - w / 2.0) : in.right - w;
    const int y = row == 0 ? in.bottom - h : row == 1 ? in.top + floorInt(in.height() / 2.0 - h / 2.0) : in.top;
    rcPicPos_ = {x, y, x + w, y + h};
}

void OrvaneBut::PlaceCaption()
{
    rcCapInner_ = {rcCapArea_.left + offset(ButOffset::CaptionOffsetLeft),
                   rcCapArea_.top + offset(ButOffset::CaptionOffsetTop),
                   rcCapArea_.right - offset(ButOffset::CaptionOffsetRight),
                   rcCapArea_.bottom - offset(ButOffset::CaptionOffsetBottom)};
    if (captionLayout_ < sbBottomLeft || captionLayout_ > sbTopRight) {
        return;
    }
    const int column = captionLayout_ % 3;
    const int row = captionLayout_ / 3;
    textFlags_ = flag(ButSwitch::AutoWordBreak) ? dt::WordBreak : dt::SingleLine;
    textFlags_ |= column == 1 ? dt::Center : column == 2 ? dt::Right : dt::Left;
    // The 1 by 1 MemDC exists only to measure: the height that drawText returns with CalcRect
    // places the text rectangle.
    MemDC measure;
    measure.init(1, 1);
    measure.setFont(font());
    ButRect r = rcCapInner_;
    const int h = measure.drawText(caption_, r.left, r.top, r.right, r.bottom, textFlags_ | dt::CalcRect);
    const ButRect& in = rcCapInner_;
    // Row 0 puts the text at the bottom, row 1 centres it (e.g. inner height 31 and h 15 give top
    // + 8 to top + 23), and row 2 puts it at the top. The text rectangle always spans the full
    // inner width, so horizontal alignment comes from textFlags_.
    if (row == 0) {
        rcCapText_ = {in.left, in.bottom - h, in.right, in.bottom};
    } else if (row == 1) {
        rcCapText_ = {in.left, in.top + floorInt(in.height() / 2.0 - h / 2.0), in.right,
                      in.top + floorInt(in.height() / 2.0 + h / 2.0)};
    } else {
        rcCapText_ = {in.left, in.top, in.right, in.top + h};
    }
}

void OrvaneBut::resizeEvent(QResizeEvent*)
{
    // Only layout runs here; the new surface is rendered in the paintEvent Qt sends after the
    // resize.
    rcClient_ = {0, 0, width(), height()};
    CalcLayout();
}

// ---------------------------------------------------------------------------
// Painting

bool OrvaneBut::disabledLook() const
{
    // IgnoeDisEnabledEffect keeps the enabled colours on a disabled button.
    return !isEnabled() && !IgnoeDisEnabledEffect();
}

void OrvaneBut::DrawNormal(bool force)
{
    paintLook(0, force);
}

void OrvaneBut::DrawOver(bool force)
{
    paintLook(1, force);
}

void OrvaneBut::DrawDown(bool force)
{
    paintLook(2, force);
}

// Renders one look into a fresh MemDC and keeps the result in surface_. A separator only ever
// shows the normal look. Without force, asking for the look that is already current does nothing,
// so repeated mouse moves don't redraw.
void OrvaneBut::paintLook(int look, bool force)
{
    if (look != 0 && buttonAppearance_ == sbButSeperator) {
        return;
    }
    if (!force && state_ == look) {
        return;
    }
    // state_ is set before the size check, so even a zero-sized button records the requested look.
    state_ = static_cast<qint16>(look);
    const int w = rcClient_.width();
    const int h = rcClient_.height();
    if (w < 1 || h < 1) {
        return;
    }
    MemDC dc;
    dc.init(w, h);
    dc.setBackStyle(1);
    const bool checked = Check();
    // Any non-zero buttonGradientDire_ is passed as the vertical flag.
    const bool vertical = buttonGradientDire_ != 0;
    const bool designer = site_.designMode();
    const OleColor edge = color(ButColor::EdgeColor);
    const auto disabledRule = [this](ButColor normal, ButColor disabled) {
        return disabledLook() ? color(disabled) : color(normal);
    };

    // Background.
    if (flag(ButSwitch::ShowGradient)) {
        // With gradients, the normal look is the plain back colour unless checked, the over look
        // uses the CheckOver pair while checked, and the down look always uses the Down pair.
        if (look == 0) {
            if (checked && buttonAppearance_ != sbButSeperator) {
                dc.fillGradient(0, 0, w, h, color(ButColor::CheckedColorStar), color(ButColor::CheckedColorEnd),
                                vertical, true, edge);
            } else {
                dc.fillRect(0, 0, w, h, color(ButColor::BackColor));
            }
        } else if (look == 1) {
            dc.fillGradient(0, 0, w, h, color(checked ? ButColor::CheckOverColorStar : ButColor::OverColorStar),
                            color(checked ? ButColor::CheckOverColorEnd : ButColor::OverColorEnd), vertical,
                            true, edge);
        } else {
            dc.fillGradient(0, 0, w, h, color(ButColor::DownColorStar), color(ButColor::DownColorEnd), vertical,
                            true, edge);
        }
    } else if (look == 0) {
        if (checked && buttonAppearance_ != sbButSeperator) {
            dc.fillRect(0, 0, w, h, color(ButColor::CheckedColorXP));
            dc.frameRect(0, 0, w, h, edge);
        } else {
            dc.fillRect(0, 0, w, h, color(ButColor::BackColor));
        }
    } else {
        // Flat down, or flat over while checked, uses DownColorXP; flat over alone uses
        // OverColorXP; both get the edge frame.
        dc.fillRect(0, 0, w, h,
                    color(look == 2 || checked ? ButColor::DownColorXP : ButColor::OverColorXP));
        dc.frameRect(0, 0, w, h, edge);
    }

    // Picture.
    if (showPicArea_ && picture_.hasImage()) {
        const int x = rcPicPos_.left;
        const int y = rcPicPos_.top;
        // A disabled normal look draws a greyed copy. The over look with ShowShadow draws a shadow
        // at the position and the picture shifted up and left by ShadowOffset. Magenta marks
        // transparent pixels in each case.
        if (look == 0 && disabledLook()) {
            MemDC grey = MakeDisabledImage(picture_, MemDC::Magenta);
            grey.transBlt(dc, x, y, 0, 0, 0, 0, MemDC::Magenta);
        } else if (look == 1 && flag(ButSwitch::ShowShadow)) {
            MemDC shadow = MakeShadowImage(picture_, MemDC::Magenta, Luminance(color(ButColor::OverColorXP)));
            shadow.transBlt(dc, x, y, 0, 0, 0, 0, MemDC::Magenta);
            const int so = offset(ButOffset::ShadowOffset);
            dc.paintPicture(picture_, x - so, y - so, 0, 0, 0, 0, MemDC::Magenta);
        } else {
            dc.paintPicture(picture_, x, y, 0, 0, 0, 0, MemDC::Magenta);
        }
    }

    // Caption and arrow colour of the look.
    const OleColor fore = look == 0   ? disabledRule(ButColor::ForeColor, ButColor::DisabledForeColor)
                          : look == 1 ? color(ButColor::OverForeColor)
                                      : color(ButColor::DownForeColor);
    if (showCapArea_) {
        dc.setFont(font());
        dc.setForeColor(fore);
        ButRect r = rcCapText_;
        dc.drawText(caption_, r.left, r.top, r.right, r.bottom, textFlags_);
    }
    // Only the normal look draws the separator line, and that is the only look a separator gets.
    if (look == 0 && isSeparator_) {
        dc.drawLine(rcPicPos_.left, rcPicPos_.top, rcPicPos_.right, rcPicPos_.bottom, color(ButColor::SepForeColor));
    }
    if (isUpDown_) {
        // Three rows 5, 3 and 1 pixels wide around the centre of rcArrow_, widest on top, form a
        // downward arrow in the fore colour.
        const int cx = rcArrow_.left + floorInt(rcArrow_.width() / 2.0);
        const int cy = rcArrow_.top + floorInt(rcArrow_.height() / 2.0);
        for (int x = cx - 2; x <= cx + 2; ++x) {
            dc.setPixel(x, cy - 1, fore);
        }
        for (int x = cx - 1; x <= cx + 1; ++x) {
            dc.setPixel(x, cy, fore);
        }
        dc.setPixel(cx, cy + 1, fore);
        // The strip's dividing line shows in the over and down looks; in the normal look it shows
        // only with ShowEdgeOnNoFocus, while checked, or in design mode.
        if (look != 0) {
            dc.drawLine(rcUpDown_.left, rcUpDown_.top, rcUpDown_.left, rcUpDown_.bottom, edge);
        } else if (flag(ButSwitch::ShowEdgeOnNoFocus) || checked || designer) {
            dc.drawLine(rcUpDown_.left, rcUpDown_.top, rcUpDown_.left, rcUpDown_.bottom,
                        checked ? edge : disabledRule(ButColor::EdgeColor, ButColor::DisabledEdgeColor));
        }
    }

    // Focus frame: the main part and the drop-down part of a split button.
    if (hasFocus_ && flag(ButSwitch::ShowFocusRect) && !isSeparator_) {
        // Each part gets its own dotted frame, inset by FoucsRectOffSet.
        const int d = FoucsRectOffSet();
        if (isUpDown_) {
            drawFocusRect(dc, rcClient_.left + d, rcClient_.top + d, rcUpDown_.left - d, rcClient_.bottom - d);
            drawFocusRect(dc, rcUpDown_.left + d, rcUpDown_.top + d, rcUpDown_.right - d, rcUpDown_.bottom - d);
        } else {
            drawFocusRect(dc, d, d, w - d, h - d);
        }
    }

    // An unchecked normal look is framed only with ShowEdgeOnNoFocus or in design mode, using
    // DisabledEdgeColor while disabledLook holds.
    if (look == 0 && buttonAppearance_ != sbButSeperator && !checked
        && (flag(ButSwitch::ShowEdgeOnNoFocus) || designer)) {
        dc.frameRect(0, 0, w, h, disabledRule(ButColor::EdgeColor, ButColor::DisabledEdgeColor));
    }

    // surface_ keeps a copy, because dc goes out of scope when this call returns.
    surface_ = dc.surface()->copy();
    // Inside paintEvent the surface is drawn right after this call, and calling update() there
    // would schedule yet another paint.
    if (!inPaintEvent_) {
        update();
    }
}

void OrvaneBut::paintCurrent()
{
    // Any state_ other than 1 or 2 redraws the normal look.
    paintLook(state_ == 1 ? 1 : state_ == 2 ? 2 : 0, true);
}

void OrvaneBut::paintEvent(QPaintEvent*)
{
    // The flag keeps paintLook from calling update() while Qt is already painting. With layoutOK_
    // false, the last surface_ is shown, or the back colour if nothing has been rendered yet.
    inPaintEvent_ = true;
    if (layoutOK_) {
        paintCurrent();
    }
    inPaintEvent_ = false;
    QPainter p(this);
    if (surface_.isNull()) {
        p.fillRect(rect(), strevant::platform::toQColor(color(ButColor::BackColor)));
    } else {
        p.drawImage(0, 0, surface_);
    }
}

void OrvaneBut::Refresh()
{
    paintCurrent();
}

void OrvaneBut::ForceRefresh()
{
    // Redraws only in user mode; at design time this does nothing.
    if (site_.ambient.userMode) {
        DrawNormal(true);
    }
}

// ---------------------------------------------------------------------------
// Input

void OrvaneBut::hostMouseDown(qint16 Button, qint16 Shift, float X, float Y)
{
    // A separator ignores every host mouse and key handler and raises none of their events.
    if (buttonAppearance_ == sbButSeperator) {
        return;
    }
    Q_EMIT MouseDown(Button, Shift, X, Y);
    lastButton_ = Button;
    // Button code 2 is recorded in lastButton_ but keeps the current look.
    if (Button != 2) {
        DrawDown(false);
    }
}

void OrvaneBut::hostMouseMove(qint16 Button, qint16 Shift, float X, float Y)
{
    if (buttonAppearance_ == sbButSeperator) {
        return;
    }
    Q_EMIT MouseMove(Button, Shift, X, Y);
    // Button codes above 1 change no look.
    if (Button > 1) {
        return;
    }
    // Outside the widget the normal look returns, and an X equal to width() still counts as
    // inside. Button 1 held inside shows the down look. The first move with no button starts the
    // timer and shows the over look.
    if (X < 0 || Y < 0 || X > width() || Y > height()) {
        DrawNormal(false);
    } else if (Button == 1) {
        DrawDown(false);
    } else if (!mouseOver_) {
        overTimer_->start();
        // mouseOver_ makes MouseEnter fire only once, until overTick sees the cursor leave.
        mouseOver_ = true;
        Q_EMIT MouseEnter();
        DrawOver(false);
    }
}

void OrvaneBut::overTick()
{
    // On each tick, once the cursor is off the widget, the timer stops, mouseOver_ clears, the
    // normal look is forced and MouseExit follows.
    if (menuapi::cursorOverWidget(this)) {
        return;
    }
    overTimer_->stop();
    mouseOver_ = false;
    DrawNormal(true);
    Q_EMIT MouseExit();
}

bool OrvaneBut::overTimerOn() const
{
    return overTimer_->isActive();
}

void OrvaneBut::hostMouseUp(qint16 Button, qint16 Shift, float X, float Y)
{
    if (buttonAppearance_ == sbButSeperator) {
        return;
    }
    // Without bit 1 in Button, or on a button that isn't split, this is a plain MouseUp. On a
    // split button, a button-1 release right of rcUpDown_.left raises only DropDownClick, and one
    // left of it raises MouseUp and then Click. hostClick skips split buttons, so their Click
    // comes from here.
    if ((Button & 1) == 0 || buttonAppearance_ != sbButUp_Down) {
        DrawNormal(false);
        Q_EMIT MouseUp(Button, Shift, X, Y);
    } else if (X > rcUpDown_.left) {
        DrawNormal(false);
        Q_EMIT DropDownClick();
    } else {
        DrawNormal(false);
        Q_EMIT MouseUp(Button, Shift, X, Y);
        Q_EMIT Click();
    }
    if (Button != 2) {
        DrawNormal(false);
    }
}

void OrvaneBut::hostClick()
{
    // Acts only when the last press was button 1 and the widget is enabled.
    if (buttonAppearance_ == sbButSeperator || lastButton_ != 1 || !isEnabled()) {
        return;
    }
    if (buttonAppearance_ != sbButUp_Down) {
        Q_EMIT Click();
    }
    // The over look is forced back while the cursor is still on the button, because hostMouseUp
    // left the normal look.
    if (mouseOver_) {
        DrawOver(true);
    }
}

void OrvaneBut::hostDblClick()
{
    if (buttonAppearance_ == sbButSeperator) {
        return;
    }
    bool paint = true;
    // With EnableDblClick the host gets DblClick. Otherwise a button-1 double click counts as
    // another Click (except on split buttons), and other buttons repaint nothing. state_ is then
    // reset to 0 in every case, so the next non-forced DrawNormal is skipped.
    if (flag(ButSwitch::EnableDblClick)) {
        Q_EMIT DblClick();
    } else if (lastButton_ == 1) {
        if (buttonAppearance_ != sbButUp_Down) {
            Q_EMIT Click();
        }
    } else {
        paint = false;
    }
    if (paint) {
        if (mouseOver_) {
            DrawOver(true);
        } else {
            DrawNormal(true);
        }
    }
    state_ = 0;
}

void OrvaneBut::hostKeyDown(qint16 KeyCode, qint16 Shift)
{
    if (buttonAppearance_ == sbButSeperator) {
        return;
    }
    Q_EMIT KeyDown(KeyCode, Shift);
    lastKeyCode_ = KeyCode;
    // Codes 39 and 40 move focus to the next control and 37 and 38 to the previous one;
    // lastKeyCode_ is kept for hostKeyUp.
    if (KeyCode == 39 || KeyCode == 40) {
        focusNextPrevChild(true);
    } else if (KeyCode == 37 || KeyCode == 38) {
        focusNextPrevChild(false);
    }
}

void OrvaneBut::hostKeyPress(qint16 KeyAscii)
{
    if (buttonAppearance_ == sbButSeperator) {
        return;
    }
    Q_EMIT KeyPress(KeyAscii);
}

void OrvaneBut::hostKeyUp(qint16 KeyCode, qint16 Shift)
{
    if (buttonAppearance_ == sbButSeperator) {
        return;
    }
    Q_EMIT KeyUp(KeyCode, Shift);
    // Acts only when code 32 is released and the last key down was also 32: the button flashes, a
    // synthetic button-1 release at (1, 1) runs through hostMouseUp, and Click follows for buttons
    // that aren't split. On a split button, hostMouseUp raises Click itself when x 1 lies left of
    // the strip.
    if (KeyCode == 32 && lastKeyCode_ == 32) {
        FlashButton();
        hostMouseUp(1, 1, 1, 1);
        lastButton_ = 1;
        if (buttonAppearance_ != sbButUp_Down) {
            Q_EMIT Click();
        }
    }
}

void OrvaneBut::hostAccessKey(qint16 KeyAscii)
{
    if (buttonAppearance_ == sbButSeperator || !isEnabled()) {
        return;
    }
    // Compared case-insensitively with the caption's access key. 13 and 27 are the codes that the
    // default and cancel shortcuts pass, and they click whatever the caption is.
    const bool matches = !accessKey_.isNull() && QChar(KeyAscii).toUpper() == accessKey_.toUpper();
    if (KeyAscii == 13 || KeyAscii == 27 || matches) {
        FlashButton();
        Q_EMIT Click();
    }
}

void OrvaneBut::FlashButton()
{
    // Shows the over, down and normal looks with pauses of 30 and 40 between them and takes focus;
    // without HotKeyDynamicEffect nothing is drawn and focus stays where it is.
    if (!flag(ButSwitch::HotKeyDynamicEffect)) {
        return;
    }
    DrawOver(true);
    setFocus(Qt::ShortcutFocusReason);
    HostProbe::pause(30);
    DrawDown(true);
    HostProbe::pause(40);
    DrawNormal(true);
}

void OrvaneBut::focusInEvent(QFocusEvent*)
{
    hasFocus_ = true;
    // Repaints the current look so the focus frame appears or disappears.
    paintCurrent();
}

void OrvaneBut::focusOutEvent(QFocusEvent*)
{
    hasFocus_ = false;
    paintCurrent();
}

void OrvaneBut::mousePressEvent(QMouseEvent* event)
{
    // A new press clears the double-click marker, so its release can become a Click.
    afterDblClick_ = false;
    hostMouseDown(strevant::platform::mouseButtonCode(event->button()),
                  strevant::platform::shiftCode(event->modifiers()), static_cast<float>(event->position().x()),
                  static_cast<float>(event->position().y()));
}

void OrvaneBut::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a double click here instead of to mousePressEvent; a non-left
    // double click is handled as an ordinary press.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    // The marker keeps the matching release from raising another host Click.
    afterDblClick_ = true;
    hostDblClick();
}

void OrvaneBut::mouseMoveEvent(QMouseEvent* event)
{
    // Uses buttons() rather than button(), because a move reports the buttons being held.
    hostMouseMove(strevant::platform::mouseButtonCode(event->buttons()),
                  strevant::platform::shiftCode(event->modifiers()), static_cast<float>(event->position().x()),
                  static_cast<float>(event->position().y()));
}

void OrvaneBut::mouseReleaseEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    hostMouseUp(strevant::platform::mouseButtonCode(event->button()),
                strevant::platform::shiftCode(event->modifiers()), static_cast<float>(event->position().x()),
                static_cast<float>(event->position().y()));
    // The host's Click: a left press released over the control, not the
    // release that ends a double click.
    if (event->button() == Qt::LeftButton && inside && !afterDblClick_) {
        hostClick();
    }
    afterDblClick_ = false;
}

void OrvaneBut::keyPressEvent(QKeyEvent* event)
{
    hostKeyDown(strevant::platform::virtualKeyCode(event->key()), strevant::platform::shiftCode(event->modifiers()));
    // KeyPress follows only when the key produced a non-zero ASCII code.
    if (const qint16 ascii = strevant::platform::keyAsciiCode(event->text())) {
        hostKeyPress(ascii);
    }
}

void OrvaneBut::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat releases are ignored, so holding a key runs hostKeyUp only once, on the real
    // release.
    if (event->isAutoRepeat()) {
        return;
    }
    hostKeyUp(strevant::platform::virtualKeyCode(event->key()), strevant::platform::shiftCode(event->modifiers()));
}

// ---------------------------------------------------------------------------
// Access keys

void OrvaneBut::UpdateAccessKey()
{
    // Every call first drops the previous Alt shortcut, so a caption without a marker is left with
    // none.
    accessKey_ = QChar();
    delete accessShortcut_;
    accessShortcut_ = nullptr;
    const QString& c = caption_;
    if (c.size() < 2) {
        return;
    }
    const qsizetype p = c.indexOf(QLatin1Char('&'));
    if (p < 0 || p == c.size() - 1) {
        return;
    }
    QChar key;
    // A doubled "&&" is a literal ampersand, so the search continues after it. e.g. "A&&B &Cut"
    // gives 'c', while "&&x" or "a&&&&b" gives no key.
    if (c.at(p + 1) == QLatin1Char('&')) {
        const qsizetype q = c.indexOf(QLatin1Char('&'), p + 2);
        if (q < 0 || q == c.size() - 1 || c.at(q + 1) == QLatin1Char('&')) {
            return;
        }
        key = c.at(q + 1);
    } else {
        key = c.at(p + 1);
    }
    // The key is stored in lower case; the shortcut is Alt with the upper-case letter and belongs
    // to window(), active while that window is.
    accessKey_ = key.toLower();
    accessShortcut_ = new QShortcut(QKeySequence(QStringLiteral("Alt+") + accessKey_.toUpper()), window());
    accessShortcut_->setContext(Qt::WindowShortcut);
    // The key is captured by value, so each shortcut passes the key it was registered with.
    const QChar registered = accessKey_;
    connect(accessShortcut_, &QShortcut::activated, this,
            [this, registered] { hostAccessKey(static_cast<qint16>(registered.unicode())); });
}

void OrvaneBut::setDefaultButton(bool on)
{
    // Return and Enter both pass code 13; every call first deletes the old shortcuts, so turning
    // the option on twice doesn't stack them.
    delete defaultShortcut_;
    delete defaultShortcut2_;
    defaultShortcut_ = nullptr;
    defaultShortcut2_ = nullptr;
    if (on) {
        defaultShortcut_ = new QShortcut(QKeySequence(Qt::Key_Return), window());
        defaultShortcut2_ = new QShortcut(QKeySequence(Qt::Key_Enter), window());
        connect(defaultShortcut_, &QShortcut::activated, this, [this] { hostAccessKey(13); });
        connect(defaultShortcut2_, &QShortcut::activated, this, [this] { hostAccessKey(13); });
    }
}

void OrvaneBut::setCancelButton(bool on)
{
    delete cancelShortcut_;
    cancelShortcut_ = nullptr;
    if (on) {
        // Escape passes code 27 to hostAccessKey.
        cancelShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), window());
        connect(cancelShortcut_, &QShortcut::activated, this, [this] { hostAccessKey(27); });
    }
}

// ---------------------------------------------------------------------------
// Menus

template <typename Show>
void OrvaneBut::markedPopup(Show&& show)
{
    // While show runs, the button is drawn checked with ActionAsMenuEdgeColor as its edge. Check
    // and EdgeColor are then restored and repainted, also when show throws. The fields are written
    // directly, so no change notice is raised.
    const bool checked = Check();
    const OleColor edge = color(ButColor::EdgeColor);
    switches_[static_cast<std::size_t>(ButSwitch::Check)] = true;
    colors_[static_cast<std::size_t>(ButColor::EdgeColor)] = color(ButColor::ActionAsMenuEdgeColor);
    const auto restore = [&] {
        switches_[static_cast<std::size_t>(ButSwitch::Check)] = checked;
        colors_[static_cast<std::size_t>(ButColor::EdgeColor)] = edge;
        DrawNormal(true);
    };
    try {
        DrawNormal(true);
        show();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

QPoint OrvaneBut::bottomLeftInParent() const
{
    // In parent coordinates, the point just below the button's left edge.
    return QPoint(x(), y() + height());
}

void OrvaneBut::PopMenu(QMenu* ObjMenu, bool AutoPostion, qint32 X, qint32 y, bool PopUp)
{
    // Without a parent, the button itself is the container and the point is its own bottom-left
    // corner.
    QWidget* container = parentWidget() ? parentWidget() : this;
    const QPoint p = parentWidget() ? bottomLeftInParent() : QPoint(0, height());
    // A manual position uses (X, y - 1). An automatic one goes one pixel above the bottom, or 3
    // below the top with PopUp; e.g. y 100 and height 35 give a bottom of 135, so 134, or 103 with
    // PopUp.
    QPoint at = !AutoPostion ? QPoint(X, y - 1) : PopUp ? QPoint(p.x(), p.y() - height() + 3) : QPoint(p.x(), p.y() - 1);
    markedPopup([&] { menuapi::ContainerPopupMenu(site_, container, ObjMenu, at, PopUp ? 32 : 0); });
}

QVariant OrvaneBut::TrackPopupMenuAPI(quint32 hMenu, bool AutoPostion, qint32 X, qint32 y, bool PopUp)
{
    // Same placement as PopMenu but in global coordinates; the tracked menu's result is returned
    // as a qint32 variant.
    const QPoint p = mapToGlobal(QPoint(0, height()));
    const QPoint at = !AutoPostion ? QPoint(X, y - 1)
                      : PopUp      ? QPoint(p.x(), p.y() - height() + 3)
                                   : QPoint(p.x(), p.y() - 1);
    qint32 r = 0;
    markedPopup([&] { r = menuapi::TrackPopupMenu(hMenu, at, PopUp, window()); });
    return QVariant::fromValue<qint32>(r);
}

} // namespace velloran
