/*
 * Edits one button at a time of the first selected OrvaneToolBar. The scroll bar picks a 1-based
 * button index, showButton copies that button's properties into the widgets, and ApplyChanges
 * writes the widgets back through the toolbar's putButton calls. User edits mark the page changed,
 * and pending edits are applied to the old button or toolbar before the page moves on; loading_
 * keeps text the code sets itself from counting as an edit. The action buttons insert, delete,
 * move and swap buttons through the toolbar, and keep currentButton_, the scroll bar and the index
 * field in step. The picture and colour choosers fill picture_, maskColour_ and pictureBack_,
 * which ApplyChanges writes with the rest.
 */
#include "menuskin/orvanetoolbar.h"
#include "menuskin/propertypages.h"
#include "platform/prompts.h"
#include "platform/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace velloran {

using namespace strevant::platform;

QIcon pageGlyph(char kind);
QToolButton* pageToolButton(QWidget* parent, char kind, const QString& tip, const QRect& place);

namespace {

// Each of the four twip values is converted on its own, so width and height are rounded separately
// from the position.
QRect twips(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// After resolving, the low byte is red, the next green and the next blue, so 0xFF00FF gives red
// 255, green 0, blue 255.
QColor qColor(OleColor c)
{
    c = resolveOleColor(c);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The decimal text of a single value: at most 7 significant digits.
QString singleText(float value)
{
    // The float is widened first, so 0.1f, whose double is 0.100000001490116, still prints as
    // "0.1", and 'g' drops trailing zeros, so 2.5f gives "2.5".
    return QString::number(double(value), 'g', 7);
}

// A picture box that takes no input: it stays disabled, yet shows its
// picture in the picture's own colours where a disabled label greys it.
class PictureBox : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Draws the pixmap unscaled at the top-left corner and nothing else, so the disabled state
    // never reaches the drawing; the background comes from the auto-filled palette that setPicture
    // sets.
    void paintEvent(QPaintEvent*) override
    {
        const QPixmap shown = pixmap();
        if (!shown.isNull()) {
            QPainter p(this);
            p.drawPixmap(0, 0, shown);
        }
    }
};

} // namespace

// Places every widget at fixed twip positions on a fixed-size page. The field lambda installs this
// page as event filter on each line edit, so eventFilter sees their focus and key events.
PagTBButtons::PagTBButtons(QWidget* parent)
    : PropertyPage(parent), colourStore_(SettingsStore::forApplication(QLatin1String(CustomColourStore)))
{
    setObjectName(QStringLiteral("PagTBButtons"));
    setFixedSize(twipsToPixels(5760), twipsToPixels(3630));
    const auto hdr = [this](int i, const QString& text, int left, int top) {
        lblHdr[i] = new QLabel(text, this);
        lblHdr[i]->move(twipsToPixels(left), twipsToPixels(top));
        lblHdr[i]->adjustSize();
    };
    const auto field = [this](int i, const QRect& place) {
        txtField[i] = new QLineEdit(this);
        txtField[i]->setGeometry(twips(place.x(), place.y(), place.width(), place.height()));
        txtField[i]->installEventFilter(this);
    };
    hdr(0, QStringLiteral("索引(X)："), 120, 210);
    field(0, QRect(900, 165, 930, 285));
    // Index 0 only displays the current button number and is never written back by ApplyChanges.
    txtField[0]->setReadOnly(true);
    QPalette light = txtField[0]->palette();
    light.setColor(QPalette::Base, qColor(0x80000014u));
    txtField[0]->setPalette(light);
    hsbIDX = new QScrollBar(Qt::Horizontal, this);
    hsbIDX->setGeometry(twips(1905, 165, 465, 285));
    // The range stays 1 to 1 until a toolbar with buttons is selected and SelectionChanged sets
    // the maximum to its button count.
    hsbIDX->setRange(1, 1);
    hsbIDX->setValue(1);
    // btnAction indices match the cases of action(): 0 insert, 1 delete, 2 move left, 3 move
    // right, 4 swap with a typed position.
    btnAction[0] = new QPushButton(QStringLiteral("插入(&I)"), this);
    btnAction[0]->setGeometry(twips(2490, 120, 810, 375));
    btnAction[0]->setToolTip(QStringLiteral("新增按钮"));
    const char glyphs[] = {'x', '<', '>'};
    const QString tips[] = {QStringLiteral("删除按钮"), QStringLiteral("左移按钮"), QStringLiteral("右移按钮")};
    const int lefts[] = {3300, 3690, 4050};
    for (int i = 1; i <= 3; ++i) {
        btnAction[i] = new QPushButton(this);
        btnAction[i]->setIcon(pageGlyph(glyphs[i - 1]));
        btnAction[i]->setToolTip(tips[i - 1]);
        btnAction[i]->setGeometry(twips(lefts[i - 1], 120, 375, 375));
    }
    btnAction[4] = new QPushButton(QStringLiteral("交换..."), this);
    btnAction[4]->setGeometry(twips(4545, 120, 1080, 375));
    btnAction[4]->setToolTip(QStringLiteral("移到指定位置"));

    hdr(1, QStringLiteral("风格(&S)："), 120, 750);
    cboStyle = new QComboBox(this);
    cboStyle->setGeometry(twips(1395, 660, 1560, 330));
    cboStyle->addItems({QStringLiteral("sbCoolButton                                         '标准酷XP按钮"),
                        QStringLiteral("sbUp_DownButton                                        '下拉按钮,IE风格"),
                        QStringLiteral("sbSeperator                                          '垂直线型分隔符，XP风格"),
                        QStringLiteral("sbMainSeperator                                        '主分隔符"),
                        QStringLiteral("sbPlaceHolder")});
    cboStyle->setMinimumContentsLength(12);
    hdr(2, QStringLiteral("关键字(&K)："), 120, 1110);
    field(1, QRect(1395, 1065, 1560, 285));
    hdr(3, QStringLiteral("标题(&C)："), 120, 1470);
    field(2, QRect(1395, 1425, 1560, 285));
    hdr(6, QStringLiteral("宽度(&W)："), 120, 1830);
    field(3, QRect(1395, 1785, 1020, 285));
    hdr(8, QStringLiteral("组索引(&G)："), 120, 2190);
    field(4, QRect(1395, 2145, 1020, 285));
    hdr(4, QStringLiteral("提示(&T)："), 120, 2550);
    field(5, QRect(1395, 2505, 4170, 285));

    auto* box0 = new QFrame(this);
    box0->setFrameShape(QFrame::Box);
    box0->setFrameShadow(QFrame::Sunken);
    box0->setGeometry(twips(3360, 720, 2175, 615));
    chkUseMask = new QCheckBox(QStringLiteral("(&U)使用屏蔽色"), this);
    chkUseMask->setGeometry(twips(3600, 600, 1485, 285));
    chkUseMask->setAutoFillBackground(true);
    chkUseMask->adjustSize();
    hdr(5, QStringLiteral("颜色(&O)："), 3480, 1005);
    shpCol = new QFrame(this);
    shpCol->setFrameShape(QFrame::Box);
    shpCol->setAutoFillBackground(true);
    shpCol->setGeometry(twips(4350, 960, 555, 285));
    cmdBrowse = new QPushButton(QStringLiteral("..."), this);
    cmdBrowse->setGeometry(twips(4905, 960, 405, 285));
    auto* box1 = new QFrame(this);
    box1->setFrameShape(QFrame::Box);
    box1->setFrameShadow(QFrame::Sunken);
    box1->setGeometry(twips(3360, 1560, 2175, 855));
    hdr(7, QStringLiteral(" (&P)图片： "), 3645, 1470);
    lblHdr[7]->setAutoFillBackground(true);
    picImg = new PictureBox(this);
    picImg->setGeometry(twips(3600, 1800, 600, 480));
    picImg->setAutoFillBackground(true);
    picImg->setEnabled(false);
    btnBrowse = pageToolButton(this, 'o', QStringLiteral("Browse Picture"), QRect(4545, 1845, 375, 375));
    btnClear = pageToolButton(this, 'x', QStringLiteral("Clear Picture"), QRect(4920, 1845, 375, 375));
    const auto check = [this](const QString& text, int left) {
        auto* c = new QCheckBox(text, this);
        c->move(twipsToPixels(left), twipsToPixels(3120));
        c->adjustSize();
        return c;
    };
    chkEnabled = check(QStringLiteral("有效(&E)"), 285);
    chkVisible = check(QStringLiteral("可见(&V)"), 1440);
    chkChecked = check(QStringLiteral("复选(&H)"), 2640);
    chkCaption = check(QStringLiteral("显示标题(&Y)"), 3960);
    // Clears every buddy except lblHdr[1], which points at the style box; the lines below then tie
    // each remaining mnemonic label to its field.
    for (int i = 1; i <= 8; ++i) {
        lblHdr[i]->setBuddy(i == 1 ? static_cast<QWidget*>(cboStyle) : nullptr);
    }
    lblHdr[2]->setBuddy(txtField[1]);
    lblHdr[3]->setBuddy(txtField[2]);
    lblHdr[6]->setBuddy(txtField[3]);
    lblHdr[8]->setBuddy(txtField[4]);
    lblHdr[4]->setBuddy(txtField[5]);
    lblHdr[5]->setBuddy(cmdBrowse);
    // The mask controls are in tagged_, so they stay disabled until setTaggedEnabled(true) runs
    // for a shown button.
    chkUseMask->setEnabled(false);
    lblHdr[5]->setEnabled(false);
    cmdBrowse->setEnabled(false);
    setMaskColour(0xFF00FFu);

    // Insert (btnAction[0]) is left out, so a new button can still be added while the toolbar has
    // none and the rest is disabled.
    tagged_ = {txtField[0], hsbIDX, btnAction[1], btnAction[2], btnAction[3], btnAction[4], lblHdr[1], cboStyle,
               lblHdr[2], txtField[1], lblHdr[3], txtField[2], lblHdr[6], txtField[3], lblHdr[8], txtField[4],
               lblHdr[4], txtField[5], chkUseMask, lblHdr[5], cmdBrowse, lblHdr[7], btnBrowse, btnClear,
               chkEnabled, chkVisible, chkChecked, chkCaption};

    // Every value change, from the user or from setScrollValue, reloads the widgets; showButton
    // first applies pending edits to the button shown before.
    connect(hsbIDX, &QScrollBar::valueChanged, this, [this] { showButton(); });
    for (int i = 0; i < 5; ++i) {
        connect(btnAction[i], &QPushButton::clicked, this, [this, i] { action(i); });
    }
    for (int i = 1; i <= 5; ++i) {
        // Text set by showButton or action runs with loading_ set, so only typing marks the page
        // changed.
        connect(txtField[i], &QLineEdit::textChanged, this, [this] {
            if (!loading_) {
                setChanged(true);
            }
        });
    }
    // activated and clicked fire only on user interaction, so setCurrentIndex and setChecked in
    // showButton leave the changed flag alone.
    connect(cboStyle, &QComboBox::activated, this, [this] { setChanged(true); });
    for (QCheckBox* c : {chkUseMask, chkEnabled, chkVisible, chkChecked, chkCaption}) {
        connect(c, &QCheckBox::clicked, this, [this] { setChanged(true); });
    }
    connect(btnBrowse, &QToolButton::clicked, this, &PagTBButtons::browsePicture);
    connect(btnClear, &QToolButton::clicked, this, &PagTBButtons::clearPicture);
    connect(cmdBrowse, &QPushButton::clicked, this, &PagTBButtons::browseColour);
}

void PagTBButtons::setTaggedEnabled(bool state)
{
    // Toggles the same fixed list every time, so a widget added to the page must also be added to
    // tagged_ to follow the enabled state.
    for (QWidget* w : std::as_const(tagged_)) {
        w->setEnabled(state);
    }
}

void PagTBButtons::setMaskColour(OleColor colour)
{
    // Stored for ApplyChanges and shown as the swatch's background.
    maskColour_ = colour;
    QPalette p = shpCol->palette();
    p.setColor(QPalette::Window, qColor(colour));
    shpCol->setPalette(p);
}

void PagTBButtons::setPicture(const ControlPicture& picture)
{
    // Kept for ApplyChanges; the box's background is pictureBack_, not the mask colour, and the
    // box takes the picture's own size.
    picture_ = picture;
    QPalette p = picImg->palette();
    p.setColor(QPalette::Window, qColor(pictureBack_));
    picImg->setPalette(p);
    if (picture.hasImage()) {
        picImg->setPixmap(QPixmap::fromImage(picture.image()));
        picImg->resize(picture.size());
    } else {
        picImg->clear();
    }
}

void PagTBButtons::setScrollValue(int value)
{
    // A changed value shows that button; the same value shows nothing new.
    hsbIDX->setValue(value);
}

void PagTBButtons::SelectionChanged()
{
    // Only a toolbar is edited; anything else, or the toolbar already being edited (same hwnd),
    // leaves the page as it is.
    auto* bar = qobject_cast<OrvaneToolBar*>(firstSelected());
    if (bar == nullptr || (editedToolBar_ != nullptr && bar->hwnd() == editedToolBar_->hwnd())) {
        return;
    }
    // Edits still pending belong to the toolbar they were made on.
    if (editedToolBar_ != nullptr && Changed()) {
        ApplyChanges();
    }
    editedToolBar_ = bar;
    currentButton_ = 0;
    if (bar->ButtonCount() > 0) {
        // Signals are blocked so showButton runs exactly once below, with currentButton_ already
        // 0; a kept value above the new count is clamped, so 5 with three buttons becomes 3.
        const QSignalBlocker block(hsbIDX);
        hsbIDX->setMaximum(bar->ButtonCount());
        hsbIDX->setValue(std::min(hsbIDX->value(), int(bar->ButtonCount())));
        setChanged(false);
        showButton();
    } else {
        setTaggedEnabled(false);
    }
    setChanged(false);
}

// Drops the toolbar without applying pending edits.
void PagTBButtons::releaseControl()
{
    editedToolBar_ = nullptr;
    currentButton_ = 0;
    setChanged(false);
}

void PagTBButtons::showButton()
{
    if (editedToolBar_ == nullptr) {
        return;
    }
    // The override cursor must be restored on every path, which the single exit at the end
    // ensures.
    QApplication::setOverrideCursor(mousePointerShape(11));
    const qint16 n = static_cast<qint16>(hsbIDX->value());
    // Pending edits belong to currentButton_, so they are written only when the page leaves that
    // index; reloading the same index discards nothing.
    if (n != currentButton_ && Changed()) {
        ApplyChanges();
    }
    currentButton_ = n;
    loading_ = true;
    txtField[0]->setText(QString::number(n));
    // An index above the count shows a message and disables the editing widgets instead of reading
    // a button.
    if (editedToolBar_->ButtonCount() < n) {
        if (prompts_ != nullptr) {
            prompts_->message(QStringLiteral("Button index '") + QString::number(n) + QStringLiteral("' not found."),
                              MsgIcon::Critical, QString());
        }
        setTaggedEnabled(false);
    } else {
        setTaggedEnabled(true);
        // Move-left is disabled on the first button and move-right on the last.
        btnAction[2]->setEnabled(n != 1);
        btnAction[3]->setEnabled(n != editedToolBar_->ButtonCount());
        const ButtonRecord b = editedToolBar_->Button(n);
        cboStyle->setCurrentIndex(b->Style);
        txtField[1]->setText(b->Key);
        txtField[2]->setText(b->Caption);
        txtField[3]->setText(singleText(b->Width));
        txtField[4]->setText(QString::number(b->GroupID));
        txtField[5]->setText(b->ToolTipText);
        chkEnabled->setChecked(b->Enabled);
        chkChecked->setChecked(b->Checked);
        chkUseMask->setChecked(b->UseMaskColor);
        chkVisible->setChecked(b->Visible);
        chkCaption->setChecked(b->AlwaysShowCaption);
        setMaskColour(b->MaskColor);
        setPicture(b->APicture);
        setChanged(false);
    }
    loading_ = false;
    QApplication::restoreOverrideCursor();
}

void PagTBButtons::ApplyChanges()
{
    // A currentButton_ of 0 or above the count means no button is loaded, so nothing is written
    // and the changed flag is just cleared.
    OrvaneToolBar* bar = editedToolBar_;
    const qint16 n = currentButton_;
    if (bar == nullptr || n > bar->ButtonCount() || n < 1) {
        setChanged(false);
        return;
    }
    // Redraw is off while the thirteen properties are written one by one and back on afterwards,
    // so the toolbar refreshes once instead of once per property.
    bar->Redraw = false;
    try {
        bar->putButtonStyle(n, cboStyle->currentIndex());
        bar->putButtonKey(n, txtField[1]->text());
        bar->putButtonCaption(n, txtField[2]->text());
        // Width and group index are parsed with vb::Val and converted with f32 and CInt, which is
        // where a value the toolbar cannot take throws.
        bar->putButtonWidth(n, vb::f32(vb::Val(txtField[3]->text())));
        bar->putButtonGroupID(n, vb::CInt(vb::Val(txtField[4]->text())));
        bar->putButtonToolTipText(n, txtField[5]->text());
        bar->putButtonEnabled(n, chkEnabled->isChecked());
        bar->putButtonChecked(n, chkChecked->isChecked());
        bar->putButtonAlwaysShowCaption(n, chkCaption->isChecked());
        bar->putButtonUseMaskColor(n, chkUseMask->isChecked());
        bar->putButtonVisible(n, chkVisible->isChecked());
        bar->putButtonMaskColor(n, maskColour_);
        bar->putButtonPicture(n, picture_);
    } catch (const VbException& e) {
        // What was written before the refused value stays written.
        if (prompts_ != nullptr) {
            prompts_->message(e.error().description, MsgIcon::Exclamation, QString());
        }
    }
    bar->Redraw = true;
    bar->Refresh();
    setChanged(false);
}

void PagTBButtons::browsePicture()
{
    // NUL characters and surrounding whitespace are stripped from the chosen path; an empty
    // result, like a cancelled dialog, changes nothing.
    const std::optional<QString> chosen = choosePictureFile();
    if (!chosen) {
        return;
    }
    QString path = *chosen;
    path.remove(QChar(0));
    path = path.trimmed();
    if (path.isEmpty()) {
        return;
    }
    // The picture is composed onto the current mask colour, which then stays the box background.
    pictureBack_ = maskColour_;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        // A picture that cannot be read leaves the stored picture as it was and only repaints its
        // background; the page is still marked changed.
        setPicture(picture_);
        prompts_->message(reader.errorString(), MsgIcon::Exclamation, QString());
        setChanged(true);
        return;
    }
    // The stored picture is what the box shows: the picture on its background.
    QImage shown(image.size(), QImage::Format_RGB32);
    shown.fill(qColor(pictureBack_));
    QPainter p(&shown);
    p.drawImage(0, 0, image);
    p.end();
    setPicture(ControlPicture(shown));
    setChanged(true);
}

void PagTBButtons::clearPicture()
{
    setPicture(ControlPicture());
    setChanged(true);
}

void PagTBButtons::browseColour()
{
    // The dialog gets sixteen custom colours from the settings store; an empty entry becomes
    // white, 0xFFFFFF.
    CustomColours custom{};
    for (int i = 0; i < 16; ++i) {
        const QString value = colourStore_.read(QStringLiteral("CustomColours"), QString::number(i));
        custom[std::size_t(i)] = value.isEmpty() ? 0xFFFFFFu : quint32(vb::Val(value));
    }
    if (prompts_ == nullptr) {
        return;
    }
    const std::optional<quint32> colour = prompts_->chooseColor(maskColour_, custom);
    if (!colour) {
        return;
    }
    setMaskColour(*colour);
    // The new colour becomes both mask and box background, but the pixels of the stored picture
    // are not composed again.
    pictureBack_ = *colour;
    setPicture(picture_);
    setChanged(true);
}

void PagTBButtons::swapAndShow(qint16 from, qint16 to)
{
    // Pending edits are written to the button before it moves, so they travel with it.
    ApplyChanges();
    // SwapButton returns the moved button's new index, or 0 when nothing moved.
    const qint16 r = editedToolBar_->SwapButton(from, to);
    if (r != 0) {
        currentButton_ = r;
        // With the scroll bar blocked, showButton does not run, so the widgets keep their values
        // and now belong to index r.
        const QSignalBlocker block(hsbIDX);
        hsbIDX->setValue(r);
        loading_ = true;
        txtField[0]->setText(QString::number(r));
        loading_ = false;
        btnAction[2]->setEnabled(r != 1);
        btnAction[3]->setEnabled(r != editedToolBar_->ButtonCount());
    }
    // Marked changed even when the swap failed, so the next ApplyChanges writes the widgets back
    // to currentButton_.
    setChanged(true);
}

void PagTBButtons::action(int index)
{
    OrvaneToolBar* bar = editedToolBar_;
    if (bar == nullptr) {
        return;
    }
    const int v = hsbIDX->value();
    switch (index) {
    case 0: {
        // c is the new button count, which is also the index of the button just appended; zero or
        // less means the add failed.
        const qint16 c = bar->AddButton();
        if (c <= 0) {
            if (prompts_) {
                prompts_->message(QStringLiteral("Unable to add button"), MsgIcon::Critical, QString());
            }
            return;
        }
        // The first button enables the page and fills the index, width and group fields without
        // marking an edit.
        if (c == 1) {
            setTaggedEnabled(true);
            currentButton_ = 1;
            loading_ = true;
            txtField[0]->setText(QStringLiteral("1"));
            txtField[3]->setText(QStringLiteral("0"));
            txtField[4]->setText(QStringLiteral("0"));
            loading_ = false;
        }
        hsbIDX->setMaximum(c);
        // The appended button is swapped to just after the current one, so with v 2 and c 5 it is
        // swapped from 5 to 3 and the scroll bar moves to 3.
        if (v != c) {
            bar->SwapButton(c, v + 1);
            setScrollValue(v + 1);
        } else {
            setScrollValue(c);
        }
        if (Changed()) {
            ApplyChanges();
        }
        break;
    }
    case 1: {
        // Pending edits belong to the deleted button, so they are dropped before showButton can
        // write them elsewhere.
        setChanged(false);
        const qint16 r = bar->DeleteButton(v);
        // r is the remaining count; the maximum stays at least 1, and the value is clamped, so
        // deleting button 4 of 4 leaves 3 and shows button 3.
        hsbIDX->setMaximum(std::max<int>(r, 1));
        if (r > 0) {
            {
                const QSignalBlocker block(hsbIDX);
                hsbIDX->setValue(std::min<int>(v, r));
            }
            // Zeroing currentButton_ makes showButton treat the shown index as new.
            currentButton_ = 0;
            showButton();
            setChanged(true);
        } else if (r == 0) {
            setTaggedEnabled(false);
            loading_ = true;
            for (QLineEdit* f : txtField) {
                f->clear();
            }
            loading_ = false;
        }
        break;
    }
    case 2:
        if (v < 2) {
            if (prompts_) {
                prompts_->message(QStringLiteral("Button cannot be moved any further left."), MsgIcon::Exclamation,
                                  QString());
            }
            return;
        }
        swapAndShow(qint16(v), qint16(v - 1));
        break;
    case 3:
        if (v >= bar->ButtonCount()) {
            if (prompts_) {
                prompts_->message(QStringLiteral("Button cannot be moved any further right."), MsgIcon::Exclamation,
                                  QString());
            }
            return;
        }
        swapAndShow(qint16(v), qint16(v + 1));
        break;
    case 4: {
        if (prompts_ == nullptr) {
            return;
        }
        // The allowed target range is 1 to the scroll bar's maximum, the button count once a
        // toolbar with buttons is loaded.
        const int m = hsbIDX->maximum();
        const QString answer = prompts_->input(QStringLiteral("Swap button ") + QString::number(v) +
                                                   QStringLiteral(" with which index?\n\nPlese select a position "
                                                                  "between 1 and ") +
                                                   QString::number(m),
                                               QStringLiteral("Swap Button"));
        if (answer.isEmpty()) {
            return;
        }
        int p = 0;
        try {
            // Text that cannot be converted becomes 0 and is reported as out of range like any
            // other bad number.
            p = vb::CInt(vb::Val(answer));
        } catch (const VbException&) {
            p = 0;
        }
        if (p < 1 || p > m) {
            prompts_->message(QStringLiteral("Value entered out of range."), MsgIcon::Exclamation, QString());
            return;
        }
        swapAndShow(qint16(v), qint16(p));
        break;
    }
    default:
        break;
    }
}

bool PagTBButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            // The selection is queued until after the line edit has handled the focus event
            // itself, so its own cursor placement does not undo the selection.
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        }
    }
    // Width and group fields take only digits, Backspace and keys that produce no text, such as
    // the arrows; any other key beeps and is consumed, so a minus sign or decimal point cannot be
    // typed.
    if (event->type() == QEvent::KeyPress && (watched == txtField[3] || watched == txtField[4])) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool digit = text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
        const bool navigation = text.isEmpty() && key->key() != Qt::Key_unknown;
        if (!(digit || key->key() == Qt::Key_Backspace || navigation)) {
            QApplication::beep();
            return true;
        }
    }
    return PropertyPage::eventFilter(watched, event);
}

} // namespace velloran
