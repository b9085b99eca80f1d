/*
 * Drives the login dialog through its handlers against a freshly built database, scripted prompts,
 * a settings file and a fixed clock. After each attempt it checks the session user, the dialog's
 * result, the journal, the remembered name and the stored password. The LogIn fixture builds every
 * dependency as a member and hands them to the AdminContext the dialog reads from. enter() types a
 * name and a password and presses OK, and journal() reads OperRec in record order so that whole
 * rows can be compared with line(). Most tests activate the window before entering anything.
 */
#include "admin/frmlogin.h"

#include "admin/admincontext.h"
#include "admin/passwordhash.h"
#include "core/dbconnection.h"
#include "core/language.h"
#include "core/modudata.h"
#include "core/modulesub.h"
#include "mkdb/dbbuilder.h"
#include "platform/controlhost.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "support/testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace strevant;
using admin::frmLogIn;
using platform::MsgIcon;

namespace {

// One OperRec row held as strings. Equality and the stream operator let gtest compare whole
// journals and print the rows that differ.
struct JournalRow {
    QString admin_id, admin_name, affairtype, affair, OperDate;
    friend bool operator==(const JournalRow&, const JournalRow&) = default;
    friend std::ostream& operator<<(std::ostream& os, const JournalRow& r)
    {
        return os << r.admin_id.toStdString() << "|" << r.admin_name.toStdString() << "|"
                  << r.affairtype.toStdString() << "|" << r.affair.toStdString() << "|" << r.OperDate.toStdString();
    }
};

// A fresh database with the shipped schema (table Admin empty), the English
// texts, scripted prompts and a quit function that only counts.
class LogIn : public ::testing::Test {
protected:
    // The same key is passed when the database file is built and when it is opened.
    static inline const QString Key = QStringLiteral("marblepan:zut");
    // The iteration count for hashes the tests write themselves. It is lower than the 120000 the
    // dialog writes when it rehashes a clear-text password.
    static constexpr int FastIterations = 50;

    void SetUp() override
    {
        const QString dir = test::resourcesDir();
        // Builds the file from the schema and seed scripts in the test's own temporary folder, so
        // each test starts from an empty Admin table.
        tools::createDatabase(folder.file(QStringLiteral("DataBase.dat")), Key,
                              {dir + QStringLiteral("/schema.sql"), dir + QStringLiteral("/seed.sql")});
        db.open(folder.file(QStringLiteral("DataBase.dat")), Key);
        useLanguage(2);
    }

    void useLanguage(int index)
    {
        // The index and the path are set together. Captions are read from LangFilePath, so a test
        // can point it elsewhere, as the missing-file test does.
        language.LangIndex = static_cast<qint16>(index);
        language.LangFilePath = test::resourcesDir() + QLatin1Char('/') + core::languageFileName(index);
    }

    void addUser(qint64 number, const QString& name, const QVariant& pwd, qint64 type)
    {
        // The values are bound as parameters, so pwd can be a hash, clear text or a null QVariant.
        db.execute(QStringLiteral("insert into Admin ([UserNo],[UserName],[pwd],[UserType]) values (?,?,?,?)"),
                   {number, name, pwd, type});
    }
    static QString hashed(const QString& password) { return admin::hashPassword(password, FastIterations); }

    void setStored(qint64 number, const QVariant& pwd)
    {
        db.execute(QStringLiteral("update Admin set pwd=? where UserNo=?"), {pwd, number});
    }
    QVariant stored(qint64 number)
    {
        return db.execute(QStringLiteral("select pwd from Admin where UserNo=?"), {number}).value(0, 0);
    }

    std::vector<JournalRow> journal()
    {
        std::vector<JournalRow> rows;
        // Ordered by adminRecNo, which is the insertion order.
        const core::Recordset rs = db.execute(
            QStringLiteral("select admin_id, admin_name, affairtype, affair, OperDate from OperRec order by adminRecNo"));
        for (int i = 0; i < rs.RecordCount(); ++i) {
            rows.push_back({rs.value(i, 0).toString(), rs.value(i, 1).toString(), rs.value(i, 2).toString(),
                            rs.value(i, 3).toString(), rs.value(i, 4).toString()});
        }
        return rows;
    }
    JournalRow line(const QString& id, const QString& name, const QString& affair) const
    {
        // Every expected line has the loginout type and the fixed clock's time from moduData; only
        // the number, the name and the affair vary.
        return {id, name, QStringLiteral("loginout"), affair, QStringLiteral("2024-03-09 07:05:03")};
    }

    QString text(const char* section, const char* key) const
    {
        // Reads the text from the current language file through the same ModuleSub the dialog
        // uses, so the expected texts follow the chosen language.
        return sub.loadStr(QString::fromLatin1(section), QString::fromLatin1(key));
    }

    // Types name and password and presses OK.
    static void enter(frmLogIn& w, const QString& name, const QString& password)
    {
        w.cmbUserName->setEditText(name);
        w.txtPwd->setText(password);
        w.cmdInputpsd_Click();
    }

    QString remembered() const
    {
        return settings.read(QStringLiteral("SysLoguser"), QStringLiteral("UserName"), QStringLiteral("<none>"));
    }

    test::TempFolder folder;
    // Members are built in the order they are declared, and each one takes only members declared
    // above it. Moving one up would pass an unbuilt object to a constructor.
    platform::ProgramFolder program{folder.root()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub sub{program, language, prompts};
    core::DbConnection db;
    platform::SettingsStore settings{folder.file(QStringLiteral("Strevant.ini"))};
    core::UserSession user;
    core::ModuData moduData{db, program, settings, prompts, user,
                            [] { return QDateTime(QDate(2024, 3, 9), QTime(7, 5, 3)); }};
    // Counts calls of the quit function. onQuit runs inside it when set, so a test can record the
    // state at the moment quit is called.
    int quitCalls = 0;
    std::function<void()> onQuit;
    admin::AdminContext ctx{db,       moduData, sub,  prompts, settings, user,
                            [this] {
                                ++quitCalls;
                                if (onQuit) {
                                    onQuit();
                                }
                            },
                            {},       nullptr};
};

TEST_F(LogIn, EmptyTableLetsAnyoneInAsSuperAdministratorWithoutJournal)
{
    // Type 2 is set beforehand to show that the login sets the type to 0 rather than leaving it.
    user.CurrentUserType = 2;
    frmLogIn w(ctx);
    w.Form_Activate();
    EXPECT_EQ(w.cmbUserName->count(), 0);
    EXPECT_EQ(w.cmbUserName->currentText(), QString());

    // With no users, any name and password are accepted. The session gets an empty name and number
    // 0, and nothing is journaled, remembered or prompted.
    enter(w, QStringLiteral("anyone"), QStringLiteral("whatever"));
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(user.CurrentUserType, 0);
    EXPECT_EQ(user.CurrentUserName, QString());
    EXPECT_EQ(user.CurrentUserNo, 0);
    EXPECT_TRUE(journal().empty());
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(remembered(), QStringLiteral("<none>"));
    EXPECT_EQ(quitCalls, 0);
}

TEST_F(LogIn, RefusesWithDataErrWhenTheUserTableCannotBeRead)
{
    // Checks one refusal, then clears the prompts so the next scenario counts from zero. A failing
    // ASSERT here leaves only the lambda.
    const auto expectRefused = [&](frmLogIn& w, const char* what) {
        ASSERT_EQ(prompts.messages().size(), 1u) << what;
        const platform::MessageRequest box = prompts.messages().front();
        EXPECT_EQ(box.text, text("system", "DataErr ")) << what;
        EXPECT_FALSE(box.text.isEmpty());
        EXPECT_EQ(box.icon, MsgIcon::Critical) << what;
        EXPECT_EQ(box.title, text("system", "Errinfo")) << what;
        EXPECT_FALSE(w.ok) << what;
        EXPECT_EQ(w.result(), QDialog::Rejected) << what;
        // Type 7 is still there, so a refused login leaves the session alone.
        EXPECT_EQ(user.CurrentUserType, 7) << what;
        EXPECT_EQ(quitCalls, 0) << what; // the caller ends the program as after Cancel
        prompts.clear();
    };
    user.CurrentUserType = 7;

    // The query fails: the table is gone.
    db.execute(QStringLiteral("drop table Admin"));
    {
        frmLogIn w(ctx);
        w.Form_Activate();
        expectRefused(w, "query fails");
    }
    // The refusal writes no journal line.
    EXPECT_TRUE(journal().empty());

    // The database is not open: at activation, and at OK when the window was
    // never activated.
    db.close();
    {
        frmLogIn w(ctx);
        w.Form_Activate();
        expectRefused(w, "not open");
    }
    {
        frmLogIn w(ctx);
        // Without activation, pressing OK alone reports the same error.
        enter(w, QStringLiteral("anyone"), QString());
        expectRefused(w, "OK without a list");
    }
}

TEST_F(LogIn, StartUpWithoutDatabaseGetsFalseThroughTheModalLoop)
{
    db.close();
    bool stuck = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If runLogIn sat in a real modal loop, this would reject the visible dialog after five
    // seconds and set stuck. A false result with stuck still false shows that the error ended the
    // dialog without input.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        stuck = true;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) {
                dialog->reject();
            }
        }
    });
    watchdog.start(5000);
    EXPECT_FALSE(admin::runLogIn(ctx));
    EXPECT_FALSE(stuck);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages().front().text, text("system", "DataErr "));
}

TEST_F(LogIn, ListsTheUsersAndPreselectsTheRememberedName)
{
    addUser(3, QStringLiteral("Wang"), hashed(QStringLiteral("a")), 0);
    addUser(1, QStringLiteral("Li"), hashed(QStringLiteral("b")), 12);
    {
        frmLogIn w(ctx);
        w.Form_Activate();
        ASSERT_EQ(w.cmbUserName->count(), 2);
        // Li is listed first, though it was inserted second.
        EXPECT_EQ(w.cmbUserName->itemText(0), QStringLiteral("Li"));
        EXPECT_EQ(w.cmbUserName->itemText(1), QStringLiteral("Wang"));
        EXPECT_EQ(w.cmbUserName->currentText(), QString()); // nothing remembered yet
    }
    // Once a name is stored under SysLoguser/UserName, the box starts with it.
    settings.write(QStringLiteral("SysLoguser"), QStringLiteral("UserName"), QStringLiteral("Wang"));
    frmLogIn w(ctx);
    w.Form_Activate();
    EXPECT_EQ(w.cmbUserName->currentText(), QStringLiteral("Wang"));
    EXPECT_EQ(w.lblVersion->text(), QStringLiteral("2010.05.29 "));
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(LogIn, RightPasswordLogsInJournalsOnceAndRemembersTheName)
{
    addUser(7, QStringLiteral("Li"), hashed(QStringLiteral("secret")), 12);
    const QVariant before = stored(7);
    frmLogIn w(ctx);
    w.Form_Activate();
    // Lower-case li finds Li, so the lookup ignores case. The session gets the stored spelling and
    // the settings keep the typed text.
    enter(w, QStringLiteral("li"), QStringLiteral("secret"));

    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(user.CurrentUserType, 12);
    EXPECT_EQ(user.CurrentUserName, QStringLiteral("Li")); // the stored spelling
    EXPECT_EQ(user.CurrentUserNo, 7);
    EXPECT_EQ(journal(), (std::vector<JournalRow>{line(QStringLiteral("7"), QStringLiteral("Li"),
                                                       QStringLiteral("Sucess login"))}));
    EXPECT_EQ(remembered(), QStringLiteral("li")); // the box's text
    EXPECT_EQ(stored(7), before);                  // a hash stays as it is
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(w.wrongPasswords(), 0);
}

TEST_F(LogIn, ComparesTheTypedPasswordWithoutItsSurroundingBlanks)
{
    struct Case {
        QVariant stored;
        QString typed;
        bool right;
    };
    const QString secret = QStringLiteral("secret");
    // The typed text is trimmed before the comparison, and the stored text is not. Stored " secret
    // " fails against typed " secret ", because the typed side becomes "secret". A null stored
    // password equals the empty one, and typed blanks trim to empty.
    const std::vector<Case> cases = {
        {hashed(secret), secret, true},
        {hashed(secret), QStringLiteral("  secret  "), true},
        {hashed(secret), QStringLiteral("Secret"), false},
        {hashed(secret), QStringLiteral("sec ret"), false},
        {secret, QStringLiteral(" secret "), true},                  // clear text of an older database
        {QStringLiteral(" secret "), QStringLiteral(" secret "), false}, // stored blanks never match
        {QStringLiteral(" secret "), secret, false},
        {QVariant(), QString(), true}, // Null is the empty password
        {QVariant(), QStringLiteral("   "), true},
        {QVariant(), QStringLiteral("x"), false},
        {hashed(QString()), QStringLiteral("  "), true},
    };
    addUser(5, QStringLiteral("Zhao"), QVariant(), 1);
    // One user is reused with a new stored value and a new window for each case, so the
    // wrong-password count starts at zero every time.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        setStored(5, cases[i].stored);
        frmLogIn w(ctx);
        w.Form_Activate();
        enter(w, QStringLiteral("Zhao"), cases[i].typed);
        EXPECT_EQ(w.ok, cases[i].right) << "case " << i;
        EXPECT_EQ(w.wrongPasswords(), cases[i].right ? 0 : 1) << "case " << i;
    }
}

TEST_F(LogIn, WrongPasswordAndUnknownNameKeepTheWindowOpen)
{
    addUser(4, QStringLiteral("Sun"), hashed(QStringLiteral("right")), 2);
    frmLogIn w(ctx);
    w.Form_Activate();
    EXPECT_EQ(w.txtMsg->text(), text("Login", "Ctr6"));

    // An empty name does nothing.
    enter(w, QString(), QStringLiteral("right"));
    EXPECT_TRUE(prompts.calls().empty());

    // A name that is not in the table: a hint, nothing counted, nobody set.
    enter(w, QStringLiteral("Nobody"), QStringLiteral("right"));
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages().front().text, text("Login", "Ctr7"));
    EXPECT_EQ(prompts.messages().front().icon, MsgIcon::Information);
    EXPECT_EQ(prompts.messages().front().title, text("system", "Hintinfo"));
    EXPECT_EQ(w.wrongPasswords(), 0);
    EXPECT_EQ(user.CurrentUserName, QString());
    prompts.clear();

    // A wrong password: the message line, the count, and the user tried.
    enter(w, QStringLiteral("Sun"), QStringLiteral("wrong"));
    EXPECT_EQ(w.txtMsg->text(), text("Login", "Ctr8"));
    EXPECT_EQ(w.txtPwd->selectedText(), QStringLiteral("wrong"));
    EXPECT_EQ(w.wrongPasswords(), 1);
    // The session already holds the user tried, with number 4 and type 2, while ok stays false.
    EXPECT_EQ(user.CurrentUserName, QStringLiteral("Sun"));
    EXPECT_EQ(user.CurrentUserNo, 4);
    EXPECT_EQ(user.CurrentUserType, 2);
    EXPECT_FALSE(w.ok);
    // Result 0 means the dialog was neither accepted nor rejected, so it stays open for another
    // try.
    EXPECT_EQ(w.result(), 0);
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_TRUE(journal().empty()); // wrong passwords before the third are not journaled
    EXPECT_EQ(remembered(), QStringLiteral("<none>"));

    // The right one afterwards still logs in.
    enter(w, QStringLiteral("Sun"), QStringLiteral("right"));
    EXPECT_TRUE(w.ok);
}

TEST_F(LogIn, ThirdWrongPasswordEndsTheProgramAfterJournalingTheUserTriedLast)
{
    addUser(1, QStringLiteral("Li"), hashed(QStringLiteral("li-pw")), 0);
    addUser(2, QStringLiteral("Wang"), hashed(QStringLiteral("wang-pw")), 1);
    std::size_t messagesAtQuit = 0;
    std::vector<JournalRow> journalAtQuit;
    // Records what was shown and journaled at the moment quit is called.
    onQuit = [&] {
        messagesAtQuit = prompts.messages().size();
        journalAtQuit = journal();
    };

    frmLogIn w(ctx);
    w.Form_Activate();
    enter(w, QStringLiteral("Li"), QStringLiteral("x"));
    enter(w, QStringLiteral("Nobody"), QStringLiteral("x")); // not counted
    // Li with a wrong password counts, Nobody does not, and Wang with Li's password counts, so the
    // count belongs to the window, not to one user.
    enter(w, QStringLiteral("Wang"), QStringLiteral("li-pw"));
    EXPECT_EQ(w.wrongPasswords(), 2);
    EXPECT_EQ(quitCalls, 0);
    EXPECT_TRUE(journal().empty());
    prompts.clear();

    // The third counted failure shows Ctr9, journals Fail login for Wang (the user tried last),
    // and only then calls quit, once. The dialog ends rejected.
    enter(w, QStringLiteral("Wang"), QStringLiteral("y"));
    EXPECT_EQ(quitCalls, 1);
    ASSERT_EQ(messagesAtQuit, 1u);
    const platform::MessageRequest box = prompts.messages().front();
    EXPECT_EQ(box.text, text("Login", "Ctr9"));
    EXPECT_EQ(box.icon, MsgIcon::Critical);
    EXPECT_EQ(box.title, text("system", "Errinfo"));
    EXPECT_EQ(journalAtQuit, (std::vector<JournalRow>{line(QStringLiteral("2"), QStringLiteral("Wang"),
                                                           QStringLiteral("Fail login"))}));
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

TEST_F(LogIn, ClearTextPasswordIsAcceptedOnceAndRewrittenAsHash)
{
    addUser(9, QStringLiteral("Zhou"), QStringLiteral("old-pw"), 1);
    addUser(10, QStringLiteral("Wu"), QStringLiteral("other"), 1);
    {
        frmLogIn w(ctx);
        w.Form_Activate();
        // The clear text old-pw matches the typed " old-pw " after trimming, and is then replaced
        // by a hash.
        enter(w, QStringLiteral("Zhou"), QStringLiteral(" old-pw "));
        ASSERT_TRUE(w.ok);
    }
    const QString now = stored(9).toString();
    // The rewrite uses 120000 iterations, not the fixture's 50.
    EXPECT_TRUE(now.startsWith(QStringLiteral("pbkdf2-sha256$120000$"))) << now.toStdString();
    EXPECT_TRUE(admin::verifyPassword(QStringLiteral("old-pw"), now));
    EXPECT_EQ(stored(10).toString(), QStringLiteral("other")); // only the user who logged in
    EXPECT_TRUE(prompts.calls().empty());

    // The hash works from now on.
    {
        frmLogIn w(ctx);
        w.Form_Activate();
        enter(w, QStringLiteral("Zhou"), QStringLiteral("old-pw"));
        EXPECT_TRUE(w.ok);
    }
    // A later login against the hash leaves it unchanged.
    EXPECT_EQ(stored(9).toString(), now);
}

TEST_F(LogIn, NamesAreLookedUpAsValuesNotAsSql)
{
    addUser(1, QStringLiteral("O'Brien"), hashed(QStringLiteral("pw")), 1);
    addUser(2, QStringLiteral("Admin"), hashed(QStringLiteral("root")), 0);
    {
        frmLogIn w(ctx);
        w.Form_Activate();
        // The name is matched as one literal value, so this quoted condition finds no user, and
        // the Admin user's password is of no use here.
        enter(w, QStringLiteral("x' or UserType=0 or UserName='x"), QStringLiteral("root"));
        EXPECT_FALSE(w.ok);
        ASSERT_EQ(prompts.messages().size(), 1u);
        EXPECT_EQ(prompts.messages().front().text, text("Login", "Ctr7"));
        EXPECT_EQ(user.CurrentUserName, QString());
    }
    prompts.clear();
    frmLogIn w(ctx);
    w.Form_Activate();
    enter(w, QStringLiteral("O'Brien"), QStringLiteral("pw"));
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(user.CurrentUserName, QStringLiteral("O'Brien"));
    EXPECT_EQ(journal(), (std::vector<JournalRow>{line(QStringLiteral("1"), QStringLiteral("O'Brien"),
                                                       QStringLiteral("Sucess login"))}));
    EXPECT_EQ(remembered(), QStringLiteral("O'Brien"));
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(LogIn, RememberedNameThatNoLongerExistsStaysAndIsRefused)
{
    addUser(1, QStringLiteral("Li"), hashed(QStringLiteral("pw")), 1);
    {
        frmLogIn w(ctx);
        w.Form_Activate();
        enter(w, QStringLiteral("Li"), QStringLiteral("pw"));
        ASSERT_TRUE(w.ok);
    }
    // The user is renamed away from the remembered name. The box still starts with Li, though no
    // such user is listed.
    db.execute(QStringLiteral("update Admin set UserName=? where UserNo=1"), {QStringLiteral("Lee")});
    frmLogIn w(ctx);
    w.Form_Activate();
    EXPECT_EQ(w.cmbUserName->currentText(), QStringLiteral("Li"));
    w.txtPwd->setText(QStringLiteral("pw"));
    // OK with Li gives the unknown-name hint rather than a wrong password, so nothing is counted.
    w.cmdInputpsd_Click();
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages().front().text, text("Login", "Ctr7"));
    EXPECT_EQ(w.wrongPasswords(), 0);
    EXPECT_FALSE(w.ok);
}

TEST_F(LogIn, SixDigitUserNumbersLogInAndNumbersBeyondThirtyTwoBitsAreReported)
{
    addUser(40000, QStringLiteral("Big"), hashed(QStringLiteral("pw")), 1);
    {
        frmLogIn w(ctx);
        w.Form_Activate();
        enter(w, QStringLiteral("Big"), QStringLiteral("pw"));
        EXPECT_TRUE(w.ok);
        EXPECT_EQ(user.CurrentUserNo, 40000);
        EXPECT_TRUE(prompts.messages().empty());
    }
    // 3000000000 does not fit in 32 bits. The login is refused with a message whose text starts
    // with the handler's name.
    addUser(3000000000LL, QStringLiteral("Huge"), hashed(QStringLiteral("pw")), 1);
    frmLogIn w(ctx);
    w.Form_Activate();
    enter(w, QStringLiteral("Huge"), QStringLiteral("pw"));
    EXPECT_FALSE(w.ok);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messages().front().text.startsWith(QStringLiteral("cmdInputpsd_Click(6)")));
}

TEST_F(LogIn, CancelAndCloseBoxLeaveOkFalse)
{
    addUser(1, QStringLiteral("Li"), hashed(QStringLiteral("pw")), 1);
    {
        frmLogIn w(ctx);
        w.Form_Activate();
        w.cmbUserName->setEditText(QStringLiteral("Li"));
        w.txtPwd->setText(QStringLiteral("pw"));
        // Cancel, even with the right name and password typed, leaves ok false and the dialog
        // rejected.
        w.cmdExit_Click();
        EXPECT_FALSE(w.ok);
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
    {
        frmLogIn w(ctx);
        w.show();
        // The close box closes the window, and ok stays false.
        EXPECT_TRUE(w.close());
        EXPECT_FALSE(w.ok);
    }
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(user.CurrentUserName, QString());
    EXPECT_EQ(quitCalls, 0);
}

TEST_F(LogIn, ModalSeamReturnsOk)
{
    addUser(1, QStringLiteral("Li"), hashed(QStringLiteral("pw")), 1);
    int shown = 0;
    // The seam replaces the modal step: runLogIn hands it the dialog, the script activates the
    // dialog and logs in, and runLogIn returns the dialog's ok.
    ctx.showModal = [&](QDialog& dialog) {
        ++shown;
        auto& w = dynamic_cast<frmLogIn&>(dialog);
        w.Form_Activate();
        enter(w, QStringLiteral("Li"), QStringLiteral("pw"));
    };
    EXPECT_TRUE(admin::runLogIn(ctx));
    EXPECT_EQ(shown, 1);
    // Cancel inside the seam makes runLogIn return false.
    ctx.showModal = [&](QDialog& dialog) { dynamic_cast<frmLogIn&>(dialog).cmdExit_Click(); };
    EXPECT_FALSE(admin::runLogIn(ctx));
}

TEST_F(LogIn, EnterInThePasswordBoxRunsOkOnce)
{
    addUser(1, QStringLiteral("Li"), hashed(QStringLiteral("pw")), 1);
    frmLogIn w(ctx);
    w.show();
    // Key events need a shown window that is exposed before the password box takes focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.Form_Activate();
    w.cmbUserName->setEditText(QStringLiteral("Nobody"));
    w.txtPwd->setFocus();
    QTest::keyClicks(w.txtPwd, QStringLiteral("abcdefghijklmn"));
    EXPECT_EQ(w.txtPwd->text(), QStringLiteral("abcdefghij")); // at most 10 characters
    EXPECT_EQ(w.txtPwd->displayText(), QString(10, QLatin1Char('*')));
    // Return on an unknown name shows one hint and counts nothing, so one key press ran OK once.
    QTest::keyClick(w.txtPwd, Qt::Key_Return);
    EXPECT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(w.wrongPasswords(), 0);

    w.cmbUserName->setEditText(QStringLiteral("Li"));
    w.txtPwd->setText(QStringLiteral("pw"));
    // Keypad Enter also runs OK. The single journal line shows that it ran once.
    QTest::keyClick(w.txtPwd, Qt::Key_Enter);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(journal().size(), 1u);
}

TEST_F(LogIn, PasswordBoxSelectsItsTextOnFocus)
{
    frmLogIn w(ctx);
    w.txtPwd->setText(QStringLiteral("abc"));
    w.txtPwd->deselect();
    w.txtPwd_GotFocus();
    EXPECT_EQ(w.txtPwd->selectedText(), QStringLiteral("abc"));
}

TEST_F(LogIn, CaptionsComeFromTheLanguageFileEvenWhenItIsMissing)
{
    {
        frmLogIn w(ctx);
        EXPECT_EQ(w.windowTitle(), text("Login", "Ctr1"));
        EXPECT_EQ(w.Frame1->title(), text("Login", "Ctr2"));
        EXPECT_EQ(w.Frame2->title(), text("Login", "Ctr3"));
        EXPECT_EQ(w.LabPwd->text(), text("Login", "Ctr4"));
        EXPECT_EQ(w.labAdmin->text(), text("Login", "Ctr5"));
        EXPECT_EQ(w.txtMsg->text(), text("Login", "Ctr6"));
        EXPECT_EQ(w.cmdInputpsd->text(), text("system", "BtnOk"));
        EXPECT_EQ(w.cmdExit->text(), text("system", "BtnCancel"));
        EXPECT_EQ(w.Label1->text(), text("system", "SystemName"));
        EXPECT_EQ(w.Label2->text(), text("system", "SystemName"));
        EXPECT_FALSE(w.windowTitle().isEmpty());
        EXPECT_TRUE(w.cmdInputpsd->isDefault());
    }
    // Points at a file that is never written in the temporary folder. The captions become empty
    // and no prompt is raised.
    language.LangFilePath = folder.file(QStringLiteral("lngEN.ini"));
    frmLogIn w(ctx);
    EXPECT_EQ(w.windowTitle(), QString());
    EXPECT_EQ(w.labAdmin->text(), QString());
    EXPECT_EQ(w.cmdInputpsd->text(), QString());
    EXPECT_EQ(w.Label1->text(), QString());
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(LogIn, ShortSystemNameKeepsTheBannerFontAndShadow)
{
    // A language file that holds only the system name. With a short name the label keeps its full
    // 15.75-point bold font and its set place.
    language.LangFilePath = folder.write(QStringLiteral("short.ini"), QByteArray("[system]\r\nSystemName=Strevant\r\n"));
    frmLogIn w(ctx);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Strevant"));
    EXPECT_DOUBLE_EQ(w.Label1->font().pointSizeF(), 15.75);
    EXPECT_TRUE(w.Label1->font().bold());
    EXPECT_EQ(w.Label1->pos(), QPoint(14, 13));
    // The shadow label sits 3 left and 2 above the name.
    EXPECT_EQ(w.Label2->pos(), QPoint(11, 11));
    EXPECT_EQ(w.Label1->palette().color(QPalette::WindowText), QColor(0xFF, 0x80, 0x80));
    EXPECT_EQ(w.Label2->palette().color(QPalette::WindowText), QColor(0xE0, 0xE0, 0xE0));
}

TEST_F(LogIn, TextsFitTheirPlacesInEveryLanguage)
{
    for (int index = 0; index < 3; ++index) {
        useLanguage(index);
        frmLogIn w(ctx);
        w.Form_Activate();
        const std::string lang = core::languageFileName(index).toStdString();
        // The window size stays fixed in every language.
        EXPECT_EQ(w.size(), QSize(230, 299)) << lang;
        // Labels end before their boxes.
        EXPECT_LT(w.labAdmin->geometry().right(), w.cmbUserName->x()) << lang;
        EXPECT_LT(w.LabPwd->geometry().right(), w.txtPwd->x()) << lang;
        // The system name and its shadow stay inside the banner, whole, and
        // end above the version text.
        for (QLabel* label : {w.Label1, w.Label2}) {
            EXPECT_LE(label->geometry().right(), w.Picture1->width() - 1) << lang;
            // The label must be at least as tall as heightForWidth at its width, so a wrapped name
            // shows whole.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << lang;
            EXPECT_LE(label->geometry().bottom(), w.lblVersion->y()) << lang;
            // Whatever font the fitting leaves, it stays at 8 points or more.
            EXPECT_GE(label->font().pointSizeF(), 8.0) << lang;
        }
        EXPECT_EQ(w.Label2->font(), w.Label1->font());
        // The shadow lies up and left of the name: 45 and 35 twips at full size.
        const QPoint shadow = w.Label1->pos() - w.Label2->pos();
        EXPECT_TRUE(shadow.x() >= 1 && shadow.x() <= 3 && shadow.y() >= 1 && shadow.y() <= 2) << lang;
        EXPECT_LE(w.lblVersion->geometry().right(), w.Picture1->width() - 1) << lang;
        // gdiTextWidth measures the version text as the platform layer does, and the label must be
        // at least that wide.
        EXPECT_GE(w.lblVersion->width(), platform::gdiTextWidth(QFontMetrics(w.lblVersion->font()), w.lblVersion->text()));
        // The message line holds each of its texts.
        for (const char* key : {"Ctr6", "Ctr8"}) {
            // Each message text must fit with 4 pixels to spare.
            EXPECT_LE(QFontMetrics(w.txtMsg->font()).horizontalAdvance(text("Login", key)), w.txtMsg->width() - 4)
                << lang << " " << key;
        }
        for (QPushButton* button : {w.cmdInputpsd, w.cmdExit}) {
            // Each button text must fit with 8 pixels to spare.
            EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width() - 8) << lang;
        }
    }
}

} // namespace
