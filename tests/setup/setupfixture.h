/*
 * Test base for the setup tests. SetUp builds and opens the database, and the helpers insert
 * standard, specimen and batch rows with positional values that must match the table column order.
 * Members are initialised in declaration order, so everything ctx refers to is declared above it,
 * and sub needs program, language and prompts first. Tests queue scripts with expectModal before
 * the command that shows the windows, then read back modalCount, scripts and clockValue.
 */
#pragma once

#include "core/dbconnection.h"
#include "core/language.h"
#include "core/modulesub.h"
#include "mkdb/dbbuilder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "setup/setupcontext.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QDialog>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace strevant::test {

// A fresh database with the shipped schema, the English language file, a
// scripted prompt layer and a modal seam that runs the queued scripts: each
// modal showing takes the next script, which drives the window and returns.
class SetupFixture : public ::testing::Test {
protected:
    using Script = std::function<void(QDialog&)>;

    static inline const QString Key = QStringLiteral("marblepan:zut");

    void SetUp() override
    {
        const QString dir = resourcesDir();
        // The database file is created from schema.sql and then seed.sql, and is opened below with
        // the same Key it was created with.
        tools::createDatabase(folder.file(QStringLiteral("DataBase.dat")), Key,
                              {dir + QStringLiteral("/schema.sql"), dir + QStringLiteral("/seed.sql")});
        db.open(folder.file(QStringLiteral("DataBase.dat")), Key);
        // useLanguage(2) points LangFilePath at the resources file for index 2.
        useLanguage(2);
    }

    void useLanguage(int index)
    {
        language.LangIndex = static_cast<qint16>(index);
        language.LangFilePath = resourcesDir() + QLatin1Char('/') + core::languageFileName(index);
    }
    // Points at a file that is never created, for tests that run without a language file.
    void withoutLanguageFile() { language.LangFilePath = folder.file(QStringLiteral("missing.ini")); }

    // Queues the script of the next modal showing.
    void expectModal(Script script) { scripts.push_back(std::move(script)); }

    // Reads a section and key from the language file chosen by useLanguage.
    QString text(const char* section, const char* key) const
    {
        return sub.loadStr(QString::fromLatin1(section), QString::fromLatin1(key));
    }

    void addStandard(qint64 number, const QString& name, const QString& type, const QString& force,
                     const QString& disp, const QString& nullForce = QString(),
                     const QString& runSpeed = QStringLiteral("50"), const QString& returnSpeed = QStringLiteral("0"),
                     const QString& hold = QStringLiteral("0"))
    {
        // Thirteen values in column order. The third is a language text, Ctr10 when no force
        // target is given and Ctr9 otherwise, and the last stores NO.
        db.execute(QStringLiteral("insert into Stabdard values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {number, name, text("Stabdard", force.isEmpty() ? "Ctr10" : "Ctr9"), type, force, disp, nullForce,
                    runSpeed, returnSpeed, hold, QString(), QString(), QStringLiteral("NO")});
    }

    void addSpecimen(qint32 id, const QString& name, const QString& standard, double area = 20,
                     const QString& shape = QStringLiteral("Flat specimen"))
    {
        // Eighteen values in column order; the area is the tenth and the standard name is the
        // twelfth.
        db.execute(QStringLiteral("insert into StuffData values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {id, name, 50.0, 0.0, shape, 1.0, 1.0, 10.0, 2.0, area, QStringLiteral("NO"), standard, 1.0, 1.0,
                    1.0, 1.0, 1.0, 1.0});
    }

    void addBatch(const QString& number, const QString& specimenNo, const QString& name, const QString& date)
    {
        db.execute(QStringLiteral("insert into TestParm values (?,?,?,?)"), {number, specimenNo, name, date});
    }

    qint64 count(const QString& table)
    {
        // Reads the single count(*) value at row 0, column 0.
        return db.execute(QStringLiteral("select count(*) from ") + table).value(0, 0).toLongLong();
    }

    TempFolder folder;
    platform::ProgramFolder program{folder.root()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub sub{program, language, prompts};
    core::DbConnection db;
    platform::SettingsStore settings{folder.file(QStringLiteral("Strevant.ini"))};
    core::SpecimenState specimen;
    core::BatchState batch;
    setup::SetupWindowStandIn window;
    // A constant start time. The clock lambda returns clockValue, so a test advances time by
    // changing this member.
    QDateTime clockValue{QDate(2024, 3, 9), QTime(7, 5, 3)};
    std::deque<Script> scripts;
    int modalCount = 0;

    setup::SetupContext ctx{db,
                            sub,
                            prompts,
                            settings,
                            language,
                            specimen,
                            batch,
                            window,
                            [this](QDialog& dialog) {
                                // The count rises before the queue check, so an unexpected window
                                // is both counted and reported as a failure.
                                ++modalCount;
                                if (scripts.empty()) {
                                    ADD_FAILURE() << "unexpected modal window " << dialog.objectName().toStdString();
                                    return;
                                }
                                // The script is taken off the queue before it runs. A window it
                                // opens in turn then takes the next script rather than this one.
                                Script next = std::move(scripts.front());
                                scripts.pop_front();
                                next(dialog);
                            },
                            [this] { return clockValue; },
                            nullptr};
};

} // namespace strevant::test
