// Hosts the Velloran controls on one form: the skinned menu bar, a toolbar
// and a row of buttons; events show in the status line.

#include "menuskin/orvanebut.h"
#include "menuskin/orvanemenu.h"
#include "menuskin/orvanetoolbar.h"
#include "menuskin/propertypages.h"
#include "platform/qtprompts.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>

using namespace velloran;

namespace {

// A 16 x 16 glyph on magenta: a filled square with a darker outline.
ControlPicture glyph(QColor fill)
{
    // The glyph is painted onto a 16 x 16 image whose background is first filled with magenta
    // (0xFF, 0, 0xFF); only the square drawn below covers it.
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(qRgb(0xFF, 0, 0xFF));
    QPainter p(&img);
    // The outline uses the fill colour darkened by a factor of 160, so each glyph gets a border
    // that matches its own colour.
    p.setPen(fill.darker(160));
    p.setBrush(fill);
    p.drawRect(2, 2, 11, 11);
    // Painting is ended before the image is passed to ControlPicture, so the picture gets the
    // finished pixels.
    p.end();
    return ControlPicture(img);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow form;
    form.setWindowTitle(QStringLiteral("Velloran"));
    form.resize(640, 300);
    QMenu* file = form.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Open\tCtrl+O"));
    file->addAction(QStringLiteral("&Save\tCtrl+S"));
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("E&xit"));
    QObject::connect(quit, &QAction::triggered, &form, &QWidget::close);
    QMenu* view = form.menuBar()->addMenu(QStringLiteral("&View"));
    view->addAction(QStringLiteral("&Toolbar"))->setCheckable(true);
    view->addAction(QStringLiteral("&Status line"));

    auto* central = new QWidget(&form);
    form.setCentralWidget(central);
    // A single site is shared by the toolbar and the four buttons made in the loop; the "Checked"
    // and separator buttons below never receive it.
    const ControlSite site;

    auto* bar = new OrvaneToolBar(central);
    bar->setSite(site);
    bar->initProperties();
    bar->setGeometry(0, 0, 640, 48);
    const QStringList captions{QStringLiteral("New"), QStringLiteral("Open"), QStringLiteral("Save"),
                               QString(), QStringLiteral("Print"), QStringLiteral("Tools")};
    const QColor colours[] = {Qt::white, QColor(0xE0, 0xB0, 0x40), QColor(0x40, 0x70, 0xD0), Qt::gray,
                              QColor(0x60, 0x60, 0x60), QColor(0x40, 0xA0, 0x50)};
    for (int i = 0; i < captions.size(); ++i) {
        OrvaneToolBar::NewButton b;
        b.Key = captions.at(i).isEmpty() ? QStringLiteral("sep") : captions.at(i).toLower();
        b.Caption = captions.at(i);
        b.ToolTipText = captions.at(i);
        b.Style = captions.at(i).isEmpty() ? sbSeperator : i == 5 ? sbUp_DownButton : sbCoolButton;
        if (!captions.at(i).isEmpty()) {
            b.Picture = glyph(colours[i]);
        }
        bar->AddButtonEx(b);
        // The index passed is one more than the loop position, so the Print button at position 4
        // is addressed as 5.
        bar->putButtonAlwaysShowCaption(i + 1, true);
    }
    bar->putButtonEnabled(QStringLiteral("print"), false);

    // The tools menu lives on main's stack until exec returns, so the drop-down lambdas that hold
    // it by reference can use it while events run.
    QMenu tools;
    tools.addAction(QStringLiteral("Options..."));
    tools.addAction(QStringLiteral("Calibrate"));

    // Messages stay in the status bar for 3000 ms unless a newer one replaces them.
    const auto status = [&form](const QString& text) { form.statusBar()->showMessage(text, 3000); };
    QObject::connect(bar, &OrvaneToolBar::ButtonClick, [&](qint16 i, const QString& key) {
        status(QStringLiteral("Toolbar: button %1 (%2)").arg(i).arg(key));
    });
    QObject::connect(bar, &OrvaneToolBar::ButtonDropDownClick, [&](qint16, const QString&) { bar->PopMenu(&tools); });

    const QStringList texts{QStringLiteral("&Start"), QStringLiteral("S&top"), QStringLiteral("Options"),
                            QStringLiteral("Disabled")};
    for (int i = 0; i < texts.size(); ++i) {
        auto* b = new OrvaneBut(central);
        b->setSite(site);
        b->initProperties();
        b->setGeometry(20 + i * 150, 80, 140, 35);
        b->putCaption(texts.at(i));
        // Colours are shifted by one and wrap at 6, e.g. Start (i = 0) takes colours[1] and
        // Disabled (i = 3) takes colours[4].
        b->putButtonPicture(glyph(colours[(i + 1) % 6]));
        b->putFlag(ButSwitch::ShowEdgeOnNoFocus, true);
        b->putFlag(ButSwitch::ShowFocusRect, true);
        if (i == 2) {
            b->putButtonAppearance(sbButUp_Down);
            QObject::connect(b, &OrvaneBut::DropDownClick, [b, &tools] { b->PopMenu(&tools); });
        }
        if (i == 3) {
            b->putEnabled(false);
        }
        QObject::connect(b, &OrvaneBut::Click,
                         [&status, text = texts.at(i)] { status(QStringLiteral("Button: ") + text); });
    }
    auto* checked = new OrvaneBut(central);
    checked->initProperties();
    checked->setGeometry(20, 130, 140, 35);
    checked->putCaption(QStringLiteral("Checked"));
    checked->putCheck(true);
    auto* sep = new OrvaneBut(central);
    sep->initProperties();
    // A 12-pixel-wide button between the Checked button (ending at x = 160) and the next column.
    sep->setGeometry(170, 130, 12, 35);
    sep->putButtonAppearance(sbButSeperator);
    sep->putOffset(ButOffset::PictureOffsetLeft, 0);
    sep->putOffset(ButOffset::PictureOffsetRight, 0);
    sep->putButtonAppearance(sbButSeperator);

    OrvaneMenu skin(&form);
    // The menu skin takes the shared site's ambient font before Init attaches it to the form.
    skin.initProperties(site.ambient.font);
    skin.Init(&form);

    // The property sheet of the menu control and the toolbar, from the View menu.
    strevant::platform::QtPrompts prompts(&form);
    PropertySheet sheet(&form);
    auto* buttonsPage = new PagTBButtons;
    sheet.addPage(new PagBitmaps, QStringLiteral("菜单图标"));
    sheet.addPage(buttonsPage, QStringLiteral("按钮"));
    // The two pages edit different controls: the button page gets the toolbar.
    const auto select = [&] {
        sheet.setSelection({&skin});
        buttonsPage->setSelectedControls({bar});
    };
    sheet.setPrompts(&prompts);
    QAction* properties = view->addAction(QStringLiteral("&Properties..."));
    QObject::connect(properties, &QAction::triggered, [&] {
        select();
        sheet.show();
    });
    // The toolbar is redrawn whenever the sheet closes, whatever result it closed with.
    QObject::connect(&sheet, &QDialog::finished, [&] { bar->Refresh(); });

    form.show();
    // With --sheet, the property sheet opens at startup. --buttons also switches to page 1, the
    // second page added; it has no effect without --sheet.
    if (app.arguments().contains(QStringLiteral("--sheet"))) {
        select();
        sheet.show();
        if (app.arguments().contains(QStringLiteral("--buttons"))) {
            sheet.showPage(1);
        }
    }
    return app.exec();
}
