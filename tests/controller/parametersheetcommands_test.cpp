/*
 * Runs the two parameter-sheet export commands end to end through the Excel fixture and checks
 * what each leaves behind: the saved workbook, the prompts, the calls on the receive, the mouse
 * pointer and the alarm log. Each test loops over both commands and calls reset() first, because
 * the fixture, the block and the excel folder are shared across iterations. When an export touches
 * the port, the receive is paused and then resumed with threshold 23, whether the work succeeds or
 * fails. The receive gets no calls when the link is not streaming or when the command is refused
 * because a test runs.
 */
#include "controller/parametersheets.h"

#include "excel/excelfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

using namespace strevant;
using controller::ParameterSheetCommands;
using excel::ExportOutcome;
namespace vberr = platform::vberr;

namespace {

class ParameterSheetCommandsTest : public test::ExcelFixture {
protected:
    // Stores four characters in the word slot for relative address r, chosen by r / 5 * 4; for
    // example, r = 575 writes bytes 460 to 463.
    void hex(int r, const char* text)
    {
        for (int i = 0; i < 4; ++i) {
            block.ParamBuffer[std::size_t(r / 5 * 4 + i)] = quint8(text[i]);
        }
    }
    // A block of hexadecimal words (marker 601) that both sheets list whole.
    void goodBlock()
    {
        // Sets every one of the 135 slots from 0 to 670 to 0001, so no word the parameter sheet
        // divides by is zero.
        for (int r = 0; r <= 670; r += 5) {
            hex(r, "0001");
        }
        // Puts 0004 at 100, the marker 0259 (601) at 575 and 1234 at 570; the last gives the word
        // sheet its name " 4660".
        hex(100, "0004");
        hex(575, "0259");
        hex(570, "1234");
    }
    void reset()
    {
        // Clears every recorder and the current alarm kind, and recreates an empty excel folder,
        // so each iteration sees only its own calls and files.
        prompts.clear();
        receive.calls.clear();
        pointer.pointers.clear();
        alarmState.QovErrorType = 0;
        QDir(folder.file(QStringLiteral("excel"))).removeRecursively();
        QDir(folder.root()).mkdir(QStringLiteral("excel"));
    }
    QStringList savedFiles() const
    {
        return QDir(folder.file(QStringLiteral("excel"))).entryList(QDir::Files);
    }

    device::ParamBlockState block;
    device::LoadCellState loadCell;
    core::RunParams standard;
    // Declared after the state members it is built from, so those members exist when it is
    // constructed.
    ParameterSheetCommands commands{frame, {block, link, loadCell, standard}};

    struct Command {
        const char* name;
        std::function<void(ParameterSheetCommands&)> run;
        QString templateName;
        QString saveName;
    };
    // Pairs each command with its template file, which the failure test renames away, and the one
    // file name it must save; the read sheet's name keeps a leading blank.
    const std::vector<Command> both{
        {"Hareware_file", &ParameterSheetCommands::Hareware_file, QStringLiteral("hardware.xlsx"),
         QStringLiteral("20088888.xlsx")},
        {"ReadHard_file", &ParameterSheetCommands::ReadHard_file, QStringLiteral("read.xlsx"),
         QStringLiteral(" 4660.xlsx")},
    };
};

// Lists the receive calls expected around an export that touches the port: InBufferCount and
// RThreshold set to 0 before the work, then InBufferCount set to 0 again and RThreshold set to 23
// after it.
const QStringList pausedAndResumed{QStringLiteral("InBufferCount=0"), QStringLiteral("RThreshold=0"),
                                   QStringLiteral("InBufferCount=0"), QStringLiteral("RThreshold=23")};

TEST_F(ParameterSheetCommandsTest, SaveShowAndResumeWith23)
{
    for (const Command& c : both) {
        SCOPED_TRACE(c.name);
        reset();
        goodBlock();
        c.run(commands);
        EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Done);
        EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(u'|').toStdString();
        EXPECT_EQ(receive.calls, pausedAndResumed);
        EXPECT_EQ(pointer.current, excel::MousePointer::Default);
        EXPECT_TRUE(progress.calls.isEmpty()); // no progress window
        EXPECT_EQ(savedFiles(), QStringList{c.saveName});
        EXPECT_EQ(openedDocuments(), QStringList{excelFile(c.saveName)});
        const QJsonObject book = test::readWorkbook(excelFile(c.saveName));
        EXPECT_EQ(book["title"].toString(), testStandard);
        EXPECT_EQ(book["sheets"]["Sheet1"]["cells"]["B1"]["v"].toArray()[1].toString(), QStringLiteral("1.0"));
    }
}

// Nothing is saved when the template is missing, the work fails or the
// machine is busy; the receive comes back with 23 except when it was never
// touched (refusal).
TEST_F(ParameterSheetCommandsTest, FailuresAndRefusalsSaveNothing)
{
    enum Setup { TemplateMissing, ZeroBlock, MarkerBeyond16Bits, TestRunning };
    struct Case {
        const char* label;
        Setup setup;
        int failure; // 0: refused with "Main"/"Ctr93"
    };
    const Case cases[] = {
        {"template missing", TemplateMissing, vberr::FileNotFound},
        {"block never received", ZeroBlock, vberr::Overflow},
        {"marker 8000h", MarkerBeyond16Bits, vberr::Overflow},
        {"a test runs", TestRunning, 0},
    };
    for (const Command& c : both) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + k.label);
            reset();
            // Starts from a zeroed block, so a marker or words left by the previous case cannot
            // carry over.
            block = {};
            goodBlock();
            // Only the TestRunning case makes the command refuse before it touches the port.
            run.TestRunning = k.setup == TestRunning;
            const QString tpl = folder.file(c.templateName);
            if (k.setup == TemplateMissing) {
                // Renames the template away here and back at the end of the iteration, so later
                // cases and the other command still find it.
                QFile::rename(tpl, tpl + QStringLiteral(".away"));
            } else if (k.setup == ZeroBlock) {
                block = {};
            } else if (k.setup == MarkerBeyond16Bits) {
                // The word sheet fails on the marker; the parameter sheet reads
                // the text words little-endian and overflows at row 32.
                hex(575, "8000");
            }

            c.run(commands);

            EXPECT_TRUE(savedFiles().isEmpty());
            EXPECT_TRUE(openedDocuments().isEmpty());
            if (k.failure == 0) {
                EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Refused);
                EXPECT_EQ(prompts.messageTexts(), QStringList{text("Main", "Ctr93")});
                EXPECT_TRUE(receive.calls.isEmpty()); // port untouched
            } else {
                EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Failed);
                EXPECT_EQ(frame.lastFailure().number, k.failure);
                EXPECT_EQ(prompts.messages().size(), 2u); // the report's two boxes, nothing after
                EXPECT_EQ(receive.calls, pausedAndResumed);
                EXPECT_EQ(alarmLines().size(), 1);
            }
            if (k.setup == TemplateMissing) {
                QFile::rename(tpl + QStringLiteral(".away"), tpl);
            }
            run.TestRunning = false;
            // Removing the alarm log keeps alarmLines() at the single line this case wrote.
            QFile::remove(program.path(core::AlarmLog::fileName()));
        }
    }
}

// In the link's parameter read (port open, no data frames yet) the sheets
// leave the receive alone, so the read's pending reply still arrives.
TEST_F(ParameterSheetCommandsTest, MidParameterReadTheReceiveIsLeftAlone)
{
    // With the port open but no data frames, both commands must still save and must leave the
    // receive alone.
    link.Streaming = false;
    for (const Command& c : both) {
        SCOPED_TRACE(c.name);
        reset();
        goodBlock();
        c.run(commands);
        EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Done);
        EXPECT_TRUE(receive.calls.isEmpty());
        EXPECT_EQ(savedFiles(), QStringList{c.saveName});
    }
    // A failure there leaves it alone too.
    reset();
    // A zero block makes ReadHard_file fail with Overflow on its marker, as in the failure test,
    // yet the receive still gets no calls.
    block = {};
    commands.ReadHard_file();
    EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Failed);
    EXPECT_TRUE(receive.calls.isEmpty());
}

} // namespace
