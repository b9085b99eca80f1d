/*
 * Drives the user administration window through its handlers against a fixture database, then
 * checks the message boxes, the message line, the stored users and the journal after each step.
 * UserAdministration opens a fresh window for each test. Its helpers select a list row as a click
 * would, fill the edit boxes, collect the texts of the message boxes, and run a separate login
 * dialog on the same context to prove that a saved password works. Most tests follow the window's
 * own order: Add, or select and then Modify, then fill, then Save; or select and then Delete. The
 * users() rows read as number|name|type.
 */
#include "admin/frmadmin.h"

#include "admin/frmlogin.h"
#include "adminfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <optional>

using namespace strevant;
using admin::frmAdmin;
using platform::MsgAnswer;

namespace {

class UserAdministration : public test::AdminFixture {
protected:
    void SetUp() override
    {
        AdminFixture::SetUp();
    }

    // Builds a new window on the shared context and sets its rules' iteration count to 20 before
    // any step runs. The caller owns the window.
    std::unique_ptr<frmAdmin> open()
    {
        auto w = std::make_unique<frmAdmin>(ctx);
        w->rules().iterations = 20;
        return w;
    }

    // Selects the row of a number as a click does.
    static void select(frmAdmin& w, const QString& number)
    {
        const auto items = w.lvstAdmini->findItems(number, Qt::MatchExactly, 0);
        // findItems matches column 0 exactly, so "007" would not find the row of 7. A fatal
        // assertion inside this void helper returns only from the helper, and the calling test
        // carries on without a selection.
        ASSERT_EQ(items.size(), 1) << number.toStdString();
        w.lvstAdmini_ItemClick(items.front());
    }

    static void fill(frmAdmin& w, const QString& number, const QString& name, const QString& pwd,
                     const QString& confirm, std::array<bool, 3> rights)
    {
        // The number box is typed into only while it is enabled, so edit cases can pass the row's
        // number and leave the box as it was.
        if (w.txtuserid->isEnabled()) {
            w.txtuserid->setText(number);
        }
        w.txtusername->setText(name);
        w.txtpwd1->setText(pwd);
        w.txtpwd2->setText(confirm);
        // Box i takes rights[i]. Across the save cases, boxes 1 and 2 together store type 12, box
        // 2 alone stores type 2, and with box 0 ticked the first test stores type 0.
        for (int i = 0; i < 3; ++i) {
            w.chkManage[i]->setChecked(rights[std::size_t(i)]);
        }
    }

    // Returns the texts of the message boxes shown since the prompts were last cleared, in order.
    // Other data of each request, such as icons, is dropped.
    QStringList boxes() const
    {
        QStringList texts;
        for (const auto& m : prompts.messages()) {
            texts << m.text;
        }
        return texts;
    }

    bool logsIn(const QString& name, const QString& password)
    {
        admin::frmLogIn login(ctx);
        // Activation runs before the name and password are typed, as it would when the dialog
        // opens; the dialog's ok flag is the result.
        login.Form_Activate();
        login.cmbUserName->setEditText(name);
        login.txtPwd->setText(password);
        login.cmdInputpsd_Click();
        return login.ok;
    }
};

TEST_F(UserAdministration, EmptyTableAsksForNumberThenForASuperAdministratorFirst)
{
    auto w = open();
    EXPECT_EQ(w->lvstAdmini->topLevelItemCount(), 0);
    EXPECT_TRUE(w->cmdsave->isEnabled());
    // Save before Add on an empty table is answered with the Ctr24 box, not with a message-line
    // text.
    w->chkSave_Click();
    EXPECT_EQ(boxes(), QStringList{text("Admin", "Ctr24")});

    w->cmdAdd_Click();
    EXPECT_TRUE(w->addMode());
    // Only box 1 is ticked, so the first user is refused with Ctr29 on the message line and
    // nothing is written.
    fill(*w, QStringLiteral("007"), QStringLiteral("Boss"), QStringLiteral("pw"), QStringLiteral("pw"),
         {false, true, false});
    w->chkSave_Click();
    EXPECT_EQ(w->txtMsg->text(), text("Admin", "Ctr29"));
    EXPECT_TRUE(users().isEmpty());

    // With box 0 ticked as well, the stored type is 0 and the typed "007" is stored as number 7.
    w->chkManage[0]->setChecked(true);
    w->chkSave_Click();
    EXPECT_EQ(w->txtMsg->text(), text("Admin", "Ctr31"));
    EXPECT_EQ(users(), QStringList{QStringLiteral("7|Boss|0")});
    // A successful save leaves add mode, disables Save and relists the table.
    EXPECT_FALSE(w->addMode());
    EXPECT_FALSE(w->cmdsave->isEnabled());
    EXPECT_EQ(w->lvstAdmini->topLevelItemCount(), 1);
    EXPECT_EQ(journal(), QStringList{QStringLiteral("Operate|Add User:Boss")});
    // Stored as a salted hash of the trimmed password, which logs in.
    EXPECT_TRUE(admin::isPasswordHash(storedPassword(7)));
    EXPECT_TRUE(logsIn(QStringLiteral("Boss"), QStringLiteral("pw")));
}

TEST_F(UserAdministration, NumberBoxTakesDigitsOnlyAndTextBoxesDropApostrophes)
{
    logInAs(1, QStringLiteral("Boss"), 0);
    addUser(1, QStringLiteral("Boss"), QStringLiteral("pw"), 0);
    auto w = open();
    w->cmdAdd_Click();
    // A setText that contains a non-digit leaves the box empty rather than keeping its digits.
    // Leading zeros are kept as typed.
    w->txtuserid->setText(QStringLiteral("12a"));
    EXPECT_EQ(w->txtuserid->text(), QString());
    w->txtuserid->setText(QStringLiteral("007"));
    EXPECT_EQ(w->txtuserid->text(), QStringLiteral("007"));
    EXPECT_EQ(w->txtuserid->maxLength(), 6);
    EXPECT_EQ(w->txtpwd1->maxLength(), 10);
    EXPECT_EQ(w->txtpwd2->maxLength(), 10);

    w->txtusername->setFocus();
    // The keys arrive one at a time, and each apostrophe is dropped as it comes.
    QTest::keyClicks(w->txtusername, QStringLiteral("O'Neil"));
    EXPECT_EQ(w->txtusername->text(), QStringLiteral("ONeil"));
    w->txtpwd1->clear();
    QTest::keyClicks(w->txtpwd1, QStringLiteral("a'b"));
    EXPECT_EQ(w->txtpwd1->text(), QStringLiteral("ab"));
    // A paste arrives as one edit.
    w->txtpwd2->clear();
    w->txtpwd2->insert(QStringLiteral("x'y'"));
    // textEdited is emitted with the whole pasted text, so the filter strips both apostrophes in
    // one call.
    Q_EMIT w->txtpwd2->textEdited(w->txtpwd2->text());
    EXPECT_EQ(w->txtpwd2->text(), QStringLiteral("xy"));
}

// A table of saves by a super administrator on a table holding 1 Boss (0)
// and 5 Ann (1).
TEST_F(UserAdministration, SavesOfASuperAdministrator)
{
    // One save attempt: an add or an edit of a row, the typed values, and the expected boxes,
    // message line and table afterwards.
    struct Case {
        const char* what;
        bool add;
        const char* number;
        const char* name;
        const char* pwd;
        const char* confirm;
        std::array<bool, 3> rights;
        const char* box;  // key of a message box, or ""
        const char* line; // key of the message line, or ""
        QStringList users;
    };
    const QStringList start{QStringLiteral("1|Boss|0"), QStringLiteral("5|Ann|1")};
    // The number and name checks ignore leading zeros and case: "005" clashes with 5, "ann" with
    // Ann, and "BOSS" with Boss. " Bea " is stored as Bea, and a password of blanks counts as
    // empty.
    const Case cases[] = {
        {"number taken, leading zeros", true, "005", "Bea", "p", "p", {false, true, false}, "", "Ctr28", start},
        {"name taken, other case", true, "6", "ann", "p", "p", {false, true, false}, "", "Ctr27", start},
        {"empty password", true, "6", "Bea", " ", " ", {false, true, false}, "Ctr26", "", start},
        {"passwords differ", true, "6", "Bea", "p", "q", {false, true, false}, "Ctr26", "", start},
        {"no name", true, "6", "  ", "p", "p", {false, true, false}, "Ctr25", "", start},
        {"new user", true, "123456", " Bea ", "p", "p", {false, true, true}, "", "Ctr31",
         start + QStringList{QStringLiteral("123456|Bea|12")}},
        {"rename onto another's name", false, "5", "BOSS", "", "", {false, true, false}, "", "Ctr27", start},
        {"edit: new password mistyped", false, "5", "Ann", "new", "nwe", {false, true, false}, "Ctr26", "", start},
        {"edit: last super administrator loses type 0", false, "1", "Boss", "", "", {false, true, false}, "Ctr21", "",
         start},
        {"edit: rights changed, password kept", false, "5", "Anna", "", "other", {false, false, true}, "", "Ctr31",
         {QStringLiteral("1|Boss|0"), QStringLiteral("5|Anna|2")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same two users and an empty journal, so a save in one case
        // cannot change the next.
        db.execute(QStringLiteral("delete from Admin"));
        db.execute(QStringLiteral("delete from OperRec"));
        addUser(1, QStringLiteral("Boss"), QStringLiteral("pw"), 0);
        addUser(5, QStringLiteral("Ann"), QStringLiteral("pw5"), 1);
        // Ann's hash before the save, kept to prove that an edit with an empty first password box
        // leaves it unchanged.
        const QString annHash = storedPassword(5);
        logInAs(1, QStringLiteral("Boss"), 0);
        prompts.clear();
        auto w = open();
        if (c.add) {
            w->cmdAdd_Click();
        } else {
            select(*w, QString::fromLatin1(c.number));
            w->cmdModify_Click();
        }
        fill(*w, QString::fromLatin1(c.number), QString::fromUtf8(c.name), QString::fromLatin1(c.pwd),
             QString::fromLatin1(c.confirm), c.rights);
        w->txtMsg->clear();
        w->chkSave_Click();
        // An empty key expects no box or an empty line; *c.box tests only the first character.
        EXPECT_EQ(boxes(), *c.box ? QStringList{text("Admin", c.box)} : QStringList());
        EXPECT_EQ(w->txtMsg->text(), *c.line ? text("Admin", c.line) : QString());
        EXPECT_EQ(users(), c.users);
        // Only a save that ends with Ctr31 writes one journal line. Every refusal leaves the
        // journal empty.
        const bool saved = QString::fromLatin1(c.line) == QLatin1String("Ctr31");
        EXPECT_EQ(journal().size(), saved ? 1 : 0);
        // Every saving edit in this table is on row 5, so Ann's hash is the one to compare.
        if (saved && !c.add) {
            EXPECT_EQ(storedPassword(5), annHash);
        }
    }
}

TEST_F(UserAdministration, NoRightTickedWritesNothing)
{
    addUser(1, QStringLiteral("Boss"), QStringLiteral("pw"), 0);
    logInAs(1, QStringLiteral("Boss"), 0);
    auto w = open();
    w->cmdAdd_Click();
    fill(*w, QStringLiteral("2"), QStringLiteral("Cy"), QStringLiteral("p"), QStringLiteral("p"), {false, false, false});
    w->chkSave_Click();
    // The message line holds the Ctr30 text followed by an error number and its text. Neither a
    // user nor a journal line is written.
    EXPECT_EQ(w->txtMsg->text(), text("Admin", "Ctr30") + QStringLiteral("5 Invalid procedure call or argument"));
    EXPECT_EQ(users(), QStringList{QStringLiteral("1|Boss|0")});
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(UserAdministration, DeleteKeepsTheLastSuperAdministratorAndNamesTheStoredUser)
{
    addUser(1, QStringLiteral("Boss"), QStringLiteral("pw"), 0);
    addUser(2, QStringLiteral("Ann"), QStringLiteral("pw"), 1);
    logInAs(1, QStringLiteral("Boss"), 0);
    auto w = open();
    // The only type-0 user, with its box unticked: still refused.
    select(*w, QStringLiteral("1"));
    w->chkManage[0]->setChecked(false);
    w->cmddel_Click();
    EXPECT_EQ(boxes(), QStringList{text("Admin", "Ctr21")});
    EXPECT_EQ(users().size(), 2);

    // Another row, its name box overwritten: the question and the journal
    // name the stored user; No keeps it, Yes deletes it.
    prompts.clear();
    select(*w, QStringLiteral("2"));
    w->txtusername->setText(QStringLiteral("Someone"));
    prompts.queueAnswer(MsgAnswer::No);
    w->cmddel_Click();
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, text("Admin", "Ctr22") + QStringLiteral("'Ann'?"));
    // The delete question is expected to have default button 1.
    EXPECT_EQ(prompts.messages()[0].defaultButton, 1);
    EXPECT_EQ(users().size(), 2);
    prompts.queueAnswer(MsgAnswer::Yes);
    w->cmddel_Click();
    EXPECT_EQ(users(), QStringList{QStringLiteral("1|Boss|0")});
    EXPECT_EQ(journal(), QStringList{QStringLiteral("Operate|Delete User:Ann")});
    EXPECT_EQ(w->lvstAdmini->topLevelItemCount(), 1);

    // With two super administrators one may go.
    addUser(3, QStringLiteral("Cy"), QStringLiteral("pw"), 0);
    // The user added straight into the table is not listed yet; ShowAdmini reloads the list so
    // that select() can find row 3.
    w->ShowAdmini();
    select(*w, QStringLiteral("3"));
    prompts.queueAnswer(MsgAnswer::Yes);
    w->cmddel_Click();
    EXPECT_EQ(users(), QStringList{QStringLiteral("1|Boss|0")});
}

TEST_F(UserAdministration, AnOperatorActsOnTheirOwnRowOnly)
{
    addUser(1, QStringLiteral("Boss"), QStringLiteral("pw"), 0);
    // Type 12 has no 0 in it, so this user acts as an operator in this test.
    addUser(40000, QStringLiteral("Ann"), QStringLiteral("old"), 12);
    logInAs(40000, QStringLiteral("Ann"), 12);
    auto w = open();
    const QStringList start = users();

    // Add and Delete by an operator each raise their own Ctr20 box, and the table is left as it
    // was.
    w->cmdAdd_Click();
    select(*w, QStringLiteral("1"));
    w->cmddel_Click();
    EXPECT_EQ(boxes(), (QStringList{text("Admin", "Ctr20"), text("Admin", "Ctr20")}));

    // Another's row: Modify refused.
    prompts.clear();
    // Row 1 is still selected after the refused Delete, so Modify targets another user's row.
    w->cmdModify_Click();
    EXPECT_EQ(boxes(), QStringList{text("Admin", "Ctr23")});
    // The escalation path: the super administrator's row with the own name
    // typed in; Modify and Save are refused, the table stays.
    prompts.clear();
    w->txtusername->setText(QStringLiteral("Ann"));
    w->cmdModify_Click();
    w->chkManage[0]->setChecked(true);
    w->chkSave_Click();
    EXPECT_EQ(boxes(), (QStringList{text("Admin", "Ctr23"), text("Admin", "Ctr23")}));
    EXPECT_EQ(users(), start);

    // The own row: name and password change, the rights boxes are off and
    // the stored type stays.
    prompts.clear();
    select(*w, QStringLiteral("40000"));
    w->cmdModify_Click();
    EXPECT_TRUE(prompts.messages().empty());
    EXPECT_FALSE(w->chkManage[0]->isEnabled());
    // The disabled box is ticked in code, yet the saved type stays 12.
    w->chkManage[0]->setChecked(true);
    w->txtusername->setText(QStringLiteral("Anne"));
    w->txtpwd1->setText(QStringLiteral("new"));
    w->txtpwd2->setText(QStringLiteral("new"));
    w->chkSave_Click();
    EXPECT_EQ(w->txtMsg->text(), text("Admin", "Ctr31"));
    EXPECT_EQ(users(), (QStringList{QStringLiteral("1|Boss|0"), QStringLiteral("40000|Anne|12")}));
    // The session follows the rename, and the new password logs in while the number stays 40000.
    EXPECT_EQ(user.CurrentUserName, QStringLiteral("Anne"));
    EXPECT_TRUE(logsIn(QStringLiteral("Anne"), QStringLiteral("new")));
    EXPECT_EQ(user.CurrentUserNo, 40000);
}

TEST_F(UserAdministration, PasswordsAreNeverListedOrLoaded)
{
    addUser(1, QStringLiteral("Boss"), QStringLiteral("secret"), 0);
    logInAs(1, QStringLiteral("Boss"), 0);
    auto w = open();
    // Three columns, with none for the password.
    EXPECT_EQ(w->lvstAdmini->columnCount(), 3);
    EXPECT_EQ(w->txtpwd1->text(), QString());
    EXPECT_EQ(w->txtpwd1->echoMode(), QLineEdit::Password);
    // An empty first box in edit mode keeps the stored hash.
    const QString before = storedPassword(1);
    w->cmdModify_Click();
    // Only the second box has text; the empty first box makes the save keep the stored password.
    w->txtpwd2->setText(QStringLiteral("ignored"));
    w->chkSave_Click();
    EXPECT_EQ(storedPassword(1), before);
}

} // namespace
