/*
 * Drives the setup menu commands through the fixture's scripted modal seam. Each test queues
 * scripts that click through the wizard, standard or specimen window, then calls a SetupCommands
 * handler. It checks the run parameters, window labels, showingStoredTests and prompt messages
 * that the handler leaves. Commands adds two standards and two specimens whose parameters differ,
 * so a value loaded from the wrong row shows. Scripts must be queued before the menu call they
 * serve, because the seam takes them in queue order. The last test replaces the seam with the real
 * modal loop and drives it from timers.
 */
#include "setup/setupcommands.h"

#include "core/lookups.h"
#include "platform/deferrederror.h"
#include "setup/frmguide.h"
#include "setup/frmmaterial.h"
#include "setup/frmstabdard.h"
#include "setupfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>

using strevant::platform::ErrorScope;
using strevant::setup::frmGuide;
using strevant::setup::frmMaterial;
using strevant::setup::frmStabdard;
using strevant::setup::RunParams;
using strevant::setup::SetupCommands;

namespace {

class Commands : public strevant::test::SetupFixture {
protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        // Standard 1 sets a force target of 10 kg, a null force of 0.5 kg and a run speed text
        // with a unit suffix. Standard 2 sets only a 5 mm displacement target and takes the
        // fixture's defaults: run speed 50, return speed 0 and hold 0.
        addStandard(1, QStringLiteral("Pull 10 kg"), QStringLiteral("UP"), QStringLiteral("10"), QString(),
                    QStringLiteral("0.5"), QStringLiteral("25.5mm/min"), QStringLiteral("100"), QStringLiteral("3"));
        addStandard(2, QStringLiteral("Press 5 mm"), QStringLiteral("DOWN"), QString(), QStringLiteral("5"));
        // The tests rely on specimen 5 showing in wizard row 0 and specimen 6 in row 1.
        addSpecimen(5, QStringLiteral("Bar"), QStringLiteral("Pull 10 kg"));
        addSpecimen(6, QStringLiteral("Block"), QStringLiteral("Press 5 mm"));
    }

    // The next wizard chooses specimen row i and finishes a new batch.
    void finishNewBatch(int specimenRow, const QString& name = QStringLiteral("Run"))
    {
        expectModal([=, this](QDialog& d) {
            clockValue = clockValue.addSecs(1); // a fresh batch number
            // A reference dynamic_cast throws std::bad_cast if the next modal is not the wizard,
            // and that fails the test.
            auto& g = dynamic_cast<frmGuide&>(d);
            // Form_Activate runs before a row is picked; the tests always call it before touching
            // lsvSpSZ.
            g.Form_Activate();
            g.lsvSpSZ->setCurrentItem(g.lsvSpSZ->topLevelItem(specimenRow));
            // The name typed into TestNameCom after Next is what the command later shows in
            // labinfo.
            g.CmdNext_Click();
            g.TestNameCom->setEditText(name);
            g.CmdFinish_Click();
        });
    }

    // Every field gets a distinct value, so same() notices any single parameter that a command
    // overwrites.
    static RunParams sample()
    {
        RunParams p;
        p.StdDispTarget = 1;
        p.StdForceTarget = 2;
        p.StdHoldTime = 33;
        p.StdNullForce = 4;
        p.StdRunSpeed = 5;
        p.StdReturnSpeed = 6;
        p.StdDirection = 7;
        return p;
    }

    // Compares field by field with exact float equality; the sample() values are small integers,
    // so no tolerance is needed.
    static bool same(const RunParams& a, const RunParams& b)
    {
        return a.StdDispTarget == b.StdDispTarget && a.StdForceTarget == b.StdForceTarget &&
               a.StdHoldTime == b.StdHoldTime && a.StdNullForce == b.StdNullForce && a.StdRunSpeed == b.StdRunSpeed &&
               a.StdReturnSpeed == b.StdReturnSpeed && a.StdDirection == b.StdDirection;
    }

    // Members are built in declaration order, so user, lookups, run and showingStoredTests exist
    // before commands takes them. The tests read results back from run and showingStoredTests.
    strevant::core::UserSession user;
    strevant::core::Lookups lookups{db, sub, prompts, specimen, window};
    RunParams run;
    bool showingStoredTests = true;
    SetupCommands commands{ctx, user, lookups, run, showingStoredTests};
};

TEST_F(Commands, StandardAndSpecimenWindowsOpenModallyExceptForUserType2)
{
    // Types 0, 1 and 12 each open the standard window and the specimen window. Only type 2 opens
    // neither, so the modal count rises by 2 or by 0.
    for (const qint16 type : {0, 1, 12, 2}) {
        SCOPED_TRACE(type);
        user.CurrentUserType = type;
        const int before = modalCount;
        if (type != 2) {
            expectModal([](QDialog& d) { EXPECT_NE(dynamic_cast<frmStabdard*>(&d), nullptr); });
            expectModal([](QDialog& d) { EXPECT_NE(dynamic_cast<frmMaterial*>(&d), nullptr); });
        }
        commands.menuSysStant_Click();
        commands.menuSysPar_Click();
        EXPECT_EQ(modalCount - before, type == 2 ? 0 : 2);
        // An empty queue shows that every queued script was used.
        EXPECT_TRUE(scripts.empty());
    }
}

TEST_F(Commands, TheWizardLoadsTheRunParametersOfTheSpecimensStandard)
{
    // Row 0 picks specimen 5, whose standard is Pull 10 kg.
    finishNewBatch(0, QStringLiteral("Tensile lot 1"));
    commands.menuFileGrude_Click();

    EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(window.labinfo, QStringLiteral("Tensile lot 1"));
    EXPECT_EQ(window.labGB, QStringLiteral("Pull 10 kg"));
    // The specimen label joins the id and the name with a full-width dash: 5 and Bar give 5－Bar.
    EXPECT_EQ(window.labMaterNo, QStringLiteral("5－Bar"));
    EXPECT_FALSE(showingStoredTests);
    EXPECT_EQ(specimen.SectionArea, 20.0F);
    // Kilogram values become newtons by multiplying by 9.8065. So 10 kg gives 98.065 and the 0.5
    // kg null force gives 4.90325, each rounded to float.
    EXPECT_EQ(run.StdForceTarget, static_cast<float>(10 * 9.8065));
    EXPECT_EQ(run.StdNullForce, static_cast<float>(0.5 * 9.8065));
    EXPECT_EQ(run.StdDispTarget, 0.0F); // the other mode's empty target
    EXPECT_EQ(run.StdHoldTime, 3.0F);
    // The run speed text 25.5mm/min yields 25.5, so the leading number is read and the unit suffix
    // is dropped.
    EXPECT_EQ(run.StdRunSpeed, 25.5F);
    EXPECT_EQ(run.StdReturnSpeed, 100.0F);
    // The type UP gives direction 1; standard 2's DOWN gives 3 below.
    EXPECT_EQ(run.StdDirection, 1);

    // The second batch reuses the same run object, so each field checked below must be overwritten
    // by the second load.
    finishNewBatch(1);
    commands.menuFileGrude_Click();
    EXPECT_EQ(run.StdDispTarget, 5.0F);
    EXPECT_EQ(run.StdForceTarget, 0.0F);
    EXPECT_EQ(run.StdNullForce, 0.0F); // empty no-load force
    EXPECT_EQ(run.StdReturnSpeed, 0.0F);
    EXPECT_EQ(run.StdDirection, 3);
}

TEST(RunDirection, OnlyTheExactUpwardWordsRunUp)
{
    const struct {
        const char16_t* type;
        qint16 direction;
    } cases[] = {{u"上升", 1}, {u"Raise", 1}, {u"UP", 1}, {u"up", 3}, {u"Up", 3}, {u"UP ", 3}, {u"下降", 3}, {u"", 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(strevant::setup::directionOf(QString::fromUtf16(c.type)), c.direction)
            << QString::fromUtf16(c.type).toStdString();
    }
}

TEST_F(Commands, ACancelledWizardChangesNothing)
{
    run = sample();
    window.labinfo = QStringLiteral("before");
    // Cancelling after activation must leave run, labinfo and showingStoredTests as they were and
    // must show no message.
    expectModal([](QDialog& d) {
        auto& g = dynamic_cast<frmGuide&>(d);
        g.Form_Activate();
        g.CmdCancel_Click();
    });
    commands.menuFileGrude_Click();
    EXPECT_TRUE(same(run, sample()));
    EXPECT_EQ(window.labinfo, QStringLiteral("before"));
    EXPECT_TRUE(showingStoredTests);
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(Commands, EscapeInTheWizardIsItsCancelButtonWhileTheCloseBoxReadsTheStandardAgain)
{
    // No specimen chosen yet: the close box's path reports the missing
    // standard, Escape's cancels quietly.
    ASSERT_EQ(specimen.CurrentStuffId, 0);
    // Escape sent to the list and Escape sent to the window itself must both end in the same
    // cancel path.
    for (const bool fromList : {false, true}) {
        SCOPED_TRACE(fromList ? "Escape in the specimen list" : "Escape on the window");
        run = sample();
        // QovguideExit is reset each round, so the check below sees only the value set in this
        // round.
        batch.QovguideExit = 0;
        bool closed = false;
        expectModal([&](QDialog& d) {
            auto& g = dynamic_cast<frmGuide&>(d);
            g.Form_Activate();
            QTest::keyClick(fromList ? static_cast<QWidget*>(g.lsvSpSZ) : &g, Qt::Key_Escape);
            // result() is read inside the script, while the dialog still exists.
            closed = g.result() == QDialog::Rejected;
        });
        commands.menuFileGrude_Click();
        EXPECT_TRUE(closed);
        EXPECT_EQ(batch.QovguideExit, strevant::setup::GuideCancelled);
        EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(same(run, sample()));
        EXPECT_TRUE(showingStoredTests);
    }

    // close() takes the title-bar path: QovguideExit stays 0 and the standard is read for specimen
    // 0. That read fails with the 3021 message, and showingStoredTests turns false.
    expectModal([](QDialog& d) { d.close(); });
    commands.menuFileGrude_Click();
    EXPECT_EQ(batch.QovguideExit, 0);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("menuFileGrude_Click(3021) ")));
    EXPECT_FALSE(showingStoredTests);
}

TEST_F(Commands, AStandardThatIsGoneKeepsTheParametersAndIsReported)
{
    // Specimen 5 still names the standard removed here, so loading it finds no row.
    db.execute(QStringLiteral("delete from Stabdard where stNum=1"));
    run = sample();
    finishNewBatch(0);
    commands.menuFileGrude_Click();
    EXPECT_TRUE(same(run, sample()));
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("menuFileGrude_Click(3021) ")));
    // The message carries the ErrorScope title, so it comes through the error scope named after
    // menuFileGrude_Click.
    EXPECT_EQ(prompts.messages()[0].title, ErrorScope::title());
}

TEST_F(Commands, ANullFieldKeepsOnlyItsParameter)
{
    // Only stTimlen is nulled, so the other fields of standard 1 still load: one null costs one
    // parameter and one message.
    db.execute(QStringLiteral("update Stabdard set stTimlen=null where stNum=1"));
    run = sample();
    finishNewBatch(0);
    commands.menuFileGrude_Click();
    EXPECT_EQ(run.StdHoldTime, 33.0F); // kept from before
    EXPECT_EQ(run.StdRunSpeed, 25.5F);
    EXPECT_EQ(run.StdDirection, 1);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("menuFileGrude_Click(94) ")));
}

TEST_F(Commands, StandardNamesWithApostrophesAndChineseAreFound)
{
    const QString names[] = {QStringLiteral("O'Neil's 'pull'"), QStringLiteral("国标 拉伸 GB/T 228.1")};
    // Each name gets its own standard number, so the second insert does not reuse the first one's
    // number.
    qint64 number = 10;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        addStandard(number, name, QStringLiteral(u"上升"), QString(), QStringLiteral("7.25"));
        // Specimen 5 is pointed at the new name through a bound parameter, so the name reaches the
        // lookup unchanged.
        db.execute(QStringLiteral("update StuffData set TestGB=? where StuffID=5"), {name});
        finishNewBatch(0);
        commands.menuFileGrude_Click();
        EXPECT_TRUE(prompts.messages().empty());
        // With no force given, 7.25 goes into the displacement column and becomes StdDispTarget.
        EXPECT_EQ(run.StdDispTarget, 7.25F);
        EXPECT_EQ(run.StdDirection, 1);
        ++number;
    }
}

TEST_F(Commands, TheSpecimenWindowOfTheWizardHandsBackToAFreshWizard)
{
    // Wizard -> modify -> specimen window -> Close -> wizard 2 -> Finish.
    expectModal([](QDialog& d) {
        auto& g = dynamic_cast<frmGuide&>(d);
        g.Form_Activate();
        g.cmdModify_Click();
    });
    expectModal([this](QDialog& d) {
        auto& m = dynamic_cast<frmMaterial&>(d);
        // While the specimen window opened from the wizard is showing, batch.qovguide is 1;
        // closing the window sets it back to 0.
        EXPECT_EQ(batch.qovguide, 1);
        m.Form_Activate();
        m.cmdClose_Click();
        EXPECT_EQ(batch.qovguide, 0);
    });
    // Closing the specimen window opens a fresh wizard, and this queued script finishes it with
    // row 1, specimen 6.
    finishNewBatch(1, QStringLiteral("After edit"));
    commands.menuFileGrude_Click();
    EXPECT_TRUE(scripts.empty());
    EXPECT_EQ(batch.QovguideExit, 0);
    EXPECT_EQ(specimen.CurrentStuffId, 6);
    EXPECT_EQ(window.labinfo, QStringLiteral("After edit"));
    EXPECT_EQ(run.StdDispTarget, 5.0F);

    // Cancelling the second wizard cancels the command.
    run = sample();
    // The chain repeats with reject() in place of cmdClose and with Cancel in the fresh wizard.
    // The command then changes no parameter, and qovguide ends at 0.
    expectModal([](QDialog& d) { dynamic_cast<frmGuide&>(d).cmdModify_Click(); });
    expectModal([](QDialog& d) { dynamic_cast<frmMaterial&>(d).reject(); });
    expectModal([](QDialog& d) { dynamic_cast<frmGuide&>(d).CmdCancel_Click(); });
    commands.menuFileGrude_Click();
    EXPECT_EQ(batch.QovguideExit, strevant::setup::GuideCancelled);
    EXPECT_TRUE(same(run, sample()));
    EXPECT_EQ(batch.qovguide, 0);
}

TEST_F(Commands, AWizardClosedByItsTitleBarReloadsTheCurrentSpecimen)
{
    // The wizard is rejected straight away, so the command reloads specimen 6 without any batch
    // name being chosen.
    specimen.CurrentStuffId = 6;
    window.labinfo = QStringLiteral("kept");
    expectModal([](QDialog& d) { d.reject(); });
    commands.menuFileGrude_Click();
    EXPECT_EQ(window.labinfo, QString()); // CurrentTestName is still empty
    EXPECT_EQ(window.labGB, QStringLiteral("Press 5 mm"));
    EXPECT_EQ(run.StdDispTarget, 5.0F);
}

TEST_F(Commands, TheProgramShowsTheWindowInItsOwnModalLoopAndActivatesIt)
{
    // With showModal null, the context runs the real QDialog::exec, so the test drives the window
    // from timer callbacks inside that loop.
    ctx.showModal = nullptr; // QDialog::exec
    // AtuoSave set to 1 in the settings file is what should leave chkAtuoSave checked once the
    // window is activated.
    settings.write(QStringLiteral("Settings"), QStringLiteral("AtuoSave"), QStringLiteral("1"));
    bool activated = false;
    QTimer poll;
    poll.setInterval(10);
    // Every 10 ms the poll looks for the standard window as the active modal widget. It waits
    // until txtNum reads 1, then reads the checkbox and clicks Close.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* w = dynamic_cast<frmStabdard*>(QApplication::activeModalWidget());
        if (w != nullptr && w->txtNum->text() == QStringLiteral("1")) {
            activated = w->chkAtuoSave->isChecked();
            w->cmdClose->click();
        }
    });
    poll.start();
    // Never block the run: whatever happens, the window goes after 3 s.
    QTimer::singleShot(3000, [] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            w->close();
        }
    });
    commands.menuSysStant_Click();
    EXPECT_TRUE(activated);
}

} // namespace
