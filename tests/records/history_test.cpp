/*
 * Exercises the history window through Google Test, using the fixture's database seeded with three
 * batches whose insertion order differs from their dates. open() stores an operator script and
 * shows the window modally, and the tests rely on that running the show lambda given in the
 * bindings. That lambda shows the dialog, runs the script, records in leftOpen whether the dialog
 * is still visible, then hides it. Checks cover the two lists, the tick rules, find and sort, what
 * OK and cancel write back to the shared state objects, deletion, purge, the prompts the window
 * raised and caption fit in each language.
 */
#include "records/frmhistory.h"

#include "core/frmoutinfo.h"
#include "core/lookups.h"
#include "historyfixture.h"
#include "records/deletion.h"
#include "records/recordsport.h"
#include "setup/setupcontext.h"
#include "support/captionfit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <functional>

using namespace strevant::records;
using strevant::platform::MsgAnswer;
using strevant::platform::MsgIcon;
using strevant::test::HistoryFixture;
namespace core = strevant::core;
namespace setup = strevant::setup;

namespace {

// Save stamps used as each test's savepath; A1 and A2 both belong to batch B-1, and A2 is the
// later stamp, so it lists first.
const QString A1 = QStringLiteral("20240301100000");
const QString A2 = QStringLiteral("20240301100500");
const QString B1 = QStringLiteral("20240302090000");
const QString C1 = QStringLiteral("20240303080000");

class HistoryTest : public HistoryFixture {
protected:
    HistoryTest()
    {
        // Batches in an order that differs from their dates.
        addBatch(QStringLiteral("B-2"), 22, QStringLiteral("Wire"), QStringLiteral("2024-03-02"));
        addBatch(QStringLiteral("B-1"), 11, QStringLiteral("earlier bars"), QStringLiteral("2024-03-01"));
        addBatch(QStringLiteral("B-3"), 33, QStringLiteral("Apple"), QStringLiteral("2024-03-03"));
        addTest(QStringLiteral("B-1"), A1);
        addTest(QStringLiteral("B-1"), A2);
        addTest(QStringLiteral("B-2"), B1);
        addTest(QStringLiteral("B-3"), C1);
        // Known prior values, so each test can tell whether OK or cancel wrote back to the file
        // and specimen state.
        files.SaveStampList = QStringLiteral("before");
        specimen.CurrentStuffId = 5;
    }

    // Shows the window; the operator's part runs while it is open.
    void open(std::function<void()> operatorActs = {})
    {
        // Stored before showing, because the show lambda reads acts while showModal is running.
        acts = std::move(operatorActs);
        window.showModal();
    }

    QTreeWidget& batches() { return *window.lsvSpbt; }
    QTreeWidget& tests() { return *window.listvRecord; }
    QTreeWidgetItem* batchRow(int i) { return batches().topLevelItem(i); }
    QTreeWidgetItem* testRow(int i) { return tests().topLevelItem(i); }
    // Text of column c from every top-level row, in list order, so whole columns can be compared
    // at once.
    QStringList column(QTreeWidget& list, int c)
    {
        QStringList texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            texts << list.topLevelItem(i)->text(c);
        }
        return texts;
    }
    // Indices of the rows whose column-0 check box is checked, e.g. {0, 1} when both of B-1's
    // tests are ticked.
    QList<int> tickedRows(QTreeWidget& list)
    {
        QList<int> rows;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            if (list.topLevelItem(i)->checkState(0) == Qt::Checked) {
                rows << i;
            }
        }
        return rows;
    }
    // The operator's tick or untick of a row.
    static void tick(QTreeWidgetItem* row, bool on = true) { row->setCheckState(0, on ? Qt::Checked : Qt::Unchecked); }

    core::SpecimenState specimen;
    core::BatchState batch;
    setup::SetupWindowStandIn mainWindow;
    core::Lookups lookups{db, sub, prompts, specimen, mainWindow};
    TestFileState files;
    core::OutInfoHolder outInfo{prompts};
    std::function<void()> acts;
    // True when the operator's part returned with the dialog still visible, which is how OK with
    // nothing ticked shows it kept the window open.
    bool leftOpen = false;
    // The lambda takes the place of a blocking modal loop, so each operator script runs
    // synchronously inside open().
    frmHistory window{HistoryBindings{db, sub, language, prompts, lookups, files, specimen, batch, mainWindow, deletion,
                                      outInfo,
                                      [this](QDialog& d) {
                                          // Shown before the script so that visibility checks and
                                          // mouse clicks inside it see a live window.
                                          d.show();
                                          if (acts) {
                                              acts();
                                          }
                                          leftOpen = d.isVisible();
                                          // Hidden afterwards so the next open() starts from a
                                          // hidden window, whatever the script did.
                                          d.hide();
                                      },
                                      nullptr}};
};

// ---------------------------------------------------------------------------
// Loading

TEST_F(HistoryTest, OpensWithTheBatchesByDateAndTheFirstBatchsTestsUnticked)
{
    open([&] {
        EXPECT_EQ(window.windowTitle(), text("History", "Ctr1"));
        EXPECT_EQ(window.Command1->text(), text("History", "Ctr29"));
        EXPECT_EQ(window.cmdSelect->text(), text("system", "BtnOk"));
        EXPECT_EQ(batches().headerItem()->text(0), text("History", "Ctr14"));
        EXPECT_EQ(tests().headerItem()->text(10), text("History", "Ctr28"));
        EXPECT_EQ(tests().headerItem()->text(11), QStringLiteral("测试速度"));
        EXPECT_EQ(tests().headerItem()->text(12), QStringLiteral("运行方向"));
        // Four find entries with none selected; with index -1, find searches the sub-items rather
        // than the numbers.
        EXPECT_EQ(window.combData->count(), 4);
        EXPECT_EQ(window.combData->currentIndex(), -1);

        // Listed by date rather than insertion order, so B-1 (2024-03-01) comes first even though
        // B-2 was added first.
        EXPECT_EQ(column(batches(), 0), (QStringList{"B-1", "B-2", "B-3"}));
        EXPECT_EQ(batches().currentItem(), batchRow(0));
        EXPECT_EQ(batchRow(0)->text(1), QStringLiteral("11"));
        EXPECT_EQ(batchRow(0)->text(3), QStringLiteral("2024-03-01"));
        // Newest save first.
        EXPECT_EQ(column(tests(), 10), (QStringList{A2, A1}));
        // Expected cells for columns 1 to 12 of the newest B-1 test: values from the fixture's
        // TestData row, savepath A2, then run speed and type from the GB228 standard row.
        const QStringList cells = {QStringLiteral("B-1"), QStringLiteral("GB228"), QStringLiteral("bar"),
                                   QStringLiteral("12.5"), QStringLiteral("50"), QStringLiteral("3.25"),
                                   QStringLiteral("1000"), QStringLiteral("500"), QStringLiteral("900"), A2,
                                   QStringLiteral("50"), QStringLiteral("Tension")};
        // Column 0 is skipped, so cells[c - 1] pairs with column c; for example column 10 checks
        // cells[9], which is A2.
        for (int c = 1; c <= 12; ++c) {
            EXPECT_EQ(testRow(0)->text(c), cells[c - 1]) << c;
        }
        EXPECT_TRUE(tickedRows(tests()).isEmpty());
        EXPECT_TRUE(tickedRows(batches()).isEmpty());
    });
    // These access fields are read after the window has hidden: the number field holds B-3 while
    // the name field holds B-1's name.
    EXPECT_EQ(window.QovAccessData01, QStringLiteral("B-3"));
    EXPECT_EQ(window.QovAccessData03, QStringLiteral("earlier bars"));
    EXPECT_EQ(window.QovAccessData05, QStringLiteral("GB228"));
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(HistoryTest, NullValuesAndUnknownStandardsAreEmptyCells)
{
    // An empty QVariant stores a null StuffNum, which must show as an empty cell rather than a
    // zero.
    addBatch(QStringLiteral("B-0"), QVariant(), QStringLiteral("nulls"), QStringLiteral("2024-01-01"));
    // The first 13 characters of C1 followed by 9 give a stamp distinct from C1; the standard
    // "unknown" has no Stabdard row, so columns 11 and 12 stay empty.
    addTest(QStringLiteral("B-0"), QString(C1.left(13) + u'9'), QStringLiteral("unknown"));
    // With its 2024-01-01 date, B-0 sorts first, so its single test is the one listed on opening.
    db.execute(QStringLiteral("update TestData set Name = null, area = null where TestNo = 'B-0'"));

    open([&] {
        EXPECT_EQ(batchRow(0)->text(1), QString());
        ASSERT_EQ(tests().topLevelItemCount(), 1);
        EXPECT_EQ(testRow(0)->text(3), QString());
        EXPECT_EQ(testRow(0)->text(4), QString());
        EXPECT_EQ(testRow(0)->text(11), QString());
        EXPECT_EQ(testRow(0)->text(12), QString());
    });
}

TEST_F(HistoryTest, EmptyHistoryShowsTwoEmptyLists)
{
    // Removing every batch leaves the TestData rows in place, yet both lists stay empty and no row
    // becomes current.
    db.execute(QStringLiteral("delete from TestParm"));
    open([&] {
        EXPECT_EQ(batches().topLevelItemCount(), 0);
        EXPECT_EQ(tests().topLevelItemCount(), 0);
        EXPECT_EQ(batches().currentItem(), nullptr);
    });
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(HistoryTest, FailedBatchQueryIsReportedFromTheQueryItself)
{
    // Renaming the table makes the batch query fail; exactly one prompt follows, carrying the
    // system DataErr caption.
    db.execute(QStringLiteral("alter table TestParm rename to TestParmGone"));
    open([&] { EXPECT_EQ(batches().topLevelItemCount(), 0); });
    EXPECT_EQ(prompts.messageTexts(), QStringList{text("system", "DataErr ")});
}

TEST_F(HistoryTest, WithoutTheLanguageFileTheWindowOpensEmptyWithItsBuiltInCaptions)
{
    // A language file that does not exist leaves the built-in captions, an empty batch header and
    // no rows; OK cannot close the window, and Close sets the cancel code.
    language.LangFilePath = folder.file(QStringLiteral("missing.ini"));
    open([&] {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("打开历史文档"));
        EXPECT_EQ(window.cmdDelHead->text(), QStringLiteral("删除表头资料▲"));
        EXPECT_EQ(batches().headerItem()->text(0), QString());
        EXPECT_EQ(batches().topLevelItemCount(), 0);
        window.cmdSelect->click();
        EXPECT_TRUE(window.isVisible());
        window.cmdClose->click();
    });
    EXPECT_EQ(window.QovListViewEnable(), HistoryWindow::CancelCode);
}

// ---------------------------------------------------------------------------
// Ticks

TEST_F(HistoryTest, TickingABatchTicksAllItsTestsAndUnticksTheBatchBefore)
{
    // Ticking a batch makes it current, lists its tests all ticked, and sets HeaderCheckIndex to
    // its row plus one, so row 2 gives 3.
    open([&] {
        tick(batchRow(2)); // B-3
        EXPECT_EQ(window.HeaderCheckIndex(), 3);
        EXPECT_EQ(batches().currentItem(), batchRow(2));
        EXPECT_EQ(column(tests(), 10), QStringList{C1});
        EXPECT_EQ(tickedRows(tests()), QList<int>{0});

        // Ticking B-1 unticks B-3, so only one batch is ever ticked.
        tick(batchRow(0)); // B-1
        EXPECT_EQ(tickedRows(batches()), QList<int>{0});
        EXPECT_EQ(column(tests(), 10), (QStringList{A2, A1}));
        EXPECT_EQ(tickedRows(tests()), (QList<int>{0, 1}));

        // Unticking it leaves its tests listed and ticked.
        tick(batchRow(0), false);
        // Zero means no batch is ticked; the test rows keep their ticks and are still handed back
        // on OK.
        EXPECT_EQ(window.HeaderCheckIndex(), 0);
        EXPECT_EQ(tickedRows(tests()), (QList<int>{0, 1}));
        window.cmdSelect->click();
    });
    // Each ticked test's savepath is followed by a comma, in list order: A2, then A1.
    EXPECT_EQ(files.SaveStampList, QString(A2 + u',' + A1 + u','));
}

TEST_F(HistoryTest, MouseOnABatchCheckBoxTicksItsTestsAndOnARowListsThemUnticked)
{
    open([&] {
        // Works out where the style draws the check indicator of a row, so that the click lands on
        // the box and not on the text.
        const auto checkBoxOf = [&](QTreeWidgetItem* row) {
            QStyleOptionViewItem option;
            option.initFrom(batches().viewport());
            option.rect = batches().visualItemRect(row);
            option.features = QStyleOptionViewItem::HasCheckIndicator;
            return batches().style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option).center();
        };
        QTest::mouseClick(batches().viewport(), Qt::LeftButton, {}, checkBoxOf(batchRow(1)));
        EXPECT_EQ(tickedRows(batches()), QList<int>{1});
        EXPECT_EQ(column(tests(), 10), QStringList{B1});
        EXPECT_EQ(tickedRows(tests()), QList<int>{0});

        // A click on the middle of the row only makes B-1 current: B-2 stays ticked and B-1's
        // tests are listed without ticks.
        QTest::mouseClick(batches().viewport(), Qt::LeftButton, {},
                          batches().visualItemRect(batchRow(0)).center());
        EXPECT_EQ(tickedRows(batches()), QList<int>{1});
        EXPECT_EQ(column(tests(), 10), (QStringList{A2, A1}));
        EXPECT_TRUE(tickedRows(tests()).isEmpty());
    });
}

TEST_F(HistoryTest, AtMostOneHundredTestsStayTicked)
{
    // Dated 2023-12-31, BIG sorts ahead of every other batch, so it is row 0.
    addBatch(QStringLiteral("BIG"), 9, QStringLiteral("many"), QStringLiteral("2023-12-31"));
    for (int i = 0; i < 102; ++i) {
        // Stamps are 20231231 followed by i padded to six digits, 102 in all; no curve files are
        // written, since only the ticks matter here.
        addTest(QStringLiteral("BIG"), QStringLiteral("20231231%1").arg(i, 6, 10, QLatin1Char('0')),
                QStringLiteral("GB228"), false);
    }
    open([&] {
        ASSERT_EQ(batchRow(0)->text(0), QStringLiteral("BIG"));
        tick(batchRow(0));
        ASSERT_EQ(tests().topLevelItemCount(), 102);
        // The window's own ticking keeps to the limit: the first 100.
        QList<int> first100;
        for (int i = 0; i < 100; ++i) {
            first100 << i;
        }
        EXPECT_EQ(tickedRows(tests()), first100);

        // One more: the last ticked in list order goes.
        tick(testRow(100));
        EXPECT_EQ(tickedRows(tests()), first100);

        // Unticking row 0 frees a place, so row 101 can stay ticked, keeping the count at 100.
        tick(testRow(0), false);
        tick(testRow(101));
        EXPECT_EQ(tickedRows(tests()).size(), 100);
        EXPECT_TRUE(tickedRows(tests()).contains(101));

        // Ticking row 0 again goes over the limit; row 101 is now the last ticked row in list
        // order, so it is the one unticked.
        tick(testRow(0));
        EXPECT_TRUE(tickedRows(tests()).contains(0));
        EXPECT_FALSE(tickedRows(tests()).contains(101));
        EXPECT_EQ(tickedRows(tests()).size(), 100);
    });
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(HistoryTest, ClickingAnotherBatchListsItsTestsUntickedAndOkHandsBackThatBatch)
{
    open([&] {
        tick(batchRow(0));
        // Making B-2 current without ticking it lists B-2's test unticked, and OK then returns
        // B-2's values, not those of the ticked B-1.
        batches().setCurrentItem(batchRow(1)); // B-2, clicked, not ticked
        EXPECT_EQ(column(tests(), 10), QStringList{B1});
        EXPECT_TRUE(tickedRows(tests()).isEmpty());
        EXPECT_EQ(window.QovAccessData03, QStringLiteral("Wire"));
        tick(testRow(0));
        window.cmdSelect->click();
    });
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(files.SaveStampList, QString(B1 + u','));
    // OK writes B-2's StuffNum, name and date into the shared state and the main window's label,
    // and leaves the result code at 0.
    EXPECT_EQ(specimen.CurrentStuffId, 22);
    EXPECT_EQ(batch.CurrentTestName, QStringLiteral("Wire"));
    EXPECT_EQ(files.CurrentTestDate, QStringLiteral("2024-03-02"));
    EXPECT_EQ(mainWindow.labinfo, QStringLiteral("Wire"));
    EXPECT_EQ(window.QovListViewEnable(), 0);
}

// ---------------------------------------------------------------------------
// Find and sort

TEST_F(HistoryTest, FindTicksTheFirstMatchingBatchAndListsItsTestsTicked)
{
    open([&] {
        tick(batchRow(2));
        // Each case selects a find entry, types text and gives the batch row expected to be
        // ticked, or -1 for no match.
        struct Case {
            int entry;         // combData entry, -1 none
            const char* find;  // typed text
            int found;         // row, -1 none
        } cases[] = {
            {-1, "WIRE", 1},     // sub-items, letter case aside
            {-1, "2024-03-03", 2},
            {-1, "B-1", -1},     // no entry: the numbers are not searched
            {0, " b-1 ", 0},     // the number, trimmed
            {0, "Wire", -1},
            {2, "earl", 0},
        };
        for (const Case& c : cases) {
            // Cleared for each case so that the message count belongs to that case alone.
            prompts.clear();
            window.combData->setCurrentIndex(c.entry);
            window.txtFindStr->setText(QString::fromLatin1(c.find));
            window.cmdFind->click();
            // A failed find leaves no batch ticked and raises the system FindResult message once.
            if (c.found < 0) {
                EXPECT_TRUE(tickedRows(batches()).isEmpty()) << c.find;
                ASSERT_EQ(prompts.messages().size(), 1u) << c.find;
                EXPECT_EQ(prompts.messages()[0].text, text("system", "FindResult"));
                continue;
            }
            EXPECT_TRUE(prompts.calls().empty()) << c.find;
            EXPECT_EQ(tickedRows(batches()), QList<int>{c.found}) << c.find;
            EXPECT_EQ(batches().currentItem(), batchRow(c.found)) << c.find;
            // A successful find ticks every test it lists, and lists at least one.
            EXPECT_EQ(tests().topLevelItemCount(), tickedRows(tests()).size()) << c.find;
            EXPECT_GT(tests().topLevelItemCount(), 0) << c.find;
        }
    });
}

TEST_F(HistoryTest, BlankFindUnticksTheBatchesAndAsksForText)
{
    open([&] {
        tick(batchRow(1));
        // Text that is blank once trimmed counts as no text.
        window.txtFindStr->setText(QStringLiteral("   "));
        window.cmdFind->click();
        EXPECT_TRUE(tickedRows(batches()).isEmpty());
        // The test list keeps its rows.
        EXPECT_EQ(column(tests(), 10), QStringList{B1});
    });
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, text("History", "Ctr13"));
    EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Information);
    // Guards against an empty caption, which would let the message comparison above pass by
    // accident.
    EXPECT_FALSE(text("History", "Ctr13").isEmpty());
}

TEST_F(HistoryTest, TickingAfterAFindUnticksTheFoundBatch)
{
    open([&] {
        // Entry 0 searches batch numbers, so this find ticks B-2; ticking B-3 by hand must then
        // untick it.
        window.combData->setCurrentIndex(0);
        window.txtFindStr->setText(QStringLiteral("B-2"));
        window.cmdFind->click();
        tick(batchRow(2));
        EXPECT_EQ(tickedRows(batches()), QList<int>{2});
        EXPECT_EQ(column(tests(), 10), QStringList{C1});
    });
}

TEST_F(HistoryTest, HeaderClicksSortTheBatchesInAlternatingDirections)
{
    open([&] {
        // Emits the header signal directly, as a header click would.
        const auto click = [&](int section) { Q_EMIT batches().header()->sectionClicked(section); };
        // Sorting ignores letter case, so the order is Apple, earlier bars, Wire.
        click(2); // TestName
        EXPECT_EQ(column(batches(), 2), (QStringList{"Apple", "earlier bars", "Wire"}));
        click(2);
        EXPECT_EQ(column(batches(), 2), (QStringList{"Wire", "earlier bars", "Apple"}));
        // The direction flips on every click, whatever the column: ascending, descending, then
        // ascending for the numbers.
        click(1); // another column: the direction flips again
        EXPECT_EQ(column(batches(), 1), (QStringList{"11", "22", "33"}));
        EXPECT_EQ(window.sortOrder(), Qt::AscendingOrder);
    });
}

TEST_F(HistoryTest, TickedBatchIsFollowedThroughASort)
{
    open([&] {
        tick(batchRow(0)); // B-1
        // After the sort B-1 is at row 1, so the index becomes 2; ticking B-2 must untick B-1 at
        // its new position.
        Q_EMIT batches().header()->sectionClicked(2); // B-3 Apple, B-1, B-2
        EXPECT_EQ(window.HeaderCheckIndex(), 2);
        tick(batchRow(2)); // B-2
        EXPECT_EQ(tickedRows(batches()), QList<int>{2});
        EXPECT_EQ(column(tests(), 10), QStringList{B1});
    });
}

// ---------------------------------------------------------------------------
// OK and Cancel

TEST_F(HistoryTest, OkWithNothingTickedKeepsTheWindowOpenAndEmptiesTheList)
{
    // OK with nothing ticked raises the Ctr12 message, keeps the window open and clears
    // SaveStampList while leaving CurrentStuffId at 5.
    open([&] { window.cmdSelect->click(); });
    EXPECT_TRUE(leftOpen);
    EXPECT_EQ(files.SaveStampList, QString());
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, text("History", "Ctr12"));
    EXPECT_EQ(specimen.CurrentStuffId, 5);
}

TEST_F(HistoryTest, CancelAndTheCloseBoxSetTheCancelCodeAndChangeNothing)
{
    // The Close button and a direct close() must behave the same.
    const std::function<void()> closings[] = {
        [&] { window.cmdClose->click(); },
        [&] { window.close(); },
    };
    for (const auto& closing : closings) {
        // Reset before each pass so that the second pass proves the cancel code is set again.
        window.setQovListViewEnable(0);
        open([&] {
            tick(batchRow(0));
            closing();
        });
        EXPECT_FALSE(leftOpen);
        EXPECT_EQ(window.QovListViewEnable(), HistoryWindow::CancelCode);
        EXPECT_EQ(files.SaveStampList, QStringLiteral("before"));
        EXPECT_EQ(specimen.CurrentStuffId, 5);
        // The main window's label keeps its starting text, because cancel writes nothing back.
        EXPECT_EQ(mainWindow.labinfo, QStringLiteral("Test Name"));
    }
}

TEST_F(HistoryTest, ReopeningClearsTheCancelCodeAndTheTicks)
{
    open([&] {
        tick(batchRow(0));
        window.cmdClose->click();
    });
    open([&] {
        // Opening again resets the result code, the ticked-batch index and every tick left from
        // the cancelled session.
        EXPECT_EQ(window.QovListViewEnable(), 0);
        EXPECT_EQ(window.HeaderCheckIndex(), 0);
        EXPECT_TRUE(tickedRows(batches()).isEmpty());
        EXPECT_TRUE(tickedRows(tests()).isEmpty());
        window.cmdClose->click();
    });
}

TEST_F(HistoryTest, SpecimenNumberThatIsNotANumberIsReportedAfterTheOtherValues)
{
    // A StuffNum that is not a number makes OK keep CurrentStuffId at 5, while the stamps and name
    // are still written and the window still closes.
    db.execute(QStringLiteral("update TestParm set StuffNum = 'x7' where ExaminNo = 'B-1'"));
    open([&] {
        tick(batchRow(0));
        window.cmdSelect->click();
    });
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(specimen.CurrentStuffId, 5);
    EXPECT_EQ(files.SaveStampList, QString(A2 + u',' + A1 + u','));
    EXPECT_EQ(batch.CurrentTestName, QStringLiteral("earlier bars"));
    ASSERT_EQ(prompts.messageTexts().size(), 1);
    // One message, whose text starts with the handler name and step.
    EXPECT_TRUE(prompts.messageTexts()[0].startsWith(QStringLiteral("cmdSelect_Click(13)")));
}

// ---------------------------------------------------------------------------
// Deleting

TEST_F(HistoryTest, DeletedRecordLeavesTheTestList)
{
    open([&] {
        // With a Yes answer queued, the current test A1 is deleted from the database and the list,
        // and one journal line records it.
        tests().setCurrentItem(testRow(1)); // A1
        prompts.queueAnswer(MsgAnswer::Yes);
        window.cmdDelHead->click();
        EXPECT_EQ(column(tests(), 10), QStringList{A2});
        // Deleting a test leaves the batch list as it was.
        EXPECT_EQ(batches().topLevelItemCount(), 3);
        window.cmdClose->click();
    });
    EXPECT_EQ(testRows(A1), 0);
    EXPECT_EQ(journalLines(), QStringList{deleted(A1)});
}

TEST_F(HistoryTest, BatchIsDeletedOnlyWithAnEmptyTestList)
{
    // Dated 2024-03-09, B-9 sorts last, at row 3, and has no tests.
    addBatch(QStringLiteral("B-9"), 9, QStringLiteral("none"), QStringLiteral("2024-03-09"));
    open([&] {
        // B-1 still has tests listed, so this first click raises Ctr9 and deletes nothing, which
        // leaves four batches.
        window.cmdData->click(); // B-1 with its tests shown
        EXPECT_EQ(batches().topLevelItemCount(), 4);
        batches().setCurrentItem(batchRow(3)); // B-9, no tests
        ASSERT_EQ(tests().topLevelItemCount(), 0);
        prompts.queueAnswer(MsgAnswer::Yes);
        // With B-9's test list empty and Yes queued, the batch is deleted and journaled.
        window.cmdData->click();
        EXPECT_EQ(column(batches(), 0), (QStringList{"B-1", "B-2", "B-3"}));
        window.cmdClose->click();
    });
    EXPECT_EQ(prompts.messages()[0].text, text("History", "Ctr9"));
    EXPECT_EQ(batchRows(QStringLiteral("B-9")), 0);
    EXPECT_EQ(journalLines(), QStringList{deleted(QStringLiteral("B-9"))});
}

TEST_F(HistoryTest, PurgeEmptiesBothListsAndItsWindowClosesWithTheHistory)
{
    open([&] {
        // This queued input is accepted as the code, so the purge runs and the information window
        // opens showing OK.
        prompts.queueInput(QStringLiteral("71803925"));
        window.Command1->click();
        EXPECT_EQ(batches().topLevelItemCount(), 0);
        EXPECT_EQ(tests().topLevelItemCount(), 0);
        ASSERT_TRUE(outInfo.isLoaded());
        EXPECT_TRUE(outInfo.get().isVisible());
        EXPECT_EQ(outInfo.get().labinfo().text(), QStringLiteral("OK"));
        window.cmdClose->click();
    });
    // Closing the history window also unloads the information window.
    EXPECT_FALSE(outInfo.isLoaded());
    EXPECT_EQ(count(QStringLiteral("select count(*) from TestParm")), 0);
    EXPECT_EQ(journalLines().size(), 7);
    // The purge leaves every batch gone, seven journal lines, and the receiver's threshold set to
    // DataFrameThreshold.
    EXPECT_EQ(receive.RThreshold, DataFrameThreshold);
}

TEST_F(HistoryTest, WrongCodeKeepsTheListsAndShowsNoInformationWindow)
{
    open([&] {
        // This input is not accepted: only the Ctr30 message appears, no information window opens,
        // and all three batches stay.
        prompts.queueInput(QStringLiteral("1234"));
        window.Command1->click();
        EXPECT_EQ(batches().topLevelItemCount(), 3);
        EXPECT_EQ(tests().topLevelItemCount(), 2);
        window.cmdClose->click();
    });
    EXPECT_FALSE(outInfo.isLoaded());
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, text("History", "Ctr30"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TestParm")), 3);
}

} // namespace

TEST_F(HistoryTest, EveryCaptionFitsInEachLanguage)
{
    // Loads each of the three language files in turn and opens the window with each one.
    for (const int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        language.LangIndex = static_cast<qint16>(index);
        language.LangFilePath = strevant::test::resourcesDir() + QLatin1Char('/') + core::languageFileName(index);
        open([&] {
            // Collects every caption that does not fit its control; the joined list is printed
            // when any is cut.
            const QStringList cut = strevant::test::captionsCut(window);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
        });
    }
}
