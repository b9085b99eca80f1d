// The parameter editor window offscreen: layout, captions in the three
// languages, editable combos, the access-code box, the close box.

#include "controller/hardware.h"
#include "editorrig.h"
#include "platform/controls.h"
#include "platform/screenunits.h"
#include "support/captionfit.h"
#include "support/testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace strevant;
using controller::Hardware;
using test::EditorRig;

namespace {

// Looks up a control by object name and casts it; a missing or wrongly typed control fails the
// calling test and yields null.
template <class T>
T* find(const Hardware& w, const char* name)
{
    auto* c = qobject_cast<T*>(w.control(QString::fromLatin1(name)));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

} // namespace

TEST(HardwareWindow, OpensMaximisedWithItsCaptionsListsAndDefaults)
{
    // Building the window runs the load itself, so the stop command and the one parameter read at
    // the end come from construction alone.
    EditorRig rig;
    Hardware w(rig.services());
    EXPECT_TRUE(w.windowState().testFlag(Qt::WindowMaximized));
    // When no normal geometry is kept, the window's own size is compared instead; either way the
    // design size is 13785 by 10440 twips.
    EXPECT_EQ(w.normalGeometry().size().isEmpty() ? w.size() : w.normalGeometry().size(),
              QSize(platform::twipsToPixels(13785), platform::twipsToPixels(10440)));
    EXPECT_EQ(w.windowTitle(), rig.text("Ctr24"));
    EXPECT_EQ(find<QGroupBox>(w, "Frame5")->title(), rig.text("Ctr23"));
    EXPECT_EQ(find<QLabel>(w, "Label2")->text(), rig.text("Ctr6"));
    EXPECT_EQ(find<QLabel>(w, "Label44")->text(), "kg");
    EXPECT_EQ(find<QPushButton>(w, "Command7")->text(), rig.text("Ctr76"));
    EXPECT_EQ(find<QLineEdit>(w, "Text1")->text(), "1000");
    EXPECT_EQ(find<QLineEdit>(w, "Text38")->text(), "10");
    EXPECT_EQ(find<QLineEdit>(w, "Text1")->parentWidget()->objectName(), "Frame2");
    EXPECT_EQ(find<QGroupBox>(w, "Frame2")->parentWidget()->objectName(), "Frame1");
    EXPECT_EQ(find<QLineEdit>(w, "Text1")->geometry(), platform::twipsRect(1440, 480, 2055, 375));
    EXPECT_EQ(find<QPushButton>(w, "Command4")->geometry(), platform::twipsRect(11880, 9720, 1335, 495));
    EXPECT_EQ(find<QProgressBar>(w, "qovHard")->geometry(), platform::twipsRect(240, 10320, 9735, 255));
    auto* machine = find<QComboBox>(w, "ComMachine");
    EXPECT_TRUE(machine->isEditable());
    EXPECT_EQ(machine->count(), 3);
    EXPECT_EQ(machine->currentText(), rig.text("Ctr28"));
    EXPECT_EQ(find<QComboBox>(w, "ComAd")->currentText(), rig.text("Ctr33"));
    // Writing stays disabled, and the access-code box and its label stay hidden, until the code is
    // asked for.
    EXPECT_FALSE(find<QPushButton>(w, "Command2")->isEnabled());
    EXPECT_FALSE(find<QLineEdit>(w, "Text23")->isVisibleTo(&w));
    EXPECT_FALSE(find<QLabel>(w, "Label25")->isVisibleTo(&w));
    EXPECT_EQ(find<QLineEdit>(w, "Text23")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(rig.streamCommands(), QStringList{"stop"});
    EXPECT_EQ(rig.paraReads, 1);
}

TEST(HardwareWindow, NoCaptionIsCutInAnyLanguage)
{
    // Each language gets a fresh rig, and LangFilePath is set before the window is built so that
    // the captions come from that file.
    for (const char* file : {"lngCH.ini", "lngGB.ini", "lngEN.ini"}) {
        SCOPED_TRACE(file);
        EditorRig rig;
        rig.language.LangFilePath = test::resourcesDir() + QLatin1Char('/') + QLatin1String(file);
        Hardware w(rig.services());
        w.show();
        // The code box and its label are shown so their captions are checked for cutting too.
        w.form().setVisible("Text23", true);
        w.form().setVisible("Label25", true);
        EXPECT_EQ(test::captionsCut(w), QStringList());
        // Every combo item is as wide as its list.
        for (const QString& combo : controller::HardwareEditor::combos()) {
            auto* c = find<QComboBox>(w, combo.toLatin1().constData());
            for (int i = 0; i < c->count(); ++i) {
                // Each item's text plus a 24-pixel margin must be narrower than its combo.
                EXPECT_LT(c->fontMetrics().horizontalAdvance(c->itemText(i)) + 24, c->width())
                    << combo.toStdString() << " " << c->itemText(i).toStdString();
            }
        }
        // Screenshots are saved only when STREVANT_SHOTS names a folder; the name takes the first
        // five characters of the language file, e.g. hardware-lngCH.png.
        const QString shots = qEnvironmentVariable("STREVANT_SHOTS");
        if (!shots.isEmpty()) {
            w.form().setText("Text23", "12345");
            w.showNormal();
            w.resize(platform::twipsRect(0, 0, 13785, 10700).size());
            w.grab().save(QDir(shots).filePath(QStringLiteral("hardware-%1.png").arg(QString::fromLatin1(file).left(5))));
        }
        w.close();
    }
}

TEST(HardwareWindow, BoxesAndCombosEditTheFormAndFollowIt)
{
    EditorRig rig;
    Hardware w(rig.services());
    w.show();
    auto* text1 = find<QLineEdit>(w, "Text1");
    text1->selectAll();
    // Typing into the box updates the form, and setting the form updates the box, so window and
    // form follow each other both ways.
    QTest::keyClicks(text1, "2500");
    EXPECT_EQ(w.form().text("Text1"), "2500");
    w.form().setText("Text2", "0.75");
    EXPECT_EQ(find<QLineEdit>(w, "Text2")->text(), "0.75");

    auto* ad = find<QComboBox>(w, "ComAd");
    // Edit text that matches no item gives index -1, and text equal to an item selects that item.
    ad->setEditText("no such rate");
    EXPECT_EQ(w.form().listIndex("ComAd"), -1);
    ad->setEditText(rig.text("Ctr31"));
    EXPECT_EQ(w.form().listIndex("ComAd"), 0);
    w.form().setListIndex("ComAd", 3);
    EXPECT_EQ(ad->currentIndex(), 3);
    EXPECT_EQ(ad->currentText(), rig.text("Ctr34"));

    w.form().setProgress(48);
    EXPECT_EQ(find<QProgressBar>(w, "qovHard")->value(), 48);
    w.form().setVisible("Text23", true);
    EXPECT_TRUE(find<QLineEdit>(w, "Text23")->isVisible());

    // Leaving the count box keeps it within 1 to 3.
    auto* count = find<QLineEdit>(w, "Text14");
    count->selectAll();
    QTest::keyClicks(count, "5");
    // A synthetic focus-out event runs the count box's limit just as leaving the box would.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(count, &out);
    EXPECT_EQ(count->text(), "3");
}

TEST(HardwareWindow, TheCloseBoxAndCommand4StartTheStreamAgain)
{
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "Command4" : "close box");
        EditorRig rig;
        Hardware w(rig.services());
        w.show();
        // The threshold and waits are reset after the load, so only what the exit does is seen.
        rig.port->setRThreshold(0);
        rig.waits.clear();
        if (byButton) {
            find<QPushButton>(w, "Command4")->click();
        } else {
            w.close();
        }
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(rig.streamCommands(), QStringList({"stop", "start", "start"}));
        // Whichever way the window is left, the last pause is 200 ms and the threshold goes back
        // to 23.
        EXPECT_EQ(rig.waits.back(), 200);
        EXPECT_EQ(rig.port->RThreshold(), 23);
    }
}
