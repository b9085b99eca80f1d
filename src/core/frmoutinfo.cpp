/*
 * Shows a small always-on-top window that tells the user data is being extracted. A coloured panel
 * holds an icon, a wrapped info text, a progress bar and a label that sizes itself to its text. At
 * its first show the window centres on its owner, or on the screen when there is none.
 * OutInfoHolder creates the window only when get() is first called, and destroys it on unload or
 * on its own destruction; a later get() then builds a fresh one.
 */
#include "core/frmoutinfo.h"

#include "core/xppbar.h"
#include "panels/csspanel.h"
#include "platform/controlhost.h"
#include "platform/controls.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/screenunits.h"

#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QVariant>

namespace strevant::core {

using platform::twipsToPixels;

using platform::twipsRect;

namespace {

} // namespace

// ---------------------------------------------------------------------------

AutoSizeLabel::AutoSizeLabel(const QString& caption, QWidget* parent) : QLabel(parent)
{
    // Plain text keeps the caption from being read as rich text. The size is then taken from the
    // caption itself.
    setTextFormat(Qt::PlainText);
    setText(caption);
    fitToText();
}

void AutoSizeLabel::setCaption(const QString& caption)
{
    setText(caption);
    fitToText();
}

// Width comes from the full text and height from one line, both measured with the platform GDI
// helpers, so wrapping is never needed.
void AutoSizeLabel::fitToText()
{
    const QFontMetrics metrics(font());
    resize(platform::gdiTextWidth(metrics, text()), platform::gdiTextHeight(metrics));
}

void AutoSizeLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // The base class handles the event first; a new font changes the metrics, so the label is
    // fitted again.
    if (event->type() == QEvent::FontChange) {
        fitToText();
    }
}

// ---------------------------------------------------------------------------

frmOutInfo::frmOutInfo(platform::Prompts& prompts, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint), prompts_(prompts)
{
    setWindowTitle(QString());
    // The same drawn image serves as both the window icon and Image1's picture.
    setWindowIcon(QIcon(QPixmap::fromImage(iconImage())));
    resize(twipsToPixels(5310), twipsToPixels(1590));

    panel_ = new kivaro::CSSPanel(this);
    panel_->setObjectName(QStringLiteral("CSSPanel"));
    panel_->setGeometry(twipsRect(0, 0, 5295, 1575));
    panel_->readProperties(
        platform::PropertyBag{
            {QStringLiteral("BackColor"), QVariant::fromValue(platform::OleColor(0xFFC0C0u))},
            {QStringLiteral("Font"), QVariant::fromValue(platform::ControlFont{})},
            {QStringLiteral("Caption"), QVariant(QString())},
        },
        platform::ControlFont{});

    image1_ = new QLabel(panel_);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setGeometry(twipsRect(120, 240, 480, 480));
    image1_->setPixmap(QPixmap::fromImage(iconImage()));

    labinfo_ = new QLabel(panel_);
    labinfo_->setObjectName(QStringLiteral("labinfo"));
    labinfo_->setTextFormat(Qt::PlainText);
    labinfo_->setWordWrap(true);
    labinfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labinfo_->setGeometry(twipsRect(720, 360, 4095, 855));
    labinfo_->setText(defaultInfoCaption());

    prbarinfo_ = new XpPBar(prompts_, panel_);
    prbarinfo_->setObjectName(QStringLiteral("prbarinfo"));
    prbarinfo_->setGeometry(twipsRect(720, 840, 4455, 255));
    prbarinfo_->readProperties(platform::PropertyBag{});

    // Only positioned here; its size comes from fitToText, so the centre alignment acts within a
    // box just as wide as the text.
    labprogress_ = new AutoSizeLabel(defaultProgressCaption(), panel_);
    labprogress_->setObjectName(QStringLiteral("labprogress"));
    labprogress_->setAlignment(Qt::AlignCenter);
    labprogress_->move(twipsToPixels(2640), twipsToPixels(1200));

    // Runs last, once every child exists.
    Form_Load();
}

frmOutInfo::~frmOutInfo() = default;

QString frmOutInfo::defaultInfoCaption()
{
    return QStringLiteral("正在提取数据，请稍后......");
}

QImage frmOutInfo::iconImage()
{
    // A blue disc with a white "i".
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0, 51, 153));
    p.setBrush(QColor(30, 100, 210));
    p.drawEllipse(1, 1, 29, 29);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(14, 7, 4, 4);
    p.drawRect(14, 13, 4, 12);
    p.drawRect(12, 13, 2, 2);
    p.drawRect(12, 23, 8, 2);
    return img;
}

// The load handler: the window goes to the top of the z-order and stays
// there, without moving or resizing.
void frmOutInfo::Form_Load()
{
    // A failure inside the lambda is handled by the error scope under this name instead of
    // escaping the constructor.
    platform::ErrorScope err(prompts_, QStringLiteral("Form_Load.frmOutInfo"));
    err.attempt([&] {
        // Changing window flags hides a shown widget; here it runs before the window has ever been
        // shown.
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        raise();
    });
}

void frmOutInfo::setVisible(bool visible)
{
    // placed_ limits centring to the first show, so later shows keep wherever the window was
    // moved.
    if (visible && !placed_) {
        // Centred on the owner at the first show; on the screen without one.
        placed_ = true;
        // The owner is the top-level window of the parent, not the parent widget itself.
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        QRect area;
        if (owner && owner->isVisible()) {
            area = owner->frameGeometry();
        } else if (QScreen* s = screen()) {
            area = s->availableGeometry();
        }
        // With no visible owner and no screen the area stays invalid, and placement is left to the
        // window system.
        if (area.isValid()) {
            // The border is the same on all sides (there is no title bar), so
            // centring the client area centres the window.
            QRect client(QPoint(), size());
            // For example, an owner frame at (100,100) of 800x600 has its centre at (499,399), and
            // the window's rectangle is centred there.
            client.moveCenter(area.center());
            setGeometry(client);
        }
    }
    QWidget::setVisible(visible);
}

// ---------------------------------------------------------------------------

OutInfoHolder::OutInfoHolder(platform::Prompts& prompts, QWidget* owner)
    : prompts_(prompts), owner_(owner)
{
}

OutInfoHolder::~OutInfoHolder()
{
    unload();
}

frmOutInfo& OutInfoHolder::get()
{
    // A null window_ after unload or deletion makes get() build a new window.
    if (window_.isNull()) {
        window_ = new frmOutInfo(prompts_, owner_.data());
    }
    return *window_;
}

void OutInfoHolder::unload()
{
    if (window_.isNull()) {
        return;
    }
    // The pointer is cleared before close and delete, so a get() made during closing builds a new
    // window instead of returning the one being destroyed.
    frmOutInfo* w = window_.data();
    window_.clear();
    w->close();
    delete w;
}

} // namespace strevant::core
