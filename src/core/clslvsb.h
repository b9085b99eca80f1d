#pragma once

#include "platform/screenunits.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>

class QAbstractItemView;
class QWidget;

namespace strevant::platform {
class Prompts;
}

namespace strevant::core {

// Alternating row stripes behind a report-style list (a QTreeView or
// QTableView): one band per row, painted once on a picture that becomes the
// list's tiled background. The picture is a snapshot of the rows present at
// start(); rows added later lie over whatever it shows at their place.
//
// The "background picture" of a list is the texture of its viewport's Base
// brush; the brush's colour stays the list's own background colour (BackColor).
//
//     Cls_LvSB stripes(prompts);
//     stripes.FrmName = window;
//     stripes.LsvName = list;
//     stripes.start();
class Cls_LvSB {
public:
    static constexpr platform::OleColor DefaultFcolor = 0x80000005u; // window background
    static constexpr platform::OleColor DefaultBcolor = 0xF4EAD0u;   // pale blue

    // Class_Initialize: the colour defaults.
    explicit Cls_LvSB(platform::Prompts& prompts);
    Cls_LvSB(const Cls_LvSB&) = delete;
    Cls_LvSB& operator=(const Cls_LvSB&) = delete;

    QWidget* FrmName = nullptr;           // holds the temporary drawing surface "pic"
    QAbstractItemView* LsvName = nullptr; // the list to stripe
    platform::OleColor Fcolor;            // rows 1, 3, 5, ...
    platform::OleColor Bcolor;            // rows 2, 4, 6, ...

    // Builds and installs the stripes; a list not in report view gets an
    // empty picture. Any failure leaves the list without a picture, silently.
    void start();

    // A QTreeView or QTableView; lists in icon or list mode are not.
    static bool isReportView(const QAbstractItemView* list);
    // The list's background picture (null when it has none) and its own
    // background colour.
    static QPixmap picture(const QAbstractItemView* list);
    static QColor backColor(const QAbstractItemView* list);
    // Sets or removes the background picture, keeping the background colour.
    static void setPicture(QAbstractItemView* list, const QPixmap& picture);

    // The stripe picture: rowCount bands of rowHeight from the top,
    // alternating odd and even, and the rest below the last band in back.
    static QImage stripes(QSize size, int rowHeight, int rowCount, const QColor& odd, const QColor& even,
                          const QColor& back);

private:
    void ChangeB();
    int rowHeight() const;

    platform::Prompts& prompts_;
    QWidget* pic_ = nullptr;
    QImage image_;
};

} // namespace strevant::core
