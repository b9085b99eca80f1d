/*
 * Paints alternating row bands into an image and installs it as the tiled texture of a
 * report-style list's viewport background, keeping its background colour. start() creates a hidden
 * child "pic" on FrmName and has ChangeB measure the rows and paint image_. It then installs that
 * picture and deletes pic again. LsvName must be set before start(); a missing FrmName, like any
 * exception on the way, leaves the list with no picture.
 */
#include "core/clslvsb.h"

#include "platform/deferrederror.h"
#include "platform/vberrors.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QBrush>
#include <QPainter>
#include <QPalette>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <exception>

namespace strevant::core {

using platform::VbException;
namespace vberr = platform::vberr;

Cls_LvSB::Cls_LvSB(platform::Prompts& prompts) : Fcolor(DefaultFcolor), Bcolor(DefaultBcolor), prompts_(prompts) {}

bool Cls_LvSB::isReportView(const QAbstractItemView* list)
{
    return qobject_cast<const QTreeView*>(list) != nullptr || qobject_cast<const QTableView*>(list) != nullptr;
}

QPixmap Cls_LvSB::picture(const QAbstractItemView* list)
{
    const QBrush brush = list->viewport()->palette().brush(QPalette::Base);
    // Only a texture brush counts as a picture; a plain colour brush gives a null pixmap.
    return brush.style() == Qt::TexturePattern ? brush.texture() : QPixmap();
}

QColor Cls_LvSB::backColor(const QAbstractItemView* list)
{
    return list->viewport()->palette().brush(QPalette::Base).color();
}

void Cls_LvSB::setPicture(QAbstractItemView* list, const QPixmap& picture)
{
    QWidget* viewport = list->viewport();
    QPalette palette = viewport->palette();
    const QColor back = palette.brush(QPalette::Base).color();
    // A null picture resets Base to a plain colour brush; otherwise the picture is tiled over the
    // same colour.
    palette.setBrush(QPalette::Base, picture.isNull() ? QBrush(back) : QBrush(back, picture));
    viewport->setPalette(palette);
}

QImage Cls_LvSB::stripes(QSize size, int rowHeight, int rowCount, const QColor& odd, const QColor& even,
                         const QColor& back)
{
    if (size.isEmpty()) {
        return {};
    }
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    QPainter painter(&image);
    int y = 0;
    bool oddRow = true;
    // Bands stop at the image bottom or at rowCount, and none are drawn when rowHeight is 0 or
    // less. Example: height 100, rowHeight 18 and 3 rows fill 0..53 with bands and the last 46
    // pixels with back.
    for (int i = 0; i < rowCount && rowHeight > 0 && y < size.height(); ++i) {
        painter.fillRect(0, y, size.width(), rowHeight, oddRow ? odd : even);
        oddRow = !oddRow;
        y += rowHeight;
    }
    if (y < size.height()) {
        painter.fillRect(0, y, size.width(), size.height() - y, back);
    }
    return image;
}

void Cls_LvSB::start()
{
    if (LsvName == nullptr) {
        return;
    }
    try {
        // A missing form goes to the catch below, like any other failure.
        if (FrmName == nullptr) {
            throw VbException(vberr::ObjectVariableNotSet);
        }
        pic_ = new QWidget(FrmName);
        pic_->setObjectName(QStringLiteral("pic"));
        pic_->hide();
        image_ = QImage();
        if (isReportView(LsvName)) {
            // ChangeB fills image_; a failed step leaves it null, and a null pixmap installs no
            // picture.
            ChangeB();
            setPicture(LsvName, QPixmap::fromImage(image_));
        } else {
            setPicture(LsvName, QPixmap());
        }
        LsvName->viewport()->update();
    } catch (...) {
        setPicture(LsvName, QPixmap());
        LsvName->viewport()->update();
    }
    // pic only frames the drawing while it runs and is deleted on both paths; deleting a null
    // pointer is harmless.
    delete pic_;
    pic_ = nullptr;
}

int Cls_LvSB::rowHeight() const
{
    const QAbstractItemModel* model = LsvName->model();
    const QModelIndex first = model->index(0, 0, LsvName->rootIndex());
    // A zero visual height falls back to the size hint of row 0.
    int height = LsvName->visualRect(first).height();
    if (height == 0) {
        height = LsvName->sizeHintForRow(0);
    }
    return height;
}

void Cls_LvSB::ChangeB()
{
    platform::ErrorScope err(prompts_, QStringLiteral("ChangeB"));
    const QAbstractItemModel* model = LsvName->model();
    // An absent or empty model gives zero rows, so the whole image is the background colour.
    const int rows = model != nullptr ? model->rowCount(LsvName->rootIndex()) : 0;
    int height = 0;
    if (rows > 0) {
        err.attempt([&] { height = rowHeight(); });
    }
    // The old picture is removed before the new one is built, so a later failure leaves none.
    setPicture(LsvName, QPixmap());

    const QSize size = LsvName->size();
    // pic is placed over the list in form coordinates when the list lies inside the form,
    // otherwise at the form's origin.
    const QPoint top = FrmName->isAncestorOf(LsvName) ? LsvName->mapTo(FrmName, QPoint(0, 0)) : QPoint(0, 0);
    pic_->setGeometry(QRect(top, size));
    err.attempt([&] {
        image_ = stripes(size, height, rows, platform::toQColor(Fcolor), platform::toQColor(Bcolor),
                         backColor(LsvName));
        // A non-empty size with a null image means the image could not be allocated and is
        // reported as OutOfMemory.
        if (image_.isNull() && !size.isEmpty()) {
            throw VbException(vberr::OutOfMemory);
        }
    });
}

} // namespace strevant::core
