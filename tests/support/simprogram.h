#pragma once
// The whole program against the controller simulator on a pseudo-terminal:
// the program folder with the language files and a database, the program
// started on the simulator with the log-in and the wizard answered, and the
// simulator's script lines. Test targets define STREVANT_CTRLSIM.

#include "admin/frmlogin.h"
#include "core/dbconnection.h"
#include "core/modudata.h"
#include "core/modulesub.h"
#include "device/devicestate.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/mainprogram.h"
#include "mkdb/dbbuilder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "setup/frmguide.h"
#include "support/eventwait.h"
#include "support/stagedfolder.h"
#include "support/testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace strevant::test {

// The controller simulator, recording what it receives; ended with the test.
// Lines written to it are commands of its script language.
class Simulator {
public:
    explicit Simulator(const QString& recordPath)
    {
        process_.setProgram(QStringLiteral(STREVANT_CTRLSIM));
        process_.setArguments({QStringLiteral("--record"), recordPath, QStringLiteral("--rate"), QStringLiteral("50")});
        process_.start();
        if (process_.waitForStarted(5000) && waitFor([&] { return process_.canReadLine(); }, 5000)) {
            device_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
        }
    }
    ~Simulator()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    const QString& device() const { return device_; }
    // The controller vanishes at once (the process is killed).
    bool kill()
    {
        process_.kill();
        return process_.waitForFinished(5000);
    }
    void command(const QString& line)
    {
        process_.write((line + QLatin1Char('\n')).toUtf8());
        process_.waitForBytesWritten(1000);
    }

private:
    QProcess process_;
    QString device_;
};

class SimProgramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(test::stageProgramFolder(folder));
    }

    void TearDown() override { program.reset(); }

    // A test standard pulling upwards and a specimen that ends at a drop to
    // half of its peak force.
    void addSpecimen(const char* runSpeed, const char* returnSpeed)
    {
        core::DbConnection db;
        db.open(folder.file(QStringLiteral("DataBase.dat")), core::databasePassword(settings));
        db.execute(QStringLiteral("insert into Stabdard values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {1, QStringLiteral("Pull"), QStringLiteral("Force"), QStringLiteral("UP"), QString(), QString(),
                    QStringLiteral("0"), QString::fromLatin1(runSpeed), QString::fromLatin1(returnSpeed),
                    QStringLiteral("0"), QString(), QString(), QStringLiteral("NO")});
        db.execute(QStringLiteral("insert into StuffData values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {5, QStringLiteral("Bar"), 50.0, 50.0, QStringLiteral("Flat"), 1.0, 1.0, 10.0, 2.0, 20.0,
                    QStringLiteral("NO"), QStringLiteral("Pull"), 1.0, 1.0, QVariant(), 1.0, 1.0, 1.0});
    }

    // Starts the simulator and the program on it, and waits until the
    // parameter block is read and the data stream runs.
    void startOnSimulator()
    {
        launchOnSimulator();
        ASSERT_TRUE(waitFor([&] { return program->link().Streaming && program->link().AwaitingData == 0; }, 60000))
            << "read stalled at " << program->link().ParaAddress;
    }

    // Starts the simulator and the program on it.
    void launchOnSimulator()
    {
        sim = std::make_unique<Simulator>(recordPath);
        ASSERT_TRUE(QFileInfo::exists(sim->device()));
        ports = std::make_unique<PortsVariable>(sim->device());

        mainwindow::MainProgram::Options o;
        o.folder = folder.root();
        o.settingsFile = settings.filePath();
        o.lockFile = lockDir.filePath(QStringLiteral("Strevant.lock"));
        o.quit = [](int) {};
        o.showModal = [this](QDialog& dialog) {
            if (auto* login = dynamic_cast<admin::frmLogIn*>(&dialog)) {
                login->Form_Activate();
                login->cmdInputpsd_Click();
            } else if (auto* guide = dynamic_cast<setup::frmGuide*>(&dialog)) {
                // The wizard: the specimen, then a new batch.
                guide->Form_Activate();
                guide->lsvSpSZ->setCurrentItem(guide->lsvSpSZ->topLevelItem(0));
                guide->CmdNext_Click();
                guide->TestNameCom->setEditText(QStringLiteral("Tensile lot"));
                guide->CmdFinish_Click();
            } else if (onModal) {
                onModal(dialog);
            }
        };
        program = std::make_unique<mainwindow::MainProgram>(prompts, std::move(o));
        ASSERT_TRUE(program->start()) << prompts.messageTexts().join(u'|').toStdString();
    }

    mainwindow::FrmMain& window() { return program->window(); }
    device::RunState& run() { return program->run(); }
    QString mainText(const char* key) { return program->sub().loadStr(QStringLiteral("Main"), QLatin1String(key)); }
    QString labstate() { return window().controls().labstate->text(); }

    void key(int code)
    {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr || target->window() != &window()) {
            target = &window();
        }
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, code == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(target, &press);
    }

    // Lets the stream run for a while.
    static void pause(int ms)
    {
        waitFor([] { return false; }, ms);
    }

    test::TempFolder folder;
    QTemporaryDir lockDir;
    platform::SettingsStore settings{folder.file(QStringLiteral("config/Strevant.ini"))};
    platform::ScriptedPrompts prompts;
    QString recordPath = folder.file(QStringLiteral("ctrlsim.record"));
    std::unique_ptr<Simulator> sim;
    std::unique_ptr<PortsVariable> ports;
    std::function<void(QDialog&)> onModal; // every other modal window
    std::unique_ptr<mainwindow::MainProgram> program;
};

} // namespace strevant::test
