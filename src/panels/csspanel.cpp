/*
 * Implements the 3-D panel: each property put stores its field, then changed() emits
 * propertyChanged and repaints at once. initProperties and readProperties set the fields with no
 * notices and only schedule a repaint, and writeProperties saves them against the same defaults.
 * paintEvent fills BackColor, then paintFace draws the bevel and the caption. The mouse and key
 * handlers turn Qt events into the classic event signals. clickArmed_ is shared by press, release
 * and double-click to decide when Click fires.
 */
#include "panels/csspanel.h"

#include "panels/kivaro.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace kivaro {

using namespace strevant::platform;

namespace {

const QColor White(255, 255, 255);
const QColor Grey(128, 128, 128);

// Int(n / 2): the largest integer not above the half.
qint64 halfDown(qint64 n)
{
    // Floor, not integer division, so negative odd values round down: halfDown(-5) is -3 where -5
    // / 2 would give -2.
    return static_cast<qint64>(std::floor(static_cast<double>(n) / 2.0));
}

// Builds the ControlError source for a member from the library name, the class name and the member
// name; readProperties uses it when it rethrows.
QString source(const char* member)
{
    return controlErrorSource(QString::fromLatin1(LibraryName),
                              QString::fromLatin1(CSSPanelIdentity.className),
                              QString::fromLatin1(member));
}

} // namespace

CSSPanel::CSSPanel(QWidget* parent) : QWidget(parent)
{
    // Without tracking, MouseMove would fire only while a button is held.
    setMouseTracking(true);
    // Pushes the default-constructed font_ onto the widget so font(), which painting uses, matches
    // Font().
    applyFont(font_);
}

void CSSPanel::changed(const QString& name)
{
    Q_EMIT propertyChanged(name);
    // The signal goes out before the synchronous repaint, so a handler already sees the new value.
    repaint();
}

void CSSPanel::putBackColor(OleColor value)
{
    backColor_ = value;
    changed(QStringLiteral("BackColor"));
}

void CSSPanel::putForeColor(OleColor value)
{
    foreColor_ = value;
    changed(QStringLiteral("ForeColor"));
}

bool CSSPanel::Enabled() const
{
    // Qt sets this attribute only when the widget itself was disabled, so a panel inside a
    // disabled parent still reports true.
    return !testAttribute(Qt::WA_ForceDisabled);
}

void CSSPanel::putEnabled(bool value)
{
    // Qt's setEnabled also disables or re-enables the child widgets placed on the panel.
    setEnabled(value);
    changed(QStringLiteral("Enabled"));
}

void CSSPanel::applyFont(const ControlFont& value)
{
    font_ = value;
    setFont(value.toQFont());
}

void CSSPanel::putFont(const ControlFont& value)
{
    applyFont(value);
    changed(QStringLiteral("Font"));
}

void CSSPanel::putAlignment(qint32 value)
{
    alignment_ = value;
    changed(QStringLiteral("Alignment"));
}

void CSSPanel::putBevelOuter(qint32 value)
{
    bevelOuter_ = value;
    changed(QStringLiteral("BevelOuter"));
}

void CSSPanel::putFont3D(qint32 value)
{
    font3D_ = value;
    changed(QStringLiteral("Font3D"));
}

void CSSPanel::putCaption(const QString& value)
{
    caption_ = value;
    changed(QStringLiteral("Caption"));
}

void CSSPanel::Refresh()
{
    repaint();
}

void CSSPanel::initProperties(const ControlFont& ambientFont)
{
    // Kept as the default that writeProperties compares Font against; BackColor, ForeColor and
    // Enabled keep their current values.
    ambientFont_ = ambientFont;
    applyFont(ambientFont);
    alignment_ = DefaultAlignment;
    bevelOuter_ = DefaultBevelOuter;
    font3D_ = DefaultFont3D;
    caption_ = defaultCaption();
    update();
}

void CSSPanel::readProperties(const PropertyBag& bag, const ControlFont& ambientFont)
{
    // Set before the reads, so it holds even if a later read throws.
    ambientFont_ = ambientFont;
    try {
        backColor_ = bag.readColor(QStringLiteral("BackColor"), DefaultBackColor);
        foreColor_ = bag.readColor(QStringLiteral("ForeColor"), DefaultForeColor);
        setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
        applyFont(bag.readFont(QStringLiteral("Font"), ambientFont));
        alignment_ = bag.readLong(QStringLiteral("Alignment"), DefaultAlignment);
        bevelOuter_ = bag.readLong(QStringLiteral("BevelOuter"), DefaultBevelOuter);
        font3D_ = bag.readLong(QStringLiteral("Font3D"), DefaultFont3D);
        caption_ = bag.readString(QStringLiteral("Caption"), defaultCaption());
    } catch (const ControlError& e) {
        // Schedules a paint of the properties already applied before the error leaves.
        update();
        // Keeps the number and description but replaces the source with this control's
        // ReadProperties.
        throw ControlError(e.number(), source("ReadProperties"), e.description());
    }
    update();
}

void CSSPanel::writeProperties(PropertyBag& bag) const
{
    bag.write(QStringLiteral("BackColor"), QVariant::fromValue(backColor_),
              QVariant::fromValue(DefaultBackColor));
    bag.write(QStringLiteral("ForeColor"), QVariant::fromValue(foreColor_),
              QVariant::fromValue(DefaultForeColor));
    bag.write(QStringLiteral("Enabled"), QVariant(Enabled()), QVariant(true));
    // The default is the ambient font, so a font equal to it is left out.
    bag.write(QStringLiteral("Font"), QVariant::fromValue(font_), QVariant::fromValue(ambientFont_));
    bag.write(QStringLiteral("Alignment"), QVariant(alignment_), QVariant(DefaultAlignment));
    bag.write(QStringLiteral("BevelOuter"), QVariant(bevelOuter_), QVariant(DefaultBevelOuter));
    bag.write(QStringLiteral("Font3D"), QVariant(font3D_), QVariant(DefaultFont3D));
    bag.write(QStringLiteral("Caption"), QVariant(caption_), QVariant(defaultCaption()));
}

void CSSPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The window system's erase with the background colour.
    painter.fillRect(rect(), toQColor(backColor_));
    painter.setFont(font());
    paintFace(painter);
}

void CSSPanel::paintFace(QPainter& painter) const
{
    const QColor foreground = toQColor(foreColor_);
    const int w = width();
    const int h = height();

    if (bevelOuter_ == 1 || bevelOuter_ == 2) {
        // Sunken (1) draws grey top and left edges and white bottom and right edges; raised (2)
        // swaps the two colours.
        painter.setPen(bevelOuter_ == 1 ? Grey : White);
        gdiLine(painter, 0, 0, 0, h);
        gdiLine(painter, 0, 0, w, 0);
        painter.setPen(bevelOuter_ == 1 ? White : Grey);
        gdiLine(painter, w - 1, h - 1, 0, h - 1);
        gdiLine(painter, w - 1, h - 1, w - 1, 0);
    }

    // A caption of only blanks draws nothing, though the blanks themselves would be drawn
    // otherwise.
    if (!trimBlanks(caption_).isEmpty()) {
        const QFontMetrics metrics = painter.fontMetrics();
        const qint64 tw = gdiTextWidth(metrics, caption_);
        const qint64 th = gdiTextHeight(metrics);
        qint64 x = 0;
        qint64 y = 0;
        if (alignment_ >= 0 && alignment_ <= 2) {
            // Example: w 107, tw 50: centred x = halfDown(53) = 26, right x = 51. With h 53 and th
            // 16, y = halfDown(35) = 17. The final +1 gives (27, 18) for centred text.
            x = alignment_ == 0 ? 2 : alignment_ == 1 ? halfDown(w - tw - 4) : w - tw - 6;
            y = halfDown(h - th - 2);
        }
        // The +1 also applies when Alignment is out of range, which is why x = y = 0 becomes (1,
        // 1).
        const int tx = static_cast<int>(x + 1);
        const int ty = static_cast<int>(y + 1);

        // Uses the panel's own state, not isEnabled(), so a panel whose parent is disabled still
        // draws normal text.
        if (Enabled()) {
            if (font3D_ >= 0 && font3D_ <= 3) {
                if (font3D_ == 1 || font3D_ == 3) {
                    painter.setPen(White);
                    // The white copies go first so the foreground text lands on top of them.
                    gdiText(painter, tx - 1, ty - 1, caption_);
                }
                if (font3D_ == 2 || font3D_ == 3) {
                    painter.setPen(White);
                    gdiText(painter, tx + 1, ty + 1, caption_);
                }
                painter.setPen(foreground);
                gdiText(painter, tx, ty, caption_);
            }
        } else {
            // Embossed look: a white copy one pixel up-left under grey text.
            painter.setPen(White);
            gdiText(painter, tx - 1, ty - 1, caption_);
            painter.setPen(Grey);
            gdiText(painter, tx, ty, caption_);
        }
    }

    painter.setPen(foreground);
}

void CSSPanel::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT MouseDown(mouseButtonCode(event->button()), shiftCode(event->modifiers()),
                     static_cast<float>(event->position().x()),
                     static_cast<float>(event->position().y()));
    // Only a left press can lead to Click.
    if (event->button() == Qt::LeftButton) {
        clickArmed_ = true;
    }
}

void CSSPanel::mouseMoveEvent(QMouseEvent* event)
{
    Q_EMIT MouseMove(mouseButtonCode(event->buttons()), shiftCode(event->modifiers()),
                     static_cast<float>(event->position().x()),
                     static_cast<float>(event->position().y()));
}

void CSSPanel::mouseReleaseEvent(QMouseEvent* event)
{
    Q_EMIT MouseUp(mouseButtonCode(event->button()), shiftCode(event->modifiers()),
                   static_cast<float>(event->position().x()),
                   static_cast<float>(event->position().y()));
    // A release outside the panel, after dragging off, disarms without raising Click.
    if (event->button() == Qt::LeftButton && clickArmed_) {
        clickArmed_ = false;
        if (rect().contains(event->position().toPoint())) {
            Q_EMIT Click();
        }
    }
}

void CSSPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second left press of a double click raises DblClick in place of
    // MouseDown; its release raises MouseUp but no Click.
    if (event->button() != Qt::LeftButton) {
        // Any other button's double-click counts as an ordinary press and raises MouseDown.
        mousePressEvent(event);
        return;
    }
    // Clearing the arm stops the coming release from raising Click.
    clickArmed_ = false;
    Q_EMIT DblClick();
}

void CSSPanel::keyPressEvent(QKeyEvent* event)
{
    Q_EMIT KeyDown(virtualKeyCode(event->key()), shiftCode(event->modifiers()));
    // Keys that produce no text, such as arrows, raise KeyDown only.
    if (!event->text().isEmpty()) {
        Q_EMIT KeyPress(keyAsciiCode(event->text()));
    }
    // The panel handles no key itself: let the window see it too.
    event->ignore();
}

void CSSPanel::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat releases are skipped, so a held key gives many KeyDown events but one KeyUp.
    if (!event->isAutoRepeat()) {
        Q_EMIT KeyUp(virtualKeyCode(event->key()), shiftCode(event->modifiers()));
    }
    event->ignore();
}

} // namespace kivaro
