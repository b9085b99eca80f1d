/*
 * Tests ParameterImport, which reads column B of rows 1 to 99 of write.xlsx through the workbook
 * frame and sends each value that fits in a 16-bit word as an EEPROM write. The fixture builds the
 * workbook with openpyxl and runs a real CommPort over a fake line that logs each frame with a
 * clock. The senders' wait only advances that clock. words() folds the log into one Word per row.
 * Tests check the frames, the outcome, the prompts, and that the threshold and the workbook end as
 * they began.
 */
#include "controller/parameterimport.h"

#include "controller/e2romsenders.h"
#include "device/frames.h"
#include "excel/excelfixture.h"
#include "platform/commport.h"
#include "platform/fakeserialdevice.h"
#include "records/deletion.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace strevant;
using strevant::controller::E2romSenders;
using strevant::controller::ParameterImport;

namespace {

// One EEPROM write as the controller sees it: the address, the data field
// and when it went out.
struct Word {
    // at is the fake clock, in milliseconds, when the first frame of the pair was written.
    quint16 address = 0;
    QByteArray data;
    int at = 0;
    bool operator==(const Word&) const = default;
};

// The workbook frame over a real port on a fake line, the editor's senders
// with a clock that only their waits move, and write.xlsx made to measure.
class ImportFixture : public test::ExcelFixture {
protected:
    ImportFixture()
    {
        fake->addDevice(QStringLiteral("/dev/ctrl"));
        // Logs every written frame with the clock; tests may replace this handler.
        fake->setOnWrite([this](const QString&, const QByteArray& data) { frames.push_back({clock, data}); });
        port->setPortMap({QStringLiteral("/dev/ctrl")});
        port->setSettings(QStringLiteral("19200,n,8,1"));
        port->setInputMode(platform::CommPort::comInputModeBinary);
        port->setPortOpen(true);
        // Each import must leave the threshold at 23, whatever its outcome.
        port->setRThreshold(23);
    }

    // write.xlsx with column B of the given rows (python literals; the
    // strings "#DIV/0!" and the like are error values), other rows empty.
    void makeWorkbook(const std::map<int, QString>& cells)
    {
        // Builds a dict literal such as {1: 2.5, 9: '123', } for the script; the trailing comma is
        // valid Python.
        QString literal = QStringLiteral("{");
        for (const auto& [row, value] : cells) {
            literal += QString::number(row) + QStringLiteral(": ") + value + QStringLiteral(", ");
        }
        literal += QLatin1Char('}');
        test::runPython(QStringLiteral(R"PY(
import ast, sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
ws["C1"] = "kept"
for row, value in ast.literal_eval(sys.argv[2]).items():
    ws.cell(row=row, column=2, value=value)
wb.save(sys.argv[1])
)PY"),
                        {folder.file(QStringLiteral("write.xlsx")), literal});
    }

    // The EEPROM writes sent, each frame checked and the pairs folded.
    std::vector<Word> words() const
    {
        std::vector<Word> out;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const auto fields = device::parseRequest162(frames[i].second);
            EXPECT_TRUE(fields && fields->lrcValid && fields->funcCode == device::FuncWriteE2rom);
            if (!fields) {
                continue;
            }
            // Frames alternate between send and repeat, so only even positions produce a Word.
            if (i % 2 == 1) {
                // The repeat of the frame before, 200 ms later.
                EXPECT_EQ(frames[i].second, frames[i - 1].second);
                EXPECT_EQ(frames[i].first, frames[i - 1].first + 200);
                continue;
            }
            out.push_back({fields->address, fields->dataField, frames[i].first});
        }
        return out;
    }

    // fake is taken before ownership moves into the port, and it stays valid while port lives.
    std::unique_ptr<platform::CommPort> makePort()
    {
        auto device = std::make_unique<platform::FakeSerialDevice>();
        fake = device.get();
        return std::make_unique<platform::CommPort>(std::move(device));
    }

    test::LocaleGuard locale{QLocale::c()};
    // Declared before port, so this nullptr runs first and does not overwrite makePort's
    // assignment.
    platform::FakeSerialDevice* fake = nullptr;
    std::unique_ptr<platform::CommPort> port = makePort();
    records::CommPortReceive portReceive{*port};
    int clock = 0;
    std::vector<std::pair<int, QByteArray>> frames;
    // The wait only advances clock, so timing checks need no real sleeps.
    E2romSenders senders{*port, sub, prompts, [this](int ms) { clock += ms; }};
    excel::ExportFrame importFrame{excel::FrameBindings{
        prompts, sub, program, alarms, portReceive, [this] { return port->PortOpen(); }, link, run, progress,
        pointer, {}, {}}};
    ParameterImport import{importFrame, senders, [this] { return port->PortOpen(); }};
};

} // namespace

TEST(ParameterImportValues, CellsAsNumbersAndTheWordsStored)
{
    using platform::xlsx::CellType;
    const test::LocaleGuard locale(QLocale::c());
    // Numbers round half to even (2.5 to 2, 3.5 to 4, 7.5 to 8), but they are range-checked before
    // rounding: 65534.6 gives 65535, while 65535.4 and -0.4 give no word. Empty cells and False
    // count as 0, True gives no word, and numeric text is trimmed.
    const struct {
        platform::xlsx::CellValue cell;
        std::optional<qint32> word;
    } cases[] = {
        {{CellType::Empty, 0, {}}, 0},          {{CellType::Number, 2.5, {}}, 2},
        {{CellType::Number, 3.5, {}}, 4},       {{CellType::Number, 65534.6, {}}, 65535},
        {{CellType::Number, 65535.4, {}}, {}},  {{CellType::Number, -0.4, {}}, {}},
        {{CellType::Bool, 1, {}}, {}},          {{CellType::Bool, 0, {}}, 0},
        {{CellType::Text, 0, "123"}, 123},      {{CellType::Text, 0, " 7.5 "}, 8},
        {{CellType::Number, 65535, {}}, 65535}, {{CellType::Number, 0, {}}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParameterImport::wordOf(ParameterImport::cellNumber(c.cell, 1)), c.word)
            << int(c.cell.type) << " " << c.cell.number << " " << c.cell.text.toStdString();
    }
    // Text that is not a number, empty text and error cells raise a type mismatch naming column B
    // and the given row, here B10.
    for (const platform::xlsx::CellValue& bad :
         {platform::xlsx::CellValue{CellType::Text, 0, "abc"}, platform::xlsx::CellValue{CellType::Text, 0, ""},
          platform::xlsx::CellValue{CellType::Error, 0, "#DIV/0!"}}) {
        try {
            ParameterImport::cellNumber(bad, 10);
            ADD_FAILURE() << bad.text.toStdString();
        } catch (const platform::VbException& e) {
            EXPECT_EQ(e.error().number, platform::vberr::TypeMismatch);
            EXPECT_TRUE(e.error().description.contains(QStringLiteral("B10")));
        }
    }
}

TEST_F(ImportFixture, ColumnBGoesIntoTheParameterWordsAndTheFileStaysAsItWas)
{
    std::map<int, QString> cells{{1, "2.5"}, {2, "3.5"}, {3, "65534.6"}, {4, "65535.4"}, {5, "-0.4"},
                                 {6, "True"}, {7, "False"}, {9, "'123'"}};
    for (int row = 11; row <= 99; ++row) {
        cells[row] = QString::number(row * 100);
    }
    cells[10] = QStringLiteral("4000");
    cells[100] = QStringLiteral("77"); // beyond the rows read
    makeWorkbook(cells);
    const QByteArray before = folder.read(QStringLiteral("write.xlsx"));

    import.writeHard_file();

    EXPECT_EQ(importFrame.lastOutcome(), excel::ExportOutcome::Done);
    EXPECT_TRUE(prompts.calls().empty());
    std::vector<Word> expected;
    // Each word sent takes 400 ms of waits, 200 of them before its repeat; skipped rows add no
    // time.
    int at = 0;
    const auto word = [&](int row, const char* data) {
        // Row r writes address 350+5(r-1), so row 99 is 840. The data is four hex digits, so 123
        // becomes 007B.
        expected.push_back({quint16(350 + 5 * (row - 1)), QByteArray(data), at});
        at += 400;
    };
    word(1, "0002");
    word(2, "0004");
    word(3, "FFFF");
    // 4 and 5 are outside 0 to 65535, 6 (true) is -1.
    word(7, "0000");
    word(8, "0000"); // empty
    word(9, "007B");
    word(10, "0FA0");
    for (int row = 11; row <= 99; ++row) {
        expected.push_back({quint16(350 + 5 * (row - 1)), device::hexRule(row * 100), at});
        at += 400;
    }
    EXPECT_EQ(words(), expected);
    EXPECT_EQ(words().front().address, 0x015E);
    EXPECT_EQ(words().back().address, 0x0348);
    // Receive events back with one per data frame; the workbook untouched.
    EXPECT_EQ(port->RThreshold(), 23);
    EXPECT_EQ(folder.read(QStringLiteral("write.xlsx")), before);
    // The pointer shows the hourglass during the import, then returns to the default.
    EXPECT_EQ(pointer.pointers, (QList<int>{excel::MousePointer::Hourglass, excel::MousePointer::Default}));
}

TEST_F(ImportFixture, ACellThatIsNoNumberStopsTheImportBeforeAnythingIsSent)
{
    // Row 10 is bad while rows 1 and 9 are fine, yet no frame goes out: every cell is converted
    // before the first send.
    for (const QString& bad : {QStringLiteral("'abc'"), QStringLiteral("'#DIV/0!'")}) {
        makeWorkbook({{1, "100"}, {9, "5"}, {10, bad}, {11, "7"}});
        const QByteArray before = folder.read(QStringLiteral("write.xlsx"));
        prompts.clear();
        frames.clear();
        import.writeHard_file();
        EXPECT_TRUE(frames.empty()) << bad.toStdString();
        EXPECT_EQ(importFrame.lastOutcome(), excel::ExportOutcome::Failed);
        EXPECT_EQ(importFrame.lastFailure().number, platform::vberr::TypeMismatch);
        ASSERT_GE(prompts.messages().size(), 2u);
        EXPECT_TRUE(prompts.messages()[0].text.contains(QStringLiteral("B10")))
            << prompts.messages()[0].text.toStdString();
        EXPECT_EQ(port->RThreshold(), 23);
        EXPECT_EQ(folder.read(QStringLiteral("write.xlsx")), before);
    }
}

TEST_F(ImportFixture, WithThePortClosedNothingIsSentAndTheReportSaysSo)
{
    makeWorkbook({{1, "100"}, {2, "200"}});
    port->setPortOpen(false);
    import.writeHard_file();
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(importFrame.lastOutcome(), excel::ExportOutcome::Failed);
    // The import fails with PortNotOpen, shows two messages and logs one alarm line.
    EXPECT_EQ(importFrame.lastFailure().number, ParameterImport::PortNotOpen);
    ASSERT_EQ(prompts.messages().size(), 2u);
    EXPECT_TRUE(prompts.messages()[1].text.endsWith(QStringLiteral("8018")));
    EXPECT_EQ(alarmLines().size(), 1);
}

TEST_F(ImportFixture, APortClosingMidwayIsReportedAndTheRowsBeforeStay)
{
    makeWorkbook({{1, "100"}, {2, "200"}, {3, "300"}});
    // The line fails on the third frame (row 2's first send).
    fake->setOnWrite([this](const QString&, const QByteArray& data) {
        frames.push_back({clock, data});
        // After row 1's frame and its repeat, the next write fails; that frame is not logged.
        if (frames.size() == 2) {
            fake->failNextWrite();
        }
    });
    import.writeHard_file();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(device::parseRequest162(frames[0].second)->address, 350);
    // Row 1's word stays sent, and the import still ends as Failed with PortNotOpen.
    EXPECT_EQ(importFrame.lastOutcome(), excel::ExportOutcome::Failed);
    EXPECT_EQ(importFrame.lastFailure().number, ParameterImport::PortNotOpen);
}

TEST_F(ImportFixture, RefusedWhileATestRuns)
{
    makeWorkbook({{1, "100"}});
    run.TestRunning = true;
    import.writeHard_file();
    EXPECT_TRUE(frames.empty());
    // With a test running, the import is refused: one message and no frames.
    EXPECT_EQ(importFrame.lastOutcome(), excel::ExportOutcome::Refused);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, text("Main", "Ctr93"));
    EXPECT_EQ(port->RThreshold(), 23);
}

TEST_F(ImportFixture, AMissingWorkbookIsReportedWithNothingSent)
{
    QFile::remove(folder.file(QStringLiteral("write.xlsx")));
    import.writeHard_file();
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(importFrame.lastOutcome(), excel::ExportOutcome::Failed);
    EXPECT_EQ(port->RThreshold(), 23);
}
