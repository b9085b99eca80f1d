/*
 * Drives the journal viewer against six journal lines placed at the edges of its default ten-day
 * range and beyond them, then checks which lines it lists, its count caption, and what its delete
 * removes and records. SetUp inserts the lines in a fixed order, so their record numbers 1 to 6
 * follow the insertion order, and shownNumbers reads those numbers from column 0 of the list. Each
 * test logs in through the fixture first, because the viewer's default user, its user filter and
 * its delete right all follow the session.
 */
#include "admin/frmjour.h"

#include "adminfixture.h"
#include "panels/csspanel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTreeWidget>

using namespace strevant;
using admin::frmJour;
using platform::MsgAnswer;

namespace {

class JournalViewer : public test::AdminFixture {
protected:
    void SetUp() override
    {
        AdminFixture::SetUp();
        // Taken once, so the dates written below and the window's default dates come from the same
        // day.
        today = QDate::currentDate();
        // Lines at the edges of the default range and beyond it.
        const QString end = today.toString(QStringLiteral("yyyy-MM-dd"));
        const QString next = today.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
        const QString first = today.addDays(-10).toString(QStringLiteral("yyyy-MM-dd"));
        const QString before = today.addDays(-11).toString(QStringLiteral("yyyy-MM-dd"));
        // Record 1 lies one second before the range, record 2 at its first instant, records 3 to 5
        // on its last day (Ann's line and Boss's Operate line among them), and record 6 at the
        // first instant after it.
        addLine(QStringLiteral("Boss"), QStringLiteral("loginout"), QStringLiteral("Sucess login"), before + QStringLiteral(" 23:59:59"));
        addLine(QStringLiteral("Boss"), QStringLiteral("loginout"), QStringLiteral("Sucess login"), first + QStringLiteral(" 00:00:00"));
        addLine(QStringLiteral("Ann"), QStringLiteral("loginout"), QStringLiteral("Sucess login"), end + QStringLiteral(" 12:00:00"));
        addLine(QStringLiteral("Boss"), QStringLiteral("Operate"), QStringLiteral("Operate system"), end + QStringLiteral(" 23:59:59"));
        addLine(QStringLiteral("Boss"), QStringLiteral("loginout"), QStringLiteral("Sucess login"), end + QStringLiteral(" 23:59:59"));
        addLine(QStringLiteral("Boss"), QStringLiteral("loginout"), QStringLiteral("Sucess login"), next + QStringLiteral(" 00:00:00"));
    }

    void addLine(const QString& name, const QString& type, const QString& affair, const QString& time)
    {
        // admin_id is always 1 here, so the user filter must match on admin_name: Ann, logged in
        // as number 2, still sees record 3.
        db.execute(QStringLiteral("insert into OperRec (admin_id,admin_name,affairtype,affair,OperDate) values (?,?,?,?,?)"),
                   {QStringLiteral("1"), name, type, affair, time});
    }

    static QStringList shownNumbers(const frmJour& w)
    {
        QStringList numbers;
        for (int i = 0; i < w.lsvJourRec->topLevelItemCount(); ++i) {
            numbers << w.lsvJourRec->topLevelItem(i)->text(0);
        }
        return numbers;
    }

    // Counts every row in the table, whatever the list shows.
    int rows() { return db.execute(QStringLiteral("select count(*) from OperRec")).value(0, 0).toInt(); }

    QDate today;
};

TEST_F(JournalViewer, OpensOnTheLastTenDaysOfTheUsersLogInLinesNewestFirst)
{
    logInAs(1, QStringLiteral("Boss"), 0);
    frmJour w(ctx);
    w.Form_Activate();
    EXPECT_EQ(w.dtpSDate->date(), today.addDays(-10));
    EXPECT_EQ(w.dtpEDate->date(), today);
    EXPECT_TRUE(w.optSpace[1]->isChecked());
    EXPECT_EQ(w.cmbUser->currentText(), QStringLiteral("Boss"));
    EXPECT_EQ(w.cmbUser->itemText(0), QStringLiteral("All User"));
    EXPECT_TRUE(w.cmbUser->isEnabled());
    // 00:00:00 of the first day and 23:59:59 of the last are inside.
    EXPECT_EQ(shownNumbers(w), (QStringList{QStringLiteral("5"), QStringLiteral("2")}));
    // The caption is the Ctr8 text followed by the number of lines listed.
    EXPECT_EQ(w.panCount->Caption(), text("Jour", "Ctr8") + QStringLiteral("2"));
    EXPECT_EQ(w.kindText(), QStringLiteral("loginout"));

    w.optSpace[0]->setChecked(true);
    w.optSpace_Click(0);
    // All kinds adds Boss's Operate record 4. Ann's record 3 stays out because the user box holds
    // Boss.
    EXPECT_EQ(shownNumbers(w), (QStringList{QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("2")}));
    EXPECT_EQ(w.kindText(), text("Jour", "Ctr20"));

    // A start after the end: nothing, and the count says 0.
    w.dtpSDate->setDate(today.addDays(1));
    // A start one day after today lists nothing, and the caption drops to 0 rather than keeping
    // the previous count.
    w.cmdRefresh_Click();
    EXPECT_EQ(w.lsvJourRec->topLevelItemCount(), 0);
    EXPECT_EQ(w.panCount->Caption(), text("Jour", "Ctr8") + QStringLiteral("0"));
}

TEST_F(JournalViewer, AnOperatorSeesOnlyTheirOwnLinesAndCannotDelete)
{
    logInAs(2, QStringLiteral("Ann"), 1);
    frmJour w(ctx);
    w.Form_Activate();
    // An operator's user box is disabled and holds their own name.
    EXPECT_FALSE(w.cmbUser->isEnabled());
    EXPECT_EQ(shownNumbers(w), QStringList{QStringLiteral("3")});
    // Even with "All User" chosen behind the disabled box.
    w.cmbUser->setCurrentIndex(0);
    w.cmdRefresh_Click();
    EXPECT_EQ(shownNumbers(w), QStringList{QStringLiteral("3")});
    // Delete by an operator gives the Ctr23 box, and all six rows stay.
    w.tlbOpen_ButtonClick(QStringLiteral("btnDel"));
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, text("Jour", "Ctr23"));
    EXPECT_EQ(rows(), 6);
}

TEST_F(JournalViewer, DeletesTheLinesOnDisplayAndLeavesATraceEachTime)
{
    logInAs(1, QStringLiteral("Boss"), 0);
    frmJour w(ctx);
    // Without Form_Activate, construction alone fills the list; these two choices widen it to
    // every user and kind, which gives records 2 to 5.
    w.cmbUser->setCurrentIndex(0);
    w.optSpace[0]->setChecked(true);
    w.optSpace_Click(0);
    ASSERT_EQ(w.lsvJourRec->topLevelItemCount(), 4);
    // The dates changed without a refresh: the lines on display go.
    w.dtpSDate->setDate(today.addDays(-30));
    w.dtpEDate->setDate(today.addDays(30));
    prompts.queueAnswer(MsgAnswer::Yes);
    // DelAll removes the four records on display, not those inside the widened dates, so records 1
    // and 6 remain and the trace line follows them.
    w.DelAll();
    EXPECT_EQ(w.lsvJourRec->topLevelItemCount(), 0);
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("loginout|Sucess login"), QStringLiteral("loginout|Sucess login"),
                                      QStringLiteral("Operate|Delete All record:") + text("Jour", "Ctr20")}));

    // A second deletion of the same kind writes its own line, equal to the
    // first one's (dated by the journal's clock, outside the range).
    w.cmdRefresh_Click();
    // The refresh over the widened dates lists records 1 and 6, but not the trace.
    ASSERT_EQ(w.lsvJourRec->topLevelItemCount(), 2);
    prompts.queueAnswer(MsgAnswer::Yes);
    w.DelAll();
    const QString trace = QStringLiteral("Operate|Delete All record:") + text("Jour", "Ctr20");
    EXPECT_EQ(journal(), (QStringList{trace, trace}));
}

TEST_F(JournalViewer, NoAndAFailedDeleteKeepTheRows)
{
    logInAs(1, QStringLiteral("Boss"), 0);
    frmJour w(ctx);
    prompts.queueAnswer(MsgAnswer::No);
    // Answering No deletes nothing, and the list keeps records 2 and 5.
    w.DelAll();
    EXPECT_EQ(rows(), 6);
    EXPECT_EQ(w.lsvJourRec->topLevelItemCount(), 2);

    // The trigger makes every delete on OperRec abort with the message locked.
    db.execute(QStringLiteral("create trigger refuse before delete on OperRec begin select raise(abort, 'locked'); end"));
    prompts.clear();
    prompts.queueAnswer(MsgAnswer::Yes);
    w.DelAll();
    // There are two prompts: the question, then the error, which starts with the Ctr26 text and
    // carries the database's message.
    ASSERT_EQ(prompts.messages().size(), 2u);
    EXPECT_TRUE(prompts.messages()[1].text.startsWith(text("Jour", "Ctr26")));
    EXPECT_TRUE(prompts.messages()[1].text.contains(QStringLiteral("locked")));
    EXPECT_EQ(rows(), 6);
    EXPECT_EQ(w.lsvJourRec->topLevelItemCount(), 2);
    // The failed delete writes no trace line.
    EXPECT_FALSE(journal().contains(QStringLiteral("Operate|Delete All record:loginout")));
}

TEST_F(JournalViewer, HeadingClicksSortAscendingThenDescendingAsText)
{
    logInAs(1, QStringLiteral("Boss"), 0);
    // Five more lines today become records 7 to 11, so numbers of one and two digits mix in column
    // 0.
    for (int i = 0; i < 5; ++i) {
        addLine(QStringLiteral("Boss"), QStringLiteral("loginout"), QStringLiteral("x"),
                today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 08:00:00"));
    }
    frmJour w(ctx);
    ASSERT_EQ(shownNumbers(w).first(), QStringLiteral("11"));
    w.lsvJourRec_ColumnClick(0);
    EXPECT_EQ(shownNumbers(w).first(), QStringLiteral("10")); // "10" < "11" < "2" < ...
    EXPECT_EQ(shownNumbers(w).last(), QStringLiteral("9"));
    // A click on another heading resets the direction, so the next click on column 0 sorts
    // ascending again. A second click on the same heading sorts descending and puts 9 first.
    w.lsvJourRec_ColumnClick(2);
    w.lsvJourRec_ColumnClick(0);
    EXPECT_EQ(shownNumbers(w).first(), QStringLiteral("10"));
    w.lsvJourRec_ColumnClick(0);
    EXPECT_EQ(shownNumbers(w).first(), QStringLiteral("9"));
}

} // namespace
