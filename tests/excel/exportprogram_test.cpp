// The workbook exports through the real main window against the controller
// simulator: two runs saved, reopened from the history window, exported from
// the File menu as peak data and as the current tests, each workbook read
// back as a reader of the file would.

#include "excel/exportframe.h"
#include "platform/commport.h"
#include "platform/vb.h"
#include "records/frmhistory.h"
#include "results/resultlistwidget.h"

#include "excelfixture.h"
#include "support/openpyxl.h"
#include "support/simprogram.h"

#include <QAction>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace strevant;
using test::waitFor;

namespace {

// Adds to the simulator program fixture the three templates these exports use and the output
// folder; a failed copy or mkdir aborts the test in SetUp.
class ExportProgramTest : public test::SimProgramFixture {
protected:
    void SetUp() override
    {
        SimProgramFixture::SetUp();
        for (const char* name : {"max.xlsx", "novix.xlsx", "novix1.xlsx"}) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(STREVANT_TEMPLATE_DIR "/") + QLatin1String(name),
                                    folder.file(QLatin1String(name))));
        }
        ASSERT_TRUE(QDir(folder.root()).mkdir(QStringLiteral("excel")));
    }

    // One run from F1 to the break, saved on its own.
    void runToTheBreak()
    {
        // F1 starts a test; waiting up to 30 s for TestRunning to clear, then checking DataSaved,
        // proves the run ended and was saved on its own.
        key(Qt::Key_F1);
        ASSERT_TRUE(run().TestRunning) << prompts.messageTexts().join(u'|').toStdString();
        ASSERT_TRUE(waitFor([&] { return !run().TestRunning; }, 30000));
        ASSERT_TRUE(program->runFlags().DataSaved);
    }
};

QJsonArray cellValue(const QJsonObject& book, const char* sheet, const QString& ref)
{
    // Returns the cell's [type, value] pair, or an empty array when the cell is absent.
    return book["sheets"][QLatin1String(sheet)]["cells"][ref]["v"].toArray();
}

double numberAt(const QJsonObject& book, const char* sheet, const QString& ref)
{
    const QJsonArray v = cellValue(book, sheet, ref);
    // A missing cell records a failure and returns -1 instead of indexing an empty array, so the
    // caller's comparison also fails.
    if (v.size() < 2) {
        ADD_FAILURE() << sheet << " " << ref.toStdString() << " missing";
        return -1;
    }
    // Type "n" marks a numeric cell; the value is stored as text and converted here.
    EXPECT_EQ(v[0].toString(), QStringLiteral("n")) << sheet << " " << ref.toStdString();
    return v[1].toString().toDouble();
}

} // namespace

TEST_F(ExportProgramTest, TwoSavedRunsReopenedAndExported)
{
    addSpecimen("300", "0");
    // Turns on automatic saving, so each run to the break is saved without a prompt.
    settings.write(QStringLiteral("Settings"), QStringLiteral("AtuoSave"), QStringLiteral("1"));
    startOnSimulator();
    window().menuEntry(QStringLiteral("menuFileGrude"))->trigger();
    ASSERT_EQ(program->specimen().CurrentStuffId, 5);
    runToTheBreak();
    // The simulator is sent its specimen command before the second run.
    sim->command(QStringLiteral("specimen"));
    runToTheBreak();

    // Both tests of the batch reopened.
    prompts.clear();
    // Answers the history dialog: one batch, checked, must hold both saved records before Select
    // is clicked.
    onModal = [&](QDialog& dialog) {
        auto* history = dynamic_cast<records::frmHistory*>(&dialog);
        ASSERT_NE(history, nullptr);
        ASSERT_EQ(history->lsvSpbt->topLevelItemCount(), 1);
        history->lsvSpbt->topLevelItem(0)->setCheckState(0, Qt::Checked);
        ASSERT_EQ(history->listvRecord->topLevelItemCount(), 2);
        history->cmdSelect->click();
    };
    window().menuEntry(QStringLiteral("menuFileOpen"))->trigger();
    ASSERT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();
    // Both saved tests are now open in the main window.
    ASSERT_EQ(window().members().QovFileNumer, 2);

    const results::ResultListWidget& list = window().resultList();
    const QString firstStamp = list.topLevelItem(0)->text(1);
    QStringList peaks;
    // Peak rows are those whose column 2 reads "F"; column 3 holds the value shown.
    for (int r = 0; r < list.topLevelItemCount(); ++r) {
        if (list.topLevelItem(r)->text(2) == u"F") {
            peaks << list.topLevelItem(r)->text(3);
        }
    }
    ASSERT_EQ(peaks.size(), 2);

    // Exported from the File menu: saved under the stamp with its blank and
    // shown; the link streams on with one receive event per data frame.
    window().menuEntry(QStringLiteral("menuFileOutMax"))->trigger();
    EXPECT_EQ(program->exportFrame().lastOutcome(), excel::ExportOutcome::Done)
        << prompts.messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(u'|').toStdString();
    // The peak-data workbook is named with a blank before the first test's stamp.
    const QString saved = folder.file(QStringLiteral("excel/ ") + firstStamp + QStringLiteral(".xlsx"));
    EXPECT_EQ(test::openedDocuments(prompts), QStringList{saved});
    // After the export the threshold is back to the data-frame value, and a changing FrameTick
    // within 10 s shows frames still arrive.
    EXPECT_EQ(program->port().RThreshold(), excel::DataFrameThreshold);
    const qint32 tick = run().FrameTick;
    EXPECT_TRUE(waitFor([&] { return run().FrameTick != tick; }, 10000));

    const QJsonObject book = test::readWorkbook(saved);
    // The workbook's title and subject come from the reopened history record.
    EXPECT_EQ(book["title"].toString(), program->history().QovAccessData05);
    EXPECT_EQ(book["subject"].toString(), program->history().QovAccessData03);
    EXPECT_EQ(numberAt(book, "Sheet1", QStringLiteral("A3")), program->samples().SampleCount);
    EXPECT_EQ(numberAt(book, "Sheet1", QStringLiteral("B3")), list.topLevelItemCount());
    EXPECT_EQ(numberAt(book, "Sheet1", QStringLiteral("A4")), firstStamp.toDouble());
    std::vector<double> values;
    // Each peak is in Sheet1 rows 9 and 10 (B "F", C value) and again in Sheet2 B13 and B14. With
    // peaks 120 and 130, B15 is 125, B16 130, B17 120 and Sheet3 D1 130.
    for (int i = 0; i < 2; ++i) {
        const QString row = QString::number(9 + i);
        EXPECT_EQ(cellValue(book, "Sheet1", u'B' + row)[1].toString(), QStringLiteral("F"));
        values.push_back(numberAt(book, "Sheet1", u'C' + row));
        EXPECT_EQ(values.back(), platform::vb::CDbl(peaks[i]));
        EXPECT_EQ(numberAt(book, "Sheet2", QStringLiteral("B%1").arg(13 + i)), values.back());
    }
    EXPECT_DOUBLE_EQ(numberAt(book, "Sheet2", QStringLiteral("B15")), (values[0] + values[1]) / 2);
    EXPECT_EQ(numberAt(book, "Sheet2", QStringLiteral("B16")), std::max(values[0], values[1]));
    EXPECT_EQ(numberAt(book, "Sheet2", QStringLiteral("B17")), std::min(values[0], values[1]));
    EXPECT_EQ(numberAt(book, "Sheet3", QStringLiteral("D1")), std::max(values[0], values[1]));

    // The current-test workbook of the same tests, named after the stamp
    // without a blank, with its picture beside it.
    prompts.clear();
    // The current-test export uses the stamp without a blank and writes a .bmp picture beside the
    // workbook.
    window().menuEntry(QStringLiteral("menuFileOut"))->trigger();
    EXPECT_EQ(program->exportFrame().lastOutcome(), excel::ExportOutcome::Done)
        << prompts.messageTexts().join(u'|').toStdString();
    const QString current = folder.file(QStringLiteral("excel/") + firstStamp + QStringLiteral(".xlsx"));
    EXPECT_EQ(test::openedDocuments(prompts), QStringList{current});
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("excel/") + firstStamp + QStringLiteral(".bmp"))));
    const QJsonObject currentBook = test::readWorkbook(current);
    EXPECT_EQ(numberAt(currentBook, "Sheet1", QStringLiteral("A4")), firstStamp.toDouble());
    EXPECT_EQ(numberAt(currentBook, "Sheet3", QStringLiteral("B1")), program->samples().SampleCount);
    EXPECT_EQ(program->port().RThreshold(), excel::DataFrameThreshold);

    // The special report's grid of the same tests, the peaks in column C,
    // saved under the stamp over the current-test workbook; the link streams
    // on with a receive event every 10 bytes, the frames all taken.
    for (int k = 0; k < 8; ++k) {
        program->sub().WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head10%1").arg(k),
                                       k == 0 ? QStringLiteral("5") : QStringLiteral("0"));
        program->sub().WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head20%1").arg(k),
                                       k == 0 ? QStringLiteral("1") : QStringLiteral("0"));
    }
    prompts.clear();
    window().menuEntry(QStringLiteral("menuFileOutCustom"))->trigger();
    EXPECT_EQ(program->exportFrame().lastOutcome(), excel::ExportOutcome::Done)
        << prompts.messageTexts().join(u'|').toStdString();
    // The grid is saved to the same path as the current-test workbook, replacing it.
    EXPECT_EQ(test::openedDocuments(prompts), QStringList{current});
    const QJsonObject grid = test::readWorkbook(current);
    // Peaks in C17 and C18, then max, min and mean in C42 to C44.
    EXPECT_EQ(numberAt(grid, "Sheet2", QStringLiteral("C17")), values[0]);
    EXPECT_EQ(numberAt(grid, "Sheet2", QStringLiteral("C18")), values[1]);
    EXPECT_EQ(numberAt(grid, "Sheet2", QStringLiteral("C42")), std::max(values[0], values[1]));
    EXPECT_EQ(numberAt(grid, "Sheet2", QStringLiteral("C43")), std::min(values[0], values[1]));
    EXPECT_DOUBLE_EQ(numberAt(grid, "Sheet2", QStringLiteral("C44")), (values[0] + values[1]) / 2);
    // This export leaves the grid threshold set; FrameTick must advance by more than 5 within 10 s
    // to show every frame is still taken.
    EXPECT_EQ(program->port().RThreshold(), excel::GridWorkbookThreshold);
    const qint32 later = run().FrameTick;
    EXPECT_TRUE(waitFor([&] { return run().FrameTick > later + 5; }, 10000));
}
