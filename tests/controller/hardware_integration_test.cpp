// The parameter editor in the program, against the controller simulator on a
// pseudo-terminal, in real time: the load stops the stream once, a write and
// a read carry every word of the map, and the exit brings the live values
// back.

#include "controller/hardware.h"
#include "controller/hardwarewiring.h"
#include "controller/wordmap.h"
#include "core/mainwindowport.h"
#include "device/frames.h"
#include "platform/commport.h"
#include "support/simprogram.h"
#include "support/simrecord.h"

#include <QAction>
#include <QPushButton>
#include <QRegularExpression>

#include <map>

using namespace strevant;
using strevant::test::recordedNotes;
using strevant::test::waitFor;

namespace {

using HardwareIntegration = test::SimProgramFixture;

} // namespace

TEST_F(HardwareIntegration, LoadWriteReadAndExitAgainstTheSimulator)
{
    startOnSimulator();

    const auto notesSince = [&](qsizetype from) { return recordedNotes(recordPath).mid(from); };
    ASSERT_TRUE(waitFor([&] { return !recordedNotes(recordPath).isEmpty(); }, 5000));
    const qsizetype beforeLoad = recordedNotes(recordPath).size();

    controller::SenderWords words(program->e2romSenders(), program->port());
    const controller::HardwareServices services =
        controller::hardwareServices(program->port(), program->controller(), words, program->folder(),
                                     program->sub(), prompts, program->settings());
    auto editor = std::make_unique<controller::Hardware>(services);
    editor->showMaximized();
    controller::HardwareForm& form = editor->form();

    // The load shows the PC copy beside the program.
    EXPECT_EQ(form.text(QStringLiteral("Text1")), program->sub().loadParStr(QStringLiteral("Sensorsetting0"), QStringLiteral("Maxpower")));
    EXPECT_EQ(form.text(QStringLiteral("Text38")), QStringLiteral("10"));

    // The load: one stream stop and nothing else.
    ASSERT_TRUE(waitFor([&] { return !notesSince(beforeLoad).isEmpty(); }, 3000));
    EXPECT_EQ(notesSince(beforeLoad).filter(QStringLiteral("stream off")).size(), 1);
    EXPECT_EQ(notesSince(beforeLoad).filter(QStringLiteral("stream on")).size(), 0);

    // A write at the access level carries every word, each request twice.
    const std::map<QString, QString> typed{
        {"Text1", "2000"}, {"Text2", "0.5"}, {"Text3", "500"}, {"Text4", "2"}, {"Text5", "300"}, {"Text6", "1.5"},
        {"Text7", "0.25"}, {"Text8", "2.5"}, {"Text10", "6"}, {"Text11", "1500"}, {"Text12", "30"},
        {"Text14", "2"}, {"Text18", "1"}, {"Text38", "12"}};
    for (const auto& [box, text] : typed) {
        form.setText(box, text);
    }
    const std::map<QString, int> chosen{{"ComMachine", 2}, {"ComAd", 1}, {"LoadGain", 3},
                                        {"Comchannel2", 4}, {"Comchannel3", 2}, {"AdFilter", 0}};
    for (const auto& [combo, index] : chosen) {
        form.setListIndex(combo, index);
    }
    form.setText(QStringLiteral("Text23"), QStringLiteral("71803925"));
    const qsizetype beforeWrite = recordedNotes(recordPath).size();
    prompts.clear();
    editor->editor().Command2_Click();
    EXPECT_EQ(prompts.messageTexts(), QStringList{"ok"});
    ASSERT_TRUE(waitFor([&] { return notesSince(beforeWrite).size() >= 48; }, 3000));
    QStringList expectedWrites;
    for (const qint32 word : controller::writeOrder()) {
        const auto value = controller::formWord(form, *controller::wordEntry(word));
        const QString note = QStringLiteral("parameter %1 := %2").arg(word).arg(std::get<qint32>(value));
        expectedWrites << note << note;
    }
    EXPECT_EQ(notesSince(beforeWrite), expectedWrites);

    // Boxes typed over, then the read brings every value back.
    for (const auto& [box, text] : typed) {
        form.setText(box, QStringLiteral("9"));
    }
    for (const auto& [combo, index] : chosen) {
        form.setListIndex(combo, 0);
    }
    prompts.clear();
    editor->editor().Read162Data();
    EXPECT_EQ(prompts.messageTexts(), QStringList{"ok"});
    for (const auto& [box, text] : typed) {
        EXPECT_DOUBLE_EQ(form.text(box).toDouble(), text.toDouble()) << box.toStdString();
    }
    for (const auto& [combo, index] : chosen) {
        EXPECT_EQ(form.listIndex(combo), index) << combo.toStdString();
    }
    EXPECT_EQ(program->port().RThreshold(), 0);

    // The exit by the close box, then by Command4 after another load: each
    // starts the stream twice and restores the threshold of data frames, and
    // the live force follows the machine again.
    mainwindow::FrmMain& mainWindow = program->window();
    for (const bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "Command4" : "close box");
        if (byButton) {
            editor = std::make_unique<controller::Hardware>(services);
            editor->showMaximized();
            program->port().setRThreshold(0);
        }
        const qsizetype beforeExit = recordedNotes(recordPath).size();
        if (byButton) {
            static_cast<QPushButton*>(editor->control(QStringLiteral("Command4")))->click();
        } else {
            editor->close();
        }
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(program->port().RThreshold(), 23);
        ASSERT_TRUE(waitFor([&] { return notesSince(beforeExit).filter(QStringLiteral("stream on")).size() >= 2; }, 3000));
        const QStringList exitNotes = notesSince(beforeExit);
        const qsizetype firstOn = exitNotes.indexOf(QRegularExpression(QStringLiteral(".*stream on")));
        ASSERT_GE(firstOn, 0);
        EXPECT_EQ(exitNotes.mid(firstOn, 2),
                  QStringList({QStringLiteral("memory 0 := 0301: stream on"), QStringLiteral("memory 0 := 0301: stream on")}));
        const QString before = mainWindow.readout(core::MainWindowPort::Readout::Data, 1);
        program->controller().FrequenceCtl(device::DirectionRise, QStringLiteral("300"));
        EXPECT_TRUE(waitFor([&] { return mainWindow.readout(core::MainWindowPort::Readout::Data, 1) != before; }, 15000));
        program->controller().FrequenceCtl(device::DirectionStop, QStringLiteral("0"));
    }

    // Nothing in the main window opens the editor: its write entry stays
    // disabled and no other window of that kind was made.
    ASSERT_NE(mainWindow.menuEntry(QStringLiteral("writeHard")), nullptr);
    EXPECT_FALSE(mainWindow.menuEntry(QStringLiteral("writeHard"))->isEnabled());
    mainWindow.menuEntry(QStringLiteral("writeHard"))->trigger();
    int editors = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        editors += dynamic_cast<controller::Hardware*>(w) != nullptr && w != editor.get() ? 1 : 0;
    }
    EXPECT_EQ(editors, 0);
}
