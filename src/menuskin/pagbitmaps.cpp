/*
 * The icon page of the menu's property sheet: a list of the edited menu's entries, a star on those
 * with an icon, and a panel that edits the selected icon's key, picture and mask colour, beside
 * menu-wide switches and a bitmap size. SelectionChanged copies the menu's icon list into
 * pageIconList_. The panel edits one entry of that copy, and commitEntry writes the entry back
 * into the copy and the switches straight to the menu. ApplyChanges hands the copy to the menu.
 * Each row keeps the 1-based position of its icon in the copy as user data, 0 for none, and
 * filling_ keeps the page's own updates from counting as edits.
 */
#include "menuskin/orvanemenu.h"
#include "menuskin/propertypages.h"
#include "platform/prompts.h"
#include "platform/vb.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QTreeWidget>

namespace velloran {

using namespace strevant::platform;

namespace {

// Converts each of the four twip values on its own, so the pixel right edge is left plus converted
// width rather than a converted right edge.
QRect twips(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// A positive width gives the label fixed geometry. Otherwise it is only moved and sized to its
// text, and height is ignored.
QLabel* label(QWidget* parent, const QString& text, int left, int top, int width = 0, int height = 0)
{
    auto* l = new QLabel(text, parent);
    if (width > 0) {
        l->setGeometry(twips(left, top, width, height));
    } else {
        l->move(twipsToPixels(left), twipsToPixels(top));
        l->adjustSize();
    }
    return l;
}

// A caption on a box's top line, as the classic group frames were drawn.
void groupFrame(QWidget* parent, const QString& caption, QPoint captionAt, const QRect& box)
{
    auto* shape = new QFrame(parent);
    shape->setFrameShape(QFrame::Box);
    shape->setFrameShadow(QFrame::Sunken);
    shape->setGeometry(twips(box.x(), box.y(), box.width(), box.height()));
    // The caption label is created after the frame, filled and raised, so its background hides the
    // frame's top line behind the text.
    QLabel* l = label(parent, caption, captionAt.x(), captionAt.y());
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0x40, 0));
    l->setPalette(p);
    l->raise();
}

// The page's button glyphs: drawn, 16 x 16.
QIcon glyph(char kind)
{
    // Starts from a transparent 16 x 16 pixmap, so an unknown kind yields a blank icon.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x40, 0x80), 2));
    switch (kind) {
    case '+':
        p.drawLine(8, 3, 8, 13);
        p.drawLine(3, 8, 13, 8);
        break;
    case '-':
        p.drawLine(3, 8, 13, 8);
        break;
    case 'x':
        p.setPen(QPen(QColor(0xA0, 0x20, 0x20), 2));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
        break;
    case 'o':
        p.setBrush(QColor(0xF0, 0xC8, 0x50));
        p.setPen(QPen(QColor(0x80, 0x60, 0x10), 1));
        p.drawRect(2, 5, 12, 8);
        p.drawRect(2, 3, 5, 2);
        break;
    case '<':
        p.drawLine(11, 3, 5, 8);
        p.drawLine(5, 8, 11, 13);
        break;
    case '>':
        p.drawLine(5, 3, 11, 8);
        p.drawLine(11, 8, 5, 13);
        break;
    default:
        break;
    }
    return QIcon(pm);
}

// Strips tabs and NUL characters. Row text is joined with tabs in lineText, and keys built from
// cleaned text never carry either character.
QString clean(QString text)
{
    text.remove(QLatin1Char('\t'));
    text.remove(QChar(0));
    return text;
}

} // namespace

// Non-static wrappers of the anonymous-namespace helpers, so these have external linkage.
QIcon pageGlyph(char kind);
QIcon pageGlyph(char kind)
{
    return glyph(kind);
}

QToolButton* pageToolButton(QWidget* parent, char kind, const QString& tip, const QRect& place);
// The place is given in twips, like every other geometry on the page.
QToolButton* pageToolButton(QWidget* parent, char kind, const QString& tip, const QRect& place)
{
    auto* b = new QToolButton(parent);
    b->setIcon(glyph(kind));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setGeometry(twips(place.x(), place.y(), place.width(), place.height()));
    return b;
}

PagBitmaps::PagBitmaps(QWidget* parent) : PropertyPage(parent)
{
    setObjectName(QStringLiteral("pagBitmaps"));
    setFixedSize(twipsToPixels(7395), twipsToPixels(4620));
    label(this, QStringLiteral("菜单项目："), 90, 90, 900, 180);
    // Holds the icon count that fillMenuList writes after each rebuild.
    labNum = label(this, QString(), 1080, 90, 2130, 270);
    cmdAdd = pageToolButton(this, '+', QStringLiteral("设置图标"), QRect(6120, 84, 300, 285));
    cmdRemove = pageToolButton(this, '-', QStringLiteral("删除图标"), QRect(6480, 84, 300, 285));
    cmdClear = pageToolButton(this, 'x', QStringLiteral("清除所有图标"), QRect(6840, 84, 300, 285));

    lstMenus = new QTreeWidget(this);
    lstMenus->setGeometry(twips(84, 420, 7230, 2160));
    lstMenus->setColumnCount(3);
    lstMenus->setHeaderHidden(true);
    lstMenus->setRootIsDecorated(false);
    lstMenus->setIndentation(0);
    // Tab stops at 10 and 120 dialog units.
    const int unit = fontMetrics().averageCharWidth();
    // A horizontal dialog unit is a quarter of the average character width, and the second column
    // spans 120 - 10 = 110 units. With an average width of 8 px, the columns are 20 px and 220 px
    // wide.
    lstMenus->setColumnWidth(0, 10 * unit / 4);
    lstMenus->setColumnWidth(1, 110 * unit / 4);

    PicContainer = new QWidget(this);
    PicContainer->setGeometry(twips(120, 2640, 3800, 1935));
    // Stays hidden until showEntry finds a selected row that has an icon.
    PicContainer->hide();
    groupFrame(PicContainer, QStringLiteral(" 图标设置 "), QPoint(285, 0), QRect(0, 105, 3735, 1815));
    label(PicContainer, QStringLiteral("菜单项："), 240, 345);
    cobMenus = new QComboBox(PicContainer);
    cobMenus->setEditable(true);
    cobMenus->setGeometry(twips(1035, 300, 2220, 300));
    label(PicContainer, QStringLiteral("图标："), 240, 705);
    picBmp = new QFrame(PicContainer);
    picBmp->setFrameShape(QFrame::Panel);
    picBmp->setFrameShadow(QFrame::Sunken);
    picBmp->setGeometry(twips(1035, 645, 1875, 810));
    imgBmp = new QLabel(picBmp);
    // The filter lets the user drag the picture inside its frame (see eventFilter).
    imgBmp->installEventFilter(this);
    cmdOpen = pageToolButton(PicContainer, 'o', QStringLiteral("打开图标文件"), QRect(2955, 765, 300, 285));
    label(PicContainer, QStringLiteral("透明色："), 240, 1560);
    cobMaskColor = new QComboBox(PicContainer);
    cobMaskColor->setEditable(true);
    cobMaskColor->setGeometry(twips(1035, 1515, 2220, 300));

    groupFrame(this, QStringLiteral(" 一般设置 "), QPoint(4485, 2640), QRect(4200, 2745, 3135, 1815));
    chkShowMainBarGradient = new QCheckBox(QStringLiteral("主菜单条背景色渐变"), this);
    chkShowMainBarGradient->move(twipsToPixels(4485), twipsToPixels(2880));
    chkDisabled = new QCheckBox(QStringLiteral("允许选择禁止项"), this);
    chkDisabled->move(twipsToPixels(4485), twipsToPixels(3240));
    chkSystemFont = new QCheckBox(QStringLiteral("使用系统字体"), this);
    chkSystemFont->move(twipsToPixels(4485), twipsToPixels(3600));
    label(this, QStringLiteral("图标尺寸："), 4440, 4020);
    QLabel* hint = label(this, QStringLiteral("可在下面直接输入数字"), 5355, 3960);
    QPalette blue = hint->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    hint->setPalette(blue);
    hint->move(twipsToPixels(6720) - hint->width() + twipsToPixels(420), twipsToPixels(3960));
    cobSize = new QComboBox(this);
    cobSize->setEditable(true);
    cobSize->setGeometry(twips(5355, 4200, 1300, 300));
    label(this, QStringLiteral("象素"), 6720, 4245);
    for (QCheckBox* c : {chkShowMainBarGradient, chkDisabled, chkSystemFont}) {
        c->adjustSize();
    }

    // Initialize.
    cobMaskColor->addItems({QStringLiteral("#FF00FF"), QStringLiteral("#C0C0C0")});
    cobSize->addItems({QStringLiteral("18"), QStringLiteral("20"), QStringLiteral("24"), QStringLiteral("28"),
                       QStringLiteral("32")});
    // With no current item the editable boxes show empty text until fillMenuList or showEntry sets
    // it.
    cobMaskColor->setCurrentIndex(-1);
    cobSize->setCurrentIndex(-1);
    centrePicture();

    // Selecting another row first commits the entry being edited, then loads the new one.
    connect(lstMenus, &QTreeWidget::itemSelectionChanged, this, [this] { showEntry(); });
    connect(cmdAdd, &QToolButton::clicked, this, &PagBitmaps::add);
    connect(cmdRemove, &QToolButton::clicked, this, &PagBitmaps::remove);
    connect(cmdClear, &QToolButton::clicked, this, &PagBitmaps::clearAll);
    connect(cmdOpen, &QToolButton::clicked, this, &PagBitmaps::open);
    for (QComboBox* box : {cobMenus, cobMaskColor, cobSize}) {
        // Both the text change and the activation call edited. Changes the page makes itself are
        // ignored because filling_ is set then.
        connect(box, &QComboBox::currentTextChanged, this, [this] { edited(); });
        connect(box, &QComboBox::activated, this, [this] { edited(); });
    }
    for (QCheckBox* c : {chkShowMainBarGradient, chkDisabled, chkSystemFont}) {
        connect(c, &QCheckBox::clicked, this, [this] { edited(); });
    }
}

// Only user edits mark the page, and filling_ filters out the rest.
void PagBitmaps::edited()
{
    if (!filling_) {
        putModified(true);
    }
}

// modified_ means the open entry has uncommitted edits, while changedSinceSelection_ stays set
// once any edit happened. For example, an edit calls putModified(true), and the commit then calls
// putModified(false), which clears modified_ but still calls setChanged(true) because the earlier
// flag was set.
void PagBitmaps::putModified(bool value)
{
    const bool before = changedSinceSelection_;
    changedSinceSelection_ = changedSinceSelection_ || value;
    modified_ = value;
    setChanged(value || before);
}

void PagBitmaps::SelectionChanged()
{
    // Reselecting the menu already being edited keeps the page's copy and pending edits and only
    // restores the changed flag.
    auto* menu = qobject_cast<OrvaneMenu*>(firstSelected());
    if (menu != nullptr && menu == editedMenu_) {
        setChanged(changedSinceSelection_);
        return;
    }
    changedSinceSelection_ = false;
    currentEntry_ = 0;
    editedMenu_ = menu;
    // Any other selection starts over from a fresh copy of that menu's icon list. With no menu,
    // the copy is empty.
    pageIconList_ = menu != nullptr ? menu->GetIconList() : IconList();
    fillMenuList();
    showEntry();
}

void PagBitmaps::ApplyChanges()
{
    // Commits first so an edit still open in the panel is part of the list sent to the menu.
    commitEntry();
    if (editedMenu_ != nullptr) {
        editedMenu_->SetIconList(pageIconList_);
    }
    // The control stays with the page, so edits after Apply still reach it;
    // what was applied no longer counts as a change.
    changedSinceSelection_ = false;
    setChanged(false);
}

void PagBitmaps::releaseControl()
{
    // Drops the menu pointer and all edit state without writing anything to the menu.
    editedMenu_ = nullptr;
    currentEntry_ = 0;
    modified_ = false;
    changedSinceSelection_ = false;
    dragging_ = false;
    setChanged(false);
}

QString PagBitmaps::lineText(int row) const
{
    const QTreeWidgetItem* item = lstMenus->topLevelItem(row);
    // Joins the three columns with tabs. A row out of range gives an empty string.
    return item == nullptr ? QString()
                           : item->text(0) + QLatin1Char('\t') + item->text(1) + QLatin1Char('\t') + item->text(2);
}

int PagBitmaps::lineData(int row) const
{
    const QTreeWidgetItem* item = lstMenus->topLevelItem(row);
    // The 1-based icon position stored in the row, or 0 for a row out of range.
    return item == nullptr ? 0 : item->data(0, Qt::UserRole).toInt();
}

int PagBitmaps::lineCount() const
{
    return lstMenus->topLevelItemCount();
}

void PagBitmaps::selectLine(int row)
{
    lstMenus->setCurrentItem(lstMenus->topLevelItem(row));
}

void PagBitmaps::fillMenuList()
{
    filling_ = true;
    // Remembers the selected row and the topmost visible row by index, so the rebuild can restore
    // both.
    const int selected = lstMenus->currentItem() ? lstMenus->indexOfTopLevelItem(lstMenus->currentItem()) : -1;
    QTreeWidgetItem* topItem = lstMenus->itemAt(0, 0);
    const int top = topItem ? lstMenus->indexOfTopLevelItem(topItem) : 0;
    // The tree is hidden while it is cleared and refilled, and the current-item change this causes
    // reaches showEntry only while filling_ is set, so it returns at once.
    lstMenus->hide();
    lstMenus->clear();
    const QList<QAction*> menus = editedMenu_ ? editedMenu_->GetContainerMenus() : QList<QAction*>();
    for (const QAction* action : menus) {
        QString caption = menuCaption(action);
        // Tabs in a caption are shown as the two characters \t.
        caption.replace(QLatin1Char('\t'), QLatin1String("\\t"));
        caption = caption.trimmed();
        const QString name = menuControlName(action);
        // Looks for the key "#name", ignoring case, and the last match wins. A match at index 2
        // gives position 3, and the row gets a star.
        int position = 0;
        const QString key = QLatin1Char('#') + name;
        for (int i = 0; i < pageIconList_.count(); ++i) {
            if (pageIconList_.keyAt(i).compare(key, Qt::CaseInsensitive) == 0) {
                position = i + 1;
            }
        }
        auto* item = new QTreeWidgetItem({position > 0 ? QStringLiteral("*") : QString(), caption, name});
        item->setData(0, Qt::UserRole, position);
        lstMenus->addTopLevelItem(item);
    }
    lstMenus->show();
    const int lines = lstMenus->topLevelItemCount();
    if (lines > 0) {
        // Restores the old selection if it still exists, or else selects the last row. For
        // example, an old selection of 5 with only 3 rows selects row 2.
        lstMenus->setCurrentItem(lstMenus->topLevelItem(selected >= 0 && selected < lines ? selected : lines - 1));
        if (top < lines) {
            lstMenus->scrollToItem(lstMenus->topLevelItem(top), QAbstractItemView::PositionAtTop);
        }
    }
    cobMenus->clear();
    for (const QAction* action : menus) {
        const QString caption = menuCaption(action);
        // Entries whose caption starts with '-' are left out of the key box. The others appear as
        // "name (caption)", and commitEntry keeps only the text before the first space.
        if (!caption.startsWith(QLatin1Char('-'))) {
            cobMenus->addItem(menuControlName(action) + QStringLiteral(" (") + caption.trimmed() + QLatin1Char(')'));
        }
    }
    if (editedMenu_) {
        // The switches and size are loaded only when a menu is being edited.
        chkShowMainBarGradient->setChecked(editedMenu_->isOn(MenuSwitch::ShowMainBarGradient));
        chkDisabled->setChecked(editedMenu_->isOn(MenuSwitch::SelectDisabled));
        chkSystemFont->setChecked(editedMenu_->isOn(MenuSwitch::UseSystemFont));
        cobSize->setEditText(QString::number(editedMenu_->BitmapSize()));
    }
    filling_ = false;
    labNum->setText(QStringLiteral("共设置了") + QString::number(pageIconList_.count()) + QStringLiteral("个图标"));
}

void PagBitmaps::showEntry()
{
    if (filling_) {
        return;
    }
    // Commits the entry being left before currentEntry_ is replaced.
    commitEntry();
    currentEntry_ = lstMenus->currentItem() ? lstMenus->currentItem()->data(0, Qt::UserRole).toInt() : 0;
    // A row without an icon, or a position outside the copy, closes the panel.
    if (currentEntry_ <= 0 || currentEntry_ > pageIconList_.count()) {
        currentEntry_ = 0;
        PicContainer->hide();
        return;
    }
    filling_ = true;
    PicContainer->show();
    const IconEntry& entry = pageIconList_.at(currentEntry_ - 1);
    // The key is shown without its leading '#'.
    cobMenus->setEditText(pageIconList_.keyAt(currentEntry_ - 1).mid(1));
    // The picture is cleared before the entry's picture is shown.
    setPicture(ControlPicture());
    setPicture(entry.Picture);
    // Re-centres the picture, undoing any drag from the previous entry.
    centrePicture();
    cobMaskColor->setEditText(maskColorText(entry.MaskColor));
    filling_ = false;
}

void PagBitmaps::commitEntry()
{
    // The entry is written only when edited. Its key is the combo text up to the first space,
    // cleaned and prefixed with '#', so "mnuFile (File)" becomes "#mnuFile". Mask text that does
    // not parse keeps the old colour.
    if (currentEntry_ > 0 && modified_ && currentEntry_ <= pageIconList_.count()) {
        IconEntry entry = pageIconList_.at(currentEntry_ - 1);
        entry.Picture = picture_;
        if (const auto mask = maskColorOfText(cobMaskColor->currentText())) {
            entry.MaskColor = *mask;
        }
        const QString text = cobMenus->currentText();
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        const QString key = QLatin1Char('#') + clean(blank < 0 ? text : text.left(blank));
        // A key another entry holds is refused: the entry keeps its key and place.
        if (!pageIconList_.replace(currentEntry_ - 1, key, entry)) {
            pageIconList_.replace(currentEntry_ - 1, pageIconList_.keyAt(currentEntry_ - 1), entry);
        }
    }
    // The switches and bitmap size go to the menu on every commit, not only on Apply.
    if (editedMenu_) {
        try {
            editedMenu_->putSwitch(MenuSwitch::ShowMainBarGradient, chkShowMainBarGradient->isChecked());
            editedMenu_->putSwitch(MenuSwitch::SelectDisabled, chkDisabled->isChecked());
            editedMenu_->putSwitch(MenuSwitch::UseSystemFont, chkSystemFont->isChecked());
            // vb::Val reads the number at the start of the text, and vb::CLng turns it into a
            // 32-bit value.
            editedMenu_->putBitmapSize(vb::CLng(vb::Val(cobSize->currentText())));
        } catch (const VbException&) {
            // A size beyond 32 bits is not written.
        }
    }
    // After an entry commit, the rebuild refreshes the stars, positions and count, and the entry
    // stops counting as modified.
    if (modified_) {
        fillMenuList();
        putModified(false);
    }
}

void PagBitmaps::add()
{
    QTreeWidgetItem* line = lstMenus->currentItem();
    // Only a row without an icon (empty star column) can get one.
    if (line == nullptr || !line->text(0).isEmpty()) {
        return;
    }
    // The name is read before commitEntry, because a commit may rebuild the list and delete the
    // item behind line.
    const QString name = clean(line->text(2));
    commitEntry();
    IconEntry entry;
    // A new entry has no picture and the mask colour 0xFF00FF.
    entry.MaskColor = 0xFF00FFu;
    entry.Key = QLatin1Char('#') + name;
    pageIconList_.add(entry.Key, entry);
    // The rebuild keeps the selected row, so showEntry opens the new entry.
    fillMenuList();
    showEntry();
    putModified(true);
}

void PagBitmaps::remove()
{
    QTreeWidgetItem* line = lstMenus->currentItem();
    if (line == nullptr) {
        return;
    }
    if (!line->text(0).isEmpty()) {
        // Removes only when the row has a star, by the same "#" plus cleaned name key.
        pageIconList_.remove(QLatin1Char('#') + clean(line->text(2)));
    }
    // Cleared before the rebuild, so the commit in showEntry does not write panel contents into a
    // shifted position.
    currentEntry_ = 0;
    fillMenuList();
    showEntry();
    putModified(true);
    setChanged(true);
}

void PagBitmaps::clearAll()
{
    // Also zeroes currentEntry_ before the rebuild, for the same reason as remove.
    pageIconList_.clear();
    currentEntry_ = 0;
    fillMenuList();
    showEntry();
    putModified(true);
}

void PagBitmaps::open()
{
    const std::optional<QString> chosen = choosePictureFile();
    if (chosen) {
        const QString path = clean(*chosen).trimmed();
        // The old picture is cleared before reading. An unreadable file leaves the picture empty
        // and returns before the page is marked modified.
        setPicture(ControlPicture());
        QImageReader reader(path);
        QImage image = reader.read();
        if (image.isNull()) {
            return; // no picture: the open ends here
        }
        ControlPicture picture(image);
        // On a platform where platformIsNT is false, an .ICO file is turned into a bitmap with the
        // mask colour 0xFF00FF.
        const bool icon = path.toUpper().endsWith(QLatin1String(".ICO"));
        if (icon && !platformIsNT()) {
            picture = IconToBitmap(picture, true, 0xFF00FFu);
        }
        setPicture(picture);
        // The mask box is filled with the colour proposed for the new picture.
        cobMaskColor->setEditText(maskColorText(proposedMaskColor(picture)));
        centrePicture();
    }
    // Also reached when the file dialog returns nothing.
    if (!filling_) {
        putModified(true);
    }
}

void PagBitmaps::setPicture(const ControlPicture& picture)
{
    // The label is resized to the image, or to 0 x 0 with none, so centrePicture and dragging work
    // on the real picture size.
    picture_ = picture;
    if (picture.hasImage()) {
        imgBmp->setPixmap(QPixmap::fromImage(picture.image()));
        imgBmp->resize(picture.size());
    } else {
        imgBmp->clear();
        imgBmp->resize(0, 0);
    }
}

void PagBitmaps::centrePicture()
{
    const QRect inner = picBmp->contentsRect();
    // Centres the picture in the frame's contents. A picture larger than the frame gets a negative
    // offset and is cropped evenly on both sides.
    imgBmp->move(inner.x() + (inner.width() - imgBmp->width()) / 2,
                 inner.y() + (inner.height() - imgBmp->height()) / 2);
}

void PagBitmaps::dragTo(const QPoint& pos)
{
    // pos is in the picture's own coordinates, so moving by its distance from the press point
    // keeps the grabbed spot under the pointer.
    imgBmp->move(imgBmp->pos() + pos - dragStart_);
}

bool PagBitmaps::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imgBmp) {
        // The cast is used only in the three mouse cases below.
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            dragging_ = true;
            dragStart_ = mouse->position().toPoint();
            // Press, move and release on the picture are consumed and never reach the label.
            return true;
        case QEvent::MouseMove:
            if (dragging_) {
                dragTo(mouse->position().toPoint());
            }
            return true;
        case QEvent::MouseButtonRelease: {
            if (!dragging_) {
                return true;
            }
            dragTo(mouse->position().toPoint());
            const QRect inner = picBmp->contentsRect();
            QPoint at = imgBmp->pos() - inner.topLeft();
            // A picture smaller than the room is centred. A larger one is clamped so no gap opens
            // at either edge, with its offset kept between room - size and 0. For room 100 and
            // size 150, an edge of 20 becomes 0, and an edge of -80 becomes -50.
            const auto place = [](int room, int size, int edge) {
                if (room > size) {
                    return (room - size) / 2;
                }
                edge = std::max(edge, room - size);
                return edge > 0 ? 0 : edge;
            };
            at.setX(place(inner.width(), imgBmp->width(), at.x()));
            at.setY(place(inner.height(), imgBmp->height(), at.y()));
            imgBmp->move(inner.topLeft() + at);
            dragging_ = false;
            return true;
        }
        default:
            break;
        }
    }
    return PropertyPage::eventFilter(watched, event);
}

} // namespace velloran
