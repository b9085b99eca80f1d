#pragma once

// The main window's own small pictures: the window icon, the status-strip
// and panel decorations and the image list imgListRe.

#include <QPixmap>
#include <QString>

namespace strevant::mainwindow {

// The pictures of imgListRe by key: "result" (the rows of the result list
// and picture 1 of the link blink), "Split" (picture 2) and "lt"; a null
// pixmap for any other key.
QPixmap imgListRe(const QString& key);

enum class MainPicture { WindowIcon, Image1, Image2, imgAbnormal, imgOpen, imgClose };
QPixmap mainPicture(MainPicture picture);

} // namespace strevant::mainwindow
