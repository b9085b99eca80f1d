/*
 * Shared test doubles and a gtest fixture for the Excel export frame. Each recorder implements one
 * port the frame talks to (chart, progress window, serial receive, alarm window) and logs its
 * calls as strings or counters, so tests can compare exact call sequences. ExcelFixture copies the
 * workbook templates into a temporary program folder and creates its "excel" output folder. It
 * also switches both alarm options on, marks the link as streaming, and builds the ExportFrame
 * last from the members declared before it. The frame's lambdas read portOpen, testStandard and
 * testName at each call, so a test can change them between runs. Helpers read back the alarm log,
 * the message titles and the documents passed to the opener.
 */
#pragma once

#include "core/alarm.h"
#include "core/appstate.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "device/devicestate.h"
#include "device/paramblock.h"
#include "excel/exportframe.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vberrors.h"
#include "records/deletion.h"
#include "reports/chartcapture.h"
#include "support/openpyxl.h"
#include "support/testenv.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace strevant::test {

// Fill colour of the frame image, distinct from the plot's black or white so the two images can be
// told apart by pixel.
inline constexpr QRgb FrameGrey = 0xff808080;
inline constexpr int PlotLeft = 60;

// The main window's chart: the axis box grey, the curve area white in print
// colours and black in screen colours.
class ChartRecorder : public reports::ChartPort {
public:
    // Starts at 1 and changes only through showTab.
    qint16 currentTab() const override { return tab; }
    QString tabCaption(qint16) const override { return {}; }
    QString ChangeUnit(qint16, quint8) const override { return {}; }
    void showTab(qint16 t) override
    {
        tab = t;
        // Each tab switch is logged as "tab<n>", interleaved with the draw calls so their order
        // can be checked.
        calls << QStringLiteral("tab%1").arg(t);
    }
    // Fixed axis maxima, so any scaling derived from them is the same in every test.
    float XShowMax() const override { return 100; }
    float YShowMax() const override { return 50; }
    // The last grid draw decides the plot colour: after a print draw plotImage is white, after a
    // screen draw it is black.
    void DrawGrid(float, float, bool PrintIf) override
    {
        print = PrintIf;
        calls << (PrintIf ? QStringLiteral("print") : QStringLiteral("screen"));
    }
    void setLastDrawnIndex(qint32) override {}
    void DrawLineGrid(qint16 TestType) override { calls << QStringLiteral("line%1").arg(TestType); }
    QImage plotImage() const override
    {
        QImage image(200, 120, QImage::Format_RGB32);
        image.fill(print ? Qt::white : Qt::black);
        return image;
    }
    QImage frameImage() const override
    {
        // Same height as the plot but 80 pixels wider, as the frame contains the plot plus the
        // axis margin.
        QImage image(280, 120, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(FrameGrey));
        return image;
    }

    qint16 tab = 1;
    bool print = false;
    QStringList calls;
};

// The documents handed to the desktop's opener, in order.
inline QStringList openedDocuments(const platform::ScriptedPrompts& prompts)
{
    // Keeps only open-document calls, in call order; messages and other prompt calls are skipped.
    QStringList paths;
    for (const auto& c : prompts.calls()) {
        if (c.kind == platform::ScriptedPrompts::Call::OpenDocument) {
            paths << c.path;
        }
    }
    return paths;
}

// Records the progress window's calls: "show:<info>", "<value>:<label>", "close".
class ProgressRecorder : public device::ProgressView {
public:
    void show(const QString& info) override
    {
        calls << QStringLiteral("show:") + info;
        shown = true;
    }
    // update(50, "50%") is logged as "50:50%".
    void update(int value, const QString& text) override { calls << QString::number(value) + u':' + text; }
    void close() override
    {
        // close clears shown, which the failure tests check to prove the window never stays open.
        calls << QStringLiteral("close");
        shown = false;
    }
    QStringList calls;
    bool shown = false;
};

// The port's receive; the discard can be made to fail.
class ReceiveRecorder : public records::SerialReceiveStandIn {
public:
    void setInBufferCount(int count) override
    {
        // The base call runs before the throw, so a failing discard is still recorded in calls and
        // the expected sequence stays the same whether or not it fails.
        SerialReceiveStandIn::setInBufferCount(count);
        if (failDiscards > 0) {
            // Counts down per discard, e.g. failDiscards = 1 makes only the next discard throw and
            // every later one pass.
            --failDiscards;
            throw platform::VbException(8018);
        }
    }
    int failDiscards = 0; // the next this many discards fail
};

// The alarm centre's window: whether it was shown.
class AlarmViewRecorder : public core::AlarmCentreView {
public:
    bool isLoaded() const override { return loaded; }
    void load() override { loaded = true; }
    void applyCaptions(const core::AlarmCentreCaptions&) override {}
    void setSwitches(bool, bool) override {}
    void addRow(const core::AlarmRow&) override {}
    void clearRows() override {}
    void stripeRows() override {}
    // Counted rather than flagged, so tests can check both "shown at least once" and "never
    // shown".
    void showWindow() override { ++shows; }
    void unload() override { loaded = false; }
    bool loaded = false;
    int shows = 0;
};

// A program folder with the program's templates, an "excel" folder, the
// English texts, scripted prompts, an alarm centre that logs, an open port
// streaming data frames and the frame over all of it.
class ExcelFixture : public ::testing::Test {
protected:
    ExcelFixture()
    {
        // The six templates the export rows open; copying them into the temporary folder lets
        // tests delete, rename or replace them freely.
        for (const char* name : {"novix.xlsx", "novix1.xlsx", "max.xlsx", "hardware.xlsx", "read.xlsx", "write.xlsx"}) {
            QFile::copy(QStringLiteral(STREVANT_TEMPLATE_DIR "/") + QLatin1String(name), folder.file(QLatin1String(name)));
        }
        // Exports save into this folder; one failure case removes it to make the save fail.
        QDir(folder.root()).mkdir(QStringLiteral("excel"));
        language.LangIndex = 2;
        language.LangFilePath = resourcesDir() + QLatin1Char('/') + core::languageFileName(2);
        // Both switches on, so a failed export writes a log line and shows the alarm centre; one
        // test turns them off.
        alarmState.AlarmAutoSave = true;
        alarmState.AlarmAutoShow = true;
        alarms.setView(&alarmView);
        // A streaming link makes the frame pause and resume the receive around an export; the port
        // tests set this false to model a closed port or a parameter read.
        link.Streaming = true;
    }

    QString text(const char* section, const char* key) const
    {
        // Expected texts go through the same language file as the frame's own, so tests need not
        // hard-code translations.
        return sub.loadStr(QString::fromLatin1(section), QString::fromLatin1(key));
    }
    QString excelFile(const QString& name) const { return folder.file(QStringLiteral("excel/") + name); }

    // The alarm log's lines: "kind;message".
    QStringList alarmLines() const
    {
        QStringList lines;
        // The log is read from the program folder, so it must be deleted between cases to see only
        // the current run's lines.
        for (const core::AlarmLogLine& line : core::AlarmLog::inFolder(program).read()) {
            lines << line.kindField + QLatin1Char(';') + line.message;
        }
        return lines;
    }
    QStringList messageTitles() const
    {
        QStringList titles;
        for (const platform::MessageRequest& m : prompts.messages()) {
            titles << m.title;
        }
        return titles;
    }
    QStringList openedDocuments() const { return test::openedDocuments(prompts); }

    // Members are constructed in declaration order; everything below is bound to objects above it,
    // so moving a member up would bind to one not yet constructed.
    TempFolder folder;
    platform::ProgramFolder program{folder.root()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    // Text lookups use this folder, language and prompts.
    core::ModuleSub sub{program, language, prompts};
    platform::SettingsStore settings{folder.file(QStringLiteral("Strevant.ini"))};
    core::AlarmState alarmState;
    core::MainWindowStandIn window;
    // Depends on sub, settings, program, window and prompts, all declared above.
    core::AlarmCentre alarms{alarmState, sub, settings, program, window, prompts};
    AlarmViewRecorder alarmView;
    ReceiveRecorder receive;
    // Read through the lambda at each run, so a test can close the port between runs without
    // rebuilding the frame.
    bool portOpen = true;
    device::LinkState link;
    device::RunState run;
    ProgressRecorder progress;
    excel::MousePointerStandIn pointer;
    // Read lazily by the frame; the saved workbook's title and subject are expected to equal these
    // two strings.
    QString testStandard = QStringLiteral("GB/T 528-2009");
    QString testName = QStringLiteral(u"橡胶拉伸");
    // Declared last because its bindings refer to every member above.
    excel::ExportFrame frame{excel::FrameBindings{
        prompts, sub, program, alarms, receive, [this] { return portOpen; }, link, run, progress, pointer,
        [this] { return testStandard; }, [this] { return testName; }}};
};

} // namespace strevant::test
