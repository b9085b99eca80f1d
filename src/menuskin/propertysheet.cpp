/*
 * Runs the property sheet that hosts the design-time pages. The sheet hands every page the
 * selected controls and tells the page on show to reload. It applies changed pages on OK, on Apply
 * and when the tab changes, and releases every page when the dialog ends. Each page's Changed flag
 * reaches the sheet through changedFlagChanged, which keeps Apply enabled only while some page
 * holds edits. The file also holds the picture helpers of the menu-icon page: drawing an icon onto
 * a solid colour, proposing a mask colour, and turning mask colours into and out of "#"
 * hexadecimal text.
 */
#include "menuskin/memdc.h"
#include "menuskin/propertypages.h"
#include "platform/prompts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velloran {

using namespace strevant::platform;

void PropertyPage::setChanged(bool value)
{
    // Emits only on a real change, so repeated setChanged(true) calls do not trigger the sheet's
    // updateApply again.
    if (changed_ == value) {
        return;
    }
    changed_ = value;
    Q_EMIT changedFlagChanged(value);
}

std::optional<QString> PropertyPage::choosePictureFile()
{
    // Without prompts no dialog opens and the caller gets nullopt, the same answer as a cancelled
    // dialog.
    if (prompts_ == nullptr) {
        return std::nullopt;
    }
    FileOpenRequest request;
    request.filter = QStringLiteral("图标文件 (*.ico)|*.ico|图片文件 (*.bmp)|*.bmp|All Files (*.*)|*.*");
    request.filterIndex = 1;
    request.defaultExtension = QStringLiteral("ICO");
    return prompts_->openFileName(request);
}

PropertySheet::PropertySheet(QWidget* parent)
    : QDialog(parent), tabs_(new QTabWidget(this)), ok_(new QPushButton(QStringLiteral("确定"), this)),
      cancel_(new QPushButton(QStringLiteral("取消"), this)), apply_(new QPushButton(QStringLiteral("应用(&A)"), this))
{
    setWindowTitle(QStringLiteral("属性页"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(apply_);
    layout->addLayout(buttons);
    ok_->setDefault(true);
    // Apply starts disabled; updateApply turns it on once any page reports Changed.
    apply_->setEnabled(false);
    connect(ok_, &QPushButton::clicked, this, &PropertySheet::ok);
    connect(cancel_, &QPushButton::clicked, this, &PropertySheet::cancel);
    connect(apply_, &QPushButton::clicked, this, &PropertySheet::apply);
    // Each tab switch goes through pageChosen, which applies the page left and reloads the page
    // chosen.
    connect(tabs_, &QTabWidget::currentChanged, this, &PropertySheet::pageChosen);
}

void PropertySheet::addPage(PropertyPage* page, const QString& caption)
{
    pages_.append(page);
    // Pages take the prompts known now; a later setPrompts reaches every page already added, so
    // either order of calls works.
    page->setPrompts(prompts_);
    // updateApply recounts all pages rather than trusting the emitted flag, so one page turning
    // clean leaves Apply on while another still has changes.
    connect(page, &PropertyPage::changedFlagChanged, this, &PropertySheet::updateApply);
    tabs_->addTab(page, caption);
}

void PropertySheet::setPrompts(Prompts* prompts)
{
    prompts_ = prompts;
    for (PropertyPage* page : std::as_const(pages_)) {
        page->setPrompts(prompts);
    }
}

void PropertySheet::setSelection(const QList<QObject*>& controls)
{
    for (PropertyPage* page : std::as_const(pages_)) {
        page->setSelectedControls(controls);
    }
    if (PropertyPage* page = currentPage()) {
        // shown_ is recorded before SelectionChanged so that a later tab switch knows which page
        // to apply.
        shown_ = tabs_->currentIndex();
        page->SelectionChanged();
    }
    updateApply();
}

PropertyPage* PropertySheet::currentPage() const
{
    const int index = tabs_->currentIndex();
    // Null when there are no tabs (currentIndex is -1) or when the index has no page.
    return index >= 0 && index < pages_.size() ? pages_.at(index) : nullptr;
}

void PropertySheet::showPage(int index)
{
    tabs_->setCurrentIndex(index);
}

void PropertySheet::pageChosen(int index)
{
    // Leaving a page applies its edits; the page shown hears the selection.
    if (shown_ >= 0 && shown_ < pages_.size() && shown_ != index && pages_.at(shown_)->Changed()) {
        // The range check is needed because shown_ starts at -1 and only holds a tab index once a
        // page has been shown.
        pages_.at(shown_)->ApplyChanges();
    }
    // Recorded even when out of range, such as -1, so the next switch applies no stale page.
    shown_ = index;
    if (index >= 0 && index < pages_.size()) {
        pages_.at(index)->SelectionChanged();
    }
    updateApply();
}

void PropertySheet::apply()
{
    // Only pages with changes are applied; updateApply then reflects whatever flags the pages left
    // set.
    for (PropertyPage* page : std::as_const(pages_)) {
        if (page->Changed()) {
            page->ApplyChanges();
        }
    }
    updateApply();
}

void PropertySheet::ok()
{
    // Apply runs before accept, so done(), which releases the pages, comes after the edits are
    // written.
    apply();
    accept();
}

void PropertySheet::cancel()
{
    // reject leads to done(), where releaseControl drops the edits that were not applied.
    reject();
}

void PropertySheet::done(int result)
{
    // OK has applied by now; whatever else the pages hold is dropped.
    for (PropertyPage* page : std::as_const(pages_)) {
        page->releaseControl();
    }
    updateApply();
    QDialog::done(result);
}

void PropertySheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised dialog is
    // restored. Only the application's own show reloads the page, so restoring the window does not
    // overwrite edits in progress.
    if (event->spontaneous()) {
        return;
    }
    if (PropertyPage* page = currentPage()) {
        shown_ = tabs_->currentIndex();
        page->SelectionChanged();
    }
    updateApply();
}

void PropertySheet::updateApply()
{
    bool any = false;
    for (const PropertyPage* page : std::as_const(pages_)) {
        // The || short-circuits, so pages after the first changed one are not asked.
        any = any || page->Changed();
    }
    apply_->setEnabled(any);
}

bool platformIsNT()
{
    return true;
}

ControlPicture IconToBitmap(const ControlPicture& picture, bool isIcon, OleColor background)
{
    // Anything that is not an icon, or has no image, gives a default ControlPicture.
    if (!isIcon || !picture.hasImage()) {
        return {};
    }
    const QImage& icon = picture.image();
    QImage bitmap(icon.size(), QImage::Format_RGB32);
    // Only the low 24 bits are kept, read as red in the lowest byte: 0x0000FF fills with qRgb(255,
    // 0, 0).
    const OleColor c = resolveOleColor(background) & 0xFFFFFFu;
    bitmap.fill(qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    QPainter painter(&bitmap);
    // The icon is drawn over the fill, so its transparent pixels take the background colour; the
    // RGB32 result carries no alpha.
    painter.drawImage(0, 0, icon);
    painter.end();
    return ControlPicture(bitmap);
}

OleColor proposedMaskColor(const ControlPicture& picture)
{
    const QSize size = picture.size();
    MemDC surface;
    surface.init(size.width(), size.height());
    surface.paintPicture(picture, 0, 0, size.width(), size.height(), 0, 0, MemDC::Magenta);
    return surface.getPixel(0, surface.height() - 1);
}

std::optional<OleColor> maskColorOfText(const QString& text)
{
    quint64 value = 0;
    // Starts at index 1, so the first character is skipped whatever it is; an empty or
    // one-character text gives 0.
    for (qsizetype i = 1; i < text.size(); ++i) {
        // The digit is parsed before the check; for a character that is not a hex digit the loop
        // breaks before the value is used.
        const int digit = QStringView(text).mid(i, 1).toString().toInt(nullptr, 16);
        const QChar ch = text.at(i);
        const bool isHex = (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) ||
                           (ch.toUpper() >= QLatin1Char('A') && ch.toUpper() <= QLatin1Char('F'));
        if (!isHex) {
            break;
        }
        value = value * 16 + quint64(digit);
        // Checked after every digit: "#FFFFFFFF" is accepted, "#100000000" gives nullopt. The
        // 64-bit sum cannot wrap before this test.
        if (value > 0xFFFFFFFFull) {
            return std::nullopt;
        }
    }
    return OleColor(value);
}

QString maskColorText(OleColor color)
{
    // No zero padding: 0xFF gives "#FF", which maskColorOfText reads back to the same value.
    return QLatin1Char('#') + QString::number(color, 16).toUpper();
}

} // namespace velloran
